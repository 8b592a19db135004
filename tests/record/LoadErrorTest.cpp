// Why a load failed: every code the parse steps and readers return has a meaning, and the place the
// failure names is the line and field that caused it.
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

enum SampleLine { kCounts = 1, kFirstAnalog = 2, kFirstDigital = 5, kLineFreq = 7, kRates = 8, kRate = 9,
                  kFirstTime = 10, kTriggerTime = 11, kFileType = 12, kTimeMult = 13 };

// An edit either replaces one line or cuts the text short; line -1 and keep -1 turn the respective
// change off.
struct Edit {
    const char* what;
    int line;           // line (from 0) to replace, or -1
    const char* text;   // its new text
    int keep;           // when >= 0: keep only this many lines, without a final line feed
    int code;
    long long place;    // the line (from 1) the failure names; 0 for none
    const char* field;  // a part of the field's description
};

std::string EditedText(const Edit& e)
{
    std::vector<std::string> lines = SampleConfigLines();
    if (e.line >= 0)
        lines[static_cast<size_t>(e.line)] = e.text;
    if (e.keep < 0)
        return JoinLines(lines);
    lines.resize(static_cast<size_t>(e.keep));
    std::string text = JoinLines(lines);
    // Drops the last line feed, so the text stops at the end of its last line without finishing
    // it. keep 0 leaves an empty string, on which pop_back is not allowed.
    if (!text.empty())
        text.pop_back();
    return text;
}

// An ASCII record of the sample configuration (3 analog, 2 status channels) with the given data lines.
int LoadWithData(CComtradeAssay& record, const CTempDir& dir, const std::vector<std::string>& data)
{
    std::vector<std::string> lines = SampleConfigLines();
    // Sets the type that matches the text lines in data, whatever the sample holds.
    lines[kFileType] = "ASCII";
    const std::string cfg = dir.Write("rec.cfg", JoinLines(lines));
    dir.Write("rec.dat", JoinLines(data));
    return record.Load(cfg);
}

}  // namespace

