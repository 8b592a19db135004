#pragma once

#include "model/SampleArray.h"

#include <atomic>
#include <cstdint>

class CHarmonicTables;

// The window RMS series a drawing shows, from exact running sums of the raw integers: each window's
// sum of squares of x = a r + b comes from its integer sums of r and r squared by one formula, so a
// value does not depend on where a block or a range starts, and a window costs the same for any window
// length. Where the fundamental is exactly zero the window gets 0, as in the per-window analysis.
// Float samples (which have no exact integer sums) get the per-window analysis's values.
class CRmsWindowSums {
public:
    // out[0 .. count) for the windows ending at begin .. begin + count - 1; windows past the last sample
    // get 0. Samples before `origin` are the window's padding (raw 0), as at the first sample. Returns
    // false when cancelled.
    static bool ComputeRange(const CSampleArray<std::int16_t>& raw, double a, double b, const CHarmonicTables& tables,
                             int begin, int count, float* out, const std::atomic<bool>* cancel, int origin = 0);
};
