// `ondalis-cli panes` run as a user would: the panes' contents against what `analyse` and `info` print.
#include "model/AnalogObj.h"
#include "platform/UnitMapping.h"
#include "support/CliRun.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"
#include "view/GraphObj.h"
#include "view/ViewController.h"
#include "view/ViewHost.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using Json = nlohmann::json;

// Failures are recorded but do not stop the caller, as a function returning a value cannot use
// ASSERT. When the output does not parse, the result is a null value, which callers tell apart
// with is_object().
Json RunJson(const std::string& args, const CTempDir& dir)
{
    const CliRun run = RunCli(args, dir);
    EXPECT_EQ(run.status, 0) << args << ": " << run.err;
    Json json;
    EXPECT_NO_THROW(json = Json::parse(run.out)) << args;
    return json;
}

// The text of a grid's cell, "" when the output has none.
std::string CellText(const Json& grid, int col, int row)
{
    // A cell is written as [column, row, text], and the search is linear, so the test of 20000
    // rows builds a map instead.
    for (const Json& cell : grid["cells"])
        if (cell[0] == col && cell[1] == row)
            return cell[2];
    return "";
}

// A window of the default size at the document's origin, for the view's controller.
class CWindowHost : public CViewHost {
public:
    int ClientWidth() const override { return CUnitMapping::ToLogical(1600, 96); }
    int ClientHeight() const override { return CUnitMapping::ToLogical(1000, 96); }
    CPoint GetScrollPosition() const override { return {0, 0}; }
    // Scrolling, timers and repaints may do nothing here: the test reads only the cursor samples
    // that the controller leaves in the channels.
    void SetScrollSizes(int, int) override {}
    void ScrollToX(int) override {}
    void ScrollTo(int, int) override {}
    void SetTimer(int, int) override {}
    void KillTimer(int) override {}
    void RefreshPanesForCursor(int) override {}
    void RefreshValueColumns(int) override {}
    void InvalidatePicture() override {}
    void InvalidateOverlay() override {}
};

}  // namespace

