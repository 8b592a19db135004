/*
 * Fills the harmonic grid with percentages and narrows its rows and groups for relay-model
 * stations. FillValues gets each channel with its row from the base class and writes texts only,
 * so it can run again without a new layout.
 */
#include "panes/HarmonicListGrid.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/AnalogValueGrid.h"
#include "panes/Sheet.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"
#include <cmath>

int CHarmonicListGrid::RowCount(const CComtradeAssay& record) const
{
    // A relay-model record with 21 analog channels gets 12 rows.
    const bool relay = CAnalogValueGrid::IsRelayModel(record.m_strStationName);
    return relay ? record.m_nAnalogCh - 9 : record.m_nAnalogCh;
}

bool CHarmonicListGrid::IsShownGroup(const CComtradeAssay& record, const CObjGroup& group) const
{
    if (!CHarmonicGrid::IsShownGroup(record, group))
        return false;
    return !CAnalogValueGrid::IsRelayModel(record.m_strStationName) ||
           (group.m_strName != "Diff(Current)" && group.m_strName != "Rest(Current)");
}

void CHarmonicListGrid::FillValues(CComtradeAssay& record)
{
    if (record.m_lstGroups.IsEmpty())
        return;
    const int harmonics = MaxHarmonic(record);
    ForEachEvaluatedChannel(record, [&](CAnalogObj& channel, int row) {
        if (row > m_sheet.GetMaxRows())
            return;
        const CCursorValue& value = channel.GetCursorValue(1);
        // Without percentages, for a frequency channel or fewer than two harmonics, only column 3
        // is written.
        const bool percentages = harmonics >= 2 && channel.GetType() != kKindFrequency;
        // The cursor's analysis runs elsewhere: every value cell waits for it.
        if (value.m_bPending) {
            for (int col = 3; col <= (percentages ? harmonics + 2 : 3); ++col)
                Put(col, row, "…");
            return;
        }
        Put(3, row, value.HoldsHarmonic(1) ? "100" : "--");
        if (!percentages)
            return;
        const CArray<double>& percent = value.m_arrPercent;
        // Entry 0 is the 2nd harmonic.
        for (int n = 2; n <= harmonics; ++n) {
            // Order n goes to column n + 2, so the 2nd harmonic is percent[0] in column 4. An
            // order the run holds but the array lacks leaves its cell as it was.
            if (!value.HoldsHarmonic(n))
                Put(n + 2, row, "--");
            else if (n - 2 < percent.GetSize())
                Put(n + 2, row, std::isfinite(percent[n - 2]) ? Format("%0.2f", percent[n - 2]) : std::string("--"));
        }
    });
}
