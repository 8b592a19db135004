/*
 * Checks the synthetic COMTRADE record generator and its command line from the outside. Settings
 * are built by small helpers and handed to CRecordGenerator, whose configuration text goes through
 * CComtradeAssay, the project's reader, while the data bytes go through a separate decoder written
 * here, so that an error in the generator cannot hide behind its own code. The decoded samples are
 * then measured (rms, harmonics, first change of a contact) around the trigger sample and compared
 * with the expected fault sequence. The command tests run the generate command in this process and
 * compare the files it writes with what a generator of the expected settings builds. That
 * comparison holds only because equal settings give equal bytes, which the first test checks.
 */
#include "cli/CommandLine.h"
#include "cli/GenerateCommand.h"
#include "cli/RecordGenerator.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Sets the eight values that the tests vary; the station name and the relay layout flag keep the
// defaults of CGenerateSettings. The argument order matters, because several neighbouring
// parameters are numbers that convert into each other silently.
CGenerateSettings Settings(int revision, bool binary, int analog, int digital, double rate, int freq, double duration,
                           std::uint64_t seed = 1)
{
    CGenerateSettings s;
    s.m_nRevision = revision;
    s.m_bBinary = binary;
    s.m_nAnalog = analog;
    s.m_nDigital = digital;
    s.m_dRate = rate;
    s.m_nLineFreq = freq;
    s.m_dDuration = duration;
    s.m_nSeed = seed;
    return s;
}

// Takes the settings by value and returns the changed copy, so calls can be nested around
// Settings() inside a table of cases.
CGenerateSettings Station(CGenerateSettings s, const std::string& station)
{
    s.m_strStation = station;
    return s;
}

// Sets only the layout flag and the station. The analog count is left as the caller gave it, so a
// caller that wants an accepted record has to pass 21 itself: 12 bay channels and 9 relay
// channels.
CGenerateSettings Relay(CGenerateSettings s, const std::string& station)
{
    s.m_bRelayLayout = true;
    return Station(s, station);
}

// `ondalis-cli generate` with args, run in this process.
int RunGenerate(const std::vector<std::string>& args)
{
    // A new command line for each call, so options parsed for one case cannot carry over into the
    // next.
    CCommandLine line;
    AddGenerateCommand(line);
    std::vector<std::string> words = {"generate"};
    words.insert(words.end(), args.begin(), args.end());
    return line.Run(words);
}

// Loads configuration text with the project's parser; the code of LoadConfig.
int LoadConfig(CComtradeAssay& record, const std::string& text)
{
    // The text is written to a temporary folder because the parser reads from a CFile. dir is
    // declared before file and is therefore destroyed after it.
    CTempDir dir;
    CFile file;
    // -100 marks a file that could not be opened, so a failure of the test's own setup can be told
    // from a code of the parser; the tests expect 0 on success.
    if (!file.Open(dir.Write("gen.cfg", text)))
        return -100;
    record.Reset();
    return record.LoadConfig(file);
}

// Lines of a CR LF text; false when a line feed or carriage return stands alone or the last line is open.
bool SplitCrLf(const std::string& text, std::vector<std::string>& lines)
{
    // On a false return, lines holds what was split up to the fault. For example "a\r\nb\r\n"
    // gives a and b with true, while "a\r\nb" gives only a with false. An empty text has no lines
    // and returns true.
    lines.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t cr = text.find("\r\n", start);
        if (cr == std::string::npos)
            return false;
        const std::string line = text.substr(start, cr - start);
        // The search above stops at the first CR LF pair, so a lone line feed or carriage return
        // in front of it ends up inside the line. For "\r\r\n" the line is a single carriage
        // return and is refused here.
        if (line.find_first_of("\r\n") != std::string::npos)
            return false;
        lines.push_back(line);
        start = cr + 2;
    }
    return true;
}

// Splits at each comma without any quoting. Empty fields are kept, so "a,,b" gives three fields,
// and an empty line gives one empty field, because the result starts with one string in it.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out(1);
    for (const char c : line) {
        if (c == ',')
            out.emplace_back();
        else
            out.back().push_back(c);
    }
    return out;
}

// Samples of a data file, decoded by the rules of the format rather than by the generator's code.
struct CDecoded {
    // Numbers and stamps are unsigned 32-bit values in the file. Holding them in 64 signed bits
    // keeps the full range and lets them be compared with signed sample indices.
    std::vector<std::int64_t> m_arrNumber;
    std::vector<std::int64_t> m_arrStamp;
    std::vector<std::vector<int>> m_arrAnalog;   // [channel][sample]
    std::vector<std::vector<int>> m_arrDigital;  // [channel][sample]
};

// Reads four bytes with the lowest first, whatever the byte order of the machine. The bytes are
// widened to unsigned before the shift, so a top byte of 128 or more does not run into a sign bit.
std::uint32_t U32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Cuts the data into records of fixed size and sorts the values by channel. The channel counts
// come from the caller, since the binary data does not state them; a wrong count shifts the fields
// of the records after the first.
CDecoded DecodeBinary(const std::string& dat, int analog, int digital)
{
    // Status channels are packed 16 to a word, rounded up: 0 channels need no word, 16 need one
    // and 17 need two.
    const size_t words = static_cast<size_t>((digital + 15) / 16);
    // Four bytes of sample number, four of time stamp, two for an analog value and two for a
    // status word. With 3 analog and 17 status channels that is 8 + 6 + 4 = 18 bytes.
    const size_t size = 8 + 2 * static_cast<size_t>(analog) + 2 * words;
    CDecoded d;
    d.m_arrAnalog.resize(static_cast<size_t>(analog));
    d.m_arrDigital.resize(static_cast<size_t>(digital));
    // An incomplete record at the end is dropped without a message, so callers also compare the
    // number of samples with the expected count.
    for (size_t at = 0; at + size <= dat.size(); at += size) {
        const auto* p = reinterpret_cast<const unsigned char*>(dat.data() + at);
        d.m_arrNumber.push_back(U32(p));
        d.m_arrStamp.push_back(U32(p + 4));
        for (int k = 0; k < analog; ++k) {
            // The two bytes are joined as an unsigned value first and only then read as signed:
            // the bytes FE FF give 0xFFFE, which becomes -2.
            const auto v = static_cast<std::uint16_t>(p[8 + 2 * k] | p[9 + 2 * k] << 8);
            d.m_arrAnalog[static_cast<size_t>(k)].push_back(static_cast<std::int16_t>(v));
        }
        const unsigned char* w = p + 8 + 2 * analog;
        for (int k = 0; k < digital; ++k) {
            // Channel k sits in bit k % 16 of word k / 16, counted from the lowest bit. The 18th
            // channel, k = 17, is therefore bit 1 of the second word.
            const int word = w[2 * (k / 16)] | w[2 * (k / 16) + 1] << 8;
            d.m_arrDigital[static_cast<size_t>(k)].push_back((word >> (k % 16)) & 1);
        }
    }
    return d;
}

