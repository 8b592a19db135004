#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a synthetic record is made of.
struct CGenerateSettings {
    int m_nRevision = 1999;      // 1991 or 1999
    bool m_bBinary = true;       // BINARY data, else ASCII
    int m_nAnalog = 8;
    int m_nDigital = 8;
    double m_dRate = 1920.0;     // samples per second
    int m_nLineFreq = 60;        // Hz
    double m_dDuration = 1.0;    // seconds
    std::uint64_t m_nSeed = 1;
    std::string m_strStation = "Ondalis synthetic";  // first field of the configuration's first line
    // 21 analog channels: 12 of bays 1 and 2, then the nine of a differential relay (Diff-Ia to Diff-Ic,
    // Rest-Ia to Rest-Ic, Rest-Ia_2nd to Rest-Ic_2nd), which form the groups "Diff(Current)" and
    // "Rest(Current)".
    bool m_bRelayLayout = false;
};

// A deterministic synthetic fault record: a phase A to ground fault on the line of bay 1, seen by
// every bay of the same bus, cleared by the bay 1 breaker. The same settings give the same bytes.
class CRecordGenerator {
public:
    // Above this many bytes of files a record is refused.
    static constexpr double kMaxRecordBytes = 2147483647.0;
    // Analog channels of the relay layout: the bays' channels, then the relay's.
    static constexpr int kRelayAnalog = 21;
    static constexpr int kRelayBayAnalog = 12;

    // Empty when the settings make a record, else a one-line reason.
    static std::string CheckSettings(const CGenerateSettings& settings);
    // Number of data records; the settings must have passed CheckSettings.
    static std::int64_t SampleCount(const CGenerateSettings& settings);

    // Throws std::invalid_argument when CheckSettings refuses the settings.
    explicit CRecordGenerator(const CGenerateSettings& settings);

    std::string BuildConfig() const;
    std::string BuildData() const;
    std::string BuildHeader() const;
    // Writes BASE.cfg, BASE.dat and BASE.hdr; false when a file cannot be written.
    bool WriteFiles(const std::string& base) const;

    std::int64_t GetSampleCount() const { return m_nSamples; }
    std::int64_t GetTriggerSample() const { return m_nTriggerSample; }
    // First sample at which the bay 1 breaker contacts are apart.
    std::int64_t GetBreakerOpenSample() const { return m_nOpenSample; }

private:
    struct CPhasor {
        double m_dRe = 0.0;
        double m_dIm = 0.0;
    };
    // Fixed properties of one bay, drawn from the seed.
    struct CBay {
        CPhasor m_arrVoltPre[3];
        CPhasor m_arrVoltFault[3];
        CPhasor m_arrLoad[3];
        double m_dInfeed = 0.0;  // share of the bay 1 fault current, flowing the other way
    };
    // A digital channel is its normal value, inverted over [m_nOn, m_nOff).
    struct CDigitalPlan {
        std::string m_strName;
        int m_nNormal = 0;
        std::int64_t m_nOn = 0;
        std::int64_t m_nOff = 0;
    };

    void PlanBays();
    void PlanBreaker();
    void PlanDigitals();
    void PlanTimes();
    double FaultCurrent(std::int64_t i, const CPhasor& p) const;
    CPhasor Angle(std::int64_t i) const;
    double Bay1Current(int phase, std::int64_t i) const;
    // Channels that belong to the bays.
    int BayAnalogCount() const;
    // The relay's nine quantities at sample i in secondary RMS amperes, in configuration order.
    void RelayValues(std::int64_t i, double out[9]) const;
    std::int64_t AfterTrigger(double cycles) const;
    std::string RateText() const;

    CGenerateSettings m_settings;
    std::int64_t m_nSamples = 0;
    std::int64_t m_nTriggerSample = 0;
    std::int64_t m_nTriggerMicros = 0;  // trigger time after the first sample
    std::int64_t m_nOpenSample = 0;
    std::int64_t m_arrCut[3] = {0, 0, 0};  // bay 1 phase currents are zero from these samples on
    std::int64_t m_nDeadSample = 0;        // bay 1 line is dead from here on
    int m_nBays = 0;
    double m_dPhase0 = 0.0;       // angle of the first sample
    double m_dTau = 0.04;         // decay of the DC offset, seconds
    double m_dOpenCycles = 5.0;   // breaker opening after the fault
    double m_dTripCycles = 1.0;   // protection operating time
    CPhasor m_phFault;            // bay 1 fault current, secondary amperes peak
    CPhasor m_phStart;            // fundamental angle at the fault inception
    std::vector<CBay> m_arrBays;
    std::vector<CDigitalPlan> m_arrDigitals;
    std::string m_strFirstTime;
    std::string m_strTriggerTime;
    std::string m_strOpenTime;
};
