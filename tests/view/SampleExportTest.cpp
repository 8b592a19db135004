// The samples as comma-separated text, read back and held against the raw values and the analysis.
#include "cli/RecordGenerator.h"
#include "cli/RecordReport.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"
#include "view/SampleExport.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Splitting goes through std::getline, so the separators are dropped and a separator at the very
// end adds no empty part: "a\nb\n" gives two parts, not three. Empty fields between two separators
// are kept, and empty text gives no parts. The line counts below rely on this.
std::vector<std::string> SplitText(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The whole text has to be one number: the check on r.ptr rejects anything left over, and
// std::from_chars takes neither leading spaces nor a plus sign. When parsing fails, the value
// stays NaN, which equals nothing, so a caller's EXPECT_EQ fails as well.
double ReadDouble(const std::string& text)
{
    double value = std::nan("");
    const std::from_chars_result r = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    return value;
}

// Writes a small generated record into dir and returns the path of its configuration, ready for
// Load. The base name depends on the format alone, so two calls with the same format in one
// directory share their files. The fixed seed keeps the samples repeatable. The check is EXPECT
// because gtest's ASSERT macros need a function that returns void.
std::string MakeRecord(const CTempDir& dir, bool binary, int revision)
{
    CGenerateSettings settings;
    settings.m_bBinary = binary;
    settings.m_nRevision = revision;
    settings.m_nAnalog = 4;
    settings.m_nDigital = 3;
    settings.m_dDuration = 0.1;
    settings.m_nSeed = 7;
    const std::string base = dir.File(binary ? "bin" : "asc");
    EXPECT_TRUE(CRecordGenerator(settings).WriteFiles(base));
    return base + ".cfg";
}

std::vector<std::string> Lines(const std::string& text) { return SplitText(text, '\n'); }

}  // namespace

TEST(SampleExport, ValuesAreRawTimesAPlusBAndMatchTheAnalysis)
{
    CTempDir dir;
    struct Case {
        bool binary;
        int revision;
        bool primary;
    };
    for (const Case& c : {Case{true, 1999, false}, Case{true, 1999, true}, Case{false, 1991, false}, Case{false, 1991, true}}) {
        SCOPED_TRACE(testing::Message() << "binary " << c.binary << " revision " << c.revision << " primary " << c.primary);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(MakeRecord(dir, c.binary, c.revision)), 0);
        const std::vector<CAnalogObj*> analog = record.AnalogChannels();
        const std::vector<CDigitalObj*> digital = record.DigitalChannels();
        ASSERT_FALSE(analog.empty());
        ASSERT_FALSE(digital.empty());

        CSampleExport::Options options;
        options.primary = c.primary;
        const std::string path = dir.File("out.csv");
        std::string error;
        ASSERT_EQ(CSampleExport::Write(record, path, options, error), CSampleExport::EResult::Written) << error;
        const std::vector<std::string> lines = Lines(ReadFileBytes(path));
        const int count = record.Timeline().GetCount();
        // One heading line plus one row for each sample. This must be an ASSERT, as the loops
        // below index lines by i + 1.
        ASSERT_EQ(static_cast<int>(lines.size()), count + 1);

        const std::vector<std::string> heading = SplitText(lines[0], ',');
        // The sample number and the time come first, then the analog channels, then the digital
        // ones. The offsets 2 + a and 2 + analog.size() + d further down rest on this order.
        ASSERT_EQ(heading.size(), 2 + analog.size() + digital.size());
        EXPECT_EQ(heading[2], analog[0]->GetName() + " [" + analog[0]->GetUnit() + "]");
        EXPECT_EQ(heading.back(), digital.back()->GetName());

        const double firstTime = static_cast<double>(record.Timeline().GetTime(0));
        // Starts below zero so that the first row, at time 0, passes the strictly increasing
        // check.
        double previousMicros = -1;
        for (int i = 0; i < count; ++i) {
            const std::vector<std::string> fields = SplitText(lines[static_cast<size_t>(i) + 1], ',');
            ASSERT_EQ(fields.size(), heading.size()) << "row " << i;
            EXPECT_EQ(fields[0], std::to_string(record.Timeline().GetSample(i)));
            const double micros = ReadDouble(fields[1]);
            // The configuration gives the rate: the samples are timed by it, not by the rounded stamps.
            EXPECT_DOUBLE_EQ(micros, i * 1e6 / record.m_dSampRate);
            // A multiplier that is zero or negative counts as 1, so the stamps are then taken as
            // microseconds.
            const double mult = record.m_dTimeMult > 0 ? record.m_dTimeMult : 1.0;
            // The stamps, counted from the first one, may differ from the rate's time by up to one
            // microsecond, which leaves room for their rounding.
            EXPECT_NEAR(micros, (static_cast<double>(record.Timeline().GetTime(i)) - firstTime) * mult, 1.0);
            EXPECT_GT(micros, previousMicros);
            previousMicros = micros;
            for (size_t a = 0; a < analog.size(); ++a) {
                const CAnalogObj& ch = *analog[a];
                // Keep the order of operations: raw times A plus B, and the ratio last. The
                // comparison below is exact, and another order could round to a neighbouring
                // double.
                const double secondary = ch.GetRaw(i) * ch.GetA() + ch.GetB();
                EXPECT_EQ(ReadDouble(fields[2 + a]), c.primary ? secondary * ch.GetRatio() : secondary) << "row " << i;
            }
            for (size_t d = 0; d < digital.size(); ++d)
                EXPECT_EQ(fields[2 + analog.size() + d], std::to_string(digital[d]->GetState(i)));
        }
        EXPECT_EQ(ReadDouble(SplitText(lines[1], ',')[1]), 0.0);

        // The analysis's instantaneous value at a few samples is the exported one.
        for (const int position : {0, count / 3, count - 1}) {
            // The analysis is asked by sample number, while the rows of the text are found by
            // position, so the position is translated here first.
            const std::int64_t sample = record.Timeline().GetSample(position);
            const auto json = CRecordReport::Analysis(record, static_cast<int>(sample), c.primary);
            const std::vector<std::string> fields = SplitText(lines[static_cast<size_t>(position) + 1], ',');
            for (size_t a = 0; a < analog.size(); ++a)
                EXPECT_EQ(ReadDouble(fields[2 + a]), json[a]["inst"].get<double>()) << "sample " << sample;
        }
    }
}

