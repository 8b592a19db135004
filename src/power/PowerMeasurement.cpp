/*
 * Measures frequency, sequence components, power, loop impedances and fault place at one sample of
 * a record. Measure finds the sample's position, settles the rate and frequency there, and puts
 * them in a context that every set and bay then shares, so their phasors use the same window.
 * PhasesOf makes the three phasors of a set, or the reason why not. MeasureSet and MeasureBay
 * build on it, and Locate runs last, on the loops and fault type MeasureBay has filled in. A
 * failure is reported as a reason beside the empty value and does not stop the other results.
 */
#include "power/PowerMeasurement.h"

#include "model/AnalogObj.h"
#include "power/FaultClassifier.h"
#include "power/FaultLocator.h"
#include "power/FrequencyEstimator.h"
#include "power/TrackedPhasor.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A phase whose largest one-cycle RMS in the record is below this share of its set's largest is dead.
constexpr double kDeadShare = 0.01;
// The loops' phases: a ground loop has one, a phase loop two.
constexpr int kLoopPhases[6][2] = {{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 2}, {2, 0}};

// An unknown name gives -1, which Locate reports as a loop without impedance; the order of the
// letters counts, so "CA" is found and "AC" is not.
int LoopIndex(const std::string& name)
{
    for (int k = 0; k < CPowerMeasurement::kLoops; ++k)
        if (name == CPowerMeasurement::LoopName(k))
            return k;
    return -1;
}

// The loop that locates a fault type: the ground loop of a single phase, else the first phase loop.
std::string LocatingLoop(const std::string& type)
{
    if (type.size() == 2 && type[1] == 'G')
        return type;
    if (type == "ABC")
        return "AB";
    // A type such as "BCG" is thus located by the BC loop, which needs no zero-sequence
    // compensation.
    return type.substr(0, 2);
}

}  // namespace

// What Measure decides once for the sample and passes to each set and bay. A blocked text makes
// PhasesOf refuse before it touches a channel, so it must be set whenever the position is not
// valid.
struct CPowerMeasurement::SContext {
    double rate = 0.0;
    double hz = 0.0;  // the window's frequency
    bool primary = false;
    std::string blocked;  // why no phasor-based value is given
    std::string method;
    std::optional<int> prefault;  // a position a whole number of cycles before the sample
    double prefaultTurn = 0.0;    // the rotation that brings a pre-fault phasor to the sample
    std::string prefaultReason;
};

const char* CPowerMeasurement::LoopName(int loop)
{
    static const char* const kNames[kLoops] = {"AG", "BG", "CG", "AB", "BC", "CA"};
    return loop >= 0 && loop < kLoops ? kNames[loop] : "";
}

// Reads the table unchecked, so loop must be 0 to 5; LoopName, by contrast, answers an index out
// of range with an empty name.
bool CPowerMeasurement::IsGroundLoop(int loop)
{
    return kLoopPhases[loop][1] < 0;
}

CPowerMeasurement::Phasor CPowerMeasurement::LoopDifference(int loop, const Phasor phase[3])
{
    const int p = kLoopPhases[loop][0];
    const int q = kLoopPhases[loop][1];
    return q < 0 ? phase[p] : phase[p] - phase[q];
}

// For a ground fault the phase voltage is Z1·(I + k0·3I0), so dividing it by this current gives
// the positive-sequence impedance to the fault. With Z0 four times Z1, k0 is 1: a current of 1 in
// the faulted phase alone has a residual of 1 and a loop current of 2. Phase loops need no k0, as
// the residual cancels in the difference.
CPowerMeasurement::Phasor CPowerMeasurement::LoopCurrent(int loop, const Phasor current[3], const Phasor& k0)
{
    if (!IsGroundLoop(loop))
        return LoopDifference(loop, current);
    const Phasor residual = current[0] + current[1] + current[2];
    return current[kLoopPhases[loop][0]] + k0 * residual;
}

