#pragma once

#include "model/CursorValue.h"

#include <atomic>
#include <vector>

class CComtradeAssay;

// The values of every analog channel at one cursor, spread over the cores when the record is large
// enough to repay the threads: computed from a record nothing writes, applied on the thread that owns it.
class CCursorAnalysis {
public:
    // Whether a cursor's analysis takes long enough (tens of milliseconds) to run off the thread that
    // waits for it.
    static bool IsLong(const CComtradeAssay& record);
    // Each analog channel's value at the cursor, in AnalogChannels() order; empty when cancelled.
    static std::vector<CCursorValue> Compute(const CComtradeAssay& record, int cursor,
                                             const std::atomic<bool>* cancel = nullptr);
    static void Apply(CComtradeAssay& record, int cursor, std::vector<CCursorValue> values);
    // Compute and Apply in one.
    static void Evaluate(CComtradeAssay& record, int cursor);
};
