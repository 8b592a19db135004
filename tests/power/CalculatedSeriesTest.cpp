// The calculated series of the two-source model's records against the model's own answers, which the
// generator writes beside the record.
#include "model/AnalogObj.h"
#include "power/CalculatedQuantity.h"
#include "power/CalculatedSeries.h"
#include "power/PhaseSetFinder.h"
#include "power/SequenceComponents.h"
#include "power/TrackedPhasor.h"
#include "record/ComtradeAssay.h"
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// Compares calculated quantities with the answers the generator computed from its own model.
// Building a CModelRecord generates and loads a record, finds its phase sets and bays and fills in
// the model's line data. PrimaryAt then takes a quantity by name through parsing, the series and
// the block holding the sample, and returns its primary value. Other tests compare the blocks with
// phasors computed one position at a time, or check which set or bay a name selects. Results are
// read by sample number, while blocks are indexed by position in the record.
struct CModelRecord {
    CTempDir dir;
    Json answers;
    CComtradeAssay record;
    CPowerSystem system;

    explicit CModelRecord(const std::string& options, const std::string& sampling = "--frequency 50 --rate 4000")
    {
        const GeneratedModel model = GenerateModel(dir, sampling + " " + options);
        EXPECT_EQ(model.run.status, 0) << model.run.err;
        answers = model.answers;
        EXPECT_EQ(record.Load(model.cfg), 0);
        system = CPhaseSetFinder::Find(record);
        const Json& l = answers["model"]["line"];
        system.FillLine(CLineData(l[0], l[1], l[2], l[3], l[4]));
    }
    // The quantity's primary value at a sample number, from the block that holds it.
    double PrimaryAt(const std::string& name, int sample) const
    {
        const std::optional<CCalculatedQuantity> q = CCalculatedQuantity::Parse(name, system);
        EXPECT_TRUE(q.has_value()) << name << " not in " << CCalculatedQuantity::ValidNames(system);
        // A function that returns a value can't use ASSERT. NAN fails the caller's EXPECT_NEAR as
        // well, so an unknown name can't pass as a result.
        if (!q)
            return NAN;
        const CCalculatedSeries series(record, system, *q);
        EXPECT_EQ(series.Problem(), "");
        const int position = record.Timeline().FindFirst(sample);
        std::vector<float> values;
        // The quotient selects the block and the remainder the entry in it: position kBlockSamples
        // + 5 is entry 5 of block 1.
        EXPECT_TRUE(series.ComputeBlock(position / CCalculatedSeries::kBlockSamples, values));
        return values[static_cast<size_t>(position % CCalculatedSeries::kBlockSamples)] * series.PrimaryFactor();
    }
    int Sample(const char* state) const { return answers[state]["sample"].get<int>(); }
};

// The tolerance is a share of the expected value: 0.005 allows 1 either way at 200. An expected 0
// leaves no tolerance, so quantities close to 0 need an absolute bound instead.
void ExpectNear(double measured, double expected, double relative, const std::string& what)
{
    EXPECT_NEAR(measured, expected, relative * std::fabs(expected)) << what;
}

TEST(CalculatedSeriesTest, SequenceMagnitudesAndPowerOfAGroundFaultAreTheModels)
{
    const CModelRecord m("--fault AG --place 0.4 --duration 0.5");
    for (const char* state : {"prefault", "fault"}) {
        const Json& a = m.answers[state];
        const int s = m.Sample(state);
        const std::string at = std::string(" at the ") + state;
        // Element 0 of each sequence entry is the magnitude.
        ExpectNear(m.PrimaryAt("V1", s), a["voltage"]["positive"][0], 0.005, "V1" + at);
        ExpectNear(m.PrimaryAt("I1", s), a["current"]["positive"][0], 0.005, "I1" + at);
        ExpectNear(m.PrimaryAt("P", s), a["P"], 0.01, "P" + at);
        ExpectNear(m.PrimaryAt("Q", s), a["Q"], 0.01, "Q" + at);
    }
    const Json& fault = m.answers["fault"];
    // Zero and negative sequence are compared only during the fault. Before it they are close to
    // 0, where a relative tolerance means nothing.
    ExpectNear(m.PrimaryAt("V0", m.Sample("fault")), fault["voltage"]["zero"][0], 0.01, "V0");
    ExpectNear(m.PrimaryAt("I0", m.Sample("fault")), fault["current"]["zero"][0], 0.01, "I0");
    ExpectNear(m.PrimaryAt("I2", m.Sample("fault")), fault["current"]["negative"][0], 0.01, "I2");
    // Healthy: no zero sequence to speak of.
    EXPECT_LT(m.PrimaryAt("I0", m.Sample("prefault")), 0.01 * m.answers["prefault"]["current"]["positive"][0].get<double>());
}

