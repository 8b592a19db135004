/*
 * Hands the pane's record to a grid on the base's sheet, first for layout, later for values.
 */
#include "shell/PaneHarmonicVal.h"

#include "shell/SpreadSheet.h"

CPaneHarmonicVal::CPaneHarmonicVal(COndalisDoc* document, QWidget* parent)
    : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneHarmonicVal"));
    // m_grid is already bound to the sheet here; FillValues waits for a separate call.
    BuildGrid();
}

void CPaneHarmonicVal::BuildGrid()
{
    if (CComtradeAssay* record = Record())
        m_grid.BuildGrid(*record);
}

void CPaneHarmonicVal::FillValues()
{
    if (CComtradeAssay* record = Record())
        m_grid.FillValues(*record);
}
