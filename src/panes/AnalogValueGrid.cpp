#include "panes/AnalogValueGrid.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/CalculatedObj.h"
#include "panes/Sheet.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"
#include "view/CalculatedRows.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr COLORREF kCursorBack = RGB(228, 228, 228);
constexpr int kSectionCol = 15;
constexpr int kDeltaCol = 16;
constexpr int kDiffCol = 17;
constexpr int kRatioCol = 18;
// In a relay-model record rows 13 to 15 hold the differential currents' fundamentals and rows 19 to 21
// their second harmonics; rows 13 to 21 are the relay's own quantities.
constexpr int kFundamentalRow = 13;
constexpr int kSecondRow = 19;
constexpr int kLastRelayRow = 21;

// Column n takes entry n - 1. The 18 entries match kRelayColumns, and an ordinary record uses the
// first 16.
const char* const kHeadings[] = {
    " ",       "Group ID",      "Channel ID",        "1st(Fundamental Wave)", "RMS/Status", "Instantaneous", "THD[%]",
    " ",       "Group ID",      "Channel ID",        "1st(Fundamental Wave)", "RMS/Status", "Instantaneous", "THD[%]",
    "Section", "Delta T(msec)", "Diff_2nd Harmonic", "2nd/Fund[%]",
};

// The shown channels in row order, from row 1: fn(group, channel, row).
template <class Fn>
void ForEachShownChannel(const CComtradeAssay& record, Fn&& fn)
{
    // Objects that are not analog channels use up no row, so the rows have no gaps.
    int row = 1;
    record.ForEachObject(EGroupFilter::Analog, [&](CObjGroup& group, CObj& object) {
        if (auto* channel = dynamic_cast<CAnalogObj*>(&object))
            fn(group, *channel, row++);
    });
}

int ShownChannelCount(const CObjGroup& group)
{
    // Counts with the same cast that ForEachShownChannel uses; if the two differed, the group
    // blocks would no longer line up with the channel rows.
    int count = 0;
    for (CObj* object : group.m_lstObjects)
        count += dynamic_cast<CAnalogObj*>(object) != nullptr ? 1 : 0;
    return count;
}

// The grid ignores a one-cell block; giving it none keeps the widget from warning about it.
void Join(CSheet& sheet, int col, int row, int cols, int rows)
{
    if (cols >= 1 && rows >= 1 && cols * rows > 1)
        sheet.AddCellSpan(col, row, cols, rows);
}

// Milliseconds between two samples that lie samples apart. The rate counts in whole samples per second;
// below one the distance has no time.
std::string DeltaText(double samples, double sampleRate)
{
    // A rate of 960.7 counts as 960, so 48 samples give 48 * (1000 / 960) = 50.00. The negated
    // test below also turns away a rate that is not a number.
    const double wholeRate = std::trunc(sampleRate);
    if (!(wholeRate >= 1.0))
        return "--";
    // A whole-number quotient would make every record sampled above 1 kHz read 0.00.
    return Format("%.2f", samples * (1000.0 / wholeRate));
}

// The same where the rate changes: the times of the trigger and the cursors' samples from their runs.
std::string SegmentDeltaText(const CComtradeAssay& record, const CAnalogObj& channel, int which)
{
    const int t = record.m_nTriggerSample;
    const int c1 = record.Timeline().PositionOf(channel.m_nCursor1Sample);
    const int c2 = record.Timeline().PositionOf(channel.m_nCursor2Sample);
    // Entry 0 is trigger to cursor 1, entry 1 trigger to cursor 2 and entry 2 cursor to cursor,
    // the order of the three section rows.
    const std::pair<int, int> ends[3] = {{t, c1}, {t, c2}, {c1, c2}};
    const double seconds = record.SecondsBetween(ends[which].first, ends[which].second);
    // The sign is dropped, since a cursor may lie before the trigger.
    return std::isfinite(seconds) ? Format("%.2f", std::fabs(seconds) * 1000.0) : std::string("--");
}

// What a value cell holds while its cursor's analysis runs elsewhere.
const char* const kPending = "…";

std::string RatioText(double second, double fundamental)
{
    // A missing value in either window leaves no ratio.
    if (!std::isfinite(second) || !std::isfinite(fundamental))
        return "--";
    // Zero over zero reads "0.00 %", because this test comes before the one for a zero
    // fundamental. Otherwise 0.3 over 2 gives "15.00 %".
    if (second == 0)
        return "0.00 %";
    if (fundamental == 0)
        return "∞ %";
    return Format("%.2f %%", second / fundamental * 100);
}

}  // namespace

