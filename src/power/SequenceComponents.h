#pragma once

#include <complex>

// The symmetrical components of three phase phasors, phase A the reference.
class CSequenceComponents {
public:
    using Phasor = std::complex<double>;

    CSequenceComponents() = default;
    CSequenceComponents(const Phasor& a, const Phasor& b, const Phasor& c);

    // The phase phasors of given components.
    static void ToPhases(const Phasor& zero, const Phasor& positive, const Phasor& negative, Phasor out[3]);
    // The rotation by 120 degrees.
    static Phasor Operator();

    Phasor m_zero;
    Phasor m_positive;
    Phasor m_negative;
};
