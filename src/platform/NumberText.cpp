/*
 * Converts text through the C library's locale-taking functions with one shared "C" locale, so a
 * process locale with a decimal comma cannot change a result. Values beyond the target type are
 * clamped.
 */
#include "platform/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace {

locale_t CLocale()
{
    // Created on the first call and kept for the life of the process.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

std::int64_t TextToInt64(std::string_view text)
{
    const std::string s(text);  // the C conversions need a terminated string
    return static_cast<std::int64_t>(strtoll_l(s.c_str(), nullptr, 10, CLocale()));
}

int TextToInt(std::string_view text)
{
    // Read as 64 bits, then clamped: "3000000000" gives 2147483647.
    const std::int64_t v = TextToInt64(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

double TextToDouble(std::string_view text)
{
    const std::string s(text);
    return strtod_l(s.c_str(), nullptr, CLocale());
}

std::int64_t TruncToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // As a double this literal rounds to 2^63, the first value too large for the cast.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}
