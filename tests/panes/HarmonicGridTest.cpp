/*
 * Checks the texts, colours, spans and counts that the two harmonic grids write into in-memory
 * sheets, with no window involved. A test prepares a record from preset channels or the generator,
 * has its cursors evaluated, builds both grids and reads the sheets back. Order matters: the grids
 * show values that are already evaluated, so evaluation must come before each build or fill. In
 * both sheets row 0 holds the headings, columns 1 and 2 the group and channel names, and harmonic
 * n stands in column n + 2. The sheets also log text writes and layout calls, which lets the
 * refresh tests tell a rewritten text from a change of layout.
 */
#include "cli/RecordGenerator.h"
#include "diagram/ObjectKind.h"
#include "panes/AnalogValueGrid.h"
#include "panes/GridContent.h"
#include "panes/HarmonicListGrid.h"
#include "panes/HarmonicValGrid.h"
#include "panes/PaneRecord.h"
#include "platform/Format.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both grids of one record, each on its own sheet.
struct CHarmonicGrids {
    // The sheets are declared before the grids because members are constructed in declaration
    // order and each grid is given its sheet at construction.
    CGridContent m_percentSheet;
    CGridContent m_valSheet;
    CHarmonicListGrid m_percent{m_percentSheet};
    CHarmonicValGrid m_val{m_valSheet};

    void Build(CComtradeAssay& record)
    {
        // The grids do not evaluate the channels, so without this step they would show whatever
        // values an earlier evaluation left.
        EvaluateCursors(record);
        m_percent.BuildGrid(record);
        m_val.BuildGrid(record);
    }
    // Refreshes the values of grids that Build has already laid out; the counts, headings and
    // spans stay as they are.
    void Fill(CComtradeAssay& record)
    {
        EvaluateCursors(record);
        m_percent.FillValues(record);
        m_val.FillValues(record);
    }
    void ClearWrites()
    {
        m_percentSheet.ClearWrites();
        m_valSheet.ClearWrites();
    }
};

// Starts at row 1 to leave out the heading, and keeps empty rows as "", so the result has as many
// entries as the grid has rows.
std::vector<std::string> Column(const CGridContent& grid, int col)
{
    std::vector<std::string> out;
    for (int row = 1; row <= grid.GetMaxRows(); ++row)
        out.push_back(grid.GetText(col, row));
    return out;
}

// The sheet logs a text write even when the cell lies outside its counts, so this finds writes
// below the last row that GetText alone would hide. The result is 0 both when nothing was written
// and when only the heading row was.
int LastWrittenRow(const CGridContent& grid)
{
    int last = 0;
    for (const CGridContent::CWrite& write : grid.GetWrites())
        last = std::max(last, write.m_nRow);
    return last;
}

}  // namespace

// The column count follows the record's highest harmonic, capped at 15: a maximum of 3 gives 5
// columns with "3rd" in column 5, 0 leaves just the two name columns, and 20 gives 17 columns like
// 15 does.
TEST(HarmonicGrid, HeadingsOfTheHarmonicColumns)
{
    const std::vector<std::string> all = {"1st", "2nd",  "3rd",  "4th",  "5th",  "6th",  "7th", "8th",
                                          "9th", "10th", "11th", "12th", "13th", "14th", "15th"};
    struct Case {
        int maxHarmonic;
        int shown;
    };
    // The record never asks for more than 15.
    const Case cases[] = {{15, 15}, {3, 3}, {1, 1}, {0, 0}, {20, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.maxHarmonic);
        auto record = PresetRecord(2);
        record->m_nMaxHarmonic = c.maxHarmonic;
        CHarmonicGrids grids;
        grids.Build(*record);
        for (const CGridContent* grid : {&grids.m_percentSheet, &grids.m_valSheet}) {
            ASSERT_EQ(grid->GetMaxCols(), c.shown + 2);
            EXPECT_EQ(grid->GetText(1, 0), "Group ID");
            EXPECT_EQ(grid->GetText(2, 0), "Channel ID");
            for (int n = 1; n <= c.shown; ++n)
                EXPECT_EQ(grid->GetText(n + 2, 0), all[n - 1]) << n;
        }
        // Only the magnitude grid sets the harmonic columns' width.
        for (int n = 1; n <= c.shown; ++n) {
            EXPECT_EQ(grids.m_valSheet.GetColWidth(n + 2), 13.0) << n;
            EXPECT_FALSE(grids.m_percentSheet.GetColWidth(n + 2).has_value()) << n;
        }
    }
    // These go past the 15 columns to check the suffix rule itself: 21 follows its last digit,
    // while 112 ends in 12 and takes "th" although its last digit is 2.
    EXPECT_EQ(CHarmonicGrid::HarmonicHeading(21), "21st");
    EXPECT_EQ(CHarmonicGrid::HarmonicHeading(112), "112th");
}

