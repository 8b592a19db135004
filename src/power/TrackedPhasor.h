#pragma once

#include <complex>
#include <optional>
#include <string>

class CAnalogObj;

// The fundamental phasor of a channel over one cycle of a given frequency ending at a sample: the
// cycle is resampled at `points` instants by cubic interpolation and taken through the one-cycle DFT
// the value pane uses, so the phasor is an RMS value whose angle is that of the cosine at the sample.
// At the nominal frequency the instants are the samples themselves.
class CTrackedPhasor {
public:
    // The factor from a channel's a·raw + b to volts or amperes, secondary or primary: the unit's
    // prefix (kV, mA) and, for primary, the channel's primary/secondary ratio as the value pane takes it.
    static double ScaleOf(const CAnalogObj& channel, bool primary);

    // Nothing, with the reason, when the window reaches before the first sample or holds a missing one.
    static std::optional<std::complex<double>> At(const CAnalogObj& channel, int position, double rate, double hz,
                                                  int points, double scale, std::string& reason);
};
