#pragma once

#include "power/PowerSystem.h"
#include "power/SequenceComponents.h"

#include <complex>
#include <optional>
#include <string>
#include <vector>

class CComtradeAssay;
class CAnalogObj;

// The power-system measurements of a record at one sample: frequency, each set's sequence components,
// each bay's power, loop impedances, fault type and fault place. Every value that cannot be given is
// absent with the reason; every group names its method.
class CPowerMeasurement {
public:
    using Phasor = std::complex<double>;

    struct SOptions {
        bool primary = false;
        std::optional<int> prefaultSample;  // a sample number, for the Takagi method
    };

    struct SFrequency {
        std::optional<double> hz;
        std::string source;  // the set or channel it comes from
        std::string method;
        std::string reason;
        bool offNominal = false;
    };

    struct SSet {
        const CPhaseSet* set = nullptr;
        bool valid = false;
        std::string reason;
        CSequenceComponents sequence;
        std::optional<double> negativeRatio;  // percent of the positive sequence
        std::optional<double> zeroRatio;
        std::string method;
    };

    struct SLoop {
        std::optional<Phasor> impedance;  // R + jX in ohms
        std::string reason;
    };
    static constexpr int kLoops = 6;
    static const char* LoopName(int loop);  // AG, BG, CG, AB, BC, CA
    static bool IsGroundLoop(int loop);
    // The loop's quantity of three phases: a ground loop's phase, a phase loop's difference of two.
    static Phasor LoopDifference(int loop, const Phasor phase[3]);
    // The loop's current: a ground loop's phase current with k0 times the residual, else the difference.
    static Phasor LoopCurrent(int loop, const Phasor current[3], const Phasor& k0);
    // A loop current below this share of the current set's largest leaves the loop without an impedance.
    static constexpr double kSmallestLoopCurrent = 1e-3;
    // A set's magnitude below this share of its largest gives no frequency.
    static constexpr double kSmallestForFrequency = 0.1;

    struct SPlace {
        std::optional<double> fraction;
        std::optional<double> km;
        std::string reason;
    };
    struct SLocation {
        std::string loop;
        SPlace reactance;
        SPlace takagi;
    };

    struct SBay {
        const CBay* bay = nullptr;
        bool valid = false;
        std::string reason;
        double P = 0.0;
        double Q = 0.0;
        double S = 0.0;
        std::optional<double> PF;
        SLoop loops[kLoops];
        std::string faultType;
        std::optional<SLocation> location;  // absent without line data
        std::string locationReason;
        std::string method;
    };

    struct SResult {
        int sample = 0;
        std::string reason;  // set when the sample is not in the record
        SFrequency frequency;
        std::vector<SSet> sets;
        std::vector<SBay> bays;
    };

    CPowerMeasurement(const CComtradeAssay& record, const CPowerSystem& system);

    SResult Measure(int sample, const SOptions& options) const;

    // The samples per cycle of the one-cycle window.
    int WindowPoints() const { return m_nPoints; }

private:
    struct SPhases {
        bool valid = false;
        std::string reason;
        Phasor phase[3];
    };
    struct SContext;

    double RateAt(int position) const;
    SFrequency MeasureFrequency(int position, double rate) const;
    SPhases PhasesOf(const CPhaseSet& set, int position, const SContext& context) const;
    SSet MeasureSet(const CPhaseSet& set, int position, const SContext& context) const;
    SBay MeasureBay(const CBay& bay, int position, const SContext& context) const;
    void Locate(SBay& result, const CLineData& line, const SPhases& v, const SPhases& i, const Phasor& k0,
                const CPhaseSet& voltage, const CPhaseSet& current, int position, const SContext& context) const;
    // The set's healthy magnitude: its largest one-cycle RMS in the record.
    double LargestOf(const CPhaseSet& set, bool primary) const;
    // Its healthy phase magnitude, for the fault type's sag.
    double HealthyOf(const CPhaseSet& set, bool primary) const;
    const CAnalogObj* Channel(int index) const;

    const CComtradeAssay& m_record;
    const CPowerSystem& m_system;
    std::vector<CAnalogObj*> m_arrChannels;
    double m_dNominal = 0.0;
    int m_nPoints = 0;
};