bool CAnalogValueGrid::IsRelayModel(const std::string& station)
{
    return station == "M-ARC R7400" || station == "M-ARC R7100";
}

CAnalogObj* CAnalogValueGrid::ChannelAt(const CComtradeAssay& record, int row)
{
    CAnalogObj* found = nullptr;
    ForEachShownChannel(record, [&](CObjGroup&, CAnalogObj& channel, int at) {
        if (at == row)
            found = &channel;
    });
    return found;
}

CCalculatedObj* CAnalogValueGrid::CalculatedAt(const CComtradeAssay& record, int row)
{
    const std::vector<CCalculatedObj*> rows = CCalculatedRows::Rows(record);
    const int at = row - FirstCalculatedRow(record);
    return at >= 0 && at < static_cast<int>(rows.size()) ? rows[static_cast<size_t>(at)] : nullptr;
}

std::vector<CAnalogObj*> CAnalogValueGrid::ShownChannels(const CComtradeAssay& record)
{
    std::vector<CAnalogObj*> channels;
    ForEachShownChannel(record, [&channels](CObjGroup&, CAnalogObj& channel, int) { channels.push_back(&channel); });
    return channels;
}

void CAnalogValueGrid::BuildGrid(CComtradeAssay& record)
{
    const bool relay = IsRelayModel(record.m_strStationName);
    const int analog = record.m_nAnalogCh;
    const int calculated = static_cast<int>(CCalculatedRows::Rows(record).size());
    const int lastRow = calculated > 0 ? FirstCalculatedRow(record) + calculated - 1 : analog;
    if (analog > 0) {
        const int cols = relay ? kRelayColumns : kColumns;
        m_sheet.SetMaxCols(cols);
        m_sheet.SetMaxRows(std::max(lastRow, 3));
        for (int col = 1; col <= cols; ++col)
            m_sheet.SetText(col, 0, kHeadings[col - 1]);
        const struct {
            int col;
            const char* text;
            COLORREF colour;
        } cursors[] = {{1, "Cursor1", CObj::kCursor1Colour}, {8, "Cursor2", CObj::kCursor2Colour}};
        for (const auto& cursor : cursors) {
            Join(m_sheet, cursor.col, 1, 1, lastRow);
            m_sheet.SetText(cursor.col, 1, cursor.text);
            m_sheet.SetForeColor(cursor.col, 1, cursor.colour);
            m_sheet.SetBackColor(cursor.col, 1, kCursorBack);
        }
        if (relay) {
            m_sheet.SetText(kDiffCol, 1, "Diff_Ia");
            m_sheet.SetText(kDiffCol, 2, "Diff_Ib");
            m_sheet.SetText(kDiffCol, 3, "Diff_Ic");
        }
        for (int col = 1; col <= cols; ++col)
            m_sheet.SetColWidth(col, col == 4 || col == 11 || col == kSectionCol || col == kDiffCol ? 15 : 10);
        m_sheet.SetText(kSectionCol, 1, "|Trig-Cursor1|");
        m_sheet.SetText(kSectionCol, 2, "|Trig-Cursor2|");
        m_sheet.SetText(kSectionCol, 3, "|Cursor1-Cursor2|");
    }

    int groupRow = 1;
    int channelRow = 1;
    record.ForEachGroup(EGroupFilter::Analog, [&](CObjGroup& group) {
        const int count = ShownChannelCount(group);
        if (count == 0)
            return;
        for (const int col : {2, 9}) {
            Join(m_sheet, col, groupRow, 1, count);
            m_sheet.SetText(col, groupRow, group.m_strName);
        }
        groupRow += count;
        for (CObj* object : group.m_lstObjects) {
            auto* channel = dynamic_cast<CAnalogObj*>(object);
            if (channel == nullptr)
                continue;
            for (const int col : {3, 10}) {
                if (!m_sheet.HoldsRow(channelRow))
                    break;
                m_sheet.SetText(col, channelRow, channel->GetName());
                m_sheet.SetForeColor(col, channelRow, channel->GetColor());
            }
            ++channelRow;
        }
    });
    if (analog > 0)
        BuildCalculatedRows(record);
    UpdateCursorColumns(record, 1);
    UpdateCursorColumns(record, 2);

    const int rows = channelRow - 1;
    Join(m_sheet, kSectionCol, 4, relay ? 4 : 2, rows - 3);
}