TEST(CalculatedSeriesTest, FaultedLoopOfABoltedFaultIsTheLineImpedanceToThePlace)
{
    struct Case {
        const char* fault;
        const char* loop;
        double place;
    };
    // No fault resistance is passed, as it would add to the measured loop. Each fault is read in a
    // loop it involves: CAG in the C to ground loop, the three-phase fault between A and B.
    for (const Case c : {Case {"AG", "Z-AG", 0.5}, Case {"BC", "Z-BC", 0.3}, Case {"CAG", "Z-CG", 0.7}, Case {"ABC", "Z-AB", 0.6}}) {
        const CModelRecord m(std::string("--fault ") + c.fault + " --place " + std::to_string(c.place) + " --duration 0.5");
        const Json& l = m.answers["model"]["line"];
        // The first two line values are the real and imaginary part of the whole line's impedance.
        // The expected reading is its magnitude times the place, so half of it for a fault at 0.5.
        const double expected = c.place * std::abs(std::complex<double>(l[0].get<double>(), l[1].get<double>()));
        ExpectNear(m.PrimaryAt(c.loop, m.Sample("fault")), expected, 0.02, std::string(c.fault) + " " + c.loop);
    }
}

TEST(CalculatedSeriesTest, FrequencyOfAnOffNominalRecordIsTheSignals)
{
    // The record's nominal frequency stays at 50 Hz in each case; only the signal differs, so a
    // series that returned the nominal value would fail at 49.5 and 51.2.
    for (const double hz : {49.5, 50.0, 51.2}) {
        const CModelRecord m("--fault none --signal-frequency " + std::to_string(hz) + " --duration 0.5");
        for (const int sample : {400, 1000, 1900})
            EXPECT_NEAR(m.PrimaryAt("f", sample), hz, 0.005) << hz << " Hz at sample " << sample;
    }
    // A ramp: the frequency at the sample, not a cycle back.
    const CModelRecord ramp("--fault none --signal-frequency 49 --ramp 2 --duration 1");
    for (const int sample : {1000, 3000}) {
        // Samples are numbered from 1, so sample 1 is at time 0. Sample 3000 lies at 2999 / 4000 =
        // 0.74975 s, where the ramp has reached 50.4995 Hz. A value one cycle old would be about
        // 0.04 Hz lower, four times the tolerance.
        const double t = (sample - 1) / 4000.0;
        EXPECT_NEAR(ramp.PrimaryAt("f", sample), 49.0 + 2.0 * t, 0.01) << "ramp at sample " << sample;
    }
}

