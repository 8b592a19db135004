// The summary of the two-source model's records: the expected values are the model's own answers and the
// times the generator states, written beside the record.
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"

#include "power/DisturbanceSummary.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// Must equal the --rate that CSummaryCase passes to the generator, since the sample-to-ms
// conversions here rest on it: 4000 samples a second is 0.25 ms a sample, and 80 samples make a 50
// Hz cycle.
constexpr double kRate = 4000.0;
constexpr double kMsPerSample = 1000.0 / kRate;

// One generated record with the model's answers to it. The directory is a member, so copies that a
// test derives from the record can be written beside it.
struct CSummaryCase {
    CTempDir dir;
    Json answers;

    explicit CSummaryCase(const std::string& options)
    {
        // ASCII data, because one test cuts columns out of the rows as text.
        const GeneratedModel model = GenerateModel(dir, "--frequency 50 --rate 4000 --type ascii " + options);
        // ASSERT_* cannot be used in a constructor, so a failed generation is reported here and
        // the test runs on.
        EXPECT_EQ(model.run.status, 0) << model.run.err;
        answers = model.answers;
    }
    std::string Cfg() const { return dir.File("m.cfg"); }
    int Time(const char* name) const { return answers["times"][name].get<int>(); }
    // ms from the trigger, which the model puts on the fault's first sample.
    double MsOf(int sample) const { return (sample - Time("faultSample")) * kMsPerSample; }
    // An empty cfg stands for the case's own record; another path lets a test summarise a renamed,
    // trimmed or edited copy under the same check of the exit status.
    Json Summary(const std::string& args = "", const std::string& cfg = "") const
    {
        const CliRun run = RunCli("summary " + (cfg.empty() ? Cfg() : cfg) + " " + args, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        return Json::parse(run.out, nullptr, false);
    }
    std::string LineOption() const
    {
        const Json& l = answers["model"]["line"];
        std::ostringstream text;
        text << "--line " << l[0].get<double>() << "," << l[1].get<double>() << "," << l[2].get<double>() << ","
             << l[3].get<double>() << "," << l[4].get<double>();
        return text.str();
    }
};

// Goes through the library instead of the command line, for the notes and fundamentals that tests
// read as C++ values. The record and the system are gone when it returns, so callers count on the
// result holding its own data.
CDisturbanceSummary::SResult SummariseFile(const std::string& cfg)
{
    CComtradeAssay record;
    EXPECT_EQ(record.Load(cfg), 0) << cfg;
    const CPowerSystem system = CPhaseSetFinder::Find(record);
    return CDisturbanceSummary(record, system).Summarise();
}

// phase is 0, 1 or 2 for A, B or C. For "CAG", phase 1 looks for 'B' and finds none; the 'G' of an
// earth fault lies outside that range and cannot match.
bool IsFaulted(const std::string& type, int phase)
{
    return type.find(static_cast<char>('A' + phase)) != std::string::npos;
}

bool HasNote(const CDisturbanceSummary::SResult& result, const std::string& note)
{
    return std::find(result.notes.begin(), result.notes.end(), note) != result.notes.end();
}

// The phase magnitudes of the model's sequence answer [magnitude, degrees] of zero, positive, negative.
std::vector<double> PhaseMagnitudes(const Json& sequences)
{
    const auto phasor = [&](const char* name) {
        return std::polar(sequences[name][0].get<double>(), sequences[name][1].get<double>() * M_PI / 180.0);
    };
    // a turns a phasor by 120 degrees. The return below rebuilds phases A, B and C from the
    // sequences: with a positive sequence of 100 and nothing else, the three magnitudes are 100,
    // and unbalance comes from the other two components.
    const std::complex<double> a = std::polar(1.0, 2.0 * M_PI / 3.0);
    const std::complex<double> v0 = phasor("zero"), v1 = phasor("positive"), v2 = phasor("negative");
    return {std::abs(v0 + v1 + v2), std::abs(v0 + a * a * v1 + a * v2), std::abs(v0 + a * v1 + a * a * v2)};
}

// The status changes the generator states, in time order: TRIP up, the 52a contact down, TRIP down, and
// with a reclose the contact up again.
void ExpectModelEvents(const CSummaryCase& model, const Json& summary, bool reclosed)
{
    struct SWant {
        const char* channel;
        int state;
        int sample;
    };
    std::vector<SWant> want = {{"TRIP", 1, model.Time("tripSample")},
                               {"CB 52a", 0, model.Time("openSample")},
                               {"TRIP", 0, model.Time("tripResetSample")}};
    if (reclosed)
        want.push_back({"CB 52a", 1, model.Time("recloseSample")});
    // The reclose time follows a generator option, so its place relative to the trip reset is not
    // assumed; the order is settled by sample.
    std::sort(want.begin(), want.end(), [](const SWant& a, const SWant& b) { return a.sample < b.sample; });
    const Json& events = summary["events"];
    // A mismatch returns from this helper, which keeps the indexing below in range; the calling
    // test carries on.
    ASSERT_EQ(events.size(), want.size()) << events.dump();
    for (size_t k = 0; k < want.size(); ++k) {
        EXPECT_EQ(events[k]["channel"], want[k].channel) << k;
        EXPECT_EQ(events[k]["state"], want[k].state) << k;
        EXPECT_EQ(events[k]["sample"], want[k].sample) << k;
        EXPECT_NEAR(events[k]["ms"].get<double>(), model.MsOf(want[k].sample), 1e-9) << k;
    }
}

}  // namespace

