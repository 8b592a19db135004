/*
 * Computes one calculated quantity at every sample of a record, a block at a time. Setup resolves
 * the quantity to three channels of a set or six of a bay, with their scales and smallest usable
 * magnitudes, or leaves a problem text. ComputeBlock then slides a one-cycle phasor window along
 * each channel and hands the phasors to FrequencyAt or ValueAt. NaN stands for "no value"
 * throughout, from a missing sample up to the finished result.
 */
#include "power/CalculatedSeries.h"

#include "model/AnalogObj.h"
#include "power/FrequencyEstimator.h"
#include "power/PowerMeasurement.h"
#include "power/SequenceComponents.h"
#include "power/TrackedPhasor.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

bool IsMissing(const std::complex<double>& x)
{
    return !std::isfinite(x.real()) || !std::isfinite(x.imag());
}

// A missing channel or a ratio that is not positive counts as 1, so the impedance factor in Setup
// never divides by zero.
double RatioOf(const CAnalogObj* channel)
{
    return channel != nullptr && channel->GetRatio() > 0.0 ? channel->GetRatio() : 1.0;
}

// All three channels must be non-null; Setup calls this only after place has succeeded. The result
// is in the same scaled units as the phasors, so limits derived from it can be compared with them
// directly.
double LargestOf(const CAnalogObj* const phases[3])
{
    double largest = 0.0;
    for (int k = 0; k < 3; ++k)
        largest = std::max(largest, phases[k]->GetMaxRms() * CTrackedPhasor::ScaleOf(*phases[k], false));
    return largest;
}

}  // namespace

CCalculatedSeries::CCalculatedSeries(const CComtradeAssay& record, const CPowerSystem& system,
                                     const CCalculatedQuantity& quantity)
    : m_quantity(quantity)
{
    Setup(record, system);
}

// Only checks: the slots from first on must already have been filled by place in Setup.
bool CCalculatedSeries::TakeSet(const CPhaseSet* set, int first)
{
    if (set == nullptr || !set->IsComplete())
        return false;
    for (int k = 0; k < 3; ++k)
        if (m_arrChannel[first + k] == nullptr)
            return false;
    return true;
}