// Rows are handed out only to channels of shown groups, so the channels after the frequency one
// move up: P1 takes row 3, not 4. Neighbouring channels of one group share a span and only its
// first row carries the group name.
TEST(HarmonicGrid, VoltageCurrentAndOtherGroupsAreShownFrequencyIsNot)
{
    CComtradeAssay record;
    record.m_nMaxHarmonic = 3;
    AddTriggerGroup(record);
    // The pointers are used after more channels have been added, so the record must keep its
    // channels at fixed addresses.
    CPresetChannel* va = &AddChannel(record, kKindVoltage, "V(Voltage)", "V-A");
    AddChannel(record, kKindVoltage, "V(Voltage)", "V-B");
    CPresetChannel* freq = &AddChannel(record, kKindFrequency, "F(Frequency)", "F-1");
    AddChannel(record, kKindOther, "", "P1");
    AddChannel(record, kKindOther, "", "P2");
    CPresetChannel* ia = &AddChannel(record, kKindCurrent, "I(Current)", "I-A");
    AddDigitalGroup(record);
    for (CPresetChannel* ch : {va, freq, ia})
        ch->At(1).m_arrPercent = {1, 2};

    CHarmonicGrids grids;
    grids.Build(record);
    const std::vector<std::string> names = {"V-A", "V-B", "P1", "P2", "I-A", ""};
    const std::vector<std::string> groups = {"V(Voltage)", "", "", "", "I(Current)", ""};
    for (CGridContent* grid : {&grids.m_percentSheet, &grids.m_valSheet}) {
        // The frequency channel still counts as an analog channel: the last row stays empty.
        ASSERT_EQ(grid->GetMaxRows(), 6);
        EXPECT_EQ(Column(*grid, 2), names);
        EXPECT_EQ(Column(*grid, 1), groups);
        ASSERT_NE(grid->FindSpan(1, 1), nullptr);
        EXPECT_EQ(grid->FindSpan(1, 1)->m_nRows, 2);
        // P1 and P2 have an empty group name and are still joined as one group, whereas I-A in row
        // 5 is alone and gets no span.
        ASSERT_NE(grid->FindSpan(1, 3), nullptr);
        EXPECT_EQ(grid->FindSpan(1, 3)->m_nRows, 2);
        EXPECT_EQ(grid->FindSpan(1, 5), nullptr);
        for (int row = 1; row <= 5; ++row) {
            EXPECT_TRUE(grid->GetForeColor(2, row).has_value()) << row;
            EXPECT_EQ(grid->GetBackColor(2, row), RGB(255, 255, 255)) << row;
        }
        EXPECT_EQ(grid->GetForeColor(2, 1), va->GetColor());
    }
    // The first harmonic is the reference and reads "100" in each shown row, even for V-B, P1 and
    // P2, which have no percentages set here.
    EXPECT_EQ(Column(grids.m_percentSheet, 3), (std::vector<std::string>{"100", "100", "100", "100", "100", ""}));
    // The percent list begins at the second harmonic, so its element 0 belongs in column 4 and its
    // element 1 in column 5.
    EXPECT_EQ(grids.m_percentSheet.GetText(4, 1), "1.00");
    EXPECT_EQ(grids.m_percentSheet.GetText(5, 5), "2.00");
    EXPECT_EQ(freq->m_nEvaluations[0], 1);  // the caller's evaluation alone: the grids only read
}

