// How a record holds its samples: states of 0 and 1 as bits, widening when a file holds others; the
// parallel readers against the file's own rules read line by line; and the memory a decoded record takes.
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/StateArray.h"
#include "platform/File.h"
#include "platform/InvalidArgException.h"
#include "record/ComtradeAssay.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The largest sample number or time stamp that ReferenceAscii accepts, ten digits; 0 is the
// smallest. It does not fit 32 bits, hence the 64-bit columns in Decoded.
constexpr std::int64_t kMaxSampleNumber = 9999999999LL;

// A 1999 configuration with analog channels of a signed range and status channels; rate as its line.
std::string Config(int analog, int digital, const char* type, const char* rate = "960,100")
{
    std::string text = "S,D,1999\n" + std::to_string(analog + digital) + "," + std::to_string(analog) + "A," +
                       std::to_string(digital) + "D\n";
    for (int k = 0; k < analog; ++k)
        text += std::to_string(k + 1) + ",I" + std::to_string(k) + ",A,,A,0.5,0,0,-32767,32767,1,1,S\n";
    for (int k = 0; k < digital; ++k)
        text += std::to_string(k + 1) + ",D" + std::to_string(k) + ",,,0\n";
    return text + "60\n1\n" + rate + "\n01/01/2000,00:00:00\n01/01/2000,00:00:00.5\n" + type + "\n1\n";
}