CPowerMeasurement::CPowerMeasurement(const CComtradeAssay& record, const CPowerSystem& system)
    : m_record(record), m_system(system), m_arrChannels(record.AnalogChannels()), m_dNominal(record.m_nLineFreq)
{
    m_nPoints = record.m_nSamplesPerCycle;
    // 6400 samples a second at 50 Hz give 128 points, used when the record does not state its own
    // count.
    if (m_nPoints <= 0 && m_dNominal > 0.0)
        m_nPoints = static_cast<int>(std::lround(record.m_dSampRate / m_dNominal));
}

double CPowerMeasurement::HealthyOf(const CPhaseSet& set, bool primary) const
{
    // A healthy phase swells in a fault, a faulted one only sags: the smallest of the phases' largest
    // one-cycle RMS is the healthy magnitude.
    double healthy = 0.0;
    bool first = true;
    for (int slot = CPhaseSet::kA; slot <= CPhaseSet::kC; ++slot)
        if (const CAnalogObj* ch = Channel(set.m_arrChannel[slot])) {
            const double rms = ch->GetMaxRms() * CTrackedPhasor::ScaleOf(*ch, primary);
            // The first channel found seeds the minimum; starting from 0 would make the result 0
            // whatever the phases carry.
            healthy = first ? rms : std::min(healthy, rms);
            first = false;
        }
    return healthy;
}

// A slot without a channel holds -1 and comes back as null, which callers must test for.
const CAnalogObj* CPowerMeasurement::Channel(int index) const
{
    return index >= 0 && index < static_cast<int>(m_arrChannels.size()) ? m_arrChannels[static_cast<size_t>(index)] : nullptr;
}

// A record may change its rate along the way, so the rate is that of the run the position falls
// in; the record's single rate serves when there are no runs.
double CPowerMeasurement::RateAt(int position) const
{
    const CRateSegments& runs = m_record.RateSegments();
    if (!runs.IsEmpty())
        return runs[runs.IndexAt(position)].rate;
    return m_record.m_dSampRate;
}

// Gives 0 when no phase has a channel, and a caller's threshold taken as a share of it is then 0
// too.
double CPowerMeasurement::LargestOf(const CPhaseSet& set, bool primary) const
{
    double largest = 0.0;
    for (int slot = CPhaseSet::kA; slot <= CPhaseSet::kC; ++slot)
        if (const CAnalogObj* ch = Channel(set.m_arrChannel[slot]))
            largest = std::max(largest, ch->GetMaxRms() * CTrackedPhasor::ScaleOf(*ch, primary));
    return largest;
}

