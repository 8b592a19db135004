// The two-source model's records measured as a user would: the expected values are the model's own
// sequence-network answers, written beside the record by the generator.
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <fstream>
#include <string>
#include <vector>

using Json = nlohmann::json;

namespace {

// One generated record with the model's answers. system comes first on the generator's command
// line and can be replaced, which the 60 Hz cases use; options adds to it.
struct CModelCase {
    CTempDir dir;
    Json answers;

    explicit CModelCase(const std::string& options, const std::string& system = "--frequency 50 --rate 4000")
    {
        const GeneratedModel model = GenerateModel(dir, system + " " + options);
        EXPECT_EQ(model.run.status, 0) << model.run.err;
        answers = model.answers;
    }
    std::string Cfg() const { return dir.File("m.cfg"); }
    Json Measure(const std::string& args) const
    {
        const CliRun run = RunCli("measure " + Cfg() + " " + args, dir);
        // Exit status 0 is expected for the unusable samples, sets and line data of the bad-input
        // test too: those are answered with nulls and reasons, not with a failed run.
        EXPECT_EQ(run.status, 0) << run.err;
        return Json::parse(run.out, nullptr, false);
    }
    Json MeasureAt(const char* state, const std::string& args = "") const
    {
        // state names an answer of the model that has a sample of its own, "prefault" or "fault".
        // --primary puts the results in the units of those answers, so they compare without
        // transformer ratios.
        return Measure("--sample " + std::to_string(answers[state]["sample"].get<int>()) + " --primary " + args);
    }
    std::string LineOption() const
    {
        const Json& l = answers["model"]["line"];
        return "--line " + Number(l[0]) + "," + Number(l[1]) + "," + Number(l[2]) + "," + Number(l[3]) + "," + Number(l[4]);
    }
    static std::string Number(const Json& v) { return std::to_string(v.get<double>()); }
};

// Gives the first set of that quantity as a reference into measured, so measured has to be a named
// object that outlives it. When there is none it refers to a static null, and a const lookup by
// key in a null throws, which ends the test.
const Json& SetOf(const Json& measured, const std::string& quantity)
{
    for (const Json& set : measured["phaseSets"])
        if (set["quantity"] == quantity)
            return set;
    static const Json none;
    return none;
}

// expected must not be zero; ExpectSequencesAndPower tests near-zero components another way for
// that reason.
double RelativeError(double measured, double expected)
{
    return std::fabs(measured - expected) / std::fabs(expected);
}

std::complex<double> Loop(const Json& pair)
{
    return {pair[0].get<double>(), pair[1].get<double>()};
}

// The loops a fault type makes: each faulted phase to ground where the fault reaches the ground, each
// pair of faulted phases.
std::vector<std::string> FaultedLoops(const std::string& type)
{
    std::vector<std::string> loops;
    std::string phases = type;
    const bool ground = !phases.empty() && phases.back() == 'G';
    if (ground)
        phases.pop_back();
    // "ABC" carries no G, yet in a balanced three-phase fault the three phase-to-ground loops see
    // the fault as well. So "BCG" gives BG, CG and BC, "AB" gives AB alone, and "ABC" gives all
    // six loops.
    if (ground || phases == "ABC")
        for (const char p : phases)
            loops.push_back(std::string(1, p) + "G");
    for (const std::string pair : {"AB", "BC", "CA"})
        if (phases.find(pair[0]) != std::string::npos && phases.find(pair[1]) != std::string::npos)
            loops.push_back(pair);
    return loops;
}

// Sequences of both sets and P, Q at one state of the model.
void ExpectSequencesAndPower(const CModelCase& model, const char* state, double tolerance)
{
    const Json measured = model.MeasureAt(state);
    const Json& expected = model.answers[state];
    for (const std::string quantity : {"voltage", "current"}) {
        const Json& sequence = SetOf(measured, quantity)["sequence"];
        ASSERT_TRUE(sequence.is_object()) << measured.dump();
        // The yardstick for components the model leaves at zero: a phase-to-phase fault has no
        // zero sequence, so a relative error there would mean dividing by about zero.
        const double positive = expected[quantity]["positive"][0].get<double>();
        for (const char* component : {"zero", "positive", "negative"}) {
            // Index 0 is the magnitude; the angle beside it is not compared.
            const double want = expected[quantity][component][0].get<double>();
            const double got = sequence[component][0].get<double>();
            // A component the model leaves at zero must stay a rounding error of the positive sequence.
            if (want < 1e-6 * positive)
                EXPECT_LT(got, 1e-3 * positive) << state << " " << quantity << " " << component;
            else
                EXPECT_LT(RelativeError(got, want), tolerance) << state << " " << quantity << " " << component;
        }
    }
    const Json& bay = measured["bays"][0];
    EXPECT_LT(RelativeError(bay["P"].get<double>(), expected["P"].get<double>()), tolerance) << state;
    EXPECT_LT(RelativeError(bay["Q"].get<double>(), expected["Q"].get<double>()), tolerance) << state;
}

}  // namespace

