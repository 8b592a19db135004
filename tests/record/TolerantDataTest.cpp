// The data side of the tolerant reading: a .cff's data section, 4-byte values, time stamps below 0,
// and the strict reading of the same files, which must not change.
#include "model/AnalogObj.h"
#include "diagram/ViewSettings.h"
#include "diagram/WaveScratch.h"
#include "model/DigitalObj.h"
#include "platform/RecordingDC.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr int kFileTypeLine = 12;

// One record of the fixtures: three analog values and the two states.
struct Sample {
    std::int64_t time;
    std::int64_t analog[3];
    int states[2];
};

// Shared and const, so a test that needs other values changes a copy. The third record comes close
// to the 16-bit limits without reaching -32768, which the tolerant reading takes as missing, and
// the four records go through all combinations of the two states.
const std::vector<Sample>& Samples()
{
    static const std::vector<Sample> samples = {
        {0, {10, -1, 3}, {0, 1}},
        {833, {20, -2, 4}, {1, 1}},
        {1666, {-30000, 32000, 0}, {1, 0}},
        {2500, {7, 8, -9}, {0, 0}},
    };
    return samples;
}

// The sample configuration as a 2013 one of the given data type, giving the number of records the
// fixtures hold (fewer would be a repair of their own).
std::vector<std::string> Config(const std::string& type, int records = 4)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[0] = "Station A,Dev1,2013";
    lines[9] = "1200," + std::to_string(records);
    lines[kFileTypeLine] = type;
    return lines;
}

// Sample numbers start at 1; the second record reads 2,833,20,-2,4,1,1. The line end is the two
// bytes CR LF, which a test further down cuts off by length.
std::string AsciiRecords(const std::vector<Sample>& samples)
{
    std::string text;
    for (size_t n = 0; n < samples.size(); ++n) {
        const Sample& s = samples[n];
        text += std::to_string(n + 1) + "," + std::to_string(s.time);
        for (const std::int64_t v : s.analog)
            text += "," + std::to_string(v);
        for (const int v : s.states)
            text += "," + std::to_string(v);
        text += "\r\n";
    }
    return text;
}

// Shifting a 64-bit copy gives the same bytes on a host of either byte order. A negative value is
// sign-extended by the cast and then cut to sizeof(T) bytes: -30000 as a 16-bit value is 8AD0 in
// hex and is written D0 8A.
template <typename T>
void AppendLittleEndian(std::string& bytes, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
}

// Binary records with `width` bytes (2 or 4) per analog value.
std::string BinaryRecords(const std::vector<Sample>& samples, int width)
{
    // A record is number and time of 4 bytes, three analog values and one 2-byte status word: 4 +
    // 4 + 6 + 2 = 16 bytes for width 2 and 22 for width 4, so the four fixture records take 64 or
    // 88. Times are written unsigned, so stamps below 0 are left to the text fixtures.
    std::string bytes;
    for (size_t n = 0; n < samples.size(); ++n) {
        const Sample& s = samples[n];
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(n + 1));
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(s.time));
        for (const std::int64_t v : s.analog) {
            if (width == 2)
                AppendLittleEndian(bytes, static_cast<std::int16_t>(v));
            else
                AppendLittleEndian(bytes, static_cast<std::int32_t>(v));
        }
        // State 0 goes to bit 0 and state 1 to bit 1, so {0, 1} is 2 and {1, 1} is 3.
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(s.states[0] | (s.states[1] << 1)));
    }
    return bytes;
}

