/*
 * Fills a sheet with channel and calculated-row values and turns clicks on a row's own columns
 * into channelClicked. BuildGrid lays everything out afresh and snapshots the calculated rows'
 * names and completeness. On each viewsUpdate a new snapshot is compared with that one, which
 * decides between doing nothing, rewriting both cursors' columns and a full layout.
 */
#include "shell/PaneADVal.h"

#include "model/AnalogObj.h"
#include "model/CalculatedObj.h"
#include "shell/OndalisDoc.h"
#include "shell/SpreadSheet.h"
#include "view/CalculatedRows.h"

#include <algorithm>

CPaneADVal::CPaneADVal(COndalisDoc* document, QWidget* parent) : CSheetPane(document, parent), m_grid(*Sheet())
{
    setObjectName(QStringLiteral("PaneADVal"));
    // Every column's heading in view, a relay model's two more included.
    Sheet()->SetFitsWidth(true);
    BuildGrid();
    connect(Sheet(), &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Columns 3 to 7 and 10 to 14 (from 1) are a channel's own: its name and its values at a cursor.
        const int col = column + 1;
        const bool own = (col >= 3 && col <= 7) || (col >= 10 && col <= 14);
        // The widget counts rows from 0 below the heading, the grid from 1, hence row + 1.
        if (const CComtradeAssay* record = Record(); record != nullptr && own) {
            if (CAnalogObj* channel = CAnalogValueGrid::ChannelAt(*record, row + 1))
                emit channelClicked(channel);
            else if (CCalculatedObj* calculated = CAnalogValueGrid::CalculatedAt(*record, row + 1))
                emit channelClicked(calculated);
        }
    });
    if (document != nullptr)
        connect(document, &COndalisDoc::viewsUpdate, this, &CPaneADVal::FollowCalculatedRows);
}

void CPaneADVal::BuildGrid()
{
    CComtradeAssay* record = Record();
    if (record == nullptr)
        return;
    // The grid is laid out on an empty sheet.
    Sheet()->SetMaxRows(0);
    Sheet()->SetMaxCols(0);
    m_grid.BuildGrid(*record);
    // Taken after each layout, so the next comparison is against what the sheet shows.
    m_rowsState = CalculatedRowsState();
}

void CPaneADVal::UpdateCursorColumns(int cursor)
{
    if (const CComtradeAssay* record = Record())
        m_grid.UpdateCursorColumns(*record, cursor);
}

CPaneADVal::RowsState CPaneADVal::CalculatedRowsState() const
{
    RowsState state;
    if (const CComtradeAssay* record = Record())
        for (const CCalculatedObj* row : CCalculatedRows::Rows(*record))
            state.emplace_back(row->GetName(), row->IsComplete());
    return state;
}

void CPaneADVal::FollowCalculatedRows()
{
    const RowsState state = CalculatedRowsState();
    if (state == m_rowsState)
        return;
    // Sizes are compared first because std::equal reads as many stored entries as the new state
    // has. One row going from (A, false) to (A, true) keeps the layout; an added, renamed or
    // reordered row rebuilds it.
    const bool sameRows = state.size() == m_rowsState.size() &&
                          std::equal(state.begin(), state.end(), m_rowsState.begin(),
                                     [](const auto& a, const auto& b) { return a.first == b.first; });
    if (!sameRows) {
        BuildGrid();
        return;
    }
    m_rowsState = state;
    UpdateCursorColumns(1);
    UpdateCursorColumns(2);
}