// Accepts a field only when it is a decimal integer from its first to its last character.
// from_chars skips no blanks and takes no plus sign, and the check of r.ptr refuses a number with
// something after it, such as "12x". A value too large for 64 bits is refused through r.ec.
bool ToInt(const std::string& field, std::int64_t& value)
{
    const char* end = field.data() + field.size();
    const auto r = std::from_chars(field.data(), end, value);
    return !field.empty() && r.ec == std::errc() && r.ptr == end;
}

// Root mean square of count samples after scaling the raw numbers with a and b. The range is not
// checked against the size of raw, and count must be above 0. Over one whole cycle the result for
// a sine does not depend on where in the wave the window starts.
double Rms(const std::vector<int>& raw, std::int64_t first, std::int64_t count, double a, double b)
{
    double sum = 0.0;
    for (std::int64_t i = first; i < first + count; ++i) {
        const double v = a * raw[static_cast<size_t>(i)] + b;
        sum += v * v;
    }
    return std::sqrt(sum / static_cast<double>(count));
}

// Index of the first sample from position from onwards that has the given value, or -1 when there
// is none. Comparing a search from 0 with a search from a later sample is how the tests show that
// nothing happened earlier.
std::int64_t FirstAtOrAfter(const std::vector<int>& states, std::int64_t from, int value)
{
    for (std::int64_t i = from; i < static_cast<std::int64_t>(states.size()); ++i)
        if (states[static_cast<size_t>(i)] == value)
            return i;
    return -1;
}

// The seven quantities of a bay in channel order. Channel k, counted from 0, is named from entry k
// % 7 and bay k / 7 + 1, so k = 9 is IC-2. Entries 4 to 6 are the voltages.
const char* const kQuantity[] = {"IA", "IB", "IC", "IN", "VA", "VB", "VC"};

}  // namespace

TEST(RecordGenerator, SameSeedGivesTheSameBytesAndAnotherSeedOtherData)
{
    // Nine analog channels reach into a second bay and 17 status channels into a second status
    // word, so the comparison covers more than the first bay and word. The differing seed is only
    // required to change the data.
    for (const bool binary : {true, false}) {
        const CRecordGenerator a(Settings(1999, binary, 9, 17, 1920, 60, 0.25, 42));
        const CRecordGenerator b(Settings(1999, binary, 9, 17, 1920, 60, 0.25, 42));
        const CRecordGenerator other(Settings(1999, binary, 9, 17, 1920, 60, 0.25, 43));
        EXPECT_EQ(a.BuildConfig(), b.BuildConfig()) << binary;
        EXPECT_EQ(a.BuildData(), b.BuildData()) << binary;
        EXPECT_EQ(a.BuildHeader(), b.BuildHeader()) << binary;
        // Building twice from one generator must not move any hidden state either.
        EXPECT_EQ(a.BuildData(), a.BuildData()) << binary;
        EXPECT_NE(a.BuildData(), other.BuildData()) << binary;
    }
}

