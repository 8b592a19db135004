#pragma once

#include "power/EventSequence.h"
#include "power/PowerMeasurement.h"
#include "power/PowerSystem.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CComtradeAssay;
class CAnalogObj;

// What happened in a record, from the record alone: when a fault started on which phases, how large it
// was, when it was cleared, where it lay (with line data), and which contacts operated when. What cannot
// be said is absent, with a note saying why; nothing is guessed.
//
// The fault is the earliest inception over the complete current sets (CFaultWindow); its type and place
// are those CPowerMeasurement gives at the middle of the fault on the set's bay; the peaks cover the
// whole record, the largest fundamentals and the sags the fault, from its inception to its clearing.
class CDisturbanceSummary {
public:
    struct SInstant {
        int position = 0;
        std::int64_t sample = 0;  // the record's own sample number
        std::optional<double> msFromTrigger;
        std::optional<double> msFromFirst;
    };
    struct SPeak {
        int channel = 0;  // analog channel index
        std::string name;
        double value = 0.0;  // the instantaneous value of the largest magnitude, with its sign
        SInstant at;
    };
    struct SFundamental {
        int channel = 0;
        std::string name;
        double rms = 0.0;  // the largest one-cycle fundamental in the fault
        SInstant at;
    };
    struct SSag {
        int channel = 0;
        std::string name;
        double minRms = 0.0;  // the smallest one-cycle RMS in the fault
        double prefaultRms = 0.0;
        std::optional<double> percent;  // of the pre-fault RMS; nothing when that is zero
        SInstant at;
    };
    struct SResult {
        bool hasCurrentSet = false;
        bool longEnough = false;
        std::optional<SInstant> inception;
        std::string currentSet;  // the set the fault was found on
        std::string bay;         // its bay, empty when it has none
        // "none" when no fault was found, nothing when none could be looked for.
        std::optional<std::string> faultType;
        std::string phases;  // the faulted phases, e.g. "BC"
        std::optional<bool> earth;
        std::optional<SInstant> middle;  // where the type and place are measured
        std::optional<SInstant> clearing;
        std::optional<bool> cleared;  // false when the fault lasts to the record's end
        std::optional<double> durationMs;
        std::vector<SPeak> peaks;
        std::vector<SFundamental> fundamentals;
        std::vector<SSag> sags;
        std::optional<CPowerMeasurement::SLocation> location;
        std::string locationReason;
        CEventSequence events;
        std::vector<std::string> notes;  // what could not be said, and why

        bool FaultFound() const { return inception.has_value(); }
    };

    static constexpr const char* kNoFault = "no fault found";
    static constexpr const char* kNotCleared = "not cleared within the record";
    static constexpr const char* kNoCurrentSet = "the record has no complete current set";
    static constexpr const char* kTooShort = "the record is shorter than two cycles";
    static constexpr const char* kNoStatus = "the record has no status channels";

    CDisturbanceSummary(const CComtradeAssay& record, const CPowerSystem& system);

    SResult Summarise() const;

private:
    struct SFault;
    std::optional<SFault> FindFault(SResult& result) const;
    void MeasureAtMiddle(const SFault& fault, SResult& result) const;
    std::string ClassifyCurrents(const CPhaseSet& set, int position) const;
    void AddPeaks(SResult& result) const;
    void AddFundamentals(const SFault& fault, SResult& result) const;
    void AddSags(const SFault& fault, SResult& result) const;
    SInstant InstantAt(int position) const;
    std::vector<const CPhaseSet*> CompleteSets(bool voltage) const;
    const CAnalogObj* Channel(int index) const;

    const CComtradeAssay& m_record;
    const CPowerSystem& m_system;
    std::vector<CAnalogObj*> m_arrChannels;
    int m_nCycle = 0;
};