TEST(ModelMeasure, BoltedFaultsOfEveryTypeGiveTheirLoopsTypeAndPlace)
{
    for (const std::string type : {"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC"})
        for (const double place : {0.15, 0.5, 0.8}) {
            SCOPED_TRACE(type + " at " + std::to_string(place));
            const CModelCase model("--fault " + type + " --place " + std::to_string(place));
            const Json prefault = model.answers["prefault"];
            // The pre-fault sample supplies the load current that Takagi's method subtracts from
            // the fault current; the reactance method does without it.
            const Json measured = model.MeasureAt("fault", model.LineOption() + " --prefault " +
                                                               std::to_string(prefault["sample"].get<int>()));
            const Json& bay = measured["bays"][0];
            EXPECT_EQ(bay["faultType"], type);
            for (const std::string& loop : FaultedLoops(type)) {
                const std::complex<double> want = Loop(model.answers["fault"]["loops"][loop]);
                ASSERT_TRUE(bay["loops"][loop].is_array()) << loop;
                // The distance between the two complex values is measured, so an error in angle
                // counts as well as one in magnitude.
                EXPECT_LT(std::abs(Loop(bay["loops"][loop]) - want) / std::abs(want), 0.005) << loop;
            }
            ASSERT_TRUE(bay["location"].is_object()) << bay.dump();
            EXPECT_NEAR(bay["location"]["reactance"]["fraction"].get<double>(), place, 0.005);
            ASSERT_TRUE(bay["location"]["takagi"].is_object()) << bay.dump();
            EXPECT_NEAR(bay["location"]["takagi"]["fraction"].get<double>(), place, 0.005);
            // The model's line is 100 km long, so 0.5 km is the same tolerance as 0.005 of the
            // line.
            EXPECT_NEAR(bay["location"]["takagi"]["km"].get<double>(), place * 100.0, 0.5);
        }
}

TEST(ModelMeasure, TakagiLocatesResistiveEarthFaultsWhereTheImpedancesShareOneAngle)
{
    for (const std::string type : {"AG", "BG", "CG"})
        for (const double ohms : {5.0, 25.0})
            for (const double place : {0.25, 0.7}) {
                SCOPED_TRACE(type + " through " + std::to_string(ohms) + " ohm at " + std::to_string(place));
                // Takagi's method cancels the voltage across the fault resistance by using the
                // change in current, which is in phase with the fault current when the impedances
                // on both sides of the fault have the same angle. --homogeneous gives that
                // condition, and the load angle sends load through the line, so that subtracting
                // the pre-fault current matters.
                const CModelCase model("--fault " + type + " --place " + std::to_string(place) + " --resistance " +
                                       std::to_string(ohms) + " --homogeneous --load-angle 15");
                const Json measured = model.MeasureAt(
                    "fault", model.LineOption() + " --prefault " + std::to_string(model.answers["prefault"]["sample"].get<int>()));
                const Json& location = measured["bays"][0]["location"];
                ASSERT_TRUE(location["takagi"].is_object()) << measured.dump();
                // The reactance result is left out here: with load and infeed from the far end,
                // the fault resistance can add an apparent reactance to it.
                EXPECT_NEAR(location["takagi"]["fraction"].get<double>(), place, 0.01);
                EXPECT_EQ(measured["bays"][0]["faultType"], type);
            }
}

TEST(ModelMeasure, SequencesAndPowerHoldOffTheNominalFrequencyAndUnderUnbalance)
{
    // At 49.5 Hz a cycle is 80.8 samples and at 50.75 Hz 78.8, so a window fixed at the nominal 80
    // would not hold a whole cycle and would misread the phasors.
    for (const std::string hz : {"49.5", "50", "50.75"}) {
        SCOPED_TRACE(hz + " Hz");
        const CModelCase model("--fault BCG --place 0.4 --resistance 2 --signal-frequency " + hz);
        ExpectSequencesAndPower(model, "prefault", 0.002);
        ExpectSequencesAndPower(model, "fault", 0.002);
        // The unbalance the fault makes, as ratios.
        const Json measured = model.MeasureAt("fault");
        const Json& expected = model.answers["fault"]["current"];
        const double ratio = 100.0 * expected["negative"][0].get<double>() / expected["positive"][0].get<double>();
        EXPECT_LT(RelativeError(SetOf(measured, "current")["negativeRatio"].get<double>(), ratio), 0.002);
    }
}