TEST(RecordGenerator, ConfigurationLoadsInTheProjectReader)
{
    struct Case {
        int revision;
        bool binary;
        int analog;
        int digital;
        double rate;
        int freq;
        double duration;
        bool rateOnCycle;  // rate a multiple of the line frequency, as the reader counts the trigger sample
    };
    // The cases mix revisions, file types and channel counts that end inside a bay. The last two
    // have no whole number of samples per cycle: 1000.5 / 50 is 20.01, and 7 samples per second
    // lie below the line frequency of 60.
    const Case cases[] = {
        {1999, true, 8, 8, 1920, 60, 1.0, true},
        {1991, true, 1, 0, 1200, 60, 0.5, true},
        {1999, false, 7, 17, 4000, 50, 0.3, true},
        {1991, false, 15, 3, 2400, 50, 0.25, true},
        {1999, true, 64, 64, 10000, 50, 20.0, true},
        {1999, false, 3, 1, 1000.5, 50, 0.2, false},
        {1991, true, 2, 2, 7, 60, 3.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.revision) + (c.binary ? " binary " : " ascii ") + std::to_string(c.analog) +
                     "A " + std::to_string(c.digital) + "D " + std::to_string(c.rate));
        const CRecordGenerator gen(Settings(c.revision, c.binary, c.analog, c.digital, c.rate, c.freq, c.duration));
        const std::string cfg = gen.BuildConfig();
        const bool rev1999 = c.revision == 1999;

        std::vector<std::string> lines;
        ASSERT_TRUE(SplitCrLf(cfg, lines));
        // Two lines stand before the channels and six after them: line frequency, number of rates,
        // the rate line, two times and the file type. Revision 1999 adds the time multiplier. The
        // first case thus has 8 + 8 + 8 + 1 = 25 lines.
        ASSERT_EQ(lines.size(), static_cast<size_t>(8 + c.analog + c.digital + (rev1999 ? 1 : 0)));
        // Outside the line ends only printable ASCII is allowed.
        for (const char ch : cfg)
            ASSERT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << static_cast<int>(ch);
        // Names and numbers must not be padded with blanks next to a comma.
        EXPECT_EQ(cfg.find(" ,"), std::string::npos);
        EXPECT_EQ(cfg.find(", "), std::string::npos);
        // The revision year is a third field that only the 1999 form has. A first line of two
        // fields must still be read back as 1991 further down.
        EXPECT_EQ(Fields(lines[0]).size(), rev1999 ? 3u : 2u);
        for (int k = 0; k < c.analog; ++k)
            EXPECT_EQ(Fields(lines[static_cast<size_t>(2 + k)]).size(), rev1999 ? 13u : 10u) << k;
        // Status lines carry five fields in both revisions, unlike the analog lines, which grow
        // from 10 to 13.
        for (int k = 0; k < c.digital; ++k)
            EXPECT_EQ(Fields(lines[static_cast<size_t>(2 + c.analog + k)]).size(), 5u) << k;
        EXPECT_EQ(lines[static_cast<size_t>(7 + c.analog + c.digital)], c.binary ? "BINARY" : "ASCII");
        if (rev1999) {
            EXPECT_EQ(lines.back(), "1");
        }
        const std::string rateField = Fields(lines[static_cast<size_t>(4 + c.analog + c.digital)])[0];
        // A decimal point appears only when the rate has a fraction: 1000.5 needs one, 1920 must
        // be written without.
        EXPECT_EQ(rateField.find('.') != std::string::npos, c.rate != std::floor(c.rate)) << rateField;

        CComtradeAssay record;
        ASSERT_EQ(LoadConfig(record, cfg), 0);
        EXPECT_EQ(record.m_strRevYear, std::to_string(c.revision));
        EXPECT_EQ(record.m_nAnalogCh, c.analog);
        EXPECT_EQ(record.m_nDigitalCh, c.digital);
        EXPECT_EQ(record.m_nTotalCh, c.analog + c.digital);
        EXPECT_EQ(record.m_nLineFreq, c.freq);
        EXPECT_EQ(record.m_nRates, 1);
        EXPECT_DOUBLE_EQ(record.m_dSampRate, c.rate);
        // The count is rounded to the nearest sample: 0.2 s at 1000.5 samples per second is 200.1
        // and gives 200.
        EXPECT_EQ(record.m_nEndSamp, std::llround(c.duration * c.rate));
        EXPECT_EQ(record.m_nEndSamp, gen.GetSampleCount());
        EXPECT_EQ(record.m_nFileType, c.binary ? 2 : 1);
        // A 1991 configuration has no multiplier line, and the reader then reports 0.
        EXPECT_DOUBLE_EQ(record.m_dTimeMult, rev1999 ? 1.0 : 0.0);

        // The trigger lies on a sample about a fifth into the record, and its time says so.
        const std::int64_t n = gen.GetSampleCount();
        const std::int64_t trigger = gen.GetTriggerSample();
        // With 1920 samples the trigger is allowed within 97 samples of sample 384. The extra 1
        // leaves room for integer division in short records such as the one of 21 samples.
        EXPECT_LE(std::llabs(trigger - n / 5), n / 20 + 1);
        EXPECT_NEAR(record.GetTriggerOffset(), static_cast<double>(trigger) / c.rate, 1.01e-6);
        // The written time must not fall before the trigger sample. Sample 385 at 1920 per second
        // lies at 0.2005208 s; cut to 0.200520 it would be 384.9984 samples, and a reader that
        // truncates would land on 384. Written as 0.200521 it stays at 385.
        EXPECT_GE(record.GetTriggerOffset() * c.rate, static_cast<double>(trigger) - 1e-6);
        if (c.rateOnCycle) {
            EXPECT_EQ(record.m_nTriggerSample, trigger);
        }

        // One group per analog channel (the prefixes differ), the status group and the trigger window.
        EXPECT_EQ(record.Groups().GetCount(), 1 + c.analog + (c.digital > 0 ? 1 : 0));
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        ASSERT_EQ(analog.size(), static_cast<size_t>(c.analog));
        for (int k = 0; k < c.analog; ++k) {
            const CAnalogObj& ch = *analog[static_cast<size_t>(k)];
            const bool voltage = k % 7 >= 4;
            EXPECT_EQ(ch.GetName(), std::string(kQuantity[k % 7]) + "-" + std::to_string(k / 7 + 1));
            EXPECT_EQ(ch.GetUnit(), voltage ? "kV" : "A");
            EXPECT_EQ(ch.GetType(), voltage ? kKindVoltage : kKindCurrent) << ch.GetName();
            EXPECT_EQ(ch.GetIndex(), k + 1);
            // The limits are symmetrical, so the binary range leaves out -32768.
            EXPECT_EQ(ch.GetMax(), c.binary ? 32767 : 99999);
            EXPECT_EQ(ch.GetMin(), -ch.GetMax());
            EXPECT_GT(ch.GetA(), 0.0);
            EXPECT_EQ(ch.GetPS(), "S");
            // The ratio is compared only for 1999, because the ten-field analog line of 1991 has
            // no primary and secondary values.
            if (rev1999) {
                EXPECT_NEAR(ch.GetPrimary() / ch.GetSecondary(), voltage ? 1400.0 : 240.0, 1e-9) << ch.GetName();
            }
        }
        const std::vector<CDigitalObj*> digital = record.DigitalChannels();
        ASSERT_EQ(digital.size(), static_cast<size_t>(c.digital));
        for (int k = 0; k < c.digital; ++k) {
            const CDigitalObj& ch = *digital[static_cast<size_t>(k)];
            EXPECT_EQ(ch.GetIndex(), k + 1);
            // The breaker closed contact is the one that is normally made.
            const bool closedContact = ch.GetName().rfind("52A-", 0) == 0;
            EXPECT_EQ(ch.GetNormalState(), closedContact ? 1 : 0) << ch.GetName();
        }
    }
}

