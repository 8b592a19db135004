#pragma once

#include "panes/SummaryGrid.h"
#include "shell/SheetPane.h"

// "Summary": what happened in the record (inception, fault type, clearing, peaks, sags, place, contacts,
// reclosings) and the sequence of events. Filled when the pane's view is made and again when the phase
// sets change; a click on an event puts cursor 1 on it. Copy puts the whole table on the clipboard.
class CPaneSummary : public CSheetPane {
    Q_OBJECT
public:
    explicit CPaneSummary(COndalisDoc* document, QWidget* parent = nullptr);
    const char* GetRuntimeClassName() const { return "CPaneSummary"; }

    void BuildGrid();
    const CSummaryGrid& Grid() const { return m_grid; }
    // A click on a row of the grid (its sheet row): an event's row moves cursor 1 there.
    void OnRowClicked(int row);

private:
    CSummaryGrid m_grid;
};
