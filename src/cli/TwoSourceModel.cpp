/*
 * Computes the voltages and currents at the local end of a line between two sources, before,
 * during and after a fault. The constructor validates the settings and fixes the impedances and
 * source voltages, and the const methods only read them afterwards. Each state is built as zero,
 * positive and negative sequence values of phase A, which FromSequences turns into the three
 * phases. For a fault, the currents at the fault point are found first, then divided between the
 * two line ends and added to the load current.
 */
#include "cli/TwoSourceModel.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

using Phasor = CTwoSourceModel::Phasor;

constexpr double kDegree = std::numbers::pi / 180.0;
const char* const kFaultTypes[] = {"none", "AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"};

// The operator a, a turn of 120 degrees, written in rectangular form: -0.5 + j0.866.
Phasor Rotation()
{
    return {-0.5, std::sqrt(3.0) / 2.0};
}

// The operator a to the power k, k from -2 to 2.
Phasor RotationPower(int k)
{
    return std::polar(1.0, k * 120.0 * kDegree);
}

// The sum of the two impedances must not be zero, as it is the divisor.
Phasor Parallel(const Phasor& a, const Phasor& b)
{
    return a * b / (a + b);
}

// Keeps the magnitude and replaces the angle, so 1 + j10 stays about 10.05 ohms whatever angle is
// given.
Phasor AtAngle(const Phasor& z, double angle)
{
    return std::polar(std::abs(z), angle);
}

// The phase a fault type is solved for (the one that stands apart), and its connection.
enum class EConnection { None, Ground, Phases, PhasesGround, Three };
struct SFaultShape {
    int reference = 0;
    EConnection connection = EConnection::None;
};

// The reference is a phase index, 0 for A to 2 for C. BG gives 'B' - 'A' = 1, the faulted phase
// itself; CA and CAG also give 1, because B is the phase left out. Unknown text falls through to
// no fault.
SFaultShape ShapeOf(const std::string& type)
{
    if (type == "AG" || type == "BG" || type == "CG")
        return {type[0] - 'A', EConnection::Ground};
    if (type == "BC" || type == "CA" || type == "AB")
        return {type == "BC" ? 0 : type == "CA" ? 1 : 2, EConnection::Phases};
    if (type == "BCG" || type == "CAG" || type == "ABG")
        return {type == "BCG" ? 0 : type == "CAG" ? 1 : 2, EConnection::PhasesGround};
    if (type == "ABC")
        return {0, EConnection::Three};
    return {0, EConnection::None};
}

}  // namespace

bool CTwoSourceModel::IsFaultType(const std::string& type)
{
    for (const char* t : kFaultTypes)
        if (type == t)
            return true;
    return false;
}

// The range tests are written as negated comparisons so that NaN, which fails every comparison, is
// rejected too. The ramp test is the other way round and therefore needs its isfinite check.
std::string CTwoSourceModel::CheckSettings(const CFaultModelSettings& s)
{
    if (!IsFaultType(s.m_strFault))
        return "--fault takes AG, BG, CG, AB, BC, CA, ABG, BCG, CAG, ABC or none";
    if (!(s.m_dPlace >= 0.0 && s.m_dPlace <= 1.0))
        return "--place takes a fraction of the line from 0 to 1";
    if (!(s.m_dResistance >= 0.0) || !std::isfinite(s.m_dResistance))
        return "--resistance takes ohms from 0 up";
    if (!(std::fabs(s.m_dLoadAngle) < 90.0))
        return "--load-angle takes degrees between -90 and 90";
    if (s.m_signalHz && !(*s.m_signalHz > 0.0 && *s.m_signalHz < 1e4))
        return "--signal-frequency takes a positive number of Hz";
    if (!std::isfinite(s.m_dRamp) || std::fabs(s.m_dRamp) > 100.0)
        return "--ramp takes Hz per second from -100 to 100";
    if (s.m_recloseMs && !(*s.m_recloseMs >= 0.0 && *s.m_recloseMs < 1e7))
        return "--reclose takes milliseconds from 0 up";
    return "";
}

CTwoSourceModel::CTwoSourceModel(const CFaultModelSettings& settings) : m_settings(settings)
{
    const std::string problem = CheckSettings(settings);
    if (!problem.empty())
        throw std::invalid_argument(problem);
    m_zS1 = {1.0, 10.0};
    m_zS0 = {2.0, 25.0};
    m_zR1 = {2.0, 20.0};
    m_zR0 = {4.0, 50.0};
    m_zL1 = {8.0, 40.0};
    m_zL0 = {25.0, 130.0};
    // Gives every other impedance the line's positive-sequence angle while keeping its size. The
    // current shares computed in Fault then become real numbers, so the split between the ends
    // adds no angle.
    if (settings.m_bHomogeneous) {
        const double angle = std::arg(m_zL1);
        for (Phasor* z : {&m_zS1, &m_zS0, &m_zR1, &m_zR0, &m_zL0})
            *z = AtAngle(*z, angle);
    }
    m_eS = {kPhaseVolts, 0.0};
    // The remote source lags by the load angle, so a positive angle sends power from the local end
    // to the remote one.
    m_eR = std::polar(kPhaseVolts * kRemoteMagnitude, -settings.m_dLoadAngle * kDegree);
}

