#pragma once

#include <string>

class CComtradeAssay;

// Where the two cursors stand: their sample numbers, their times from the trigger and the distance
// between them, cursor 2 less cursor 1 (negative when cursor 2 lies before cursor 1).
class CCursorMeasure {
public:
    // The cursors of the record's first channel row (they stand alike in every row); false without one.
    bool Read(const CComtradeAssay& record);

    // "Trigger to cursor 1: ... | Δt ...", for the status bar; empty before Read succeeded.
    std::string StatusText() const;

    bool m_bValid = false;
    int m_nSample[2] = {0, 0};
    // Milliseconds, NaN where the rate gives no time.
    double m_dFromTriggerMs[2] = {0.0, 0.0};
    double m_dDeltaMs = 0.0;
    int m_nDeltaSamples = 0;
    // Δt in cycles of the line frequency; NaN without one.
    double m_dDeltaCycles = 0.0;
};