// Appends the low bytes of v, lowest first, and drops the rest: -10000, as 0xFFFFD8F0, gives F0 D8
// in 2 bytes. At most 4 bytes may be asked for, since a shift by 32 is undefined.
void PutLe(std::string& out, std::uint32_t v, int bytes)
{
    for (int k = 0; k < bytes; ++k)
        out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// What a reader is to deliver: a code, and on 0 every column as the file gives it.
struct Decoded {
    int code = 0;
    std::vector<std::int64_t> samples;
    std::vector<std::int64_t> times;
    // Column by column: analog[c][r] is channel c in record r, and states is laid out the same
    // way.
    std::vector<std::vector<int>> analog;
    std::vector<std::vector<int>> states;
};

// A state pattern that changes often and irregularly.
int StateAt(size_t d, size_t r)
{
    // Gives 0 or 1. One bit of a scrambled r, picked by a shift of 3 to 15 that depends on d, is
    // flipped when d * r is a multiple of 7. Record 0 thus gives 1 in every channel: a 0 bit,
    // flipped.
    return static_cast<int>(((r * 2654435761u) >> (d % 13 + 3)) & 1u) ^ static_cast<int>(d * r % 7 == 0);
}

// Numbers run from 1 and times step by 250, so both follow a rule the timeline can keep. Analog
// values stay within -10000 to 9999, which fits 16 bits; record 1 of channel 1 is 37 + 1000 -
// 10000 = -8963. Some tests then spoil single entries.
Decoded Pattern(size_t records, size_t A, size_t D)
{
    Decoded out;
    out.analog.assign(A, {});
    out.states.assign(D, {});
    for (size_t r = 0; r < records; ++r) {
        out.samples.push_back(static_cast<std::int64_t>(r + 1));
        out.times.push_back(static_cast<std::int64_t>(r * 250));
        for (size_t c = 0; c < A; ++c)
            out.analog[c].push_back(static_cast<int>((r * 37 + c * 1000) % 20000) - 10000);
        for (size_t d = 0; d < D; ++d)
            out.states[d].push_back(StateAt(d, r));
    }
    return out;
}

// Writes 8 + 2 * A bytes and then the status words for each record. For 20 states there are (20 +
// 15) / 16 = 2 words, and channel 17 is bit 1 of the second.
std::string BinaryData(const Decoded& rec)
{
    std::string dat;
    const size_t D = rec.states.size();
    for (size_t r = 0; r < rec.samples.size(); ++r) {
        PutLe(dat, static_cast<std::uint32_t>(rec.samples[r]), 4);
        PutLe(dat, static_cast<std::uint32_t>(rec.times[r]), 4);
        for (const std::vector<int>& column : rec.analog)
            PutLe(dat, static_cast<std::uint32_t>(column[r]), 2);
        for (size_t w = 0; w < (D + 15) / 16; ++w) {
            std::uint32_t word = 0;
            for (size_t d = 16 * w; d < D && d < 16 * (w + 1); ++d)
                word |= static_cast<std::uint32_t>(rec.states[d][r] & 1) << (d % 16);
            PutLe(dat, word, 2);
        }
    }
    return dat;
}

// The last line gets its line end too, because the reader leaves out text after the last line
// feed.
std::string AsciiData(const Decoded& rec, const char* eol = "\n")
{
    std::string dat;
    for (size_t r = 0; r < rec.samples.size(); ++r) {
        dat += std::to_string(rec.samples[r]) + "," + std::to_string(rec.times[r]);
        for (const std::vector<int>& column : rec.analog)
            dat += "," + std::to_string(column[r]);
        for (const std::vector<int>& column : rec.states)
            dat += "," + std::to_string(column[r]);
        dat += eol;
    }
    return dat;
}

// A failed ASSERT leaves just this function, so the caller goes on after a mismatch, though its
// test is marked as failed. Lengths are checked before elements to keep the indexing in range.
void ExpectHolds(const CComtradeAssay& record, const Decoded& want)
{
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    const std::vector<CDigitalObj*> digital = record.DigitalChannels();
    ASSERT_EQ(analog.size(), want.analog.size());
    ASSERT_EQ(digital.size(), want.states.size());
    const int n = static_cast<int>(want.samples.size());
    ASSERT_EQ(record.Timeline().GetCount(), n);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(record.Timeline().GetSample(i), want.samples[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(record.Timeline().GetTime(i), want.times[static_cast<size_t>(i)]) << i;
    }
    for (size_t c = 0; c < analog.size(); ++c) {
        ASSERT_EQ(analog[c]->GetValueCount(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(analog[c]->GetRaw(i), want.analog[c][static_cast<size_t>(i)]) << "analog " << c << " at " << i;
    }
    for (size_t d = 0; d < digital.size(); ++d) {
        ASSERT_EQ(digital[d]->GetValueCount(), n);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ(digital[d]->GetState(i), want.states[d][static_cast<size_t>(i)]) << "state " << d << " at " << i;
        // One past the end must throw, even though the last word of a bit column may have bits to
        // spare there.
        EXPECT_THROW(digital[d]->GetState(n), CInvalidArgException);
    }
}

// Keeps the low 32 bits as a signed number: 4294967297 gives 1 and -4294967297 gives -1.
int Low32(long long v)
{
    return static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(v)));
}

// The ASCII rules read line by line with the C library's conversion, as a plain reference.
Decoded ReferenceAscii(const std::string& dat, size_t A, size_t D)
{
    Decoded out;
    out.analog.assign(A, {});
    out.states.assign(D, {});
    const size_t needed = 2 + A + D;
    for (size_t pos = 0, nl; (nl = dat.find('\n', pos)) != std::string::npos; pos = nl + 1) {
        std::string line = dat.substr(pos, nl - pos);
        // A carriage return anywhere costs the line its last character. An x and a return become
        // x; two returns leave one, which is not empty and so counts as a field.
        if (line.find('\r') != std::string::npos)
            line.pop_back();
        if (line.empty())
            continue;
        std::vector<long long> v;
        for (size_t p = 0;;) {
            const size_t comma = line.find(',', p);
            const std::string field = line.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
            // strtoll skips leading blanks, takes a sign, stops at the first character that is no
            // digit and caps what overflows: 1.9 gives 1, 12abc gives 12, 0x10 and an empty field
            // give 0.
            v.push_back(std::strtoll(field.c_str(), nullptr, 10));
            if (v.size() == 1 && (v[0] < 0 || v[0] > kMaxSampleNumber))
                return {34, {}, {}, {}, {}};
            if (v.size() == 2 && (v[1] < 0 || v[1] > kMaxSampleNumber))
                return {35, {}, {}, {}, {}};
            // Stops at the last needed field; extra ones are neither converted nor checked.
            if (v.size() == needed || comma == std::string::npos)
                break;
            p = comma + 1;
        }
        if (v.size() < needed)
            return {34, {}, {}, {}, {}};
        out.samples.push_back(v[0]);
        out.times.push_back(v[1]);
        for (size_t c = 0; c < A; ++c)
            out.analog[c].push_back(Low32(v[2 + c]));
        for (size_t d = 0; d < D; ++d)
            out.states[d].push_back(Low32(v[2 + A + d]));
    }
    return out;
}

// The chunk size is set before the load that is to use it; 0 stands for the reader's own size.
int LoadWithChunk(CComtradeAssay& record, const std::string& cfg, std::size_t chunkBytes)
{
    record.SetReadChunkBytes(chunkBytes);
    return record.Load(cfg);
}

}  // namespace

// Adds states one at a time, then looks at which form the array is in, whether the earlier values
// survived a change of form and whether an index outside 0 to size - 1 throws.
TEST(LongStorage, StateArrayKeepsBitsUntilAStateNeedsMore)
{
    struct Case {
        const char* name;
        std::vector<int> states;
        bool bits;
    };
    const Case cases[] = {
        {"zeros and ones across a word",
         [] {
             std::vector<int> v;
             for (int i = 0; i < 130; ++i)
                 v.push_back(StateAt(3, static_cast<size_t>(i)));
             return v;
         }(),
         true},
        {"a 2 after 70 bits",
         [] {
             // The 2 arrives when 70 states are already stored as bits across a word edge, so
             // those have to be carried over to the wider form.
             std::vector<int> v(70, 1);
             v.push_back(2);
             v.push_back(0);
             return v;
         }(),
         false},
        {"negative and beyond a byte", {1, 0, -1, 1, 300, -70000, 0, 2147483647, -2147483647 - 1}, false},
        {"empty", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CStateArray states;
        for (const int s : c.states)
            states.Add(s);
        EXPECT_EQ(states.IsBits(), c.bits);
        ASSERT_EQ(states.GetSize(), static_cast<int>(c.states.size()));
        for (size_t i = 0; i < c.states.size(); ++i)
            ASSERT_EQ(states[static_cast<int>(i)], c.states[i]) << i;
        EXPECT_THROW(states[static_cast<int>(c.states.size())], CInvalidArgException);
        EXPECT_THROW(states[-1], CInvalidArgException);
        if (c.bits) {
            // For 130 states: 3 words, 24 bytes, at most 48 with doubling.
            EXPECT_LE(states.CapacityBytes(), 2 * ((c.states.size() + 63) / 64) * 8);  // grown by doubling
        }
    }
}

TEST(LongStorage, BinaryStatesAreBitsAtEveryChunkEdge)
{
    // Two status words; 5 words of records and 7 more, so the last word is partial.
    const size_t A = 2;
    const size_t D = 20;
    // Number and time take 8 bytes, two analog values 4 and two status words 4: 16 bytes in a
    // record.
    const size_t R = 8 + 2 * A + 4;
    const Decoded want = Pattern(64 * 5 + 7, A, D);
    CTempDir dir;
    const std::string cfg = dir.Write("rec.cfg", Config(static_cast<int>(A), static_cast<int>(D), "BINARY"));
    // R - 1 = 15 bytes, the longest tail that is still no record; it would show up as an extra
    // sample if it were read.
    dir.Write("rec.dat", BinaryData(want) + std::string(R - 1, '\x7F'));  // a partial record at the end
    // Chunks of 64 records (a byte or a record more still gives 64), of 128, and the reader's own.
    for (const std::size_t chunk : {std::size_t{1}, R * 64, R * 64 + 1, R * 128, std::size_t{0}}) {
        SCOPED_TRACE(chunk);
        CComtradeAssay record;
        // Chunks that hold a multiple of 64 records start at a word edge, so two of them never
        // write into one word of state bits.
        ASSERT_EQ(LoadWithChunk(record, cfg, chunk), 0);
        ExpectHolds(record, want);
        for (const CDigitalObj* ch : record.DigitalChannels()) {
            EXPECT_TRUE(ch->GetStateArray().IsBits());
            // 327 records need 6 words, 48 bytes. There is no allowance for doubling here, unlike
            // in the test above, so the column has to be sized for its records.
            EXPECT_LE(ch->GetStateArray().CapacityBytes(), (want.samples.size() + 63) / 64 * 8);
        }
    }
}

TEST(LongStorage, AsciiStatesAreBitsUnlessTheFileHoldsOthers)
{
    const size_t A = 2;
    const size_t D = 3;
    struct Case {
        const char* name;
        size_t record;  // where the values below are put, late in the file
        int analog;     // into channel 0
        int state;      // into channel 1
        bool bits;      // status channel 1 kept as bits
        bool wideAnalog;
    };
    // The first case writes back what Pattern gives, so nothing changes there. Columns widen one
    // by one: 2 or -300 ends the bits of status channel 1, and 40000, past 32767, widens analog
    // channel 0.
    const Case cases[] = {
        {"0 and 1 only", 0, -10000, 1, true, false},
        {"a state of 2", 300, 5, 2, false, false},
        {"a state beyond a byte", 301, 5, -300, false, false},
        {"a value beyond 16 bits", 299, 40000, 0, true, true},
        {"both in the first record", 0, -40000, 7, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded want = Pattern(64 * 5 + 3, A, D);
        want.analog[0][c.record] = c.analog;
        want.states[1][c.record] = c.state;
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", Config(static_cast<int>(A), static_cast<int>(D), "ASCII"));
        // The record's parity picks the line end: 299 and 301 run with carriage returns, 0 and 300
        // without.
        const std::string dat = AsciiData(want, c.record % 2 == 0 ? "\n" : "\r\n");
        dir.Write("rec.dat", dat);
        // One line per chunk, five chunks, and the reader's own size.
        for (const std::size_t chunk : {std::size_t{1}, dat.size() / 5 + 1, std::size_t{0}}) {
            SCOPED_TRACE(chunk);
            CComtradeAssay record;
            ASSERT_EQ(LoadWithChunk(record, cfg, chunk), 0);
            ExpectHolds(record, want);
            const std::vector<CDigitalObj*> digital = record.DigitalChannels();
            EXPECT_TRUE(digital[0]->GetStateArray().IsBits());
            EXPECT_EQ(digital[1]->GetStateArray().IsBits(), c.bits);
            EXPECT_EQ(record.AnalogChannels()[0]->GetRawArray().IsWide(), c.wideAnalog);
            EXPECT_FALSE(record.AnalogChannels()[1]->GetRawArray().IsWide());
        }
    }
}

TEST(LongStorage, RegularNumbersAndTimesOfAFileAreKeptAsTheirRule)
{
    struct Case {
        const char* name;
        std::function<void(Decoded&)> edit;
        bool sampleRule;
        bool timeRule;
    };
    // A constant step counts as a rule, even a step of 0, as the zero times show. One entry off
    // the step ends it: times[130] becomes 32501 instead of 32500. The other column keeps its
    // rule.
    const Case cases[] = {
        {"consecutive on a step", [](Decoded&) {}, true, true},
        {"all times zero", [](Decoded& d) { std::fill(d.times.begin(), d.times.end(), 0); }, true, true},
        {"numbers that jump in a late chunk", [](Decoded& d) { d.samples[250] = 9000; }, false, true},
        {"irregular times", [](Decoded& d) { d.times[130] += 1; }, true, false},
    };
    for (const bool binary : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (binary ? ", BINARY" : ", ASCII"));
            Decoded want = Pattern(300, 1, 1);
            c.edit(want);
            CTempDir dir;
            const std::string cfg = dir.Write("rec.cfg", Config(1, 1, binary ? "BINARY" : "ASCII"));
            dir.Write("rec.dat", binary ? BinaryData(want) : AsciiData(want));
            CComtradeAssay record;
            // 1024 bytes hold 85 binary records of 12 bytes, and 200 bytes a few text lines, so
            // the 300 records span several chunks and a rule must hold across their edges.
            ASSERT_EQ(LoadWithChunk(record, cfg, binary ? 16 * 64 : 200), 0);
            ExpectHolds(record, want);
            EXPECT_EQ(record.Timeline().HasSampleRule(), c.sampleRule);
            EXPECT_EQ(record.Timeline().HasTimeRule(), c.timeRule);
            // After the jump to 9000 the numbers go on with 252, so that case is not sorted, and
            // the search below still has to find index 260.
            EXPECT_EQ(record.Timeline().IsSorted(), std::is_sorted(want.samples.begin(), want.samples.end()));
            EXPECT_EQ(record.Timeline().FindFirst(want.samples[260]), 260);
        }
    }
}

TEST(LongStorage, TheFirstFailingLineInFileOrderGivesTheCode)
{
    // 300 valid lines; two are spoilt. Chunks of about 100 bytes hold a few lines each.
    const std::string badTime = "7,-1,1,1";
    const std::string shortLine = "8,0,1";
    const std::string badNumber = "-9,0,1,1";
    struct Case {
        size_t first;
        std::string firstLine;
        size_t second;
        std::string secondLine;
        int code;  // the code of the first of the two
    };
    const Case cases[] = {
        {3, badTime, 280, shortLine, 35},   {3, shortLine, 280, badTime, 34},
        {150, badTime, 151, badNumber, 35},                                    // neighbours, likely in one chunk
        {150, badNumber, 151, badTime, 34}, {299, badTime, 299, badTime, 35},  // only the last line
        {0, shortLine, 1, badTime, 34},
    };
    const Decoded valid = Pattern(300, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " " + c.firstLine + ", " + std::to_string(c.second) + " " +
                     c.secondLine);
        std::vector<std::string> lines;
        const std::string all = AsciiData(valid);
        for (size_t pos = 0, nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1)
            lines.push_back(all.substr(pos, nl - pos));
        // The second line is set first, so that the first one wins where both name the same line,
        // as with 299.
        lines[c.second] = c.secondLine;
        lines[c.first] = c.firstLine;
        std::string dat;
        for (const std::string& line : lines)
            dat += line + "\n";
        // Checks the table against the plain reference before the reader is judged by it.
        ASSERT_EQ(ReferenceAscii(dat, 1, 1).code, c.code);
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", Config(1, 1, "ASCII"));
        dir.Write("rec.dat", dat);
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{100}, std::size_t{0}}) {
            CComtradeAssay record;
            EXPECT_EQ(LoadWithChunk(record, cfg, chunk), c.code) << chunk;
            EXPECT_EQ(record.Groups().GetCount(), 0);
        }
    }
}

