/*
 * Exercises phase detection at three levels: a phase field by itself, a phase mark inside a
 * channel name, and whole records read from a corpus directory. The first two call CPhaseSetFinder
 * with literal strings; the third loads a record, passes it to Find and uses FoundSets to turn
 * channel indices into names that can be compared. Throughout, slots 0, 1 and 2 stand for phases
 * A, B and C, and 3 for neutral or earth.
 */
#include "model/AnalogObj.h"
#include "power/PhaseSetFinder.h"
#include "power/PowerSystem.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

TEST(PhaseSetFinder, PhaseFieldsInTheirForms)
{
    const struct {
        const char* field;
        int slot;
    } cases[] = {{"A", 0}, {"b", 1}, {" c ", 2}, {"L1", 0}, {"l2", 1}, {"L3", 2}, {"R", 0}, {"S", 1}, {"T", 2},
                 {"1", 0}, {"2", 1}, {"3", 2}, {"N", 3}, {"0", 3}, {"E", 3}, {"G", 3}, {"I1", 0}, {"V3", 2},
                 {"V4", 3}, {"phase: B", 1}};
    for (const auto& c : cases) {
        const std::optional<int> slot = CPhaseSetFinder::PhaseOfField(c.field);
        ASSERT_TRUE(slot.has_value()) << c.field;
        EXPECT_EQ(*slot, c.slot) << c.field;
    }
    // A pair such as AB names two phases, so it has no single slot and must give no value instead
    // of its first letter's slot.
    for (const char* none : {"", "AB", "CA", "X", "v", "deg"})
        EXPECT_FALSE(CPhaseSetFinder::PhaseOfField(none).has_value()) << none;
}

TEST(PhaseSetFinder, PhaseMarksInNames)
{
    // The stem is the name with its phase mark replaced by *, so IA and UA both leave *. In
    // LINE_A_IL2 the mark is IL2, not the earlier A: slot 1, stem LINE_A_*.
    const struct {
        const char* name;
        int slot;
        const char* stem;
    } cases[] = {
        {"IA", 0, "*"},           {"Ia", 0, "*"},          {"I_A", 0, "*"},        {"IL1", 0, "*"},
        {"UA", 0, "*"},           {"VA-1", 0, "*-1"},      {"Popular Vb-g", 1, "Popular *-g"},
        {"LINE_A_IL2", 1, "LINE_A_*"}, {"HV IT", 2, "HV *"}, {"F7-VC", 2, "F7-*"}, {"3I0", 3, "3*"},
        {"U | BusBar-1 | phase: C", 2, "U | BusBar-1 | *"}, {"SDIAREF", 0, "SD*REF"},
    };
    for (const auto& c : cases) {
        const auto mark = CPhaseSetFinder::PhaseOfName(c.name);
        ASSERT_TRUE(mark.has_value()) << c.name;
        EXPECT_EQ(mark->slot, c.slot) << c.name;
        EXPECT_EQ(mark->stem, c.stem) << c.name;
    }
    for (const char* none : {"TRIP", "Freq", "P", "dx"})
        EXPECT_FALSE(CPhaseSetFinder::PhaseOfName(none).has_value()) << none;
}

namespace {

struct CExpectedSet {
    const char* quantity;
    std::vector<std::string> phases;  // A, B, C[, N] channel names
};

std::vector<CExpectedSet> FoundSets(const CComtradeAssay& record, const CPowerSystem& system)
{
    std::vector<CExpectedSet> out;
    const auto channels = record.AnalogChannels();
    for (const CPhaseSet& set : system.m_arrSets) {
        CExpectedSet e{CPhaseSet::QuantityName(set.m_eQuantity), {}};
        // A negative index marks a slot without a channel. Skipping it closes the gap, so slots 0
        // and 2 alone would give two names with nothing to show that B is absent.
        for (const int k : set.m_arrChannel)
            if (k >= 0)
                e.phases.push_back(channels[static_cast<size_t>(k)]->GetName());
        out.push_back(e);
    }
    return out;
}

}  // namespace

// Real records: the sets as their configuration lines show them, read by eye.
TEST(PhaseSetFinder, FindsTheSetsOfRealRecords)
{
    const std::string corpus = CorpusDir();
    if (corpus.empty())
        GTEST_SKIP() << "no corpus";
    const struct {
        const char* path;
        std::vector<CExpectedSet> sets;
        size_t bays;
    } cases[] = {
        {"python-comtrade/sample_sub_char.cfg", {{"current", {"IA", "IB", "IC", "3I0"}}}, 0},
        {"relaylab/sample_ascii.cfg",
         {{"voltage", {"Popular Va-g", "Popular Vb-g", "Popular Vc-g"}}, {"current", {"Popular Ia", "Popular Ib", "Popular Ic"}}},
         1},
        {"ieeecomtrade/keating_1999.CFG", {{"current", {"I1", "I2", "I3", "I4"}}, {"voltage", {"U1", "U2", "U3", "U4"}}}, 1},
    };
    int seen = 0;
    for (const auto& c : cases) {
        const std::string path = corpus + "/" + c.path;
        // Records absent from the corpus are passed over; seen keeps a run that checked nothing
        // from being reported as a pass.
        if (!std::filesystem::exists(path))
            continue;
        ++seen;
        CComtradeAssay record;
        ASSERT_EQ(record.Load(path), 0) << path;
        const CPowerSystem system = CPhaseSetFinder::Find(record);
        const std::vector<CExpectedSet> found = FoundSets(record, system);
        // Stops the test on a size mismatch, because the loop below indexes c.sets by position;
        // the order of the sets therefore counts too.
        ASSERT_EQ(found.size(), c.sets.size()) << path;
        for (size_t k = 0; k < found.size(); ++k) {
            EXPECT_EQ(found[k].quantity, std::string(c.sets[k].quantity)) << path;
            EXPECT_EQ(found[k].phases, c.sets[k].phases) << path;
        }
        EXPECT_EQ(system.m_arrBays.size(), c.bays) << path;
    }
    if (seen == 0)
        GTEST_SKIP() << "none of the records is in the corpus";
}