TEST(ModelMeasure, SteadyFrequencyWithinFiveMillihertz)
{
    for (int step = 0; step <= 10; ++step) {
        const double hz = 47.5 + 0.5 * step;
        const CModelCase model("--fault none --signal-frequency " + std::to_string(hz));
        const Json measured = model.MeasureAt("prefault");
        ASSERT_TRUE(measured["frequency"]["hz"].is_number()) << measured.dump();
        EXPECT_NEAR(measured["frequency"]["hz"].get<double>(), hz, 0.005) << hz;
    }
    // The same 5 % to either side as the 50 Hz steps above; 4800 samples a second keeps 80 samples
    // to the nominal cycle.
    for (const double hz : {57.0, 63.0}) {
        const CModelCase model("--fault none --signal-frequency " + std::to_string(hz), "--frequency 60 --rate 4800");
        EXPECT_NEAR(model.MeasureAt("prefault")["frequency"]["hz"].get<double>(), hz, 0.005) << hz;
    }
}

TEST(ModelMeasure, RampingFrequencyWithinTenMillihertz)
{
    for (const double ramp : {1.0, -1.0}) {
        const CModelCase model("--fault none --duration 2 --ramp " + std::to_string(ramp));
        const double start = model.answers["model"]["signalFrequency"].get<double>();
        // Two seconds are about 8000 samples, so this range stays some 1000 samples away from both
        // ends, where a window might not fit in the record.
        const CliRun run = RunCli("measure " + model.Cfg() + " --from 1000 --to 7000", model.dir);
        ASSERT_EQ(run.status, 0) << run.err;
        size_t lines = 0;
        size_t begin = 0;
        // Takes the output one line at a time: end is the next line break, begin then moves past
        // it and lines counts it. Text after the last line break would be left out.
        for (size_t end; (end = run.out.find('\n', begin)) != std::string::npos; begin = end + 1, ++lines) {
            const Json json = Json::parse(run.out.substr(begin, end - begin));
            const int sample = json["sample"].get<int>();
            // Sample numbers start at 1, at time zero: with a ramp of 1 Hz/s, sample 5001 lies
            // 1.25 s in and is expected 1.25 Hz above the start.
            const double want = start + ramp * (sample - 1) / 4000.0;
            ASSERT_NEAR(json["frequency"]["hz"].get<double>(), want, 0.010) << sample;
        }
        // Both ends of the range count: 7000 - 1000 + 1.
        EXPECT_EQ(lines, 6001u);
    }
}

