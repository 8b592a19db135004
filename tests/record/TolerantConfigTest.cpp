// The tolerant reading of configurations: every kind of deviation it reads, the repair it lists for
// it, and the faults it leaves to fail with the strict code.
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "record/TolerantConfig.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Line positions in the sample configuration.
enum SampleLine { kId = 0, kCounts = 1, kFirstAnalog = 2, kFirstDigital = 5, kLineFreq = 7, kRates = 8, kRate = 9,
                  kFirstTime = 10, kTriggerTime = 11, kFileType = 12, kTimeMult = 13 };

struct Reading {
    int strict = 0;    // the strict steps on the text as it stands
    int tolerant = 0;  // the same steps on the rewritten lines
    std::vector<std::string> repairs;
    SConfigExtras extras;
};

// The strict reading gets a record of its own that is thrown away; the caller's record takes the
// tolerant one. CTolerantConfig rewrites the lines, and ParseConfigLines, fed with them, gives the
// tolerant code. Repairs and extras are copied out before that, so they are there even when it
// fails.
Reading ReadBoth(const std::string& text, CComtradeAssay& record)
{
    Reading r;
    CComtradeAssay strict;
    r.strict = LoadConfigText(strict, text);
    CTolerantConfig config;
    config.Read(text.data(), text.size());
    r.repairs = config.Repairs().Texts();
    r.extras = config.Extras();
    record.Reset();
    r.tolerant = record.ParseConfigLines(config.Lines());
    return r;
}

// Replaces whole lines: {{kCounts, " 5,3A,2D"}} changes the second line and leaves the other
// thirteen. Given a position twice, the later edit wins. Nothing checks the position, so it must
// lie within 0 to 13.
std::vector<std::string> Edited(std::vector<std::pair<int, std::string>> edits)
{
    std::vector<std::string> lines = SampleConfigLines();
    for (auto& [line, text] : edits)
        lines[static_cast<size_t>(line)] = text;
    return lines;
}

std::string Lines(const std::vector<std::string>& lines)
{
    return JoinLines(lines);
}

// at() throws when the reading built too few channels, which fails the test instead of touching
// memory past the list. The reference must not outlive the record.
const CAnalogObj& Analog(const CComtradeAssay& r, size_t i)
{
    return *r.AnalogChannels().at(i);
}

const CDigitalObj& Digital(const CComtradeAssay& r, size_t i)
{
    return *r.DigitalChannels().at(i);
}

using Check = std::function<bool(const CComtradeAssay&, const SConfigExtras&)>;

// RunTable demands a tolerant code of 0, so a row has no field for it. A strict code of 0 beside a
// filled repair list is a valid row: the strict reading took the text, and the deviation is listed
// all the same.
struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> edits;
    int strict;                         // code of the strict reading
    std::vector<std::string> repairs;   // exactly these, in order
    Check check;                        // what was read
};

// A wrong strict code is noted and the case goes on. A tolerant code other than 0 leaves the
// function, and with it the rest of the table, because check may ask for channels that a failed
// reading never built.
void RunTable(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(Edited(c.edits)), record);
        EXPECT_EQ(r.strict, c.strict);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(r.repairs, c.repairs);
        EXPECT_TRUE(c.check(record, r.extras));
    }
}

}  // namespace

// Builds a repair by hand and pins the wording the tables compare with. The members come as line,
// what was off, found text, what was read; the text quotes the found part first, and the quotes
// make a blank at its edge visible.
TEST(TolerantConfig, RepairTextHasTheLineTheFoundTextWhatWasOffAndWhatWasRead)
{
    // The inner parentheses are needed: braces do not group for the preprocessor, so the commas
    // between the members would split the macro's arguments.
    EXPECT_EQ((SRepair{2, "blank before the count", " 22A", "read 22"}.Text()), "line 2: ' 22A': blank before the count, read 22");
}

