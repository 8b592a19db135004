#pragma once

#include <complex>
#include <functional>
#include <optional>
#include <string>

// Frequency from the rotation of a phasor over one nominal cycle, the phasor's window following the
// frequency found. The rotation measures the mean frequency about a cycle before the sample (half the
// span and half the window); the rate of change from the cycle before that brings it to the sample.
class CFrequencyEstimator {
public:
    // The phasor at a position with its window one cycle of `hz` long; nothing where it cannot be made.
    using PhasorAt = std::function<std::optional<std::complex<double>>(int position, double hz)>;

    struct SResult {
        std::optional<double> hz;
        std::string reason;
        bool offNominal = false;  // found, but more than 10 % off the nominal
    };

    CFrequencyEstimator(double rate, double nominal) : m_dRate(rate), m_dNominal(nominal) {}

    // Nothing when the phasors cannot be made or the frequency is more than 10 % off the nominal.
    SResult Estimate(const PhasorAt& phasor, int position) const;
    // The samples of one nominal cycle, the span the rotation is measured over.
    int Span() const;

    static constexpr double kLargestOffset = 0.1;

    // The mean frequency over `span` samples from a phasor's turn over them, taken as measured at `hz`.
    static double MeanFromTurn(double hz, double turned, int span, double rate);
    // The mean over the cycle ending at a sample, `earlier` the one a cycle before, brought to the sample.
    static double BroughtToSample(double mean, double earlier, int span, double rate);

private:
    // The mean frequency over the cycle ending at position, nothing when a phasor is missing.
    std::optional<double> MeanOverCycle(const PhasorAt& phasor, int position) const;

    double m_dRate;
    double m_dNominal;
};
