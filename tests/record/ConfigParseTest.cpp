/*
 * Checks the configuration parser by loading a known sample, usually with one line replaced or the
 * end cut off, and comparing the return code and the record's fields. LoadEdited builds the
 * changed text and LoadConfigText loads it; 0 means success and other codes tell which part
 * failed. A few tests instead fill m_saLines and the channel counts by hand and call one parse
 * step directly. Several reuse one record for successive loads, so they also depend on each load
 * replacing the earlier values.
 */
#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// Line positions in the sample configuration.
enum SampleLine { kId = 0, kCounts = 1, kFirstDigital = 5, kLineFreq = 7, kRates = 8, kRate = 9, kFirstTime = 10,
                  kTriggerTime = 11, kFileType = 12, kTimeMult = 13 };

struct Edit {
    const char* what;
    int line;            // line to replace, or -1
    const char* text;    // its new text
    int keep;            // when >= 0: keep only this many lines (after the edit)
    int code;
};

int LoadEdited(const Edit& e, CComtradeAssay& record)
{
    std::vector<std::string> lines = SampleConfigLines();
    if (e.line >= 0)
        lines[static_cast<size_t>(e.line)] = e.text;
    if (e.keep < 0)
        return LoadConfigText(record, JoinLines(lines));
    // Without a final line feed, so that the file really ends after the kept lines.
    lines.resize(static_cast<size_t>(e.keep));
    std::string text = JoinLines(lines);
    // Needs at least one kept line, since pop_back on an empty string is undefined.
    text.pop_back();
    return LoadConfigText(record, text);
}

}  // namespace

TEST(ConfigParse, SampleConfigurationLoads)
{
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, JoinLines(SampleConfigLines())), 0);
    EXPECT_EQ(record.m_strFileName, "rec.cfg");
    EXPECT_EQ(record.m_strStationName, "Station A");
    EXPECT_EQ(record.m_strRecDevId, "Dev1");
    EXPECT_EQ(record.m_strRevYear, "1999");
    EXPECT_EQ(record.m_nTotalCh, 5);
    EXPECT_EQ(record.m_nAnalogCh, 3);
    EXPECT_EQ(record.m_nDigitalCh, 2);
    EXPECT_EQ(record.m_nLineFreq, 60);
    EXPECT_EQ(record.m_nRates, 1);
    EXPECT_DOUBLE_EQ(record.m_dSampRate, 1200.0);
    EXPECT_EQ(record.m_nEndSamp, 100);
    // 1200 Hz / 60 Hz = 20 samples per cycle. The trigger lies 0.3 s after the first sample, so
    // its index is 0.3 * 1200 = 360.
    EXPECT_EQ(record.m_nSamplesPerCycle, 20);
    EXPECT_EQ(record.m_nMaxHarmonic, 9);
    EXPECT_EQ(record.m_nTriggerSample, 360);
    EXPECT_EQ(record.m_nFileType, 2);
    EXPECT_DOUBLE_EQ(record.m_dTimeMult, 1.0);
    EXPECT_EQ(record.GetTriggerTimeText(), "2007-1-1, 12:22:50.707500");
    EXPECT_TRUE(record.m_saLines.empty());
    EXPECT_EQ(record.m_nCfgLen, static_cast<int>(JoinLines(SampleConfigLines()).size()));
}

TEST(ConfigParse, EveryMalformedLineYieldsItsCode)
{
    // A bad line and an absent one share a code: 18 for the line frequency, 20 for the rate line.
    // The count line has four: 5 for a wrong number of fields, then 6, 7 and 8 for the total,
    // analog and digital counts.
    const Edit edits[] = {
        {"only line 1", -1, "", 1, 3},
        {"count line with a fourth field", kCounts, "5,3A,2D,", -1, 5},
        {"count line with two fields", kCounts, "5,3A", -1, 5},
        {"blank in the total", kCounts, "5 ,3A,2D", -1, 6},
        {"letter in the total", kCounts, "5T,3A,2D", -1, 6},
        {"blank in the analog count", kCounts, "5,3 A,2D", -1, 7},
        {"analog letter first", kCounts, "5,A3,2D", -1, 7},
        {"blank in the digital count", kCounts, "5,3A,2 D", -1, 8},
        {"line frequency with a comma inside", kLineFreq, "6,0", -1, 18},
        {"line frequency of letters", kLineFreq, "xx", -1, 18},
        {"line frequency 0", kLineFreq, "0", -1, 18},
        {"line frequency below 1", kLineFreq, "0.5", -1, 18},
        {"no line frequency line", -1, "", kLineFreq, 18},
        {"rate count with a letter first", kRates, "a1", -1, 19},
        {"no rate count line", -1, "", kRates, 19},
        {"rate of letters", kRate, "abc,100", -1, 20},
        {"rate line without last sample", kRate, "1200", -1, 20},
        {"no rate line", -1, "", kRate, 20},
        {"last sample ending in a letter", kRate, "1200,100x", -1, 21},
        {"no first time line", -1, "", kFirstTime, 22},
        {"no trigger time line", -1, "", kTriggerTime, 23},
        {"file type with a trailing blank", kFileType, "ASCII ", -1, 24},
        {"file type in mixed case", kFileType, "Binary", -1, 24},
        {"no file type line", -1, "", kFileType, 24},
        {"time multiplier with a sign", kTimeMult, "-1", -1, 25},
        {"time multiplier with an exponent", kTimeMult, "1e3", -1, 25},
        {"no time multiplier line", -1, "", kTimeMult, 25},
        {"analog line of 11 fields", 2, "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767,1000", -1, 4},
        {"analog line of 10 fields in 1999", 2, "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767", -1, 4},
        {"normal state 2", kFirstDigital, "1,TRIP,,,2", -1, 17},
        {"normal state with a leading blank", kFirstDigital, "1,TRIP,,, 1", -1, 17},
        {"digital line of four fields", kFirstDigital, "1,TRIP,,", -1, 17},
    };
    for (const Edit& e : edits) {
        CComtradeAssay record;
        EXPECT_EQ(LoadEdited(e, record), e.code) << e.what;
    }
}