void CCalculatedSeries::Setup(const CComtradeAssay& record, const CPowerSystem& system)
{
    // Set ahead of the checks so that a record refused below still has a length, and ComputeBlock
    // can fill its blocks with NaN.
    m_nCount = record.m_nEndSamp;
    m_nPoints = record.m_nSamplesPerCycle;
    m_dRate = record.m_dSampRate;
    m_dNominal = record.m_nLineFreq;
    // The negated comparisons also refuse a rate or frequency that is NaN.
    if (m_nPoints < 4 || !(m_dRate > 0.0) || !(m_dNominal > 0.0)) {
        m_strProblem = "the record has no one-cycle window";
        return;
    }
    // The window has a fixed number of samples, which spans one cycle only while the rate stays
    // the same.
    if (!record.RateSegments().IsEmpty()) {
        m_strProblem = "the sampling rate changes within the record";
        return;
    }
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    m_nCount = channels.empty() ? 0 : channels.front()->GetValueCount();
    // Voltages or a lone set go to slots 0 to 2, a bay's currents to 3 to 5. An index outside the
    // channel list becomes a null slot, which TakeSet then refuses.
    const auto place = [&](const CPhaseSet* set, int first) {
        if (set == nullptr)
            return false;
        for (int k = 0; k < 3; ++k) {
            const int index = set->m_arrChannel[k];
            m_arrChannel[first + k] = index >= 0 && index < static_cast<int>(channels.size()) ? channels[static_cast<size_t>(index)] : nullptr;
            if (m_arrChannel[first + k] != nullptr)
                m_arrScale[first + k] = CTrackedPhasor::ScaleOf(*m_arrChannel[first + k], false);
        }
        return TakeSet(set, first);
    };
    using EKind = CCalculatedQuantity::EKind;
    const EKind kind = m_quantity.m_eKind;
    if (!m_quantity.IsOfBay()) {
        const CPhaseSet* set = system.FindSet(m_quantity.m_strSource);
        const bool voltage = kind == EKind::V0 || kind == EKind::V1 || kind == EKind::V2;
        const bool current = kind == EKind::I0 || kind == EKind::I1 || kind == EKind::I2;
        // A frequency may come from either kind of set, so neither kind test applies to it. The
        // call to place stands last because it must run only on a set that exists and fits.
        if (set == nullptr || (voltage && !set->IsVoltage()) || (current && set->IsVoltage()) || !place(set, 0)) {
            m_strProblem = "no complete phase set " + m_quantity.m_strSource + " of that quantity";
            return;
        }
        m_dPrimaryFactor = kind == EKind::Frequency ? 1.0 : RatioOf(m_arrChannel[0]);
        m_dSmallestPositive = CPowerMeasurement::kSmallestForFrequency * LargestOf(m_arrChannel);
        return;
    }
    const auto bay = std::find_if(system.m_arrBays.begin(), system.m_arrBays.end(),
                                  [this](const CBay& b) { return b.m_strName == m_quantity.m_strSource; });
    const CPhaseSet* voltage = bay == system.m_arrBays.end() ? nullptr : system.FindSet(bay->m_strVoltage);
    const CPhaseSet* current = bay == system.m_arrBays.end() ? nullptr : system.FindSet(bay->m_strCurrent);
    if (voltage == nullptr || current == nullptr || !voltage->IsVoltage() || current->IsVoltage() || !place(voltage, 0) ||
        !place(current, 3)) {
        m_strProblem = "no bay " + m_quantity.m_strSource + " with a complete voltage set and current set";
        return;
    }
    const double rv = RatioOf(m_arrChannel[0]);
    const double ri = RatioOf(m_arrChannel[3]);
    // Power scales with both ratios, impedance with their quotient: with rv 1000 and ri 200 the
    // factor is 200000 for P and Q but 5 for Z. The first phase's ratio stands for its whole set.
    m_dPrimaryFactor = kind == EKind::Impedance ? rv / ri : rv * ri;
    // A bay without line data keeps its ground loops, with a zero k0. Line data that fails its
    // check turns the ground loops off, while the phase-to-phase loops go on working.
    const std::string lineProblem = bay->m_line ? bay->m_line->Check() : "";
    m_bGroundLoops = lineProblem.empty();
    m_k0 = bay->m_line && lineProblem.empty() ? bay->m_line->K0() : Phasor();
    m_dSmallestCurrent = CPowerMeasurement::kSmallestLoopCurrent * LargestOf(m_arrChannel + 3);
}

// Keeps a running sum over the last n samples, so each further phasor costs one sample in and one
// out instead of a whole window. Output starts at begin, and positions before sample n stay
// missing.
void CCalculatedSeries::SlidePhasors(const CAnalogObj& channel, double scale, int begin, int end, std::vector<Phasor>& out) const
{
    const int n = m_nPoints;
    const Phasor missing(NAN, NAN);
    out.assign(static_cast<size_t>(end - begin), missing);
    // The first window ends at sample n, as CTrackedPhasor's at the nominal frequency does.
    const int first = std::max(begin, n);
    if (first >= end)
        return;
    std::vector<Phasor> turn(static_cast<size_t>(n));
    // One cycle of factors is enough, since e^(-j2πs/n) repeats every n samples; the lookups
    // therefore use s % n.
    for (int j = 0; j < n; ++j)
        turn[static_cast<size_t>(j)] = std::polar(1.0, -kTwoPi * j / n);
    const double a = channel.GetA();
    const double b = channel.GetB();
    int missingInWindow = 0;
    // A non-finite sample adds 0 to the sum and is counted instead. Adding it would spoil the
    // running sum for good, whereas this way values return once it has left the window.
    const auto sample = [&](int s, int& missingCount, int sign) {
        const double x = channel.GetRawValue(s) * a + b;
        if (std::isfinite(x))
            return x;
        missingCount += sign;
        return 0.0;
    };
    // Y(p) sums x(s)·e^(-j2πs/n) over the window; X(p) = Y(p)·e^(j2πp/n) refers it to the window's end.
    Phasor sum;
    for (int s = first - n + 1; s <= first; ++s)
        sum += sample(s, missingInWindow, 1) * turn[static_cast<size_t>(s % n)];
    // Gives RMS phasors: a cosine of amplitude A sums to A·n/2 over the cycle, and √2/n makes that
    // A/√2.
    const double k = std::sqrt(2.0) / n * scale;
    for (int p = first; p < end; ++p) {
        if (p > first) {
            int dummy = 0;
            const double entering = sample(p, missingInWindow, 1);
            // The leaving sample lies exactly n before the entering one and so shares its factor,
            // which lets one multiplication update the sum. If it was missing, dummy becomes 1 and
            // is taken off the window's count.
            const double leaving = sample(p - n, dummy, 1);
            missingInWindow -= dummy;
            sum += (entering - leaving) * turn[static_cast<size_t>(p % n)];
        }
        if (missingInWindow == 0)
            out[static_cast<size_t>(p - begin)] = k * sum * std::conj(turn[static_cast<size_t>(p % n)]);
    }
}

