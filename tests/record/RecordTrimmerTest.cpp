// A trimmed record reloads with the kept samples, factors, names and times of the original.
#include "record/RecordTrimmer.h"
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "platform/FieldText.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using EType = CRecordTrimmer::EType;

// One trim to run. The range includes both ends, counts from 0 and may be given in either order.
// The first two fields shape the generated source and target the written copy, so the two can
// differ in file type.
struct TrimCase {
    int revision;
    bool sourceBinary;
    EType target;
    int from;  // positions
    int to;
};

// 0.3 s at 1920 Hz makes 576 samples, positions 0 to 575, at 1920 / 60 = 32 samples a cycle. The
// write is checked with EXPECT because ASSERT cannot be used in a function that returns a value.
// Callers add the extension to the path returned.
std::string Generate(const CTempDir& dir, const std::string& name, int revision, bool binary)
{
    CGenerateSettings s;
    s.m_nRevision = revision;
    s.m_bBinary = binary;
    s.m_nAnalog = 4;
    s.m_nDigital = 18;  // more than one status word
    s.m_dRate = 1920.0;
    s.m_nLineFreq = 60;
    s.m_dDuration = 0.3;
    const std::string base = dir.File(name);
    EXPECT_TRUE(CRecordGenerator(s).WriteFiles(base));
    return base;
}

std::vector<std::string> Lines(const std::string& path)
{
    const std::string bytes = ReadFileBytes(path);
    return SplitConfigLines(bytes.data(), bytes.size());
}


void ExpectSameAnalysis(CAnalogObj& oldCh, int oldSample, CAnalogObj& newCh, int newSample)
{
    oldCh.m_nCursor1Sample = oldSample;
    oldCh.UpdateCursorValues(1);
    newCh.m_nCursor1Sample = newSample;
    newCh.UpdateCursorValues(1);
    const double tol = 1e-9 * (1.0 + std::fabs(oldCh.GetCursorValue(1).m_dRmsWindow));
    EXPECT_NEAR(newCh.GetCursorValue(1).m_dRmsWindow, oldCh.GetCursorValue(1).m_dRmsWindow, tol)
        << oldCh.m_strName << " at " << oldSample;
    EXPECT_NEAR(newCh.GetCursorValue(1).m_dFundMag, oldCh.GetCursorValue(1).m_dFundMag, tol)
        << oldCh.m_strName << " at " << oldSample;
    EXPECT_NEAR(newCh.GetCursorValue(1).m_dThd, oldCh.GetCursorValue(1).m_dThd, 1e-9)
        << oldCh.m_strName << " at " << oldSample;
    EXPECT_NEAR(newCh.GetCursorValue(1).m_dInst, oldCh.GetCursorValue(1).m_dInst, tol)
        << oldCh.m_strName << " at " << oldSample;
}

}  // namespace

class RecordTrimmerCase : public ::testing::TestWithParam<TrimCase> {};