TEST(ModelMeasure, BadInputGivesNullsWithReasons)
{
    const CModelCase model("--fault AG --place 0.5");
    const std::string fault = std::to_string(model.answers["fault"]["sample"].get<int>());
    const auto reasonOf = [](const Json& object, const char* key) { return object.value(key, std::string()); };

    // A sets file: a set missing phase B, a set with a dead phase (the residual of a healthy record is
    // noise), a bay without current.
    const std::string sets = model.dir.File("sets.json");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the command reads it.
    std::ofstream(sets) << R"({"sets": [
        {"name": "V", "quantity": "voltage", "circuit": "Line 1", "phases": {"A": "VA", "B": "nothing", "C": "VC"}},
        {"name": "I", "quantity": "current", "circuit": "Line 1", "phases": {"A": "IA", "B": "IB", "C": "IC"}}],
        "bays": [{"name": "no current", "voltage": "V", "current": ""},
                 {"name": "no voltage phase", "voltage": "V", "current": "I", "line": [8, 40, 25, 130, 100]}]})";
    const Json withSets = model.Measure("--sample " + fault + " --sets " + sets);
    EXPECT_TRUE(withSets["phaseSets"][0]["sequence"].is_null());
    EXPECT_NE(reasonOf(withSets["phaseSets"][0], "reason").find("phase B"), std::string::npos);
    EXPECT_TRUE(withSets["phaseSets"][1]["sequence"].is_object());
    EXPECT_TRUE(withSets["bays"][0]["P"].is_null());
    EXPECT_NE(reasonOf(withSets["bays"][0], "reason").find("no current"), std::string::npos);
    // Phase A of voltage and of current are both there, yet the AG loop is null as well, with a
    // reason, because its voltage set is incomplete.
    EXPECT_TRUE(withSets["bays"][1]["loops"]["AG"].is_null());
    EXPECT_FALSE(reasonOf(withSets["bays"][1], "reason").empty());

    const CModelCase healthy("--fault none");
    const std::string deadSets = healthy.dir.File("dead.json");
    // IN is a real channel, so the reason has to be a dead phase and not a missing one.
    std::ofstream(deadSets) << R"({"sets": [{"name": "I", "quantity": "current", "circuit": "",
        "phases": {"A": "IA", "B": "IN", "C": "IC"}}]})";
    const Json dead = healthy.Measure("--sample 2000 --sets " + deadSets);
    EXPECT_TRUE(dead["phaseSets"][0]["sequence"].is_null());
    EXPECT_NE(reasonOf(dead["phaseSets"][0], "reason").find("dead"), std::string::npos);

    // Line data of zero or negative impedance.
    for (const std::string line : {"0,0,0,0,100", "1,-5,3,15,100", "1,5,-3,15"}) {
        const Json json = model.Measure("--sample " + fault + " --line " + line);
        EXPECT_TRUE(json["bays"][0]["location"].is_null()) << line;
        EXPECT_FALSE(json["bays"][0]["reasons"]["location"].get<std::string>().empty()) << line;
        // A phase-to-ground loop needs the line's zero-sequence compensation factor and fails with
        // the line data; a phase-to-phase loop takes just voltage and current differences, so BC
        // still has a value.
        EXPECT_TRUE(json["bays"][0]["loops"]["AG"].is_null()) << line;
        EXPECT_TRUE(json["bays"][0]["loops"]["BC"].is_array()) << line;
    }

    // A pre-fault sample after the fault, in it, and outside the record.
    const int cleared = model.answers["times"]["clearedSample"].get<int>();
    // A pre-fault sample in any of these places gives no usable load current, so Takagi's result
    // is null with a reason while the reactance result, which needs none, stays.
    for (const int prefault : {std::stoi(fault) + 10, std::stoi(fault) - 100, cleared + 400, 999999}) {
        const Json json = model.Measure("--sample " + fault + " --line 8,40,25,130,100 --prefault " + std::to_string(prefault));
        const Json& location = json["bays"][0]["location"];
        EXPECT_TRUE(location["reactance"].is_object()) << prefault;
        EXPECT_TRUE(location["takagi"].is_null()) << prefault;
        EXPECT_FALSE(json["bays"][0]["reasons"]["takagi"].get<std::string>().empty()) << prefault;
    }

    // A sample outside the record.
    const Json outside = model.Measure("--sample 999999");
    EXPECT_TRUE(outside["frequency"]["hz"].is_null());
    EXPECT_TRUE(outside["phaseSets"][0]["sequence"].is_null());

    // A frequency more than 10 % off the nominal gives no number built on it.
    const CModelCase off("--fault none --signal-frequency 56");
    const Json json = off.MeasureAt("prefault");
    EXPECT_TRUE(json["frequency"]["hz"].is_null());
    EXPECT_NE(json["frequency"]["reason"].get<std::string>().find("10 %"), std::string::npos);
    EXPECT_TRUE(json["phaseSets"][0]["sequence"].is_null());
    EXPECT_TRUE(json["bays"][0]["P"].is_null());
}

TEST(ModelMeasure, BreakerAndTripChannelsOperateAtTheStatedTimes)
{
    const CModelCase model("--fault CA --place 0.3 --reclose 300");
    const Json& times = model.answers["times"];
    const int fault = times["faultSample"].get<int>();
    // 4 kHz: TRIP 20 ms after the inception, the contacts part 100 ms after it, the poles clear within
    // half a cycle more, the breaker closes 300 ms after the last.
    EXPECT_EQ(times["tripSample"].get<int>() - fault, 80);
    EXPECT_EQ(times["openSample"].get<int>() - fault, 400);
    // Half a 50 Hz cycle is 40 samples; the 41st leaves room for rounding to a whole sample.
    EXPECT_LE(times["clearedSample"].get<int>() - times["openSample"].get<int>(), 41);
    // The 300 ms of --reclose are 1200 samples, counted from the clearing and not from the
    // contact's opening.
    EXPECT_EQ(times["recloseSample"].get<int>() - times["clearedSample"].get<int>(), 1200);
    // After the reclose the line carries its load again, so there is no fault.
    const Json after = model.Measure("--sample " + std::to_string(times["recloseSample"].get<int>() + 400) + " --primary");
    EXPECT_EQ(after["bays"][0]["faultType"], "none");
    EXPECT_LT(RelativeError(after["bays"][0]["P"].get<double>(), model.answers["prefault"]["P"].get<double>()), 0.002);
}
