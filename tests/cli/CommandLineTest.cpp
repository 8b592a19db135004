// ondalis-cli as other tools run it: exit statuses, standard output and standard error.
#include "support/CliRun.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(CommandLine, ExitStatusesAndOutputs)
{
    // One temporary folder serves the whole test. Three outcomes are told apart by status: 0 for a
    // result, 1 for a record that fails to load, and 2 for a request that cannot be carried out as
    // written.
    CTempDir dir;
    const std::string good = dir.Write("good.cfg", JoinLines(SampleConfigLines()));
    std::string dat;  // four BINARY records: sample number, time stamp, three analog values, one status word
    // Each record is 16 bytes. The first byte and the first three zeros make a little-endian
    // sample number from 1 to 4, the other four zeros are the time stamp, the six 0x01 bytes give
    // three values of 257 (0x0101), and the last two are the status word.
    for (int r = 0; r < 4; ++r)
        dat += std::string(1, static_cast<char>(r + 1)) + std::string(7, '\0') + std::string(6, '\x01') + std::string(2, '\0');
    dir.Write("good.dat", dat);
    std::vector<std::string> lines = SampleConfigLines();
    // The second line keeps only two fields, so the load fails with code 5.
    lines[1] = "5,3A";
    const std::string bad = dir.Write("bad.cfg", JoinLines(lines));

    CliRun info = RunCli("info " + good, dir);
    EXPECT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"code\": 0"), std::string::npos);
    EXPECT_NE(info.out.find("\"samples\": 4"), std::string::npos);
    EXPECT_TRUE(info.err.empty());

    // A failed load is still an answer, so its JSON goes to standard output with status 1.
    CliRun failed = RunCli("info " + bad, dir);
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.out, "{\n  \"code\": 5,\n  \"message\": \"파일 오류:5\"\n}\n");

    CliRun analyse = RunCli("analyse " + bad + " --sample 1", dir);
    EXPECT_EQ(analyse.status, 1);
    EXPECT_NE(analyse.out.find("\"code\": 5"), std::string::npos);

    // A file that is not there counts as bad usage here, not as a failed load. 2147483648 is one
    // more than a 32-bit int holds, and 3x and 0x1 begin with a digit but are not decimal
    // throughout.
    const std::vector<std::string> usages = {
        "", "bogus", "info", "export a b c", "info " + dir.File("missing.cfg"), "info " + good + " --bogus",
        "analyse " + good, "analyse " + good + " --sample", "analyse " + good + " --sample -1",
        "analyse " + good + " --sample x", "analyse " + good + " --sample 3x", "analyse " + good + " --sample 0x1",
        "analyse " + good + " --sample 2147483648", "analyse " + good + " --sample 1 --bogus",
        "analyse " + good + " " + good + " --sample 1", "generate " + dir.File("rec") + " --seed",
        "generate ''"};
    for (const std::string& usage : usages) {
        CliRun r = RunCli(usage, dir);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_EQ(LineCount(r.err), 1u) << usage << ": " << r.err;
        // Searching backwards from position 0 can match only at the start, so this asks for a
        // prefix.
        EXPECT_EQ(r.err.rfind("ondalis-cli: ", 0), 0u) << usage << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << usage;
    }

    for (const char* help : {"--help", "-h"}) {
        CliRun r = RunCli(help, dir);
        EXPECT_EQ(r.status, 0) << help;
        EXPECT_TRUE(r.err.empty()) << help;
        // The blank after each name keeps a longer word from matching.
        for (const char* command : {"info ", "analyse ", "generate ", "render "})
            EXPECT_NE(r.out.find(std::string("ondalis-cli ") + command), std::string::npos) << help << ": " << command;
    }
}

// Numbers are decimal whatever their leading zeros, and a repeated option keeps its last value.
TEST(CommandLine, SpellingsOfOneRequestGiveOneOutput)
{
    CTempDir dir;
    const std::string rec = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + rec + " --analog 1 --digital 0 --duration 0.05", dir).status, 0);
    const std::string analyse = "analyse " + rec + ".cfg ";
    const CliRun ten = RunCli(analyse + "--sample 10", dir);
    ASSERT_EQ(ten.status, 0) << ten.err;
    // Sample 8 is what "010" would be read as in octal; the cases below need it to look different.
    ASSERT_NE(RunCli(analyse + "--sample 8", dir).out, ten.out);
    for (const char* spelling : {"--sample 010", "--sample +10", "--sample 3 --sample 10"}) {
        const CliRun r = RunCli(analyse + spelling, dir);
        EXPECT_EQ(r.status, 0) << spelling << ": " << r.err;
        EXPECT_EQ(r.out, ten.out) << spelling;
    }
}
