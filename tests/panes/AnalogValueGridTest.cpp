/*
 * Checks the table that shows analog channels at two cursors, with time distances and, for two
 * relay stations, harmonic ratios beside them. Most tests follow one path: set up a record,
 * evaluate its cursors, build the grid, then read the cells back. The refresh tests go on to move
 * a cursor and rewrite its columns, using the grid's log of writes to see which cells were
 * touched. Preset channels supply known texts, while the last two tests use generated records and
 * compare with the channels' own texts or the model's answers.
 */
#include "panes/AnalogValueGrid.h"
#include "cli/RecordGenerator.h"
#include "diagram/ObjectKind.h"
#include "panes/GridContent.h"
#include "panes/PaneRecord.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"
#include "model/CalculatedObj.h"
#include "power/PhaseSetFinder.h"
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"
#include "view/CalculatedRows.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kGrey = RGB(228, 228, 228);

// Column n has the heading at index n - 1. Columns 1 to 7 belong to cursor 1, 8 to 14 to cursor 2
// and 15 to 16 to the distances; the last two headings appear only in the 18-column relay layout.
const std::vector<std::string> kHeadings = {
    " ",       "Group ID",      "Channel ID",        "1st(Fundamental Wave)", "RMS/Status", "Instantaneous", "THD[%]",
    " ",       "Group ID",      "Channel ID",        "1st(Fundamental Wave)", "RMS/Status", "Instantaneous", "THD[%]",
    "Section", "Delta T(msec)", "Diff_2nd Harmonic", "2nd/Fund[%]",
};

// Collects the analog channels in visiting order, so index row - 1 is the channel of grid row row.
// The pointers stay owned by the record and must not outlive it. The reference cast throws if a
// record holds an analog object of another class, so this helper suits preset records only.
std::vector<CPresetChannel*> Channels(const CComtradeAssay& record)
{
    std::vector<CPresetChannel*> out;
    record.ForEachObject(EGroupFilter::Analog,
                         [&out](CObjGroup&, CObj& object) { out.push_back(&dynamic_cast<CPresetChannel&>(object)); });
    return out;
}

// Reduces the write log to its distinct columns. Writes that left a text as it was count too, so
// the result shows what a refresh touched and not just what it altered.
std::set<int> WrittenColumns(const CGridContent& grid)
{
    std::set<int> cols;
    for (const CGridContent::CWrite& write : grid.GetWrites())
        cols.insert(write.m_nCol);
    return cols;
}

// The span that starts at the cell, as (cols, rows); (0, 0) when the cell starts none.
std::pair<int, int> SpanAt(const CGridContent& grid, int col, int row)
{
    const CGridContent::CSpan* span = grid.FindSpan(col, row);
    // A span that covers the cell but starts elsewhere is treated as none, which lets the tests
    // check where a block begins.
    if (span == nullptr || span->m_nCol != col || span->m_nRow != row)
        return {0, 0};
    return {span->m_nCols, span->m_nRows};
}

}  // namespace