TEST_P(RecordTrimmerCase, ReloadsWithTheKeptSamples)
{
    const TrimCase c = GetParam();
    CTempDir dir;
    const std::string source = Generate(dir, "src", c.revision, c.sourceBinary);
    CComtradeAssay original;
    ASSERT_EQ(original.Load(source + ".cfg"), 0);
    ASSERT_LT(c.to, original.Timeline().GetCount());

    CRecordTrimmer trimmer;
    const std::string out = dir.File("cut");
    ASSERT_TRUE(trimmer.Write(original, c.from, c.to, out, c.target)) << trimmer.Error();
    CComtradeAssay cut;
    ASSERT_EQ(cut.Load(out + ".cfg"), 0);

    // The range may be given backwards: 400 and 64 become first 64 and last 400, which is 337
    // samples with both ends.
    const int first = std::min(c.from, c.to);
    const int last = std::max(c.from, c.to);
    const int n = last - first + 1;
    // A source of revision 1991 is expected to come out as 1999 too.
    EXPECT_EQ(cut.m_strRevYear, "1999");
    EXPECT_EQ(cut.m_nFileType, c.target == EType::Binary ? 2 : 1);
    EXPECT_EQ(cut.m_nEndSamp, n);
    EXPECT_EQ(cut.m_dSampRate, original.m_dSampRate);
    EXPECT_EQ(cut.m_strStationName, original.m_strStationName);
    EXPECT_EQ(cut.m_strRecDevId, original.m_strRecDevId);
    // The trigger keeps its absolute time while the first sample moves later, by 100 / 1920 =
    // 52.083 ms for a cut at 100. The trigger's position therefore drops by the number of samples
    // cut off in front.
    EXPECT_EQ(cut.GetTriggerTimeText(), original.GetTriggerTimeText());
    EXPECT_NEAR(DiffSeconds(cut.m_tmFirst, original.m_tmFirst), first / original.m_dSampRate, 1e-6);
    EXPECT_EQ(cut.m_nTriggerSample, original.m_nTriggerSample - first);

    ASSERT_EQ(cut.Timeline().GetCount(), n);
    // Sample numbers start again at 1 and stamps at 0, so the distances between stamps stay those
    // of the source.
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(cut.Timeline().GetSample(i), i + 1);
        EXPECT_EQ(cut.Timeline().GetTime(i),
                  original.Timeline().GetTime(first + i) - original.Timeline().GetTime(first));
    }

    const std::vector<CAnalogObj*> oldAnalog = original.AnalogChannels();
    const std::vector<CAnalogObj*> newAnalog = cut.AnalogChannels();
    ASSERT_EQ(newAnalog.size(), oldAnalog.size());
    for (size_t k = 0; k < oldAnalog.size(); ++k) {
        const CAnalogObj& o = *oldAnalog[k];
        const CAnalogObj& t = *newAnalog[k];
        EXPECT_EQ(t.m_strName, o.m_strName);
        EXPECT_EQ(t.GetUnit(), o.GetUnit());
        EXPECT_EQ(t.GetA(), o.GetA());
        EXPECT_EQ(t.GetB(), o.GetB());
        EXPECT_EQ(t.GetMin(), o.GetMin());
        EXPECT_EQ(t.GetPrimary(), o.GetPrimary());
        EXPECT_EQ(t.GetSecondary(), o.GetSecondary());
        EXPECT_EQ(t.GetPS(), o.GetPS());
        ASSERT_EQ(t.GetValueCount(), n);
        for (int i = 0; i < n; ++i) {
            // ASSERT stops at the first difference instead of reporting one for each sample that
            // follows.
            ASSERT_EQ(t.GetRaw(i), o.GetRaw(first + i)) << o.m_strName << " at " << i;
        }
    }
    const std::vector<CDigitalObj*> oldDigital = original.DigitalChannels();
    const std::vector<CDigitalObj*> newDigital = cut.DigitalChannels();
    ASSERT_EQ(newDigital.size(), oldDigital.size());
    for (size_t k = 0; k < oldDigital.size(); ++k) {
        EXPECT_EQ(newDigital[k]->m_strName, oldDigital[k]->m_strName);
        EXPECT_EQ(newDigital[k]->GetNormalState(), oldDigital[k]->GetNormalState());
        ASSERT_EQ(newDigital[k]->GetValueCount(), n);
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(newDigital[k]->GetState(i), oldDigital[k]->GetState(first + i)) << k << " at " << i;
        }
    }

    // The channel lines stay as they were; an earlier revision's analog lines gain its implied factors.
    const std::vector<std::string> oldLines = Lines(source + ".cfg");
    const std::vector<std::string> newLines = Lines(out + ".cfg");
    const size_t tt = static_cast<size_t>(original.m_nTotalCh);
    for (size_t line = 1; line < tt + 3; ++line) {
        const bool analog = line >= 2 && line < 2 + static_cast<size_t>(original.m_nAnalogCh);
        if (analog && c.revision < 1999) {
            // The ten fields of the old line are joined again and gain three, so the expected line
            // has thirteen.
            const std::vector<std::string> f = SplitFields(oldLines[line]);
            std::string ten = f[0];
            for (size_t i = 1; i < 10; ++i)
                ten += "," + f[i];
            EXPECT_EQ(newLines[line], ten + ",1,1,S");
        } else {
            EXPECT_EQ(newLines[line], oldLines[line]) << "line " << line + 1;
        }
    }
    EXPECT_EQ(newLines[tt + 6], oldLines[tt + 6]);  // the trigger
    EXPECT_EQ(ReadFileBytes(out + ".hdr"), ReadFileBytes(source + ".hdr"));

    // Where a whole window lies inside the kept range, the analysis is that of the original.
    const int window = original.m_nSamplesPerCycle;
    ASSERT_GT(window, 0);
    int checked = 0;
    // The first window that lies wholly in the kept range ends at first + window - 1, for a cut at
    // 100 at position 131, which is sample 32 of the copy. Earlier positions would draw on samples
    // that were cut off. Steps of 7 share no factor with 32, so the checks fall on different
    // places in the cycle.
    for (int p = first + window - 1; p <= last; p += 7) {
        for (size_t k = 0; k < oldAnalog.size(); ++k)
            ExpectSameAnalysis(*oldAnalog[k], static_cast<int>(original.Timeline().GetSample(p)), *newAnalog[k],
                               p - first + 1);
        ++checked;
    }
    // Fails if the range is too short for a single whole window, where the loop would compare
    // nothing.
    EXPECT_GT(checked, 0);
}