// Tries sources in order of preference, and the first with a strong enough phasor decides. If the
// estimator then fails on it, that reason is returned and no weaker source is asked.
CPowerMeasurement::SFrequency CPowerMeasurement::MeasureFrequency(int position, double rate) const
{
    SFrequency result;
    result.method = "rotation of the positive-sequence phasor over one cycle, frequency-tracked window, delay compensated";
    const CFrequencyEstimator estimator(rate, m_dNominal);
    const auto tryPhasor = [&](const CFrequencyEstimator::PhasorAt& phasor, double largest, const std::string& source) {
        const std::optional<Phasor> now = phasor(position, m_dNominal);
        // The phasor must reach a set share of the source's own largest RMS, as the angle of a
        // faint signal is mostly noise. Where that RMS is 0 there is nothing to compare with and
        // the size test is skipped.
        if (!now || (largest > 0.0 && std::abs(*now) < kSmallestForFrequency * largest))
            return false;
        const CFrequencyEstimator::SResult found = estimator.Estimate(phasor, position);
        result.hz = found.hz;
        result.reason = found.reason;
        result.offNominal = found.offNominal;
        result.source = source;
        return true;
    };
    // Positive-sequence voltage, then current, then a single channel.
    for (const bool voltage : {true, false})
        for (const CPhaseSet& set : m_system.m_arrSets) {
            if (set.IsVoltage() != voltage || !set.IsComplete())
                continue;
            const CAnalogObj* ch[3] = {Channel(set.m_arrChannel[0]), Channel(set.m_arrChannel[1]), Channel(set.m_arrChannel[2])};
            if (ch[0] == nullptr || ch[1] == nullptr || ch[2] == nullptr)
                continue;
            const auto phasor = [&, ch](int at, double hz) -> std::optional<Phasor> {
                Phasor p[3];
                std::string reason;
                for (int k = 0; k < 3; ++k) {
                    const std::optional<Phasor> x =
                        CTrackedPhasor::At(*ch[k], at, rate, hz, m_nPoints, CTrackedPhasor::ScaleOf(*ch[k], false), reason);
                    if (!x)
                        return std::nullopt;
                    // One missing phase leaves no positive sequence, so the whole phasor is given
                    // up.
                    p[k] = *x;
                }
                return CSequenceComponents(p[0], p[1], p[2]).m_positive;
            };
            if (tryPhasor(phasor, LargestOf(set, false), set.m_strName))
                return result;
        }
    // Voltages come before currents, by the same unit ranges that QuantityOf uses.
    for (const int kind : {1, 11})
        for (const CAnalogObj* ch : m_arrChannels) {
            if (ch->GetUnitKind() < kind || ch->GetUnitKind() > kind + 4)
                continue;
            const auto phasor = [&, ch](int at, double hz) {
                std::string reason;
                // A factor of 1 is enough: the rotation depends on angles alone, and the size test
                // compares with the equally unscaled GetMaxRms.
                return CTrackedPhasor::At(*ch, at, rate, hz, m_nPoints, 1.0, reason);
            };
            if (tryPhasor(phasor, ch->GetMaxRms(), ch->GetName()))
                return result;
        }
    result.reason = "no set or channel carries 10 % of its largest one-cycle magnitude here";
    return result;
}

// Gives all three phasors or none: valid is set after the last one succeeds, so callers must test
// it before reading phase. The first pass makes sure each phase has a channel, which lets the
// second dereference it freely.
CPowerMeasurement::SPhases CPowerMeasurement::PhasesOf(const CPhaseSet& set, int position, const SContext& context) const
{
    SPhases result;
    if (!context.blocked.empty()) {
        result.reason = context.blocked;
        return result;
    }
    double largest = 0.0;
    for (int slot = CPhaseSet::kA; slot <= CPhaseSet::kC; ++slot) {
        const CAnalogObj* ch = Channel(set.m_arrChannel[slot]);
        if (ch == nullptr) {
            result.reason = std::string("phase ") + CPhaseSet::SlotName(slot) + " has no channel";
            return result;
        }
        largest = std::max(largest, ch->GetMaxRms());
    }
    for (int slot = CPhaseSet::kA; slot <= CPhaseSet::kC; ++slot) {
        const CAnalogObj& ch = *Channel(set.m_arrChannel[slot]);
        // With a largest RMS of 100, a phase at 1 or less is dead. The strict comparison also
        // makes a set with nothing but zeros dead. Without an analysis the RMS says nothing, so
        // the test is left out.
        if (ch.HasAnalysis() && !(ch.GetMaxRms() > kDeadShare * largest)) {
            result.reason = std::string("phase ") + CPhaseSet::SlotName(slot) + " (" + ch.GetName() + ") is dead";
            return result;
        }
        std::string reason;
        const std::optional<Phasor> x = CTrackedPhasor::At(ch, position, context.rate, context.hz, m_nPoints,
                                                           CTrackedPhasor::ScaleOf(ch, context.primary), reason);
        if (!x) {
            result.reason = reason;
            return result;
        }
        result.phase[slot] = *x;
    }
    result.valid = true;
    return result;
}

