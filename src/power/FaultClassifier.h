#pragma once

#include <complex>
#include <string>

// The fault type from a bay's phase currents and voltages at one sample: "none", or the phases that
// carry the fault current with G where it returns through the ground (AG .. CG, AB, BC, CA, ABG, BCG,
// CAG, ABC).
//
// There is a fault when the currents are unbalanced (negative sequence 10 % of the positive or the
// residual 10 % of the largest phase), the voltages are (negative or zero sequence 5 % of the
// positive), or the positive-sequence voltage sags below 90 % of the nominal. A phase is faulted when
// its current is at least half the largest; one faulted phase is a ground fault, two are one when the
// residual is 10 % of the largest phase current.
class CFaultClassifier {
public:
    using Phasor = std::complex<double>;

    // nominalVoltage: the set's healthy phase voltage, 0 when not known.
    static std::string Classify(const Phasor current[3], const Phasor voltage[3], double nominalVoltage);

    static constexpr double kUnbalancedCurrent = 0.1;
    static constexpr double kUnbalancedVoltage = 0.05;
    static constexpr double kSag = 0.9;
    static constexpr double kFaultedShare = 0.5;
    static constexpr double kGroundShare = 0.1;
};
