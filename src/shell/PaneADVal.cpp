#include "shell/PaneADVal.h"

#include "shell/SpreadSheet.h"

CPaneADVal::CPaneADVal(COndalisDoc* document, QWidget* parent) : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneADVal"));
    BuildGrid();
    connect(Sheet(), &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Columns 3 to 7 and 10 to 14 (from 1) are a channel's own: its name and its values at a cursor.
        const int col = column + 1;
        const bool own = (col >= 3 && col <= 7) || (col >= 10 && col <= 14);
        if (const CComtradeAssay* record = Record(); record != nullptr && own)
            if (CAnalogObj* channel = CAnalogValueGrid::ChannelAt(*record, row + 1))
                emit channelClicked(channel);
    });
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