TEST(DisturbanceSummary, EveryFaultKindWithAndWithoutOffsetAndResistance)
{
    const char* types[] = {"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"};
    int n = 0;
    for (const char* type : types)
        for (const bool offset : {false, true})
            for (const double ohms : {0.0, 2.0, 5.0}) {
                // n runs on through all 60 cases, so the place cycles through 0.1, 0.3, 0.5, 0.7
                // and 0.9. A type has six cases, hence meets all five places, and the next type
                // starts one place further on.
                const double place = 0.1 + 0.8 * (n++ % 5) / 4.0;
                SCOPED_TRACE(std::string(type) + (offset ? " with offset" : "") + " through " + std::to_string(ohms) +
                             " ohm at " + std::to_string(place));
                const CSummaryCase model(std::string("--fault ") + type + " --place " + std::to_string(place) +
                                         " --resistance " + std::to_string(ohms) + (offset ? " --dc-offset" : ""));
                const Json s = model.Summary();
                const std::string t = type;
                EXPECT_EQ(s["faultType"], t);
                const bool earth = t.back() == 'G';
                EXPECT_EQ(s["earth"], earth);
                Json phases = Json::array();
                // The trailing G is cut off before splitting: "CAG" gives ["C","A"]. JSON arrays
                // compare in order, so the summary has to list the phases as the type names them.
                for (const char p : earth ? t.substr(0, t.size() - 1) : t)
                    phases.push_back(std::string(1, p));
                EXPECT_EQ(s["phases"], phases);

                ASSERT_TRUE(s["inception"].is_object()) << s.dump();
                const int fault = model.Time("faultSample");
                EXPECT_LE(std::abs(s["inception"]["sample"].get<int>() - fault) * kMsPerSample, 1.0);
                EXPECT_NEAR(s["inception"]["ms"].get<double>(), model.MsOf(s["inception"]["sample"].get<int>()), 1e-9);
                ASSERT_TRUE(s["clearing"].is_object()) << s.dump();
                const int cleared = model.Time("clearedSample");
                // The clearing is allowed 10 ms, 40 samples or half a cycle, against 1 ms for the
                // inception.
                EXPECT_LE(std::abs(s["clearing"]["sample"].get<int>() - cleared) * kMsPerSample, 10.0);
                EXPECT_EQ(s["cleared"], true);
                EXPECT_NEAR(s["durationMs"].get<double>(), (cleared - fault) * kMsPerSample, 10.0);
                ExpectModelEvents(model, s, false);
                EXPECT_TRUE(s["reclosing"].empty());
            }
}