TEST(LongStorage, ParallelAsciiReaderMatchesTheLineByLineRules)
{
    std::mt19937 rng(1234);
    auto pick = [&](std::initializer_list<const char*> items) {
        return std::string(*(items.begin() + rng() % items.size()));
    };
    // Out of ten fields, on average, one is a number too large for 32 bits, one is odd text such
    // as blanks, signs or nothing, one may need more than 16 bits, and seven are small.
    auto number = [&]() -> std::string {
        switch (rng() % 10) {
        case 0:
            return pick({"99999999999999999999", "-99999999999999999999", "4294967297", "-2147483649"});
        case 1:
            return pick({" 12", "\t-3", "+7", "-", "", "1.9", "12abc", "0x10", "\r5"});
        case 2:
            return std::to_string(static_cast<int>(rng() % 200000) - 100000);
        default:
            return std::to_string(static_cast<int>(rng() % 2000) - 1000);
        }
    };
    const size_t A = 2;
    const size_t D = 2;
    const std::string cfg = Config(static_cast<int>(A), static_cast<int>(D), "ASCII");
    CTempDir dir;
    const std::string cfgPath = dir.Write("rec.cfg", cfg);
    int failures = 0;
    for (int round = 0; round < 120; ++round) {
        std::string dat;
        const int lines = 1 + static_cast<int>(rng() % 60);
        for (int i = 0; i < lines; ++i) {
            if (rng() % 25 == 0) {
                // The first two are empty lines and are skipped. The other two leave one character
                // after a carriage return is taken off, so they fail as lines with one field.
                dat += pick({"\n", "\r\n", "\r\r\n", "x\r\n"});
                continue;
            }
            // Mostly good lines; now and then a bad number or time, or too few fields.
            const bool spoil = rng() % 40 == 0;
            std::string line = spoil ? number() : std::to_string(i + 1);
            line += "," + (spoil && rng() % 2 == 0 ? number() : std::to_string(i * 100));
            // One line in 30 gets 0 to 3 channel fields instead of 4; of the others, one in 8 gets
            // 2 too many, which changes nothing.
            const size_t fields = rng() % 30 == 0 ? rng() % (A + D) : A + D + (rng() % 8 == 0 ? 2 : 0);
            for (size_t f = 0; f < fields; ++f) {
                const bool state = f >= A && f < A + D;
                line += "," + (state && rng() % 6 != 0 ? std::to_string(rng() % 2) : number());
            }
            dat += line + (rng() % 3 == 0 ? "\r\n" : "\n");
        }
        if (rng() % 4 == 0)
            dat += "5,5,5";  // text after the last line feed
        const Decoded want = ReferenceAscii(dat, A, D);
        dir.Write("rec.dat", dat);
        // Chunks end wherever a line ends near a third or an eighth of the file, or the file is one.
        for (const std::size_t chunk : {dat.size() / 3 + 1, dat.size() / 8 + 1, std::size_t{0}}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", chunk " + std::to_string(chunk));
            CComtradeAssay record;
            const int code = LoadWithChunk(record, cfgPath, chunk);
            ASSERT_EQ(code, want.code) << dat;
            if (code == 0) {
                ExpectHolds(record, want);
            }
            failures += code != 0 ? 1 : 0;
        }
    }
    // The rounds cover both outcomes.
    EXPECT_GT(failures, 0);
    // Each round loads three times, so 360 would mean that no load succeeded and no columns were
    // compared.
    EXPECT_LT(failures, 3 * 120);
}