// Each channel's value-grid row holds the texts that `analyse` gives at the same samples, and each arrow
// the channel's fundamental at cursor 1, scaled within its group. False when the record's channel
// names repeat, so that rows cannot be told apart by name.
bool ExpectPanesMatchAnalysis(const std::string& cfg, int cursor1, int cursor2, const std::string& extra,
                              const CTempDir& dir)
{
    const Json info = RunJson("info " + cfg, dir);
    const int analogCount = info["analogCh"];
    const std::string what = cfg + " " + std::to_string(cursor1) + "," + std::to_string(cursor2) + extra;
    const Json panes =
        RunJson("panes " + cfg + " --cursor1 " + std::to_string(cursor1) + " --cursor2 " + std::to_string(cursor2) + extra, dir);
    EXPECT_TRUE(panes.is_object()) << what;
    // The failure is recorded by the line above. The result false is kept for repeated names, so
    // this path returns true.
    if (!panes.is_object())
        return true;
    EXPECT_EQ(panes["cursor1"], cursor1);
    EXPECT_EQ(panes["cursor2"], cursor2);
    // Only --primary is handed on to `analyse`, since the texts must be on the same side to
    // compare. The match is on the exact string with its leading space; any other extra goes to
    // `panes` alone.
    const std::string primary = extra == " --primary" ? " --primary" : "";
    std::map<std::string, Json> at[2];
    // at[0] holds the analysis at cursor 1 and at[1] the one at cursor 2, both keyed by channel
    // name.
    for (int k = 0; k < 2; ++k) {
        const Json analysis = RunJson("analyse " + cfg + " --sample " + std::to_string(k == 0 ? cursor1 : cursor2) + primary, dir);
        for (const Json& ch : analysis)
            at[k][ch["name"].get<std::string>()] = ch;
    }
    // Channels of the same name fall on one key: 11 channels with one name used twice leave 10
    // entries, and the lookups below would compare a row with the wrong channel.
    if (at[0].size() != static_cast<size_t>(analogCount))
        return false;

    const Json& grid = panes["analogValue"];
    // The grid never has fewer than three rows: a record of 2 channels gives 3, of 11 gives 11.
    // Only the rows that belong to channels are read below.
    EXPECT_EQ(grid["rows"], std::max(analogCount, 3)) << what;
    for (int row = 1; row <= analogCount; ++row) {
        // Rows are matched by the name they show, not by position, so the grid may order its
        // channels differently from `analyse`.
        const std::string name = CellText(grid, 3, row);
        EXPECT_EQ(at[0].count(name), 1u) << what << ": row " << row << " " << name;
        if (at[0].count(name) == 0)
            continue;
        for (int k = 0; k < 2; ++k) {
            const Json& ch = at[k][name];
            // Each cursor has four neighbouring columns in the order fundamental, RMS,
            // instantaneous value, THD: 4 to 7 for cursor 1 and 11 to 14 for cursor 2.
            const int first = k == 0 ? 4 : 11;
            EXPECT_EQ(CellText(grid, first, row), ch["fundText"]) << what << ": " << name << " cursor " << k + 1;
            EXPECT_EQ(CellText(grid, first + 1, row), ch["rmsText"]) << what << ": " << name;
            EXPECT_EQ(CellText(grid, first + 2, row), ch["instText"]) << what << ": " << name;
            EXPECT_EQ(CellText(grid, first + 3, row), ch["thdText"]) << what << ": " << name;
        }
    }

    // One diagram per voltage, current or other group, in group order.
    std::vector<const Json*> shown;
    // Groups of other kinds get no diagram and are left out, so index d below counts diagrams, not
    // groups. The pointers refer into `info`, which lives until the function returns.
    for (const Json& group : info["groups"])
        if (group["kind"] == 0 || group["kind"] == 1 || group["kind"] == 2)
            shown.push_back(&group);
    const Json& vectors = panes["vectors"];
    EXPECT_EQ(vectors.size(), shown.size()) << what;
    // Both sizes bound the loop because the EXPECT above does not stop the function when they
    // differ.
    for (size_t d = 0; d < shown.size() && d < vectors.size(); ++d) {
        const Json& group = *shown[d];
        const Json& diagram = vectors[d];
        EXPECT_EQ(diagram["name"], group["name"]) << what;
        EXPECT_EQ(diagram["arrows"].size(), group["objects"].size()) << what;
        double largest = 0;
        // The group's largest fundamental must be known before any arrow is checked, as it sets
        // the scale. Each object has to be an analysed channel: operator[] would add a null entry
        // for an unknown name, and get<double>() throws on null.
        for (const Json& name : group["objects"])
            largest = std::max(largest, at[0][name.get<std::string>()]["fundMag"].get<double>());
        for (size_t i = 0; i < group["objects"].size() && i < diagram["arrows"].size(); ++i) {
            // Arrows stand in the order of the group's objects, so the same index serves both.
            const Json& arrow = diagram["arrows"][i];
            const Json& ch = at[0][group["objects"][i].get<std::string>()];
            EXPECT_EQ(arrow["label"], ch["name"]) << what;
            // The angles are compared exactly: both commands must print the same number for the
            // same channel and sample.
            EXPECT_EQ(arrow["angle"].get<double>(), ch["fundPhase"].get<double>()) << what << ": " << ch["name"];
            // The largest fundamental gets length 150 and the others their share, cut to a whole
            // number: 50 beside a largest of 120 gives 62.5, so 62. A group with no signal has
            // length 0 throughout, which also avoids dividing zero by zero.
            const int length = largest == 0 ? 0 : static_cast<int>(ch["fundMag"].get<double>() / largest * 150);
            EXPECT_EQ(arrow["length"], length) << what << ": " << ch["name"];
        }
    }
    return true;
}

