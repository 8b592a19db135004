#pragma once

#include <cmath>
#include <vector>

// The window RMS summed the plain way in long double: the values a r + b of the N samples ending at
// sample i, those before `origin` (or before the first sample) being the padding b. Rounded to single
// precision as the drawing keeps its sums, so that a value exact to the last bit compares equal.
inline double ExactWindowRms(const std::vector<int>& raw, int i, int N, double a, double b, int origin = 0)
{
    long double q = 0.0L;
    for (int s = i - N + 1; s <= i; ++s) {
        const long double x = s < origin ? static_cast<long double>(b)
                                         : static_cast<long double>(a) * raw[static_cast<size_t>(s)] + b;
        q += x * x;
    }
    const float rounded = static_cast<float>(q);
    return std::sqrt(rounded / N);
}
