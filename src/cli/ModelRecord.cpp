/*
 * Builds a synthetic line record from the two-source model, together with the answers that a
 * measurement of it should give. The constructor runs Simulate once, which fills the sampled
 * channels, finds the event positions and chooses the scales; the Build methods and Answers then
 * only read that state. Settings should pass CheckSettings before a record is constructed.
 * Positions count from 0 inside the class, and a negative one means that the event did not happen,
 * while the written sample numbers start at 1.
 */
#include "cli/ModelRecord.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

using Json = nlohmann::ordered_json;
using Phasor = CTwoSourceModel::Phasor;

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The largest value of a channel is scaled to this count, which leaves headroom below the 32767
// limit of 16-bit data.
constexpr double kCountRange = 30000.0;
constexpr const char* kCircuit = "Line 1";
constexpr const char* kNames[CModelRecord::kAnalog] = {"VA", "VB", "VC", "IA", "IB", "IC", "IN"};
constexpr const char* kPhases[CModelRecord::kAnalog] = {"A", "B", "C", "A", "B", "C", "N"};
constexpr const char* kLoopNames[6] = {"AG", "BG", "CG", "AB", "BC", "CA"};

// std::to_chars gives the shortest text that reads back as the same double, with a decimal point
// in every locale; 64 characters are ample for that.
std::string Decimal(double value)
{
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// dd/mm/yyyy,hh:mm:ss.ssssss that many microseconds after 14/06/2025 10:42:07.250000, within the day.
std::string TimeText(std::int64_t micros)
{
    // The start is 38527.25 s after midnight; micros of 500000 gives 10:42:07.750000.
    const std::int64_t total = ((10LL * 60 + 42) * 60 + 7) * 1000000 + 250000 + micros;
    const std::int64_t s = total / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "14/06/2025,%02lld:%02lld:%02lld.%06lld", static_cast<long long>(s / 3600 % 24),
                  static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60),
                  static_cast<long long>(total % 1000000));
    return text;
}

Json Polar(const Phasor& value)
{
    double angle = std::arg(value) * 180.0 / std::numbers::pi;
    if (angle < 0.0)
        angle += 360.0;
    return Json::array({std::abs(value), angle});
}

// Splits three phasors into symmetrical components; a is a turn of 120 degrees. For the balanced
// set 1, a*a, a the positive part is (1 + 1 + 1) / 3 = 1, and the other two vanish as 1 + a + a*a
// = 0. The common factor turn moves the angles to the wanted instant and leaves the magnitudes
// alone.
Json Sequences(const Phasor phases[3], const Phasor& turn)
{
    const Phasor a(-0.5, std::sqrt(3.0) / 2.0);
    const Phasor zero = (phases[0] + phases[1] + phases[2]) / 3.0;
    const Phasor positive = (phases[0] + a * phases[1] + a * a * phases[2]) / 3.0;
    const Phasor negative = (phases[0] + a * a * phases[1] + a * phases[2]) / 3.0;
    return {{"zero", Polar(zero * turn)}, {"positive", Polar(positive * turn)}, {"negative", Polar(negative * turn)}};
}

// Writes a .part file and renames it, so the final name receives the content only when every byte
// is written. A failure after opening removes the .part file again.
bool WriteAtomically(const std::string& path, const std::string& bytes)
{
    const std::string part = path + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only here, so the result of closing counts as much as that
    // of writing. The file is closed even after a short write.
    const bool closed = std::fclose(file) == 0;
    if (written && closed && std::rename(part.c_str(), path.c_str()) == 0)
        return true;
    std::remove(part.c_str());
    return false;
}

// Puts the lowest byte first whatever the byte order of the machine: 0x0102 in 2 bytes becomes 02
// 01. At most 4 bytes may be asked for, as a shift by 32 or more is undefined for this type.
void PutLE(std::string& out, std::uint32_t value, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

}  // namespace

std::string CModelRecord::CheckSettings(const CGenerateSettings& record, const CFaultModelSettings& model)
{
    std::string problem = CTwoSourceModel::CheckSettings(model);
    if (!problem.empty())
        return problem;
    // The generator's own checks run on a copy with the channel counts that the model uses, so the
    // requested counts and relay layout play no part.
    CGenerateSettings plain = record;
    plain.m_nAnalog = kAnalog;
    plain.m_nDigital = kDigital;
    plain.m_bRelayLayout = false;
    problem = CRecordGenerator::CheckSettings(plain);
    if (!problem.empty())
        return problem;
    // BuildConfig writes the rate as an integer, so it must be whole. At 50 Hz the lowest rate
    // accepted is 400, as 400 / 50 = 8.
    if (record.m_dRate != std::floor(record.m_dRate) || record.m_dRate / record.m_nLineFreq < 8.0)
        return "the model needs a whole sampling rate of at least 8 samples per cycle";
    if (record.m_dDuration * record.m_nLineFreq < 10.0)
        return "the model needs a record of at least 10 cycles";
    return "";
}