TEST(AnalogValueGrid, LayoutFollowsTheChannelCountAndTheModel)
{
    struct Case {
        int channels;
        const char* station;
        int rows;
        int cols;
    };
    // One or two channels still give the three rows of the time differences.
    const Case cases[] = {
        {1, "Station A", 3, 16}, {2, "Station A", 3, 16},     {3, "Station A", 3, 16},
        {5, "Station A", 5, 16}, {21, "M-ARC R7400", 21, 18}, {4, "M-ARC R7100", 4, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.channels) + " " + c.station);
        auto record = PresetRecord(c.channels, c.station);
        CGridContent grid;
        // The cursors are evaluated before the build because the grid shows results that the
        // channels already hold.
        EvaluateCursors(*record);
        CAnalogValueGrid(grid).BuildGrid(*record);
        ASSERT_EQ(grid.GetMaxRows(), c.rows);
        ASSERT_EQ(grid.GetMaxCols(), c.cols);
        for (int col = 1; col <= c.cols; ++col) {
            EXPECT_EQ(grid.GetText(col, 0), kHeadings[col - 1]) << col;
            const bool wide = col == 4 || col == 11 || col == 15 || col == 17;
            EXPECT_EQ(grid.GetColWidth(col), wide ? 15.0 : 10.0) << col;
        }

        // The cursor blocks over the channel rows.
        const std::pair<int, int> cursorSpan = c.channels > 1 ? std::pair(1, c.channels) : std::pair(0, 0);
        EXPECT_EQ(SpanAt(grid, 1, 1), cursorSpan);
        EXPECT_EQ(SpanAt(grid, 8, 1), cursorSpan);
        EXPECT_EQ(grid.GetText(1, 1), "Cursor1");
        EXPECT_EQ(grid.GetForeColor(1, 1), RGB(255, 0, 0));
        EXPECT_EQ(grid.GetBackColor(1, 1), kGrey);
        EXPECT_EQ(grid.GetText(8, 1), "Cursor2");
        EXPECT_EQ(grid.GetForeColor(8, 1), RGB(0, 0, 255));
        EXPECT_EQ(grid.GetBackColor(8, 1), kGrey);

        // Groups of three: the name once over the group's rows; channel names in their colours.
        const std::vector<CPresetChannel*> channels = Channels(*record);
        for (int row = 1; row <= c.channels; ++row) {
            // Finds the first row and the size of the row's group. With five channels, row 5 gives
            // first = 4 and size = min(3, 2) = 2, in group I2(Current).
            const int first = (row - 1) / 3 * 3 + 1;
            const int size = std::min(3, c.channels - first + 1);
            const std::string group = "I" + std::to_string((row - 1) / 3 + 1) + "(Current)";
            for (const int col : {2, 9}) {
                // The group name stands only in the first row of its span; the rows under it must
                // hold no text of their own.
                EXPECT_EQ(grid.GetText(col, row), row == first ? group : "") << col << "," << row;
                if (row == first) {
                    EXPECT_EQ(SpanAt(grid, col, row), size > 1 ? std::pair(1, size) : std::pair(0, 0)) << row;
                }
            }
            for (const int col : {3, 10}) {
                EXPECT_EQ(grid.GetText(col, row), channels[row - 1]->GetName()) << col << "," << row;
                EXPECT_EQ(grid.GetForeColor(col, row), channels[row - 1]->GetColor()) << col << "," << row;
            }
        }

        EXPECT_EQ(grid.GetText(15, 1), "|Trig-Cursor1|");
        EXPECT_EQ(grid.GetText(15, 2), "|Trig-Cursor2|");
        EXPECT_EQ(grid.GetText(15, 3), "|Cursor1-Cursor2|");
        if (c.cols == 18) {
            EXPECT_EQ(grid.GetText(17, 1), "Diff_Ia");
            EXPECT_EQ(grid.GetText(17, 2), "Diff_Ib");
            EXPECT_EQ(grid.GetText(17, 3), "Diff_Ic");
        }
        // Below the three sections one empty block over the section columns.
        const int blockCols = c.cols == 18 ? 4 : 2;
        EXPECT_EQ(SpanAt(grid, 15, 4), c.channels > 3 ? std::pair(blockCols, c.channels - 3) : std::pair(0, 0));
        for (int row = 4; row <= c.rows; ++row)
            for (int col = 15; col <= c.cols; ++col)
                EXPECT_EQ(grid.GetText(col, row), "") << col << "," << row;
    }
}

