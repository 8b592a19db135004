/*
 * Works out the top value and the four ticks of a value axis. AxisFullScale gives the exact
 * extent, NiceScale rounds it down and AxisTicks divides the result.
 */
#include "diagram/AxisScale.h"

#include "platform/NumberText.h"

#include <cmath>

double NiceScale(double x)
{
    // d counts whole steps of D and e is the next digit. 437 gives d 4, e 3 and D 100, hence 430,
    // while 425 has e 2 and stays at 400. Above 100000 d has several digits: 256000 gives 25 and
    // 6, hence 256000.
    int d = 0;
    int e = 0;
    int D = 1;
    if (x <= 10) {
        d = TruncToInt(x);
        e = TruncToInt(10 * x) % 10;
        D = 1;
    } else if (x <= 100) {
        d = TruncToInt(0.1 * x);
        e = TruncToInt(x) % 10;
        D = 10;
    } else if (x <= 1000) {
        d = TruncToInt(0.01 * x);
        e = (TruncToInt(x) % 100) / 10;
        D = 100;
    } else if (x <= 10000) {
        d = TruncToInt(0.001 * x);
        e = (TruncToInt(x) % 1000) / 100;
        D = 1000;
    } else {
        d = TruncToInt(0.0001 * x);
        e = (TruncToInt(x) % 10000) / 1000;
        D = 10000;
    }
    const double M = static_cast<double>(D) * d;
    if (e >= 3 && D > 10)
        return M + static_cast<double>(D / 10) * e;
    return M;
}

void AxisTicks(double M, bool instantaneous, double t[4])
{
    if (instantaneous) {
        t[0] = M;
        t[1] = 0.5 * M;
        t[2] = -0.5 * M;
        t[3] = -M;
    } else {
        t[0] = M;
        t[1] = 0.25 * M + 0.5 * M;
        t[2] = 0.5 * M;
        t[3] = 0.25 * M;
    }
}

double AxisFullScale(int rawMin, int rawMax, double a, double b, double maxRms, bool instantaneous, bool primary,
                     double ratio)
{
    double v = 0.0;
    if (instantaneous) {
        // Widened before negating, since the negative of the smallest int does not fit an int.
        // Extremes of -500 and 300 give 500.
        const long long low = -static_cast<long long>(rawMin);
        const long long p = rawMax < low ? low : rawMax;
        v = static_cast<double>(p) * std::fabs(a) + b;
    } else {
        v = maxRms * 1.1;
    }
    return primary ? v * ratio : v;
}