// The difference of the source voltages drives the load through the whole positive-sequence path,
// 1 + 8 + 2 + j(10 + 40 + 20) = 11 + j70 ohms with the unmodified impedances.
Phasor CTwoSourceModel::LoadCurrent() const
{
    return (m_eS - m_eR) / (m_zS1 + m_zL1 + m_zR1);
}

CTwoSourceModel::SState CTwoSourceModel::FromSequences(const Phasor v[3], const Phasor i[3])
{
    SState state;
    const Phasor a = Rotation();
    const Phasor a2 = a * a;
    // The first pass converts the voltages, the second the currents. With only a positive sequence
    // present, B becomes a squared times A and so lags it by 120 degrees.
    for (int k = 0; k < 2; ++k) {
        const Phasor* x = k == 0 ? v : i;
        Phasor* out = k == 0 ? state.V : state.I;
        out[0] = x[0] + x[1] + x[2];
        out[1] = x[0] + a2 * x[1] + a * x[2];
        out[2] = x[0] + a * x[1] + a2 * x[2];
    }
    return state;
}

CTwoSourceModel::SState CTwoSourceModel::Prefault() const
{
    const Phasor load = LoadCurrent();
    const Phasor v[3] = {0.0, m_eS - m_zS1 * load, 0.0};
    const Phasor i[3] = {0.0, load, 0.0};
    return FromSequences(v, i);
}

CTwoSourceModel::SState CTwoSourceModel::Open() const
{
    const Phasor v[3] = {0.0, m_eS, 0.0};
    const Phasor i[3] = {0.0, 0.0, 0.0};
    return FromSequences(v, i);
}

void CTwoSourceModel::FaultCurrents(Phasor& zero, Phasor& positive, Phasor& negative) const
{
    const double m = m_settings.m_dPlace;
    const double rf = m_settings.m_dResistance;
    // Seen from the fault point, the two sides of the line are in parallel: a fraction m of the
    // line with the local source, and the rest with the remote one.
    const Phasor z1 = Parallel(m_zS1 + m * m_zL1, m_zR1 + (1.0 - m) * m_zL1);
    const Phasor z2 = z1;
    const Phasor z0 = Parallel(m_zS0 + m * m_zL0, m_zR0 + (1.0 - m) * m_zL0);
    // The voltage at the fault point before the fault, with the load's drop up to that point taken
    // off.
    const Phasor vf = m_eS - LoadCurrent() * (m_zS1 + m * m_zL1);
    const SFaultShape shape = ShapeOf(m_settings.m_strFault);
    // Solved for the reference phase: its components are a^-k of phase A's for the positive sequence.
    const Phasor v = vf * RotationPower(-shape.reference);
    // Complex values start at zero, so a connection that leaves a sequence unset has no current in
    // it.
    Phasor i0, i1, i2;
    switch (shape.connection) {
    case EConnection::Ground:
        // The three networks are in series. The resistance counts three times because the current
        // through it is three times the zero-sequence current.
        i1 = i2 = i0 = v / (z1 + z2 + z0 + 3.0 * rf);
        break;
    case EConnection::Phases:
        i1 = v / (z1 + z2 + rf);
        i2 = -i1;
        break;
    case EConnection::PhasesGround: {
        const Phasor zg = z0 + 3.0 * rf;
        i1 = v / (z1 + Parallel(z2, zg));
        // The positive-sequence current returns through the negative and zero networks in
        // parallel, each taking the share set by the other's impedance. The three currents
        // therefore add up to zero.
        i2 = -i1 * zg / (z2 + zg);
        i0 = -i1 * z2 / (z2 + zg);
        break;
    }
    case EConnection::Three:
        i1 = v / (z1 + rf);
        break;
    case EConnection::None:
        break;
    }
    zero = i0;
    // Turns the result back from the reference phase to phase A. The negative sequence rotates the
    // opposite way, hence the opposite power, and the zero sequence is the same in all phases.
    positive = i1 * RotationPower(shape.reference);
    negative = i2 * RotationPower(-shape.reference);
}

CTwoSourceModel::SState CTwoSourceModel::Fault() const
{
    Phasor f0, f1, f2;
    FaultCurrents(f0, f1, f2);
    const double m = m_settings.m_dPlace;
    // The share of each sequence's fault current that comes from the local end.
    const Phasor d1 = (m_zR1 + (1.0 - m) * m_zL1) / (m_zS1 + m_zL1 + m_zR1);
    const Phasor d0 = (m_zR0 + (1.0 - m) * m_zL0) / (m_zS0 + m_zL0 + m_zR0);
    const Phasor i[3] = {d0 * f0, LoadCurrent() + d1 * f1, d1 * f2};
    // Only the positive sequence has a source voltage; in the others the bus voltage is just the
    // drop across the local source. With no fault the result equals Prefault.
    const Phasor v[3] = {-m_zS0 * i[0], m_eS - m_zS1 * i[1], -m_zS1 * i[2]};
    return FromSequences(v, i);
}