TEST(RecordGenerator, RelayLayoutAddsTheDifferentialRelaysChannels)
{
    for (const int revision : {1991, 1999}) {
        SCOPED_TRACE(revision);
        // Same seed, rate and duration in both records, with 12 channels against 12 + 9. This lets
        // the bay channels be compared sample by sample later on.
        const CRecordGenerator plain(Settings(revision, true, 12, 4, 1920, 60, 0.5, 3));
        const CRecordGenerator relay(Relay(Settings(revision, true, 21, 4, 1920, 60, 0.5, 3), "M-ARC R7100"));
        std::vector<std::string> lines;
        ASSERT_TRUE(SplitCrLf(relay.BuildConfig(), lines));
        EXPECT_EQ(Fields(lines[0])[0], "M-ARC R7100");
        ASSERT_TRUE(SplitCrLf(plain.BuildConfig(), lines));
        EXPECT_EQ(Fields(lines[0])[0], "Ondalis synthetic");

        CComtradeAssay record;
        ASSERT_EQ(LoadConfig(record, relay.BuildConfig()), 0);
        EXPECT_EQ(record.m_strStationName, "M-ARC R7100");
        ASSERT_EQ(record.m_nAnalogCh, 21);
        // The bays' twelve groups of one channel, then the relay's two.
        std::vector<std::string> groups;
        std::vector<int> sizes;
        // The filter leaves out the status group, although the record has four status channels, so
        // the count of 14 below is made up of analog groups only.
        record.ForEachGroup(EGroupFilter::Analog, [&](CObjGroup& group) {
            groups.push_back(group.m_strName);
            sizes.push_back(group.m_lstObjects.GetCount());
        });
        ASSERT_EQ(groups.size(), 14u);
        EXPECT_EQ(groups[0], "IA(Current)");
        EXPECT_EQ(groups[11], "VA(Voltage)");
        EXPECT_EQ(groups[12], "Diff(Current)");
        EXPECT_EQ(groups[13], "Rest(Current)");
        EXPECT_EQ(sizes[12], 3);
        EXPECT_EQ(sizes[13], 6);
        const std::vector<CAnalogObj*> channels = record.AnalogChannels();
        const char* const relayNames[] = {
            "Diff-Ia", "Diff-Ib",     "Diff-Ic",     "Rest-Ia",     "Rest-Ib",
            "Rest-Ic", "Rest-Ia_2nd", "Rest-Ib_2nd", "Rest-Ic_2nd",
        };
        for (int q = 0; q < 9; ++q) {
            EXPECT_EQ(channels[static_cast<size_t>(12 + q)]->GetName(), relayNames[q]);
            EXPECT_EQ(channels[static_cast<size_t>(12 + q)]->GetUnit(), "A");
            EXPECT_EQ(channels[static_cast<size_t>(12 + q)]->GetType(), kKindCurrent);
        }

        // The bays' channels are those of the twelve-channel record of the same seed.
        const CDecoded p = DecodeBinary(plain.BuildData(), 12, 4);
        const CDecoded d = DecodeBinary(relay.BuildData(), 21, 4);
        ASSERT_EQ(d.m_arrNumber.size(), p.m_arrNumber.size());
        // Adding the relay's channels must not disturb the values drawn for the bays, for instance
        // by using up random numbers in between.
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(d.m_arrAnalog[static_cast<size_t>(k)], p.m_arrAnalog[static_cast<size_t>(k)]) << k;
        EXPECT_EQ(d.m_arrDigital, p.m_arrDigital);

        // Phase A carries the fault as differential current with a falling second harmonic; the
        // restraint follows the load; once the breaker is open every relay quantity is 0.
        auto at = [&d](int q, std::int64_t i) {
            return d.m_arrAnalog[static_cast<size_t>(12 + q)][static_cast<size_t>(i)];
        };
        // 1920 samples per second at 60 Hz make 32 samples per cycle.
        const std::int64_t cycle = 32;
        const std::int64_t t = relay.GetTriggerSample();
        // Single samples are compared here, not rms values over a cycle, so the relay channels
        // have to hold magnitudes; a sine would pass or fail by its phase at that instant.
        EXPECT_LT(at(0, t - cycle), 0.05 * at(3, t - cycle));
        EXPECT_GT(at(3, t - cycle), 0);
        EXPECT_EQ(at(6, t - cycle), 0);
        EXPECT_GT(at(0, t + 2 * cycle), 5 * at(3, t - cycle));
        EXPECT_GT(at(3, t + 2 * cycle), at(0, t + 2 * cycle) / 2);
        EXPECT_GT(at(6, t + cycle), at(6, t + 3 * cycle));
        EXPECT_GT(at(6, t + 3 * cycle), 0);
        // The second harmonic is at most a fifth of the differential current; the added 1 allows
        // for rounding to whole counts.
        EXPECT_LE(at(6, t + cycle), 0.2 * at(0, t + cycle) + 1);
        // Phases B and C carry no second harmonic at any time. ASSERT ends the test at the first
        // deviation instead of reporting the whole record.
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(d.m_arrNumber.size()); ++i) {
            ASSERT_EQ(at(7, i), 0) << i;
            ASSERT_EQ(at(8, i), 0) << i;
        }
        // Two cycles after the breaker opens leave time for the quantities to run out before they
        // must be exactly 0.
        const std::int64_t open = relay.GetBreakerOpenSample() + 2 * cycle;
        for (int q = 0; q < 9; ++q)
            EXPECT_EQ(at(q, open), 0) << q;
        EXPECT_NE(relay.BuildHeader().find("Station: M-ARC R7100,"), std::string::npos);
        EXPECT_NE(relay.BuildHeader().find("Rest-Ia_2nd"), std::string::npos);
        EXPECT_EQ(plain.BuildHeader().find("Rest-Ia_2nd"), std::string::npos);
    }
}

TEST(RecordGenerator, BinaryRecordSizeFollowsTheStatusWords)
{
    struct Case {
        int digital;
        int wordBytes;
    };
    // The counts lie on both sides of a word boundary: 16 channels still fit one word, 17 need a
    // second. For 17 the whole file is 120 * (8 + 6 + 4) = 2160 bytes.
    const Case cases[] = {{0, 0}, {1, 2}, {16, 2}, {17, 4}, {33, 6}};
    for (const Case& c : cases) {
        const CRecordGenerator gen(Settings(1999, true, 3, c.digital, 1200, 60, 0.1));
        const std::string dat = gen.BuildData();
        ASSERT_EQ(gen.GetSampleCount(), 120);
        EXPECT_EQ(dat.size(), static_cast<size_t>(120 * (8 + 2 * 3 + c.wordBytes))) << c.digital;
        // Sample numbers from 1 and time stamps in microseconds, rounded.
        const CDecoded d = DecodeBinary(dat, 3, c.digital);
        ASSERT_EQ(d.m_arrNumber.size(), 120u);
        // The rate of 1200 makes the rounding visible. The third sample lies at 1666.67
        // microseconds and must be stamped 1667, while truncation would give 1666.
        for (std::int64_t i = 0; i < 120; ++i) {
            EXPECT_EQ(d.m_arrNumber[static_cast<size_t>(i)], i + 1);
            EXPECT_EQ(d.m_arrStamp[static_cast<size_t>(i)], std::llround(static_cast<double>(i) * 1e6 / 1200.0));
        }
    }
}

