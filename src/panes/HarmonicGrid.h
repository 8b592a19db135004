#pragma once

#include <functional>
#include <string>
#include <vector>

class CAnalogObj;
class CComtradeAssay;
class CObjGroup;
class CSheet;

// What the two harmonic grids share: column 1 the group's name over its rows, column 2 the channel's
// name in its colour on white, columns 3 to H + 2 harmonics 1 to H (H the record's highest order, at
// most 15; with runs of rates the most any run holds) at cursor 1, "--" for those the window's run
// cannot hold. Voltage, current and other groups are shown. Rows that the grid does not have are never
// written: their channels are evaluated but not shown.
class CHarmonicGrid {
public:
    static constexpr int kMaxHarmonic = 15;

    explicit CHarmonicGrid(CSheet& sheet) : m_sheet(sheet) {}
    virtual ~CHarmonicGrid() = default;
    CHarmonicGrid(const CHarmonicGrid&) = delete;
    CHarmonicGrid& operator=(const CHarmonicGrid&) = delete;

    // Lays the grid out once and ends with FillValues. A row count of 0 leaves the counts and the two
    // name headings as they were.
    void BuildGrid(CComtradeAssay& record);
    // After cursor 1 moved: evaluates every shown channel at cursor 1 and rewrites its harmonic cells;
    // a cell for which the channel has no value keeps its text. Texts only.
    virtual void FillValues(CComtradeAssay& record) = 0;

    // The shown channels in their rows' order, row 1 first, beyond the grid's rows too.
    std::vector<CAnalogObj*> ShownChannels(const CComtradeAssay& record) const;

    // "1st", "2nd", "3rd", then "4th" on, 11th to 13th included.
    static std::string HarmonicHeading(int n);
    // The highest order a record's grid shows.
    static int MaxHarmonic(const CComtradeAssay& record);

protected:
    virtual int RowCount(const CComtradeAssay& record) const = 0;
    virtual bool IsShownGroup(const CComtradeAssay& record, const CObjGroup& group) const;
    // 0: the grid's default width.
    virtual double HarmonicColWidth() const { return 0; }

    // The shown channels in row order from row 1, as evaluated at cursor 1: fn(channel, row). The walk
    // goes on beyond the grid's rows; rows the sheet does not hold are passed over.
    void ForEachEvaluatedChannel(CComtradeAssay& record, const std::function<void(CAnalogObj&, int)>& fn) const;
    // Puts a text into a cell the grid has.
    void Put(int col, int row, const std::string& text);

    CSheet& m_sheet;
};