TEST(AnalogValueGrid, RelayModelOnlyForTheExactStationNames)
{
    struct Case {
        const char* station;
        bool relay;
    };
    // The match is on the whole string: case, a space at either end or a trailing carriage return
    // makes it an ordinary station.
    const Case cases[] = {
        {"M-ARC R7100", true},   {"M-ARC R7400", true},    {"M-ARC R7100 ", false},
        {" M-ARC R7400", false}, {"m-arc r7100", false},   {"M-ARC r7400", false},
        {"M-ARC R7200", false},  {"M-ARC R7100\r", false}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.station + "'");
        EXPECT_EQ(CAnalogValueGrid::IsRelayModel(c.station), c.relay);
        auto record = PresetRecord(21, c.station);
        CGridContent grid;
        EvaluateCursors(*record);
        CAnalogValueGrid(grid).BuildGrid(*record);
        EXPECT_EQ(grid.GetMaxCols(), c.relay ? 18 : 16);
        // Rows 13 to 21 of a relay-model record show the instantaneous value alone.
        const std::vector<CPresetChannel*> channels = Channels(*record);
        for (int row = 1; row <= 21; ++row) {
            const bool instOnly = c.relay && row >= 13;
            for (const int cursor : {1, 2}) {
                // The four value columns of a cursor follow each other from here: fundamental,
                // RMS, instantaneous and THD. Cursor 1 starts at column 4, cursor 2 at column 11.
                const int first = cursor == 1 ? 4 : 11;
                const CPresetChannel::CValues& v = channels[row - 1]->At(cursor);
                EXPECT_EQ(grid.GetText(first, row), instOnly ? "" : v.m_arrHarmText[0]) << row;
                EXPECT_EQ(grid.GetText(first + 1, row), instOnly ? "" : v.m_strRms) << row;
                EXPECT_EQ(grid.GetText(first + 2, row), v.m_strInst) << row;
                EXPECT_EQ(grid.GetText(first + 3, row), instOnly ? "" : v.m_strThd) << row;
            }
        }
    }
}

TEST(AnalogValueGrid, BuildShowsEachCursorsOwnEvaluation)
{
    auto record = PresetRecord(4);
    const std::vector<CPresetChannel*> channels = Channels(*record);
    // A channel without harmonic texts at cursor 1 has an empty fundamental there.
    channels[2]->At(1).m_arrHarmText.clear();
    CGridContent grid;
    EvaluateCursors(*record);
    CAnalogValueGrid(grid).BuildGrid(*record);
    for (int row = 1; row <= 4; ++row) {
        const CPresetChannel& ch = *channels[row - 1];
        // The count covers the evaluation and the build together, so a build that evaluated the
        // channels once more would fail here.
        EXPECT_EQ(ch.m_nEvaluations[0], 1) << row;
        EXPECT_EQ(ch.m_nEvaluations[1], 1) << row;
        EXPECT_EQ(grid.GetText(4, row), row == 3 ? "" : ch.GetName() + " fund 1");
        EXPECT_EQ(grid.GetText(6, row), ch.GetName() + " inst 1");
        EXPECT_EQ(grid.GetText(7, row), ch.GetName() + " thd 1");
        EXPECT_EQ(grid.GetText(11, row), ch.GetName() + " fund 2");
        EXPECT_EQ(grid.GetText(12, row), ch.GetName() + " rms 2");
        EXPECT_EQ(grid.GetText(14, row), ch.GetName() + " thd 2");
    }
}

