// The index over folders of records: the rows and channels of generated records against what they were
// generated with, unreadable files as rows, a symlink loop, a second run, a cancelled run, databases that
// are not an index or are locked, and the read-only search.
#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveIndexer.h"
#include "archive/ArchiveQuery.h"
#include "archive/SqlStatement.h"
#include "support/CliRun.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Makes a record by running the program's own generate command. The base stands in single quotes
// because some names hold spaces, so it must not contain a single quote itself. The ASSERT leaves
// only this helper: after a failed run the calling test goes on and fails later at its own counts.
void Generate(const CTempDir& dir, const std::string& base, const std::string& options)
{
    std::filesystem::create_directories(std::filesystem::path(dir.File(base)).parent_path());
    const CliRun r = RunCli("generate '" + dir.File(base) + "' " + options, dir);
    ASSERT_EQ(r.status, 0) << r.err;
}

// Every row of the index by the file's name, as find prints it.
std::map<std::string, Json> Rows(const std::string& dbPath, const CArchiveQuery::SFilter& filter = {})
{
    CArchiveDatabase db(dbPath, CArchiveDatabase::EMode::ReadOnly);
    std::map<std::string, Json> rows;
    CArchiveQuery::Run(db, filter, [&rows](const CSqlStatement& row) {
        Json json = CArchiveQuery::RowJson(row);
        // A row with path_hex is keyed by the whole hex text, which has no slash for filename() to
        // cut at.
        const std::string path = json.contains("path_hex") ? json["path_hex"].get<std::string>()
                                                           : json["path"].get<std::string>();
        // Files of the same name in different folders fall on one key, so the size of the map
        // equals the number of records only while a test keeps its file names distinct.
        rows[std::filesystem::path(path).filename().string()] = json;
    });
    return rows;
}

// Gives name, unit and kind of each channel in rowid order. The slash before the name keeps
// "a.cfg" from matching "ba.cfg", but LIKE still reads % and _ in fileName as wildcards and
// ignores ASCII case.
std::vector<std::vector<std::string>> Channels(const std::string& dbPath, const std::string& fileName)
{
    CArchiveDatabase db(dbPath, CArchiveDatabase::EMode::ReadOnly);
    CSqlStatement s(db.Handle(), "SELECT c.name, c.unit, c.kind FROM channels c JOIN records r ON c.record = r.id "
                                 "WHERE r.path LIKE '%/' || ?1 ORDER BY c.rowid");
    s.BindText(1, fileName);
    std::vector<std::vector<std::string>> channels;
    while (s.Step())
        channels.push_back({s.Bytes(0), s.Bytes(1), s.Bytes(2)});
    return channels;
}

// Opens the database for this one run and closes it on return, so that each call starts from what
// the file holds and the tests can look at it afterwards through a connection of their own.
CArchiveIndexer::SCounts Index(const std::string& dbPath, const std::vector<std::string>& roots,
                               const CArchiveIndexer::ProgressFn& progress = nullptr)
{
    CArchiveDatabase db(dbPath, CArchiveDatabase::EMode::Write);
    return CArchiveIndexer(db, 0).Run(roots, progress);
}

TEST(ArchiveIndexerTest, RowsHoldWhatTheRecordsWereMadeWithAndUnreadableFilesTheirCode)
{
    CTempDir dir;
    Generate(dir, "recs/plain", "--station 'North Yard' --rate 2400 --duration 0.5 --analog 3 --digital 2");
    Generate(dir, "recs/sub/230914,101502123,+2,North Yard,DFR7,Grid Co", "--fault BC --duration 0.5");
    dir.Write("recs/sub/broken.CFG", "not a configuration\n");
    // A link back up: walked once.
    std::filesystem::create_directory_symlink("..", dir.File("recs/sub/up"));
    const std::string db = dir.File("index.sqlite");

    const CArchiveIndexer::SCounts counts = Index(db, {dir.File("recs")});
    // The broken file counts here as well as under failed: two generated records and one
    // unreadable make 3. Following the link would raise this count, while the map below would hide
    // the doubles under equal names.
    EXPECT_EQ(counts.indexed, 3u);
    EXPECT_EQ(counts.failed, 1u);
    EXPECT_EQ(counts.removed, 0u);

    const std::map<std::string, Json> rows = Rows(db);
    ASSERT_EQ(rows.size(), 3u);
    const Json& plain = rows.at("plain.cfg");
    EXPECT_EQ(plain["station"], "North Yard");
    EXPECT_EQ(plain["revision"], "1999");
    EXPECT_EQ(plain["rate"], 2400.0);
    // 0.5 s at 2400 samples a second.
    EXPECT_EQ(plain["samples"], 1200);
    EXPECT_EQ(plain["analog"], 3);
    EXPECT_EQ(plain["status"], 2);
    // The duration runs from the first sample to the last, so 1200 samples span 1199 intervals,
    // about 0.49958 s and not 0.5.
    EXPECT_NEAR(plain["duration"].get<double>(), 1199.0 / 2400.0, 1e-9);
    EXPECT_EQ(plain["reading"], "strict");
    EXPECT_EQ(plain["code"], 0);
    // The station above comes from the record's content; the name_ fields come from the file name,
    // and "plain.cfg" has no such fields to give.
    EXPECT_TRUE(plain["name_station"].is_null());

    // The two-source model's fault between B and C, its answer independent of the summary.
    const Json& model = rows.at("230914,101502123,+2,North Yard,DFR7,Grid Co.cfg");
    EXPECT_EQ(model["fault_type"], "BC");
    EXPECT_TRUE(model["duration_ms"].is_number());
    EXPECT_GT(model["peak_current"].get<double>(), 0.0);
    // Taken from the name's first two fields: 230914 becomes the date, 101502123 the time with its
    // last three digits as milliseconds.
    EXPECT_EQ(model["name_date"], "2023-09-14");
    EXPECT_EQ(model["name_time"], "10:15:02.123");
    EXPECT_EQ(model["name_station"], "North Yard");
    EXPECT_EQ(model["name_company"], "Grid Co");
    EXPECT_EQ(Channels(db, "230914,101502123,+2,North Yard,DFR7,Grid Co.cfg"),
              (std::vector<std::vector<std::string>> {{"VA", "V", "voltage"},
                                                     {"VB", "V", "voltage"},
                                                     {"VC", "V", "voltage"},
                                                     {"IA", "A", "current"},
                                                     {"IB", "A", "current"},
                                                     {"IC", "A", "current"},
                                                     {"IN", "A", "current"},
                                                     {"TRIP", "", "status"},
                                                     {"CB 52a", "", "status"}}));

    const Json& broken = rows.at("broken.CFG");
    EXPECT_EQ(broken["reading"], "none");
    EXPECT_GT(broken["code"].get<int>(), 0);
    EXPECT_TRUE(broken["station"].is_null());
}