// Percentages start at column 4 and magnitudes at column 3, so three percentages and four
// magnitudes both end at column 6.
TEST(HarmonicGrid, CellFormatsAndCellsWithoutValues)
{
    auto record = PresetRecord(3);
    record->m_nMaxHarmonic = 4;
    CPresetChannel& full = static_cast<CPresetChannel&>(*record->AnalogChannels()[0]);
    CPresetChannel& frequencyType = static_cast<CPresetChannel&>(*record->AnalogChannels()[1]);
    // The third channel has no harmonic values at all.
    full.SetUnit("kV");
    full.At(1).m_arrPercent = {12.346, 0, 99.999};
    full.At(1).m_arrMag = {1.23456789, 0.5, 0, 1e-5};
    // These phases sit on rounding edges. They are printed without being wrapped into a range
    // first, so 359.96 reads 360.0 rather than 0.0, and -0.04 keeps its sign as -0.0.
    full.At(1).m_arrPhase = {359.96, -0.04, 180, -179.96};
    // A frequency-type channel in a shown group has only its "100".
    frequencyType.SetType(kKindFrequency);
    // The channel receives the same full lists as the first one, so its blank cells can come only
    // from its type, not from missing values.
    frequencyType.At(1) = full.At(1);
    frequencyType.SetUnit("Hz");

    CHarmonicGrids grids;
    grids.Build(*record);
    const CGridContent& pct = grids.m_percentSheet;
    const CGridContent& val = grids.m_valSheet;
    EXPECT_EQ(pct.GetText(3, 1), "100");
    EXPECT_EQ(pct.GetText(4, 1), "12.35");
    EXPECT_EQ(pct.GetText(5, 1), "0.00");
    EXPECT_EQ(pct.GetText(6, 1), "100.00");
    EXPECT_EQ(val.GetText(3, 1), "1.2346 kV ∠ 360.0 °");
    EXPECT_EQ(val.GetText(4, 1), "0.5000 kV ∠ -0.0 °");
    EXPECT_EQ(val.GetText(5, 1), "0.0000 kV ∠ 180.0 °");
    EXPECT_EQ(val.GetText(6, 1), "0.0000 kV ∠ -180.0 °");
    for (int col = 3; col <= 6; ++col) {
        EXPECT_EQ(pct.GetText(col, 2), col == 3 ? "100" : "") << col;
        EXPECT_EQ(val.GetText(col, 2), "") << col;
        EXPECT_EQ(pct.GetText(col, 3), col == 3 ? "100" : "") << col;
        EXPECT_EQ(val.GetText(col, 3), "") << col;
    }

    // Shorter lists rewrite what they have; the other cells keep their texts, and an empty list keeps all.
    full.At(1).m_arrPercent = {50};
    // A magnitude needs a phase to be shown. With two magnitudes and one phase only column 3 is
    // rewritten, and column 4 keeps 0.5000 from the build instead of taking the 3.
    full.At(1).m_arrMag = {2, 3};
    full.At(1).m_arrPhase = {10};
    grids.Fill(*record);
    EXPECT_EQ(pct.GetText(4, 1), "50.00");
    EXPECT_EQ(pct.GetText(5, 1), "0.00");
    EXPECT_EQ(pct.GetText(6, 1), "100.00");
    EXPECT_EQ(val.GetText(3, 1), "2.0000 kV ∠ 10.0 °");
    EXPECT_EQ(val.GetText(4, 1), "0.5000 kV ∠ -0.0 °");
    full.At(1) = CPresetChannel::CValues();
    grids.Fill(*record);
    EXPECT_EQ(pct.GetText(3, 1), "100");
    EXPECT_EQ(pct.GetText(4, 1), "50.00");
    EXPECT_EQ(val.GetText(3, 1), "2.0000 kV ∠ 10.0 °");
}

