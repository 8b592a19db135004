/*
 * Writes small records into temporary directories, loads them and compares codes, samples, header
 * text and progress with values worked out by hand. Config builds the configuration text, Le16 and
 * Le32 the binary fields, and Files puts both parts on disk and keeps the path that the tests pass
 * to Load. The data rows of a test must match the channel counts it gave to Config, and the analog
 * minima given there decide whether binary words are read as signed. Where a load fails, the tests
 * mostly check as well that no groups remain in the record.
 */
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "record/CompanionFile.h"
#include "record/LoadError.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A configuration with the given analog minima and digital count, 1999, 60 Hz, 960 Hz.
std::string Config(const std::vector<int>& analogMin, int digital, const char* type, const char* rate = "960,100")
{
    // The second line gives the total and then each kind: three minima and 17 digital channels
    // make "20,3A,17D".
    std::vector<std::string> lines = {"S,D,1999",
                                      std::to_string(analogMin.size() + static_cast<size_t>(digital)) + "," +
                                          std::to_string(analogMin.size()) + "A," + std::to_string(digital) + "D"};
    // Each analog channel gets the factor 0.5, its own minimum and the shared maximum 65535. The
    // names I0-1, I1-1 and so on differ, so no two channels are alike.
    for (size_t k = 0; k < analogMin.size(); ++k)
        lines.push_back(std::to_string(k + 1) + ",I" + std::to_string(k) + "-1,A,,A,0.5,0,0," + std::to_string(analogMin[k]) + ",65535,1,1,S");
    for (int k = 0; k < digital; ++k)
        lines.push_back(std::to_string(k + 1) + ",D" + std::to_string(k) + ",,,0");
    // In order: line frequency, number of sampling rates, rate with its last sample, start time,
    // trigger time, data type and time factor. The reader takes them by position.
    for (const char* tail : {"60", "1", rate, "01/01/2000,00:00:00", "01/01/2000,00:00:00.5", type, "1"})
        lines.push_back(tail);
    return JoinLines(lines);
}

// The braces matter: they make a string of these two characters, while parentheses would select
// the constructor that takes a count and a fill character. Zero bytes are kept as well.
std::string Le16(unsigned v)
{
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// The low half goes first: 0x00010002 becomes 02 00 01 00.
std::string Le32(unsigned v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}

// Holds the directory together with the configuration's path, so both last as long as the object.
// An empty datName writes no data file at all, which differs from a data file without bytes.
struct Files {
    CTempDir dir;
    std::string cfg;
    Files(const std::string& cfgText, const std::string& datBytes, const std::string& cfgName = "rec.cfg",
          const std::string& datName = "rec.dat")
    {
        cfg = dir.Write(cfgName, cfgText);
        if (!datName.empty())
            dir.Write(datName, datBytes);
    }
};

}  // namespace

TEST(CompanionFile, ReplacesOnlyTheExtensionInAnyCase)
{
    CTempDir dir;
    // The directory itself ends in .cfg, so a search that replaced the first match in the path
    // would change the directory and miss the file.
    dir.Write("data.cfg/rec.CFG", "x");
    dir.Write("data.cfg/rec.DAT", "x");
    dir.Write("data.cfg/rec.hdr", "x");
    dir.Write("low.cfg", "x");
    dir.Write("low.Dat", "x");
    dir.Write("both.cfg", "x");
    dir.Write("both.dat", "x");
    dir.Write("both.DAT", "x");
    EXPECT_EQ(FindCompanionFile(dir.File("data.cfg/rec.CFG"), "dat"), dir.File("data.cfg/rec.DAT"));
    EXPECT_EQ(FindCompanionFile(dir.File("data.cfg/rec.CFG"), "hdr"), dir.File("data.cfg/rec.hdr"));
    EXPECT_EQ(FindCompanionFile(dir.File("low.cfg"), "dat"), dir.File("low.Dat"));
    // With both spellings present the lower case one is chosen. This needs a file system that
    // tells case apart, or the two names would be one file.
    EXPECT_EQ(FindCompanionFile(dir.File("both.cfg"), "dat"), dir.File("both.dat"));
    EXPECT_EQ(FindCompanionFile(dir.File("low.cfg"), "hdr"), "");
    EXPECT_EQ(FindCompanionFile(dir.File("record.txt"), "dat"), "");
}

TEST(DataReader, MissingOrEmptyDataFileFailsWith28)
{
    CComtradeAssay record;
    // The empty last argument leaves the data file out, while the record below has one of zero
    // bytes; both give 28.
    Files none(Config({-1}, 0, "BINARY"), "", "rec.cfg", "");
    EXPECT_EQ(record.Load(none.cfg), 28);
    EXPECT_EQ(record.Groups().GetCount(), 0);
    Files empty(Config({-1}, 0, "ASCII"), "");
    EXPECT_EQ(record.Load(empty.cfg), 28);
    // A configuration that cannot be opened has its own code, apart from the 28 for its data.
    EXPECT_EQ(record.Load(empty.dir.File("absent.cfg")), CComtradeAssay::kCannotOpen);
}