// A signal that repeats every n samples has the same angle at both ends of the cycle, so its turn
// is 0; a turn other than 0 shows the deviation. With n = 20 and no missing samples, the first
// value comes at sample 40 and the first corrected one at 60.
float CCalculatedSeries::FrequencyAt(const std::vector<Phasor>& positive, int offset) const
{
    const int n = m_nPoints;
    // The mean frequency over the cycle ending at o, from the positive sequence's turn over it.
    const auto mean = [&](int o, double& hz) {
        if (o - n < 0)
            return false;
        const Phasor now = positive[static_cast<size_t>(o)];
        const Phasor before = positive[static_cast<size_t>(o - n)];
        // The current phasor must reach the smallest usable magnitude; the earlier one need only
        // be non-zero, as zero has no angle.
        if (IsMissing(now) || IsMissing(before) || !(std::abs(now) >= m_dSmallestPositive) || std::abs(before) == 0.0)
            return false;
        hz = CFrequencyEstimator::MeanFromTurn(m_dNominal, std::arg(now * std::conj(before)), n, m_dRate);
        return true;
    };
    double hz = 0.0;
    if (!mean(offset, hz))
        return NAN;
    // The turn measures the mean about a cycle back; the change from the cycle before brings it here.
    double earlier = 0.0;
    // This reaches back to offset - 2n. When that cycle is unavailable, the uncorrected mean is
    // kept.
    if (mean(offset - n, earlier))
        hz = CFrequencyEstimator::BroughtToSample(hz, earlier, n, m_dRate);
    if (std::fabs(hz - m_dNominal) > CFrequencyEstimator::kLargestOffset * m_dNominal)
        return NAN;
    return static_cast<float>(hz);
}