TEST(RecordGenerator, FaultIsVisibleInTheBinaryData)
{
    for (const int freq : {50, 60}) {
        SCOPED_TRACE(freq);
        // Tying the rate to the line frequency gives 32 samples per cycle at both 50 and 60 Hz, so
        // the same sample offsets serve for both.
        const double rate = 32.0 * freq;
        const int analogCount = 14;
        const int digitalCount = 24;
        for (const std::uint64_t seed : {1u, 2u, 77u}) {
            SCOPED_TRACE(seed);
            const CRecordGenerator gen(Settings(1999, true, analogCount, digitalCount, rate, freq, 0.6, seed));
            CComtradeAssay record;
            ASSERT_EQ(LoadConfig(record, gen.BuildConfig()), 0);
            const std::vector<CAnalogObj*> channels = record.AnalogChannels();
            const std::vector<CDigitalObj*> status = record.DigitalChannels();
            const CDecoded d = DecodeBinary(gen.BuildData(), analogCount, digitalCount);
            const std::int64_t n = record.m_nEndSamp;
            ASSERT_EQ(static_cast<std::int64_t>(d.m_arrNumber.size()), n);
            const std::int64_t cycle = 32;
            const std::int64_t t = record.m_nTriggerSample;
            // ASSERT and not EXPECT, since the windows below start a cycle before the trigger and
            // run several cycles past it, and Rms indexes the samples without a check.
            ASSERT_GE(t, 2 * cycle);
            ASSERT_LT(t + 8 * cycle, n);

            // Rms over one cycle of channel k from sample first, scaled with the a and b that the
            // reader took from the configuration. This ties the two files together: a scale that
            // does not fit the data shows up in the limits below.
            auto rms = [&](int k, std::int64_t first) {
                const CAnalogObj& ch = *channels[static_cast<size_t>(k)];
                return Rms(d.m_arrAnalog[static_cast<size_t>(k)], first, cycle, ch.GetA(), ch.GetB());
            };
            // The scaled values are secondary ones; multiplied by this ratio they become primary
            // amperes or kilovolts.
            auto ratio = [&](int k) { return channels[static_cast<size_t>(k)]->GetPrimary() /
                                             channels[static_cast<size_t>(k)]->GetSecondary(); };
            // Channel indices from 0, seven to a bay: bay 1 starts at 0 and bay 2 at 7, and the
            // phase A voltage is four places after the start of its bay.
            const int ia1 = 0, in1 = 3, va1 = 4, ia2 = 7, va2 = 11;

            // Before the fault: a balanced 154 kV system carrying a few hundred amperes.
            const double iaBefore = rms(ia1, t - cycle);
            EXPECT_GT(iaBefore * ratio(ia1), 100.0);
            EXPECT_LT(iaBefore * ratio(ia1), 1000.0);
            // The phase voltage of a 154 kV system is 154 / 1.732 = 88.9 kV, so values from about
            // 84 to 94 pass.
            EXPECT_NEAR(rms(va1, t - cycle) * ratio(va1), 154.0 / std::sqrt(3.0), 5.0);
            // The currents of a balanced load cancel in the residual, which leaves only a small
            // remainder.
            EXPECT_LT(rms(in1, t - cycle), 0.1 * iaBefore);
            // The line frequency: rising zero crossings of VA-1 before the trigger.
            int rising = 0;
            const std::vector<int>& va = d.m_arrAnalog[static_cast<size_t>(va1)];
            // A step from below 0 to 0 or above counts once, even when a sample is exactly 0. A
            // trigger at sample 192 should give 192 / 32 = 6 crossings; one more or less is
            // allowed, because the wave may start at any phase.
            for (std::int64_t i = 1; i < t; ++i)
                rising += va[static_cast<size_t>(i - 1)] < 0 && va[static_cast<size_t>(i)] >= 0 ? 1 : 0;
            EXPECT_NEAR(rising, static_cast<double>(t) / cycle, 1.0);

            // During the fault: phase A current several times the load, carried by the residual too,
            // and the phase A voltage sagging.
            const double iaFault = rms(ia1, t);
            EXPECT_GT(iaFault, 6.0 * iaBefore);
            EXPECT_GT(rms(ia1, t + 2 * cycle), 6.0 * iaBefore);
            EXPECT_GT(rms(in1, t + cycle), 5.0 * iaBefore);
            const double sag = rms(va1, t + cycle) / rms(va1, t - cycle);
            EXPECT_GT(sag, 0.15);
            EXPECT_LT(sag, 0.5);
            // The neighbouring bay sees the same bus sag.
            EXPECT_LT(rms(va2, t + cycle), 0.5 * rms(va2, t - cycle));

            // Status: TRIP-1 (bit 0) picks up about a cycle after the fault, 52A-1 (bit 1) drops
            // 4 to 6 cycles after it and 52B-1 (bit 2) follows; the trip resets once the breaker is open.
            ASSERT_EQ(status[0]->GetName(), "TRIP-1");
            ASSERT_EQ(status[1]->GetName(), "52A-1");
            ASSERT_EQ(status[2]->GetName(), "52B-1");
            const std::vector<int>& trip = d.m_arrDigital[0];
            const std::vector<int>& closed = d.m_arrDigital[1];
            const std::vector<int>& open = d.m_arrDigital[2];
            // Equal results mean that no trip came before the trigger. Had the contact been 1
            // earlier, the search from 0 would return a smaller index. If it never picked up, both
            // would be -1 and the limits on tripAt would fail.
            EXPECT_EQ(FirstAtOrAfter(trip, 0, 1), FirstAtOrAfter(trip, t, 1));
            const std::int64_t tripAt = FirstAtOrAfter(trip, t, 1);
            EXPECT_GE(tripAt, t + cycle / 2);
            EXPECT_LE(tripAt, t + 3 * cycle / 2);
            EXPECT_EQ(FirstAtOrAfter(closed, 0, 0), FirstAtOrAfter(closed, t, 0));
            const std::int64_t openAt = FirstAtOrAfter(closed, 0, 0);
            EXPECT_GE(openAt, t + 4 * cycle);
            EXPECT_LE(openAt, t + 6 * cycle + 1);
            // Once open, the breaker stays open to the end of the record; there is no reclosing.
            EXPECT_EQ(FirstAtOrAfter(closed, openAt, 1), -1);
            EXPECT_EQ(FirstAtOrAfter(open, 0, 1), FirstAtOrAfter(open, openAt, 1));
            EXPECT_EQ(FirstAtOrAfter(open, FirstAtOrAfter(open, 0, 1), 0), -1);
            const std::int64_t tripReset = FirstAtOrAfter(trip, tripAt, 0);
            EXPECT_GT(tripReset, openAt);
            EXPECT_EQ(FirstAtOrAfter(trip, tripReset, 1), -1);

            // After the breaker has opened no current flows in bay 1, while bay 2 is back to its load.
            const std::int64_t after = openAt + 2 * cycle;
            // Indices 0 to 3 are the three phase currents and the residual of bay 1. The limit is
            // relative to the fault current, so a small remainder is accepted.
            for (int k = 0; k < 4; ++k)
                EXPECT_LT(rms(k, after), 0.01 * iaFault) << k;
            EXPECT_NEAR(rms(ia2, after), rms(ia2, t - cycle), 0.05 * rms(ia2, t - cycle));
            EXPECT_NEAR(rms(va2, after), rms(va2, t - cycle), 0.05 * rms(va2, t - cycle));

            // Bays without the fault keep their breaker and trip contacts at the normal states: checks
            // the packing of the status words by channel number, channels 17 to 24 in the second word.
            for (int k = 8; k < digitalCount; ++k) {
                const std::string& name = status[static_cast<size_t>(k)]->GetName();
                if (name.rfind("TRIP-", 0) != 0 && name.rfind("52A-", 0) != 0 && name.rfind("52B-", 0) != 0)
                    continue;
                const int normal = status[static_cast<size_t>(k)]->GetNormalState();
                // 1 - normal is the opposite state, and -1 means the contact never took it. A bit
                // packed in the wrong place would put, say, a breaker contact resting at 1 where a
                // trip contact resting at 0 is expected.
                EXPECT_EQ(FirstAtOrAfter(d.m_arrDigital[static_cast<size_t>(k)], 0, 1 - normal), -1) << name;
            }
        }
    }
}

