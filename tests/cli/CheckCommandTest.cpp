// ondalis-cli check and --tolerant: the strict reading first, the tolerant one where it fails; the
// status sorts records into read as written (0), read with repairs (3) and unreadable (1).
#include "cli/BatchRunner.h"
#include "cli/TolerantLoad.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTrimmer.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// A record of the generator, the same with a blank before its analog count (the strict reading
// fails on it, the tolerant one reads it), one whose count line has two fields (neither reads it),
// and a path with no file.
struct Records {
    CTempDir dir;
    std::string strict;
    std::string blank;
    std::string unreadable;
    std::string missing;

    Records()
    {
        const CliRun made = RunCli("generate " + dir.File("rec") + " --analog 3 --digital 2 --duration 0.05 --type ascii", dir);
        EXPECT_EQ(made.status, 0) << made.err;
        strict = dir.File("rec.cfg");
        const std::vector<std::string> lines = SplitLines(ReadFileBytes(strict));
        const std::string counts = lines.at(1);
        const size_t comma = counts.find(',');
        blank = WithCounts("blank", counts.substr(0, comma + 1) + " " + counts.substr(comma + 1));
        unreadable = WithCounts("twofields", counts.substr(0, counts.rfind(',')));
        missing = dir.File("missing.cfg");
    }

    // A copy of the record with another count line, and the same data and header.
    std::string WithCounts(const std::string& base, const std::string& counts) const
    {
        std::vector<std::string> lines = SplitLines(ReadFileBytes(strict));
        lines[1] = counts;
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        dir.Write(base + ".dat", ReadFileBytes(dir.File("rec.dat")));
        dir.Write(base + ".hdr", ReadFileBytes(dir.File("rec.hdr")));
        return dir.Write(base + ".cfg", text);
    }
};

Json Parse(const CliRun& run)
{
    Json json = Json::parse(run.out, nullptr, false);
    EXPECT_TRUE(json.is_object()) << run.out;
    return json;
}

// The code `info` without --tolerant reports for a record that fails.
int StrictCode(const std::string& path, const CTempDir& dir)
{
    return Parse(RunCli("info " + path, dir))["code"].get<int>();
}

}  // namespace

