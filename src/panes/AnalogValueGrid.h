#pragma once

#include <string>
#include <vector>

class CAnalogObj;
class CCalculatedObj;
class CComtradeAssay;
class CSheet;

// The "Analog Value" grid: one row per analog channel with its fundamental, RMS, instantaneous and THD
// texts at cursor 1 (columns 4 to 7) and cursor 2 (11 to 14), the times from the trigger to each cursor
// and between them (column 16), and for a relay-model record the second-harmonic ratios of the three
// differential currents (column 18), whose rows 13 to 21 show the instantaneous value alone. The
// channels are evaluated by the caller or the build; the grid lays their texts out and computes only
// the times and the ratios. Voltage, current, frequency and other groups are shown; digital status and
// the trigger window are not. The calculated rows follow the channels (after row 3 at the earliest),
// each with its own cursor texts in the instantaneous columns and cursor 2's value less cursor 1's in
// column 16. Cursor numbers other than 1 and 2 write nothing. The build expects a sheet that has not
// been laid out before.
class CAnalogValueGrid {
public:
    static constexpr int kColumns = 16;
    static constexpr int kRelayColumns = 18;

    explicit CAnalogValueGrid(CSheet& sheet) : m_sheet(sheet) {}

    // A record of the two relay models whose differential currents the grid rates; the station name
    // must match exactly.
    static bool IsRelayModel(const std::string& station);

    // The channels in their rows' order, row 1 first.
    static std::vector<CAnalogObj*> ShownChannels(const CComtradeAssay& record);
    // Lays the grid out once: counts, headings, the cursor and group blocks, names in their colours,
    // widths; fills both cursors' columns from the channels' values (the panes read, the caller
    // evaluates). A record without analog channels leaves the grid as it is.
    void BuildGrid(CComtradeAssay& record);
    // After cursor 1 or 2 moved, or the scaling changed, and every channel has been evaluated for that
    // cursor: rewrites that cursor's value columns, the time differences and, for cursor 1, the relay
    // ratios. Texts only; nothing of the layout is touched.
    void UpdateCursorColumns(const CComtradeAssay& record, int cursor);
    // The channel of grid row (from 1); null for a row without one.
    static CAnalogObj* ChannelAt(const CComtradeAssay& record, int row);
    // The calculated row of grid row (from 1); null for a row without one.
    static CCalculatedObj* CalculatedAt(const CComtradeAssay& record, int row);
    // One channel's texts for one cursor in its row.
    void FillChannelRow(const CComtradeAssay& record, const CAnalogObj& channel, int row, int cursor);
    // The grid row of the first calculated row.
    static int FirstCalculatedRow(const CComtradeAssay& record);

private:
    void BuildCalculatedRows(const CComtradeAssay& record);
    void FillCalculatedRows(const CComtradeAssay& record, int cursor);

    CSheet& m_sheet;
};