TEST(SampleExport, FromAndToLimitTheRows)
{
    CTempDir dir;
    CComtradeAssay record;
    ASSERT_EQ(record.Load(MakeRecord(dir, true, 1999)), 0);
    // The limits in the options are sample numbers, not positions, so the cases are built from the
    // numbers of the first and last sample.
    const std::int64_t first = record.Timeline().GetSample(0);
    const std::int64_t last = record.Timeline().GetSample(record.Timeline().GetCount() - 1);
    struct Case {
        std::int64_t from;
        std::int64_t to;
        std::int64_t rows;
    };
    // Both limits are inclusive: first + 10 to first + 19 gives 10 rows. An end past the record is
    // cut back, so last - 4 to last + 100 gives 5. A range wholly past the end, or one whose start
    // exceeds its end, gives no rows.
    for (const Case& c : {Case{first + 10, first + 19, 10}, Case{first, first, 1}, Case{last - 4, last + 100, 5},
                          Case{last + 1, last + 9, 0}, Case{first + 30, first + 29, 0}}) {
        CSampleExport::Options options;
        options.fromSample = c.from;
        options.toSample = c.to;
        const std::vector<std::string> lines = Lines(CSampleExport::Text(record, options));
        // The heading is there even when no row is, so an empty range still yields one line.
        ASSERT_EQ(static_cast<std::int64_t>(lines.size()), c.rows + 1) << c.from << ".." << c.to;
        EXPECT_EQ(CSampleExport::CountRows(record, options), c.rows);
        for (std::int64_t r = 0; r < c.rows; ++r)
            EXPECT_EQ(SplitText(lines[static_cast<size_t>(r) + 1], ',')[0], std::to_string(std::max(c.from, first) + r));
    }
}

TEST(SampleExport, NumbersAreShortestAndReadBack)
{
    struct Case {
        double value;
        const char* text;
    };
    // The case 300000 pins the plain notation: std::to_chars without a format would pick the
    // shorter 3e+05. A small value such as 1e-7 does take an exponent, written with two digits.
    for (const Case& c : {Case{0.1, "0.1"}, Case{-2.5, "-2.5"}, Case{1e-7, "1e-07"}, Case{123456.0, "123456"}, Case{300000.0, "300000"},
                          Case{1.0 / 3.0, "0.3333333333333333"}}) {
        EXPECT_EQ(CSampleExport::Number(c.value), c.text);
        // Exact equality is meant: the 16 digits written for 1.0 / 3.0 must lead back to the very
        // same double.
        EXPECT_EQ(ReadDouble(CSampleExport::Number(c.value)), c.value);
    }
}

