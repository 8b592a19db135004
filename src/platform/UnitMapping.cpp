/*
 * Converts by multiplying before dividing, in 64 bits, with the sign handled apart because C++
 * division truncates toward zero.
 */
#include "platform/UnitMapping.h"

#include <algorithm>
#include <climits>

int CUnitMapping::MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return 0;
    const std::int64_t p = a * b;
    // One unit at 127 dpi is 127/254: (127 + 127) / 254 gives 1, and -1 gives -1.
    const std::int64_t q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(std::clamp<std::int64_t>(q, INT_MIN / 2, INT_MAX / 2));
}

int CUnitMapping::ToDevice(std::int64_t units, int dpi)
{
    return MulDiv(units, dpi, kUnitsPerInch);
}

int CUnitMapping::ToLogical(std::int64_t px, int dpi)
{
    return MulDiv(px, kUnitsPerInch, dpi);
}

int CUnitMapping::FloorToLogical(std::int64_t px, int dpi)
{
    if (dpi <= 0)
        return 0;
    const std::int64_t p = px * kUnitsPerInch;
    // Pixel -1 at 96 dpi: -((254 + 95) / 96) = -3.
    const std::int64_t q = p >= 0 ? p / dpi : -((-p + dpi - 1) / dpi);
    return static_cast<int>(std::clamp<std::int64_t>(q, INT_MIN / 2, INT_MAX / 2));
}

int CUnitMapping::CeilToLogical(std::int64_t px, int dpi)
{
    // Negating twice turns floor into ceiling; the clamped range makes the negation fit.
    return -FloorToLogical(-px, dpi);
}
