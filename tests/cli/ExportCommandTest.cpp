// `ondalis-cli export` as a user runs it: its file read back against `ondalis-cli analyse`, the limits and
// a write that fails.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>

namespace {

// Splits on every comma and knows no quoting, so it suits only files whose fields hold no commas.
// An empty line becomes a row without fields, and an empty last field is dropped: "1,2," gives two
// fields.
std::vector<std::vector<std::string>> ReadCsv(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(ReadFileBytes(path));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string f; std::getline(cells, f, ',');)
            fields.push_back(f);
        rows.push_back(fields);
    }
    return rows;
}

// The whole text has to be a number: "1.5x" stops at the x, which records a failure but still
// returns 1.5. std::from_chars ignores the locale, so a decimal comma setting cannot change the
// result.
double Number(const std::string& text)
{
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << text;
    return v;
}

}  // namespace

TEST(ExportCommand, ValuesEqualTheAnalysedInstantaneousValues)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + base + " --analog 3 --digital 2 --duration 0.1", dir).status, 0);
    for (const bool primary : {false, true}) {
        SCOPED_TRACE(primary ? "primary" : "secondary");
        const std::string flag = primary ? " --primary" : "";
        const std::string csv = dir.File("out.csv");
        const CliRun run = RunCli("export " + base + ".cfg " + csv + flag, dir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.err.empty());
        const auto rows = ReadCsv(csv);
        ASSERT_GT(rows.size(), 100u);
        // Two leading columns come before the three analog and two digital ones, which puts analog
        // channel a in column 2 + a.
        ASSERT_EQ(rows[0].size(), 2u + 3u + 2u);
        // Row 0 is the heading, so row 1 is the first sample. One row further in and the last row
        // are checked too.
        for (const size_t row : {size_t{1}, size_t{57}, rows.size() - 1}) {
            // The sample number is taken from the row itself, so the comparison holds whatever
            // number the export starts from.
            const std::string sample = rows[row][0];
            const CliRun analyse = RunCli("analyse " + base + ".cfg --sample " + sample + flag, dir);
            ASSERT_EQ(analyse.status, 0) << analyse.err;
            const nlohmann::json json = nlohmann::json::parse(analyse.out);
            // Equality is exact, without a tolerance, so both commands have to print enough digits
            // to give back the same double.
            ASSERT_EQ(json.size(), 3u);
            for (size_t a = 0; a < 3; ++a)
                EXPECT_EQ(Number(rows[row][2 + a]), json[a]["inst"].get<double>()) << "sample " << sample;
        }
    }
}

TEST(ExportCommand, FromAndToAndBadUsage)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    ASSERT_EQ(RunCli("generate " + base + " --analog 2 --digital 1 --duration 0.1", dir).status, 0);
    const std::string csv = dir.File("part.csv");
    ASSERT_EQ(RunCli("export " + base + ".cfg " + csv + " --from 11 --to 40", dir).status, 0);
    const auto rows = ReadCsv(csv);
    // Both ends are included: 40 - 11 + 1 = 30 samples, and the heading makes 31 rows.
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[1][0], "11");
    EXPECT_EQ(rows.back()[0], "40");

    // The first entry is spelled as std::string because a braced list in a range-for needs one
    // type, and the others are already strings.
    for (const std::string& usage : {std::string("export"), "export " + base + ".cfg", "export " + base + ".cfg " + csv + " --from x",
                                     "export " + base + ".cfg " + csv + " --from 9 --to 3",
                                     "export " + dir.File("missing.cfg") + " " + csv}) {
        const CliRun r = RunCli(usage, dir);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_NE(r.err.find("ondalis-cli: "), std::string::npos) << usage;
    }
}

TEST(ExportCommand, AFailedWriteSaysSoAndKeepsTheOldFile)
{
    CTempDir dir;
    const std::string base = dir.File("rec");
    // The record has to be long enough for its CSV to pass the size limit set below.
    ASSERT_EQ(RunCli("generate " + base + " --duration 0.5", dir).status, 0);
    const std::string old = dir.Write("old.csv", "old contents\n");
    // A file size limit fails the write part-way, whoever runs the test.
    const CliRun limited = RunShell("sh -c \"trap '' XFSZ; ulimit -f 2; exec " + std::string(ONDALIS_CLI_PATH) + " export " + base +
                                  ".cfg " + old + "\"",
                              dir);
    // The shell ignores SIGXFSZ, and an ignored signal stays ignored across exec. The write past
    // the limit then returns an error instead of ending the process, so the program can report it
    // and exit with 1.
    EXPECT_EQ(limited.status, 1);
    EXPECT_NE(limited.err.find("ondalis-cli: cannot write " + old + ": "), std::string::npos) << limited.err;
    EXPECT_EQ(ReadFileBytes(old), "old contents\n");

    const std::string missing = dir.File("no/such/folder/out.csv");
    const CliRun r = RunCli("export " + base + ".cfg " + missing, dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot write " + missing + ": No such file or directory"), std::string::npos) << r.err;

    // No entry whose name starts with .old.csv may remain beside the target after the failed
    // write. The loop looks at this folder only, not below it.
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind(".old.csv", 0), 0u) << entry.path();
}
