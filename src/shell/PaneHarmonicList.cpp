/*
 * Lays out the grid during construction and refills its values from the record fetched at each
 * call.
 */
#include "shell/PaneHarmonicList.h"

#include "shell/SpreadSheet.h"

CPaneHarmonicList::CPaneHarmonicList(COndalisDoc* document, QWidget* parent)
    : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneHarmonicList"));
    BuildGrid();
}

void CPaneHarmonicList::BuildGrid()
{
    if (CComtradeAssay* record = Record())
        m_grid.BuildGrid(*record);
}

void CPaneHarmonicList::FillValues()
{
    // With a null record the grid is not touched.
    if (CComtradeAssay* record = Record())
        m_grid.FillValues(*record);
}