TEST(ConfigParse, AcceptedVariants)
{
    // These mark where the parser is lenient, next to near twins that fail above: "1a" passes as a
    // rate count but "a1" does not, and a normal state may have a blank after it but not before
    // it.
    const Edit edits[] = {
        {"counts without letters", kCounts, "5,3,2", -1, 0},
        {"lower-case count letters", kCounts, "5,3a,2d", -1, 0},
        {"line frequency with a trailing comma", kLineFreq, "60,", -1, 0},
        {"rate count with an unchecked last character", kRates, "1a", -1, 0},
        {"rate with trailing letters", kRate, "1200Hz,100", -1, 0},
        {"rate of zero", kRate, "0,100", -1, 0},
        {"lower-case file type", kFileType, "binary", -1, 0},
        {"empty time multiplier", kTimeMult, "", -1, 0},
        {"normal state with a trailing blank", kFirstDigital, "1,TRIP,,,1 ", -1, 0},
        {"a sixth digital field", kFirstDigital, "1,TRIP,,,0,extra", -1, 0},
    };
    for (const Edit& e : edits) {
        CComtradeAssay record;
        EXPECT_EQ(LoadEdited(e, record), e.code) << e.what;
    }
}

TEST(ConfigParse, RateLineDetails)
{
    CComtradeAssay record;
    // Blanks are dropped even inside a number, so " 40 00 " reads as 4000 and " 12 00 " as 1200.
    ASSERT_EQ(LoadEdited({"blanks", kRate, " 40 00 , 12 00 ", -1, 0}, record), 0);
    EXPECT_DOUBLE_EQ(record.m_dSampRate, 4000.0);
    EXPECT_EQ(record.m_nEndSamp, 1200);
    // 4000 / 60 = 66.67 is cut to 66, not rounded to 67.
    EXPECT_EQ(record.m_nSamplesPerCycle, 66);
    // Half the samples per cycle less one gives 9 for 20 and 4 for 10, but 66 would give 32; the
    // result is held at 15.
    EXPECT_EQ(record.m_nMaxHarmonic, 15);

    ASSERT_EQ(LoadEdited({"600 Hz", kRate, "600,10", -1, 0}, record), 0);
    EXPECT_EQ(record.m_nSamplesPerCycle, 10);
    EXPECT_EQ(record.m_nMaxHarmonic, 4);

    ASSERT_EQ(LoadEdited({"59.94", kLineFreq, "59.94", -1, 0}, record), 0);
    // The fraction is cut off, not rounded up to 60.
    EXPECT_EQ(record.m_nLineFreq, 59);

    // Below one sample per cycle nothing can be analysed, but the record still loads.
    ASSERT_EQ(LoadEdited({"rate 0", kRate, "0,100", -1, 0}, record), 0);
    EXPECT_EQ(record.m_nSamplesPerCycle, 0);
    EXPECT_FALSE(record.IsAnalysed());
}

TEST(ConfigParse, TriggerOnASampleIsNotPutOneEarly)
{
    CComtradeAssay record;
    // The gap of 0.3 s has no exact binary form, so 0.3 * 5760 can land just below 1728, and plain
    // truncation would then give 1727.
    ASSERT_EQ(LoadEdited({"5760 Hz", kRate, "5760,4000", -1, 0}, record), 0);
    EXPECT_EQ(record.m_nSamplesPerCycle, 96);
    EXPECT_EQ(record.m_nTriggerSample, 1728);

    // Back at the sample's 1200 Hz: the trigger is 0.5 s before the first sample, so -0.5 * 1200 =
    // -600. The negative index is kept, not clamped to 0.
    std::vector<std::string> lines = SampleConfigLines();
    lines[kFirstTime] = "01/01/2007,12:22:51.0";
    lines[kTriggerTime] = "01/01/2007,12:22:50.5";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    EXPECT_EQ(record.m_nTriggerSample, -600);  // a trigger before the first sample
}

