/*
 * Builds one summary of a record by running its steps in a fixed order over a shared result. The
 * peaks come first and need no fault. FindFault then searches the complete current sets, and what
 * it finds is passed on to be measured at its middle, where the fault type is decided. That type
 * determines whether the change is reported as a fault at all, and only then are the fundamentals
 * and sags measured. The status events come last, because their times count from the accepted
 * inception.
 */
#include "power/DisturbanceSummary.h"

#include "model/AnalogObj.h"
#include "platform/ParallelRunner.h"
#include "power/FaultClassifier.h"
#include "power/FaultWindow.h"
#include "power/RecordClock.h"
#include "power/TrackedPhasor.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

// A fault as FindFault hands it to the later steps. The set points into m_system's own list, so
// that list must not change while a summary is being made. The positions are indexes into the
// samples, not the record's sample numbers.
struct CDisturbanceSummary::SFault {
    const CPhaseSet* set = nullptr;
    int inception = 0;
    std::optional<int> clearing;
    int end = 0;  // the first position after the fault: its clearing, else the record's end
};

namespace {

// The largest one-cycle fundamental of a phase over the windows ending from `first` to `last`, by a
// sliding DFT; its RMS and the window's end.
std::pair<double, int> LargestFundamental(const CFaultWindow& window, int phase, int cycle, int first, int last)
{
    // The factors are indexed by the absolute position modulo the cycle, so a sample and the one a
    // cycle later share a factor. Sliding is then one addition and one subtraction; the sum's
    // angle depends on where the window ends, but its magnitude, which is all that is used, does
    // not.
    std::vector<std::complex<double>> turn(static_cast<size_t>(cycle));
    for (int m = 0; m < cycle; ++m)
        turn[static_cast<size_t>(m)] = std::polar(1.0, -2.0 * std::numbers::pi * m / cycle);
    const auto term = [&](int k) { return window.Value(phase, k) * turn[static_cast<size_t>(k % cycle)]; };
    // No whole window ends before position cycle - 1; starting earlier would read negative
    // positions.
    first = std::max(first, cycle - 1);
    std::complex<double> sum;
    for (int k = first - cycle + 1; k <= first; ++k)
        sum += term(k);
    std::pair<double, int> best{0.0, first};
    for (int p = first; p <= last; ++p) {
        if (p > first)
            sum += term(p) - term(p - cycle);
        // A sine of peak A sums to A * cycle / 2, so this factor turns the sum into its RMS. With
        // 20 samples a cycle and a peak of 100 the sum is 1000, which gives 70.7.
        const double rms = std::abs(sum) * std::sqrt(2.0) / cycle;
        if (rms > best.first)
            best = {rms, p};
    }
    return best;
}

// The smallest one-cycle RMS of a phase over the windows ending from `first` to `last`.
std::pair<double, int> SmallestRms(const CFaultWindow& window, int phase, int cycle, int first, int last)
{
    first = std::max(first, cycle - 1);
    double sum = 0.0;
    for (int k = first - cycle + 1; k <= first; ++k)
        sum += window.Value(phase, k) * window.Value(phase, k);
    std::pair<double, int> best{std::sqrt(std::max(0.0, sum) / cycle), first};
    for (int p = first + 1; p <= last; ++p) {
        sum += window.Value(phase, p) * window.Value(phase, p) -
               window.Value(phase, p - cycle) * window.Value(phase, p - cycle);
        // Adding and subtracting squares can leave a sum near zero slightly negative by rounding;
        // without the clamp its root would be NaN.
        const double rms = std::sqrt(std::max(0.0, sum) / cycle);
        if (rms < best.first)
            best = {rms, p};
    }
    return best;
}

// The instantaneous value of the largest magnitude in volts or amperes, and its position; nothing for a
// channel without samples.
std::optional<std::pair<double, int>> PeakOf(const CAnalogObj& ch)
{
    const double scale = CTrackedPhasor::ScaleOf(ch, false);
    const double a = ch.GetA() * scale;
    const double b = ch.GetB() * scale;
    const int count = ch.GetValueCount();
    if (count == 0)
        return std::nullopt;
    // Starting from zero at position 0, a channel that is zero throughout gives that as its peak.
    // The strict comparison below keeps the first of equal magnitudes: -500 followed later by 500
    // gives -500.
    std::pair<double, int> peak{0.0, 0};
    // Read in pieces through a fixed buffer, so that a long channel is never copied whole and
    // several can be scanned at once cheaply.
    constexpr int kPiece = 4096;
    double values[kPiece];
    for (int first = 0; first < count; first += kPiece) {
        const int n = std::min(kPiece, count - first);
        ch.GetRawArray().CopyTo(first, n, values);
        for (int k = 0; k < n; ++k) {
            const double x = values[k] * a + b;
            if (std::fabs(x) > std::fabs(peak.first))
                peak = {x, first + k};
        }
    }
    return peak;
}

}  // namespace