TEST(ArchiveIndexerTest, ASecondRunReadsOnlyChangedFilesAndDropsGoneOnes)
{
    CTempDir dir;
    Generate(dir, "recs/a", "--duration 0.1 --station A");
    Generate(dir, "recs/b", "--duration 0.1 --station B");
    Generate(dir, "recs/c", "--duration 0.1 --station C");
    const std::string db = dir.File("index.sqlite");
    ASSERT_EQ(Index(db, {dir.File("recs")}).indexed, 3u);

    Generate(dir, "recs/a", "--duration 0.1 --station 'A changed'");
    // Only the .cfg goes and c.dat stays behind, which is enough for the record to count as gone.
    std::filesystem::remove(dir.File("recs/c.cfg"));
    const CArchiveIndexer::SCounts second = Index(db, {dir.File("recs")});
    // The three rows of the first run are all accounted for: a is read again, b is skipped, c is
    // dropped.
    EXPECT_EQ(second.indexed, 1u);
    EXPECT_EQ(second.unchanged, 1u);
    EXPECT_EQ(second.removed, 1u);
    const std::map<std::string, Json> rows = Rows(db);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.at("a.cfg")["station"], "A changed");
    EXPECT_EQ(rows.at("b.cfg")["station"], "B");

    // A folder indexed beside another leaves the other's rows alone.
    Generate(dir, "other/d", "--duration 0.1");
    const CArchiveIndexer::SCounts third = Index(db, {dir.File("other")});
    EXPECT_EQ(third.indexed, 1u);
    EXPECT_EQ(third.removed, 0u);
    // a and b from the first folder, d from the second.
    EXPECT_EQ(Rows(db).size(), 3u);
}

TEST(ArchiveIndexerTest, ACancelledRunLeavesTheBatchesItFinishedAndTheNextRunTheRest)
{
    CTempDir dir;
    // More than one batch, so that a run stopped early has both something kept and something left
    // to do.
    const std::size_t files = CArchiveIndexer::kBatch + 6;
    for (std::size_t i = 0; i < files; ++i)
        Generate(dir, "recs/r" + std::to_string(i), "--duration 0.02 --analog 1 --digital 1");
    const std::string db = dir.File("index.sqlite");
    // The callback's false asks the run to stop the first time progress is reported.
    const CArchiveIndexer::SCounts first = Index(db, {dir.File("recs")}, [](std::size_t, std::size_t) { return false; });
    EXPECT_TRUE(first.cancelled);
    const std::size_t kept = Rows(db).size();
    EXPECT_GE(kept, 1u);
    EXPECT_LT(kept, files);
    // The count of a cancelled run must cover only rows that are really stored, since the next
    // run's figures are checked against it.
    EXPECT_EQ(kept, first.indexed);

    const CArchiveIndexer::SCounts second = Index(db, {dir.File("recs")});
    EXPECT_FALSE(second.cancelled);
    EXPECT_EQ(second.unchanged, kept);
    // If the first run kept exactly one batch, this one finds kBatch files unchanged and reads the
    // other 6.
    EXPECT_EQ(second.indexed, files - kept);
    EXPECT_EQ(Rows(db).size(), files);
}