std::string Base64Lines(const std::string& bytes)
{
    static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // 24 bytes make 32 characters, and 24 divides by 3, so padding can occur in the last line
    // alone. The 64 bytes of the narrow records split into 24, 24 and 16; the last group of those
    // 16 has one byte and ends in two '='.
    for (size_t line = 0; line < bytes.size(); line += 24) {
        const std::string part = bytes.substr(line, 24);
        for (size_t i = 0; i < part.size(); i += 3) {
            // Three bytes form 24 bits, cut into four groups of six; absent bytes count as 0. The
            // bytes 01 00 00 give 0, 16, 0, 0 and so AQAA. The cast to unsigned char keeps a byte
            // above 7F from being sign-extended into the other groups.
            unsigned v = static_cast<unsigned char>(part[i]) << 16;
            if (i + 1 < part.size())
                v |= static_cast<unsigned char>(part[i + 1]) << 8;
            if (i + 2 < part.size())
                v |= static_cast<unsigned char>(part[i + 2]);
            out += kAlphabet[(v >> 18) & 63];
            out += kAlphabet[(v >> 12) & 63];
            out += i + 1 < part.size() ? kAlphabet[(v >> 6) & 63] : '=';
            out += i + 2 < part.size() ? kAlphabet[v & 63] : '=';
        }
        out += "\n";
    }
    return out;
}

std::string SingleFile(const std::vector<std::string>& cfg, const std::string& datLine, const std::string& dat)
{
    return "--- file type: CFG ---\n" + JoinLines(cfg) + "--- file type: DAT " + datLine + " ---\n" + dat;
}

// Every value of the record as the fixture wrote it.
void ExpectSamples(const CComtradeAssay& record, const std::vector<Sample>& samples)
{
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    const std::vector<CDigitalObj*> digital = record.DigitalChannels();
    // The sizes come first, because the loops index three and two channels. An ASSERT leaves this
    // helper alone; the calling test goes on.
    ASSERT_EQ(analog.size(), 3u);
    ASSERT_EQ(digital.size(), 2u);
    for (size_t n = 0; n < samples.size(); ++n) {
        const int i = static_cast<int>(n);
        EXPECT_EQ(record.Timeline().GetTime(i), samples[n].time) << n;
        for (size_t c = 0; c < 3; ++c) {
            ASSERT_EQ(analog[c]->GetValueCount(), static_cast<int>(samples.size()));
            EXPECT_EQ(analog[c]->GetRaw(i), samples[n].analog[c]) << c << " " << n;
        }
        for (size_t d = 0; d < 2; ++d)
            EXPECT_EQ(digital[d]->GetState(i), samples[n].states[d]) << d << " " << n;
    }
}

}  // namespace

// The same four samples go through text, raw bytes and base64, the binary ones in both widths, and
// have to come out equal. A byte count follows the type for raw bytes, since these have no line
// ends to mark their end; base64 is text and goes without.
TEST(TolerantData, SingleFileDataSectionOfEachType)
{
    const std::vector<Sample>& samples = Samples();
    const std::string narrow = BinaryRecords(samples, 2);
    const std::string wide = BinaryRecords(samples, 4);
    struct Row {
        const char* type;
        std::string datLine;
        std::string body;
    };
    const std::vector<Row> rows = {
        {"ASCII", "ASCII", AsciiRecords(samples)},
        {"BINARY", "BINARY: " + std::to_string(narrow.size()), narrow},
        {"BINARY", "BINARY base64", Base64Lines(narrow)},
        {"BINARY32", "BINARY32: " + std::to_string(wide.size()), wide},
        {"BINARY32", "BINARY32 base64", Base64Lines(wide)},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.datLine);
        const std::string path = dir.Write("rec.cff", SingleFile(Config(row.type), row.datLine, row.body));
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
        // A sound single file is read with the one repair that says it was one, and the type's where
        // the strict reading knows none.
        std::vector<std::string> expected = {"line 0: 'file type sections': one-file record, read as its configuration, data and header files"};
        if (row.type == std::string("BINARY32"))
            expected.push_back("line 14: 'BINARY32': data type the strict reading does not know, read as 32-bit integers");
        EXPECT_EQ(repairs.Texts(), expected);
        EXPECT_EQ(record.GetFileTypeText(), row.type);  // as written, what info reports
        ExpectSamples(record, samples);
        // The strict reading still knows no single file.
        CComtradeAssay strict;
        EXPECT_NE(strict.Load(path), 0);
        EXPECT_TRUE(strict.Groups().IsEmpty());
    }
}

