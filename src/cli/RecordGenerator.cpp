/*
 * Computes a synthetic COMTRADE record of a phase A fault from settings and a seed, and writes its
 * configuration, data and header. The constructor checks the settings and plans once, in the order
 * times, bays, breaker, digitals: the breaker search needs the fault phasor and the trigger, and
 * the digitals need the sample at which the poles clear. The Build methods merely read that plan,
 * so the files agree with one another. Currents and voltages are kept as fixed phasors, and Angle
 * supplies the turning angle that BuildData combines with them for each sample. Random values come
 * from engines seeded by MixSeed, so equal settings give an equal plan.
 */
#include "cli/RecordGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <stdexcept>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kDegree = std::numbers::pi / 180.0;

// Secondary scaling: 1200/5 A current transformers, 154/0.11 kV voltage transformers.
constexpr double kCurrentA = 0.002;     // A per count: 65 A secondary over the 16-bit range
constexpr double kNeutralB = 0.001;     // a small offset on the residual channel
constexpr double kVoltageA = 0.000004;  // kV per count: about 1.5 times the secondary phase peak
constexpr double kCtRatio = 1200.0 / 5.0;
// Raw counts are clamped to these limits, which BuildConfig also states as the channels' range.
// The binary limit leaves out -32768; the ASCII limit keeps a value within six characters, -99999
// being the longest, as AsciiLineBound assumes.
constexpr double kBinaryLimit = 32767.0;
constexpr double kAsciiLimit = 99999.0;
// The largest 32-bit unsigned value, reached after about 71.6 minutes of microseconds.
constexpr double kMaxMicros = 4294967295.0;

constexpr int kPerBay = 7;
// The position in this table is also the index in BuildData's value array: 0 to 2 are the phase
// currents, 3 is their sum and 4 to 6 are the voltages. BuildConfig relies on the same split when
// it picks units and scales, so a reordering has to change all three.
constexpr const char* kAnalogNames[kPerBay] = {"IA", "IB", "IC", "IN", "VA", "VB", "VC"};
constexpr const char* kAnalogPhases[kPerBay] = {"A", "B", "C", "N", "A", "B", "C"};

// The differential relay's channels of the relay layout, after the bays' channels.
constexpr int kRelayChannels = 9;
// Three groups of three phases, in the order in which RelayValues fills its output.
constexpr const char* kRelayNames[kRelayChannels] = {
    "Diff-Ia", "Diff-Ib", "Diff-Ic", "Rest-Ia", "Rest-Ib", "Rest-Ic", "Rest-Ia_2nd", "Rest-Ib_2nd", "Rest-Ic_2nd",
};
constexpr const char* kRelayPhases[3] = {"A", "B", "C"};
// BuildData writes kRelayChannels values behind the bays' channels. If the counts drifted apart,
// it would leave gaps or write past the end of the raw array.
static_assert(kRelayChannels == CRecordGenerator::kRelayAnalog - CRecordGenerator::kRelayBayAnalog);
// Share of the differential current that the relay sees as second harmonic at the fault inception,
// falling with the offset; the CT mismatch that shows as differential current under load.
constexpr double kSecondShare = 0.2;
constexpr double kMismatch = 0.01;

// The order must match kDigitalNames and repeats for each bay. The last enumerator is the number
// of kinds: channel index 10 is kind 2 of bay 2, named 52B-2.
enum DigitalKind { kTrip, k52A, k52B, k21Z1, k50G, k67N, k27, k79RI, kDigitalKinds };
constexpr const char* kDigitalNames[kDigitalKinds] = {"TRIP", "52A", "52B", "21Z1", "50G", "67N", "27", "79RI"};

// First sample of every record: 14/06/2025 10:42:07.250000.
constexpr int kStartYear = 2025;
constexpr int kStartMonth = 6;
constexpr int kStartDay = 14;
// Comes to 38527250000, beyond 32 bits, hence the LL on the first factor.
constexpr std::int64_t kStartMicrosOfDay = ((10LL * 60 + 42) * 60 + 7) * 1000000 + 250000;

// Seeds of independent engines from one user seed, so that the bays do not depend on the channel counts.
std::uint64_t MixSeed(std::uint64_t seed, std::uint64_t stream)
{
    // Unsigned arithmetic wraps round, which the mixing relies on. Stream 0 serves the values
    // common to the record, 1 the noise and 1000 + j the bay with index j; a new use needs a
    // number of its own, since the same seed and stream give the same sequence.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (stream + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// In [0, 1), from the top 53 bits of the engine; the library distributions differ between implementations.
double Unit(std::mt19937_64& engine)
{
    // A double holds 53 bits exactly, so no rounding can lift the largest result, 1 - 2^-53, to 1.
    return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

// Takes exactly one draw from the engine, so inserting, removing or reordering calls changes the
// values drawn after that point and with them the record of a given seed.
double Between(std::mt19937_64& engine, double low, double high)
{
    return low + (high - low) * Unit(engine);
}

// Days since 1970-01-01 of a civil date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // The year is counted from March, which puts the leap day at its end, so January and February
    // belong to the year before. For 14/06/2025, era is 5, yoe 25, doy 105 and doe 9236, which
    // gives 20253 days.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The leap days are taken out before the division by 365. Going back from 20253, doe is 9236,
    // so yoe is (9236 - 6) / 365 = 25 and doy is 105; mp is then 3, which gives day 14 of month 6.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// dd/mm/yyyy,hh:mm:ss.ssssss of the time that many microseconds after the first sample.
std::string TimeText(std::int64_t microsAfterStart)
{
    // Expects a time at or after the first sample, so that quotient and remainder are not
    // negative. Whole days move into the date and the rest becomes the time of day.
    const std::int64_t total = kStartMicrosOfDay + microsAfterStart;
    const std::int64_t perDay = 86400LL * 1000000;
    std::int64_t year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(DaysFromCivil(kStartYear, kStartMonth, kStartDay) + total / perDay, year, month, day);
    const std::int64_t inDay = total % perDay;
    const std::int64_t seconds = inDay / 1000000;
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04lld,%02lld:%02lld:%02lld.%06lld", day, month,
                  static_cast<long long>(year), static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60),
                  static_cast<long long>(inDay % 1000000));
    return text;
}