// The other tables compare whole repair lists after editing this sample, so a repair of the
// untouched text would turn up in theirs as well.
TEST(TolerantConfig, ASampleTheStrictReadingTakesNeedsNoRepair)
{
    CComtradeAssay record;
    const Reading r = ReadBoth(Lines(SampleConfigLines()), record);
    EXPECT_EQ(r.strict, 0);
    EXPECT_EQ(r.tolerant, 0);
    EXPECT_TRUE(r.repairs.empty());
    EXPECT_EQ(r.extras.revision, 1999);
    EXPECT_EQ(r.extras.dataType, EDataType::Binary);
    ASSERT_EQ(r.extras.rates.size(), 1u);
    EXPECT_EQ(r.extras.rates[0].lastSample, 100);
}

// The strict code tells the field the blank stands in: 6, 7 and 8 for the counts, 18 for the line
// frequency, 19 for the rate count, 25 for the time multiplier. In the rate line, the analog
// fields and the time stamp the strict reading takes the blank and gives 0, yet the repair is
// listed.
TEST(TolerantConfig, BlankAroundEveryNumericField)
{
    // The found text is the field as written, so ' 3A' keeps its letter while the value read is 3.
    // Two padded fields in one line give two repairs in field order, but a time stamp is one unit:
    // date and time are quoted together.
    RunTable({
        {"channel count", {{kCounts, " 5,3A,2D"}}, 6, {"line 2: ' 5': blank before the channel count, read 5"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nTotalCh == 5; }},
        {"analog count", {{kCounts, "5, 3A,2D"}}, 7, {"line 2: ' 3A': blank before the analog count, read 3"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nAnalogCh == 3; }},
        {"status count after", {{kCounts, "5,3A,2D "}}, 8, {"line 2: '2D ': blank after the status count, read 2"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nDigitalCh == 2; }},
        {"line frequency", {{kLineFreq, " 60"}}, 18, {"line 8: ' 60': blank before the line frequency, read 60"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nLineFreq == 60; }},
        {"rate count", {{kRates, " 1 "}}, 19, {"line 9: ' 1 ': blanks around the rate count, read 1"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nRates == 1; }},
        {"sampling rate", {{kRate, " 1200, 100"}}, 0,
         {"line 10: ' 1200': blank before the sampling rate, read 1200", "line 10: ' 100': blank before the last sample number, read 100"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_dSampRate == 1200.0 && r.m_nEndSamp == 100; }},
        {"time multiplier", {{kTimeMult, " 1"}}, 25, {"line 14: ' 1': blank before the time multiplier, read 1"},
         [](const CComtradeAssay& r, const SConfigExtras& e) { return r.m_dTimeMult == 1.0 && e.timeMult == 1.0; }},
        {"time multiplier and an empty field", {{kTimeMult, "2,"}}, 25, {"line 14: '2,': empty field after the last, dropped"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_dTimeMult == 2.0; }},
        {"minimum and maximum", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0, -32767,32767 ,1000,1,P"}}, 0,
         {"line 3: ' -32767': blank before the minimum, read -32767", "line 3: '32767 ': blank after the maximum, read 32767"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetMin() == -32767 && Analog(r, 0).GetMax() == 32767; }},
        {"factors", {{kFirstAnalog, "1,IA-1,A,Line1,A, 0.01,0,0,-32767,32767, 1000,1,P"}}, 0,
         {"line 3: ' 0.01': blank before the multiplier a, read 0.01", "line 3: ' 1000': blank before the primary factor, read 1000"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetA() == 0.01; }},
        {"time stamp", {{kFirstTime, "01/01/2007, 12:22:50.4075 "}}, 0,
         {"line 11: '01/01/2007, 12:22:50.4075 ': blanks in the first time stamp, read 01/01/2007,12:22:50.4075"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nTriggerSample == 360; }},
        {"names", {{kFirstAnalog, "1, IA-1 ,A,Line1, A,0.01,0,0,-32767,32767,1000,1,P"}}, 0,
         {"line 3: ' IA-1 ': blanks around the channel name, read IA-1", "line 3: ' A': blank before the unit, read A"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetName() == "IA-1" && Analog(r, 0).GetUnit() == "A"; }},
    });
}