// The configuration says ASCII, the section line BINARY with 64 bytes, which is four records of
// 16. The bytes are binary records, so the section's own line has to decide. The disagreement is
// listed after the one-file repair.
TEST(TolerantData, SectionOfAnotherTypeThanTheConfigurationIsReadByItsOwnLine)
{
    const std::vector<Sample>& samples = Samples();
    CTempDir dir;
    const std::string path = dir.Write("rec.cff", SingleFile(Config("ASCII"), "BINARY: 64", BinaryRecords(samples, 2)));
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
    ExpectSamples(record, samples);
    ASSERT_EQ(repairs.Count(), 2u);
    EXPECT_NE(repairs.Texts().back().find("read as BINARY"), std::string::npos) << repairs.Texts().back();
}

TEST(TolerantData, Binary32KeepsEveryValueOfTheFullRange)
{
    // One above the lowest 32-bit value, because that value itself is the mark of a missing one in
    // BINARY32 and would come back as a gap.
    constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min() + 1;
    constexpr std::int64_t kHigh = std::numeric_limits<std::int32_t>::max();
    // Some values change visibly when cut to 16 bits: 65536 would become 0 and -65537 would become
    // -1. Both ends of the range stand in two channels, in opposite order.
    const std::vector<Sample> samples = {
        {0, {kLow, kHigh, 0}, {1, 0}},
        {833, {-1, 65536, -65537}, {0, 1}},
        {1666, {kHigh, kLow, 32768}, {1, 1}},
    };
    std::vector<std::string> cfg = Config("BINARY32", 3);
    // Ranges that leave the 16-bit values behind: the values must not be cut to them.
    for (int line = 2; line <= 4; ++line) {
        std::string& text = cfg[static_cast<size_t>(line)];
        // 12 is the length of the text replaced. If a line did not hold it, find would give npos
        // and replace would throw, so the test cannot run on unnoticed with the narrow ranges.
        text.replace(text.find("-32767,32767"), 12, "-2147483647,2147483647");
    }
    CTempDir dir;
    dir.Write("rec.dat", BinaryRecords(samples, 4));
    const std::string path = dir.Write("rec.cfg", JoinLines(cfg));
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
    EXPECT_EQ(repairs.Texts(), std::vector<std::string>{"line 13: 'BINARY32': data type the strict reading does not know, read as 32-bit integers"});
    ExpectSamples(record, samples);
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    EXPECT_EQ(analog[0]->GetRawMin(), kLow);
    EXPECT_EQ(analog[0]->GetRawMax(), kHigh);
    EXPECT_EQ(analog[2]->GetRawMin(), -65537);
    EXPECT_EQ(analog[2]->GetRawMax(), 32768);
    // a x raw + b in double: 0.1 x raw + 0.5 for the third channel.
    EXPECT_DOUBLE_EQ(analog[2]->GetValue(1).m_dInst, 0.1 * -65537 + 0.5);

    CComtradeAssay strict;
    EXPECT_EQ(strict.Load(path), 24);  // the strict reading knows no BINARY32
}

// Two stamps below 0 give one repair: it carries their count and points at the first of them,
// quoting that record without its line end. The strict reading refuses the same file with 35.
TEST(TolerantData, NegativeAsciiTimeStampsAreTakenWithOneRepair)
{
    std::vector<Sample> samples = Samples();
    samples[0].time = -1666;
    samples[1].time = -833;
    CTempDir dir;
    dir.Write("rec.dat", "\n" + AsciiRecords(samples));  // a blank first line: the repair names the file's line
    const std::string path = dir.Write("rec.cfg", JoinLines(Config("ASCII")));
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
    ExpectSamples(record, samples);
    ASSERT_EQ(repairs.Count(), 1u);
    EXPECT_EQ(repairs.Entries().front().line, 2);
    EXPECT_EQ(repairs.Entries().front().found, "1,-1666,10,-1,3,0,1");
    EXPECT_NE(repairs.Entries().front().field.find("2 time stamps below 0"), std::string::npos);

    CComtradeAssay strict;
    EXPECT_EQ(strict.Load(path), 35);
}

