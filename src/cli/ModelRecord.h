#pragma once

#include "cli/RecordGenerator.h"
#include "cli/TwoSourceModel.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

// A record of the two-source model as a recorder at the local end would make it: VA VB VC and IA IB IC
// IN of "Line 1" in secondary volts and amperes, TRIP and the breaker's 52a contact; with the model's
// own answers (sequences, power, loops, place, frequency) for the JSON beside the record.
//
// Times: the fault starts at 30 % of the record; TRIP rises 20 ms later; the breaker's contacts part
// 100 ms after the inception and each pole clears at its current's next zero; TRIP falls 10 ms after the
// last pole; with a reclose the breaker closes that many ms after the last pole onto the healthy line.
class CModelRecord {
public:
    static constexpr double kFaultShare = 0.3;
    static constexpr double kTripSeconds = 0.02;
    static constexpr double kPartSeconds = 0.1;
    static constexpr double kTripResetSeconds = 0.01;
    static constexpr double kOffsetTau = 0.04;
    static constexpr int kAnalog = 7;
    static constexpr int kDigital = 2;

    // Empty when the record can be made, else a one-line reason.
    static std::string CheckSettings(const CGenerateSettings& record, const CFaultModelSettings& model);

    // The settings must have passed CheckSettings.
    CModelRecord(const CGenerateSettings& record, const CFaultModelSettings& model);

    std::string BuildConfig() const;
    std::string BuildData() const;
    std::string BuildHeader() const;
    nlohmann::ordered_json Answers() const;
    // Writes BASE.cfg, .dat, .hdr and .json, each through a temporary file; false when one cannot be written.
    bool WriteFiles(const std::string& base) const;

private:
    double SignalAngle(double t) const;
    double FrequencyAt(double t) const;
    void Simulate();
    nlohmann::ordered_json StateAnswers(const CTwoSourceModel::SState& state, std::int64_t position, bool fault) const;

    CGenerateSettings m_settings;
    CTwoSourceModel m_model;
    std::int64_t m_nSamples = 0;
    std::int64_t m_nFault = -1;  // positions; -1 or past the end where they never come
    std::int64_t m_nTrip = -1;
    std::int64_t m_nTripReset = -1;
    std::int64_t m_nPart = -1;
    std::int64_t m_nCleared = -1;
    std::int64_t m_nReclose = -1;
    std::vector<double> m_arrValues[kAnalog];  // secondary values by channel
    std::vector<double> m_arrScale;             // a of each channel
};