// The number of fields decides what the last one means. Three are number, name, normal state; with
// four the last is the circuit and the missing state is taken as 0; with five the last is the
// state, and an empty one is 0 too. A sixth, empty field is dropped.
TEST(TolerantConfig, StatusLinesOfThreeToFiveFields)
{
    // The 1991 row changes more than the status line: the station line loses its year, which makes
    // the revision 1991, and the analog lines are cut from thirteen fields to ten, the older form.
    // The same status line as in the first row then gets a repair worded for 1991.
    RunTable({
        {"three fields", {{kFirstDigital, "1,TRIP,1"}}, 17,
         {"line 6: '1,TRIP,1': status line of three fields, read as number, name, normal state"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Digital(r, 0).GetName() == "TRIP" && Digital(r, 0).GetNormalState() == 1; }},
        {"three fields in the 1991 form", {{kId, "Station A,Dev1"}, {kFirstDigital, "1,TRIP,1"},
                                            {kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767"},
                                            {kFirstAnalog + 1, "2,IB-1,B,Line1,A,0.01,0,0,-32767,32767"},
                                            {kFirstAnalog + 2, "3,VA-1,A,Line1,kV,0.1,0.5,0,-32767,32767"}},
         17, {"line 6: '1,TRIP,1': status line of three fields (the 1991 form), read as number, name, normal state"},
         [](const CComtradeAssay& r, const SConfigExtras& e) { return e.revision == 1991 && Digital(r, 0).GetNormalState() == 1; }},
        {"four fields", {{kFirstDigital + 1, "2,CB52a,,Bay"}}, 17,
         {"line 7: '2,CB52a,,Bay': status line of four fields, no normal state, read 0"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Digital(r, 1).GetCircuit() == "Bay" && Digital(r, 1).GetNormalState() == 0; }},
        {"five fields, empty state", {{kFirstDigital, "1,TRIP,,,"}}, 17, {"line 6: '1,TRIP,,,': empty normal state, read 0"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Digital(r, 0).GetNormalState() == 0; }},
        {"five fields, blank state", {{kFirstDigital, "1, TRIP,,, 1"}}, 17,
         {"line 6: ' TRIP': blank before the channel name, read TRIP", "line 6: ' 1': blank before the normal state, read 1"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Digital(r, 0).GetName() == "TRIP" && Digital(r, 0).GetNormalState() == 1; }},
        {"empty field after the last", {{kFirstDigital, "1,TRIP,,,0,"}}, 0, {"line 6: '1,TRIP,,,0,': empty field after the last, dropped"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Digital(r, 0).GetName() == "TRIP"; }},
    });
}

// The value is worked out first and then fitted to its field: 5.000000e-004 is 0.0005 and 1e2 is
// sample 100. In an integer field -289.06 gives -289, not -290, and a value outside the 32-bit
// range stops at its end. Losing a fraction or the range has its own wording.
TEST(TolerantConfig, NumbersWithExponentsOrOtherForms)
{
    // The dash is the bytes E2 80 93, which also makes the line non-ASCII, hence two repairs,
    // encoding first. Its literal is split before 2048 because a hex escape would take in the
    // digits after it. The lowest int is written -2147483647 - 1, as 2147483648 alone does not fit
    // an int.
    RunTable({
        {"time multiplier", {{kTimeMult, "5.000000e-004"}}, 25, {"line 14: '5.000000e-004': exponent in the time multiplier, read 0.0005"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_dTimeMult == 0.0005; }},
        {"last sample number", {{kRate, "1200,1e2"}}, 21, {"line 10: '1e2': exponent in the last sample number, read 100"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nEndSamp == 100; }},
        {"line frequency", {{kLineFreq, "6.0E+01"}}, 18, {"line 8: '6.0E+01': exponent in the line frequency, read 60"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nLineFreq == 60; }},
        {"channel count", {{kCounts, "5e0,3A,2D"}}, 6, {"line 2: '5e0': exponent in the channel count, read 5"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return r.m_nTotalCh == 5; }},
        // The strict reading takes the digits before the exponent alone, without a word.
        {"minimum", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-3.2767e4,32767,1000,1,P"}}, 0,
         {"line 3: '-3.2767e4': exponent in the minimum, read -32767"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetMin() == -32767; }},
        {"minimum beyond the integer range", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-3.4E+38,3.4E+38,1000,1,P"}}, 0,
         {"line 3: '-3.4E+38': minimum beyond the integer range, read -2147483648",
          "line 3: '3.4E+38': maximum beyond the integer range, read 2147483647"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetMin() == -2147483647 - 1; }},
        {"fraction in a minimum", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-289.06,289.06,1000,1,P"}}, 0,
         {"line 3: '-289.06': fraction in the minimum, read -289", "line 3: '289.06': fraction in the maximum, read 289"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetMax() == 289; }},
        {"dash for a minus sign", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,\xE2\x80\x93" "2048,2047,1000,1,P"}}, 0,
         {"line 3: '1,IA-1,A,Line1,A,0.01,0,0,\xE2\x80\x93" "2048,2047,1000,1,P': text not in ASCII, read as UTF-8",
          "line 3: '\xE2\x80\x93" "2048': dash for the minus sign in the minimum, read as '-'"},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetMin() == -2048; }},
        // Factors in exponent form read strictly already: nothing to repair.
        {"factors", {{kFirstAnalog, "1,IA-1,A,Line1,A,1.0e-2,0,0,-32767,32767,2.000000e+003,1.000000e+000,P"}}, 0, {},
         [](const CComtradeAssay& r, const SConfigExtras&) { return Analog(r, 0).GetPrimary() == 2000.0; }},
    });
}

