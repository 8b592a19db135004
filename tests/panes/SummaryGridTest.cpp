// The Summary pane's grid on records of the two-source model: the expected times and states are those
// the generator states beside each record, not the grid's own texts.
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"

#include "panes/GridContent.h"
#include "panes/SummaryGrid.h"
#include "power/DisturbanceSummary.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// Checks the grid's rows against the sample numbers and states in the generator's answers. Each
// test builds one CModelGrid, which generates and loads a record, finds its power system,
// summarises the disturbance and fills the grid in one go. The tests then find a row by its text
// in column 1 and read the value from column 2 and the sample number from column 3. The findings
// come first and the events last, and only an event row has a position in the record.
constexpr double kSamplesPerMs = 4.0;  // 4000 Hz

// The grid is declared before the summary that is built on it, so the summary is destroyed first.
// Keep that order.
struct CModelGrid {
    CTempDir dir;
    Json answers;
    CComtradeAssay record;
    CGridContent grid;
    std::optional<CSummaryGrid> summary;

    explicit CModelGrid(const std::string& options)
    {
        // The rate given here has to agree with kSamplesPerMs, or the tolerances in milliseconds
        // no longer fit the record.
        const GeneratedModel model = GenerateModel(dir, "--frequency 50 --rate 4000 " + options);
        // A constructor can't use the fatal ASSERT macros, so a failed generator run or load is
        // reported and the rest still executes.
        EXPECT_EQ(model.run.status, 0) << model.run.err;
        answers = model.answers;
        EXPECT_EQ(record.Load(model.cfg), 0);
        const CPowerSystem system = CPhaseSetFinder::Find(record);
        summary.emplace(grid);
        summary->Fill(CDisturbanceSummary(record, system).Summarise());
    }
    // The name must be one of the generator's keys: the lookup is on a const Json, which can't add
    // a missing one.
    int Time(const char* name) const { return answers["times"][name].get<int>(); }
    // The first row whose item is the text, or -1.
    int RowOf(const std::string& item) const
    {
        for (int row = 1; row <= grid.GetMaxRows(); ++row)
            if (grid.GetText(1, row) == item)
                return row;
        return -1;
    }
    // atoi gives 0 for a cell without a number, so an empty sample cell reads as sample 0.
    int SampleIn(int row) const { return std::atoi(grid.GetText(3, row).c_str()); }
};

struct SEventWant {
    std::string channel;
    int state;
    int sample;
};

}  // namespace

TEST(SummaryGrid, FaultsShowTheModelsInceptionTypeClearingAndEveryEventWithItsPosition)
{
    struct SCase {
        const char* options;
        const char* type;
        bool reclosed;
    };
    const SCase cases[] = {{"--fault AG --dc-offset --reclose 300", "AG", true},
                           {"--fault BC --resistance 5 --place 0.8", "BC", false},
                           {"--fault CAG --dc-offset --resistance 2", "CAG", false}};
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.options);
        const CModelGrid m(c.options);
        const int inception = m.RowOf("Inception");
        ASSERT_GT(inception, 0);
        EXPECT_LE(std::abs(m.SampleIn(inception) - m.Time("faultSample")), kSamplesPerMs);  // within 1 ms
        const int type = m.RowOf("Fault type");
        ASSERT_GT(type, 0);
        EXPECT_EQ(m.grid.GetText(2, type), c.type);
        const int clearing = m.RowOf("Clearing");
        ASSERT_GT(clearing, 0);
        // Ten milliseconds are 40 samples, half a cycle at 50 Hz, a wider margin than the 4
        // samples allowed for the inception.
        EXPECT_LE(std::abs(m.SampleIn(clearing) - m.Time("clearedSample")), 10 * kSamplesPerMs);
        EXPECT_EQ(m.RowOf("Reclosing CB 52a") > 0, c.reclosed);
        const int trip = m.RowOf("Trip");
        ASSERT_GT(trip, 0);
        EXPECT_EQ(m.SampleIn(trip), m.Time("tripSample"));

        std::vector<SEventWant> want = {{"TRIP", 1, m.Time("tripSample")},
                                        {"CB 52a", 0, m.Time("openSample")},
                                        {"TRIP", 0, m.Time("tripResetSample")}};
        if (c.reclosed)
            want.push_back({"CB 52a", 1, m.Time("recloseSample")});
        // The events are expected in the order of time, while the list above is put together by
        // channel and by case.
        std::sort(want.begin(), want.end(),
                  [](const SEventWant& a, const SEventWant& b) { return a.sample < b.sample; });
        const std::optional<int> first = m.summary->FirstEventRow();
        ASSERT_TRUE(first);
        // The last event must also be the grid's last row: with the first event in row 20 and four
        // events, the grid ends at row 23. A missing or additional event shows here.
        EXPECT_EQ(m.grid.GetMaxRows(), *first + static_cast<int>(want.size()) - 1);
        // The title stands two rows above the first event; the row between them is the one tested
        // below as a heading.
        EXPECT_EQ(m.grid.GetText(1, *first - 2), CSummaryGrid::kEventsTitle);
        for (size_t k = 0; k < want.size(); ++k) {
            const int row = *first + static_cast<int>(k);
            EXPECT_EQ(m.grid.GetText(1, row), want[k].channel) << k;
            EXPECT_EQ(m.grid.GetText(2, row), std::to_string(want[k].state)) << k;
            EXPECT_EQ(m.SampleIn(row), want[k].sample) << k;
            // A position counts places in the record's timeline and isn't the sample number, hence
            // the conversion through FindFirst.
            EXPECT_EQ(m.summary->EventPosition(row), m.record.Timeline().FindFirst(want[k].sample)) << k;
        }
        // Neither a finding nor a heading is an event.
        EXPECT_FALSE(m.summary->EventPosition(inception));
        EXPECT_FALSE(m.summary->EventPosition(*first - 1));
        EXPECT_FALSE(m.summary->EventPosition(*first + static_cast<int>(want.size())));
    }
}

TEST(SummaryGrid, ARecordWithoutAFaultSaysSoAndInventsNoInception)
{
    const CModelGrid m("--fault none");
    EXPECT_EQ(m.RowOf("Inception"), -1);
    EXPECT_EQ(m.RowOf("Clearing"), -1);
    const int note = m.RowOf("Note");
    ASSERT_GT(note, 0);
    EXPECT_EQ(m.grid.GetText(2, note), CDisturbanceSummary::kNoFault);
    const int type = m.RowOf("Fault type");
    ASSERT_GT(type, 0);
    EXPECT_EQ(m.grid.GetText(2, type), "none");
}

TEST(SummaryGrid, CopyGivesEveryRowTabSeparatedHeadingFirst)
{
    const CModelGrid m("--fault AB");
    const std::string text = m.summary->CopyText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "Item\tValue\tSample\tms from trigger\tms from inception\tRemark");
    // One line end for each row and one for the heading, so 20 rows give 21.
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '\n')), m.grid.GetMaxRows() + 1);
}