TEST(DisturbanceSummary, PeaksSagsFundamentalsAndPlaceFollowTheModel)
{
    for (const char* type : {"AG", "BC", "CAG", "ABC"}) {
        SCOPED_TRACE(type);
        const CSummaryCase model(std::string("--fault ") + type + " --place 0.35 --load-angle 12");
        const Json s = model.Summary(model.LineOption());
        // Steady states either side of the inception: the sags are the fault's phase voltages over the
        // pre-fault ones, the peaks and fundamentals the fault's phase currents (secondary, 1000/1 A).
        const std::vector<double> before = PhaseMagnitudes(model.answers["prefault"]["voltage"]);
        const std::vector<double> during = PhaseMagnitudes(model.answers["fault"]["voltage"]);
        const std::vector<double> current = PhaseMagnitudes(model.answers["fault"]["current"]);
        const char* voltages[] = {"VA", "VB", "VC"};
        const char* currents[] = {"IA", "IB", "IC"};
        for (int ph = 0; ph < 3; ++ph) {
            // A healthy phase's voltage may rise during the fault; its lowest value is then the
            // pre-fault one, so the expected percentage is capped at 100. With 60 before and 66
            // during, 110 percent becomes 100.
            const Json& sag = s["voltageSags"][voltages[ph]];
            ASSERT_TRUE(sag.is_object()) << s.dump();
            // The deepest window may be a little deeper than the steady fault where the change passes.
            EXPECT_NEAR(sag["percent"].get<double>(), std::min(100.0, 100.0 * during[ph] / before[ph]), 0.5) << ph;
            EXPECT_NEAR(sag["minRms"].get<double>(), std::min(during[ph], before[ph]) / 1200.0,
                        0.005 * before[ph] / 1200.0)
                << ph;
            // These records are made without --dc-offset, so the crest is the rms value times the
            // square root of two: 5000 A gives 7.07 A secondary. The sign is dropped below because
            // the largest sample may lie on the negative half-wave.
            const double peak = std::sqrt(2.0) * current[ph] / 1000.0;
            if (IsFaulted(type, ph)) {
                EXPECT_NEAR(std::fabs(s["peakCurrents"][currents[ph]]["value"].get<double>()), peak, 0.01 * peak) << ph;
            }
        }
        const CDisturbanceSummary::SResult api = SummariseFile(model.Cfg());
        ASSERT_EQ(api.fundamentals.size(), 3u);
        for (int ph = 0; ph < 3; ++ph)
            if (IsFaulted(type, ph)) {
                EXPECT_NEAR(api.fundamentals[static_cast<size_t>(ph)].rms, current[ph] / 1000.0,
                            0.005 * current[ph] / 1000.0);
            }
        ASSERT_TRUE(s["location"].is_object()) << s.dump();
        EXPECT_NEAR(s["location"]["reactance"]["fraction"].get<double>(), 0.35, 0.01);
        ASSERT_TRUE(s["location"]["takagi"].is_object()) << s.dump();
        // 0.35 of the line is 35 km, so the model's line is 100 km long, and 1 km here is the same
        // 0.01 allowed for the reactance fraction.
        EXPECT_NEAR(s["location"]["takagi"]["km"].get<double>(), 35.0, 1.0);
    }
}

TEST(DisturbanceSummary, ReclosingGivesItsDeadTimeAndAContactsSenseComesFromItsName)
{
    const CSummaryCase model("--fault BCG --place 0.6 --reclose 350 --dc-offset");
    const Json s = model.Summary();
    ExpectModelEvents(model, s, true);
    ASSERT_EQ(s["reclosing"].size(), 1u) << s.dump();
    const Json& r = s["reclosing"][0];
    EXPECT_EQ(r["channel"], "CB 52a");
    EXPECT_NEAR(r["openMs"].get<double>(), model.MsOf(model.Time("openSample")), 1e-9);
    EXPECT_NEAR(r["closeMs"].get<double>(), model.MsOf(model.Time("recloseSample")), 1e-9);
    // The --reclose time counts from the clearing, but the dead time counts from the contact's
    // opening, a little earlier; so the expected value comes from the two samples and not from the
    // 350.
    EXPECT_NEAR(r["deadMs"].get<double>(), (model.Time("recloseSample") - model.Time("openSample")) * kMsPerSample,
                1e-9);

    // The operating times against the inception, and which change is which.
    const CDisturbanceSummary::SResult api = SummariseFile(model.Cfg());
    ASSERT_TRUE(api.inception.has_value());
    const auto* trip = api.events.FirstAfterInception(CEventSequence::EAction::Trip);
    const auto* open = api.events.FirstAfterInception(CEventSequence::EAction::BreakerOpen);
    ASSERT_TRUE(trip && open);
    // msFromInception counts from the inception the summary found, not from the trigger: one found
    // a sample late makes both times 0.25 ms shorter.
    EXPECT_NEAR(*trip->msFromInception, (model.Time("tripSample") - api.inception->sample) * kMsPerSample, 1e-9);
    EXPECT_NEAR(*open->msFromInception, (model.Time("openSample") - api.inception->sample) * kMsPerSample, 1e-9);
    EXPECT_NE(api.events.FirstAfterInception(CEventSequence::EAction::BreakerClose), nullptr);

    // The same contact named a "b" contact: set while open, so it closes, then opens, and never recloses.
    std::string cfg = ReadFileBytes(model.Cfg());
    // If the name is not in the text, find gives npos and replace throws, so the test cannot go on
    // with an unrenamed contact.
    cfg.replace(cfg.find("CB 52a"), 6, "CB 52b");
    const std::string renamed = model.dir.Write("b.cfg", cfg);
    // A COMTRADE .cfg is read with the .dat of the same base name, so the renamed configuration
    // needs its own copy of the data.
    std::filesystem::copy_file(model.dir.File("m.dat"), model.dir.File("b.dat"));
    const Json b = model.Summary("", renamed);
    EXPECT_TRUE(b["reclosing"].empty()) << b.dump();
    // The changes themselves stay: two of TRIP and two of the contact. The name alters what a
    // state means, not what is listed.
    EXPECT_EQ(b["events"].size(), 4u);
}

