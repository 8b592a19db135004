// ondalis-cli trim as a user runs it: its exit statuses and the record it writes.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

// What analyse gives for every channel at a sample, without the axis scales, which follow the whole record.
nlohmann::json AnalysisAt(const std::string& cfg, int sample, const CTempDir& dir)
{
    const CliRun r = RunCli("analyse " + cfg + " --sample " + std::to_string(sample), dir);
    EXPECT_EQ(r.status, 0) << r.err;
    nlohmann::json channels = nlohmann::json::parse(r.out);
    for (nlohmann::json& ch : channels) {
        ch.erase("axisInst");
        ch.erase("axisRms");
    }
    return channels;
}

}  // namespace

TEST(TrimCommand, WritesTheRangeAndReportsFailures)
{
    CTempDir dir;
    const std::string rec = dir.File("rec");
    ASSERT_EQ(
        RunCli("generate " + rec + " --type binary --analog 3 --digital 2 --rate 1920 --duration 0.2", dir).status, 0);
    const std::string cfg = rec + ".cfg";

    for (const char* type : {"ascii", "binary"}) {
        const std::string cut = dir.File(std::string("cut-") + type);
        const CliRun r = RunCli("trim " + cfg + " " + cut + " --from 41 --to 200 --type " + type, dir);
        ASSERT_EQ(r.status, 0) << type << ": " << r.err;
        EXPECT_TRUE(r.err.empty()) << r.err;
        const CliRun info = RunCli("info " + cut + ".cfg", dir);
        EXPECT_EQ(info.status, 0);
        EXPECT_NE(info.out.find("\"endSamp\": 160"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find(std::string("\"fileType\": \"") + (type[0] == 'a' ? "ASCII" : "BINARY")),
                  std::string::npos);
        // A cycle is 32 samples: sample 100 of the original has its whole window inside the range, as sample 60
        // of the trimmed record.
        const nlohmann::json at100 = AnalysisAt(cfg, 100, dir);
        ASSERT_EQ(at100.size(), 3u);
        EXPECT_EQ(AnalysisAt(cut + ".cfg", 60, dir), at100) << type;
        EXPECT_EQ(AnalysisAt(cut + ".cfg", 160, dir), AnalysisAt(cfg, 200, dir)) << type;
        // Sample 41, the first kept one, has no whole window in the trimmed record: its analysis differs.
        EXPECT_NE(AnalysisAt(cut + ".cfg", 1, dir), AnalysisAt(cfg, 41, dir)) << type;
    }

    // A failed load: 1 with the code.
    const std::string bad = dir.Write("bad.cfg", "station,dev,1999\n5,3A\n");
    const CliRun failed = RunCli("trim " + bad + " " + dir.File("x") + " --from 1 --to 2", dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.out.find("\"code\": 5"), std::string::npos) << failed.out;

    // An unwritable target keeps the old file and says why on one line.
    const std::string old = dir.Write("old.cfg", "old\n");
    ASSERT_EQ(mkdir(dir.File("old.dat").c_str(), 0755), 0);
    const CliRun locked = RunCli("trim " + cfg + " " + dir.File("old") + " --from 1 --to 10", dir);
    EXPECT_EQ(locked.status, 2);
    EXPECT_EQ(LineCount(locked.err), 1u) << locked.err;
    EXPECT_NE(locked.err.find("old.dat"), std::string::npos) << locked.err;
    EXPECT_EQ(ReadFileBytes(old), "old\n");

    const std::string out = dir.File("out");
    const std::vector<std::string> usages = {
        "trim " + cfg,
        "trim " + cfg + " " + out,
        "trim " + cfg + " " + out + " --from 1",
        "trim " + cfg + " " + out + " --to 5",
        "trim " + cfg + " " + out + " --from x --to 5",
        "trim " + cfg + " " + out + " --from -1 --to 5",
        "trim " + cfg + " " + out + " --from 1 --to 5 --type csv",
        "trim " + cfg + " " + out + " --from 1 --to 99999",
        "trim " + cfg + " '' --from 1 --to 5",
        "trim " + dir.File("missing.cfg") + " " + out + " --from 1 --to 5",
        "trim " + cfg + " " + dir.File("none/out") + " --from 1 --to 5",
    };
    for (const std::string& usage : usages) {
        const CliRun r = RunCli(usage, dir);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_EQ(LineCount(r.err), 1u) << usage << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << usage;
    }
    struct stat st {};
    EXPECT_NE(stat((out + ".cfg").c_str(), &st), 0) << "a refused trim wrote a file";

    const CliRun help = RunCli("--help", dir);
    EXPECT_NE(help.out.find("ondalis-cli trim "), std::string::npos);
}
