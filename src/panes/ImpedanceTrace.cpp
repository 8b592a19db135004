/*
 * Measures one bay's loop impedances sample by sample between two cursors and keeps them for
 * drawing. Compute isolates the bay, measures a thinned list of samples into one trajectory per
 * loop, then measures the two cursors separately. The sample list is stored only once the
 * trajectories are complete, so an empty list marks a trace that has no bay or was cancelled, and
 * AtCursor relies on that.
 */
#include "panes/ImpedanceTrace.h"

#include "power/PowerSystem.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The bay alone with its two sets, so that each sample measures nothing else.
CPowerSystem BayAlone(const CPowerSystem& system, const CBay& bay)
{
    CPowerSystem alone;
    alone.m_arrBays.push_back(bay);
    for (const std::string& name : {bay.m_strVoltage, bay.m_strCurrent})
        if (const CPhaseSet* set = system.FindSet(name))
            alone.m_arrSets.push_back(*set);
    return alone;
}

}  // namespace

std::vector<int> CImpedanceTrace::SpanSamples(int cursor1, int cursor2, int maxPoints)
{
    const int first = std::min(cursor1, cursor2);
    const int last = std::max(cursor1, cursor2);
    const long long span = static_cast<long long>(last) - first;
    // Rounds span / (maxPoints - 1) up, leaving room for the last sample. Cursors 100 and 4100
    // with 2000 points give 5998 / 1999 = 3, hence 1334 stepped samples plus the end.
    const long long step = std::max<long long>(1, (span + maxPoints - 2) / std::max(1, maxPoints - 1));
    std::vector<int> samples;
    samples.reserve(static_cast<size_t>(span / step + 2));
    // Stops short of the last sample, which is added once afterwards even when the step does not
    // land on it.
    for (long long s = first; s < last; s += step)
        samples.push_back(static_cast<int>(s));
    samples.push_back(last);
    return samples;
}

bool CImpedanceTrace::IsLong(const SRequest& request)
{
    // Widened before subtracting, since the difference of two ints can overflow an int.
    return std::abs(static_cast<long long>(request.cursor2) - request.cursor1) > kLongSpan;
}

CImpedanceTrace::Phasor CImpedanceTrace::LoopValue(const CPowerMeasurement::SResult& result, int loop)
{
    if (result.bays.empty() || !result.bays[0].loops[loop].impedance)
        return {kNaN, kNaN};
    return *result.bays[0].loops[loop].impedance;
}

CImpedanceTrace::Phasor CImpedanceTrace::AtCursor(int loop, int cursor) const
{
    // Compute does not clear the cursor values, so the empty sample list is what keeps those of an
    // earlier run from being returned.
    if (loop < 0 || loop >= kLoops || m_arrSamples.empty())
        return {kNaN, kNaN};
    return m_arrCursor[static_cast<size_t>(loop)][cursor == 1 ? 0 : 1];
}

bool CImpedanceTrace::Compute(const CComtradeAssay& record, const CPowerSystem& system, const SRequest& request,
                              const std::atomic<bool>* cancel)
{
    m_request = request;
    m_arrSamples.clear();
    for (auto& loop : m_arrLoops)
        loop.clear();
    m_strReason.clear();
    m_bLine = false;
    if (request.bay < 0 || request.bay >= static_cast<int>(system.m_arrBays.size())) {
        m_strBay.clear();
        m_strReason = "the record has no bay of a voltage and a current set";
        return true;
    }
    const CBay& bay = system.m_arrBays[static_cast<size_t>(request.bay)];
    m_strBay = bay.m_strName;
    if (bay.m_line) {
        m_bLine = true;
        m_line = bay.m_line->Z1();
    }
    const CPowerSystem alone = BayAlone(system, bay);
    const CPowerMeasurement measurement(record, alone);
    CPowerMeasurement::SOptions options;
    options.primary = true;
    const std::vector<int> samples = SpanSamples(request.cursor1, request.cursor2);
    for (auto& loop : m_arrLoops)
        loop.reserve(samples.size());
    for (const int sample : samples) {
        // Polled before each measurement, so a cancel waits for one sample at most.
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed))
            return false;
        const CPowerMeasurement::SResult result = measurement.Measure(sample, options);
        for (int loop = 0; loop < kLoops; ++loop)
            m_arrLoops[static_cast<size_t>(loop)].push_back(LoopValue(result, loop));
    }
    m_arrSamples = samples;
    for (int cursor = 0; cursor < 2; ++cursor) {
        // Measured in the request's order: index 0 stays cursor 1 even when it lies after cursor
        // 2, whereas the samples run in ascending order.
        const CPowerMeasurement::SResult at = measurement.Measure(cursor == 0 ? request.cursor1 : request.cursor2, options);
        for (int loop = 0; loop < kLoops; ++loop)
            m_arrCursor[static_cast<size_t>(loop)][static_cast<size_t>(cursor)] = LoopValue(at, loop);
        // Cursor 1's reason wins; cursor 2's is taken only when there is none yet.
        if (!at.bays.empty() && !at.bays[0].valid && m_strReason.empty())
            m_strReason = at.bays[0].reason;
    }
    return true;
}