TEST(DisturbanceSummary, NoFaultIsSaidWithoutAnInception)
{
    for (const std::string options : {"--fault none", "--fault none --signal-frequency 49.6 --load-angle 25"}) {
        SCOPED_TRACE(options);
        const CSummaryCase model(options);
        // The line data is given so that the missing location comes from there being no fault, not
        // from unknown impedances.
        const Json s = model.Summary(model.LineOption());
        // "none" is a verdict on a record that could be judged; where it could not, the type is
        // null, as the bad-input test expects.
        EXPECT_EQ(s["faultType"], "none");
        EXPECT_TRUE(s["inception"].is_null());
        EXPECT_TRUE(s["clearing"].is_null());
        EXPECT_TRUE(s["cleared"].is_null());
        EXPECT_TRUE(s["durationMs"].is_null());
        EXPECT_TRUE(s["earth"].is_null());
        EXPECT_TRUE(s["phases"].empty());
        EXPECT_TRUE(s["location"].is_null());
        EXPECT_TRUE(s["voltageSags"].empty());
        EXPECT_TRUE(s["events"].empty());
        EXPECT_EQ(s["peakCurrents"].size(), 4u);
        EXPECT_TRUE(HasNote(SummariseFile(model.Cfg()), CDisturbanceSummary::kNoFault));
    }
}