CModelRecord::CModelRecord(const CGenerateSettings& record, const CFaultModelSettings& model)
    : m_settings(record), m_model(model)
{
    // The counts must be in place before SampleCount reads the settings, and m_nSamples before
    // Simulate sizes the channels with it.
    m_settings.m_nAnalog = kAnalog;
    m_settings.m_nDigital = kDigital;
    m_nSamples = CRecordGenerator::SampleCount(m_settings);
    Simulate();
}

double CModelRecord::FrequencyAt(double t) const
{
    return m_model.Settings().m_signalHz.value_or(m_settings.m_nLineFreq) + m_model.Settings().m_dRamp * t;
}

// The angle integrates FrequencyAt over time, which gives the factor 0.5 on the ramp. At 50 Hz
// with a ramp of 1 Hz/s, t = 2 gives 100 + 2 = 102 whole cycles and so an angle of 0.
double CModelRecord::SignalAngle(double t) const
{
    const double f0 = m_model.Settings().m_signalHz.value_or(m_settings.m_nLineFreq);
    // The whole cycles first, so the angle stays exact however long the record is.
    const double cycles = f0 * t + 0.5 * m_model.Settings().m_dRamp * t * t;
    return kTwoPi * (cycles - std::floor(cycles));
}

// Walks the samples in time order, because the clearing and the reclosing are discovered on the
// way and decide the state of later samples. A sample takes its phasors from the fault state, from
// the open state while the line is dead, or from the pre-fault state, which also serves after a
// reclose.
void CModelRecord::Simulate()
{
    const double rate = m_settings.m_dRate;
    const bool faulted = m_model.Settings().m_strFault != "none";
    // The first sample at or after a time. The small margin absorbs rounding: 0.07 * 100 comes out
    // just above 7 in doubles, and a bare ceil would give 8.
    const auto at = [rate](double seconds) { return static_cast<std::int64_t>(std::ceil(seconds * rate - 1e-9)); };
    const CTwoSourceModel::SState pre = m_model.Prefault();
    const CTwoSourceModel::SState fault = m_model.Fault();
    const CTwoSourceModel::SState open = m_model.Open();
    if (faulted) {
        // The inception is rounded to a sample first, and the trip and the parting of the contacts
        // are timed from that sample.
        m_nFault = std::llround(kFaultShare * static_cast<double>(m_nSamples));
        const double t0 = static_cast<double>(m_nFault) / rate;
        m_nTrip = at(t0 + kTripSeconds);
        m_nPart = at(t0 + kPartSeconds);
    }
    // The phasors are RMS values, hence the factor: a magnitude of 100 swings to a peak of about
    // 141.4.
    const auto instant = [this](const Phasor& x, double t) { return std::sqrt(2.0) * (x * std::polar(1.0, SignalAngle(t))).real(); };
    for (auto& values : m_arrValues)
        values.assign(static_cast<size_t>(m_nSamples), 0.0);
    bool poleOpen[3] = {false, false, false};
    double previous[3] = {0.0, 0.0, 0.0};
    double offset[3] = {0.0, 0.0, 0.0};
    for (std::int64_t k = 0; k < m_nSamples; ++k) {
        const double t = static_cast<double>(k) / rate;
        const bool inFault = faulted && k >= m_nFault && m_nCleared < 0;
        const bool reclosed = m_nReclose >= 0 && k >= m_nReclose;
        // Lasts from the clearing to the reclose, or to the end of the record when there is no
        // reclose.
        const bool dead = m_nCleared >= 0 && k >= m_nCleared && !reclosed;
        const CTwoSourceModel::SState& state = inFault ? fault : dead ? open : pre;
        // The offset is the gap between both currents at the inception, so the current starts
        // without a step. With 100 before and -400 in the fault it is 500, and -400 + 500 = 100
        // again; the term then decays with kOffsetTau.
        if (faulted && k == m_nFault && m_model.Settings().m_bDcOffset)
            for (int ph = 0; ph < 3; ++ph)
                offset[ph] = instant(pre.I[ph], t) - instant(fault.I[ph], t);
        double residual = 0.0;
        for (int ph = 0; ph < 3; ++ph) {
            double current = instant(state.I[ph], t);
            if (inFault) {
                current += offset[ph] * std::exp(-(t - static_cast<double>(m_nFault) / rate) / kOffsetTau);
                // Each pole clears at its current's first zero after the contacts part.
                if (k >= m_nPart && !poleOpen[ph] && (previous[ph] == 0.0 || (previous[ph] < 0.0) != (current < 0.0)))
                    poleOpen[ph] = true;
                // Recorded in each fault sample, also before the contacts part, because the test
                // above compares signs with the sample before: a change from -3 to 2 opens the
                // pole. Once open it stays open.
                previous[ph] = current;
                if (poleOpen[ph])
                    current = 0.0;
            }
            if (dead)
                current = 0.0;
            m_arrValues[3 + ph][static_cast<size_t>(k)] = current / CTwoSourceModel::kCtRatio;
            residual += current / CTwoSourceModel::kCtRatio;
        }
        // Summed from the phase currents after open poles were set to zero, so IN agrees with IA +
        // IB + IC in each sample.
        m_arrValues[6][static_cast<size_t>(k)] = residual;
        // The voltages stay on the fault phasors until the third pole has opened; a single open
        // pole affects just its own current.
        for (int ph = 0; ph < 3; ++ph)
            m_arrValues[ph][static_cast<size_t>(k)] = instant(state.V[ph], t) / CTwoSourceModel::kVtRatio;
        // The sample that opens the last pole still belongs to the fault, so the open state begins
        // with the next one. The trip reset and the reclose are timed from there.
        if (inFault && poleOpen[0] && poleOpen[1] && poleOpen[2]) {
            m_nCleared = k + 1;
            m_nTripReset = at(static_cast<double>(m_nCleared) / rate + kTripResetSeconds);
            if (m_model.Settings().m_recloseMs)
                m_nReclose = at(static_cast<double>(m_nCleared) / rate + *m_model.Settings().m_recloseMs / 1000.0);
        }
    }
    m_arrScale.clear();
    for (const auto& values : m_arrValues) {
        double largest = 0.0;
        for (const double v : values)
            largest = std::max(largest, std::fabs(v));
        // A peak of 60 gives 60 / 30000 = 0.002 per count. A channel that is zero throughout needs
        // a nonzero scale, since BuildData divides by it.
        m_arrScale.push_back(largest > 0.0 ? largest / kCountRange : 1e-6);
    }
}