TEST(CheckCommand, StatusTellsHowTheRecordReads)
{
    Records r;
    struct Case {
        const std::string* path;
        int status;
        const char* reading;
    };
    const std::vector<Case> cases = {
        {&r.strict, CTolerantLoad::kCheckStrict, "strict"},
        {&r.blank, CTolerantLoad::kCheckRepaired, "tolerant"},
        {&r.unreadable, CTolerantLoad::kCheckUnreadable, "none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.path);
        const CliRun run = RunCli("check " + *c.path, r.dir);
        EXPECT_EQ(run.status, c.status) << run.err;
        const Json json = Parse(run);
        EXPECT_EQ(json["file"], *c.path);
        EXPECT_EQ(json["status"], c.status);
        EXPECT_EQ(json["reading"], c.reading);
        ASSERT_TRUE(json["repairs"].is_array());
        if (c.status == CTolerantLoad::kCheckStrict) {
            EXPECT_TRUE(json["repairs"].empty());
            EXPECT_FALSE(json.contains("strictError"));
            continue;
        }
        // The strict reading's failure: the code info gives, its meaning, and the counts line.
        const Json& error = json["strictError"];
        EXPECT_EQ(error["code"], StrictCode(*c.path, r.dir));
        EXPECT_FALSE(error["meaning"].get<std::string>().empty());
        EXPECT_EQ(error["file"], "configuration");
        EXPECT_EQ(error["line"], 2);
        EXPECT_EQ(error["text"], SplitLines(ReadFileBytes(*c.path)).at(1));
        EXPECT_EQ(json.contains("tolerantError"), c.status == CTolerantLoad::kCheckUnreadable);
    }
    const Json repaired = Parse(RunCli("check " + r.blank, r.dir));
    ASSERT_EQ(repaired["repairs"].size(), 1u) << repaired.dump();
    const std::string repair = repaired["repairs"][0];
    EXPECT_EQ(repair.rfind("line 2: ' ", 0), 0u) << repair;
    EXPECT_NE(repair.find("blank before"), std::string::npos) << repair;

    const CliRun gone = RunCli("check " + r.missing, r.dir);
    EXPECT_EQ(gone.status, CTolerantLoad::kCheckCannotOpen);
    EXPECT_NE(Parse(gone)["error"].get<std::string>().find("cannot read"), std::string::npos);
}

// With several records, one line each in order, and the worst status in the order 0, 3, 1, 2 (not the
// largest number).
TEST(CheckCommand, SeveralRecordsGiveTheWorstStatus)
{
    Records r;
    const std::vector<std::vector<std::string>> cases = {
        {r.strict, r.strict},
        {r.strict, r.blank},
        {r.blank, r.strict},
        {r.blank, r.unreadable, r.strict},
        {r.unreadable, r.blank},
        {r.strict, r.missing, r.unreadable},
    };
    for (const std::vector<std::string>& files : cases) {
        std::string args;
        int worst = 0;
        std::vector<int> own;
        for (const std::string& file : files) {
            args += " " + file;
            own.push_back(RunCli("check " + file, r.dir).status);
            if (CTolerantLoad::CheckRank(own.back()) > CTolerantLoad::CheckRank(worst))
                worst = own.back();
        }
        SCOPED_TRACE(args);
        const CliRun run = RunCli("check" + args, r.dir);
        EXPECT_EQ(run.status, worst);
        const std::vector<std::string> lines = SplitLines(run.out);
        ASSERT_EQ(lines.size(), files.size()) << run.out;
        for (size_t i = 0; i < files.size(); ++i) {
            const Json line = Json::parse(lines[i]);
            EXPECT_EQ(line["file"], files[i]);
            EXPECT_EQ(line["status"], own[i]);
        }
    }
    // The ranking is not the numbers' order: a repaired record and an unreadable one give 1, not 3.
    EXPECT_EQ(RunCli("check " + r.blank + " " + r.unreadable, r.dir).status, CTolerantLoad::kCheckUnreadable);
    // info keeps its largest-status rule.
    EXPECT_EQ(RunCli("info " + r.missing + " " + r.unreadable, r.dir).status, 2);
}

TEST(CheckCommand, InfoTolerantAddsRepairsAndTheStrictFailure)
{
    Records r;
    const Json plain = Parse(RunCli("info " + r.strict, r.dir));
    EXPECT_FALSE(plain.contains("repairs"));
    EXPECT_FALSE(plain.contains("reading"));

    // A strict record: the same info, with an empty repair list.
    Json strict = Parse(RunCli("info " + r.strict + " --tolerant", r.dir));
    EXPECT_EQ(strict["reading"], "strict");
    EXPECT_EQ(strict["repairs"], Json::array());
    strict.erase("reading");
    strict.erase("repairs");
    EXPECT_EQ(strict, plain);

    // The repaired record reads as the strict one does, apart from the fields of the reading.
    const CliRun run = RunCli("info " + r.blank + " --tolerant", r.dir);
    EXPECT_EQ(run.status, 0) << run.err;
    Json repaired = Parse(run);
    EXPECT_EQ(repaired["reading"], "tolerant");
    EXPECT_EQ(repaired["repairs"].size(), 1u);
    EXPECT_EQ(repaired["strictError"]["code"], StrictCode(r.blank, r.dir));
    EXPECT_EQ(repaired["strictError"]["line"], 2);
    EXPECT_EQ(repaired["analog"], plain["analog"]);
    EXPECT_EQ(repaired["digital"], plain["digital"]);

    // Unreadable: the failure as before, and why.
    const CliRun failed = RunCli("info " + r.unreadable + " --tolerant", r.dir);
    EXPECT_EQ(failed.status, 1);
    const Json failure = Parse(failed);
    EXPECT_EQ(failure["code"], StrictCode(r.unreadable, r.dir));
    EXPECT_EQ(failure["message"], "파일 오류:" + std::to_string(StrictCode(r.unreadable, r.dir)));
    EXPECT_EQ(failure["reading"], "none");
    EXPECT_TRUE(failure.contains("tolerantError"));

    // JSON Lines: the same fields on each record's line.
    const std::vector<std::string> lines = SplitLines(RunCli("info --jsonl --tolerant " + r.strict + " " + r.blank, r.dir).out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[0])["reading"], "strict");
    EXPECT_EQ(Json::parse(lines[1])["reading"], "tolerant");
    EXPECT_EQ(Json::parse(lines[1])["repairs"], repaired["repairs"]);
}