TEST(RecordGenerator, FaultCurrentCarriesADecayingOffsetAndHarmonics)
{
    // Samples per cycle. A whole number of samples per cycle makes the Fourier sums below separate
    // the harmonics without leakage for a steady wave.
    const int spc = 64;
    double largestOffset = 0.0;
    for (const std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        const CRecordGenerator gen(Settings(1999, true, 1, 0, 50.0 * spc, 50, 0.5, seed));
        const CDecoded d = DecodeBinary(gen.BuildData(), 1, 0);
        const std::vector<int>& ia = d.m_arrAnalog[0];
        const std::int64_t t = gen.GetTriggerSample();
        ASSERT_LT(t + 4 * spc, static_cast<std::int64_t>(ia.size()));
        // Fourier coefficients of one cycle from sample first.
        auto harmonic = [&](std::int64_t first, int h) {
            double re = 0.0;
            double im = 0.0;
            for (int i = 0; i < spc; ++i) {
                const double angle = 2.0 * 3.141592653589793 * h * i / spc;
                re += ia[static_cast<size_t>(first + i)] * std::cos(angle);
                im += ia[static_cast<size_t>(first + i)] * std::sin(angle);
            }
            return (h == 0 ? 1.0 : 2.0) * std::hypot(re, im) / spc;
        };
        // Measured in the fourth cycle after the trigger. A decaying offset spreads into the
        // harmonics too, and by then it has had time to fade. The ratios below need no scaling,
        // since both parts come from the same channel.
        const double fundamental = harmonic(t + 3 * spc, 1);
        EXPECT_GT(fundamental, 6.0 * harmonic(t - spc, 1));
        EXPECT_NEAR(harmonic(t + 3 * spc, 3) / fundamental, 0.08, 0.03);
        EXPECT_NEAR(harmonic(t + 3 * spc, 5) / fundamental, 0.04, 0.02);
        EXPECT_LT(harmonic(t - spc, 3), 0.02 * harmonic(t - spc, 1));
        // The offset only decays.
        const double first = harmonic(t, 0);
        // The slack of two counts is for seeds whose offset is close to 0, where rounding alone
        // could make a later cycle look larger.
        EXPECT_GE(first + 2.0, harmonic(t + spc, 0));
        EXPECT_GE(harmonic(t + spc, 0) + 2.0, harmonic(t + 3 * spc, 0));
        largestOffset = std::max(largestOffset, first / fundamental);
    }
    // How large the offset is depends on the seed, so only the largest of the five has to exceed a
    // fifth of the fundamental.
    EXPECT_GT(largestOffset, 0.2);
}