// Writes the COMTRADE configuration with CRLF line ends. Revision 1999 adds the year to the first
// line, the transformer ratio and the S for secondary values to each analog channel, and the time
// multiplier at the end.
std::string CModelRecord::BuildConfig() const
{
    const CGenerateSettings& s = m_settings;
    const bool rev1999 = s.m_nRevision == 1999;
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line(rev1999 ? s.m_strStation + ",MODEL-1,1999" : s.m_strStation + ",MODEL-1");
    line(std::to_string(kAnalog + kDigital) + "," + std::to_string(kAnalog) + "A," + std::to_string(kDigital) + "D");
    // Must agree with the limit to which BuildData clamps its counts.
    const std::string range = s.m_bBinary ? "-32767,32767" : "-99999,99999";
    for (int k = 0; k < kAnalog; ++k) {
        const bool voltage = k < 3;
        std::string text = std::to_string(k + 1) + "," + kNames[k] + "," + kPhases[k] + "," + kCircuit + "," +
                           (voltage ? "V" : "A") + "," + Decimal(m_arrScale[static_cast<size_t>(k)]) + ",0,0," + range;
        if (rev1999)
            text += voltage ? ",132000,110,S" : ",1000,1,S";
        line(text);
    }
    line(std::to_string(kAnalog + 1) + ",TRIP,," + kCircuit + ",0");
    line(std::to_string(kAnalog + 2) + ",CB 52a,," + kCircuit + ",0");
    line(std::to_string(s.m_nLineFreq));
    line("1");
    line(std::to_string(static_cast<long long>(s.m_dRate)) + "," + std::to_string(m_nSamples));
    line(TimeText(0));
    // Without a fault the trigger is the first sample, so both time lines are equal. Position 500
    // at 1000 samples/s lies 500000 microseconds after the start.
    const std::int64_t trigger = m_nFault >= 0 ? m_nFault : 0;
    line(TimeText(std::llround(static_cast<double>(trigger) * 1e6 / s.m_dRate)));
    line(s.m_bBinary ? "BINARY" : "ASCII");
    if (rev1999)
        line("1");
    return out;
}