TEST(LongStorage, ReadersDecodeBytesHeldInMemoryAsTheyDoTheFile)
{
    const Decoded want = Pattern(200, 2, 18);
    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "BINARY" : "ASCII");
        const std::string dat = binary ? BinaryData(want) : AsciiData(want, "\r\n");
        CTempDir dir;
        const std::string cfgPath = dir.Write("rec.cfg", Config(2, 18, binary ? "BINARY" : "ASCII"));
        CComtradeAssay record;
        CFile cfg;
        ASSERT_TRUE(cfg.Open(cfgPath));
        record.Reset();
        // The configuration must be parsed before the data is decoded, because its channel counts
        // set the layout of a record.
        ASSERT_EQ(record.LoadConfig(cfg), 0);
        record.SetReadChunkBytes(100);
        const int code = binary ? record.DecodeBinaryData(dat.data(), dat.size())
                                : record.DecodeAsciiData(dat.data(), dat.size());
        ASSERT_EQ(code, 0);
        ExpectHolds(record, want);
        EXPECT_EQ(record.m_nDatLen, static_cast<std::int64_t>(dat.size()));
        // The bytes stay with the caller; the record notes their length and keeps no copy of them
        // in its buffer.
        EXPECT_TRUE(record.m_pDatBuf.empty());
    }
}