TEST(SampleExport, AFailedOrCancelledWriteLeavesTheOldFile)
{
    CTempDir dir;
    CComtradeAssay record;
    ASSERT_EQ(record.Load(MakeRecord(dir, true, 1999)), 0);
    const std::string old = dir.Write("old.csv", "old contents\n");
    const std::string folder = dir.File("folder.csv");
    // A directory standing at the target path cannot be replaced by a file. The file put inside it
    // shows afterwards that the failed write did not empty or remove it.
    std::filesystem::create_directory(folder);
    dir.Write("folder.csv/inside", "x");

    std::string error;
    // Cancelled at the first progress report.
    int reports = 0;
    CSampleExport::Options longRecord;
    // Returning false asks the writer to stop. The counter proves that it stops at the first
    // refusal and does not report again.
    const auto cancel = [&](double) { ++reports; return false; };
    CGenerateSettings settings;
    settings.m_dDuration = 5.0;  // enough records for a progress report
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("long")));
    CComtradeAssay big;
    ASSERT_EQ(big.Load(dir.File("long.cfg")), 0);
    EXPECT_EQ(CSampleExport::Write(big, old, longRecord, error, cancel), CSampleExport::EResult::Cancelled);
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(ReadFileBytes(old), "old contents\n");

    // Three ways to fail: the parent directory does not exist, the target is itself a directory,
    // and the parent is a regular file. The last one also puts old.csv at risk, so its contents
    // are compared once more after the loop.
    for (const std::string& target : {dir.File("missing/out.csv"), folder, old + "/out.csv"}) {
        error.clear();
        EXPECT_EQ(CSampleExport::Write(record, target, {}, error), CSampleExport::EResult::Failed) << target;
        EXPECT_NE(error.find("cannot write " + target + ": "), std::string::npos) << error;
    }
    EXPECT_EQ(ReadFileBytes(old), "old contents\n");
    EXPECT_EQ(ReadFileBytes(folder + "/inside"), "x");
    // No temporary file is left behind.
    int entries = 0;
    // The rfind call with position 0 tests whether the name begins with a dot, which is how a
    // leftover temporary file is recognised here. The records, old.csv and folder.csv do not
    // count.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        entries += entry.path().filename().string().rfind('.', 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 0);
}

TEST(SampleExport, CursorTableHoldsBothCursorsTexts)
{
    CTempDir dir;
    CComtradeAssay record;
    ASSERT_EQ(record.Load(MakeRecord(dir, true, 1999)), 0);
    const std::vector<CAnalogObj*> analog = record.AnalogChannels();
    for (CAnalogObj* ch : analog) {
        // Positions 20 and 150 must exist in the timeline, so a shorter record or a lower rate in
        // MakeRecord would need other positions. Every channel gets the same two samples.
        ch->SetCursorSample(1, static_cast<int>(record.Timeline().GetSample(20)));
        ch->SetCursorSample(2, static_cast<int>(record.Timeline().GetSample(150)));
    }
    const std::vector<std::string> lines = Lines(CSampleExport::CursorTable(record));
    ASSERT_EQ(lines.size(), analog.size() + 1);
    // Name and unit, then three cells for each of the two cursors: 2 + 2 * 3 = 8.
    EXPECT_EQ(SplitText(lines[0], '\t').size(), 8u);
    for (size_t a = 0; a < analog.size(); ++a) {
        CAnalogObj& ch = *analog[a];
        const std::vector<std::string> cells = SplitText(lines[a + 1], '\t');
        ASSERT_EQ(cells.size(), 8u);
        EXPECT_EQ(cells[0], ch.GetName());
        EXPECT_EQ(cells[1], ch.GetUnit());
        for (const int cursor : {2, 1}) {
            // The table was made before this call, so its texts cannot depend on the refresh done
            // here.
            ch.UpdateCursorValues(cursor);
            // Cursor 1 fills cells 2 to 4 and cursor 2 cells 5 to 7, each in the order
            // instantaneous, RMS, first harmonic text.
            const size_t at = cursor == 1 ? 2 : 5;
            EXPECT_EQ(cells[at], ch.GetCursorValue(cursor).m_strInstText);
            EXPECT_EQ(cells[at + 1], ch.GetCursorValue(cursor).m_strRmsText);
            EXPECT_EQ(cells[at + 2], ch.GetCursorValue(cursor).m_arrHarmText[0]);
            EXPECT_FALSE(ch.GetCursorValue(cursor).m_strInstText.empty());
        }
        // The cursors lie apart on a changing wave, so the two instantaneous texts differ somewhere.
    }
    bool differ = false;
    for (size_t a = 0; a < analog.size(); ++a) {
        const std::vector<std::string> cells = SplitText(lines[a + 1], '\t');
        differ = differ || cells[2] != cells[5];
    }
    // One differing channel is enough, since a single wave may happen to show the same text at
    // both samples.
    EXPECT_TRUE(differ);
}

