/*
 * Decides first whether there is a fault at all, from sequence components and the sag test, and
 * only then names the phases by comparing current magnitudes.
 */
#include "power/FaultClassifier.h"

#include "power/SequenceComponents.h"

#include <algorithm>

std::string CFaultClassifier::Classify(const Phasor current[3], const Phasor voltage[3], double nominalVoltage)
{
    const double largest = std::max({std::abs(current[0]), std::abs(current[1]), std::abs(current[2])});
    if (!(largest > 0.0))
        return "none";
    const CSequenceComponents i(current[0], current[1], current[2]);
    const CSequenceComponents v(voltage[0], voltage[1], voltage[2]);
    // The residual is the sum of the three phase currents, three times the zero sequence.
    const double residual = 3.0 * std::abs(i.m_zero);
    const double v1 = std::abs(v.m_positive);
    const bool unbalancedI = std::abs(i.m_negative) >= kUnbalancedCurrent * std::abs(i.m_positive) ||
                             residual >= kUnbalancedCurrent * largest;
    const bool unbalancedV = std::abs(v.m_negative) >= kUnbalancedVoltage * v1 || std::abs(v.m_zero) >= kUnbalancedVoltage * v1;
    const bool sag = nominalVoltage > 0.0 && v1 < kSag * nominalVoltage;
    if (!unbalancedI && !unbalancedV && !sag)
        return "none";

    std::string phases;
    // With 600, 580 and 20 A the limit is 300 A, which gives "AB"; a residual of 60 A or more
    // makes it "ABG".
    for (int ph = 0; ph < 3; ++ph)
        if (std::abs(current[ph]) >= kFaultedShare * largest)
            phases += static_cast<char>('A' + ph);
    if (phases.size() == 3)
        return "ABC";
    // The loop builds letters in alphabetical order, but this pair is named CA.
    if (phases == "AC")
        phases = "CA";
    const bool ground = phases.size() == 1 || residual >= kGroundShare * largest;
    return ground ? phases + "G" : phases;
}
