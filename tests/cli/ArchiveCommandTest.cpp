// ondalis-cli index and find as a user runs them: the summary line, the filters, and the exit statuses
// and messages of bad dates, missing folders and files that are no index.
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>
#include <sstream>
#include <string>

using Json = nlohmann::ordered_json;

namespace {

// The file names of find's lines; a line that is no JSON object fails the test.
std::set<std::string> Names(const std::string& out)
{
    // A set drops order and duplicates, so two records with the same file name in different
    // folders would count once. A path without a slash stays whole, since npos + 1 wraps to 0.
    std::set<std::string> names;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a malformed line gives a discarded value, which is no object, so
        // the check below reports the line instead of the parser throwing.
        const Json json = Json::parse(line, nullptr, false);
        EXPECT_TRUE(json.is_object()) << line;
        if (json.is_object())
            names.insert(json["path"].get<std::string>().substr(json["path"].get<std::string>().rfind('/') + 1));
    }
    return names;
}

// Each test gets its own folder with three generated records and a fresh index of them, so what
// one test does to the index can't reach another.
class ArchiveCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Generate("recs/north", "--station 'North Yard' --duration 0.3");
        Generate("recs/south", "--station 'South' --fault CG --duration 0.3");
        // The file name says Riverside and the record itself says Plain, so a match on Riverside
        // can only come from the name.
        Generate("recs/2/240105,120000000,0,Riverside,DFR1,Grid", "--station Plain --fault AB --duration 0.3");
        m_db = m_dir.File("index.sqlite");
        const CliRun r = RunCli("index " + m_dir.File("recs") + " --db " + m_db + " --jobs 2", m_dir);
        // A fatal failure here keeps the test body from running against an index that wasn't
        // built.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Json::parse(r.out), Json::parse(R"({"indexed": 3, "unchanged": 0, "removed": 0, "failed": 0})"));
    }
    void Generate(const std::string& base, const std::string& options)
    {
        std::filesystem::create_directories(std::filesystem::path(m_dir.File(base)).parent_path());
        // The quotes keep the path one shell word; options go in bare, so callers quote values
        // with spaces themselves.
        const CliRun r = RunCli("generate '" + m_dir.File(base) + "' " + options, m_dir);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    // The options are pasted into a shell command. A non-zero exit is recorded as a failure, but
    // the test goes on with the names that were printed.
    std::set<std::string> Find(const std::string& options)
    {
        const CliRun r = RunCli("find --db " + m_db + " " + options, m_dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return Names(r.out);
    }

    CTempDir m_dir;
    std::string m_db;
};

TEST_F(ArchiveCommandTest, FindsByStationFaultChannelDateAndCondition)
{
    const std::string model = "240105,120000000,0,Riverside,DFR1,Grid.cfg";
    EXPECT_EQ(Find(""), (std::set<std::string> {"north.cfg", "south.cfg", model}));
    // Part of the station is enough and case doesn't count: north finds 'North Yard'.
    EXPECT_EQ(Find("--station north"), (std::set<std::string> {"north.cfg"}));
    // The station of the file name counts too.
    EXPECT_EQ(Find("--station RIVERSIDE"), (std::set<std::string> {model}));
    EXPECT_EQ(Find("--fault cg"), (std::set<std::string> {"south.cfg"}));
    EXPECT_EQ(Find("--fault AB"), (std::set<std::string> {model}));
    // Only the model records have the breaker's contact.
    EXPECT_EQ(Find("--channel 'cb 52A'"), (std::set<std::string> {"south.cfg", model}));
    // The outer double quotes are for the shell, so that the single quotes reach the condition as
    // a text literal.
    EXPECT_EQ(Find("--where \"name_company = 'Grid'\""), (std::set<std::string> {model}));
    EXPECT_EQ(Find("--where 'analog > 7'"), (std::set<std::string> {"north.cfg"}));
    // Every generated record starts on 2025-06-14: --to takes the whole day.
    EXPECT_EQ(Find("--from 2025-06-14 --to 2025-06-14").size(), 3u);
    // The bounds just miss the records on both sides: the day after their start, and the last
    // minute of the day before.
    EXPECT_EQ(Find("--from 2025-06-15").size(), 0u);
    EXPECT_EQ(Find("--to 2025-06-13T23:59").size(), 0u);
}

TEST_F(ArchiveCommandTest, BadUsageAndBadDatabasesExitWithAMessage)
{
    CliRun r = RunCli("find --db " + m_db + " --from 14/06/2025", m_dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--from takes YYYY-MM-DD"), std::string::npos) << r.err;

    r = RunCli("find --db " + m_db + " --where 'no_such_column = 1'", m_dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no_such_column"), std::string::npos) << r.err;

    // The text closes a bracket early and appends a DELETE. The command must fail, and the
    // unfiltered find must still count all three records.
    r = RunCli("find --db " + m_db + " --where \"1); DELETE FROM records; SELECT (1\"", m_dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(Find("").size(), 3u);

    r = RunCli("index " + m_dir.File("nowhere") + " --db " + m_db, m_dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("nowhere is neither a folder nor a record file"), std::string::npos) << r.err;

    const std::string junk = m_dir.Write("junk.sqlite", "these bytes are no database, and stay as they are\n");
    r = RunCli("index " + m_dir.File("recs") + " --db " + junk, m_dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not an index"), std::string::npos) << r.err;
    // The refusal must also leave the foreign file byte for byte as it was.
    EXPECT_EQ(ReadFileBytes(junk), "these bytes are no database, and stay as they are\n");

    // find never makes an index.
    r = RunCli("find --db " + m_dir.File("missing.sqlite"), m_dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(std::filesystem::exists(m_dir.File("missing.sqlite")));
}

}  // namespace
