/*
 * Correlates one cycle of a channel, ending at the given position, with a cosine and a sine to get
 * an RMS phasor. The cycle follows the given frequency, so its evenly spaced points can fall
 * between samples and are interpolated.
 */
#include "power/TrackedPhasor.h"

#include "model/AnalogObj.h"

#include <cmath>
#include <numbers>
#include <vector>

namespace {

double PrefixFactor(int unitKind)
{
    switch (unitKind % 10) {
    case 1:
        return 1e-3;
    case 3:
        return 1e3;
    case 4:
        return 1e6;
    case 5:
        return 1e9;
    default:
        return 1.0;
    }
}

// The value a cubic through the four samples around u takes at u.
double Interpolate(const CAnalogObj& channel, double u)
{
    const int count = channel.GetValueCount();
    const double floorU = std::floor(u);
    const double t = u - floorU;
    const int i0 = static_cast<int>(floorU);
    const auto at = [&](int i) { return channel.GetRawValue(std::clamp(i, 0, count - 1)); };
    // On a whole index only that sample is read, as a missing neighbour would spoil the sum even
    // with weight zero.
    if (t == 0.0)
        return at(i0);
    // Lagrange weights, which sum to 1: t = 0.5 gives -0.0625, 0.5625, 0.5625, -0.0625.
    const double w[4] = {-t * (t - 1.0) * (t - 2.0) / 6.0, (t + 1.0) * (t - 1.0) * (t - 2.0) / 2.0,
                         -(t + 1.0) * t * (t - 2.0) / 2.0, (t + 1.0) * t * (t - 1.0) / 6.0};
    return w[0] * at(i0 - 1) + w[1] * at(i0) + w[2] * at(i0 + 1) + w[3] * at(i0 + 2);
}

}  // namespace

double CTrackedPhasor::ScaleOf(const CAnalogObj& channel, bool primary)
{
    const int kind = channel.GetUnitKind();
    const double prefix = kind >= 1 && kind <= 15 ? PrefixFactor(kind) : 1.0;
    return prefix * (primary ? channel.GetRatio() : 1.0);
}

std::optional<std::complex<double>> CTrackedPhasor::At(const CAnalogObj& channel, int position, double rate,
                                                       double hz, int points, double scale, std::string& reason)
{
    if (!(rate > 0.0) || !(hz > 0.0) || points < 4) {
        reason = "no one-cycle window at this rate";
        return std::nullopt;
    }
    const double cycle = rate / hz;  // samples in one cycle, not a whole number off the nominal
    const double first = static_cast<double>(position) - cycle + cycle / points;
    // The spare sample is for the cubic's left neighbour: with rate 1000, hz 50 and 20 points,
    // position 20 is the earliest accepted.
    if (first - 1.0 < 0.0 || position >= channel.GetValueCount()) {
        reason = "the one-cycle window reaches outside the record";
        return std::nullopt;
    }
    const double a = channel.GetA();
    const double b = channel.GetB();
    double re = 0.0;
    double im = 0.0;
    const double step = 2.0 * std::numbers::pi / points;
    for (int k = 0; k < points; ++k) {
        // The last point falls on `position`, so a cosine peaking there has angle 0.
        const double u = static_cast<double>(position) - cycle + (k + 1) * cycle / points;
        const double x = Interpolate(channel, u) * a + b;
        re += x * std::cos(step * (k + 1));
        im -= x * std::sin(step * (k + 1));
    }
    if (!std::isfinite(re) || !std::isfinite(im)) {
        reason = "a sample in the one-cycle window is missing";
        return std::nullopt;
    }
    // The sums reach points / 2 times the peak, so this yields RMS: peak 100 over 20 points sums
    // to 1000 and gives 70.7 at scale 1.
    const double k = std::sqrt(2.0) / points * scale;
    return std::complex<double>(re * k, im * k);
}
