#include "power/FrequencyEstimator.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Windows that follow the frequency settle within a few passes.
constexpr int kPasses = 3;

double Wrap(double angle)
{
    return angle - kTwoPi * std::round(angle / kTwoPi);
}

}  // namespace

int CFrequencyEstimator::Span() const
{
    return static_cast<int>(std::lround(m_dRate / m_dNominal));
}

double CFrequencyEstimator::MeanFromTurn(double hz, double turned, int span, double rate)
{
    const double expected = kTwoPi * hz * span / rate;
    return hz + Wrap(turned - expected) * rate / (kTwoPi * span);
}

double CFrequencyEstimator::BroughtToSample(double mean, double earlier, int span, double rate)
{
    // A window's phasor turns with the signal at the window's middle, so the rotation is the mean over a
    // span ending half a window before the sample: add the change over that lag.
    const double lag = 0.5 * span + 0.5 * rate / mean;
    return mean + (mean - earlier) * lag / span;
}

std::optional<double> CFrequencyEstimator::MeanOverCycle(const PhasorAt& phasor, int position) const
{
    const int span = Span();
    double hz = m_dNominal;
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::optional<std::complex<double>> now = phasor(position, hz);
        const std::optional<std::complex<double>> before = phasor(position - span, hz);
        if (!now || !before || std::abs(*now) == 0.0 || std::abs(*before) == 0.0)
            return std::nullopt;
        hz = MeanFromTurn(hz, std::arg(*now * std::conj(*before)), span, m_dRate);
        // Beyond half the nominal the rotation is ambiguous; such a window would be no cycle at all.
        if (!(std::fabs(hz - m_dNominal) < 0.5 * m_dNominal))
            return std::nullopt;
    }
    return hz;
}

CFrequencyEstimator::SResult CFrequencyEstimator::Estimate(const PhasorAt& phasor, int position) const
{
    if (!(m_dRate > 0.0) || !(m_dNominal > 0.0) || Span() < 4)
        return {std::nullopt, "the record has no nominal cycle to measure over", false};
    const std::optional<double> mean = MeanOverCycle(phasor, position);
    if (!mean)
        return {std::nullopt, "the window reaches outside the record or the phasor vanishes", false};
    double hz = *mean;
    if (const std::optional<double> earlier = MeanOverCycle(phasor, position - Span()))
        hz = BroughtToSample(*mean, *earlier, Span(), m_dRate);
    if (std::fabs(hz - m_dNominal) > kLargestOffset * m_dNominal)
        return {std::nullopt, "the frequency is more than 10 % off the nominal " + std::to_string(static_cast<int>(m_dNominal)) + " Hz", true};
    return {hz, "", false};
}
