/*
 * Lays out a harmonic table of a record's shown analog channels: BuildGrid sets the counts, writes
 * names and headings, and ends with the derived grid's FillValues. ForEachEvaluatedChannel hands
 * out channels under the same row numbers that BuildGrid gave them. That agreement rests on the
 * same walk in both: groups in record order, those IsShownGroup refuses skipped, and only
 * CAnalogObj objects counted. A change to one walk must go into the other, and into ShownChannels.
 */
#include "panes/HarmonicGrid.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/Sheet.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <algorithm>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

}  // namespace

std::string CHarmonicGrid::HarmonicHeading(int n)
{
    // The tens digit keeps 11 to 13 on "th": 12 has tens 1 and gives "12th", while 22 has tens 2
    // and gives "22nd".
    const int tens = n % 100 / 10;
    const int ones = n % 10;
    const char* suffix = "th";
    if (tens != 1 && ones == 1)
        suffix = "st";
    else if (tens != 1 && ones == 2)
        suffix = "nd";
    else if (tens != 1 && ones == 3)
        suffix = "rd";
    return Format("%d%s", n, suffix);
}

int CHarmonicGrid::MaxHarmonic(const CComtradeAssay& record)
{
    return std::clamp(record.m_nMaxHarmonic, 0, kMaxHarmonic);
}

bool CHarmonicGrid::IsShownGroup(const CComtradeAssay& /*record*/, const CObjGroup& group) const
{
    return group.m_nKind == kKindOther || group.m_nKind == kKindVoltage || group.m_nKind == kKindCurrent;
}

void CHarmonicGrid::Put(int col, int row, const std::string& text)
{
    // Row 0 is let through because it holds the headings.
    if (col >= 1 && col <= m_sheet.GetMaxCols() && row >= 0 && row <= m_sheet.GetMaxRows())
        m_sheet.SetText(col, row, text);
}

void CHarmonicGrid::ForEachEvaluatedChannel(CComtradeAssay& record,
                                            const std::function<void(CAnalogObj&, int)>& fn) const
{
    int row = 1;
    for (CObjGroup* group : record.m_lstGroups) {
        if (!IsShownGroup(record, *group))
            continue;
        for (CObj* object : group->m_lstObjects) {
            auto* channel = dynamic_cast<CAnalogObj*>(object);
            if (channel == nullptr)
                continue;
            if (m_sheet.HoldsRow(row))
                fn(*channel, row);
            // Rows the sheet does not hold are counted too, so that later channels keep their own
            // row numbers.
            ++row;
        }
    }
}

std::vector<CAnalogObj*> CHarmonicGrid::ShownChannels(const CComtradeAssay& record) const
{
    std::vector<CAnalogObj*> channels;
    for (CObjGroup* group : record.m_lstGroups) {
        if (!IsShownGroup(record, *group))
            continue;
        for (CObj* object : group->m_lstObjects)
            if (auto* channel = dynamic_cast<CAnalogObj*>(object))
                channels.push_back(channel);
    }
    return channels;
}

void CHarmonicGrid::BuildGrid(CComtradeAssay& record)
{
    // A derived count may be negative; it is then treated like 0.
    const int rows = std::max(RowCount(record), 0);
    const int harmonics = MaxHarmonic(record);
    if (rows != 0) {
        m_sheet.SetMaxRows(rows);
        m_sheet.SetMaxCols(harmonics + 2);
        m_sheet.SetText(1, 0, "Group ID");
        m_sheet.SetText(2, 0, "Channel ID");
    }

    // Read back from the sheet, because a row count of 0 leaves the earlier counts in force.
    const int gridRows = m_sheet.GetMaxRows();
    int groupRow = 1;
    int channelRow = 1;
    for (CObjGroup* group : record.m_lstGroups) {
        if (!IsShownGroup(record, *group))
            continue;
        int count = 0;
        for (CObj* object : group->m_lstObjects)
            count += dynamic_cast<CAnalogObj*>(object) != nullptr ? 1 : 0;
        if (count == 0)
            continue;
        // A group that runs past the last row is joined as far as the grid goes.
        const int joined = std::min(count, gridRows - groupRow + 1);
        // With 12 grid rows, a group of 5 from row 10 joins min(5, 3) = 3 rows; one from row 14
        // gets -1 and joins none.
        if (joined > 1 && m_sheet.GetMaxCols() >= 1)
            m_sheet.AddCellSpan(1, groupRow, 1, joined);
        Put(1, groupRow, group->m_strName);
        // Advances by the whole group, not the joined part, to stay level with channelRow.
        groupRow += count;
        for (CObj* object : group->m_lstObjects) {
            if (dynamic_cast<CAnalogObj*>(object) == nullptr)
                continue;
            if (channelRow <= gridRows && m_sheet.GetMaxCols() >= 2 && m_sheet.HoldsRow(channelRow)) {
                m_sheet.SetText(2, channelRow, object->GetName());
                m_sheet.SetForeColor(2, channelRow, object->GetColor());
                m_sheet.SetBackColor(2, channelRow, kWhite);
            }
            ++channelRow;
        }
    }

    const double width = HarmonicColWidth();
    for (int n = 1; n <= harmonics; ++n) {
        if (width > 0 && n + 2 <= m_sheet.GetMaxCols())
            m_sheet.SetColWidth(n + 2, width);
        Put(n + 2, 0, HarmonicHeading(n));
    }
    FillValues(record);
}