// analyse, panes, render and export take --tolerant: a record the strict reading refuses gives what the
// record it was repaired into gives; without it they fail as before.
TEST(CheckCommand, OtherCommandsReadTolerantlyWhenAsked)
{
    Records r;
    struct Case {
        const char* name;
        std::string args;  // with %s for the record
        std::string out;   // a file the command writes, compared instead of the output when set
    };
    const std::vector<Case> cases = {
        {"analyse", "analyse %s --sample 10", ""},
        {"panes", "panes %s", ""},
        {"export", "export %s " + r.dir.File("out.csv"), r.dir.File("out.csv")},
        {"render", "render %s " + r.dir.File("out.png") + " --width 400 --height 300", r.dir.File("out.png")},
    };
    auto withRecord = [](std::string args, const std::string& path) { return args.replace(args.find("%s"), 2, path); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun expected = RunCli(withRecord(c.args, r.strict), r.dir);
        ASSERT_EQ(expected.status, 0) << expected.err;
        const std::string expectedOut = c.out.empty() ? expected.out : ReadFileBytes(c.out);

        const CliRun refused = RunCli(withRecord(c.args, r.blank), r.dir);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "{\n  \"code\": " + std::to_string(StrictCode(r.blank, r.dir)) + ",\n  \"message\": \"파일 오류:" +
                                   std::to_string(StrictCode(r.blank, r.dir)) + "\"\n}\n");

        const CliRun tolerant = RunCli(withRecord(c.args, r.blank) + " --tolerant", r.dir);
        EXPECT_EQ(tolerant.status, 0) << tolerant.err;
        EXPECT_NE(tolerant.err.find("read only with repairs: 1"), std::string::npos) << tolerant.err;
        EXPECT_EQ(c.out.empty() ? tolerant.out : ReadFileBytes(c.out), expectedOut);

        const CliRun neither = RunCli(withRecord(c.args, r.unreadable) + " --tolerant", r.dir);
        EXPECT_EQ(neither.status, 1);
        EXPECT_EQ(Parse(neither)["reading"], "none");
    }

    // export into a folder: the line of a repaired record carries its repairs.
    const CliRun folder = RunCli("export --tolerant --out-dir " + r.dir.File("csv") + " " + r.strict + " " + r.blank, r.dir);
    EXPECT_EQ(folder.status, 0) << folder.err;
    const std::vector<std::string> lines = SplitLines(folder.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Json::parse(lines[1])["reading"], "tolerant");
    EXPECT_EQ(ReadFileBytes(r.dir.File("csv/rec.csv")), ReadFileBytes(r.dir.File("out.csv")));
}

