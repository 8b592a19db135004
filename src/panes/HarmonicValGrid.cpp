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
        if (harmonics < 1 || channel.GetType() == kKindFrequency)
            return;
        const CArray<double>& mag = channel.m_arrHarmMag;
        const CArray<double>& phase = channel.m_arrHarmPhase;
        const int count = std::min({harmonics, mag.GetSize(), phase.GetSize()});
        const char* unit = channel.m_strUnit.c_str();
        for (int i = 0; i < harmonics; ++i) {
            if (!channel.HoldsHarmonic(i + 1))
                Put(i + 3, row, "--");
            else if (i < count)
                Put(i + 3, row, std::isfinite(mag[i]) ? Format("%0.4f %s ∠ %0.1f °", mag[i], unit, phase[i]) : std::string("--"));
        }
    });
}