TEST(PanesCommand, GridRowsAndArrowsMatchTheAnalysisAtTheCursors)
{
    CTempDir dir;
    const std::string rec = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + rec + " --analog 11 --digital 3 --duration 0.3", dir).status, 0);
    // The cursors stand in both orders and once on the same sample, so `panes` may neither sort
    // them nor need them apart.
    const struct Case {
        int cursor1;
        int cursor2;
        const char* extra;
    } cases[] = {{200, 40, ""}, {40, 500, " --primary"}, {300, 300, " --group-mode 1"}};
    for (const Case& c : cases)
        EXPECT_TRUE(ExpectPanesMatchAnalysis(rec + ".cfg", c.cursor1, c.cursor2, c.extra, dir)) << "names must differ";
}

// The bundled sample and every public record that loads, at a third and two thirds of their samples.
TEST(PanesCommand, SampleAndCorpusRecordsMatchTheAnalysis)
{
    CTempDir dir;
    // The bundled sample is always in the list, so without a corpus directory the test still has a
    // record to check.
    std::vector<std::string> records = {ONDALIS_SAMPLE_CFG};
    const std::string corpus = CorpusDir();
    if (!corpus.empty()) {
        FILE* find = popen(("find '" + corpus + "' -iname '*.cfg' | sort").c_str(), "r");
        char line[4096];
        while (find != nullptr && fgets(line, sizeof line, find) != nullptr) {
            std::string path(line);
            // The line end that fgets keeps is cut off. On a line of nothing but line ends
            // find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is erased.
            path.erase(path.find_last_not_of("\r\n") + 1);
            records.push_back(path);
        }
        if (find != nullptr)
            pclose(find);
    }
    int checked = 0;
    for (const std::string& cfg : records) {
        SCOPED_TRACE(cfg);
        if (RunCli("info '" + cfg + "'", dir).status != 0)
            continue;  // a record the strict reading rejects
        const Json info = RunJson("info '" + cfg + "'", dir);
        const int end = info["endSamp"];
        // With fewer than 3 samples end / 3 would be 0, and samples count from 1. An end of 100
        // puts the cursors at 33 and 66.
        if (end < 3 || info["analogCh"] == 0)
            continue;
        // A record with repeated channel names returns false and does not count as checked, though
        // it is no failure either.
        if (ExpectPanesMatchAnalysis("'" + cfg + "'", end / 3, 2 * end / 3, "", dir))
            ++checked;
    }
    EXPECT_GE(checked, 1) << "the bundled sample at least";
}

