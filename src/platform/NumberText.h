#pragma once

#include <cstdint>
#include <string_view>

// Text to number conversions with the C library's rules (leading white space and a sign accepted,
// reading stops at the first other character, no digits gives 0), independent of the process locale
// and saturating instead of overflowing.
int TextToInt(std::string_view text);
std::int64_t TextToInt64(std::string_view text);
double TextToDouble(std::string_view text);

// Truncation toward zero that saturates at the int range; NaN gives 0.
inline int TruncToInt(double value)
{
    if (value > -2147483648.0 && value < 2147483647.0)
        return static_cast<int>(value);
    if (value != value)
        return 0;
    return value > 0 ? 2147483647 : -2147483647 - 1;
}
std::int64_t TruncToInt64(double value);