TEST(ArchiveIndexerTest, AFileThatIsNoIndexIsRefusedAndLeftAsItWas)
{
    CTempDir dir;
    // These bytes lack the header of an SQLite file, so this is the case of no database at all;
    // the next one is a valid database with another program's table.
    const std::string junk = dir.Write("junk.sqlite", std::string(4096, 'x'));
    EXPECT_THROW(CArchiveDatabase(junk, CArchiveDatabase::EMode::Write), CArchiveError);
    EXPECT_EQ(ReadFileBytes(junk), std::string(4096, 'x'));

    const std::string foreign = dir.File("foreign.sqlite");
    {
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(foreign.c_str(), &other), SQLITE_OK);
        sqlite3_exec(other, "CREATE TABLE accounts (name TEXT); INSERT INTO accounts VALUES ('kept')", nullptr, nullptr,
                     nullptr);
        // Closed before the bytes are read, so that the comparison below starts from the finished
        // file.
        sqlite3_close(other);
    }
    const std::string before = ReadFileBytes(foreign);
    // A try block instead of EXPECT_THROW, because the message is checked too; the line after the
    // constructor is reached only if nothing was thrown.
    try {
        CArchiveDatabase db(foreign, CArchiveDatabase::EMode::Write);
        ADD_FAILURE() << "a database of something else was taken as an index";
    } catch (const CArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("not an index"), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadFileBytes(foreign), before);
}

TEST(ArchiveIndexerTest, ALockedIndexIsReportedAsLockedAndWorksOnceFree)
{
    CTempDir dir;
    Generate(dir, "recs/a", "--duration 0.1");
    const std::string db = dir.File("index.sqlite");
    ASSERT_EQ(Index(db, {dir.File("recs")}).indexed, 1u);
    // Gives the blocked run a new record to store.
    Generate(dir, "recs/b", "--duration 0.1");

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &holder), SQLITE_OK);
    // The exclusive transaction keeps other connections from writing until the COMMIT below, which
    // has no changes of its own to store.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        Index(db, {dir.File("recs")});
        ADD_FAILURE() << "a locked index was written";
    } catch (const CArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("locked"), std::string::npos) << error.what();
    }
    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The refused run left no trace of b, so the run after it still finds b as new.
    EXPECT_EQ(Rows(db).size(), 1u);
    EXPECT_EQ(Index(db, {dir.File("recs")}).indexed, 1u);
    EXPECT_EQ(Rows(db).size(), 2u);
}

TEST(ArchiveIndexerTest, TheSearchCannotChangeTheIndex)
{
    CTempDir dir;
    Generate(dir, "recs/a", "--duration 0.1");
    const std::string path = dir.File("index.sqlite");
    ASSERT_EQ(Index(path, {dir.File("recs")}).indexed, 1u);
    CArchiveDatabase db(path, CArchiveDatabase::EMode::ReadOnly);
    EXPECT_THROW(db.Execute("DELETE FROM records"), CArchiveError);
    // The first text closes a parenthesis and adds a statement of its own, the second widens the
    // condition. Whether Run throws or returns is left open; what counts is the row still there at
    // the end.
    for (const char* where : {"1); DELETE FROM records; SELECT (1", "1) OR (1"}) {
        CArchiveQuery::SFilter filter;
        filter.where = where;
        try {
            CArchiveQuery::Run(db, filter, [](const CSqlStatement&) {});
        } catch (const CArchiveError&) {
        }
    }
    EXPECT_EQ(Rows(path).size(), 1u);
}

TEST(ArchiveIndexerTest, APathThatIsNoUtf8KeepsItsBytes)
{
    CTempDir dir;
    std::filesystem::create_directories(dir.File("recs"));
    Generate(dir, "recs/plain", "--duration 0.1");
    // The byte E9 opens a three-byte sequence in UTF-8, and the dot after it cannot continue one,
    // so the name is invalid. The dot also ends the hex escape, which would otherwise take in
    // following hex digits.
    const std::string raw = dir.File("recs/caf\xe9.cfg");
    // Generated under a plain name and renamed afterwards, so the odd byte never passes through a
    // command line. The .dat file needs the same new base name to stay with its .cfg, and the file
    // system must accept such names.
    std::filesystem::rename(dir.File("recs/plain.cfg"), raw);
    std::filesystem::rename(dir.File("recs/plain.dat"), dir.File("recs/caf\xe9.dat"));
    const std::string db = dir.File("index.sqlite");
    ASSERT_EQ(Index(db, {dir.File("recs")}).failed, 0u);

    CArchiveDatabase readOnly(db, CArchiveDatabase::EMode::ReadOnly);
    CSqlStatement s(readOnly.Handle(), "SELECT path IS NULL, path_bytes, reading FROM records");
    ASSERT_TRUE(s.Step());
    // The text column stays NULL for such a path and path_bytes holds it byte for byte.
    EXPECT_EQ(s.Int(0), 1);
    EXPECT_EQ(s.Bytes(1), raw);
    EXPECT_EQ(s.Bytes(2), "strict");
}

}  // namespace