// Writes one row per sample: number, time stamp, seven analog counts and two states. A binary row
// takes 4 + 4 + 7 * 2 + 2 = 24 bytes without separators.
std::string CModelRecord::BuildData() const
{
    std::string out;
    const bool binary = m_settings.m_bBinary;
    const double limit = binary ? 32767.0 : 99999.0;
    for (std::int64_t k = 0; k < m_nSamples; ++k) {
        // Computed from the position and not by adding up steps, so rounding does not accumulate:
        // at 3000 samples/s the stamps run 0, 333, 667, 1000.
        const auto stamp = static_cast<std::uint32_t>(std::llround(static_cast<double>(k) * 1e6 / m_settings.m_dRate));
        const bool trip = m_nTrip >= 0 && k >= m_nTrip && (m_nTripReset < 0 || k < m_nTripReset);
        // The breaker contact follows the parting of the contacts, which comes before the current
        // is cleared. Without a fault it stays closed throughout.
        const bool closed = m_nPart < 0 || k < m_nPart || (m_nReclose >= 0 && k >= m_nReclose);
        const int states[kDigital] = {trip ? 1 : 0, closed ? 1 : 0};
        std::string line;
        if (binary) {
            PutLE(out, static_cast<std::uint32_t>(k + 1), 4);
            PutLE(out, stamp, 4);
        } else {
            out += std::to_string(k + 1) + "," + std::to_string(stamp);
        }
        for (int c = 0; c < kAnalog; ++c) {
            // Reverses the scale of the configuration: 30 at 0.002 per count becomes 15000.
            const double counts = std::clamp(std::round(m_arrValues[c][static_cast<size_t>(k)] / m_arrScale[static_cast<size_t>(c)]), -limit, limit);
            // The cast through a signed 16-bit type keeps the two's complement bits of a negative
            // count: -2 becomes 0xFFFE and is stored as FE FF.
            if (binary)
                PutLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(counts)), 2);
            else
                out += "," + std::to_string(static_cast<int>(counts));
        }
        if (binary) {
            // The first state takes bit 0 and the second bit 1, so a closed breaker without a trip
            // gives 2.
            PutLE(out, static_cast<std::uint32_t>(states[0] | (states[1] << 1)), 2);
        } else {
            for (const int state : states)
                out += state != 0 ? ",1" : ",0";
            out += "\r\n";
        }
    }
    return out;
}

std::string CModelRecord::BuildHeader() const
{
    const CFaultModelSettings& m = m_model.Settings();
    std::string out;
    const auto line = [&out](const std::string& text) { out += text + "\r\n"; };
    line("Ondalis two-source line model");
    // The line data here and the ratios below are literal text, so they must be changed together
    // with the constants of CTwoSourceModel.
    line("132 kV, 100 km line between a local source (measured end) and a remote one");
    line("Fault: " + m.m_strFault + " at " + Decimal(m.m_dPlace) + " of the line through " + Decimal(m.m_dResistance) +
         " ohm; load angle " + Decimal(m.m_dLoadAngle) + " degrees" + (m.m_bHomogeneous ? "; homogeneous impedances" : ""));
    line("Signal: " + Decimal(m.m_signalHz.value_or(m_settings.m_nLineFreq)) + " Hz, ramp " + Decimal(m.m_dRamp) + " Hz/s");
    line("Voltage transformers 132000/110 V, current transformers 1000/1 A");
    return out;
}