TEST(CalculatedSeriesTest, BlocksAgreeWithTheTrackedPhasorAcrossTheirBoundsAndTheFirstCycleHasNone)
{
    // Long enough for two blocks; the model's fault lies across the first block's end.
    const CModelRecord m("--fault AG --duration 5");
    const std::optional<CCalculatedQuantity> q = CCalculatedQuantity::Parse("V1", m.system);
    ASSERT_TRUE(q.has_value());
    const CCalculatedSeries series(m.record, m.system, *q);
    ASSERT_EQ(series.Problem(), "");
    ASSERT_GE(series.Blocks(), 2);
    std::vector<float> first;
    std::vector<float> second;
    ASSERT_TRUE(series.ComputeBlock(0, first));
    ASSERT_TRUE(series.ComputeBlock(1, second));
    const CPhaseSet* set = m.system.FindSet(q->m_strSource);
    ASSERT_NE(set, nullptr);
    const std::vector<CAnalogObj*> channels = m.record.AnalogChannels();
    const int n = series.WindowPoints();
    // The same positive sequence for a single position, without blocks: three tracked phasors, one
    // for each phase, combined at the end. A position without a phasor gives NaN, which fails the
    // comparison.
    const auto direct = [&](int position) {
        std::complex<double> p[3];
        std::string reason;
        for (int k = 0; k < 3; ++k) {
            // The set holds indices into the record's list of analog channels, not the channels
            // themselves.
            const CAnalogObj& ch = *channels[static_cast<size_t>(set->m_arrChannel[k])];
            const auto x = CTrackedPhasor::At(ch, position, m.record.m_dSampRate, m.record.m_nLineFreq, n,
                                              CTrackedPhasor::ScaleOf(ch, false), reason);
            if (!x)
                return std::nan("");
            p[k] = *x;
        }
        return std::abs(CSequenceComponents(p[0], p[1], p[2]).m_positive);
    };
    const int bound = CCalculatedSeries::kBlockSamples;
    // From the first position with a full window to the last one in the block.
    for (const int position : {n, n + 1, 5000, bound - 1}) {
        ExpectNear(first[static_cast<size_t>(position)], direct(position), 1e-5, "block 0 at " + std::to_string(position));
    }
    // The windows at the start of block 1 reach back into samples of block 0, which is where a
    // block computed in isolation would go wrong. At bound + n the window lies within block 1.
    // Entries count from the block's own start, hence the subtraction.
    for (const int position : {bound, bound + 1, bound + n, bound + 3000})
        ExpectNear(second[static_cast<size_t>(position - bound)], direct(position), 1e-5, "block 1 at " + std::to_string(position));
    for (const int position : {0, 1, n - 1})
        EXPECT_TRUE(std::isnan(first[static_cast<size_t>(position)])) << "no window ends at " << position;
}

TEST(CalculatedSeriesTest, NamesPickTheirSetOrBayAndRefuseWhatTheRecordDoesNotOffer)
{
    const CModelRecord m("--fault AG --duration 0.3");
    const CPhaseSet* voltage = nullptr;
    const CPhaseSet* current = nullptr;
    // The conditional chooses which of the two pointers is set. Both point into the system held by
    // m and are valid only as long as it is.
    for (const CPhaseSet& set : m.system.m_arrSets)
        (set.IsVoltage() ? voltage : current) = &set;
    ASSERT_NE(voltage, nullptr);
    ASSERT_NE(current, nullptr);
    ASSERT_FALSE(m.system.m_arrBays.empty());
    const std::string bay = m.system.m_arrBays.front().m_strName;
    struct Case {
        std::string name;
        bool found;
        std::string source;
        std::string shortName;
    };
    // A name without a prefix finds its own source: sequence values a set of their kind, f the
    // voltage set, and P the bay. A prefix before the colon names the source, so f can also be
    // taken from the current set. A source that lacks the quantity, an unknown source or loop,
    // lower case v1 and the empty name are refused.
    const Case cases[] = {
        {"V1", true, voltage->m_strName, "V1"},
        {"I0", true, current->m_strName, "I0"},
        {"f", true, voltage->m_strName, "f"},
        {current->m_strName + ":f", true, current->m_strName, "f"},
        {"P", true, bay, "P"},
        {bay + ":Z-CA", true, bay, "Z-CA"},
        {voltage->m_strName + ":V2", true, voltage->m_strName, "V2"},
        {current->m_strName + ":V1", false, "", ""},  // a current set has no voltage
        {"NOSUCH:V1", false, "", ""},
        {"Z-AN", false, "", ""},
        {"v1", false, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        const std::optional<CCalculatedQuantity> q = CCalculatedQuantity::Parse(c.name, m.system);
        ASSERT_EQ(q.has_value(), c.found) << c.name;
        if (q) {
            EXPECT_EQ(q->m_strSource, c.source) << c.name;
            EXPECT_EQ(q->ShortName(), c.shortName) << c.name;
        }
    }
    const std::string valid = CCalculatedQuantity::ValidNames(m.system);
    // This is a search for the text anywhere in the list, so it shows that each name is offered
    // but not under which source.
    for (const char* name : {"V0", "V1", "V2", "I0", "I1", "I2", "P", "Q", "f", "Z-AG", "Z-BC"})
        EXPECT_NE(valid.find(name), std::string::npos) << name << " in " << valid;
}

}  // namespace
