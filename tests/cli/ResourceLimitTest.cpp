// Under limits on memory and file size a command ends in one of its documented ways, never by a signal
// or an abort, and leaves no temporary file behind.
#include "support/CliRun.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

TEST(MemoryShortage, EveryCommandEndsWithItsStatusUnderAnyLimit)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
    CTempDir dir;
    const std::string base = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + base + " --analog 12 --digital 4 --rate 4000 --duration 2", dir).status, 0);
    const std::string cfg = base + ".cfg";
    const std::string commands[] = {
        "info " + cfg,
        "analyse " + cfg + " --sample 100",
        "panes " + cfg,
        "check " + cfg,
        "export " + cfg + " " + dir.File("out.csv"),
    };
    for (const std::string& command : commands) {
        SCOPED_TRACE(command);
        bool finished = false;
        // From below what the program needs to start up to what the whole command needs.
        for (int mib = 40; mib <= 400 && !finished; mib += 3) {
            SCOPED_TRACE(std::to_string(mib) + " MiB");
            const std::string limit = "ulimit -v " + std::to_string(mib * 1024) + "; exec " ONDALIS_CLI_PATH " ";
            // Below what the program needs to start (the loader, the libraries' initialisers) no code
            // of ours runs.
            if (RunShell(limit + "--help >/dev/null", dir).status != 0)
                continue;
            const CliRun run = RunShell(limit + command, dir);
            ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << ": " << run.err;
            if (run.status == 1) {
                // check reports it in its JSON, the others on standard error
                EXPECT_NE((run.err + run.out).find("not enough memory"), std::string::npos) << run.err;
            }
            finished = run.status == 0;
        }
        EXPECT_TRUE(finished) << "the command never finished under 400 MiB";
    }
}

// Past the file-size limit a write fails as a full disk would: the command's failed-write status, its
// message, the old target kept and no temporary file left.
TEST(FileSizeLimit, WritersReportTheFailedWriteAndLeaveNoTemporaryFile)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + base + " --analog 12 --rate 4000 --duration 2", dir).status, 0);
    const std::string cfg = base + ".cfg";
    const struct {
        const char* name;
        std::string args;
        std::string target;
        int status;
    } writers[] = {
        {"export", "export " + cfg + " " + dir.File("out.csv"), dir.File("out.csv"), 1},
        {"trim", "trim " + cfg + " " + dir.File("cut") + " --from 1 --to 8000", dir.File("cut.dat"), 2},
    };
    for (const auto& writer : writers) {
        SCOPED_TRACE(writer.name);
        dir.Write(std::filesystem::path(writer.target).filename().string(), "old");
        // 16 KiB, in the 1024-byte blocks of bash and the 512-byte blocks of dash alike below the outputs.
        const CliRun run = RunShell("ulimit -f 16; exec " ONDALIS_CLI_PATH " " + writer.args, dir);
        EXPECT_EQ(run.status, writer.status) << run.err;
        EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFileBytes(writer.target), "old");
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
            EXPECT_NE(name.front(), '.') << name;
        }
    }
}

// Limits anywhere from below the first block to past the whole output: each writer either writes
// what it writes without a limit or fails as above, keeping the old target and leaving nothing behind.
TEST(FileSizeLimit, WritersUnderAnyLimitWriteWholeOrNothing)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + base + " --analog 6 --rate 4000 --duration 0.5", dir).status, 0);
    const std::string cfg = base + ".cfg";
    const struct {
        const char* name;
        std::string args;
        std::string target;
        int failed;
    } writers[] = {
        {"export", "export " + cfg + " " + dir.File("out.csv"), dir.File("out.csv"), 1},
        {"trim", "trim " + cfg + " " + dir.File("cut") + " --from 1 --to 1500", dir.File("cut.dat"), 2},
        {"render", "render " + cfg + " " + dir.File("out.svg") + " --width 400 --height 300", dir.File("out.svg"), 1},
    };
    std::mt19937 rng(1153);
    for (const auto& writer : writers) {
        ASSERT_EQ(RunCli(writer.args, dir).status, 0) << writer.name;
        const std::string whole = ReadFileBytes(writer.target);
        const long long blocks = static_cast<long long>(whole.size() / 512) + 2;
        for (int round = 0; round < 6; ++round) {
            const long long limit = 1 + static_cast<long long>(rng() % static_cast<unsigned>(blocks));
            SCOPED_TRACE(testing::Message() << writer.name << " ulimit -f " << limit);
            dir.Write(std::filesystem::path(writer.target).filename().string(), "old");
            const CliRun run = RunShell("ulimit -f " + std::to_string(limit) + "; exec " ONDALIS_CLI_PATH " " + writer.args, dir);
            if (run.status == 0) {
                EXPECT_EQ(ReadFileBytes(writer.target), whole);
            } else {
                EXPECT_EQ(run.status, writer.failed) << run.err;
                EXPECT_EQ(ReadFileBytes(writer.target), "old");
            }
            for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
                const std::string name = entry.path().filename().string();
                EXPECT_EQ(name.find("tmp"), std::string::npos) << name;
                EXPECT_NE(name.front(), '.') << name;
            }
        }
    }
}