// A record of more channels than the command builds a grid's rows at a time: every row, those around
// the joins of the batches most of all, holds its own channel's texts as `analyse` gives them, once, and
// every arrow its channel's fundamental.
TEST(PanesCommand, GridsOfManyThousandRowsHoldEveryChannelOnce)
{
    constexpr int kCount = 20000;
    std::string text = "Wide,1,1999\n" + std::to_string(kCount) + "," + std::to_string(kCount) + "A,0D\n";
    for (int k = 1; k <= kCount; ++k)
        text += std::to_string(k) + ",IA-" + std::to_string(k) + ",A,,A,0.01,0,0,-32767,32767,1,1,S\n";
    text += "50\n1\n1000,3\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
    std::string data;
    for (int s = 1; s <= 3; ++s) {
        data += std::to_string(s) + "," + std::to_string((s - 1) * 1000);
        // The values run from -1000 to 999, inside the declared limits. Neighbouring channels
        // differ, for instance -987 and -980 for the first two at the first sample, so a row
        // shifted by one at a join does not hold the same samples.
        for (int k = 0; k < kCount; ++k)
            data += "," + std::to_string((k * 7 + s * 13) % 2000 - 1000);
        data += "\n";
    }
    CTempDir dir;
    const std::string cfg = dir.Write("wide.cfg", text);
    dir.Write("wide.dat", data);
    const Json panes = RunJson("panes " + cfg + " --cursor1 1 --cursor2 3", dir);
    ASSERT_TRUE(panes.is_object());
    std::map<std::string, Json> at[2];
    for (int k = 0; k < 2; ++k)
        for (const Json& ch : RunJson("analyse " + cfg + " --sample " + std::to_string(k == 0 ? 1 : 3), dir))
            at[k][ch["name"].get<std::string>()] = ch;
    // The names are all distinct, so a full map shows that `analyse` gave each channel, and the
    // lookups by name below find an entry.
    ASSERT_EQ(at[0].size(), static_cast<size_t>(kCount));

    for (const char* key : {"analogValue", "harmonicPercent", "harmonicMagPhase"}) {
        const Json& grid = panes[key];
        EXPECT_EQ(grid["rows"], kCount) << key;
        // The key is (row, column), the reverse of the order in the output. emplace refuses a key
        // it already has, which is how a cell written twice by two batches is caught.
        std::map<std::pair<int, int>, std::string> cells;
        for (const Json& cell : grid["cells"])
            EXPECT_TRUE(cells.emplace(std::pair(cell[1].get<int>(), cell[0].get<int>()), cell[2]).second)
                << key << ": cell " << cell.dump() << " twice";
        // A cell absent from the output reads as "", so it fails the comparison instead of
        // throwing.
        const auto cellAt = [&cells](int row, int col) { return cells[std::pair(row, col)]; };
        // The value grid has the names in column 3, both harmonic grids in column 2.
        const int nameCol = std::string(key) == "analogValue" ? 3 : 2;
        // A colour entry starts with its column. Counting those of the name column finds a batch
        // that lost its colours or wrote them twice.
        int coloured = 0;
        for (const Json& colour : grid["textColours"])
            coloured += colour[0] == nameCol ? 1 : 0;
        EXPECT_EQ(coloured, kCount) << key << ": each name in its colour";
        for (int row = 1; row <= kCount; ++row) {
            const std::string name = "IA-" + std::to_string(row);
            // Row order must be the record's order here, row 1 holding IA-1. The ASSERT ends the
            // test at the first wrong row, as one shift would otherwise report thousands.
            ASSERT_EQ(cellAt(row, nameCol), name) << key << " row " << row;
            if (nameCol == 3) {
                for (int k = 0; k < 2; ++k) {
                    const int first = k == 0 ? 4 : 11;
                    EXPECT_EQ(cellAt(row, first), at[k][name]["fundText"]) << name;
                    EXPECT_EQ(cellAt(row, first + 1), at[k][name]["rmsText"]) << name;
                    EXPECT_EQ(cellAt(row, first + 2), at[k][name]["instText"]) << name;
                }
            } else {
                EXPECT_FALSE(cellAt(row, 3).empty()) << key << " " << name;
            }
        }
    }
    // All the channels are currents in a single group, so the first diagram holds all 20000
    // arrows.
    const Json& arrows = panes["vectors"][0]["arrows"];
    ASSERT_EQ(arrows.size(), static_cast<size_t>(kCount));
    for (int k = 0; k < kCount; ++k) {
        const std::string name = "IA-" + std::to_string(k + 1);
        EXPECT_EQ(arrows[k]["label"], name);
        EXPECT_EQ(arrows[k]["angle"].get<double>(), at[0][name]["fundPhase"].get<double>()) << name;
    }
}