CPowerMeasurement::SSet CPowerMeasurement::MeasureSet(const CPhaseSet& set, int position, const SContext& context) const
{
    SSet result;
    // The result points at the set and does not copy it, so the system that holds the set must
    // outlive the result.
    result.set = &set;
    result.method = context.method;
    const SPhases phases = PhasesOf(set, position, context);
    if (!phases.valid) {
        result.reason = phases.reason;
        return result;
    }
    result.valid = true;
    result.sequence = CSequenceComponents(phases.phase[0], phases.phase[1], phases.phase[2]);
    const double positive = std::abs(result.sequence.m_positive);
    // The ratios are percentages of the positive sequence and stay unset when it is zero; the set
    // is still valid then, as its components are known.
    if (positive > 0.0) {
        result.negativeRatio = 100.0 * std::abs(result.sequence.m_negative) / positive;
        result.zeroRatio = 100.0 * std::abs(result.sequence.m_zero) / positive;
    } else {
        result.reason = "the positive sequence is zero";
    }
    return result;
}

// Checks the bay's sets, makes both sets of phasors, and derives from them power, loop impedances,
// fault type and place in that order. Failing before the phasors leaves the bay invalid with a
// reason, while a fault in the line data costs no more than the values that depend on it.
CPowerMeasurement::SBay CPowerMeasurement::MeasureBay(const CBay& bay, int position, const SContext& context) const
{
    SBay result;
    result.bay = &bay;
    const CPhaseSet* voltage = m_system.FindSet(bay.m_strVoltage);
    const CPhaseSet* current = m_system.FindSet(bay.m_strCurrent);
    if (current == nullptr || bay.m_strCurrent.empty()) {
        result.reason = "the bay has no current set";
        return result;
    }
    if (voltage == nullptr || bay.m_strVoltage.empty()) {
        result.reason = "the bay has no voltage set";
        return result;
    }
    // Equal quantities are refused by the first test and a swapped pair by the second.
    if (voltage->IsVoltage() == current->IsVoltage() || !voltage->IsVoltage()) {
        result.reason = "the bay needs a voltage set and a current set";
        return result;
    }
    const SPhases v = PhasesOf(*voltage, position, context);
    const SPhases i = PhasesOf(*current, position, context);
    if (!v.valid || !i.valid) {
        result.reason = !v.valid ? voltage->m_strName + ": " + v.reason : current->m_strName + ": " + i.reason;
        return result;
    }
    result.valid = true;
    Phasor power;
    // The conjugate makes Q positive for a lagging current: a voltage of 1 at 0° and a current of
    // 1 at -30° give 1 at 30°, so P is 0.866 and Q is 0.5.
    for (int ph = 0; ph < 3; ++ph)
        power += v.phase[ph] * std::conj(i.phase[ph]);
    result.P = power.real();
    result.Q = power.imag();
    result.S = std::abs(power);
    // Without apparent power the factor has no meaning and stays unset; otherwise it takes the
    // sign of P.
    if (result.S > 0.0)
        result.PF = result.P / result.S;

    // A bay with no line has no problem either, so its ground loops are still computed, with k0 at
    // 0. Line data that fail the check block the ground loops but not the phase loops, which do
    // not use k0.
    std::string lineProblem = bay.m_line ? bay.m_line->Check() : "";
    // K0 divides by Z1, so it is called once Check has found the reactance positive.
    const Phasor k0 = bay.m_line && lineProblem.empty() ? bay.m_line->K0() : Phasor();
    const double smallest = kSmallestLoopCurrent * LargestOf(*current, context.primary);
    for (int loop = 0; loop < kLoops; ++loop) {
        if (IsGroundLoop(loop) && !lineProblem.empty()) {
            result.loops[loop].reason = lineProblem;
            continue;
        }
        const Phasor u = LoopDifference(loop, v.phase);
        const Phasor c = LoopCurrent(loop, i.phase, k0);
        // Dividing by next to no current would give a huge and random impedance. The negated form
        // also catches NaN, and a zero current when the threshold itself is 0.
        if (!(std::abs(c) > smallest)) {
            result.loops[loop].reason = "no current in the loop";
            continue;
        }
        result.loops[loop].impedance = u / c;
    }
    result.faultType = CFaultClassifier::Classify(i.phase, v.phase, HealthyOf(*voltage, context.primary));
    char k0Text[96];
    // The plus flag prints the sign of the imaginary part in either case, as in "k0 =
    // 0.7000-0.1000j".
    std::snprintf(k0Text, sizeof k0Text, "k0 = %.4f%+.4fj", k0.real(), k0.imag());
    result.method = "P, Q, S as the sum of V·conj(I) over the phases; ground loops V / (I + k0·3I0), phase loops "
                    "ΔV / ΔI, " + std::string(bay.m_line && lineProblem.empty() ? k0Text : "k0 = 0 (no line data)") +
                    "; " + context.method;
    if (!bay.m_line)
        result.locationReason = "no line data";
    else if (!lineProblem.empty())
        result.locationReason = lineProblem;
    else
        Locate(result, *bay.m_line, v, i, k0, *voltage, *current, position, context);
    return result;
}