#ifndef ONDALIS_ASAN

namespace {

// Peak growth of resident memory (bytes) while a child process loads the record, or -1.
std::int64_t LoadGrowth(const std::string& cfg)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    // The load runs in a child because the peak is kept per process and does not fall: a peak left
    // by an earlier test would hide this one.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Returns the number behind the key in kibibytes, or -1 if it is not found. atoll skips
        // the blanks before the number and stops at the unit.
        auto field = [](const char* key) {
            long long kib = -1;
            FILE* status = std::fopen("/proc/self/status", "r");
            char line[256];
            while (status != nullptr && std::fgets(line, sizeof line, status) != nullptr)
                if (std::strncmp(line, key, std::strlen(key)) == 0)
                    kib = std::atoll(line + std::strlen(key));
            if (status != nullptr)
                std::fclose(status);
            return kib;
        };
        // Taken before the record exists. The child starts with pages inherited from the test, the
        // generated data among them, and the subtraction removes these.
        const long long before = field("VmRSS:");
        CComtradeAssay record;
        const int code = record.Load(cfg);
        const long long growth = code == 0 ? (field("VmHWM:") - before) * 1024 : -1;
        // The child reports by pipe, as its memory is not shared with the parent. It then leaves
        // by _exit, which skips the exit handlers and buffered output copied from the parent.
        const ssize_t written = ::write(pipeFds[1], &growth, sizeof growth);
        ::_exit(written == sizeof growth ? 0 : 1);
    }
    ::close(pipeFds[1]);
    long long growth = -1;
    // With the parent's write end closed, a child that dies early gives an end of file here
    // instead of an endless wait, and the result is -1.
    if (::read(pipeFds[0], &growth, sizeof growth) != sizeof growth)
        growth = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return growth;
}

}  // namespace