// Computes the expected results from the model's phasors and not from the stored samples, so
// scaling and rounding do not enter. The phasors are not divided by the transformer ratios, so
// these are primary values, whereas the data file holds secondary ones.
Json CModelRecord::StateAnswers(const CTwoSourceModel::SState& state, std::int64_t position, bool fault) const
{
    const double t = static_cast<double>(position) / m_settings.m_dRate;
    const Phasor turn = std::polar(1.0, SignalAngle(t));
    Json json;
    json["sample"] = position + 1;
    json["frequency"] = FrequencyAt(t);
    json["voltage"] = Sequences(state.V, turn);
    json["current"] = Sequences(state.I, turn);
    Phasor power;
    // Uses the phasors without turn, as a rotation shared by voltage and current cancels in this
    // product; the loop impedances below need none for the same reason.
    for (int ph = 0; ph < 3; ++ph)
        power += state.V[ph] * std::conj(state.I[ph]);
    json["P"] = power.real();
    json["Q"] = power.imag();
    json["S"] = std::abs(power);
    // The compensation factor of the ground loops. With Z0 = 3 * Z1 it is 2/3; the 3 in the
    // divisor belongs with residual, which is the plain sum of the three currents.
    const Phasor k0 = (m_model.LineZ0() - m_model.LineZ1()) / (3.0 * m_model.LineZ1());
    const Phasor residual = state.I[0] + state.I[1] + state.I[2];
    Json loops = Json::object();
    // Phase indexes in the order of kLoopNames. A second index of -1 marks a loop to ground; {2,
    // 0} is C minus A.
    const int phases[6][2] = {{0, -1}, {1, -1}, {2, -1}, {0, 1}, {1, 2}, {2, 0}};
    for (int loop = 0; loop < 6; ++loop) {
        const int p = phases[loop][0];
        const int q = phases[loop][1];
        const Phasor u = q < 0 ? state.V[p] : state.V[p] - state.V[q];
        const Phasor c = q < 0 ? state.I[p] + k0 * residual : state.I[p] - state.I[q];
        // A loop with practically no current has no usable quotient and is given as null.
        loops[kLoopNames[loop]] = std::abs(c) > 1e-9 ? Json::array({(u / c).real(), (u / c).imag()}) : Json(nullptr);
    }
    json["loops"] = std::move(loops);
    json["faultType"] = fault ? m_model.Settings().m_strFault : "none";
    if (fault)
        json["place"] = {{"fraction", m_model.Settings().m_dPlace},
                         {"km", m_model.Settings().m_dPlace * CTwoSourceModel::kLineKm}};
    return json;
}

Json CModelRecord::Answers() const
{
    const CFaultModelSettings& m = m_model.Settings();
    // Samples per cycle of the nominal frequency: 1000 / 50 = 20 puts the pre-fault answer 40
    // samples before the inception and the fault answer 80 after it.
    const double cycle = m_settings.m_dRate / m_settings.m_nLineFreq;
    Json json;
    const Phasor z1 = m_model.LineZ1();
    const Phasor z0 = m_model.LineZ0();
    json["model"] = {{"fault", m.m_strFault},
                     {"place", m.m_dPlace},
                     {"resistance", m.m_dResistance},
                     {"loadAngle", m.m_dLoadAngle},
                     {"homogeneous", m.m_bHomogeneous},
                     {"signalFrequency", m.m_signalHz.value_or(m_settings.m_nLineFreq)},
                     {"ramp", m.m_dRamp},
                     {"line", Json::array({z1.real(), z1.imag(), z0.real(), z0.imag(), CTwoSourceModel::kLineKm})},
                     {"ratios", {{"voltage", CTwoSourceModel::kVtRatio}, {"current", CTwoSourceModel::kCtRatio}}}};
    // Converts a position from 0 into a sample number from 1, and an event that did not happen
    // into null.
    const auto sample = [](std::int64_t position) { return position >= 0 ? Json(position + 1) : Json(nullptr); };
    json["times"] = {{"faultSample", sample(m_nFault)},   {"tripSample", sample(m_nTrip)},
                     {"openSample", sample(m_nPart)},     {"clearedSample", sample(m_nCleared)},
                     {"recloseSample", sample(m_nReclose)}, {"tripResetSample", sample(m_nTripReset)}};
    // A pre-fault sample two cycles before the inception, a fault sample four cycles after it: every
    // window the measurement uses there lies in one state.
    const std::int64_t inception = m_nFault >= 0 ? m_nFault : m_nSamples / 2;
    json["prefault"] = StateAnswers(m_model.Prefault(), inception - static_cast<std::int64_t>(std::llround(2 * cycle)), false);
    // The fault key is left out altogether for a record without a fault, while prefault is then
    // taken around the middle.
    if (m_nFault >= 0)
        json["fault"] = StateAnswers(m_model.Fault(), m_nFault + static_cast<std::int64_t>(std::llround(4 * cycle)), true);
    return json;
}

// Stops at the first failure. Files already renamed stay in place, so a false result can leave a
// partial set behind.
bool CModelRecord::WriteFiles(const std::string& base) const
{
    return WriteAtomically(base + ".cfg", BuildConfig()) && WriteAtomically(base + ".dat", BuildData()) &&
           WriteAtomically(base + ".hdr", BuildHeader()) && WriteAtomically(base + ".json", Answers().dump(2) + "\n");
}