TEST(LoadError, EveryParseCodeNamesItsLineAndField)
{
    const Edit edits[] = {
        {"empty file", -1, "", 0, 1, 0, "empty"},
        {"only line 1", -1, "", 1, 3, 2, "channel counts"},
        {"count line with two fields", kCounts, "5,3A", -1, 5, 2, "2 fields"},
        {"count line with a fourth field", kCounts, "5,3A,2D,", -1, 5, 2, "4 or more fields"},
        {"letter in the total", kCounts, "5T,3A,2D", -1, 6, 2, "total channel count '5T'"},
        {"blank before the analog count", kCounts, "5, 3A,2D", -1, 7, 2, "analog channel count ' 3A'"},
        {"blank in the digital count", kCounts, "5,3A,2 D", -1, 8, 2, "status channel count '2 D'"},
        {"analog line of 11 fields", kFirstAnalog + 1, "2,IB-1,B,Line1,A,0.01,0,0,-32767,32767,1000", -1, 4, 4,
         "analog channel 2: 11 fields"},
        {"analog line of 10 fields in 1999", kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767", -1, 4, 3,
         "revision 1999 needs 13"},
        {"normal state 2", kFirstDigital + 1, "2,CB52a,,,2", -1, 17, 7, "status channel 2: normal state '2'"},
        {"status line of four fields", kFirstDigital, "1,TRIP,,", -1, 17, 6, "status channel 1: 4 fields"},
        {"line frequency of letters", kLineFreq, "xx", -1, 18, 8, "line frequency"},
        {"rate count with a letter first", kRates, "a1", -1, 19, 9, "number of sampling rates"},
        {"rate of letters", kRate, "abc,100", -1, 20, 10, "sampling rate"},
        {"rate line without last sample", kRate, "1200", -1, 20, 10, "no last sample number"},
        {"last sample ending in a letter", kRate, "1200,100x", -1, 21, 10, "last sample number"},
        {"no first time line", -1, "", kFirstTime, 22, 11, "time of the first sample"},
        {"no trigger time line", -1, "", kTriggerTime, 23, 12, "trigger time"},
        {"file type in mixed case", kFileType, "Binary", -1, 24, 13, "data file type"},
        {"time multiplier with a sign", kTimeMult, "-1", -1, 25, 14, "time multiplier"},
    };
    std::set<int> seen;
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        // A new record for each edit, so that no failure noted earlier can pass for this one.
        CComtradeAssay record;
        const std::string text = EditedText(e);
        const int code = LoadConfigText(record, text);
        ASSERT_EQ(code, e.code);
        seen.insert(code);
        // Describe gets the code along with the record, which holds the place noted by the failing
        // step.
        const CLoadError error = CLoadError::Describe(record, code);
        EXPECT_EQ(error.m_nCode, code);
        EXPECT_FALSE(CLoadError::Meaning(code).empty());
        ASSERT_TRUE(error.HasPlace());
        EXPECT_EQ(error.m_eFile, CLoadError::EFile::Config);
        EXPECT_EQ(error.m_nLine, e.place);
        EXPECT_NE(error.m_strField.find(e.field), std::string::npos) << error.m_strField;
        // The line shown is the file's own line, or none where the file ends before it.
        const std::vector<std::string> lines = SampleConfigLines();
        // A cut text ends before the named line: with keep 10 and place 11 there is no line to
        // show.
        const bool beyond = e.keep >= 0 && e.place > e.keep;
        EXPECT_EQ(error.m_bLineFound, e.place > 0 && !beyond);
        if (error.m_bLineFound && e.line >= 0 && e.place == e.line + 1) {
            EXPECT_EQ(error.m_strLineText, e.text);
        }
        if (e.place > 0) {
            // rfind with position 0 looks at the start alone, so this tests that the text begins
            // with the line number.
            EXPECT_EQ(error.PlaceText().rfind("line " + std::to_string(e.place) + " of the configuration", 0), 0u)
                << error.PlaceText();
        }
    }
    // Every code the configuration steps can return is covered above, and each has a meaning.
    for (const int code : {1, 3, 4, 5, 6, 7, 8, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        EXPECT_TRUE(seen.count(code)) << code;
}

TEST(LoadError, NoLineAtAllIsCodeTwoOnTheFirstLine)
{
    CComtradeAssay record;
    // An empty file already fails with code 1 in a normal load, so the step is called directly on
    // an empty list to reach code 2.
    record.m_saLines.clear();
    ASSERT_EQ(record.ParseIdLine(), 2);
    EXPECT_EQ(record.LastLoadFailure().m_nCode, 2);
    EXPECT_EQ(record.LastLoadFailure().m_nLine, 1);
    EXPECT_FALSE(record.LastLoadFailure().m_bLineFound);
    EXPECT_NE(record.LastLoadFailure().PlaceText().find("missing"), std::string::npos);
}

TEST(LoadError, DataCodesNameTheDataLine)
{
    // Seven fields: number, time, three analog values, two states.
    const std::string good1 = "1,0,10,20,30,0,1";
    const std::string good2 = "2,833,11,21,31,1,1";
    struct Case {
        const char* what;
        std::vector<std::string> data;
        int code;
        long long line;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"negative sample number", {good1, good2, "-3,1666,12,22,32,0,0"}, 34, 3, "sample number"},
        {"time stamp too large", {good1, "2,99999999999,11,21,31,1,1", good2}, 35, 2, "time stamp"},
        {"too few values after an empty line", {good1, "", "3,1666,12,22"}, 34, 3, "4 of the 7 fields"},
        {"carriage returns are not values", {good1 + "\r", "2,833,11\r"}, 34, 2, "3 of the 7 fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        CComtradeAssay record;
        const int code = LoadWithData(record, dir, c.data);
        ASSERT_EQ(code, c.code);
        const CLoadError error = CLoadError::Describe(record, code);
        ASSERT_TRUE(error.HasPlace());
        EXPECT_EQ(error.m_eFile, CLoadError::EFile::Data);
        EXPECT_EQ(error.m_nLine, c.line);
        EXPECT_NE(error.m_strField.find(c.field), std::string::npos) << error.m_strField;
        const std::string& bad = c.data[static_cast<size_t>(c.line - 1)];
        // The shown line lacks the carriage return that the file has, so it is put back before
        // comparing.
        EXPECT_EQ(error.m_strLineText + (bad.back() == '\r' ? "\r" : ""), bad);
    }

    CTempDir dir;
    CComtradeAssay record;
    std::vector<std::string> lines = SampleConfigLines();
    lines[kFileType] = "ASCII";
    const int code = record.Load(dir.Write("nodata.cfg", JoinLines(lines)));
    ASSERT_EQ(code, 28);
    const CLoadError error = CLoadError::Describe(record, code);
    EXPECT_EQ(error.m_eFile, CLoadError::EFile::Data);
    EXPECT_EQ(error.m_nLine, 0);
    EXPECT_NE(error.PlaceText().find("data file"), std::string::npos);
}

TEST(LoadError, AFailureIsNotCarriedIntoTheNextLoad)
{
    CComtradeAssay record;
    std::vector<std::string> lines = SampleConfigLines();
    lines[kCounts] = "5,3A";
    // The failure comes first and the good load second, on one object, so a place left behind
    // would show.
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 5);
    ASSERT_EQ(LoadConfigText(record, JoinLines(SampleConfigLines())), 0);
    EXPECT_EQ(record.LastLoadFailure().m_nCode, 0);
    EXPECT_FALSE(record.LastLoadFailure().HasPlace());
    // A code the steps did not note (here out of memory) has its meaning and no place.
    const CLoadError other = CLoadError::Describe(record, CComtradeAssay::kOutOfMemory);
    EXPECT_FALSE(other.HasPlace());
    EXPECT_FALSE(CLoadError::Meaning(other.m_nCode).empty());
}

TEST(LoadError, EveryKnownCodeHasItsOwnMeaningAndLongLinesAreCut)
{
    std::set<std::string> meanings;
    for (const int code : CLoadError::KnownCodes()) {
        SCOPED_TRACE(code);
        const std::string meaning = CLoadError::Meaning(code);
        EXPECT_FALSE(meaning.empty());
        // insert reports false for a text already in the set, which catches two codes that share a
        // meaning.
        EXPECT_TRUE(meanings.insert(meaning).second) << "shared meaning: " << meaning;
    }
    // The loop above sees what KnownCodes lists; these codes are checked by themselves in case the
    // list lacks one.
    for (const int code : {28, 34, 35, CComtradeAssay::kCannotOpen})
        EXPECT_FALSE(CLoadError::Meaning(code).empty()) << code;
    EXPECT_TRUE(CLoadError::Meaning(9).empty());

    CComtradeAssay record;
    std::vector<std::string> lines = SampleConfigLines();
    // This line has 2 + 400 + 4 = 406 bytes and must exceed kMaxLineBytes, or no cut would happen.
    // It fails with 7 because the analog count is not a number.
    lines[kCounts] = "5," + std::string(400, 'x') + "A,2D";
    ASSERT_EQ(LoadConfigText(record, JoinLines(lines)), 7);
    const std::string& shown = record.LastLoadFailure().m_strLineText;
    EXPECT_EQ(shown, lines[kCounts].substr(0, CLoadError::kMaxLineBytes) + "...");
}
