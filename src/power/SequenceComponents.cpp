/*
 * Converts three phase phasors to sequence components and back; the division by 3 sits only in the
 * forward direction, making the two inverses.
 */
#include "power/SequenceComponents.h"

#include <cmath>

CSequenceComponents::Phasor CSequenceComponents::Operator()
{
    return {-0.5, std::sqrt(3.0) / 2.0};
}

CSequenceComponents::CSequenceComponents(const Phasor& a, const Phasor& b, const Phasor& c)
{
    const Phasor op = Operator();
    const Phasor op2 = op * op;
    // For a balanced set, a = 1, b = op2, c = op, these give zero 0, positive 1, negative 0.
    m_zero = (a + b + c) / 3.0;
    m_positive = (a + op * b + op2 * c) / 3.0;
    m_negative = (a + op2 * b + op * c) / 3.0;
}

void CSequenceComponents::ToPhases(const Phasor& zero, const Phasor& positive, const Phasor& negative, Phasor out[3])
{
    const Phasor op = Operator();
    const Phasor op2 = op * op;
    out[0] = zero + positive + negative;
    out[1] = zero + op2 * positive + op * negative;
    out[2] = zero + op * positive + op2 * negative;
}