void CAnalogValueGrid::UpdateCursorColumns(const CComtradeAssay& record, int cursor)
{
    if (cursor != 1 && cursor != 2)
        return;
    const bool relay = IsRelayModel(record.m_strStationName);
    const bool ratios = relay && cursor == 1;
    double fundamental[3] = {0, 0, 0};
    double second[3] = {0, 0, 0};
    bool pending = false;
    ForEachShownChannel(record, [&](CObjGroup&, CAnalogObj& channel, int row) {
        if (row == 1) {
            const long long t = record.m_nTriggerSample;
            const long long c1 = channel.m_nCursor1Sample;
            const long long c2 = channel.m_nCursor2Sample;
            const long long distances[3] = {std::llabs(t - c1), std::llabs(t - c2), std::llabs(c1 - c2)};
            for (int i = 0; i < 3; ++i)
                m_sheet.SetText(kDeltaCol, 1 + i, record.RateSegments().HasChanges()
                                                      ? SegmentDeltaText(record, channel, i)
                                                      : DeltaText(static_cast<double>(distances[i]), record.m_dSampRate));
        }
        if (m_sheet.HoldsRow(row))
            FillChannelRow(record, channel, row, cursor);
        pending = pending || channel.GetCursorValue(cursor).m_bPending;
        if (ratios && row >= kFundamentalRow && row < kFundamentalRow + 3)
            fundamental[row - kFundamentalRow] = channel.GetCursorValue(cursor).m_dInst;
        if (ratios && row >= kSecondRow && row < kSecondRow + 3)
            second[row - kSecondRow] = channel.GetCursorValue(cursor).m_dInst;
    });
    if (ratios)
        for (int i = 0; i < 3; ++i)
            m_sheet.SetText(kRatioCol, 1 + i, pending ? std::string(kPending) : RatioText(second[i], fundamental[i]));
    FillCalculatedRows(record, cursor);
}

int CAnalogValueGrid::FirstCalculatedRow(const CComtradeAssay& record)
{
    // Rows 1 to 3 of the time columns hold the cursors' distances.
    return std::max(record.m_nAnalogCh, 3) + 1;
}

void CAnalogValueGrid::BuildCalculatedRows(const CComtradeAssay& record)
{
    const std::vector<CCalculatedObj*> rows = CCalculatedRows::Rows(record);
    if (rows.empty())
        return;
    const int first = FirstCalculatedRow(record);
    const int count = static_cast<int>(rows.size());
    for (const int col : {2, 9}) {
        Join(m_sheet, col, first, 1, count);
        m_sheet.SetText(col, first, "Calculated");
    }
    Join(m_sheet, kSectionCol, first, 1, count);
    m_sheet.SetText(kSectionCol, first, "Cursor2-Cursor1");
    for (int i = 0; i < count; ++i)
        for (const int col : {3, 10}) {
            m_sheet.SetText(col, first + i, rows[static_cast<size_t>(i)]->GetName());
            m_sheet.SetForeColor(col, first + i, rows[static_cast<size_t>(i)]->GetColor());
        }
}

void CAnalogValueGrid::FillCalculatedRows(const CComtradeAssay& record, int cursor)
{
    const int first = FirstCalculatedRow(record);
    int row = first;
    for (const CCalculatedObj* calculated : CCalculatedRows::Rows(record)) {
        m_sheet.SetText(cursor == 1 ? 6 : 13, row, calculated->CursorText(cursor));
        m_sheet.SetText(kDeltaCol, row, calculated->DeltaText());
        ++row;
    }
}

void CAnalogValueGrid::FillChannelRow(const CComtradeAssay& record, const CAnalogObj& channel, int row, int cursor)
{
    if (cursor != 1 && cursor != 2)
        return;
    const int first = cursor == 1 ? 4 : 11;
    const CCursorValue& value = channel.GetCursorValue(cursor);
    const auto text = [&value](const std::string& shown) { return value.m_bPending ? std::string(kPending) : shown; };
    if (IsRelayModel(record.m_strStationName) && row >= kFundamentalRow && row <= kLastRelayRow) {
        m_sheet.SetText(first + 2, row, text(value.m_strInstText));
        return;
    }
    m_sheet.SetText(first, row, text(value.FundText()));
    m_sheet.SetText(first + 1, row, text(value.m_strRmsText));
    m_sheet.SetText(first + 2, row, text(value.m_strInstText));
    m_sheet.SetText(first + 3, row, text(value.m_strThdText));
}
