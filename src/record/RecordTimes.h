#pragma once

#include <cstdint>

class CComtradeAssay;
class CSampleTimeline;

// A record's times in microseconds from its first record: from the configuration's rates where it gives
// one, else from the time stamps times the multiplier in their unit (nanoseconds in a 2013 record whose
// times have them). Time stamps that all fit 16 bits and fall back have wrapped at 65,536: each fall counts
// one more turn. NaN when the record has neither a rate nor time stamps that move. Fastest read in order
// of positions.
class CRecordTimes {
public:
    explicit CRecordTimes(const CComtradeAssay& record);
    double MicrosAt(int position);

private:
    const CComtradeAssay& m_record;
    const CSampleTimeline& m_timeline;
    bool m_bFromRates = false;
    bool m_bSixteenBit = true;
    bool m_bStamped = false;
    int m_nPosition = 0;
    std::int64_t m_nTurns = 0;
};