TEST(DataReader, BinaryRecordLayoutForEveryDigitalWordCount)
{
    for (const int D : {0, 16, 17}) {
        // Status channels are packed 16 to a word and the count is rounded up: 0, 16 and 17
        // channels take 0, 2 and 4 bytes.
        const size_t W = 2 * ((static_cast<size_t>(D) + 15) / 16);
        std::string dat;
        for (unsigned r = 0; r < 3; ++r) {
            // The first two channels get the same bits, FFFF, so only their configured minima can
            // make them read as -1 and 65535.
            dat += Le32(r + 1) + Le32(1000 * r) + Le16(0xFFFF) + Le16(0xFFFF) + Le16(r * 100);
            std::string words(W, '\0');
            // Without status channels the string is empty and has no first byte to set.
            if (D > 0)
                words[0] = static_cast<char>(r == 1 ? 0x01 : 0x00);  // channel 0 set in record 1
            // Unlike channel 0 this one is set in every record, so a reader that skipped the
            // second word would show 0.
            if (D == 17)
                words[2] = static_cast<char>(0x01);  // channel 16: bit 0 of the second word
            dat += words;
        }
        dat += "\x01\x02\x03";  // a partial record is ignored
        Files f(Config({-32767, 0, -1}, D, "BINARY"), dat);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(f.cfg), 0) << D;
        const std::vector<CAnalogObj*> a = record.AnalogChannels();
        ASSERT_EQ(a[0]->GetValueCount(), 3);
        EXPECT_EQ(a[0]->GetRaw(0), -1);     // signed: the configured minimum is below 0
        EXPECT_EQ(a[1]->GetRaw(0), 65535);  // unsigned: minimum 0
        EXPECT_EQ(a[2]->GetRaw(2), 200);
        EXPECT_EQ(a[1]->GetRawMin(), 0);
        EXPECT_EQ(a[1]->GetRawMax(), 65535);
        EXPECT_EQ(record.Timeline().GetSample(2), 3);
        EXPECT_EQ(record.Timeline().GetTime(2), 2000);
        const std::vector<CDigitalObj*> d = record.DigitalChannels();
        ASSERT_EQ(d.size(), static_cast<size_t>(D));
        if (D > 0) {
            EXPECT_EQ(d[0]->GetState(0), 0);
            EXPECT_EQ(d[0]->GetState(1), 1);
            EXPECT_EQ(d[1]->GetState(1), 0);
        }
        if (D == 17) {
            EXPECT_EQ(d[16]->GetState(0), 1);
        }
        // The group's range takes every channel's samples and the initial 0.
        EXPECT_EQ(record.Groups().GetAt(1)->m_nRawMin, -1);
        // The first channel holds nothing but -1, so the maximum stays at its initial 0. The 65535
        // and 200 of the other channels would have raised it, so they are not in this group.
        EXPECT_EQ(record.Groups().GetAt(1)->m_nRawMax, 0);
    }
}

TEST(DataReader, AsciiLinesAndTheirEdgeCases)
{
    // Two analog channels and one digital make five fields to a complete line: number, time, two
    // values and one state.
    const std::string cfg = Config({-5, -5}, 1, "ASCII");
    struct Case {
        const char* what;
        const char* dat;
        int code;
        int samples;
    };
    // A line counts only once its line feed is there, so a single line without one loads with 0
    // samples rather than failing. A bad line or sample number gives 34 and a bad time stamp 35;
    // samples is -1 where the load fails, since it is not compared.
    const Case cases[] = {
        {"LF lines", "1,0,10,-20,1\n2,1,12.5,3,0\n", 0, 2},
        {"CR LF lines", "1,0,10,-20,1\r\n2,1,12.5,3,0\r\n", 0, 2},
        {"last line without line feed", "1,0,10,-20,1\n2,1,12,3,0", 0, 1},
        {"no line feed at all", "1,0,10,-20,1", 0, 0},
        {"empty lines are skipped", "1,0,10,-20,1\n\n\r\n2,1,12,3,0\n", 0, 2},
        {"fields beyond the channels", "1,0,10,-20,1,99,98\n", 0, 1},
        {"a short line", "1,0,10,-20,1\n2,1,12\n", 34, -1},
        {"a line with one field", "1\n", 34, -1},
        {"negative sample number", "-1,0,10,-20,1\n", 34, -1},
        {"sample number too large", "10000000000,0,1,1,1\n", 34, -1},
        {"time stamp too large", "1,10000000000,1,1,1\n", 35, -1},
        {"negative time stamp", "1,-3,1,1,1\n", 35, -1},
    };
    for (const Case& c : cases) {
        Files f(cfg, c.dat);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(f.cfg), c.code) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(record.Groups().GetCount(), 0) << c.what;
            continue;
        }
        ASSERT_EQ(record.AnalogChannels()[0]->GetValueCount(), c.samples) << c.what;
        EXPECT_EQ(record.DigitalChannels()[0]->GetValueCount(), c.samples) << c.what;
        // The cases with two samples all start with 10,-20,1 and have 12 or 12.5 as the second
        // value, so the same expectations fit each.
        if (c.samples == 2) {
            EXPECT_EQ(record.AnalogChannels()[0]->GetRaw(1), 12) << c.what;  // 12.5 loses its fraction
            EXPECT_EQ(record.AnalogChannels()[1]->GetRaw(0), -20) << c.what;
            EXPECT_EQ(record.DigitalChannels()[0]->GetState(0), 1) << c.what;
        }
    }
}