// Each ratio divides the value of row 19, 20 or 21 by that of row 13, 14 or 15, both at cursor 1,
// and shows it in percent. The sign is kept: 3 over -20 gives -15.00 %. A zero second harmonic
// gives 0.00 % even over a zero fundamental, while 3 over 0 gives the infinity sign.
TEST(AnalogValueGrid, RelayRatiosOfTheDifferentialCurrents)
{
    struct Case {
        const char* what;
        int channels;
        double fundamental[3];  // instantaneous values of rows 13 to 15 at cursor 1
        double second[3];       // rows 19 to 21
        const char* expected[3];
    };
    const Case cases[] = {
        {"zero, infinite and 15 %", 21, {0, 0, 20}, {0, 3, 3}, {"0.00 %", "∞ %", "15.00 %"}},
        {"no second harmonic", 21, {20, -5, 1e-9}, {0, 0, 0}, {"0.00 %", "0.00 %", "0.00 %"}},
        {"signs and thirds", 21, {3, -20, 8}, {1, 3, -2}, {"33.33 %", "-15.00 %", "-25.00 %"}},
        // Rows the record lacks count as 0.
        {"no second harmonic rows", 16, {20, 20, 20}, {}, {"0.00 %", "0.00 %", "0.00 %"}},
        {"row 21 missing", 20, {20, 0, 20}, {3, 3}, {"15.00 %", "∞ %", "0.00 %"}},
        {"only ten rows", 10, {}, {}, {"0.00 %", "0.00 %", "0.00 %"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = PresetRecord(c.channels, "M-ARC R7100");
        const std::vector<CPresetChannel*> channels = Channels(*record);
        for (int i = 0; i < 3; ++i) {
            // Short records lack some of these rows, and the checks keep the index inside the
            // channel list. With 20 channels, index 19 is the last one, so the third second
            // harmonic has no row.
            if (12 + i < c.channels)
                channels[12 + i]->At(1).m_dInst = c.fundamental[i];
            if (18 + i < c.channels)
                channels[18 + i]->At(1).m_dInst = c.second[i];
        }
        // Cursor 2 values that would give other ratios.
        for (CPresetChannel* ch : channels)
            ch->At(2).m_dInst = 7;
        CGridContent grid;
        CAnalogValueGrid values(grid);
        EvaluateCursors(*record);
        values.BuildGrid(*record);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid.GetText(18, 1 + i), c.expected[i]) << i;

        // Cursor 2 never rewrites the ratios.
        grid.ClearWrites();
        // Every channel holds 7 at cursor 2, so in a 21-row record ratios taken from there would
        // turn into 100.00 %.
        values.UpdateCursorColumns(*record, 2);
        EXPECT_EQ(WrittenColumns(grid).count(18), 0u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid.GetText(18, 1 + i), c.expected[i]) << i;
    }
}

// Column 16 is in both sets because either cursor changes a distance. Column 18 is in the set of
// cursor 1 alone, since the ratios depend on that cursor.
TEST(AnalogValueGrid, CursorRefreshWritesOnlyThatCursorsColumns)
{
    struct Case {
        const char* station;
        int channels;
        std::set<int> cursor1;
        std::set<int> cursor2;
    };
    const Case cases[] = {
        {"Station A", 5, {4, 5, 6, 7, 16}, {11, 12, 13, 14, 16}},
        {"M-ARC R7400", 21, {4, 5, 6, 7, 16, 18}, {11, 12, 13, 14, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station);
        auto record = PresetRecord(c.channels, c.station);
        const std::vector<CPresetChannel*> channels = Channels(*record);
        CGridContent grid;
        CAnalogValueGrid values(grid);
        EvaluateCursors(*record);
        values.BuildGrid(*record);
        const std::string ratio = grid.GetText(18, 1);

        // Cursor 2 goes first so that the ratio from the build is still in place for comparison.
        // Once cursor 1 has moved, the ratio may change and is no longer compared.
        for (const int cursor : {2, 1}) {
            // The cursor moved: every channel has new values there, evaluated before the refresh.
            for (CPresetChannel* ch : channels) {
                ch->At(cursor).m_strInst = ch->GetName() + " moved " + std::to_string(cursor);
                ch->At(cursor).m_dInst = 4;
                ch->SetCursorSample(cursor, 300);
                ch->UpdateCursorValues(cursor);
            }
            // Clears what the build logged, so that the checks below see the refresh alone.
            grid.ClearWrites();
            values.UpdateCursorColumns(*record, cursor);
            EXPECT_EQ(WrittenColumns(grid), cursor == 1 ? c.cursor1 : c.cursor2) << cursor;
            // A refresh writes cell contents and leaves the layout from the build as it is.
            EXPECT_EQ(grid.GetLayoutCalls(), 0) << cursor;
            const int inst = cursor == 1 ? 6 : 13;
            for (int row = 1; row <= c.channels; ++row)
                EXPECT_EQ(grid.GetText(inst, row), channels[row - 1]->GetName() + " moved " + std::to_string(cursor));
            if (cursor == 2) {
                EXPECT_EQ(grid.GetText(18, 1), ratio);
            }
            // The same values again change no text.
            grid.ClearWrites();
            values.UpdateCursorColumns(*record, cursor);
            for (const CGridContent::CWrite& write : grid.GetWrites())
                EXPECT_FALSE(write.m_bChanged) << write.m_nCol << "," << write.m_nRow;
        }
    }
}

TEST(AnalogValueGrid, TimeDifferencesUseTheFirstRowsCursors)
{
    struct Case {
        double rate;
        int trigger;
        int cursor1;
        int cursor2;
        const char* expected[3];  // |Trig-Cursor1|, |Trig-Cursor2|, |Cursor1-Cursor2|
    };
    // The distance is the number of samples times 1000 over the rate. In the first case 100 - 52 =
    // 48 samples at 1920 per second are 25.00 ms, and 484 - 52 = 432 samples are 225.00 ms. At
    // 1000.7 the fraction is dropped, so 2000 samples take exactly 2000.00 ms.
    const Case cases[] = {
        {1920, 100, 52, 484, {"25.00", "200.00", "225.00"}},
        {4000, 0, 1, 3, {"0.25", "0.75", "0.50"}},
        {1200, 0, 12, 0, {"10.00", "0.00", "10.00"}},
        // The rate counts in whole samples per second.
        {1000.7, 10, 3, 2010, {"7.00", "2000.00", "2007.00"}},
        {3, 0, 1, 2, {"333.33", "666.67", "333.33"}},
        // Below one sample per second the distances have no time.
        {0.5, 0, 1, 2, {"--", "--", "--"}},
        {0, 0, 1, 2, {"--", "--", "--"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        // Row 1 is the frequency channel: the digital and trigger groups before it are not shown.
        CComtradeAssay record;
        record.m_dSampRate = c.rate;
        record.m_nTriggerSample = c.trigger;
        AddDigitalGroup(record);
        AddTriggerGroup(record);
        CPresetChannel& first = AddChannel(record, kKindFrequency, "Frequency", "F");
        CPresetChannel& second = AddChannel(record, kKindCurrent, "I(Current)", "I-A");
        first.SetCursorSample(1, c.cursor1);
        first.SetCursorSample(2, c.cursor2);
        // The second channel's cursors are shifted by unequal amounts, so distances taken from it
        // would differ. In the first case its cursor 1 is at 69, which would give 16.15 ms and not
        // 25.00.
        second.SetCursorSample(1, c.cursor1 + 17);
        second.SetCursorSample(2, c.cursor2 + 33);
        CGridContent grid;
        CAnalogValueGrid values(grid);
        EvaluateCursors(record);
        values.BuildGrid(record);
        ASSERT_EQ(grid.GetText(3, 1), "F");
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid.GetText(16, 1 + i), c.expected[i]) << i;

        // Another row's cursor changes nothing; the first row's does.
        second.SetCursorSample(2, c.cursor2 + 500);
        // No evaluation comes between the move and the refresh: the distances are worked out from
        // the cursor positions, not from evaluated values.
        values.UpdateCursorColumns(record, 2);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid.GetText(16, 1 + i), c.expected[i]) << i;
        // Below one sample per second the cell keeps its dashes even with the cursor on the
        // trigger, so the zero distance is checked only for usable rates.
        if (c.rate >= 1) {
            first.SetCursorSample(2, c.trigger);
            values.UpdateCursorColumns(record, 2);
            EXPECT_EQ(grid.GetText(16, 2), "0.00");
        }
    }
}

// With only trigger and digital groups there is no row to show. Both the build and the refresh
// must then return without a write or a layout call, leaving the former size and text.
TEST(AnalogValueGrid, RecordWithoutAnalogChannelsLeavesTheGrid)
{
    CComtradeAssay record;
    record.m_dSampRate = 1920;
    AddTriggerGroup(record);
    AddDigitalGroup(record);
    CGridContent grid;
    grid.SetMaxCols(2);
    grid.SetMaxRows(2);
    grid.SetText(1, 1, "as it was");
    // The setup's own writes must leave the log before the empty-log check below.
    grid.ClearWrites();
    CAnalogValueGrid values(grid);
    EvaluateCursors(record);
    values.BuildGrid(record);
    values.UpdateCursorColumns(record, 1);
    EXPECT_TRUE(grid.GetWrites().empty());
    EXPECT_EQ(grid.GetLayoutCalls(), 0);
    EXPECT_EQ(grid.GetMaxCols(), 2);
    EXPECT_EQ(grid.GetText(1, 1), "as it was");
}

TEST(AnalogValueGrid, GeneratedRelayRecordShowsTheChannelsOwnTexts)
{
    CGenerateSettings settings;
    settings.m_nDigital = 4;
    settings.m_dDuration = 0.3;
    settings.m_bRelayLayout = true;
    settings.m_nAnalog = CRecordGenerator::kRelayAnalog;
    settings.m_strStation = "M-ARC R7100";
    CTempDir dir;
    auto record = LoadGenerated(settings, dir);
    ASSERT_NE(record, nullptr);
    const std::vector<CAnalogObj*> channels = record->AnalogChannels();
    ASSERT_EQ(channels.size(), 21u);
    // Cursor 1 two cycles into the fault, cursor 2 before it.
    const int inFault = record->m_nTriggerSample + 2 * record->m_nSamplesPerCycle;
    for (CAnalogObj* ch : channels) {
        ch->SetCursorSample(1, inFault);
        ch->SetCursorSample(2, record->m_nTriggerSample / 2);
    }
    CGridContent grid;
    EvaluateCursors(*record);
    CAnalogValueGrid(grid).BuildGrid(*record);
    ASSERT_EQ(grid.GetMaxCols(), 18);
    ASSERT_EQ(grid.GetMaxRows(), 21);

    for (const int cursor : {1, 2}) {
        const int first = cursor == 1 ? 4 : 11;
        for (int row = 1; row <= 21; ++row) {
            const CCursorValue& value = channels[row - 1]->GetCursorValue(cursor);
            // Without this, two empty texts would compare equal and the row would pass without
            // showing anything.
            ASSERT_FALSE(value.m_strInstText.empty());
            EXPECT_EQ(grid.GetText(first + 2, row), value.m_strInstText) << row;
            EXPECT_EQ(grid.GetText(first, row), row >= 13 ? "" : value.m_arrHarmText[0]) << row;
            EXPECT_EQ(grid.GetText(first + 3, row), row >= 13 ? "" : value.m_strThdText) << row;
        }
    }
    EXPECT_EQ(grid.GetText(3, 13), "Diff-Ia");
    EXPECT_EQ(grid.GetText(3, 21), "Rest-Ic_2nd");
    EXPECT_EQ(grid.GetText(2, 13), "Diff(Current)");
    EXPECT_EQ(grid.GetText(2, 16), "Rest(Current)");

    // Phase A carries the fault, with a second harmonic; B and C have none.
    const double fund = channels[12]->GetCursorValue(1).m_dInst;
    const double second = channels[18]->GetCursorValue(1).m_dInst;
    ASSERT_GT(fund, 1.0);
    ASSERT_GT(second, 0.0);
    EXPECT_EQ(grid.GetText(18, 1), Format("%.2f %%", second / fund * 100));
    EXPECT_EQ(grid.GetText(18, 2), "0.00 %");
    EXPECT_EQ(grid.GetText(18, 3), "0.00 %");

    // Distances of row 1's cursors at 1920 Hz, 1000 / 1920 ms per sample.
    const double ms = 1000.0 / 1920;
    EXPECT_EQ(grid.GetText(16, 1), Format("%.2f", (inFault - record->m_nTriggerSample) * ms));
    EXPECT_EQ(grid.GetText(16, 3), Format("%.2f", (inFault - record->m_nTriggerSample / 2) * ms));
}

// Follows two calculated rows from placeholder to finished values. They are added, shown as
// pending, filled, refreshed for each cursor and finally switched to primary values. The model's
// answers serve as the reference, so the test depends on the generator's output as well as on the
// grid.
TEST(AnalogValueGrid, CalculatedRowsFollowTheChannelsWithTheModelsValuesAndTheirDifference)
{
    CTempDir dir;
    const GeneratedModel model = GenerateModel(dir, "--frequency 50 --rate 4000 --fault AG --duration 0.4");
    ASSERT_EQ(model.run.status, 0) << model.run.err;
    const nlohmann::json& answers = model.answers;
    CComtradeAssay record;
    ASSERT_EQ(record.Load(model.cfg), 0);
    const CPowerSystem system = CPhaseSetFinder::Find(record);
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(record, system, "V1,I0", why)) << why;
    const int prefault = answers["prefault"]["sample"].get<int>();
    const int fault = answers["fault"]["sample"].get<int>();
    record.ForEachObject(EGroupFilter::Channels, [&](CObjGroup&, CObj& object) {
        // Cursor 1 stands before the fault and cursor 2 in it, so the Cursor2-Cursor1 column shows
        // how much the fault changed each calculated value.
        object.SetCursorSample(1, prefault);
        object.SetCursorSample(2, fault);
    });
    EvaluateCursors(record);
    CGridContent grid;
    CAnalogValueGrid(grid).BuildGrid(record);
    // Seven channels, then the two rows; the cursors' blocks span them all.
    ASSERT_EQ(CAnalogValueGrid::FirstCalculatedRow(record), 8);
    ASSERT_EQ(grid.GetMaxRows(), 9);
    EXPECT_EQ(SpanAt(grid, 1, 1), std::make_pair(1, 9));
    EXPECT_EQ(SpanAt(grid, 8, 1), std::make_pair(1, 9));
    EXPECT_EQ(grid.GetText(2, 8), "Calculated");
    EXPECT_EQ(SpanAt(grid, 9, 8), std::make_pair(1, 2));
    // The strict size comparison demands some text in front of the ending, so a bare :V1 would not
    // pass.
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() > end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    EXPECT_TRUE(endsWith(grid.GetText(3, 8), ":V1")) << grid.GetText(3, 8);
    EXPECT_TRUE(endsWith(grid.GetText(10, 9), ":I0")) << grid.GetText(10, 9);
    // Calculated row index 1 is I0, the second name in the list, which stands in grid row 9.
    EXPECT_EQ(grid.GetForeColor(3, 9), CCalculatedRows::Rows(record)[1]->GetColor());
    // The values are still being computed.
    for (const int col : {6, 13, 16})
        EXPECT_EQ(grid.GetText(col, 8), "…") << col;

    // Filling works on the record alone. The grid keeps its placeholders until the refreshes
    // below, and both are needed because each writes only its own cursor's values.
    ASSERT_TRUE(CCalculatedRows::FillAll(record, system));
    CAnalogValueGrid values(grid);
    values.UpdateCursorColumns(record, 1);
    values.UpdateCursorColumns(record, 2);
    // "63.21 V": the number and the unit with its prefix.
    const auto expectText = [&grid](int col, int row, double expected, const std::string& unit) {
        const std::string text = grid.GetText(col, row);
        const size_t space = text.find(' ');
        ASSERT_NE(space, std::string::npos) << text;
        EXPECT_EQ(text.substr(space + 1), unit) << text;
        EXPECT_NEAR(std::stod(text.substr(0, space)), expected, 0.005 * std::fabs(expected)) << text;
    };
    // The model's primary answers over 132000/110 V and 1000/1 A.
    const double before = answers["prefault"]["voltage"]["positive"][0].get<double>() / 1200.0;
    const double during = answers["fault"]["voltage"]["positive"][0].get<double>() / 1200.0;
    expectText(6, 8, before, "V");
    expectText(13, 8, during, "V");
    expectText(16, 8, during - before, "V");
    // No factor is needed here: the 1000/1 ratio divides the primary amperes by 1000 and the m
    // prefix multiplies by 1000 again. A primary 500 A reads 500 mA.
    expectText(13, 9, answers["fault"]["current"]["zero"][0].get<double>(), "mA");
    EXPECT_EQ(grid.GetText(15, 8), "Cursor2-Cursor1");
    // The channels' own rows and the cursors' distances are as without the rows.
    EXPECT_EQ(grid.GetText(3, 7), record.AnalogChannels()[6]->GetName());
    // At 4000 samples per second one sample lasts 0.25 ms. The larger index comes first in the
    // subtraction, because the cell shows a distance without a sign.
    EXPECT_EQ(grid.GetText(16, 1), Format("%.2f", (record.m_nTriggerSample > prefault ? record.m_nTriggerSample - prefault
                                                                                   : prefault - record.m_nTriggerSample) * 0.25));
    // And on the primary side.
    record.SetShowPrimaryAll(true);
    values.UpdateCursorColumns(record, 2);
    // Back on the primary side the value is multiplied by 1200 and then shown in kV, which leaves
    // a factor of 1.2: 50 V would read 60 kV.
    expectText(13, 8, during * 1.2, "kV");
}