// A record whose rate changes: the harmonic grids have the columns of the fast run, and a cursor in
// the slow run shows "--" for the harmonics its window cannot hold.
TEST(PanesCommand, HarmonicGridsShowWhatTheCursorsRunHolds)
{
    CTempDir dir;
    // The fast run has 96 samples and the slow one 24, so they end at samples 96 and 96 + 24 =
    // 120, the two cursors used below.
    const STwoRateRecord files = TwoRateRecord(1920, 96, 240, 24);
    dir.Write("rec.dat", files.dat);
    const std::string cfg = dir.Write("rec.cfg", files.cfg);
    // Rows count from 1, so 0 can stand for a name that was not found; callers assert on it before
    // using the row.
    auto rowOf = [](const Json& grid, const std::string& name) {
        for (int row = 1; row <= grid["rows"].get<int>(); ++row)
            if (CellText(grid, 2, row) == name)
                return row;
        return 0;
    };
    // An empty cell or "--" becomes -1, which fails the comparisons below, where stod would throw.
    // stod stops at the first character that is not part of the number, so a trailing " %" does no
    // harm.
    auto number = [](const std::string& text) { return text.empty() || text == "--" ? -1.0 : std::stod(text); };

    // The last sample of the fast run: IA-1's 5th harmonic is 20 % and its THD too.
    const Json fast = RunJson("panes --tolerant " + cfg + " --cursor1 96", dir);
    const Json& percent = fast["harmonicPercent"];
    // Harmonic n stands in column n + 2: the fundamental in 3, the 5th in 7 and the 15th in 17,
    // the last column.
    EXPECT_EQ(percent["cols"], 17);
    EXPECT_EQ(fast["harmonicMagPhase"]["cols"], 17);
    const int ia = rowOf(percent, "IA-1");
    ASSERT_GT(ia, 0);
    EXPECT_EQ(CellText(percent, 3, ia), "100");
    EXPECT_NEAR(number(CellText(percent, 7, ia)), 20.0, 0.02);
    EXPECT_NEAR(number(CellText(percent, 4, ia)), 0.0, 0.02);
    EXPECT_EQ(CellText(percent, 17, ia).find("--"), std::string::npos);
    const Json& values = fast["analogValue"];
    // The value grid needs a search of its own, because its names are in another column than rowOf
    // reads. The row found is used again for the slow run, where only the cursor has moved.
    int valueRow = 0;
    for (int row = 1; row <= values["rows"].get<int>(); ++row)
        if (CellText(values, 3, row) == "IA-1")
            valueRow = row;
    ASSERT_GT(valueRow, 0);
    EXPECT_NEAR(number(CellText(values, 7, valueRow)), 20.0, 0.02);

    // The last sample of the slow run: the fundamental, then "--" in both grids, and the THD of what it holds.
    const Json slow = RunJson("panes --tolerant " + cfg + " --cursor1 120", dir);
    for (const char* name : {"IA-1", "IB-1", "VA-1"}) {
        SCOPED_TRACE(name);
        const int row = rowOf(slow["harmonicPercent"], name);
        ASSERT_GT(row, 0);
        EXPECT_EQ(CellText(slow["harmonicPercent"], 3, row), "100");
        EXPECT_NE(CellText(slow["harmonicMagPhase"], 3, row).find(" ∠ "), std::string::npos);
        for (int col = 4; col <= 17; ++col) {
            EXPECT_EQ(CellText(slow["harmonicPercent"], col, row), "--") << col;
            EXPECT_EQ(CellText(slow["harmonicMagPhase"], col, row), "--") << col;
        }
    }
    // With only the fundamental held there is nothing to add up as distortion, so the THD reads
    // zero, not "--".
    EXPECT_EQ(CellText(slow["analogValue"], 7, valueRow), "0.00 %");
}

TEST(PanesCommand, DefaultCursorsAreWhereTheViewPlacesThem)
{
    CTempDir dir;
    const std::string rec = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + rec + " --analog 4 --digital 2 --duration 0.25", dir).status, 0);
    // Each mode starts from a freshly loaded record and a new controller, so cursors placed in one
    // mode cannot carry over to the other.
    for (const int groupMode : {0, 1}) {
        CGraphObj graph;
        ASSERT_EQ(graph.m_record.Load(rec + ".cfg"), 0);
        CWindowHost host;
        CViewController controller(graph, host);
        // The initial update comes before the mode is switched, as in a view that is opened first
        // and toggled afterwards. The cursors are read only after both steps.
        controller.OnInitialUpdate();
        if (groupMode == 1)
            controller.ToggleGroupMode();
        const CAnalogObj* first = graph.m_record.AnalogChannels().front();
        const int placed[2] = {first->GetCursorSample(1), first->GetCursorSample(2)};
        // Cursors left on the same sample would make the comparison below weak, so they must be
        // apart and in order.
        ASSERT_LT(placed[0], placed[1]);

        const Json panes = RunJson("panes " + rec + ".cfg --group-mode " + std::to_string(groupMode), dir);
        EXPECT_EQ(panes["cursor1"], placed[0]) << groupMode;
        EXPECT_EQ(panes["cursor2"], placed[1]) << groupMode;
        // The same as asking for those samples.
        const CliRun asked = RunCli("panes " + rec + ".cfg --group-mode " + std::to_string(groupMode) + " --cursor1 " +
                                        std::to_string(placed[0]) + " --cursor2 " + std::to_string(placed[1]),
                                    dir);
        // The whole output is compared, not just the cursors: defaults and the same samples given
        // by hand must lead to the same grids and arrows.
        EXPECT_EQ(Json::parse(asked.out), panes) << groupMode;
    }
}

