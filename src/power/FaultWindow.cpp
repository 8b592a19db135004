/*
 * Finds when a fault starts and ends from three phase currents copied once into memory, scaled and
 * with missing samples set to zero. Inception learns a band from the first two cycles, looks for
 * the first confirmed departure from it and walks back to the onset. Clearing takes that onset and
 * looks for a full quiet cycle after it. Both index from position 0, so they need a window built
 * without a span.
 */
#include "power/FaultWindow.h"

#include "model/AnalogObj.h"
#include "power/TrackedPhasor.h"

#include <algorithm>
#include <cmath>

CFaultWindow::CFaultWindow(const CAnalogObj* const phases[3], int cycle, int first, int last) : m_nCycle(cycle)
{
    // The shortest channel sets the count, so a position below it exists in each phase.
    m_nCount = phases[0]->GetValueCount();
    for (int ph = 1; ph < 3; ++ph)
        m_nCount = std::min(m_nCount, phases[ph]->GetValueCount());
    m_nFirst = std::clamp(first, 0, m_nCount);
    // last is inclusive: first 100 and last 199 hold 100 values. A span that ends before it starts
    // comes out negative and is cut to zero below.
    const int held = (last < 0 ? m_nCount : std::min(last + 1, m_nCount)) - m_nFirst;
    for (int ph = 0; ph < 3; ++ph) {
        const CAnalogObj& ch = *phases[ph];
        const double scale = CTrackedPhasor::ScaleOf(ch, false);
        const double a = ch.GetA() * scale;
        const double b = ch.GetB() * scale;
        std::vector<double>& values = m_arrValues[ph];
        values.resize(static_cast<size_t>(std::max(0, held)));
        ch.GetRawArray().CopyTo(m_nFirst, static_cast<int>(values.size()), values.data());
        for (double& x : values) {
            x = x * a + b;
            // One NaN would spoil every sum and maximum it enters, so a missing sample counts as
            // zero.
            x = std::isfinite(x) ? x : 0.0;
        }
    }
}

double CFaultWindow::CycleRms(int phase, int end) const
{
    const int first = std::max(m_nFirst, end - m_nCycle + 1);
    double sum = 0.0;
    for (int k = first; k <= end; ++k)
        sum += Value(phase, k) * Value(phase, k);
    return end >= first ? std::sqrt(sum / (end - first + 1)) : 0.0;
}

CFaultWindow::SBand CFaultWindow::Band() const
{
    double peak = 0.0;
    double noise = 0.0;
    for (int ph = 0; ph < 3; ++ph) {
        for (int k = 0; k < m_nCount; ++k)
            peak = std::max(peak, std::fabs(Value(ph, k)));
        // Reads up to two cycles in, so Inception checks IsLongEnough before it calls this.
        for (int k = m_nCycle; k < 2 * m_nCycle; ++k)
            noise = std::max(noise, std::fabs(Value(ph, k) - Value(ph, k - m_nCycle)));
    }
    return {std::max(kBandNoise * noise, kBandPeak * peak), kBandNoise * noise};
}

bool CFaultWindow::OutOfBand(int position, double band) const
{
    for (int ph = 0; ph < 3; ++ph)
        if (std::fabs(Value(ph, position) - Value(ph, position - m_nCycle)) > band)
            return true;
    return false;
}

bool CFaultWindow::Confirmed(int position, double band) const
{
    // With 20 samples to the cycle the quarter is 5, and at least 3 of them must be out, so a lone
    // spike does not pass.
    const int quarter = std::max(1, m_nCycle / 4);
    if (position + quarter > m_nCount)
        return false;
    int out = 0;
    for (int k = position; k < position + quarter; ++k)
        out += OutOfBand(k, band) ? 1 : 0;
    return 2 * out > quarter;
}

std::optional<int> CFaultWindow::Inception() const
{
    if (!IsLongEnough())
        return std::nullopt;
    const SBand band = Band();
    if (!(band.band > 0.0))
        return std::nullopt;
    // The first two cycles made the band, so the search starts after them.
    for (int k = 2 * m_nCycle; k < m_nCount; ++k)
        if (OutOfBand(k, band.band) && Confirmed(k, band.band))
            return Onset(k, band.noise);
    return std::nullopt;
}

int CFaultWindow::Onset(int found, double noise) const
{
    // A current that starts with the offset that keeps it continuous leaves zero slowly: its start lies
    // where it left the noise, up to half a cycle before it left the band.
    int onset = found;
    while (onset - 1 >= 2 * m_nCycle && found - (onset - 1) <= m_nCycle / 2 && OutOfBand(onset - 1, noise))
        --onset;
    return onset;
}

std::optional<int> CFaultWindow::Clearing(int inception) const
{
    double limit[3];
    for (int ph = 0; ph < 3; ++ph) {
        // The largest one-cycle RMS from the inception on, by a running sum of squares.
        double sum = 0.0;
        double largest = 0.0;
        for (int k = inception; k < m_nCount; ++k) {
            // The sum covers at most one cycle: each new square enters and the one a cycle older
            // leaves. Rounding can push it just below zero, hence the clamp before the root.
            sum += Value(ph, k) * Value(ph, k);
            if (k - m_nCycle >= inception)
                sum -= Value(ph, k - m_nCycle) * Value(ph, k - m_nCycle);
            largest = std::max(largest, std::sqrt(std::max(0.0, sum) / m_nCycle));
        }
        const double prefault = inception > 0 ? CycleRms(ph, inception - 1) : 0.0;
        // With 100 A before the fault and 1000 A in it, the limit is 1.414 * (100 + 50), about 212
        // A.
        limit[ph] = std::sqrt(2.0) * (prefault + kClearedShare * largest);
    }
    int lastOut = inception;
    for (int k = inception + 1; k < m_nCount; ++k) {
        bool out = false;
        for (int ph = 0; ph < 3 && !out; ++ph)
            out = std::fabs(Value(ph, k)) > limit[ph];
        // With a 20-sample cycle and the last excursion at 50, positions 51 to 70 are quiet and 51
        // is returned.
        if (out)
            lastOut = k;
        else if (k - lastOut >= m_nCycle)
            return lastOut + 1;
    }
    return std::nullopt;
}