TEST(LongStorage, DecodedRecordTakesLittleMoreThanItsColumns)
{
    // 16 analog and 16 status channels below one sample per cycle, so nothing is analysed: the load is
    // the reading alone. Columns: 2 bytes per analog value, a bit per state, no sample numbers or times.
    const size_t A = 16;
    const size_t D = 16;
    struct Case {
        const char* type;
        size_t records;
    };
    for (const Case& c : {Case{"BINARY", 1000000}, Case{"ASCII", 400000}}) {
        SCOPED_TRACE(c.type);
        const Decoded rec = Pattern(c.records, A, D);
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", Config(16, 16, c.type, "30,100"));
        const std::string dat = std::string(c.type) == "BINARY" ? BinaryData(rec) : AsciiData(rec);
        dir.Write("rec.dat", dat);
        // A record takes 2 * 16 + 16 / 8 = 34 bytes, so 34,000,000 in the BINARY case. Its file
        // has 42 bytes a record, 42,000,000 in all, more than the 24 MiB allowed on top below.
        const std::int64_t columns = static_cast<std::int64_t>(c.records * (2 * A + D / 8));
        const std::int64_t growth = LoadGrowth(cfg);
        // A failed load or child gives -1, which would pass the upper limit, so it is caught here
        // first.
        ASSERT_GT(growth, 0);
        // Holding the data file beside the columns would go past this.
        EXPECT_LT(growth, columns + (std::int64_t{24} << 20)) << "data file " << dat.size() << " bytes";
    }
}

#endif