// The text loses its final CR LF, and row.after decides what follows. With nothing after it the
// tolerant reading still takes the fourth record and notes it; with a line end and the 1A mark
// there is nothing to note.
TEST(TolerantData, ALastRecordWithoutALineEndIsReadAndNoted)
{
    std::vector<Sample> negative = Samples();
    negative.back().time = -5;
    const struct {
        const char* what;
        std::vector<Sample> samples;
        std::string after;        // what follows the records once the last line end is cut off
        std::size_t chunkBytes;   // 0: the reader's own
        std::vector<std::string> fields;  // the repairs' texts, in order
    } rows[] = {
        {"no line end", Samples(), "", 0, {"data: last record without a line end"}},
        {"in a chunk of its own after small ones", Samples(), "", 16, {"data: last record without a line end"}},
        {"a time stamp below 0 in it", negative, "", 16,
         {"data: 1 time stamps below 0", "data: last record without a line end"}},
        {"a line end and an end-of-file mark", Samples(), "\r\n\x1A", 0, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        std::string text = AsciiRecords(row.samples);
        text.resize(text.size() - 2);
        CTempDir dir;
        dir.Write("rec.dat", text + row.after);
        const std::string path = dir.Write("rec.cfg", JoinLines(Config("ASCII")));
        CComtradeAssay record;
        // Has to be set before the load. Chunks of 16 bytes are shorter than the first record,
        // which is 17 with its line end, so records run across two reads and must be joined.
        record.SetReadChunkBytes(row.chunkBytes);
        CRepairList repairs;
        ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
        ExpectSamples(record, row.samples);
        std::vector<std::string> fields;
        for (const SRepair& r : repairs.Entries()) {
            fields.push_back(r.field);
            EXPECT_EQ(r.line, 4);
            EXPECT_EQ(r.found, text.substr(text.rfind('\n') + 1));
        }
        EXPECT_EQ(fields, row.fields);

        // The strict reading reads whole lines only, as before.
        CComtradeAssay strict;
        // The row with a time stamp below 0 is left out, as the strict reading fails on it. In the
        // others it counts three records when the fourth has no line end and four when it has.
        if (row.samples.back().time >= 0) {
            ASSERT_EQ(strict.Load(path), 0);
            EXPECT_EQ(strict.AnalogChannels().at(0)->GetValueCount(), row.after.empty() ? 3 : 4);
        }
    }
}

namespace {

// A NaN is unequal to itself, so it cannot be checked with EXPECT_EQ; the tests ask std::isnan or
// std::isfinite.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// FLOAT32 records of the sample configuration: channel 0 holds `first`, channels 1 and 2 fixed values.
std::string FloatRecords(const std::vector<float>& first)
{
    std::string bytes;
    for (size_t n = 0; n < first.size(); ++n) {
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(n + 1));
        AppendLittleEndian(bytes, static_cast<std::uint32_t>(n * 833));
        // bit_cast hands on the bit pattern of the float, so NaN and the infinities are written as
        // they are. A conversion by value to an integer would lose the fractions.
        for (const float v : {first[n], 0.1f * static_cast<float>(n), -2.5e-7f})
            AppendLittleEndian(bytes, std::bit_cast<std::uint32_t>(v));
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(n % 4));
    }
    return bytes;
}

// Nine significant digits are enough for a float to come back from text as the same float, which
// the exact comparisons rely on.
std::string FloatText(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// The same records as text, the values written with fractions and exponents.
std::string FloatAsciiRecords(const std::vector<float>& first)
{
    std::string text;
    for (size_t n = 0; n < first.size(); ++n) {
        text += std::to_string(n + 1) + "," + std::to_string(n * 833);
        // The values are those of FloatRecords, so both forms can be checked against one list. A
        // NaN has no digits and is written as an empty field.
        for (const float v : {first[n], 0.1f * static_cast<float>(n), -2.5e-7f})
            text += "," + (std::isnan(v) ? std::string() : FloatText(v));
        text += "," + std::to_string(n % 4 & 1) + "," + std::to_string(n % 4 >> 1) + "\n";
    }
    return text;
}

// 40 samples of a sine in channel 0, with a NaN, +Inf and -Inf early on.
std::vector<float> SineWithGaps()
{
    // A step of 0.314159 is a twentieth of a turn, so one cycle is 20 samples, the length of the
    // window the RMS is taken over. The gaps at 2, 5 and 8 lie close together, which leaves the
    // second cycle free of them.
    std::vector<float> v(40);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<float>(1000.25 * std::sin(static_cast<double>(i) * 0.314159));
    v[2] = kNaN;
    v[5] = kInf;
    v[8] = -kInf;
    return v;
}

}  // namespace