// For the relay stations both grids stop at 12 rows, but they choose them differently: the percent
// grid passes over the Diff and Rest groups, while the magnitude grid takes the first 12 channels
// in record order. The station name must match exactly; with a trailing blank the record is
// treated as an ordinary one and all 21 channels appear.
TEST(HarmonicGrid, RelayModelRecordShowsTwelveChannels)
{
    struct Case {
        const char* what;
        const char* station;
        bool relayGroupsFirst;
        int percentRows;
        std::vector<std::string> percentFirst;  // channel names of rows 1, 12 and the last row
        std::vector<std::string> valFirst;
    };
    const Case cases[] = {
        {"relay groups last", "M-ARC R7100", false, 12, {"I1-A", "I3-B", "I3-B"}, {"I1-A", "I3-B", "I3-B"}},
        {"relay groups first", "M-ARC R7400", true, 12, {"I1-A", "I3-B", "I3-B"}, {"Diff-Ia", "I1-C", "I1-C"}},
        {"another station",
         "M-ARC R7400 ",
         false,
         21,
         {"I1-A", "I3-B", "Rest-Ic_2nd"},
         {"I1-A", "I3-B", "Rest-Ic_2nd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CComtradeAssay record;
        record.m_strStationName = c.station;
        record.m_nMaxHarmonic = 2;
        AddTriggerGroup(record);
        auto addRelay = [&record] {
            for (const char* name : {"Diff-Ia", "Diff-Ib", "Diff-Ic"})
                AddChannel(record, kKindCurrent, "Diff(Current)", name);
            for (const char* name : {"Rest-Ia", "Rest-Ib", "Rest-Ic", "Rest-Ia_2nd", "Rest-Ib_2nd", "Rest-Ic_2nd"})
                AddChannel(record, kKindCurrent, "Rest(Current)", name);
        };
        if (c.relayGroupsFirst)
            addRelay();
        // Groups of five: I1, I2 and two channels of I3.
        for (int k = 0; k < 12; ++k) {
            // Integer division forms the groups: k = 4 gives I1-E, k = 5 gives I2-A and the last
            // one, k = 11, gives I3-B.
            const std::string group = "I" + std::to_string(k / 5 + 1);
            AddChannel(record, kKindCurrent, group + "(Current)", group + "-" + "ABCDE"[k % 5]);
        }
        if (!c.relayGroupsFirst)
            addRelay();
        // The 12 phase channels and the 9 Diff and Rest channels, more than the 12 rows of a relay
        // grid.
        ASSERT_EQ(record.m_nAnalogCh, 21);
        for (CAnalogObj* ch : record.AnalogChannels()) {
            static_cast<CPresetChannel&>(*ch).At(1).m_arrMag = {1, 0.1};
            static_cast<CPresetChannel&>(*ch).At(1).m_arrPhase = {0, 90};
        }

        CHarmonicGrids grids;
        grids.Build(record);
        const CGridContent& pct = grids.m_percentSheet;
        const CGridContent& val = grids.m_valSheet;
        ASSERT_EQ(pct.GetMaxRows(), c.percentRows);
        ASSERT_EQ(val.GetMaxRows(), c.percentRows == 12 ? 12 : 21);
        EXPECT_EQ(pct.GetText(2, 1), c.percentFirst[0]);
        EXPECT_EQ(pct.GetText(2, 12), c.percentFirst[1]);
        EXPECT_EQ(pct.GetText(2, pct.GetMaxRows()), c.percentFirst[2]);
        EXPECT_EQ(val.GetText(2, 1), c.valFirst[0]);
        EXPECT_EQ(val.GetText(2, 12), c.valFirst[1]);
        EXPECT_EQ(val.GetText(2, val.GetMaxRows()), c.valFirst[2]);
        for (int row = 1; row <= pct.GetMaxRows(); ++row)
            EXPECT_EQ(pct.GetText(3, row), "100") << row;
        // A group that runs past the last row is joined only down to it.
        if (c.relayGroupsFirst) {
            ASSERT_NE(val.FindSpan(1, 10), nullptr);
            // Three Diff and six Rest channels fill rows 1 to 9, so I1 starts at row 10 and only
            // three of its five channels fit.
            EXPECT_EQ(val.FindSpan(1, 10)->m_nRows, 3);
            EXPECT_EQ(val.GetText(1, 10), "I1(Current)");
            EXPECT_EQ(val.GetText(1, 4), "Rest(Current)");
        }
        // Nothing is written below the grid's rows, at the build or at a refresh.
        EXPECT_LE(LastWrittenRow(pct), pct.GetMaxRows());
        EXPECT_LE(LastWrittenRow(val), val.GetMaxRows());
        // Clearing the log separates the refresh from the build, so the equalities below show that
        // the refresh itself reaches the last row and goes no further.
        grids.ClearWrites();
        grids.Fill(record);
        EXPECT_EQ(LastWrittenRow(pct), pct.GetMaxRows());
        EXPECT_EQ(LastWrittenRow(val), val.GetMaxRows());
    }
}

// With nothing but Diff and Rest channels the percent grid has no rows to show. It then leaves the
// sheet's counts and the two name headings alone, so the sheet is given counts beforehand to make
// that visible.
TEST(HarmonicGrid, RelayPercentGridWithoutRowsKeepsItsCounts)
{
    auto record = PresetRecord(0, "M-ARC R7100");
    for (const char* name : {"Diff-Ia", "Diff-Ib", "Diff-Ic"})
        AddChannel(*record, kKindCurrent, "Diff(Current)", name);
    for (const char* name : {"Rest-Ia", "Rest-Ib", "Rest-Ic", "Rest-Ia_2nd", "Rest-Ib_2nd", "Rest-Ic_2nd"})
        AddChannel(*record, kKindCurrent, "Rest(Current)", name);
    CGridContent sheet;
    sheet.SetMaxRows(4);
    sheet.SetMaxCols(5);
    sheet.ClearWrites();
    EvaluateCursors(*record);
    CHarmonicListGrid(sheet).BuildGrid(*record);
    EXPECT_EQ(sheet.GetMaxRows(), 4);
    EXPECT_EQ(sheet.GetMaxCols(), 5);
    EXPECT_EQ(sheet.GetText(1, 0), "");
    EXPECT_EQ(sheet.GetText(2, 0), "");
    // The harmonic headings still go where the grid has columns.
    EXPECT_EQ(sheet.GetText(3, 0), "1st");
    EXPECT_EQ(sheet.GetText(5, 0), "3rd");
    // Only the heading row may have been written; a data row here would mean that a left-out
    // channel got through.
    EXPECT_LE(LastWrittenRow(sheet), 0);
}

// The two cursors hold different values in every list, so a grid that read the wrong one would
// show 77.00 or 9.0000 instead of 10.00 or 5.0000.
TEST(HarmonicGrid, ValuesAreThoseOfCursorOneWhicheverCursorMoved)
{
    auto record = PresetRecord(4);
    record->m_nMaxHarmonic = 3;
    const std::vector<CAnalogObj*> channels = record->AnalogChannels();
    for (CAnalogObj* object : channels) {
        auto& ch = static_cast<CPresetChannel&>(*object);
        ch.SetUnit("A");
        ch.At(1).m_arrPercent = {10, 20};
        ch.At(1).m_arrMag = {5, 0.5, 1};
        ch.At(1).m_arrPhase = {30, 60, 90};
        ch.At(2).m_arrPercent = {77, 88};
        ch.At(2).m_arrMag = {9, 9, 9};
        ch.At(2).m_arrPhase = {1, 2, 3};
    }
    // The value grid's build leaves the channels at cursor 2; the harmonic grids evaluate cursor 1 themselves.
    CGridContent valueSheet;
    EvaluateCursors(*record);
    CAnalogValueGrid(valueSheet).BuildGrid(*record);
    CHarmonicGrids grids;
    grids.Build(*record);
    for (int row = 1; row <= 4; ++row) {
        EXPECT_EQ(grids.m_percentSheet.GetText(4, row), "10.00") << row;
        EXPECT_EQ(grids.m_percentSheet.GetText(5, row), "20.00") << row;
        EXPECT_EQ(grids.m_valSheet.GetText(3, row), "5.0000 A ∠ 30.0 °") << row;
        EXPECT_EQ(grids.m_valSheet.GetText(5, row), "1.0000 A ∠ 90.0 °") << row;
    }

    // Cursor 2 moves; a refresh of the harmonic grids then changes no text and nothing of the layout.
    for (CAnalogObj* ch : channels) {
        // Evaluating cursor 2 last puts the channels in the state a drag of that cursor leaves,
        // before the refresh is tried.
        static_cast<CPresetChannel&>(*ch).At(2).m_arrMag = {4, 4, 4};
        ch->SetCursorSample(2, 900);
        ch->UpdateCursorValues(2);
    }
    grids.ClearWrites();
    grids.Fill(*record);
    for (const CGridContent* grid : {&grids.m_percentSheet, &grids.m_valSheet}) {
        // Without this check the loop below would also pass for a refresh that wrote nothing at
        // all.
        EXPECT_FALSE(grid->GetWrites().empty());
        EXPECT_EQ(grid->GetLayoutCalls(), 0);
        for (const CGridContent::CWrite& write : grid->GetWrites())
            EXPECT_FALSE(write.m_bChanged) << write.m_nCol << "," << write.m_nRow;
    }
}

// Compares the grids with values computed from generated samples rather than preset lists. Row r
// is compared with channel r - 1, which holds only because this record's first 12 channels are the
// ones both grids show.
TEST(HarmonicGrid, GeneratedRelayRecordAgreesWithItsChannels)
{
    CGenerateSettings settings;
    settings.m_nDigital = 2;
    settings.m_dDuration = 0.3;
    settings.m_bRelayLayout = true;
    settings.m_nAnalog = CRecordGenerator::kRelayAnalog;
    settings.m_strStation = "M-ARC R7400";
    CTempDir dir;
    auto record = LoadGenerated(settings, dir);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->m_nMaxHarmonic, 15);
    const std::vector<CAnalogObj*> channels = record->AnalogChannels();
    // Three cycles after the trigger, so that cursor 1 reads the faulted waveform.
    const int inFault = record->m_nTriggerSample + 3 * record->m_nSamplesPerCycle;
    for (CAnalogObj* ch : channels)
        ch->SetCursorSample(1, inFault);

    CHarmonicGrids grids;
    grids.Build(*record);
    for (const CGridContent* grid : {&grids.m_percentSheet, &grids.m_valSheet}) {
        ASSERT_EQ(grid->GetMaxRows(), 12);
        ASSERT_EQ(grid->GetMaxCols(), 17);
        EXPECT_EQ(grid->GetText(2, 12), "VA-2");
        EXPECT_EQ(grid->GetText(1, 12), "VA(Voltage)");
    }
    for (int row = 1; row <= 12; ++row) {
        CAnalogObj& ch = *channels[row - 1];
        // Puts the channel at cursor 1 again before its lists are read, since the build evaluated
        // the cursors on its own account.
        ch.UpdateCursorValues(1);
        // One entry fewer than the magnitudes, because the percentages leave out the first
        // harmonic; hence the index n - 2 below against n - 1 for magnitudes and phases.
        ASSERT_EQ(ch.GetCursorValue(1).m_arrPercent.GetSize(), 14) << row;
        ASSERT_EQ(ch.GetCursorValue(1).m_arrMag.GetSize(), 15) << row;
        for (int n = 2; n <= 15; ++n)
            EXPECT_EQ(grids.m_percentSheet.GetText(n + 2, row),
                      Format("%0.2f", ch.GetCursorValue(1).m_arrPercent[n - 2]));
        for (int n = 1; n <= 15; ++n)
            EXPECT_EQ(grids.m_valSheet.GetText(n + 2, row),
                      Format("%0.4f %s ∠ %0.1f °", ch.GetCursorValue(1).m_arrMag[n - 1], ch.GetUnit().c_str(),
                             ch.GetCursorValue(1).m_arrPhase[n - 1]));
    }
    // The faulted phase current carries its third harmonic.
    EXPECT_GT(channels[0]->GetCursorValue(1).m_arrPercent[1], 3.0);
}

// A refresh leaves cells alone when a channel's lists get shorter, so old texts could linger
// during a drag. Comparing the stepped sheets with freshly built ones shows that none do here.
TEST(HarmonicGrid, RefreshOfAWideRecordMatchesAFreshBuild)
{
    CGenerateSettings settings;
    settings.m_nAnalog = 64;
    settings.m_nDigital = 16;
    settings.m_dDuration = 0.5;
    CTempDir dir;
    auto record = LoadGenerated(settings, dir);
    ASSERT_NE(record, nullptr);
    const std::vector<CAnalogObj*> channels = record->AnalogChannels();
    // Sets the position and evaluates at once, as the fills that follow read the evaluated values.
    auto moveCursor1 = [&channels](int sample) {
        for (CAnalogObj* ch : channels) {
            ch->SetCursorSample(1, sample);
            ch->UpdateCursorValues(1);
        }
    };
    for (CAnalogObj* ch : channels)
        ch->SetCursorSample(2, 200);
    moveCursor1(100);
    CGridContent valueSheet;
    CAnalogValueGrid values(valueSheet);
    EvaluateCursors(*record);
    values.BuildGrid(*record);
    CHarmonicGrids grids;
    grids.Build(*record);

    // Drag steps across the trigger: texts only.
    valueSheet.ClearWrites();
    grids.ClearWrites();
    // Forty steps, from 20 samples before the trigger to 19 after it; the fresh build below must
    // therefore use trigger + 19.
    for (int sample = record->m_nTriggerSample - 20; sample < record->m_nTriggerSample + 20; ++sample) {
        moveCursor1(sample);
        values.UpdateCursorColumns(*record, 1);
        grids.Fill(*record);
    }
    EXPECT_EQ(valueSheet.GetLayoutCalls(), 0);
    EXPECT_EQ(grids.m_percentSheet.GetLayoutCalls(), 0);
    EXPECT_EQ(grids.m_valSheet.GetLayoutCalls(), 0);

    // What the steps left is what a build at the last position shows.
    CGridContent freshValue;
    // Cursor 1 still stands at the last step's sample, so this build sees the same position as the
    // stepped grid.
    EvaluateCursors(*record);
    CAnalogValueGrid(freshValue).BuildGrid(*record);
    CHarmonicGrids fresh;
    moveCursor1(record->m_nTriggerSample + 19);
    fresh.Build(*record);
    // The loop below visits only the cells of the fresh sheet, so the equal sizes are what rules
    // out extra cells in the stepped one.
    EXPECT_EQ(freshValue.GetCells().size(), valueSheet.GetCells().size());
    // The cell key is (row, column) while GetText takes the column first, hence the swapped order.
    for (const auto& [key, cell] : freshValue.GetCells())
        EXPECT_EQ(valueSheet.GetText(key.second, key.first), cell.m_strText) << key.second << "," << key.first;
    for (const auto* pair : {&fresh.m_percentSheet, &fresh.m_valSheet}) {
        const CGridContent& stepped = pair == &fresh.m_percentSheet ? grids.m_percentSheet : grids.m_valSheet;
        EXPECT_EQ(pair->GetCells().size(), stepped.GetCells().size());
        for (const auto& [key, cell] : pair->GetCells())
            EXPECT_EQ(stepped.GetText(key.second, key.first), cell.m_strText) << key.second << "," << key.first;
    }
}