TEST(RecordGenerator, AsciiDataCarriesTheSameSamplesAsBinary)
{
    const int analogCount = 9;
    const int digitalCount = 20;
    for (const int revision : {1991, 1999}) {
        // Both generators get the same settings apart from the file type. Their raw numbers must
        // be equal although the ASCII configuration declares a limit of 99999 rather than 32767,
        // so the wider range must not change the scaling.
        const CRecordGenerator bin(Settings(revision, true, analogCount, digitalCount, 2400, 50, 0.4, 5));
        const CRecordGenerator txt(Settings(revision, false, analogCount, digitalCount, 2400, 50, 0.4, 5));
        const CDecoded d = DecodeBinary(bin.BuildData(), analogCount, digitalCount);
        const std::string dat = txt.BuildData();
        std::vector<std::string> lines;
        ASSERT_TRUE(SplitCrLf(dat, lines));
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), txt.GetSampleCount());
        ASSERT_EQ(lines.size(), d.m_arrNumber.size());
        // Results are gathered in two flags, so that a fault in the format is reported once and
        // not for each of the 960 lines.
        bool fieldsOk = true;
        bool valuesOk = true;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::vector<std::string> f = Fields(lines[i]);
            // A line has 2 + 9 + 20 = 31 fields. The loop stops on any other count because the
            // positions used below depend on it.
            if (f.size() != static_cast<size_t>(2 + analogCount + digitalCount)) {
                fieldsOk = false;
                break;
            }
            std::vector<std::int64_t> v(f.size());
            for (size_t j = 0; j < f.size(); ++j)
                fieldsOk = fieldsOk && ToInt(f[j], v[j]);
            valuesOk = valuesOk && v[0] == d.m_arrNumber[i] && v[1] == d.m_arrStamp[i];
            for (int k = 0; k < analogCount; ++k)
                valuesOk = valuesOk && v[static_cast<size_t>(2 + k)] == d.m_arrAnalog[static_cast<size_t>(k)][i];
            for (int k = 0; k < digitalCount; ++k) {
                const std::string& bit = f[static_cast<size_t>(2 + analogCount + k)];
                // The text itself is checked, since a state written as "01" would pass as a
                // number.
                fieldsOk = fieldsOk && (bit == "0" || bit == "1");
                valuesOk = valuesOk && v[static_cast<size_t>(2 + analogCount + k)] ==
                                           d.m_arrDigital[static_cast<size_t>(k)][i];
            }
            // Prints the first line that differs and stops there.
            if (!fieldsOk || !valuesOk) {
                ADD_FAILURE() << "line " << i + 1 << ": " << lines[i];
                break;
            }
        }
        EXPECT_TRUE(fieldsOk);
        EXPECT_TRUE(valuesOk);
    }
}

TEST(RecordGenerator, WritesTheThreeFilesOrReportsFailure)
{
    CTempDir dir;
    const CRecordGenerator gen(Settings(1999, true, 4, 3, 1920, 60, 0.2, 9));
    ASSERT_TRUE(gen.WriteFiles(dir.File("event")));
    // The files are compared byte for byte with the built text, so a line end changed while
    // writing would show up here.
    EXPECT_EQ(ReadFileBytes(dir.File("event.cfg")), gen.BuildConfig());
    EXPECT_EQ(ReadFileBytes(dir.File("event.dat")), gen.BuildData());
    const std::string hdr = ReadFileBytes(dir.File("event.hdr"));
    EXPECT_EQ(hdr, gen.BuildHeader());

    // The header is CR LF text that names the trigger time written in the configuration.
    std::vector<std::string> hdrLines;
    ASSERT_TRUE(SplitCrLf(hdr, hdrLines));
    EXPECT_GE(hdrLines.size(), 4u);
    for (const char ch : hdr)
        EXPECT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F));
    std::vector<std::string> cfgLines;
    ASSERT_TRUE(SplitCrLf(gen.BuildConfig(), cfgLines));
    // Two head lines, 4 analog and 3 status lines, then line frequency, number of rates, rate line
    // and start time; the trigger time comes next, at index 13.
    const std::string& triggerLine = cfgLines[2 + 4 + 3 + 4];
    EXPECT_NE(hdr.find(triggerLine), std::string::npos) << triggerLine;

    // A missing folder is reported as a failure and must not be created on the way.
    EXPECT_FALSE(gen.WriteFiles(dir.File("no-such-folder/event")));
}

TEST(RecordGenerator, RefusesRecordsBeyondTheFormatRange)
{
    struct Case {
        const char* what;
        CGenerateSettings settings;
        bool accepted;
    };
    // The pairs sit on both sides of a limit. One analog channel makes 10 bytes per sample, so 200
    // s at 1e6 samples per second are 2.0e9 bytes, below 2^31 = 2147483648, and 220 s are above
    // it. Stamps in microseconds fill 32 bits after about 4294 s, between 4000 and 5000. A
    // duration of 0.4 samples rounds to none and 0.6 to one. The huge channel counts add up to
    // 4e9, more than a 32-bit int holds.
    const Case cases[] = {
        {"2.0e9 binary bytes", Settings(1999, true, 1, 0, 1e6, 60, 200.0), true},
        {"2.2e9 binary bytes", Settings(1999, true, 1, 0, 1e6, 60, 220.0), false},
        {"ascii past 2^31", Settings(1999, false, 64, 64, 10000, 50, 400.0), false},
        {"stamps within 32 bits", Settings(1999, true, 1, 0, 1, 60, 4000.0), true},
        {"stamps past 32 bits", Settings(1999, true, 1, 0, 1, 60, 5000.0), false},
        {"no sample", Settings(1999, true, 1, 0, 1000, 60, 0.0004), false},
        {"one sample", Settings(1999, true, 1, 0, 1000, 60, 0.0006), true},
        {"revision 2013", Settings(2013, true, 1, 0, 1000, 60, 1.0), false},
        {"huge channel count", Settings(1999, true, 2000000000, 2000000000, 1, 60, 1.0), false},
        {"relay layout", Relay(Settings(1999, true, 21, 0, 1000, 60, 1.0), "M-ARC R7100"), true},
        {"relay layout of 8", Relay(Settings(1999, true, 8, 0, 1000, 60, 1.0), "M-ARC R7100"), false},
        {"station with a trailing blank", Station(Settings(1999, true, 8, 0, 1000, 60, 1.0), "M-ARC R7100 "), true},
        {"empty station", Station(Settings(1999, true, 8, 0, 1000, 60, 1.0), ""), true},
        {"station with a comma", Station(Settings(1999, true, 8, 0, 1000, 60, 1.0), "A,B"), false},
        {"station with a line break", Station(Settings(1999, true, 8, 0, 1000, 60, 1.0), "A\r\nB"), false},
        {"station with a tab", Station(Settings(1999, true, 8, 0, 1000, 60, 1.0), "A\tB"), false},
    };
    // CheckSettings returns an empty text for accepted settings. Calling it alone keeps the test
    // quick: no record is built, not even for the accepted one of 2.0e9 bytes.
    for (const Case& c : cases)
        EXPECT_EQ(CRecordGenerator::CheckSettings(c.settings).empty(), c.accepted) << c.what;
    // The constructor refuses the same way by throwing, here for a record without analog channels.
    EXPECT_THROW(CRecordGenerator(Settings(1999, true, 0, 0, 1000, 60, 1.0)), std::invalid_argument);
}