// Only references to the record and the system are kept, so both must outlive this object.
CDisturbanceSummary::CDisturbanceSummary(const CComtradeAssay& record, const CPowerSystem& system)
    : m_record(record), m_system(system), m_arrChannels(record.AnalogChannels())
{
    // The record's own cycle length is preferred, else it is the rate over the line frequency,
    // rounded: 4800 / 60 gives 80, 1000 / 60 gives 17. With neither it stays at zero or below, and
    // FindFault then declines to search.
    m_nCycle = record.m_nSamplesPerCycle;
    if (m_nCycle <= 0 && record.m_nLineFreq > 0)
        m_nCycle = static_cast<int>(std::lround(record.m_dSampRate / record.m_nLineFreq));
}

const CAnalogObj* CDisturbanceSummary::Channel(int index) const
{
    return index >= 0 && index < static_cast<int>(m_arrChannels.size()) ? m_arrChannels[static_cast<size_t>(index)]
                                                                        : nullptr;
}

// The channels are looked up as well as the set's own completeness, so callers can dereference all
// three phases without checking. The pointers go into m_system.m_arrSets.
std::vector<const CPhaseSet*> CDisturbanceSummary::CompleteSets(bool voltage) const
{
    std::vector<const CPhaseSet*> sets;
    for (const CPhaseSet& set : m_system.m_arrSets)
        if (set.IsVoltage() == voltage && set.IsComplete() && Channel(set.m_arrChannel[0]) &&
            Channel(set.m_arrChannel[1]) && Channel(set.m_arrChannel[2]))
            sets.push_back(&set);
    return sets;
}

CDisturbanceSummary::SInstant CDisturbanceSummary::InstantAt(int position) const
{
    const CRecordClock clock(m_record);
    SInstant at;
    at.position = position;
    at.sample = clock.SampleAt(position);
    at.msFromTrigger = clock.MsFromTrigger(position);
    at.msFromFirst = clock.MsFromFirst(position);
    return at;
}

// Besides the fault it fills in the result's search state. An absent fault with no faultType means
// that no search was possible, and a note says why; "none" means that the sets were searched and
// nothing was found. Summarise relies on this difference.
std::optional<CDisturbanceSummary::SFault> CDisturbanceSummary::FindFault(SResult& result) const
{
    const std::vector<const CPhaseSet*> sets = CompleteSets(false);
    result.hasCurrentSet = !sets.empty();
    if (sets.empty() || m_nCycle < 4) {
        result.notes.push_back(sets.empty() ? kNoCurrentSet : "the record's rate gives no one-cycle window");
        return std::nullopt;
    }
    // Each set searched on its own thread; the earliest inception wins.
    std::vector<std::optional<int>> inceptions(sets.size());
    // Chars and not bools: std::vector<bool> packs its elements into shared bytes, which threads
    // could not write independently.
    std::vector<char> longEnough(sets.size(), 0);
    const auto windowOf = [this](const CPhaseSet& set) {
        const CAnalogObj* phases[3] = {Channel(set.m_arrChannel[0]), Channel(set.m_arrChannel[1]),
                                       Channel(set.m_arrChannel[2])};
        return CFaultWindow(phases, m_nCycle);
    };
    RunParallel(
        sets.size(),
        [&](size_t k) {
            const CFaultWindow window = windowOf(*sets[k]);
            longEnough[k] = window.IsLongEnough() ? 1 : 0;
            inceptions[k] = window.Inception();
        },
        nullptr);
    std::optional<SFault> earliest;
    for (size_t k = 0; k < sets.size(); ++k) {
        result.longEnough = result.longEnough || longEnough[k] != 0;
        // On equal inceptions the set listed first wins, so the outcome does not depend on which
        // thread finishes first.
        if (!inceptions[k] || (earliest && earliest->inception <= *inceptions[k]))
            continue;
        SFault fault;
        fault.set = sets[k];
        fault.inception = *inceptions[k];
        earliest = fault;
    }
    // The clearing is searched on the winning set alone. Without one, the fault runs to the end of
    // the samples.
    if (earliest) {
        const CFaultWindow window = windowOf(*earliest->set);
        earliest->clearing = window.Clearing(earliest->inception);
        earliest->end = earliest->clearing.value_or(window.Count());
    }
    if (!result.longEnough)
        result.notes.push_back(kTooShort);
    else if (!earliest)
        result.faultType = "none";
    return earliest;
}