TEST(TolerantData, Float32ValuesAreKeptExactlyFromBinaryAndText)
{
    const std::vector<float> values = {0.125f, -3.5e-3f, 1e30f, -7.0f, 65536.5f, 1.17549435e-38f, 3.0f, -1e-30f};
    struct Row {
        const char* what;
        std::string text;
        std::vector<std::string> repairs;
        const char* fileType;  // as info reports it
    };
    const std::string bytes = FloatRecords(values);
    const int n = static_cast<int>(values.size());
    const std::string oneFile = "line 0: 'file type sections': one-file record, read as its configuration, data and header files";
    const std::string type = ": 'FLOAT32': data type the strict reading does not know, read as 32-bit floating-point numbers";
    // An empty text stands for a .cfg with its .dat, the others for a .cff. In the last row a text
    // section under FLOAT32 is no conflict: no repair beyond the two, but the file type is
    // reported as ASCII, after the section.
    const std::vector<Row> rows = {
        {"binary data file", "", {"line 13" + type}, "FLOAT32"},
        {"binary section", SingleFile(Config("FLOAT32", n), "BINARY: " + std::to_string(bytes.size()), bytes), {oneFile, "line 14" + type}, "FLOAT32"},
        {"text section", SingleFile(Config("FLOAT32", n), "ASCII", FloatAsciiRecords(values)), {oneFile, "line 14" + type}, "ASCII"},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string path;
        if (row.text.empty()) {
            dir.Write("rec.dat", bytes);
            path = dir.Write("rec.cfg", JoinLines(Config("FLOAT32", n)));
        } else {
            path = dir.Write("rec.cff", row.text);
        }
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
        EXPECT_EQ(repairs.Texts(), row.repairs);
        EXPECT_EQ(record.GetFileTypeText(), row.fileType);
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        ASSERT_EQ(analog.size(), 3u);
        for (size_t i = 0; i < values.size(); ++i) {
            const int at = static_cast<int>(i);
            EXPECT_EQ(analog[0]->GetRawValue(at), static_cast<double>(values[i])) << i;
            EXPECT_EQ(analog[1]->GetRawValue(at), static_cast<double>(0.1f * static_cast<float>(i))) << i;
            // The value shown: a x v + b in double from the float v.
            EXPECT_EQ(analog[2]->GetValue(at).m_dInst, 0.1 * static_cast<double>(-2.5e-7f) + 0.5) << i;
            EXPECT_EQ(record.DigitalChannels()[0]->GetState(at), static_cast<int>(i % 4 & 1)) << i;
        }
        EXPECT_EQ(analog[0]->GetRawValueMax(), 1e30f);
        EXPECT_EQ(analog[0]->GetRawValueMin(), -7.0);
        EXPECT_EQ(analog[2]->GetRawValueMin(), static_cast<double>(-2.5e-7f));
        EXPECT_EQ(analog[2]->GetRawValueMax(), 0.0);  // ranges start at 0, as the integer ones do
        // The integer range holds the float one.
        EXPECT_LE(analog[0]->GetRawMin(), -7);
        // 1e30 does not fit an int, so the integer range stops at its upper end and the float
        // range has the true maximum.
        EXPECT_EQ(analog[0]->GetRawMax(), std::numeric_limits<int>::max());
    }
    CComtradeAssay strict;
    dir.Write("rec.dat", bytes);
    EXPECT_EQ(strict.Load(dir.Write("rec.cfg", JoinLines(Config("FLOAT32")))), 24);
}