TEST(RecordGeneratorCommand, BadUsageReturnsTwoWithOneLineAndWritesNothing)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    // Besides malformed values, the table holds options that parse well and are refused later.
    // 100000 channels over 200000 samples are about 4e10 bytes, and the relay layout does not go
    // with 8 channels. The seed 18446744073709551616 is 2^64, one above the largest allowed. In
    // the repeated option the last value, 0, is the one that counts.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--analog", "3"},
        {base, "--colour", "red"},
        {base, "--analog"},
        {base, "--analog", "x"},
        {base, "--analog", "3x"},
        {base, "--analog", ""},
        {base, "--analog", "0"},
        {base, "--digital", "-1"},
        {base, "--rate", "0"},
        {base, "--rate", "-1920"},
        {base, "--rate", "nan"},
        {base, "--frequency", "0"},
        {base, "--frequency", "50.5"},
        {base, "--duration", "0"},
        {base, "--duration", "-1"},
        {base, "--revision", "2013"},
        {base, "--type", "text"},
        {base, "--seed", "-3"},
        {base, "--seed", "18446744073709551616"},
        {base, "--seed", "0x10"},
        {base, "--analog", "3", "--analog", "0"},
        {base, dir.File("second")},
        {base, "--analog", "100000", "--rate", "10000", "--duration", "20"},
        {base, "--relay-layout", "--analog", "8"},
        {base, "--station"},
        {base, "--station", "North,South"},
    };
    for (const std::vector<std::string>& args : cases) {
        std::string joined;
        for (const std::string& a : args)
            joined += " " + a;
        testing::internal::CaptureStderr();
        const int code = RunGenerate(args);
        const std::string err = testing::internal::GetCapturedStderr();
        // 2 stands for wrong usage; a record that cannot be written returns 1 instead.
        EXPECT_EQ(code, 2) << joined;
        EXPECT_FALSE(err.empty()) << joined;
        // The first line feed must be the last character, which means exactly one line. The check
        // for an empty text above is needed as well: with size 0 both sides would be npos and
        // compare equal.
        EXPECT_EQ(err.find('\n'), err.size() - 1) << joined << ": " << err;
    }
    // The cases share one folder, so a single look at the end finds a file left by any of them.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(RecordGeneratorCommand, WritesTheRecordOfItsOptions)
{
    struct Case {
        std::vector<std::string> options;
        CGenerateSettings expected;
    };
    // Options that are left out must take the defaults shown in the first case. The largest seed,
    // 2^64 - 1, has to come through without loss, so it cannot pass through a signed or
    // floating-point number.
    const Case cases[] = {
        {{}, Settings(1999, true, 8, 8, 1920, 60, 1.0, 1)},
        {{"--revision", "1991", "--type", "ascii", "--analog", "3", "--digital", "0", "--rate", "1000",
          "--frequency", "50", "--duration", "0.1", "--seed", "7"},
         Settings(1991, false, 3, 0, 1000, 50, 0.1, 7)},
        {{"--seed", "18446744073709551615", "--type", "binary", "--rate", "2400.5", "--digital", "17"},
         Settings(1999, true, 8, 17, 2400.5, 60, 1.0, 18446744073709551615u)},
        // Leading zeros are decimal, and a repeated option keeps its last value.
        {{"--analog", "010", "--seed", "3", "--seed", "012", "--rate", "0960"},
         Settings(1999, true, 10, 8, 960, 60, 1.0, 12)},
        // The relay layout brings its own channel count.
        {{"--relay-layout", "--station", "M-ARC R7400", "--duration", "0.2"},
         Relay(Settings(1999, true, 21, 8, 1920, 60, 0.2, 1), "M-ARC R7400")},
        {{"--station", "Bus 3 ", "--analog", "21", "--relay-layout", "--type", "ascii", "--duration", "0.1"},
         Relay(Settings(1999, false, 21, 8, 1920, 60, 0.1, 1), "Bus 3 ")},
        {{"--station", "", "--duration", "0.1"}, Station(Settings(1999, true, 8, 8, 1920, 60, 0.1, 1), "")},
    };
    for (const Case& c : cases) {
        // A folder for each case, since they write to the same file names.
        CTempDir dir;
        std::vector<std::string> args = {dir.File("rec")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int code = RunGenerate(args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        ASSERT_EQ(code, 0) << err;
        EXPECT_EQ(out, "");
        EXPECT_EQ(err, "");
        // Equal bytes show that the options reached the generator unchanged. The expected files
        // are built in memory from settings that never went through the command line.
        const CRecordGenerator gen(c.expected);
        EXPECT_EQ(ReadFileBytes(dir.File("rec.cfg")), gen.BuildConfig());
        EXPECT_EQ(ReadFileBytes(dir.File("rec.dat")), gen.BuildData());
        EXPECT_EQ(ReadFileBytes(dir.File("rec.hdr")), gen.BuildHeader());

        CComtradeAssay record;
        CFile cfg;
        // The file on disk is loaded as well, so the options are also checked through what the
        // reader makes of them.
        ASSERT_TRUE(cfg.Open(dir.File("rec.cfg")));
        record.Reset();
        ASSERT_EQ(record.LoadConfig(cfg), 0);
        EXPECT_EQ(record.m_nAnalogCh, c.expected.m_nAnalog);
        EXPECT_EQ(record.m_nDigitalCh, c.expected.m_nDigital);
        EXPECT_EQ(record.m_nFileType, c.expected.m_bBinary ? 2 : 1);
        EXPECT_EQ(record.m_strRevYear, std::to_string(c.expected.m_nRevision));
        EXPECT_EQ(record.m_nLineFreq, c.expected.m_nLineFreq);
        EXPECT_DOUBLE_EQ(record.m_dSampRate, c.expected.m_dRate);
        // A trailing blank in the station name, as in "Bus 3 ", has to survive the command line,
        // the file and the reader.
        EXPECT_EQ(record.m_strStationName, c.expected.m_strStation);
    }
}

TEST(RecordGeneratorCommand, UnwritablePlaceReturnsOne)
{
    CTempDir dir;
    testing::internal::CaptureStderr();
    // The options are valid, so the command gets as far as writing and fails on the missing
    // folder. The short duration keeps the record at 96 samples.
    const int code = RunGenerate({dir.File("missing/rec"), "--duration", "0.05"});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}
