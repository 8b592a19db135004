/*
 * Fills the harmonic grid with magnitude and phase texts, and gives relay-model stations a fixed
 * number of rows. The base class supplies the channels and their rows; FillValues turns each one's
 * cursor value into texts.
 */
#include "panes/HarmonicValGrid.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/AnalogValueGrid.h"
#include "panes/Sheet.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>

int CHarmonicValGrid::RowCount(const CComtradeAssay& record) const
{
    return CAnalogValueGrid::IsRelayModel(record.m_strStationName) ? kRelayRows : record.m_nAnalogCh;
}

void CHarmonicValGrid::FillValues(CComtradeAssay& record)
{
    if (record.m_lstGroups.IsEmpty())
        return;
    const int harmonics = MaxHarmonic(record);
    ForEachEvaluatedChannel(record, [&](CAnalogObj& channel, int row) {
        if (row > m_sheet.GetMaxRows())
            return;
        // A frequency channel has no cells here, so its row keeps whatever it showed.
        if (harmonics < 1 || channel.GetType() == kKindFrequency)
            return;
        const CCursorValue& value = channel.GetCursorValue(1);
        // The cursor's analysis runs elsewhere: every value cell waits for it.
        if (value.m_bPending) {
            for (int i = 0; i < harmonics; ++i)
                Put(i + 3, row, "…");
            return;
        }
        const CArray<double>& mag = value.m_arrMag;
        const CArray<double>& phase = value.m_arrPhase;
        // With 15 harmonics, 10 magnitudes and 8 phases this is 8: entries from index 8 on are not
        // read, and their cells keep their text unless HoldsHarmonic refuses the order.
        const int count = std::min({harmonics, mag.GetSize(), phase.GetSize()});
        const std::string unit = channel.GetUnit();
        for (int i = 0; i < harmonics; ++i) {
            // Index 0 is the fundamental, order 1, in column 3.
            if (!value.HoldsHarmonic(i + 1))
                Put(i + 3, row, "--");
            else if (i < count)
                Put(i + 3, row,
                    std::isfinite(mag[i]) ? Format("%0.4f %s ∠ %0.1f °", mag[i], unit.c_str(), phase[i])
                                          : std::string("--"));
        }
    });
}