// The cases mix revisions and file types, and 0 to 575 keeps the whole record.
INSTANTIATE_TEST_SUITE_P(Types, RecordTrimmerCase,
                         ::testing::Values(TrimCase{1999, true, EType::Binary, 100, 400},
                                           TrimCase{1999, true, EType::Ascii, 37, 300},
                                           TrimCase{1999, false, EType::Ascii, 400, 64},  // cursors in the other order
                                           TrimCase{1991, true, EType::Binary, 1, 200},
                                           TrimCase{1991, false, EType::Ascii, 0, 575},
                                           TrimCase{1999, true, EType::Binary, 0, 575}));

TEST(RecordTrimmer, RefusesWhatTheTargetCannotHold)
{
    CTempDir dir;
    // An ASCII record with a value beyond 16 bits and a state other than 0 and 1.
    dir.Write("src.cfg", "st,dev,1999\n2,1A,1D\n1,IA,A,,A,1,0,0,-99999,99999,1,1,S\n1,D1,,,0\n60\n1\n1920,3\n"
                         "01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.001000\nASCII\n1\n");
    dir.Write("src.dat", "1,0,40000,0\n2,520,5,2\n3,1041,-6,0\n");
    CComtradeAssay original;
    ASSERT_EQ(original.Load(dir.File("src.cfg")), 0);
    ASSERT_EQ(original.Timeline().GetCount(), 3);

    struct Refusal {
        int from;
        int to;
        EType type;
        const char* why;  // part of the message
    };
    const Refusal refusals[] = {
        {0, 2, EType::Binary, "16 bits"},
        {1, 1, EType::Binary, "state 2"},
        {0, 3, EType::Ascii, "outside"},
        {-1, 1, EType::Ascii, "outside"},
    };
    CRecordTrimmer trimmer;
    for (const Refusal& r : refusals) {
        EXPECT_FALSE(trimmer.Write(original, r.from, r.to, dir.File("cut"), r.type)) << r.why;
        EXPECT_NE(trimmer.Error().find(r.why), std::string::npos) << trimmer.Error();
    }
    // Nothing of the refused writes is left behind.
    for (const std::string& name : FolderEntries(dir.Path()))
        EXPECT_EQ(name.rfind("cut", 0), std::string::npos) << name;

    // ASCII holds them all; BINARY holds the last record.
    ASSERT_TRUE(trimmer.Write(original, 2, 0, dir.File("cut"), EType::Ascii)) << trimmer.Error();
    CComtradeAssay cut;
    ASSERT_EQ(cut.Load(dir.File("cut.cfg")), 0);
    ASSERT_EQ(cut.AnalogChannels().size(), 1u);
    ASSERT_EQ(cut.AnalogChannels()[0]->GetValueCount(), 3);
    EXPECT_EQ(cut.AnalogChannels()[0]->GetRaw(0), 40000);
    EXPECT_EQ(cut.DigitalChannels()[0]->GetState(1), 2);
    EXPECT_EQ(cut.Timeline().GetTime(2), 1041);
    ASSERT_TRUE(trimmer.Write(original, 2, 2, dir.File("last"), EType::Binary)) << trimmer.Error();
    CComtradeAssay last;
    ASSERT_EQ(last.Load(dir.File("last.cfg")), 0);
    ASSERT_EQ(last.Timeline().GetCount(), 1);
    EXPECT_EQ(last.AnalogChannels()[0]->GetRaw(0), -6);
    EXPECT_EQ(last.Timeline().GetTime(0), 0);
    // Without a header in the record none is written.
    EXPECT_TRUE(ReadFileBytes(dir.File("last.hdr")).empty());
}