// Gives an empty string when a phase has no phasor at this position, and the caller then leaves
// the fault type unset. The set must come from CompleteSets, since its channels are dereferenced
// unchecked.
std::string CDisturbanceSummary::ClassifyCurrents(const CPhaseSet& set, int position) const
{
    // Without a voltage set the rule sees the currents alone.
    CFaultClassifier::Phasor current[3];
    const CFaultClassifier::Phasor voltage[3];
    for (int ph = 0; ph < 3; ++ph) {
        const CAnalogObj& ch = *Channel(set.m_arrChannel[ph]);
        std::string reason;
        const auto phasor = CTrackedPhasor::At(ch, position, m_record.m_dSampRate, m_record.m_nLineFreq, m_nCycle,
                                               CTrackedPhasor::ScaleOf(ch, false), reason);
        if (!phasor)
            return "";
        current[ph] = *phasor;
    }
    return CFaultClassifier::Classify(current, voltage, 0.0);
}

void CDisturbanceSummary::MeasureAtMiddle(const SFault& fault, SResult& result) const
{
    // The middle, but late enough that the one-cycle window lies in the fault where the fault is that long.
    int middle = fault.inception + (fault.end - fault.inception) / 2;
    // With an inception at 1000 and a cycle of 80, a fault ending at 1200 is measured at 1100. One
    // ending at 1100 moves from 1050 to 1079, whose window starts right at the inception. One
    // ending at 1040 is held to 1039, its last position.
    middle = std::min(std::max(middle, fault.inception + m_nCycle - 1), fault.end - 1);
    result.middle = InstantAt(middle);

    CPowerMeasurement::SOptions options;
    // Half a cycle earlier than the last pre-fault window, so that moving it to whole cycles before the
    // middle keeps it before the inception.
    const int prefault = fault.inception - 1 - m_nCycle / 2;
    // For an inception at 1000 and a cycle of 80 this is position 959. Too near the record's start
    // the option is left at its default. Measure takes the record's sample numbers, hence the
    // conversion from a position.
    if (prefault >= m_nCycle + 1)
        options.prefaultSample = static_cast<int>(m_record.Timeline().GetSample(prefault));
    const CPowerMeasurement measurement(m_record, m_system);
    const CPowerMeasurement::SResult measured = measurement.Measure(static_cast<int>(result.middle->sample), options);
    for (const CPowerMeasurement::SBay& bay : measured.bays) {
        // Several bays may share the current set. One that is not valid leaves its reason and the
        // search goes on; the first valid one supplies type and location and ends it.
        if (bay.bay == nullptr || bay.bay->m_strCurrent != fault.set->m_strName)
            continue;
        result.bay = bay.bay->m_strName;
        if (!bay.valid) {
            result.locationReason = bay.reason;
            continue;
        }
        result.faultType = bay.faultType;
        result.location = bay.location;
        result.locationReason = bay.locationReason;
        return;
    }
    if (result.locationReason.empty())
        result.locationReason = "the set has no bay with a voltage set";
    const std::string type = ClassifyCurrents(*fault.set, middle);
    if (!type.empty())
        result.faultType = type;
}

// Incomplete current sets count here too, unlike in the fault search. A channel that belongs to
// several sets is listed once, in the order of the sets.
void CDisturbanceSummary::AddPeaks(SResult& result) const
{
    std::vector<int> channels;
    for (const CPhaseSet& set : m_system.m_arrSets)
        if (!set.IsVoltage())
            for (const int index : set.m_arrChannel)
                if (Channel(index) != nullptr && std::find(channels.begin(), channels.end(), index) == channels.end())
                    channels.push_back(index);
    std::vector<std::optional<std::pair<double, int>>> peaks(channels.size());
    RunParallel(
        channels.size(), [&](size_t k) { peaks[k] = PeakOf(*Channel(channels[k])); }, nullptr);
    for (size_t k = 0; k < channels.size(); ++k)
        if (peaks[k])
            result.peaks.push_back(
                {channels[k], Channel(channels[k])->GetName(), peaks[k]->first, InstantAt(peaks[k]->second)});
}