TEST(ConfigParse, RevisionRules)
{
    CComtradeAssay record;
    std::vector<std::string> lines = SampleConfigLines();
    // An empty revision field counts as 1991, just as an absent one does below. The multiplier
    // line is still in the text here, yet the value stays 0.
    lines[kId] = "Station A,,";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    EXPECT_EQ(record.m_strRecDevId, "");
    EXPECT_EQ(record.m_strRevYear, "1991");
    EXPECT_DOUBLE_EQ(record.m_dTimeMult, 0.0);

    lines[kId] = "Station A,Dev1";
    lines.pop_back();  // no time multiplier line is read before 1999
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    EXPECT_EQ(record.m_strRevYear, "1991");

    // The multiplier line removed above is still gone. The load succeeds all the same and leaves
    // 0, so callers cannot count on a multiplier of 1.
    lines[kId] = "Station A,Dev1,2013";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 0);
    EXPECT_DOUBLE_EQ(record.m_dTimeMult, 0.0);
}

// The Korean code page's 서울 stays in the name, decoded.
TEST(ConfigParse, CrLfEndsLinesAndHighBytesStayInTheName)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[kId] = "Sub\xBC\xAD\xBF\xEF,Dev1,1999";
    CComtradeAssay record;
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines, "\r\n")), 0);
    // Each two-byte Korean character becomes three bytes of UTF-8.
    EXPECT_EQ(record.m_strStationName, "Sub\xEC\x84\x9C\xEC\x9A\xB8");
    // A carriage return left on the time lines or the file type line could upset their parsing, so
    // the code 0 and this index show that the line split removes it.
    EXPECT_EQ(record.m_nTriggerSample, 360);
}

TEST(ConfigParse, EmptyFileAndNoLine)
{
    CComtradeAssay record;
    EXPECT_EQ(LoadConfigText(record, ""), 1);
    EXPECT_EQ(record.m_nCfgLen, 0);
    // The line rule always yields a line, so only a direct call can see none.
    record.m_saLines.clear();
    EXPECT_EQ(record.ParseIdLine(), 2);
    // Digital lines follow the two header lines and the analog lines, so five analog channels put
    // the first at index 2 + 5 = 7, past the end of these two lines.
    record.m_saLines = CConfigLines({"A,B", "x"});
    record.m_nAnalogCh = 5;
    EXPECT_EQ(record.ParseDigitalLines(), 17);
}

TEST(ConfigParse, ChannelLinesBeyondTheFileFail)
{
    CComtradeAssay record;
    const std::string analog = "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767,1000,1,P";
    // Set by hand because ParseIdLine does not run here, and the fields an analog line must have
    // depend on the revision.
    record.m_strRevYear = "1999";
    record.m_saLines = CConfigLines({"A,B,1999", "3,2A,1D", analog});
    record.m_nAnalogCh = 2;
    EXPECT_EQ(record.ParseAnalogLines(), 4);

    // Drops what the failed analog parse created before the record is used again.
    record.DeleteGroups();
    record.m_saLines = CConfigLines({"A,B,1999", "3,0A,3D", "1,TRIP,,,0"});
    record.m_nAnalogCh = 0;
    record.m_nDigitalCh = 3;
    EXPECT_EQ(record.ParseDigitalLines(), 17);
}

TEST(ConfigParse, FailedLoadThenDeleteAndReload)
{
    CComtradeAssay record;
    std::vector<std::string> lines = SampleConfigLines();
    // The analog lines come before this one, so their groups already exist when the parse stops.
    lines[kFirstDigital] = "1,TRIP,,,7";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 17);
    EXPECT_GT(record.Groups().GetCount(), 0);  // what the parse reached stays until the caller deletes it
    EXPECT_TRUE(record.m_saLines.empty());     // the lines, which view the file's bytes, do not
    record.DeleteGroups();
    EXPECT_EQ(record.Groups().GetCount(), 0);
    EXPECT_EQ(record.m_nLineFreq, 60);
    record.DeleteGroups();  // nothing is deleted twice

    ASSERT_EQ(LoadConfigText(record, JoinLines(SampleConfigLines())), 0);
    ASSERT_EQ(LoadConfigText(record, JoinLines(SampleConfigLines())), 0);
    // Three analog and two digital channels make 5; a load that added to the earlier one would
    // give 10.
    EXPECT_EQ(record.Groups().GetCount(), 5);  // the first load left nothing behind
}

TEST(ConfigParse, ReadOnlyConfigurationOpensForReadingOnly)
{
    CTempDir dir;
    const std::string path = dir.Write("ro.cfg", JoinLines(SampleConfigLines()));
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    CFile file;
    ASSERT_TRUE(file.Open(path));
    // Looks at the descriptor's access mode itself, because a privileged user could open the file
    // for writing in spite of mode 0444.
    EXPECT_EQ(fcntl(file.Handle(), F_GETFL) & O_ACCMODE, O_RDONLY);
    CComtradeAssay record;
    EXPECT_EQ(record.LoadConfig(file), 0);
}