// The year as written stays on the record, apart from the form the lines are read in. A year that
// names no revision keeps its text and still picks a form: 2000 goes to 1999, 2024 to 2013.
TEST(TolerantConfig, RevisionYears)
{
    struct Row {
        const char* line1;
        int revision;
        const char* revYear;
        std::vector<std::string> repairs;
    };
    const std::vector<Row> rows = {
        {"Station A,Dev1,1999", 1999, "1999", {}},
        {"Station A,Dev1,2013", 2013, "2013", {}},
        {"Station A,Dev1,2000", 1999, "2000", {"line 1: '2000': not a revision year, read in the 1999 form"}},
        {"Station A,Dev1,2024", 2013, "2024", {"line 1: '2024': not a revision year, read in the 2013 form"}},
        {"Station A,Dev1, 2013", 2013, "2013", {"line 1: ' 2013': blank before the revision year, read 2013"}},
        {"Station A ,Dev1,1999,", 1999, "1999",
         {"line 1: 'Station A ,Dev1,1999,': empty field after the last, dropped", "line 1: 'Station A ': blank after the station name, read Station A"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line1);
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(Edited({{kId, row.line1}})), record);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(r.extras.revision, row.revision);
        EXPECT_EQ(record.m_strRevYear, row.revYear);
        EXPECT_EQ(record.m_strStationName, "Station A");
        EXPECT_EQ(r.repairs, row.repairs);
    }
}