TEST(RecordTrimmer, FailedWriteLeavesTheOldFiles)
{
    CTempDir dir;
    CComtradeAssay original;
    ASSERT_EQ(original.Load(Generate(dir, "src", 1999, true) + ".cfg"), 0);
    CRecordTrimmer trimmer;

    // A missing folder.
    const std::string missing = dir.File("none/cut");
    EXPECT_FALSE(trimmer.Write(original, 0, 10, missing, EType::Ascii));
    EXPECT_NE(trimmer.Error().find(missing + ".cfg"), std::string::npos) << trimmer.Error();

    // An old record whose data file cannot be replaced: its configuration stays as it was.
    const std::string old = dir.Write("old.cfg", "old configuration\n");
    ASSERT_EQ(mkdir(dir.File("old.dat").c_str(), 0755), 0);
    EXPECT_FALSE(trimmer.Write(original, 0, 10, dir.File("old"), EType::Binary));
    EXPECT_NE(trimmer.Error().find("old.dat"), std::string::npos) << trimmer.Error();
    EXPECT_EQ(ReadFileBytes(old), "old configuration\n");

    // A folder that cannot be written (not for a superuser, who may write anywhere).
    const std::string locked = dir.File("locked");
    ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
    const std::string lockedCfg = locked + "/cut.cfg";
    FILE* f = std::fopen(lockedCfg.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("kept\n", f);
    std::fclose(f);
    ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
    if (geteuid() != 0) {
        EXPECT_FALSE(trimmer.Write(original, 0, 10, locked + "/cut", EType::Ascii));
        EXPECT_NE(trimmer.Error().find("cut.cfg"), std::string::npos) << trimmer.Error();
        EXPECT_EQ(ReadFileBytes(lockedCfg), "kept\n");
    }
    chmod(locked.c_str(), 0755);

    const std::vector<std::string> names = FolderEntries(dir.Path());
    for (const std::string& name : names)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;

    // The same target written successfully replaces the old files whole.
    ASSERT_TRUE(trimmer.Write(original, 0, 10, locked + "/cut", EType::Ascii)) << trimmer.Error();
    CComtradeAssay cut;
    EXPECT_EQ(cut.Load(lockedCfg), 0);
    EXPECT_EQ(cut.Timeline().GetCount(), 11);
}

// The load keeps only the first 16 MiB of a header; the trimmed record's header is the file's bytes whole.
TEST(RecordTrimmer, AHeaderBeyondWhatTheLoadKeepsIsCopiedWhole)
{
    CTempDir dir;
    const std::string base = Generate(dir, "long", 1999, false);
    std::string header(CComtradeAssay::kMaxHeaderBytes + 1000, 'x');
    for (size_t at = 79; at < header.size(); at += 80)
        header[at] = '\n';
    header += "the last line\n";
    dir.Write("long.hdr", header);
    CComtradeAssay record;
    ASSERT_EQ(record.Load(base + ".cfg"), 0);
    ASSERT_LT(static_cast<size_t>(record.m_nHdrLen), header.size());  // cut by the load, with its note
    CRecordTrimmer trimmer;
    ASSERT_TRUE(trimmer.Write(record, 2, 20, dir.File("cut"), EType::Ascii)) << trimmer.Error();
    EXPECT_TRUE(ReadFileBytes(dir.File("cut.hdr")) == header);
}

TEST(RecordTrimmer, BinaryTargetHoldsUnsignedChannelsAsTwosComplement)
{
    CTempDir dir;
    // Channel U declares unsigned values (0 to 65535); channel S signed ones, which must stay as they are.
    dir.Write("src.cfg", "st,dev,1999\n2,2A,0D\n1,U,,,A,0.001,0.5,0,0,65535,1,1,S\n2,S,,,V,2,0,0,-32767,32767,1,1,S\n60\n1\n"
                         "1920,3\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.001000\nASCII\n1\n");
    dir.Write("src.dat", "1,0,0,-5\n2,520,32896,7\n3,1041,65535,100\n");
    CComtradeAssay original;
    ASSERT_EQ(original.Load(dir.File("src.cfg")), 0);
    CRecordTrimmer trimmer;
    ASSERT_TRUE(trimmer.Write(original, 0, 2, dir.File("cut"), EType::Binary)) << trimmer.Error();

    // Read as any reader of signed 16-bit values does: the configuration's a and b over the bytes.
    const std::vector<std::string> lines = Lines(dir.File("cut.cfg"));
    const std::vector<std::string> u = SplitFields(lines[2]);
    const std::vector<std::string> s = SplitFields(lines[3]);
    EXPECT_EQ(u[8], "-32768");
    EXPECT_EQ(u[9], "32767");
    EXPECT_EQ(s[6], "0");
    EXPECT_EQ(s[8], "-32767");
    const std::string bytes = ReadFileBytes(dir.File("cut.dat"));
    ASSERT_EQ(bytes.size(), 3u * (8 + 2 * 2));
    auto signed16 = [&bytes](size_t at) {
        return static_cast<std::int16_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const double uA = std::stod(u[5]), uB = std::stod(u[6]), sA = std::stod(s[5]), sB = std::stod(s[6]);
    const double expectedU[] = {0.5, 0.001 * 32896 + 0.5, 0.001 * 65535 + 0.5};
    const int expectedS[] = {-5, 7, 100};
    for (size_t r = 0; r < 3; ++r) {
        EXPECT_NEAR(uA * signed16(r * 12 + 8) + uB, expectedU[r], 1e-9) << "record " << r;
        EXPECT_EQ(signed16(r * 12 + 10), expectedS[r]) << "record " << r;
        EXPECT_EQ(sA * signed16(r * 12 + 10) + sB, 2.0 * expectedS[r]);
    }

    // Our own reading gives the same values too.
    CComtradeAssay cut;
    ASSERT_EQ(cut.Load(dir.File("cut.cfg")), 0);
    const CAnalogObj& ch = *cut.AnalogChannels()[0];
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(ch.GetA() * ch.GetRaw(r) + ch.GetB(), expectedU[r], 1e-9) << "record " << r;
    EXPECT_EQ(cut.AnalogChannels()[1]->GetRaw(0), -5);

    // ASCII keeps every raw value as it was.
    ASSERT_TRUE(trimmer.Write(original, 0, 2, dir.File("text"), EType::Ascii)) << trimmer.Error();
    EXPECT_EQ(SplitFields(Lines(dir.File("text.cfg"))[2])[6], "0.5");
    CComtradeAssay text;
    ASSERT_EQ(text.Load(dir.File("text.cfg")), 0);
    EXPECT_EQ(text.AnalogChannels()[0]->GetRaw(2), 65535);
}

TEST(RecordTrimmer, StampsThatWrapAreWrittenFromTheRates)
{
    CTempDir dir;
    // 16-bit stamps of a 2000 Hz record wrap at 65,536 after the second record.
    dir.Write("src.cfg", "st,dev,1999\n1,1A,0D\n1,IA,A,,A,1,0,0,-32767,32767,1,1,S\n60\n1\n2000,4\n"
                         "01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.001000\nASCII\n1\n");
    dir.Write("src.dat", "1,65000,1\n2,65500,2\n3,464,3\n4,964,4\n");
    CComtradeAssay original;
    ASSERT_EQ(original.Load(dir.File("src.cfg")), 0);
    CRecordTrimmer trimmer;
    for (const EType type : {EType::Ascii, EType::Binary}) {
        ASSERT_TRUE(trimmer.Write(original, 0, 3, dir.File("cut"), type)) << trimmer.Error();
        CComtradeAssay cut;
        ASSERT_EQ(cut.Load(dir.File("cut.cfg")), 0);
        ASSERT_EQ(cut.Timeline().GetCount(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(cut.Timeline().GetTime(i), 500 * i) << i;
        EXPECT_EQ(cut.AnalogChannels()[0]->GetRaw(3), 4);
    }
}

TEST(RecordTrimmer, FirstTimeKeepsItsDateAsWritten)
{
    struct Case {
        const char* revision;  // "" for a 1991 identification line
        const char* firstTime;
        int from;              // position; the record runs at 1000 Hz
        const char* written;   // moved by hand: from milliseconds after the first time
    };
    const Case cases[] = {
        {"", "10/20/11,10:00:00.000000", 3, "10/20/11,10:00:00.003000"},  // month first, two-digit year
        {"", "10/20/11,23:59:59.999000", 2, "10/21/11,00:00:00.001000"},
        {"", "12/31/99,23:59:59.999000", 2, "01/01/00,00:00:00.001000"},
        {"", "10/20/11,10:00:00.5", 0, "10/20/11,10:00:00.500000"},
        {",1999", "31/01/2020,23:59:59.999000", 2, "01/02/2020,00:00:00.001000"},
        {",1999", "28/02/2021,23:59:59.998000", 4, "01/03/2021,00:00:00.002000"},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        const bool old = std::string(c.revision).empty();
        const std::string trigger = std::string(c.firstTime).substr(0, std::string(c.firstTime).find(',')) + ",23:59:59.999500";
        dir.Write("src.cfg", std::string("st,dev") + c.revision + "\n1,1A,0D\n1,IA,A,,A,1,0,0,-32767,32767" +
                                 (old ? "" : ",1,1,S") + "\n60\n1\n1000,5\n" + c.firstTime + "\n" + trigger + "\nASCII\n" +
                                 (old ? "" : "1\n"));
        dir.Write("src.dat", "1,0,1\n2,1000,2\n3,2000,3\n4,3000,4\n5,4000,5\n");
        CComtradeAssay original;
        ASSERT_EQ(original.Load(dir.File("src.cfg")), 0) << c.firstTime;
        CRecordTrimmer trimmer;
        ASSERT_TRUE(trimmer.Write(original, c.from, 4, dir.File("cut"), EType::Ascii)) << trimmer.Error();
        const std::vector<std::string> lines = Lines(dir.File("cut.cfg"));
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(lines[6], c.written) << c.firstTime;
        EXPECT_EQ(lines[7], trigger) << c.firstTime;
    }
}

// ASCII values written with fractions: an ASCII trim writes each one's text as the data holds it, whichever
// reading took the record (the strict one truncates them, the tolerant one reads them as floats); a BINARY
// trim refuses them.
TEST(RecordTrimmer, ValuesWithFractionsKeepTheirTextInAscii)
{
    const std::string cfg =
        "st,dev,1999\n3,2A,1D\n1,V,,,V,0.01,0,0,-99999,99999,1,1,S\n2,I,,,A,1,0,0,-99999,99999,1,1,S\n"
        "1,D1,,,0\n60\n1\n1000,5\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.001000\nASCII\n1\n";
    const std::string dat = "1,0,3877.9999999999995,5,0\r\n2,1000, 12.50 ,6,1\r\n3,2000,-4.0,7,0\r\n4,3000,1e2,8,1\r\n"
                            "5,4000,7.25,9,0";
    struct Case {
        const char* name;
        bool cff;
        bool tolerant;
        const char* end;  // after the last record: the tolerant reading takes one without its line feed
    };
    const Case cases[] = {
        {"strict", false, false, "\n"},
        {"tolerant", false, true, ""},
        {"single file", true, true, ""},
    };
    const int last = 4;
    const std::string written = "1,0,12.50,6,1\r\n2,1000,-4.0,7,0\r\n3,2000,1e2,8,1\r\n4,3000,7.25,9,0\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        std::string path;
        if (c.cff) {
            path = dir.Write("f.cff",
                             "--- file type: CFG ---\n" + cfg + "--- file type: DAT ASCII ---\n" + dat + c.end);
        } else {
            path = dir.Write("f.cfg", cfg);
            dir.Write("f.dat", dat + c.end);
        }
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(c.tolerant ? record.LoadTolerant(path, repairs) : record.Load(path), 0);
        ASSERT_EQ(record.Timeline().GetCount(), last + 1);
        ASSERT_TRUE(record.HasFractionalValues());
        CRecordTrimmer trimmer;
        EXPECT_FALSE(trimmer.Write(record, 1, last, dir.File("bin"), EType::Binary));
        EXPECT_NE(trimmer.Error().find("channel V: values with fractions do not fit a BINARY record"),
                  std::string::npos)
            << trimmer.Error();
        ASSERT_TRUE(trimmer.Write(record, 1, last, dir.File("cut"), EType::Ascii)) << trimmer.Error();
        EXPECT_EQ(ReadFileBytes(dir.File("cut.dat")), written);
        // Read back with repairs, they are the values as written.
        CComtradeAssay cut;
        ASSERT_EQ(cut.LoadTolerant(dir.File("cut.cfg"), repairs), 0);
        const CAnalogObj& v = *cut.AnalogChannels()[0];
        EXPECT_EQ(v.GetRawValue(0), 12.5);
        EXPECT_EQ(v.GetRawValue(2), 100.0);
    }
}

// The texts are read again from the data file at the trim: a file changed since the load is not taken for it.
TEST(RecordTrimmer, ValuesWithFractionsRefuseADataFileChangedSinceTheLoad)
{
    CTempDir dir;
    const std::string cfg = dir.Write("f.cfg", "st,dev,1999\n1,1A,0D\n1,V,,,V,1,0,0,-99999,99999,1,1,S\n60\n1\n1000,3\n"
                                               "01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.001000\nASCII\n1\n");
    const std::string changes[] = {
        "1,0,1.5\n2,1000,2.5\n3,2000,3.5\n4,3000,4.5\n",  // longer
        "1,0,1.5\n2,1000,2.5\n3,2001,3.5\n",              // as long, another time stamp
    };
    for (const std::string& changed : changes) {
        const std::string dat = dir.Write("f.dat", "1,0,1.5\n2,1000,2.5\n3,2000,3.5\n");
        CComtradeAssay record;
        ASSERT_EQ(record.Load(cfg), 0);
        // Written in place, as an editor might: the open file shows the new bytes.
        FILE* f = std::fopen(dat.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        std::fwrite(changed.data(), 1, changed.size(), f);
        std::fclose(f);
        CRecordTrimmer trimmer;
        EXPECT_FALSE(trimmer.Write(record, 0, 2, dir.File("cut"), EType::Ascii));
        EXPECT_NE(trimmer.Error().find("changed since"), std::string::npos) << trimmer.Error();
        for (const std::string& name : FolderEntries(dir.Path()))
            EXPECT_EQ(name.rfind("cut", 0), std::string::npos) << name;
    }
}

// A 2013 record whose times have nanoseconds counts its stamps in nanoseconds; the written 1999 record counts
// microseconds: its stamps come from the rate where the configuration gives one, else from the stamps in
// their unit, and its first time moves by the same.
TEST(RecordTrimmer, NanosecondStampsAreWrittenInMicroseconds)
{
    struct Case {
        const char* name;
        const char* rates;  // the rate count and rate lines
        const char* dat;
        const char* firstTime;  // written
        const char* written;
    };
    const Case cases[] = {
        {"from the rate", "1\n1000,4\n", "1,0,1\n2,1000002,2\n3,2000000,3\n4,2999999,4\n", "01/01/2020,00:00:00.001000",
         "1,0,2\r\n2,1000,3\r\n3,2000,4\r\n"},
        {"from the stamps", "0\n0,4\n", "1,0,1\n2,333333,2\n3,666667,3\n4,1000000,4\n", "01/01/2020,00:00:00.000333",
         "1,0,2\r\n2,333,3\r\n3,667,4\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const std::string cfg = dir.Write(
            "n.cfg", std::string("st,dev,2013\n1,1A,0D\n1,IA,A,,A,1,0,0,-32767,32767,1,1,S\n60\n") + c.rates +
                         "01/01/2020,00:00:00.000000000\n01/01/2020,00:00:00.001000000\n"
                         "ASCII\n1\n0,0\n0,0\n");
        dir.Write("n.dat", c.dat);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(cfg), 0);
        ASSERT_TRUE(record.m_bNanoStamps);
        CRecordTrimmer trimmer;
        ASSERT_TRUE(trimmer.Write(record, 1, 3, dir.File("cut"), EType::Ascii)) << trimmer.Error();
        EXPECT_EQ(ReadFileBytes(dir.File("cut.dat")), c.written);
        const std::vector<std::string> lines = Lines(dir.File("cut.cfg"));
        ASSERT_GE(lines.size(), 10u);
        EXPECT_EQ(lines[6], c.firstTime);
        EXPECT_EQ(lines[9], "1");  // microseconds, once each
    }
}
