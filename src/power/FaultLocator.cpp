/*
 * Turns loop phasors into a fraction of the line, and gives nothing where the quotient has no
 * usable denominator or is not finite.
 */
#include "power/FaultLocator.h"

#include <cmath>

std::optional<double> CFaultLocator::Reactance(const Phasor& loopImpedance, const Phasor& lineZ1)
{
    // The negated comparison also turns away a NaN reactance, which a test for "<= 0" would let
    // through.
    if (!(lineZ1.imag() > 0.0) || !std::isfinite(loopImpedance.imag()))
        return std::nullopt;
    return loopImpedance.imag() / lineZ1.imag();
}

std::optional<double> CFaultLocator::Takagi(const Phasor& voltage, const Phasor& current, const Phasor& superimposed,
                                            const Phasor& lineZ1)
{
    const double denominator = (lineZ1 * current * std::conj(superimposed)).imag();
    if (!(std::fabs(denominator) > 0.0) || !std::isfinite(denominator))
        return std::nullopt;
    const double m = (voltage * std::conj(superimposed)).imag() / denominator;
    return std::isfinite(m) ? std::optional<double>(m) : std::nullopt;
}