TEST(TolerantConfig, Lines2013AfterTheTriggerAreParsedAndKept)
{
    struct Row {
        std::vector<std::string> tail;  // after the time multiplier
        std::optional<int> timeCode;
        std::optional<int> localCode;
        std::optional<int> quality;
        std::optional<int> leap;
        std::vector<std::string> repairs;
    };
    // x gives no offset and no repair, whereas NA gives no offset but is listed as kept text. The
    // last row leaves both lines out: the reading still succeeds with the four values empty and
    // nothing listed.
    const std::vector<Row> rows = {
        {{"-5h30,-5h30", "B,3"}, -330, -330, 11, 3, {}},
        {{"+9,x", "0,0"}, 540, std::nullopt, 0, 0, {}},
        {{"NA,NA", "0000,0"}, std::nullopt, std::nullopt, 0, 0,
         {"line 15: 'NA': time code not an offset, kept as text, not needed",
          "line 15: 'NA': local time code not an offset, kept as text, not needed",
          "line 16: '0000': time quality of more than one digit, read 0"}},
        {{" 0, 0 ", "A,2"}, 0, 0, 10, 2,
         {"line 15: ' 0': blank before the time code, read 0", "line 15: ' 0 ': blanks around the local time code, read 0"}},
        {{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
    };
    for (const Row& row : rows) {
        std::vector<std::string> lines = Edited({{kId, "Station A,Dev1,2013"}});
        lines.insert(lines.end(), row.tail.begin(), row.tail.end());
        SCOPED_TRACE(JoinLines(row.tail));
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(lines), record);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(r.extras.timeCodeMinutes, row.timeCode);
        EXPECT_EQ(r.extras.localCodeMinutes, row.localCode);
        EXPECT_EQ(r.extras.timeQualityValue, row.quality);
        EXPECT_EQ(r.extras.leapSecond, row.leap);
        EXPECT_EQ(r.extras.timeMult, 1.0);
        EXPECT_EQ(r.repairs, row.repairs);
    }
}

// On the record BINARY32 and FLOAT32 share file type 2 with BINARY; the extras' data type tells
// them apart. The strict reading takes binary in small letters but answers Ascii with 24, so the
// same kind of repair goes with different strict codes.
TEST(TolerantConfig, EveryDataTypeInAnyLetterCase)
{
    struct Row {
        const char* line;
        EDataType type;
        int fileType;
        int strict;
        std::vector<std::string> repairs;
    };
    // A later repair quotes the text as the earlier one left it: float32 is put in capitals first,
    // and then FLOAT32 is listed as unknown to the strict reading.
    const std::vector<Row> rows = {
        {"ASCII", EDataType::Ascii, 1, 0, {}},
        {"binary", EDataType::Binary, 2, 0, {"line 13: 'binary': data type not in capitals, read BINARY"}},
        {"Ascii", EDataType::Ascii, 1, 24, {"line 13: 'Ascii': data type not in capitals, read ASCII"}},
        {"BINARY32", EDataType::Binary32, 2, 24, {"line 13: 'BINARY32': data type the strict reading does not know, read as 32-bit integers"}},
        {"float32", EDataType::Float32, 2, 24, {"line 13: 'float32': data type not in capitals, read FLOAT32", "line 13: 'FLOAT32': data type the strict reading does not know, read as 32-bit floating-point numbers"}},
        {"BINARY32 ", EDataType::Binary32, 2, 24, {"line 13: 'BINARY32 ': blank after the data type, read BINARY32", "line 13: 'BINARY32': data type the strict reading does not know, read as 32-bit integers"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(Edited({{kFileType, row.line}})), record);
        EXPECT_EQ(r.strict, row.strict);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(r.extras.dataType, row.type);
        EXPECT_EQ(record.m_nFileType, row.fileType);
        EXPECT_EQ(r.repairs, row.repairs);
    }
}

TEST(TolerantConfig, NamesNotInAsciiAreDecodedAndTheEncodingListed)
{
    struct Row {
        const char* what;
        std::string station;  // bytes as written
        std::string expected; // UTF-8
        const char* encoding;
        const char* encodingName;  // iconv's
    };
    const std::vector<Row> rows = {
        {"UTF-8", "\xEB\xB3\x80\xEC\xA0\x84\xEC\x86\x8C", "\xEB\xB3\x80\xEC\xA0\x84\xEC\x86\x8C", "UTF-8", "UTF-8"},
        {"CP949", "\xBA\xAF\xC0\xFC\xBC\xD2", "\xEB\xB3\x80\xEC\xA0\x84\xEC\x86\x8C", "CP949", "CP949"},
        // Too few bytes for the detector, and a byte before a comma is no CP949 character.
        {"Latin-1", "Caf\xFF", "Caf\xC3\xBF", "Latin-1", "ISO-8859-1"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(Edited({{kId, row.station + ",Dev1,1999"}, {kFirstDigital, "1," + row.station + ",,,0"}})), record);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(record.m_strStationName, row.expected);
        EXPECT_EQ(Digital(record, 0).GetName(), row.expected);
        const std::vector<std::string> expected = {"line 1: '" + row.expected + ",Dev1,1999': text not in ASCII, read as " + row.encoding};
        EXPECT_EQ(r.repairs, expected);
        // The strict reading decodes them alike.
        CComtradeAssay strict;
        ASSERT_EQ(LoadConfigText(strict, Lines(Edited({{kId, row.station + ",Dev1,1999"}, {kFirstDigital, "1," + row.station + ",,,0"}}))), 0);
        EXPECT_EQ(strict.m_strStationName, row.expected);
        EXPECT_EQ(strict.TextEncoding(), row.encodingName);
    }
}

// The record holds one rate, so it gets the first rate with the last sample number of the final
// line, while the extras keep the lines apart. For 1200 up to sample 40 and 600 up to 100 the
// record says 1200 and 100, and HasRateChanges is true.
TEST(TolerantConfig, SeveralRatesAreKeptAndOneIsGivenToTheRecord)
{
    struct Row {
        const char* what;
        std::vector<std::string> rateLines;  // the count line, then the rate lines
        double rate;
        int endSamp;
        bool changes;
        std::vector<std::string> repairs;
    };
    // A count of 0 is still followed by one line and needs no repair. In the last row the count
    // promises three lines but one follows; the reader has to stop there and not take the time
    // stamps for rates.
    const std::vector<Row> rows = {
        {"equal rates", {"3", "1200,40", "1200,70", "1200,100"}, 1200.0, 100, false,
         {"line 9: '3': 3 sampling rates, all 1200 Hz, read as one rate up to sample 100"}},
        {"changing rates", {"2", "1200,40", "600,100"}, 1200.0, 100, true,
         {"line 9: '2': 2 sampling rates, every rate kept, each sample timed and analysed at its own rate; the first 1200 Hz"}},
        {"no rate: time stamps alone", {"0", "0,100"}, 0.0, 100, false, {}},
        {"fewer rate lines than the count", {"3", "1200,100"}, 1200.0, 100, false,
         {"line 9: '3': 3 sampling rates but not as many rate lines, read one rate line"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> lines = SampleConfigLines();
        // Takes out positions 8 and 9, the count and its one rate line; the end of the range is
        // exclusive. With four lines in their place the data type moves from position 12 to 14.
        lines.erase(lines.begin() + kRates, lines.begin() + kRate + 1);
        lines.insert(lines.begin() + kRates, row.rateLines.begin(), row.rateLines.end());
        CComtradeAssay record;
        const Reading r = ReadBoth(Lines(lines), record);
        ASSERT_EQ(r.tolerant, 0);
        EXPECT_EQ(record.m_dSampRate, row.rate);
        EXPECT_EQ(record.m_nEndSamp, row.endSamp);
        EXPECT_EQ(record.m_nRates, r.extras.rateCount);
        EXPECT_EQ(r.extras.rates.size(), row.rateLines.size() - 1);
        EXPECT_EQ(r.extras.HasRateChanges(), row.changes);
        EXPECT_EQ(r.extras.rates.back().lastSample, row.endSamp);
        EXPECT_EQ(r.repairs, row.repairs);
        // The lines after the rates are read where they are.
        EXPECT_EQ(record.m_nFileType, 2);
        EXPECT_DOUBLE_EQ(record.m_dTimeMult, 1.0);
    }
}

// Left in, the mark would be part of the station name and the two 1A bytes part of the data type.
// The CR LF line ends are no deviation and bring no repair. The repairs spell the dropped bytes
// out in hex, so the messages stay printable.
TEST(TolerantConfig, ControlBytesAndAByteOrderMarkAreDropped)
{
    std::vector<std::string> lines = Edited({{kFileType, "BINARY\x1A\x1A"}});
    CComtradeAssay record;
    const Reading r = ReadBoth("\xEF\xBB\xBF" + JoinLines(lines, "\r\n"), record);
    ASSERT_EQ(r.tolerant, 0);
    EXPECT_EQ(record.m_strStationName, "Station A");
    const std::vector<std::string> expected = {"line 1: 'EF BB BF': byte-order mark before the first line, dropped",
                                               "line 13: 'BINARY\\x1A\\x1A': control characters in the line, dropped"};
    EXPECT_EQ(r.repairs, expected);
}

// Where a field has no readable meaning both readings must end with the same code. In ' 3X' the
// blank could go but the X stays, so the code is 7 for both. The 0 for the analog factor says that
// neither reading refuses a word there.
TEST(TolerantConfig, AFieldThatCannotBeReadFailsWithTheStrictCode)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int, std::string>> edits;
        // Counting from 0, the position of a line is also the number of lines before it: keeping
        // kFirstTime, 10, leaves positions 0 to 9, so the first time stamp is the first line gone.
        int keep;  // lines kept, or -1 for all
        int code;
    };
    const std::vector<Row> rows = {
        {"channel count with a letter", {{kCounts, "5A,3A,2D"}}, -1, 6},
        {"two counts", {{kCounts, "5,3A"}}, -1, 5},
        {"analog count not a number", {{kCounts, "5, 3X,2D"}}, -1, 7},
        {"status count not a number", {{kCounts, "5,3A,two"}}, -1, 8},
        {"line frequency below zero", {{kLineFreq, "-50"}}, -1, 18},
        {"line frequency a word", {{kLineFreq, "sixty"}}, -1, 18},
        {"rate count a word", {{kRates, "one"}}, -1, 19},
        {"rate a word", {{kRate, "fast,100"}}, -1, 20},
        {"rate without a last sample", {{kRate, "1200"}}, -1, 20},
        {"last sample a word", {{kRate, "1200,end"}}, -1, 21},
        {"no first time stamp", {}, kFirstTime, 22},
        {"no trigger time stamp", {}, kTriggerTime, 23},
        {"unknown data type", {{kFileType, "BINARY64"}}, -1, 24},
        {"time multiplier a word", {{kTimeMult, "one"}}, -1, 25},
        {"no time multiplier", {}, kTimeMult, 25},
        {"analog line of twelve fields", {{kFirstAnalog, "1,IA-1,A,Line1,A,0.01,0,0,-32767,32767,1000,1"}}, -1, 4},
        {"analog factor a word", {{kFirstAnalog, "1,IA-1,A,Line1,A,x,0,0,-32767,32767,1000,1,P"}}, -1, 0},
        {"normal state two", {{kFirstDigital, "1,TRIP,,,2"}}, -1, 17},
        {"status line of two fields", {{kFirstDigital, "1,TRIP"}}, -1, 17},
        {"too few channel lines", {}, kFirstDigital + 1, 18},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> lines = Edited(row.edits);
        std::string text;
        if (row.keep >= 0) {
            lines.resize(static_cast<size_t>(row.keep));
            text = JoinLines(lines);
            text.pop_back();
        } else {
            text = JoinLines(lines);
        }
        CComtradeAssay record;
        const Reading r = ReadBoth(text, record);
        EXPECT_EQ(r.strict, row.code);
        EXPECT_EQ(r.tolerant, row.code);
    }
}

namespace {

// A record written by the test: configuration lines and an ASCII data file.
std::string WriteRecord(const CTempDir& dir, const std::string& name, const std::vector<std::string>& lines, const std::string& dat)
{
    // Both files share a base name, because Load and LoadTolerant are given the path of the .cfg
    // alone and find the .dat beside it.
    const std::string cfg = dir.Write(name + ".cfg", JoinLines(lines));
    dir.Write(name + ".dat", dat);
    return cfg;
}

std::string AsciiSamples(int count)
{
    // Numbers start at 1 and times at 0 in steps of 833 microseconds, about one sample at 1200 Hz.
    // Record 3 is 3,1666,30,-3,3,0,1. The analog channels run differently, so a mix-up of channels
    // shows in the values.
    std::string dat;
    for (int n = 1; n <= count; ++n)
        dat += std::to_string(n) + "," + std::to_string((n - 1) * 833) + "," + std::to_string(n * 10) + "," +
               std::to_string(-n) + "," + std::to_string(n % 7) + ",0,1\n";
    return dat;
}

}  // namespace

// The strict load of the plain file is the reference. The same load of the deviating file must
// stop with 6, at the first padded count, and the tolerant load of that file must then match the
// reference value for value.
TEST(LoadTolerant, ReadsWhatTheStrictLoadRefusesWithTheSameSamples)
{
    CTempDir dir;
    std::vector<std::string> plain = Edited({{kFileType, "ASCII"}});
    std::vector<std::string> padded = Edited({{kFileType, "ASCII"}, {kCounts, " 5, 3A, 2D"}, {kFirstDigital, "1,TRIP,0"}});
    const std::string good = WriteRecord(dir, "good", plain, AsciiSamples(100));
    const std::string bad = WriteRecord(dir, "bad", padded, AsciiSamples(100));
    CComtradeAssay strict;
    ASSERT_EQ(strict.Load(good), 0);
    CComtradeAssay refused;
    EXPECT_EQ(refused.Load(bad), 6);

    CComtradeAssay tolerant;
    CRepairList repairs;
    ASSERT_EQ(tolerant.LoadTolerant(bad, repairs), 0);
    const std::vector<std::string> expected = {
        "line 2: ' 5': blank before the channel count, read 5", "line 2: ' 3A': blank before the analog count, read 3",
        "line 2: ' 2D': blank before the status count, read 2",
        "line 6: '1,TRIP,0': status line of three fields, read as number, name, normal state"};
    EXPECT_EQ(repairs.Texts(), expected);
    ASSERT_EQ(tolerant.AnalogChannels().size(), strict.AnalogChannels().size());
    for (size_t c = 0; c < strict.AnalogChannels().size(); ++c) {
        const CAnalogObj& a = *strict.AnalogChannels()[c];
        const CAnalogObj& b = *tolerant.AnalogChannels()[c];
        ASSERT_EQ(b.GetValueCount(), a.GetValueCount());
        for (int i = 0; i < a.GetValueCount(); ++i)
            ASSERT_EQ(b.GetRaw(i), a.GetRaw(i)) << c << " " << i;
    }
    EXPECT_EQ(tolerant.DigitalChannels().at(0)->GetValueCount(), 100);
    // Asked on a record the strict load takes, it gives the same record and lists nothing.
    CComtradeAssay again;
    // The list still holds the four repairs of the load above, so finding it empty also shows that
    // LoadTolerant starts it anew.
    ASSERT_EQ(again.LoadTolerant(good, repairs), 0);
    EXPECT_TRUE(repairs.IsEmpty());
    EXPECT_EQ(again.AnalogChannels().at(2)->GetRaw(99), strict.AnalogChannels().at(2)->GetRaw(99));
}

// Here a data file of 100 records stands behind the rates, 40 samples in the first section and 60
// in the second. The count of 100 shows that reading does not end with the first section.
TEST(LoadTolerant, ChangingAndEqualRatesReadEverySample)
{
    struct Row {
        const char* what;
        std::vector<std::pair<int, std::string>> edits;
        std::vector<std::string> rateLines;  // replaces the count and rate lines when given
        int code;
    };
    const std::vector<Row> rows = {
        {"changing rates", {{kFileType, "ASCII"}}, {"2", "1200,40", "600,100"}, 0},
        {"equal rates", {{kFileType, "ASCII"}}, {"2", "1200,40", "1200,100"}, 0},
    };
    CTempDir dir;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> lines = Edited(row.edits);
        if (!row.rateLines.empty()) {
            lines.erase(lines.begin() + kRates, lines.begin() + kRate + 1);
            lines.insert(lines.begin() + kRates, row.rateLines.begin(), row.rateLines.end());
        }
        const std::string cfg = WriteRecord(dir, "r", lines, AsciiSamples(100));
        CComtradeAssay record;
        CRepairList repairs;
        EXPECT_EQ(record.LoadTolerant(cfg, repairs), row.code);
        EXPECT_EQ(record.AnalogChannels().size(), 3u);
        EXPECT_EQ(record.AnalogChannels().at(0)->GetValueCount(), row.code == 0 ? 100 : 0);
    }
}

// One record and one list serve the three loads, so the last check also covers what a failed load
// leaves behind: no groups, although the last configuration itself can be read.
TEST(LoadTolerant, UnreadableOrMissingFiles)
{
    CTempDir dir;
    CComtradeAssay record;
    CRepairList repairs;
    EXPECT_EQ(record.LoadTolerant(dir.File("none.cfg"), repairs), CComtradeAssay::kCannotOpen);
    EXPECT_EQ(record.LoadTolerant(dir.Write("empty.cfg", ""), repairs), 1);
    // A configuration without its data file fails as the strict load does.
    const std::string lonely = dir.Write("lonely.cfg", JoinLines(SampleConfigLines()));
    CComtradeAssay strict;
    EXPECT_EQ(record.LoadTolerant(lonely, repairs), strict.Load(lonely));
    EXPECT_TRUE(record.Groups().IsEmpty());
}