// Covers every complete current set, not just the one the fault was found on, so that the currents
// can be compared over the same stretch.
void CDisturbanceSummary::AddFundamentals(const SFault& fault, SResult& result) const
{
    for (const CPhaseSet* set : CompleteSets(false)) {
        const CAnalogObj* phases[3] = {Channel(set->m_arrChannel[0]), Channel(set->m_arrChannel[1]),
                                       Channel(set->m_arrChannel[2])};
        // The fault's windows, from the cycle before the inception.
        const CFaultWindow window(phases, m_nCycle, fault.inception - m_nCycle, fault.end - 1);
        const int last = std::min(fault.end, window.Count()) - 1;
        // The record holds no whole cycle up to the fault's end, so there is no window to measure.
        if (last < m_nCycle - 1)
            continue;
        for (int ph = 0; ph < 3; ++ph) {
            const auto [rms, at] = LargestFundamental(window, ph, m_nCycle, fault.inception, last);
            result.fundamentals.push_back({set->m_arrChannel[ph], phases[ph]->GetName(), rms, InstantAt(at)});
        }
    }
}

void CDisturbanceSummary::AddSags(const SFault& fault, SResult& result) const
{
    for (const CPhaseSet* set : CompleteSets(true)) {
        const CAnalogObj* phases[3] = {Channel(set->m_arrChannel[0]), Channel(set->m_arrChannel[1]),
                                       Channel(set->m_arrChannel[2])};
        // The extra cycle before the inception serves both the first windows, which reach back
        // across it, and the pre-fault RMS.
        const CFaultWindow window(phases, m_nCycle, fault.inception - m_nCycle, fault.end - 1);
        const int last = std::min(fault.end, window.Count()) - 1;
        if (last < m_nCycle - 1 || fault.inception < 1)
            continue;
        for (int ph = 0; ph < 3; ++ph) {
            const auto [rms, at] = SmallestRms(window, ph, m_nCycle, fault.inception, last);
            SSag sag;
            sag.channel = set->m_arrChannel[ph];
            sag.name = phases[ph]->GetName();
            sag.minRms = rms;
            sag.prefaultRms = window.CycleRms(ph, fault.inception - 1);
            // The voltage that remains, not the depth of the drop: 12.7 V left of 63.5 V is 20 %.
            if (sag.prefaultRms > 0.0)
                sag.percent = 100.0 * rms / sag.prefaultRms;
            sag.at = InstantAt(at);
            result.sags.push_back(std::move(sag));
        }
    }
}

CDisturbanceSummary::SResult CDisturbanceSummary::Summarise() const
{
    SResult result;
    AddPeaks(result);
    const std::optional<SFault> fault = FindFault(result);
    if (fault) {
        MeasureAtMiddle(*fault, result);
        // An absent type does not equal "none", so a fault whose type could not be determined is
        // still reported, with its inception and clearing.
        if (result.faultType == "none") {
            // A change the fault-type rule does not call a fault, such as a load switched: no inception.
            result.notes.push_back(kNoFault);
            result.notes.push_back("a disturbance at sample " +
                                   std::to_string(m_record.Timeline().GetSample(fault->inception)) +
                                   " that the fault-type rule does not call a fault");
            result.middle.reset();
            result.location.reset();
            result.locationReason.clear();
        } else {
            result.inception = InstantAt(fault->inception);
            result.currentSet = fault->set->m_strName;
            if (result.faultType) {
                // The trailing G becomes the earth flag and the rest the phases: "BCG" gives earth
                // and "BC", "ABC" gives no earth and "ABC".
                const std::string& type = *result.faultType;
                result.earth = !type.empty() && type.back() == 'G';
                result.phases = *result.earth ? type.substr(0, type.size() - 1) : type;
            }
            result.cleared = fault->clearing.has_value();
            if (fault->clearing) {
                result.clearing = InstantAt(*fault->clearing);
                result.durationMs = CRecordClock(m_record).MsBetween(fault->inception, *fault->clearing);
            } else {
                result.notes.push_back(kNotCleared);
            }
            AddFundamentals(*fault, result);
            AddSags(*fault, result);
        }
    } else if (result.faultType == "none") {
        // Only after a real search; where none was possible, FindFault has already noted the
        // reason.
        result.notes.push_back(kNoFault);
    }
    // A change rejected by the fault-type rule left the inception unset, so the events then carry
    // no time from it.
    result.events = CEventSequence::Of(m_record, result.inception ? std::optional<int>(result.inception->position)
                                                                  : std::nullopt);
    if (m_record.DigitalChannels().empty())
        result.notes.push_back(kNoStatus);
    return result;
}
