#pragma once

#include <cstdint>

// The one mapping between logical units (0.1 mm) and device pixels, as a device context's integer
// mapping does it: products in 64 bits, rounded half away from zero, results kept inside half the int
// range so that sums of positions stay valid.
class CUnitMapping {
public:
    static constexpr int kUnitsPerInch = 254;

    static int ToDevice(std::int64_t units, int dpi);
    static int ToLogical(std::int64_t px, int dpi);
    // Pixels to units rounded down or up, so that a box of units covers every pixel it came from.
    static int FloorToLogical(std::int64_t px, int dpi);
    static int CeilToLogical(std::int64_t px, int dpi);

private:
    static int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c);
};
