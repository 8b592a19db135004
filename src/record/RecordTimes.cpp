/*
 * Turns a position into microseconds from the first one: the constructor decides once between
 * rates and time stamps, and MicrosAt keeps a running count of wraps that later calls continue.
 */
#include "record/RecordTimes.h"

#include "record/ComtradeAssay.h"

#include <cmath>

CRecordTimes::CRecordTimes(const CComtradeAssay& record) : m_record(record), m_timeline(record.Timeline())
{
    m_bFromRates = record.HasConfiguredRate();
    for (int i = 0; i < m_timeline.GetCount() && m_bSixteenBit; ++i)
        m_bSixteenBit = m_timeline.GetTime(i) >= 0 && m_timeline.GetTime(i) <= 0xFFFF;
    for (int i = 1; i < m_timeline.GetCount() && !m_bStamped; ++i)
        m_bStamped = m_timeline.GetTime(i) != m_timeline.GetTime(0);
}

double CRecordTimes::MicrosAt(int position)
{
    if (m_bFromRates) {
        if (m_record.RateSegments().HasChanges())
            return m_record.RateSegments().SecondsAt(position) * 1e6;
        return static_cast<double>(m_timeline.GetSample(position) - m_timeline.GetSample(0)) * 1e6 /
               m_record.m_dSampRate;
    }
    if (!m_bStamped)
        return std::nan("");  // neither a rate nor time stamps
    // The turns counted belong to m_nPosition, so a step back has to recount from the start.
    if (position < m_nPosition)
        m_nPosition = 0, m_nTurns = 0;
    for (; m_nPosition < position; ++m_nPosition)
        if (m_bSixteenBit && m_timeline.GetTime(m_nPosition + 1) < m_timeline.GetTime(m_nPosition))
            ++m_nTurns;
    // With stamps 65000, 65500 and 464 there is one fall, and position 2 gives 464 + 65536 - 65000
    // = 1000.
    const std::int64_t stamps = m_timeline.GetTime(position) + m_nTurns * 65536 - m_timeline.GetTime(0);
    return static_cast<double>(stamps) * m_record.MicrosPerStamp();
}