// Places the fault by two methods on the loop that suits its type. The reactance method needs just
// this sample; Takagi also needs a healthy sample from before the fault. Each early return stores
// what has been found so far, so a missing pre-fault sample costs the Takagi value and not the
// reactance one.
void CPowerMeasurement::Locate(SBay& result, const CLineData& line, const SPhases& v, const SPhases& i, const Phasor& k0,
                               const CPhaseSet& voltage, const CPhaseSet& current, int position, const SContext& context) const
{
    if (result.faultType == "none") {
        result.locationReason = "no fault at this sample";
        return;
    }
    SLocation location;
    location.loop = LocatingLoop(result.faultType);
    const int loop = LoopIndex(location.loop);
    // The line's impedance on the side the phasors are on.
    Phasor z1 = line.Z1();
    if (!context.primary) {
        // The line data are primary ohms, and secondary ohms are primary ohms times the current
        // ratio over the voltage ratio: with 200 and 1100, 11 ohms become 2. Phase A's ratios
        // stand for the whole set. Its channels exist, as PhasesOf has already succeeded on both
        // sets.
        const double rv = Channel(voltage.m_arrChannel[0])->GetRatio();
        const double ri = Channel(current.m_arrChannel[0])->GetRatio();
        z1 *= rv > 0.0 ? ri / rv : 1.0;
    }
    // The fraction is passed on without clamping, so a value below 0 or above 1 stays visible as a
    // place off the line. With a known length it becomes a distance too: 0.25 of 80 km is 20 km.
    const auto place = [&line](std::optional<double> fraction, SPlace& out) {
        out.fraction = fraction;
        if (fraction && line.HasLength())
            out.km = *fraction * line.m_dKm;
        if (!fraction)
            out.reason = "the loop gives no place";
    };
    // The index is tested first, as -1 must not reach the loops array.
    if (loop < 0 || !result.loops[loop].impedance) {
        location.reactance.reason = location.takagi.reason = "the " + location.loop + " loop has no impedance";
        result.location = location;
        return;
    }
    place(CFaultLocator::Reactance(*result.loops[loop].impedance, z1), location.reactance);

    if (!context.prefault) {
        location.takagi.reason = context.prefaultReason;
        result.location = location;
        return;
    }
    // The same context gives the earlier phasors the same frequency, window and side as the
    // present ones, without which the difference below would mean nothing.
    SPhases before = PhasesOf(current, *context.prefault, context);
    const SPhases beforeV = PhasesOf(voltage, *context.prefault, context);
    if (!before.valid || !beforeV.valid) {
        location.takagi.reason = "pre-fault sample: " + (before.valid ? beforeV.reason : before.reason);
        result.location = location;
        return;
    }
    // The superimposed current is the change from the healthy state, so a reference that is itself
    // faulted would give a false place.
    if (CFaultClassifier::Classify(before.phase, beforeV.phase, HealthyOf(voltage, context.primary)) != "none") {
        location.takagi.reason = "the pre-fault sample lies in a fault";
        result.location = location;
        return;
    }
    // The step back is a whole number of samples and so can miss a whole number of cycles
    // slightly; this rotation makes up the rest before the subtraction.
    const Phasor turn = std::polar(1.0, context.prefaultTurn);
    Phasor delta[3];
    for (int ph = 0; ph < 3; ++ph)
        delta[ph] = i.phase[ph] - before.phase[ph] * turn;
    const Phasor u = LoopDifference(loop, v.phase);
    const Phasor c = LoopCurrent(loop, i.phase, k0);
    // No k0 term here: the superimposed current stands in both numerator and denominator, so its
    // size cancels and its angle alone matters.
    const Phasor d = LoopDifference(loop, delta);
    place(CFaultLocator::Takagi(u, c, d, z1), location.takagi);
    (void)position;
    result.location = location;
}