// The time column by the record's own rule: rates where the configuration gives one, else the time stamps in
// their unit times the multiplier, 16-bit stamps that wrap counted on.
TEST(SampleExport, TimesFollowTheRatesOrTheStampsInTheirUnit)
{
    struct Case {
        const char* name;
        const char* rateLines;  // from the number of rates to the first time's line
        const char* revision;
        const char* multiplier;  // "" before 1999
        const char* stamps[4];
        bool tolerant;
        const char* times[4];  // the column, written by hand from the rates or the stamps
    };
    // The expected times worked out: a rate of 1000 gives steps of 1e6 / 1000 = 1000 microseconds;
    // a stamp of 35 times 0.5 gives 17.5; 500000 nanoseconds times 2 is 1000 microseconds; and
    // after the wrap 464 counts as 464 + 65536 = 66000, which is 1000 after the first stamp,
    // 65000.
    const Case cases[] = {
        // A rate in the configuration times the samples, whatever the stamps say.
        {"rate", "1\n1000,4\n01/01/2020,00:00:00.000000\n", "1999", "0.5", {"0", "7", "99", "100"}, false,
         {"0", "1000", "2000", "3000"}},
        {"whole", "1\n10,4\n01/01/2020,00:00:00.000000\n", "1999", "1", {"0", "0", "0", "0"}, false,
         {"0", "100000", "200000", "300000"}},
        // No rate: the stamps times the multiplier.
        {"multiplied", "1\n0,4\n01/01/2020,00:00:00.000000\n", "1999", "0.5", {"0", "10", "20", "35"}, false,
         {"0", "5", "10", "17.5"}},
        // 2013 with nanosecond times: the stamps count nanoseconds.
        {"nano", "0\n0,4\n01/01/2020,00:00:00.000000000\n", "2013", "2", {"0", "500000", "1000000", "1500000"}, true,
         {"0", "1000", "2000", "3000"}},
        // 16-bit stamps that wrap at 65,536.
        {"wrap", "1\n0,4\n01/01/2020,00:00:00.000000\n", "1999", "1", {"65000", "65500", "464", "964"}, false,
         {"0", "500", "1000", "1500"}},
    };
    for (const Case& c : cases) {
        CTempDir dir;
        // Takes the last line of rateLines, newline included, to serve as the trigger time too.
        // The search starts at size - 2 to step over the final newline; from the very end it would
        // find that one and leave an empty string.
        const std::string trigger = std::string(c.rateLines).substr(std::string(c.rateLines).rfind('\n', std::string(c.rateLines).size() - 2) + 1);
        std::string cfg = std::string("st,dev,") + c.revision + "\n1,1A,0D\n1,IA,A,,A,1,0,0,-32767,32767,1,1,S\n60\n" + c.rateLines +
                          trigger + "ASCII\n" + c.multiplier + "\n";
        // The 2013 revision ends with two more lines, for the time code and the time quality,
        // which the older revisions do not have.
        if (std::string(c.revision) == "2013")
            cfg += "0,0\n0,0\n";
        dir.Write("r.cfg", cfg);
        std::string dat;
        // Each data line holds the sample number counted from 1, the stamp under test and a raw
        // value of 0, 10, 20 or 30.
        for (int i = 0; i < 4; ++i)
            dat += std::to_string(i + 1) + "," + c.stamps[i] + "," + std::to_string(10 * i) + "\n";
        dir.Write("r.dat", dat);
        CComtradeAssay record;
        CRepairList repairs;
        ASSERT_EQ(c.tolerant ? record.LoadTolerant(dir.File("r.cfg"), repairs) : record.Load(dir.File("r.cfg")), 0) << c.name;
        const std::vector<std::string> lines = Lines(CSampleExport::Text(record, CSampleExport::Options{}));
        ASSERT_EQ(lines.size(), 5u) << c.name;
        for (size_t i = 0; i < 4; ++i) {
            // Compared as text, so the notation is checked along with the value: 100000 must not
            // appear as 1e+05.
            EXPECT_EQ(SplitText(lines[i + 1], ',')[1], c.times[i]) << c.name << " row " << i;
            // MicrosAt takes the position counted from 0, not the sample number, and must agree
            // with the exported column.
            EXPECT_EQ(CSampleExport::Number(CSampleExport::MicrosAt(record, static_cast<int>(i))), c.times[i]) << c.name;
        }
    }
}