// Shortest plain decimal that reads back to the same double: no exponent, which a field reader may not take.
std::string DecimalText(double value)
{
    // Large enough for a double without an exponent, which takes a little over 300 characters at
    // either end of its range. The scale 0.000004 comes out in that form and not as 4e-06.
    char text[512];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(text, r.ptr) : std::string("0");
}

std::int64_t Gcd(std::int64_t a, std::int64_t b)
{
    while (b != 0) {
        const std::int64_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

double DigitCount(double value)
{
    // Values below 10, zero included, have one digit and are kept away from the logarithm. For
    // 12000 the logarithm is about 4.08, which gives 5.
    return value < 10.0 ? 1.0 : std::floor(std::log10(value)) + 1.0;
}

// Longest ASCII data line: sample number, time stamp, analog values up to six characters, digits.
double AsciiLineBound(const CGenerateSettings& s, double samples)
{
    // Adds up the number and its comma, ten digits of a 32-bit time stamp, seven characters per
    // analog value with its comma, two per digital and the line end. With 12000 samples, 7 analog
    // and 8 digital channels that is 5 + 1 + 10 + 49 + 16 + 2 = 83. BuildData sizes its buffer by
    // this, so a longer field has to be added here first.
    return DigitCount(samples) + 1.0 + 10.0 + 7.0 * s.m_nAnalog + 2.0 * s.m_nDigital + 2.0;
}

std::int64_t DigitalWordBytes(int digital)
{
    // Sixteen channels share one word: 0 channels take no bytes, 1 to 16 take 2 and 17 take 4.
    // Widening comes before the addition, so a count near the int limit does not overflow.
    return 2 * ((static_cast<std::int64_t>(digital) + 15) / 16);
}

void PutU32(char* out, std::uint32_t v)
{
    // Stored byte by byte with the lowest first, so the file does not depend on the byte order of
    // the machine.
    out[0] = static_cast<char>(v & 0xFF);
    out[1] = static_cast<char>((v >> 8) & 0xFF);
    out[2] = static_cast<char>((v >> 16) & 0xFF);
    out[3] = static_cast<char>((v >> 24) & 0xFF);
}

void PutU16(char* out, std::uint16_t v)
{
    out[0] = static_cast<char>(v & 0xFF);
    out[1] = static_cast<char>((v >> 8) & 0xFF);
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps the \r\n line ends and the packed samples from being translated on
    // Windows.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so a full disk can show up here after a
    // successful fwrite. The file is closed even when the write fell short.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

}  // namespace

std::string CRecordGenerator::CheckSettings(const CGenerateSettings& s)
{
    if (s.m_nRevision != 1991 && s.m_nRevision != 1999)
        return "the revision must be 1991 or 1999";
    if (s.m_nAnalog < 1)
        return "at least one analog channel is needed";
    if (s.m_nDigital < 0)
        return "the digital channel count cannot be negative";
    // Put as a negated comparison so that NaN, which compares false with everything, is refused
    // too.
    if (!(s.m_dRate > 0.0) || !std::isfinite(s.m_dRate))
        return "the sampling rate must be a positive number";
    if (s.m_nLineFreq <= 0)
        return "the line frequency must be positive";
    if (!(s.m_dDuration > 0.0) || !std::isfinite(s.m_dDuration))
        return "the duration must be a positive number";
    // Rounds like SampleCount, so the count judged here is the one used later. It stays a double
    // because a huge duration times rate may not fit an integer; even an infinite product is
    // caught by the size limit below.
    const double samples = std::round(s.m_dDuration * s.m_dRate);
    if (!(samples >= 1.0))
        return "the record would have no samples";
    const double channels = static_cast<double>(s.m_nAnalog) + s.m_nDigital;
    const double words = static_cast<double>(DigitalWordBytes(s.m_nDigital));
    // The sizes match BuildData: eight bytes for number and time stamp, two per analog value and
    // the status words in binary, the longest possible line in ASCII.
    const double data = s.m_bBinary ? samples * (8.0 + 2.0 * s.m_nAnalog + words)
                                    : samples * AsciiLineBound(s, samples);
    if (data + 96.0 * channels + 4096.0 > kMaxRecordBytes)
        return "the record would exceed 2 GiB";
    // The last sample lies samples - 1 steps after the first, and it is rounded as BuildData
    // rounds its stamp, so the later cast to 32 bits fits.
    if (std::round((samples - 1.0) * 1e6 / s.m_dRate) > kMaxMicros)
        return "the record is too long for 32-bit microsecond time stamps";
    if (s.m_bRelayLayout && s.m_nAnalog != kRelayAnalog)
        return "the relay layout has " + std::to_string(kRelayAnalog) + " analog channels";
    // The name is the first field of a configuration line.
    for (const char c : s.m_strStation)
        if (c == ',' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return "the station name must hold neither a comma nor a control character";
    return "";
}

std::int64_t CRecordGenerator::SampleCount(const CGenerateSettings& s)
{
    return std::llround(s.m_dDuration * s.m_dRate);
}

CRecordGenerator::CRecordGenerator(const CGenerateSettings& settings) : m_settings(settings)
{
    const std::string problem = CheckSettings(settings);
    // The planning below divides by the rate and the line frequency and converts the sample count
    // to an integer, so nothing may run on unchecked settings.
    if (!problem.empty())
        throw std::invalid_argument(problem);
    m_nSamples = SampleCount(settings);
    // Rounded up, so a last bay may be cut short: 8 channels need 2 bays, the second with IA
    // alone.
    m_nBays = (BayAnalogCount() + kPerBay - 1) / kPerBay;
    PlanTimes();
    PlanBays();
    PlanBreaker();
    PlanDigitals();
}

void CRecordGenerator::PlanTimes()
{
    // The trigger lies on a sample about a fifth into the record. Its time is kept exact in microseconds
    // where a nearby sample allows; otherwise it is rounded up, so that offset x rate still truncates to it.
    const std::int64_t target = m_nSamples / 5;
    const double rate = m_settings.m_dRate;
    m_nTriggerSample = target;
    bool exact = false;
    if (rate == std::floor(rate) && rate < 1e15) {
        const std::int64_t r = static_cast<std::int64_t>(rate);
        // The smallest number of samples that spans whole microseconds. At 4800 Hz the common
        // divisor is 1600, so step is 3, and 3 samples last exactly 625 microseconds. With 5000
        // samples the target is 1000 and the nearest multiple 999, at 208125 microseconds.
        const std::int64_t step = r / Gcd(r, 1000000);
        const std::int64_t k = (target + step / 2) / step * step;
        // The exact time is given up when it would move the trigger by more than a quarter of its
        // distance from the start. In a record of fewer than five samples, target and k are both
        // 0, which passes.
        if (k < m_nSamples && std::llabs(k - target) <= target / 4) {
            m_nTriggerSample = k;
            m_nTriggerMicros = k * 1000000 / r;
            exact = true;
        }
    }
    // With 1000 samples at 44100 Hz the step is 441, so target 200 has no near multiple. Its time
    // of 4535.1 microseconds becomes 4536, and 4536 times the rate gives 200.04; 4535 would fall
    // just short of 200 and truncate to 199.
    if (!exact)
        m_nTriggerMicros = static_cast<std::int64_t>(std::ceil(static_cast<double>(m_nTriggerSample) * 1e6 / rate));
    m_strFirstTime = TimeText(0);
    m_strTriggerTime = TimeText(m_nTriggerMicros);
}

void CRecordGenerator::PlanBays()
{
    // Holds the values shared by the whole record. Each bay below has an engine of its own, so bay
    // 1 is the same whether the record has one bay or ten.
    std::mt19937_64 global(MixSeed(m_settings.m_nSeed, 0));
    m_dPhase0 = kTwoPi * Unit(global);
    const double sag = Between(global, 0.25, 0.35);
    const double faultMultiple = Between(global, 9.0, 11.0);
    const double faultLag = Between(global, 75.0, 85.0) * kDegree;
    m_dTau = Between(global, 0.035, 0.045);
    m_dTripCycles = Between(global, 0.8, 1.2);
    m_dOpenCycles = Between(global, 4.0, 6.0);

    const double voltPeak = 0.11 * std::sqrt(2.0 / 3.0);  // secondary kV, phase to ground
    // Phase B lags phase A by 120 degrees and phase C leads it by as much. Index 0 is the faulted
    // phase here and in the tables below.
    const double shift[3] = {0.0, -120.0 * kDegree, 120.0 * kDegree};
    // During the fault the faulted phase sags and turns a little, the healthy phases swell slightly.
    const double faultMag[3] = {sag, 1.04, 1.05};
    const double faultTurn[3] = {-8.0 * kDegree, -2.0 * kDegree, 3.0 * kDegree};
    // Keeps a peak value and an angle as a pair. With Angle's cosine and sine of theta, m_dRe *
    // sin + m_dIm * cos equals magnitude * sin(theta + angle), the form in which the instantaneous
    // values are computed in this class.
    auto polar = [](double magnitude, double angle) { return CPhasor{magnitude * std::cos(angle), magnitude * std::sin(angle)}; };

    m_arrBays.assign(static_cast<size_t>(m_nBays), CBay{});
    for (int j = 0; j < m_nBays; ++j) {
        std::mt19937_64 engine(MixSeed(m_settings.m_nSeed, 1000 + static_cast<std::uint64_t>(j)));
        CBay& bay = m_arrBays[static_cast<size_t>(j)];
        const double delta = Between(engine, -2.0, 2.0) * kDegree;
        const double voltScale = Between(engine, 0.98, 1.02);
        // A primary RMS load of 200 to 400 A, divided by the ratio of 240 and turned into a peak:
        // about 1.18 to 2.36 A on the secondary side.
        const double loadPeak = Between(engine, 200.0, 400.0) / kCtRatio * std::sqrt(2.0);
        const double loadLag = Between(engine, 15.0, 35.0) * kDegree;
        const double sagSpread = Between(engine, -0.02, 0.02);
        for (int ph = 0; ph < 3; ++ph) {
            const double unbalance = Between(engine, 0.97, 1.03);
            const double v = voltPeak * voltScale * Between(engine, 0.995, 1.005);
            bay.m_arrVoltPre[ph] = polar(v, delta + shift[ph]);
            // The sag common to the record varies a little from bay to bay, on phase A alone.
            bay.m_arrVoltFault[ph] = polar(v * (faultMag[ph] + (ph == 0 ? sagSpread : 0.0)),
                                           delta + shift[ph] + faultTurn[ph]);
            bay.m_arrLoad[ph] = polar(loadPeak * unbalance, delta + shift[ph] - loadLag);
        }
        // Bay 1 carries the fault itself. The other bays get the share of its current that
        // BuildData subtracts from their phase A.
        bay.m_dInfeed = j == 0 ? 0.0 : Between(engine, 0.15, 0.3);
        if (j == 0) {
            // The fault grows with bay 1's own phase A load: 9 to 11 times its peak, lagging that
            // bay's voltage by 75 to 85 degrees.
            const double loadA = std::hypot(bay.m_arrLoad[0].m_dRe, bay.m_arrLoad[0].m_dIm);
            m_phFault = polar(loadA * faultMultiple, delta - faultLag);
        }
    }
    if (m_nBays == 0)
        m_phFault = CPhasor{};
    // Needs both the trigger sample from PlanTimes and the starting phase drawn above;
    // FaultCurrent measures its offset and harmonics from this angle.
    m_phStart = Angle(m_nTriggerSample);
}

CRecordGenerator::CPhasor CRecordGenerator::Angle(std::int64_t i) const
{
    // The cycle fraction first, so that the angle stays small however long the record is.
    double cycles = static_cast<double>(m_settings.m_nLineFreq) * static_cast<double>(i) / m_settings.m_dRate;
    // At 60 Hz and 4800 samples per second, sample 1000 lies at 12.5 cycles and keeps 0.5.
    cycles -= std::floor(cycles);
    const double theta = kTwoPi * cycles + m_dPhase0;
    return CPhasor{std::cos(theta), std::sin(theta)};
}

// Fault current of bay 1 phase A at sample i (p: the fundamental angle there), zero at the inception:
// the offset that keeps the current continuous decays with m_dTau; 3rd and 5th harmonics ride on it.
double CRecordGenerator::FaultCurrent(std::int64_t i, const CPhasor& p) const
{
    const double t = static_cast<double>(i - m_nTriggerSample) / m_settings.m_dRate;
    const double ac = m_phFault.m_dRe * p.m_dIm + m_phFault.m_dIm * p.m_dRe;
    // The alternating part at the inception itself. There the exponential is 1 and the subtraction
    // cancels it, while the harmonic sines are zero, so the fault adds no step to the load
    // current.
    const double at0 = m_phFault.m_dRe * m_phStart.m_dIm + m_phFault.m_dIm * m_phStart.m_dRe;
    // q = p / p0: the angle since the inception.
    const double qr = p.m_dRe * m_phStart.m_dRe + p.m_dIm * m_phStart.m_dIm;
    const double qi = p.m_dIm * m_phStart.m_dRe - p.m_dRe * m_phStart.m_dIm;
    // The powers of q carry the multiples of its angle, so their imaginary parts are the sines of
    // three and five times the angle, found by multiplication without further trigonometric calls.
    const double q2r = qr * qr - qi * qi;
    const double q2i = 2.0 * qr * qi;
    const double q3i = q2r * qi + q2i * qr;
    const double q3r = q2r * qr - q2i * qi;
    const double q5i = q3r * q2i + q3i * q2r;
    const double magnitude = std::hypot(m_phFault.m_dRe, m_phFault.m_dIm);
    // The third harmonic has 8 % and the fifth 4 % of the fundamental's peak.
    return ac - at0 * std::exp(-t / m_dTau) + magnitude * (0.08 * q3i + 0.04 * q5i);
}

// Bay 1 phase current as if the breaker never opened.
double CRecordGenerator::Bay1Current(int phase, std::int64_t i) const
{
    // PlanBreaker searches this for current zeros, so it has to follow the same sum of load and
    // fault as BuildData does for bay 1 before the cut. It leaves out the noise, which would add
    // false zeros.
    const CPhasor p = Angle(i);
    const CPhasor& load = m_arrBays[0].m_arrLoad[phase];
    double value = load.m_dRe * p.m_dIm + load.m_dIm * p.m_dRe;
    if (phase == 0 && i >= m_nTriggerSample)
        value += FaultCurrent(i, p);
    return value;
}

int CRecordGenerator::BayAnalogCount() const
{
    return m_settings.m_bRelayLayout ? kRelayBayAnalog : m_settings.m_nAnalog;
}

void CRecordGenerator::RelayValues(std::int64_t i, double out[9]) const
{
    // A phasor estimate follows a step within one cycle.
    const double cycle = m_settings.m_dRate / m_settings.m_nLineFreq;
    const bool faulted = i >= m_nTriggerSample && i < m_arrCut[0];
    const double ramp = faulted ? std::min(1.0, static_cast<double>(i - m_nTriggerSample + 1) / cycle) : 0.0;
    const double t = static_cast<double>(i - m_nTriggerSample) / m_settings.m_dRate;
    // The phasors hold peak values, while the relay channels show RMS, hence the division by the
    // square root of 2.
    const double fault = ramp * std::hypot(m_phFault.m_dRe, m_phFault.m_dIm) / std::sqrt(2.0);
    for (int ph = 0; ph < 3; ++ph) {
        const CPhasor& load = m_arrBays[0].m_arrLoad[static_cast<size_t>(ph)];
        const bool flowing = i < m_arrCut[ph];
        const double through = flowing ? std::hypot(load.m_dRe, load.m_dIm) / std::sqrt(2.0) : 0.0;
        // Phase A shows the fault current while it flows; otherwise a phase shows 1 % of its load.
        // Both fall to zero once that pole is open.
        const double diff = ph == 0 && faulted ? fault : kMismatch * through;
        out[ph] = diff;
        out[3 + ph] = through + diff / 2.0;
        // The second harmonic follows the differential current and fades with the time constant of
        // the fault's offset. It stays zero on the healthy phases and outside the fault.
        out[6 + ph] = ph == 0 && faulted ? diff * kSecondShare * std::exp(-t / m_dTau) : 0.0;
    }
}

std::int64_t CRecordGenerator::AfterTrigger(double cycles) const
{
    // Rounded up, so an event does not come earlier than asked: 0.81 cycles of 80 samples are 64.8
    // and give 65. The result is compared as a double before it is cast, and m_nSamples stands for
    // an event beyond the end of the record.
    const double at = static_cast<double>(m_nTriggerSample) +
                      std::ceil(cycles * m_settings.m_dRate / m_settings.m_nLineFreq);
    return at >= static_cast<double>(m_nSamples) ? m_nSamples : static_cast<std::int64_t>(at);
}

void CRecordGenerator::PlanBreaker()
{
    m_nOpenSample = AfterTrigger(m_dOpenCycles);
    // Each pole interrupts at the first current zero after the contacts part.
    for (int ph = 0; ph < 3; ++ph) {
        // Stays at the sample count when the pole does not interrupt within the record; a test for
        // a sample at or after the cut then fails throughout.
        m_arrCut[ph] = m_nSamples;
        if (m_nOpenSample >= m_nSamples)
            continue;
        // Opening lies at least one sample after the trigger, because a positive number of cycles
        // is rounded up, so the index is not negative.
        double previous = Bay1Current(ph, m_nOpenSample - 1);
        for (std::int64_t i = m_nOpenSample; i < m_nSamples; ++i) {
            const double current = Bay1Current(ph, i);
            // The cut is the first sample on the far side of the zero. A sample that is exactly
            // zero has no clear sign, so the one after it is taken without comparing.
            if (previous == 0.0 || (previous < 0.0) != (current < 0.0)) {
                m_arrCut[ph] = i;
                break;
            }
            previous = current;
        }
    }
    // The voltage of bay 1 goes dead with the last pole. If one pole stays closed to the end, this
    // is the sample count and the dead state does not occur.
    m_nDeadSample = std::max({m_arrCut[0], m_arrCut[1], m_arrCut[2]});
    // Taken from the planned cycles and not from the rounded sample, so the header gives the time
    // to the microsecond. It describes the parting of the contacts, before the poles clear.
    const std::int64_t openMicros =
        m_nTriggerMicros + std::llround(m_dOpenCycles * 1e6 / m_settings.m_nLineFreq);
    m_strOpenTime = TimeText(openMicros);
}

void CRecordGenerator::PlanDigitals()
{
    const std::int64_t n = m_nSamples;
    const double rate = m_settings.m_dRate;
    const double freq = m_settings.m_nLineFreq;
    // As AfterTrigger, but from a given sample. A start already at the end stays there, so a reset
    // that depends on a breaker which does not open within the record falls outside it too.
    auto later = [&](std::int64_t from, double cycles) {
        const double at = static_cast<double>(from) + std::ceil(cycles * rate / freq);
        return at >= static_cast<double>(n) ? n : static_cast<std::int64_t>(at);
    };
    const std::int64_t trip = AfterTrigger(m_dTripCycles);
    const std::int64_t tripReset = later(m_nOpenSample, 1.0);
    // Phase A carries the fault, so its pole clears the fault even if another pole is still
    // closed.
    const std::int64_t cleared = m_arrCut[0];

    m_arrDigitals.clear();
    m_arrDigitals.reserve(static_cast<size_t>(m_settings.m_nDigital));
    for (int c = 0; c < m_settings.m_nDigital; ++c) {
        const int kind = c % kDigitalKinds;
        const int bay = c / kDigitalKinds + 1;
        CDigitalPlan plan;
        plan.m_strName = std::string(kDigitalNames[kind]) + "-" + std::to_string(bay);
        // The plan describes a departure from the normal state, so for 52A the interval starting
        // at m_nOn is where the contact reads 0.
        plan.m_nNormal = kind == k52A ? 1 : 0;
        // Both ends at n make an empty interval: a channel that no case below touches keeps its
        // normal state through the record.
        plan.m_nOn = n;
        plan.m_nOff = n;
        if (bay == 1) {
            switch (kind) {
            case kTrip:
            case k79RI:
                plan.m_nOn = trip;
                plan.m_nOff = tripReset;
                break;
            case k52A:
                plan.m_nOn = m_nOpenSample;
                break;
            case k52B:
                // Follows 52A by a fifth of a cycle and, with m_nOff left at n, holds to the end
                // as 52A does.
                plan.m_nOn = later(m_nOpenSample, 0.2);
                break;
            case k21Z1:
                plan.m_nOn = AfterTrigger(0.6);
                plan.m_nOff = later(cleared, 0.5);
                break;
            case k50G:
                plan.m_nOn = AfterTrigger(0.4);
                plan.m_nOff = later(cleared, 0.25);
                break;
            case k67N:
                plan.m_nOn = AfterTrigger(0.8);
                plan.m_nOff = later(cleared, 0.5);
                break;
            case k27:
                // The bay 1 line stays dead after the trip.
                plan.m_nOn = AfterTrigger(1.0);
                break;
            default:
                break;
            }
        } else if (kind == k27) {
            // Every bay sees the bus voltage sag until bay 1 clears the fault.
            plan.m_nOn = AfterTrigger(1.0);
            // The voltage channels of these bays recover at the cleared sample, and the element
            // resets one and a half cycles later.
            plan.m_nOff = later(cleared, 1.5);
        }
        m_arrDigitals.push_back(plan);
    }
}

std::string CRecordGenerator::RateText() const
{
    const double rate = m_settings.m_dRate;
    // A whole rate is written without a decimal point. The limit keeps the cast within a 64-bit
    // integer.
    if (rate == std::floor(rate) && rate < 1e15)
        return std::to_string(static_cast<long long>(rate));
    return DecimalText(rate);
}

std::string CRecordGenerator::BuildConfig() const
{
    const CGenerateSettings& s = m_settings;
    const bool rev1999 = s.m_nRevision == 1999;
    std::string out;
    // An estimate that spares reallocations; longer text still fits, since the string grows.
    out.reserve(512 + 96 * (static_cast<size_t>(s.m_nAnalog) + static_cast<size_t>(s.m_nDigital)));
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    const std::string device = "GEN-" + std::to_string(s.m_nSeed);
    // The 1991 form ends after the device, while the 1999 form names its revision in a third
    // field.
    line(rev1999 ? s.m_strStation + "," + device + ",1999" : s.m_strStation + "," + device);
    line(std::to_string(s.m_nAnalog + s.m_nDigital) + "," + std::to_string(s.m_nAnalog) + "A," +
         std::to_string(s.m_nDigital) + "D");
    const std::string range = s.m_bBinary ? "-32767,32767" : "-99999,99999";
    const int bayAnalog = BayAnalogCount();
    for (int k = 0; k < bayAnalog; ++k) {
        const int q = k % kPerBay;
        const std::string bay = std::to_string(k / kPerBay + 1);
        const bool voltage = q >= 4;
        // A reader recovers the value as factor times count plus offset: 500 counts on IN are 500
        // * 0.002 + 0.001 = 1.001 A. BuildData inverts this with the same constants, so factor and
        // offset must be changed in both places. The ratio and the mark S for secondary values
        // belong to the 1999 form alone.
        std::string text = std::to_string(k + 1) + "," + kAnalogNames[q] + "-" + bay + "," + kAnalogPhases[q] +
                           ",Bay " + bay + "," + (voltage ? "kV" : "A") + "," +
                           DecimalText(voltage ? kVoltageA : kCurrentA) + "," + (q == 3 ? DecimalText(kNeutralB) : "0") +
                           ",0," + range;
        if (rev1999)
            text += voltage ? ",154,0.11,S" : ",1200,5,S";
        line(text);
    }
    // The relay channels continue the numbering after the bays. Their names run through phases A,
    // B and C once per group, so the remainder of q by 3 picks the phase.
    for (int k = bayAnalog; k < s.m_nAnalog; ++k) {
        const int q = k - bayAnalog;
        std::string text = std::to_string(k + 1) + "," + kRelayNames[q] + "," + kRelayPhases[q % 3] +
                           ",Differential,A," + DecimalText(kCurrentA) + ",0,0," + range;
        if (rev1999)
            text += ",1200,5,S";
        line(text);
    }
    for (int k = 0; k < s.m_nDigital; ++k) {
        const CDigitalPlan& plan = m_arrDigitals[static_cast<size_t>(k)];
        line(std::to_string(k + 1) + "," + plan.m_strName + ",,Bay " + std::to_string(k / kDigitalKinds + 1) + "," +
             std::to_string(plan.m_nNormal));
    }
    line(std::to_string(s.m_nLineFreq));
    line("1");
    // Announced by the 1 above as the single sampling rate; the second field is the number of the
    // last sample, which equals the count because numbering starts at 1.
    line(RateText() + "," + std::to_string(m_nSamples));
    line(m_strFirstTime);
    line(m_strTriggerTime);
    line(s.m_bBinary ? "BINARY" : "ASCII");
    // The factor for the time stamps, present in the 1999 form alone; 1 leaves them in
    // microseconds.
    if (rev1999)
        line("1");
    return out;
}

std::string CRecordGenerator::BuildHeader() const
{
    const CGenerateSettings& s = m_settings;
    const double cycleMs = 1000.0 / s.m_nLineFreq;
    std::string out;
    auto line = [&out](const std::string& text) {
        out += text;
        out += "\r\n";
    };
    // Serves the lines with formatted numbers. The station name has no length limit of its own, so
    // its line is joined as a string and does not pass through this buffer.
    char text[256];
    line("Ondalis synthetic record GEN-" + std::to_string(s.m_nSeed));
    line("Station: " + s.m_strStation + ", 154 kV bus, " + std::to_string(m_nBays) + " line bay(s)");
    line("Event: phase A to ground fault on the line of bay 1, fed from the bus through every bay");
    // The header counts samples from 1, as the data does, so the index is raised by one.
    line("Fault inception (trigger): " + m_strTriggerTime + ", sample number " + std::to_string(m_nTriggerSample + 1));
    std::snprintf(text, sizeof text, "Bay 1 trip: %.1f ms after inception", m_dTripCycles * cycleMs);
    line(text);
    std::snprintf(text, sizeof text, "Bay 1 breaker opening: %s, %.1f cycles after inception; poles clear at current zero",
                  m_strOpenTime.c_str(), m_dOpenCycles);
    line(text);
    std::snprintf(text, sizeof text, "Sampling: %s Hz on a %d Hz system, %lld samples (%s s), %s data",
                  RateText().c_str(), s.m_nLineFreq, static_cast<long long>(m_nSamples),
                  DecimalText(s.m_dDuration).c_str(), s.m_bBinary ? "BINARY" : "ASCII");
    line(text);
    std::snprintf(text, sizeof text, "Analog channels: %d (per bay IA IB IC IN in A, VA VB VC in kV; secondary values)",
                  s.m_nAnalog);
    line(text);
    if (s.m_bRelayLayout)
        line("Relay channels after the bays: differential Diff-Ia to Diff-Ic, restraint Rest-Ia to Rest-Ic and "
             "the differential second harmonic Rest-Ia_2nd to Rest-Ic_2nd, fundamental RMS in A");
    std::snprintf(text, sizeof text, "Digital channels: %d (per bay TRIP 52A 52B 21Z1 50G 67N 27 79RI)", s.m_nDigital);
    line(text);
    line("Current transformers 1200/5 A, voltage transformers 154/0.11 kV");
    return out;
}

std::string CRecordGenerator::BuildData() const
{
    const CGenerateSettings& s = m_settings;
    const int analog = s.m_nAnalog;
    const int bayAnalog = BayAnalogCount();
    const int digital = s.m_nDigital;
    const size_t wordBytes = static_cast<size_t>(DigitalWordBytes(digital));
    const std::int64_t n = m_nSamples;
    const std::int64_t k0 = m_nTriggerSample;
    const std::int64_t cutA = m_arrCut[0];
    const double limit = s.m_bBinary ? kBinaryLimit : kAsciiLimit;

    std::string out;
    size_t recordBytes = 0;
    if (s.m_bBinary) {
        // The binary records have a fixed size, so this fills the buffer exactly; the ASCII branch
        // reserves the longest possible lines and is trimmed at the end.
        recordBytes = 8 + 2 * static_cast<size_t>(analog) + wordBytes;
        out.resize(recordBytes * static_cast<size_t>(n));
    } else {
        out.resize(static_cast<size_t>(static_cast<double>(n) * AsciiLineBound(s, static_cast<double>(n))));
    }
    // Writing goes through raw pointers into out, so the string must not be resized before the
    // loop has finished.
    char* at = out.data();
    char* const end = out.data() + out.size();

    // Raw counts of one sample, in configuration order, and the status words.
    std::vector<std::int32_t> raw(static_cast<size_t>(analog));
    std::vector<std::uint16_t> words(static_cast<size_t>(wordBytes / 2));
    // One engine runs through the samples and, within a sample, through the bay channels. The
    // noise on a channel therefore changes with the number of channels, although the bay's planned
    // phasors do not.
    std::mt19937_64 noise(MixSeed(s.m_nSeed, 1));
    const double invCurrent = 1.0 / kCurrentA;
    const double invVoltage = 1.0 / kVoltageA;

    for (std::int64_t i = 0; i < n; ++i) {
        const CPhasor p = Angle(i);
        const bool faulted = i >= k0 && i < cutA;
        // Worked out once per sample and shared by the bays, so that what the others feed in stays
        // in step with what bay 1 carries.
        const double fault = faulted ? FaultCurrent(i, p) : 0.0;
        for (int j = 0; j < m_nBays; ++j) {
            const CBay& bay = m_arrBays[static_cast<size_t>(j)];
            double value[kPerBay];
            double residual = 0.0;
            for (int ph = 0; ph < 3; ++ph) {
                const CPhasor& load = bay.m_arrLoad[ph];
                double current = load.m_dRe * p.m_dIm + load.m_dIm * p.m_dRe;
                // In bay 1 the cut comes first, so an open pole carries neither load nor fault.
                // The other bays feed the fault, so their share enters with the opposite sign and
                // their load flows on after the cut.
                if (j == 0) {
                    if (i >= m_arrCut[ph])
                        current = 0.0;
                    else if (ph == 0)
                        current += fault;
                } else if (ph == 0) {
                    current -= bay.m_dInfeed * fault;
                }
                value[ph] = current;
                residual += current;
            }
            // The nearly balanced loads almost cancel in this sum, so the residual stays small
            // until the fault adds to one phase.
            value[3] = residual;
            // Bay 1 sees its own line, dead once all poles are open; the others see the bus.
            const bool sagging = j == 0 ? i >= k0 && i < m_nDeadSample : faulted;
            const bool dead = j == 0 && i >= m_nDeadSample;
            for (int ph = 0; ph < 3; ++ph) {
                const CPhasor& v = sagging ? bay.m_arrVoltFault[ph] : bay.m_arrVoltPre[ph];
                value[4 + ph] = dead ? 0.0 : v.m_dRe * p.m_dIm + v.m_dIm * p.m_dRe;
            }
            const int first = j * kPerBay;
            // The last bay is worked out in full but stored only as far as its channels go: with
            // 10 channels, bay 2 starts at index 7 and keeps 3.
            const int count = std::min(kPerBay, bayAnalog - first);
            for (int q = 0; q < count; ++q) {
                // Drawn before the kind of channel is looked at, so currents and voltages use up
                // the sequence alike.
                const std::uint64_t bits = noise();
                // Triangular noise from two 32-bit halves: up to 1.5 counts on currents, 2.5 on voltages.
                const double jitter = (static_cast<double>(bits & 0xFFFFFFFFu) + static_cast<double>(bits >> 32)) *
                                          0x1.0p-32 - 1.0;
                double counts = q < 4 ? (value[q] - (q == 3 ? kNeutralB : 0.0)) * invCurrent + 1.5 * jitter
                                      : value[q] * invVoltage + 2.5 * jitter;
                // Clamped before the conversion, so the count fits the 16-bit field in binary and
                // the six characters allowed for in ASCII.
                counts = std::clamp(std::round(counts), -limit, limit);
                raw[static_cast<size_t>(first + q)] = static_cast<std::int32_t>(counts);
            }
        }
        if (bayAnalog < analog) {
            double relay[kRelayChannels];
            RelayValues(i, relay);
            // These are scaled like the phase currents but get no noise.
            for (int q = 0; q < kRelayChannels; ++q)
                raw[static_cast<size_t>(bayAnalog + q)] = static_cast<std::int32_t>(
                    std::clamp(std::round(relay[q] / kCurrentA), -limit, limit));
        }
        // The words are reused from sample to sample and bits are only ever set below, so without
        // this a channel would stay at 1 after its first active sample.
        std::fill(words.begin(), words.end(), std::uint16_t{0});
        for (int c = 0; c < digital; ++c) {
            const CDigitalPlan& plan = m_arrDigitals[static_cast<size_t>(c)];
            // The interval includes m_nOn and excludes m_nOff. Within it the exclusive or flips
            // the normal state: 52A goes from 1 to 0, the other kinds from 0 to 1.
            const int state = plan.m_nNormal ^ (i >= plan.m_nOn && i < plan.m_nOff ? 1 : 0);
            // The first channel takes the lowest bit of the first word; index 17 is bit 1 of the
            // second.
            if (state != 0)
                words[static_cast<size_t>(c / 16)] |= static_cast<std::uint16_t>(1u << (c % 16));
        }
        // Computed from the index and not by adding up steps, so rounding does not accumulate: at
        // 4800 Hz the first stamps are 0, 208, 417 and 625.
        const std::uint32_t stamp = static_cast<std::uint32_t>(std::llround(static_cast<double>(i) * 1e6 / s.m_dRate));

        if (s.m_bBinary) {
            PutU32(at, static_cast<std::uint32_t>(i + 1));
            PutU32(at + 4, stamp);
            at += 8;
            for (int q = 0; q < analog; ++q) {
                // Goes through int16_t so that a negative count keeps its two's complement
                // pattern: -1 is stored as FF FF.
                PutU16(at, static_cast<std::uint16_t>(static_cast<std::int16_t>(raw[static_cast<size_t>(q)])));
                at += 2;
            }
            for (const std::uint16_t w : words) {
                PutU16(at, w);
                at += 2;
            }
        } else {
            // The buffer was sized by AsciiLineBound, so there is room for each field and just the
            // end pointer of the result is used.
            at = std::to_chars(at, end, i + 1).ptr;
            *at++ = ',';
            at = std::to_chars(at, end, stamp).ptr;
            for (int q = 0; q < analog; ++q) {
                *at++ = ',';
                at = std::to_chars(at, end, raw[static_cast<size_t>(q)]).ptr;
            }
            // Read back from the packed words, so both formats write the same digital states.
            for (int c = 0; c < digital; ++c) {
                *at++ = ',';
                *at++ = (words[static_cast<size_t>(c / 16)] >> (c % 16)) & 1u ? '1' : '0';
            }
            *at++ = '\r';
            *at++ = '\n';
        }
    }
    // Cuts the unused room of the ASCII estimate; in binary the length is already exact.
    out.resize(static_cast<size_t>(at - out.data()));
    return out;
}

bool CRecordGenerator::WriteFiles(const std::string& base) const
{
    // Stops at the first file that fails and leaves those already written in place. Each content
    // is built just before it is written, so the large data text does not exist until the
    // configuration is on disk.
    return WriteBytes(base + ".cfg", BuildConfig()) && WriteBytes(base + ".dat", BuildData()) &&
           WriteBytes(base + ".hdr", BuildHeader());
}
