/*
 * Takes the cursors' sample numbers from one row, turns them into positions on the record's
 * timeline, and derives times and distances from those. Read starts from a fresh object and sets
 * m_bValid last, so StatusText never shows figures left over from an earlier record.
 */
#include "view/CursorMeasure.h"

#include "diagram/Obj.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"

#include <cmath>

namespace {

std::string MsText(double ms)
{
    // A time that is not finite shows as dashes, so the status text keeps its shape.
    return std::isfinite(ms) ? Format("%.3f ms", ms) : std::string("-- ms");
}

}  // namespace

bool CCursorMeasure::Read(const CComtradeAssay& record)
{
    *this = CCursorMeasure();
    const CObj* row = record.FirstChannelRow();
    if (row == nullptr || record.Timeline().GetCount() == 0)
        return false;
    int position[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        m_nSample[i] = row->GetCursorSample(i + 1);
        // Times count positions within the records, as the trigger's does.
        position[i] = record.Timeline().PositionOf(m_nSample[i]);
        m_dFromTriggerMs[i] = record.SecondsBetween(record.m_nTriggerSample, position[i]) * 1000.0;
    }
    m_dDeltaMs = record.SecondsBetween(position[0], position[1]) * 1000.0;
    // Counted in positions, not as the difference of the sample numbers, to agree with the time
    // distance above.
    m_nDeltaSamples = position[1] - position[0];
    // 40 ms at 50 Hz give 40 * 50 / 1000 = 2 cycles.
    m_dDeltaCycles = record.m_nLineFreq > 0 ? m_dDeltaMs * record.m_nLineFreq / 1000.0 : std::nan("");
    m_bValid = true;
    return true;
}

std::string CCursorMeasure::StatusText() const
{
    if (!m_bValid)
        return {};
    const std::string cycles = std::isfinite(m_dDeltaCycles) ? Format("%.3f cycles", m_dDeltaCycles)
                                                             : std::string("-- cycles");
    return Format(
        "Cursor 1: sample %d, %s from trigger   Cursor 2: sample %d, %s from trigger   \xCE\x94t: %s, %s, %d samples",
        m_nSample[0], MsText(m_dFromTriggerMs[0]).c_str(), m_nSample[1], MsText(m_dFromTriggerMs[1]).c_str(),
        MsText(m_dDeltaMs).c_str(), cycles.c_str(), m_nDeltaSamples);
}