TEST(DataReader, AsciiValuesKeepTheirLow32Bits)
{
    // 4294967297 is 2^32 + 1, whose low 32 bits are 1, and its negative leaves -1. The third
    // number exceeds 64 bits; the largest signed 64-bit value has all its low 32 bits set, which
    // again reads as -1.
    Files f(Config({-5}, 0, "ASCII"), "1,0,4294967297\n2,0,-4294967297\n3,0,99999999999999999999\n");
    CComtradeAssay record;
    ASSERT_EQ(record.Load(f.cfg), 0);
    const CAnalogObj* ch = record.AnalogChannels()[0];
    EXPECT_EQ(ch->GetRaw(0), 1);
    EXPECT_EQ(ch->GetRaw(1), -1);
    EXPECT_EQ(ch->GetRaw(2), -1);  // saturated to the largest 64-bit value first
}

TEST(DataReader, HeaderIsReadAsItStandsEvenWhenReadOnly)
{
    Files f(Config({-5}, 0, "ASCII"), "1,0,1\n");
    // The bytes B0 A1 are not valid UTF-8, so a load that converted or checked the text would
    // change them. The carriage return must survive too.
    const std::string hdr = "Fault on line 1\r\n\xB0\xA1 end";
    const std::string path = f.dir.Write("rec.HDR", hdr);
    // Without write permission, a load that opened the header for writing would be refused for an
    // ordinary user.
    chmod(path.c_str(), 0444);
    CComtradeAssay record;
    ASSERT_EQ(record.Load(f.cfg), 0);
    ASSERT_EQ(record.m_nHdrLen, static_cast<int>(hdr.size()));
    EXPECT_EQ(std::string(record.m_pHdrText.data(), static_cast<size_t>(record.m_nHdrLen)), hdr);
    // The buffer has one zero byte after the text that m_nHdrLen does not count.
    EXPECT_EQ(record.m_pHdrText.back(), '\0');

    // The same record object now loads files without a header, so text left from the first load
    // would show here.
    Files bare(Config({-5}, 0, "ASCII"), "1,0,1\n");
    ASSERT_EQ(record.Load(bare.cfg), 0);
    EXPECT_TRUE(record.m_pHdrText.empty());
    EXPECT_EQ(record.m_nHdrLen, 0);
}

TEST(DataReader, ProgressIsReportedAndCancelStopsTheLoad)
{
    std::string dat;
    for (int i = 0; i < 40000; ++i)
        dat += std::to_string(i + 1) + ",0," + std::to_string(i % 100) + "\n";
    Files f(Config({-5}, 0, "ASCII"), dat);
    CComtradeAssay record;
    std::vector<double> seen;
    // Returning true lets the load go on; the handler further down returns false, which cancels
    // it.
    record.SetProgressHandler([&](double v) { seen.push_back(v); return true; });
    ASSERT_EQ(record.Load(f.cfg), 0);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 1.0);

    record.SetProgressHandler([](double) { return false; });
    // The object still holds the groups of the successful load before, so this also shows that a
    // cancelled load clears them.
    EXPECT_EQ(record.Load(f.cfg), CComtradeAssay::kLoadCancelled);
    EXPECT_EQ(record.Groups().GetCount(), 0);
}