// The runner's worst status follows the ranking it is given, and stays the largest without one.
TEST(CheckCommand, RunnerRanksStatusesAsTold)
{
    struct Case {
        std::vector<int> statuses;
        int ranked;   // worst by check's order 0, 3, 1, 2
        int largest;  // worst without a ranking
    };
    const std::vector<Case> cases = {
        {{0, 0}, 0, 0},
        {{0, 3}, 3, 3},
        {{3, 1}, 1, 3},
        {{1, 3, 0}, 1, 3},
        {{3, 2, 1}, 2, 3},
        {{2, 3}, 2, 3},
    };
    for (const Case& c : cases) {
        for (const bool ranked : {true, false}) {
            std::FILE* out = std::tmpfile();
            ASSERT_NE(out, nullptr);
            size_t next = 0;
            const CBatchRunner runner(out, ranked ? CBatchRunner::RankFn(CTolerantLoad::CheckRank) : nullptr);
            std::vector<std::string> paths(c.statuses.size(), "rec.cfg");
            const int worst = runner.Run(paths, [&](const std::string&) { return CBatchRunner::SOutcome{c.statuses[next++], {}}; });
            std::fclose(out);
            EXPECT_EQ(worst, ranked ? c.ranked : c.largest) << ranked << " " << ::testing::PrintToString(c.statuses);
        }
    }
}

// ASCII values written with fractions: the strict reading keeps its integers, check says so, and the tolerant
// reading takes them exactly; a BINARY trim refuses them.
TEST(CheckCommand, FractionalValuesAreReportedAndReadExactlyWithRepairs)
{
    CTempDir dir;
    const std::string cfg = dir.Write("f.cfg", "st,dev,1999\n2,2A,0D\n1,V,,,V,0.01,0,0,-99999,99999,1,1,S\n"
                                                 "2,I,,,A,1,0,0,-99999,99999,1,1,S\n60\n1\n1000,3\n01/01/2020,00:00:00.000000\n"
                                                 "01/01/2020,00:00:00.001000\nASCII\n1\n");
    dir.Write("f.dat", "1,0,3877.9999999999995,5\n2,1000,12.5,6\n3,2000,-4.0,7\n");

    CComtradeAssay strict;
    ASSERT_EQ(strict.Load(cfg), 0);
    EXPECT_EQ(strict.AnalogChannels()[0]->GetRaw(0), 3877);  // "12.5 reads as 12"
    EXPECT_EQ(strict.AnalogChannels()[0]->GetRaw(1), 12);
    EXPECT_TRUE(strict.HasFractionalValues());
    CRecordTrimmer trimmer;
    EXPECT_FALSE(trimmer.Write(strict, 0, 2, dir.File("cut"), CRecordTrimmer::EType::Binary));
    EXPECT_NE(trimmer.Error().find("fractions"), std::string::npos) << trimmer.Error();

    CComtradeAssay record;
    CTolerantLoad load(true);
    ASSERT_EQ(load.Load(record, cfg), 0);
    EXPECT_EQ(load.CheckStatus(), CTolerantLoad::kCheckRepaired);
    nlohmann::ordered_json fields;
    load.AddFields(fields);
    EXPECT_EQ(fields["reading"], "tolerant");
    ASSERT_EQ(fields["repairs"].size(), 1u) << fields.dump();  // one per channel; -4.0 is no fraction
    EXPECT_NE(fields["repairs"][0].get<std::string>().find("2 values with fractions in channel V"), std::string::npos);
    const CAnalogObj& v = *record.AnalogChannels()[0];
    EXPECT_EQ(v.GetRawValue(0), 3878.0);
    EXPECT_EQ(v.GetRawValue(1), 12.5);
    EXPECT_EQ(v.GetRawValue(2), -4.0);
    EXPECT_NEAR(v.GetA() * v.GetRawValue(0) + v.GetB(), 38.78, 1e-9);
    const CAnalogObj& i = *record.AnalogChannels()[1];
    EXPECT_FALSE(i.IsFloat());
    EXPECT_EQ(i.GetRaw(2), 7);

    // A record without fractions reads strictly, as before.
    dir.Write("f.dat", "1,0,3878,5\n2,1000,12,6\n3,2000,-4,7\n");
    CComtradeAssay plain;
    CTolerantLoad plainLoad(true);
    ASSERT_EQ(plainLoad.Load(plain, cfg), 0);
    EXPECT_EQ(plainLoad.CheckStatus(), CTolerantLoad::kCheckStrict);
}