double CCalculatedSeries::ValueAt(const std::vector<Phasor>* phases, size_t i, float& weight) const
{
    using EKind = CCalculatedQuantity::EKind;
    const EKind kind = m_quantity.m_eKind;
    Phasor x[6];
    const int used = m_quantity.IsOfBay() ? 6 : 3;
    // One missing phase voids the value, whichever loop is asked for.
    for (int k = 0; k < used; ++k) {
        x[k] = phases[k][i];
        if (IsMissing(x[k]))
            return NAN;
    }
    switch (kind) {
    case EKind::V0:
    case EKind::I0: return std::abs(CSequenceComponents(x[0], x[1], x[2]).m_zero);
    case EKind::V1:
    case EKind::I1: return std::abs(CSequenceComponents(x[0], x[1], x[2]).m_positive);
    case EKind::V2:
    case EKind::I2: return std::abs(CSequenceComponents(x[0], x[1], x[2]).m_negative);
    case EKind::P:
    case EKind::Q: {
        // With RMS phasors, V·conj(I) needs no factor of one half. A balanced 100 V and 1 A with
        // the current lagging by 30° give about 259.8 W and 150 var, so a lagging current makes Q
        // positive.
        Phasor power;
        for (int ph = 0; ph < 3; ++ph)
            power += x[ph] * std::conj(x[3 + ph]);
        return kind == EKind::P ? power.real() : power.imag();
    }
    case EKind::Impedance: {
        const int loop = m_quantity.m_nLoop;
        if (CPowerMeasurement::IsGroundLoop(loop) && !m_bGroundLoops)
            return NAN;
        const Phasor u = CPowerMeasurement::LoopDifference(loop, x);
        const Phasor c = CPowerMeasurement::LoopCurrent(loop, x + 3, m_k0);
        // Written as a negation so that a NaN current is refused as well; a zero current fails
        // too, which keeps the division below defined.
        if (!(std::abs(c) > m_dSmallestCurrent))
            return NAN;
        // The weight is the squared magnitude of the loop current, so 3+4j gives 25. It stays at
        // the caller's 0 wherever there is no impedance.
        weight = static_cast<float>(std::norm(c));
        return std::abs(u / c);
    }
    case EKind::Frequency: break;
    }
    return NAN;
}

// Returns false only when cancelled, which is tested before each channel; values are then all NaN.
// A record with a problem returns true with NaN values, and a block past the end returns true with
// none. Weights are filled for an impedance only and are otherwise left empty.
bool CCalculatedSeries::ComputeBlock(int block, std::vector<float>& values, const std::atomic<bool>* cancel,
                                     std::vector<float>* weights) const
{
    const bool weighted = weights != nullptr && m_quantity.m_eKind == CCalculatedQuantity::EKind::Impedance;
    if (weights != nullptr)
        weights->clear();
    const int begin = block * kBlockSamples;
    const int end = std::min(m_nCount, begin + kBlockSamples);
    values.assign(static_cast<size_t>(std::max(0, end - begin)), NAN);
    if (!m_strProblem.empty() || begin >= end)
        return true;
    // For a block starting at sample 1000 with n = 20, start is 960, because FrequencyAt reads the
    // positive sequence at 1000, 980 and 960. Near the record's beginning start stops at 0, and
    // the samples without enough history come out as NaN.
    const bool frequency = m_quantity.m_eKind == CCalculatedQuantity::EKind::Frequency;
    // A frequency needs the positive sequence two cycles before the block's first sample.
    const int start = std::max(0, begin - (frequency ? 2 * m_nPoints : 0));
    std::vector<Phasor> phases[6];
    const int used = m_quantity.IsOfBay() ? 6 : 3;
    for (int k = 0; k < used; ++k) {
        if (cancel != nullptr && cancel->load())
            return false;
        SlidePhasors(*m_arrChannel[k], m_arrScale[k], start, end, phases[k]);
    }
    if (frequency) {
        std::vector<Phasor> positive(phases[0].size());
        for (size_t i = 0; i < positive.size(); ++i)
            positive[i] = IsMissing(phases[0][i]) || IsMissing(phases[1][i]) || IsMissing(phases[2][i])
                              ? Phasor(NAN, NAN)
                              : CSequenceComponents(phases[0][i], phases[1][i], phases[2][i]).m_positive;
        // The positive sequence is indexed from start but the values from begin, hence the two
        // different offsets.
        for (int p = begin; p < end; ++p)
            values[static_cast<size_t>(p - begin)] = FrequencyAt(positive, p - start);
        return true;
    }
    if (weighted)
        weights->assign(values.size(), 0.0f);
    for (int p = begin; p < end; ++p) {
        float weight = 0.0f;
        values[static_cast<size_t>(p - begin)] = static_cast<float>(ValueAt(phases, static_cast<size_t>(p - start), weight));
        if (weighted)
            (*weights)[static_cast<size_t>(p - begin)] = weight;
    }
    return true;
}