TEST(PanesCommand, HeaderIsDecodedAndShownWhole)
{
    CTempDir dir;
    const std::string rec = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + rec + " --analog 2 --digital 1 --duration 0.1", dir).status, 0);
    const std::string generated = ReadFileBytes(rec + ".hdr");
    ASSERT_FALSE(generated.empty());
    Json panes = RunJson("panes " + rec + ".cfg", dir);
    // The generated header comes back unchanged, line ends included.
    EXPECT_EQ(panes["header"]["text"], generated);
    EXPECT_EQ(panes["header"]["encoding"], "UTF-8");

    dir.Write("rec.hdr", "\xC7\xD1\xB1\xDB\r\nline 2\r\n");  // "한글" in CP949
    panes = RunJson("panes " + rec + ".cfg", dir);
    // The four CP949 bytes become six in UTF-8, three for each letter, while the CR LF pairs and
    // the second line stay as they were.
    EXPECT_EQ(panes["header"]["text"], "\xED\x95\x9C\xEA\xB8\x80\r\nline 2\r\n");
    EXPECT_EQ(panes["header"]["encoding"], "CP949");

    // A header file is optional: without it the command still exits with 0, which RunJson checks,
    // and the text is empty.
    std::remove((rec + ".hdr").c_str());
    panes = RunJson("panes " + rec + ".cfg", dir);
    EXPECT_EQ(panes["header"]["text"], "");
    EXPECT_EQ(panes["vectorScrollSize"], Json::array({750, 400})) << "IA and IB: two diagrams side by side";
}

TEST(PanesCommand, FailedLoadAndBadUsage)
{
    CTempDir dir;
    std::vector<std::string> lines = SampleConfigLines();
    // The count line lacks its digital part, so the file exists but its configuration cannot be
    // read. That is a failed load: exit status 1 with the code and message as JSON on standard
    // output, unlike the usage errors below.
    lines[1] = "5,3A";
    const std::string bad = dir.Write("bad.cfg", JoinLines(lines));
    const CliRun failed = RunCli("panes " + bad, dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "{\n  \"code\": 5,\n  \"message\": \"파일 오류:5\"\n}\n");

    const std::string good = dir.Write("good.cfg", JoinLines(SampleConfigLines()));
    // Usage errors exit with 2, print one line on standard error and leave standard output empty.
    // A path that does not exist belongs here, not to the failed loads. 2147483648 is one more
    // than a 32-bit int holds, so it must be refused and not wrap to a negative sample.
    const std::vector<std::string> usages = {"panes",
                                             "panes " + good + " " + good,
                                             "panes " + dir.File("missing.cfg"),
                                             "panes " + good + " --cursor1",
                                             "panes " + good + " --cursor1 -1",
                                             "panes " + good + " --cursor2 x",
                                             "panes " + good + " --cursor1 2147483648",
                                             "panes " + good + " --group-mode 2",
                                             "panes " + good + " --bogus"};
    for (const std::string& usage : usages) {
        const CliRun r = RunCli(usage, dir);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << usage << ": " << r.err;
        EXPECT_EQ(r.err.rfind("ondalis-cli: ", 0), 0u) << usage << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << usage;
    }
}