TEST(DataReader, RecordsBelowOneSamplePerCycleAreShownWithoutAnalysis)
{
    // The rate is divided by the 60 Hz line in whole numbers: 30 / 60 gives 0 and 180 / 60 gives
    // 3. All three loads succeed and keep their samples, but no analysis is made.
    for (const char* rate : {"30,3", "0,3", "180,3"}) {  // 0, 0 and 3 samples per cycle
        Files f(Config({-5}, 0, "ASCII", rate), "1,0,100\n2,0,-100\n3,0,50\n");
        CComtradeAssay record;
        ASSERT_EQ(record.Load(f.cfg), 0) << rate;
        CAnalogObj* ch = record.AnalogChannels()[0];
        EXPECT_EQ(ch->GetValueCount(), 3);
        EXPECT_EQ(ch->GetMaxRms(), 0.0);
        EXPECT_EQ(ch->GetRmsWindow(1), 0.0);
        ch->m_nCursor1Sample = 2;
        ch->UpdateCursorValues(1);
        // The sample under the cursor is 50, not 0, so the zero comes from the absent analysis and
        // not from the data.
        EXPECT_EQ(ch->GetCursorValue(1).m_dInst, 0.0) << rate;
        EXPECT_EQ(ch->GetCursorValue(1).m_dFundMag, 0.0);
        EXPECT_EQ(ch->GetCursorValue(1).m_strThdText, "--");
        EXPECT_EQ(ch->GetCursorValue(1).m_strInstText, "0.00 mA");
        EXPECT_EQ(ch->GetCursorValue(1).m_strRmsText, "0.00 mA");
        EXPECT_TRUE(ch->GetCursorValue(1).m_arrHarmText.IsEmpty());  // no harmonic, so no fundamental text
    }
}

TEST(DataReader, RecordLoadsTwiceWithoutLeftovers)
{
    Files f(Config({-5}, 1, "ASCII"), "1,0,1,1\n2,0,2,0\n");
    CComtradeAssay record;
    ASSERT_EQ(record.Load(f.cfg), 0);
    ASSERT_EQ(record.Load(f.cfg), 0);
    // Samples appended to those of the first load would make this 4.
    EXPECT_EQ(record.Timeline().GetCount(), 2);
    EXPECT_EQ(record.AnalogChannels()[0]->GetValueCount(), 2);
}

// A data file that another program cuts short while it is read (a recorder still writing it, a network
// share) fails the load with its own code instead of ending the process. The file is read in many small
// pieces; the progress handler, on the loading thread while the pieces are read on the others, cuts it
// in half: for ASCII once its lines are counted (the parse finds them gone), for BINARY once its size
// is taken (its records are read after).
TEST(DataReader, AFileCutShortWhileItIsReadFailsWithItsOwnCode)
{
    EXPECT_EQ(CLoadError::Meaning(CComtradeAssay::kDataChanged), "the data file changed while it was read");
    constexpr int kRecords = 20000;
    const struct {
        const char* type;
        double cutFrom;  // the load's progress at which the file is cut
    } cases[] = {{"ASCII", 0.059}, {"BINARY", 0.0}};
    // The two cases differ in when the file is cut: a cutFrom of 0.0 is met by the first progress
    // report, while 0.059 lets the ASCII load get further first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", Config({-1000}, 0, c.type));
        std::string data;
        // A binary record here has 4 + 4 + 2 = 10 bytes, so the file has 200,000 and the cut
        // leaves 100,000.
        for (unsigned k = 0; k < kRecords; ++k)
            data += std::string(c.type) == "ASCII" ? std::to_string(k + 1) + "," + std::to_string(k * 1000) + "," + std::to_string(k % 997) + "\n"
                                                   : Le32(k + 1) + Le32(k * 1000) + Le16(k % 997);
        const std::string dat = dir.Write("rec.dat", data);

        CComtradeAssay record;
        // At 256 bytes a piece the binary file takes about 782 reads, so plenty are left to do
        // when the cut comes.
        record.SetReadChunkBytes(256);
        // Keeps the handler from cutting twice, and shows after the load that the cut took place.
        // It is set only when truncate succeeds, so a failed attempt is repeated at the next
        // report.
        bool cut = false;
        record.SetProgressHandler([&](double fraction) {
            if (!cut && fraction >= c.cutFrom) {
                cut = ::truncate(dat.c_str(), static_cast<off_t>(data.size() / 2)) == 0;
                EXPECT_TRUE(cut);
            }
            // The load is never cancelled from here, so the code checked below can only come from
            // the reading itself.
            return true;
        });
        EXPECT_EQ(record.Load(cfg), CComtradeAssay::kDataChanged);
        EXPECT_TRUE(cut);
        EXPECT_EQ(record.Groups().GetCount(), 0);

        // The same record reads the file whole once it stands still.
        record.SetProgressHandler(nullptr);
        // Restores all the bytes under the same name; the load that follows must not be affected
        // by the failure before it.
        dir.Write("rec.dat", data);
        ASSERT_EQ(record.Load(cfg), 0);
        EXPECT_EQ(record.Timeline().GetCount(), kRecords);
    }
}