// Fixes the position, the frequency and the pre-fault reference before the sets and bays, which
// all read them from the context.
CPowerMeasurement::SResult CPowerMeasurement::Measure(int sample, const SOptions& options) const
{
    SResult result;
    result.sample = sample;
    const int position = m_record.Timeline().FindFirst(sample);
    SContext context;
    context.primary = options.primary;
    if (position < 0) {
        result.reason = "sample " + std::to_string(sample) + " is not in the record";
        // Sets and bays are still visited below, so each gets an entry that carries this reason.
        context.blocked = result.reason;
        result.frequency.reason = result.reason;
    } else {
        context.rate = RateAt(position);
        result.frequency = MeasureFrequency(position, context.rate);
        // A frequency too far off the nominal blocks the phasors, while one that could not be
        // found lets them go on at the nominal frequency.
        if (result.frequency.offNominal)
            context.blocked = result.frequency.reason;
    }
    context.hz = result.frequency.hz.value_or(m_dNominal);
    context.method = "one-cycle DFT, " + std::to_string(m_nPoints) + " samples, " +
                     (result.frequency.hz ? "frequency-tracked" : "nominal frequency");

    context.prefaultReason = "no pre-fault sample";
    if (options.prefaultSample && position >= 0) {
        const int q = m_record.Timeline().FindFirst(*options.prefaultSample);
        // The cycle in samples at the frequency found, which need not be a whole number: 5000
        // samples a second at 49 Hz give about 102.04.
        const double cycle = context.rate / context.hz;
        if (q < 0) {
            context.prefaultReason = "the pre-fault sample is outside the record";
        } else if (q > position - m_nPoints) {
            context.prefaultReason = "the pre-fault sample must lie a cycle or more before the sample";
        } else {
            // A whole number of cycles back, so the superimposed current compares like with like.
            const double cycles = std::round((position - q) / cycle);
            // At 128 samples to the cycle, position 1000 and a pre-fault position of 700 lie 2.34
            // cycles apart. That rounds to 2, so the reference moves to 744, 256 samples back.
            const int back = static_cast<int>(std::lround(cycles * cycle));
            context.prefault = position - back;
            // Three cycles of 102.04 samples are 306.12, but the step is 306. That is 2.9988
            // cycles, so the turn left over is about -0.0075 radians.
            context.prefaultTurn = kTwoPi * context.hz * back / context.rate - kTwoPi * cycles;
        }
    }

    for (const CPhaseSet& set : m_system.m_arrSets)
        result.sets.push_back(MeasureSet(set, position, context));
    for (const CBay& bay : m_system.m_arrBays)
        result.bays.push_back(MeasureBay(bay, position, context));
    return result;
}
