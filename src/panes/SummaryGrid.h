#pragma once

#include "power/DisturbanceSummary.h"

#include <optional>
#include <string>
#include <vector>

class CSheet;

// The "Summary" grid: what happened in the record, one line per finding (the inception, the fault type,
// the clearing and the duration, the peaks, the largest fundamentals, the sags, the fault's place, the
// contacts' operating times, the reclosings, and what could not be said), then the sequence of events,
// one row per status change in time order. Columns: item, value, sample, ms from the trigger, ms from
// the inception, remark. An event's row knows its record position, for the cursor.
class CSummaryGrid {
public:
    static constexpr int kColumns = 6;
    static constexpr const char* kEventsTitle = "Sequence of events";

    // One finding as the grid and the report show it.
    struct SLine {
        std::string item;
        std::string value;
        std::optional<CDisturbanceSummary::SInstant> at;
        std::optional<double> msFromInception;
        std::string remark;
    };

    explicit CSummaryGrid(CSheet& sheet);

    // The findings in the order the grid shows them; a record without a fault has its notes only.
    static std::vector<SLine> Lines(const CDisturbanceSummary::SResult& summary);
    // An event's cells as the grid shows them, from the item to the remark.
    static std::vector<std::string> EventCells(const CEventSequence::SEvent& event);
    static std::vector<std::string> LineCells(const SLine& line);
    static const char* const* Headings();

    // Lays the grid out and writes it.
    void Fill(const CDisturbanceSummary::SResult& summary);
    // The record position of the event in a row; nothing for a row that is no event.
    std::optional<int> EventPosition(int row) const;
    // The row of the first event, or nothing when there is none.
    std::optional<int> FirstEventRow() const;
    // The whole table as tab-separated lines, the heading row first.
    std::string CopyText() const;

private:
    void PutCells(int row, const std::vector<std::string>& cells);

    CSheet& m_sheet;
    int m_nFirstEventRow = 0;
    std::vector<int> m_arrEventPositions;
};