TEST(DisturbanceSummary, BadInputSaysWhatItCan)
{
    const CSummaryCase model("--fault CA --place 0.4");
    const int fault = model.Time("faultSample");

    // Without a current set: nothing about the fault, not even "none"; the contacts are still there.
    const std::string voltagesOnly = model.dir.Write("v.json", R"({"sets": [{"name": "V", "quantity": "voltage",
        "circuit": "Line 1", "phases": {"A": "VA", "B": "VB", "C": "VC"}}]})");
    const Json noCurrent = model.Summary("--sets " + voltagesOnly);
    EXPECT_TRUE(noCurrent["faultType"].is_null());
    EXPECT_TRUE(noCurrent["inception"].is_null());
    EXPECT_TRUE(noCurrent["cleared"].is_null());
    EXPECT_TRUE(noCurrent["peakCurrents"].empty());
    ExpectModelEvents(model, noCurrent, false);

    // Without status channels: the fault as before, no events.
    std::string cfg = ReadFileBytes(model.Cfg());
    // The count line is total, analogue, status: 7 + 2 = 9 becomes 7 + 0 = 7.
    cfg.replace(cfg.find("9,7A,2D"), 7, "7,7A,0D");
    const size_t trip = cfg.find("8,TRIP");
    // Erases from the first status channel up to the line end before the 50, the line frequency.
    // The + 2 takes in that line end, so the 50 starts its own line right after the last analogue
    // channel.
    cfg.erase(trip, cfg.find("\r\n50\r\n") + 2 - trip);
    std::istringstream rows(ReadFileBytes(model.dir.File("m.dat")));
    std::string data;
    // The inner rfind finds the last comma and the outer one the comma before it, so cutting there
    // drops the two status columns and a trailing carriage return: "1,0,5,6,0,1" becomes
    // "1,0,5,6".
    for (std::string row; std::getline(rows, row);)
        data += row.substr(0, row.rfind(',', row.rfind(',') - 1)) + "\r\n";
    model.dir.Write("nostatus.dat", data);
    const std::string noStatusCfg = model.dir.Write("nostatus.cfg", cfg);
    const Json noStatus = model.Summary("", noStatusCfg);
    EXPECT_EQ(noStatus["faultType"], "CA");
    EXPECT_TRUE(noStatus["events"].empty());
    EXPECT_TRUE(noStatus["reclosing"].empty());
    EXPECT_TRUE(HasNote(SummariseFile(noStatusCfg), CDisturbanceSummary::kNoStatus));

    // Shorter than two cycles (80 samples a cycle): no band to judge by, so no fault type at all.
    const std::string shortBase = model.dir.File("short");
    // Keeps 60 samples on either side of the fault's first, 121 in all, where two cycles are 160.
    ASSERT_EQ(RunCli("trim " + model.Cfg() + " " + shortBase + " --from " + std::to_string(fault - 60) + " --to " +
                         std::to_string(fault + 60),
                     model.dir)
                  .status,
              0);
    const Json tooShort = model.Summary("", shortBase + ".cfg");
    EXPECT_TRUE(tooShort["faultType"].is_null());
    EXPECT_TRUE(tooShort["inception"].is_null());
    EXPECT_EQ(tooShort["peakCurrents"].size(), 4u);
    EXPECT_TRUE(HasNote(SummariseFile(shortBase + ".cfg"), CDisturbanceSummary::kTooShort));

    // A fault that lasts to the record's end: found, typed, not cleared, no duration.
    const std::string openBase = model.dir.File("open");
    // Ends one sample before the breaker contact opens, while the fault current still flows.
    // Starting at sample 1 keeps the numbering, so the inception can be compared with the model's
    // sample directly.
    ASSERT_EQ(RunCli("trim " + model.Cfg() + " " + openBase + " --from 1 --to " +
                         std::to_string(model.Time("openSample") - 1),
                     model.dir)
                  .status,
              0);
    const Json lasting = model.Summary("", openBase + ".cfg");
    EXPECT_EQ(lasting["faultType"], "CA");
    ASSERT_TRUE(lasting["inception"].is_object());
    EXPECT_LE(std::abs(lasting["inception"]["sample"].get<int>() - fault), 4);
    EXPECT_TRUE(lasting["clearing"].is_null());
    // false says that a fault was found and outlasts the record; null, as in the cases above, says
    // that there was nothing to judge.
    EXPECT_EQ(lasting["cleared"], false);
    EXPECT_TRUE(lasting["durationMs"].is_null());
    EXPECT_TRUE(HasNote(SummariseFile(openBase + ".cfg"), CDisturbanceSummary::kNotCleared));
}

TEST(DisturbanceSummary, SeveralRecordsGiveJsonLines)
{
    const CSummaryCase model("--fault AB");
    const Json one = model.Summary();
    // The missing file stands in the middle, to show that a failure costs its own line and the
    // exit status but not the record after it.
    const CliRun run = RunCli("summary " + model.Cfg() + " " + model.dir.File("missing.cfg") + " " + model.Cfg(),
                              model.dir);
    EXPECT_EQ(run.status, 2);
    ASSERT_EQ(LineCount(run.out), 3u) << run.out;
    std::istringstream lines(run.out);
    std::string line;
    std::vector<Json> parsed;
    while (std::getline(lines, line))
        parsed.push_back(Json::parse(line));
    EXPECT_EQ(parsed[0]["file"], model.Cfg());
    // With several records the object gains a "file" key. Once it is removed, the rest has to
    // equal the single-record output exactly.
    Json first = parsed[0];
    first.erase("file");
    EXPECT_EQ(first, one);
    EXPECT_TRUE(parsed[1].contains("error"));
    EXPECT_EQ(parsed[2]["faultType"], "AB");
    // --jsonl for one record, and a bad --line refused before any record is read.
    EXPECT_EQ(LineCount(RunCli("summary --jsonl " + model.Cfg(), model.dir).out), 1u);
    EXPECT_EQ(RunCli("summary " + model.Cfg() + " --line 1,2,3", model.dir).status, 2);
}