// A missing value has to show up in four places: the repair's count, the drawn trace, the cursor
// texts and the RMS. NaN and both infinities count alike, hence 3 values in the repair.
TEST(TolerantData, ValuesThatAreNotNumbersAreGapsAndDashes)
{
    const std::vector<float> values = SineWithGaps();
    CTempDir dir;
    dir.Write("rec.dat", FloatRecords(values));
    const std::string path = dir.Write("rec.cfg", JoinLines(Config("FLOAT32", static_cast<int>(values.size()))));
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
    ASSERT_EQ(repairs.Count(), 2u);  // the values' (of no line), then the data type's
    EXPECT_NE(repairs.Texts().front().find("3 values not numbers in channel IA-1"), std::string::npos) << repairs.Texts().front();
    CAnalogObj& ch = *record.AnalogChannels().at(0);
    ASSERT_TRUE(ch.HasAnalysis());

    // The trace breaks at each missing sample: four polylines, none holding a missing sample's x.
    ch.SetLayoutRect({500, 0, 4500, -300}, true);
    ch.SetLabelRect({0, 0, 500, -300}, true);
    ch.SetMarginRect({4501, 0, 4530, -300}, true);
    CRecordingDC dc;
    // Far larger than the plot, so the recorded polylines break because of missing samples and not
    // because of clipping.
    dc.SetClipBox({-100000, 100000, 100000, -100000});
    CWaveScratch scratch;
    ch.DrawWave(CViewSettings {}, dc, record.GetRecordInfo(), 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
    const auto lines = dc.Polylines();
    ASSERT_EQ(lines.size(), 4u);
    // Gaps at 2, 5 and 8 leave the samples 0 to 1, 3 to 4, 6 to 7 and 9 to 39, so 2, 2, 2 and 40 -
    // 9 = 31 points, with one more in the first line.
    const std::vector<size_t> counts = {3, 2, 2, values.size() - 9};  // the first starts at the baseline
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(lines[k].points.size(), counts[k]) << k;
    EXPECT_LT(lines[0].points.back().x, lines[1].points.front().x);
    for (const auto& line : lines)
        for (const CPoint& p : line.points)
            EXPECT_GT(p.y, -300 - 1) << "inside the plot";

    // A cursor on a missing sample, one whose window holds one, and one past them all.
    struct Row {
        int sample;  // sample number (position + 1)
        bool instKnown;
        bool windowKnown;
    };
    // Samples 3 and 6 are positions 2 and 5, missing themselves. Sample 11, position 10, has a
    // value but its window reaches back over 2, 5 and 8. Sample 35 is position 34, whose window of
    // 20 covers 15 to 34.
    const Row rows[] = {{3, false, false}, {6, false, false}, {11, true, false}, {35, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.sample);
        ch.SetCursorSample(1, row.sample);
        ch.UpdateCursorValues(1);
        EXPECT_EQ(ch.GetCursorValue(1).m_strInstText == "--", !row.instKnown) << ch.GetCursorValue(1).m_strInstText;
        EXPECT_EQ(ch.GetCursorValue(1).m_strRmsText == "--", !row.windowKnown) << ch.GetCursorValue(1).m_strRmsText;
        EXPECT_EQ(ch.GetCursorValue(1).m_strThdText == "--", !row.windowKnown) << ch.GetCursorValue(1).m_strThdText;
        ASSERT_FALSE(ch.GetCursorValue(1).m_arrHarmText.IsEmpty());
        EXPECT_EQ(ch.GetCursorValue(1).m_arrHarmText[0] == "--", !row.windowKnown)
            << ch.GetCursorValue(1).m_arrHarmText[0];
    }

    // The largest window RMS leaves out the windows that hold a missing value.
    double largest = 0.0;
    for (int i = 0; i < ch.GetValueCount(); ++i) {
        const double rms = ch.GetRmsWindow(i);
        if (std::isfinite(rms))
            largest = std::max(largest, rms);
        // The window is the 20 samples ending at i. It first holds a missing one at i = 2, and the
        // last, at 8, leaves it at i = 28, where it covers 9 to 28.
        const bool holdsMissing = i >= 2 && i < 8 + 20;
        EXPECT_EQ(std::isfinite(rms), !holdsMissing) << i;
    }
    EXPECT_GT(largest, 0.0);
    EXPECT_DOUBLE_EQ(ch.GetMaxRms(), largest);
}

// The mark depends on the data type, and the last row shows that it is an exact value: 99998 is
// kept. In a channel with marks the values are held as floating point, which has a NaN to give for
// the gap; the neighbouring channel stays with integers.
TEST(TolerantData, MarksOfMissingIntegerValuesAreGapsInTheTolerantReadingOnly)
{
    struct Row {
        const char* what;
        const char* type;
        int width;          // 0: ASCII
        std::int64_t mark;  // written into channel 0 of records 2 and 4
        bool marked;        // whether the tolerant reading takes it as missing
    };
    const Row rows[] = {
        {"BINARY -32768", "BINARY", 2, -32768, true},
        {"BINARY32 0x80000000", "BINARY32", 4, std::numeric_limits<std::int32_t>::min(), true},
        {"ASCII 99999", "ASCII", 0, 99999, true},
        {"ASCII 99998 is a value", "ASCII", 0, 99998, false},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<Sample> samples = Samples();
        samples[1].analog[0] = row.mark;
        samples[3].analog[0] = row.mark;
        dir.Write("rec.dat", row.width == 0 ? AsciiRecords(samples) : BinaryRecords(samples, row.width));
        const std::string path = dir.Write("rec.cfg", JoinLines(Config(row.type)));
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
        const CAnalogObj& ch = *record.AnalogChannels().at(0);
        const CAnalogObj& other = *record.AnalogChannels().at(1);
        EXPECT_EQ(ch.IsFloat(), row.marked);
        EXPECT_FALSE(other.IsFloat());
        for (size_t n = 0; n < samples.size(); ++n) {
            const bool missing = row.marked && (n == 1 || n == 3);
            const double v = ch.GetRawValue(static_cast<int>(n));
            EXPECT_EQ(std::isnan(v), missing) << n;
            if (!missing) {
                EXPECT_EQ(v, static_cast<double>(samples[n].analog[0])) << n;
            }
        }
        // The range leaves the marks out.
        EXPECT_EQ(ch.GetRawMin(), -30000);
        // Without the marks channel 0 holds 10 and -30000, so these are its range. In the last row
        // 99998 counts and becomes the maximum.
        EXPECT_EQ(ch.GetRawMax(), row.marked ? 10 : static_cast<int>(row.mark));
        EXPECT_EQ(repairs.Count(), (row.marked ? 1u : 0u) + (row.width == 4 ? 1u : 0u));  // and BINARY32's own
        // The strict reading keeps the marks as values.
        if (row.width != 4) {
            CComtradeAssay strict;
            ASSERT_EQ(strict.Load(path), 0);
            EXPECT_EQ(strict.AnalogChannels().at(0)->GetRaw(1), row.mark);
            EXPECT_FALSE(strict.AnalogChannels().at(0)->IsFloat());
        }
    }
}

// A status of "read with repairs" always says what was repaired: data shorter than the samples the
// configuration gives says how many records were read.
TEST(TolerantData, DataShorterThanTheConfigurationIsARepairThatCountsTheRecords)
{
    const std::vector<Sample>& samples = Samples();
    const std::string binary = BinaryRecords(samples, 2);
    const std::string shortData = "line 10: '100 samples': data shorter than the samples the configuration gives, read the ";
    const struct {
        const char* what;
        std::string cff;   // empty: a .cfg with an ASCII .dat
        std::vector<std::string> repairs;
    } rows[] = {
        {"four records of a hundred", "", {shortData + "4 whole records there are"}},
        // The byte count of 1 cuts the section below one record.
        {"a section of one byte", SingleFile(Config("BINARY", 100), "BINARY: 1", binary),
         {"line 0: 'file type sections': one-file record, read as its configuration, data and header files",
          "line 11: '100 samples': data shorter than the samples the configuration gives, read the 0 whole records "
          "there are"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CTempDir dir;
        std::string path;
        if (row.cff.empty()) {
            dir.Write("rec.dat", AsciiRecords(samples));
            path = dir.Write("rec.cfg", JoinLines(Config("ASCII", 100)));
        } else {
            path = dir.Write("rec.cff", row.cff);
        }
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(record.LoadTolerant(path, repairs), 0);
        EXPECT_EQ(repairs.Texts(), row.repairs);
    }
}
