#include "shell/PaneADVal.h"

#include "shell/SpreadSheet.h"

CPaneADVal::CPaneADVal(COndalisDoc* document, QWidget* parent) : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneADVal"));
    // Every column's heading in view, a relay model's two more included.
    Sheet()->SetFitsWidth(true);
    BuildGrid();
}

void CPaneADVal::BuildGrid()
{
    if (CComtradeAssay* record = Record())
        m_grid.BuildGrid(*record);
}

void CPaneADVal::UpdateCursorColumns(int cursor)
{
    if (const CComtradeAssay* record = Record())
        m_grid.UpdateCursorColumns(*record, cursor);
}
