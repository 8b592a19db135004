#pragma once

#include "model/CursorValue.h"

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

class CAnalogObj;
class CComtradeAssay;

// The values of every analog channel at one cursor, spread over the cores when the record is large
// enough to repay the threads: computed from a record nothing writes, applied on the thread that owns it.
class CCursorAnalysis {
public:
    // Channels x window x harmonics of about ten milliseconds of window sums on one core: below it a
    // thread costs more than it saves.
    static constexpr std::int64_t kLongAnalysis = std::int64_t{1} << 24;

    // Whether a cursor's analysis takes long enough (tens of milliseconds) to run off the thread that
    // waits for it; a caller may draw the line elsewhere.
    static bool IsLong(const CComtradeAssay& record, std::int64_t threshold = kLongAnalysis);
    // Each analog channel's value at the cursor, in AnalogChannels() order; empty when cancelled.
    static std::vector<CCursorValue> Compute(const CComtradeAssay& record, int cursor,
                                             const std::atomic<bool>* cancel = nullptr);
    // The same for some of the channels, over the cores when parallel.
    static std::vector<CCursorValue> Compute(std::span<CAnalogObj* const> channels, int cursor, bool parallel,
                                             const std::atomic<bool>* cancel = nullptr);
    static void Apply(CComtradeAssay& record, int cursor, std::vector<CCursorValue> values);
    // Compute and Apply in one.
    static void Evaluate(CComtradeAssay& record, int cursor);
    // Every analog channel's value at the cursor marked as being computed elsewhere.
    static void MarkPending(CComtradeAssay& record, int cursor);
};
