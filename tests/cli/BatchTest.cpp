// Several records in one call of ondalis-cli: one JSON line per record, a failed record in between, the
// worst status, export into a folder, and the one-record forms as they were.
#include "cli/BatchRunner.h"
#include "support/CliRun.h"
#include "support/ConfigText.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Json = nlohmann::ordered_json;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every line of out as JSON; a line that is not a whole object fails the test.
std::vector<Json> JsonLines(const std::string& out)
{
    std::vector<Json> objects;
    for (const std::string& line : Lines(out)) {
        Json json = Json::parse(line, nullptr, false);
        EXPECT_TRUE(json.is_object()) << line;
        objects.push_back(std::move(json));
    }
    return objects;
}

std::string Joined(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += " " + word;
    return text;
}

// Records of the project's generator, and one configuration with a failure in its counts line (code 5).
struct Fixture {
    CTempDir dir;
    std::string small;
    std::string other;
    std::string bad;
    std::string missing;

    Fixture()
    {
        small = Generate("small", "--analog 2 --digital 1 --duration 0.05");
        other = Generate("other", "--analog 3 --digital 0 --duration 0.05 --type binary");
        std::vector<std::string> lines = SampleConfigLines();
        lines[1] = "5,3A";
        bad = dir.Write("bad.cfg", JoinLines(lines));
        missing = dir.File("missing.cfg");
    }

    std::string Generate(const std::string& base, const std::string& options) const
    {
        std::filesystem::create_directories(std::filesystem::path(dir.File(base)).parent_path());
        const CliRun r = RunCli("generate " + dir.File(base) + " " + options, dir);
        EXPECT_EQ(r.status, 0) << r.err;
        return dir.File(base + ".cfg");
    }
};

}  // namespace

TEST(Batch, InfoPrintsOneLinePerRecordAndGoesOnAfterAFailure)
{
    Fixture f;
    const std::vector<std::string> files = {f.small, f.bad, f.other};
    const CliRun run = RunCli("info" + Joined(files), f.dir);
    EXPECT_TRUE(run.err.empty()) << run.err;
    const std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), files.size()) << run.out;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i]);
        ASSERT_EQ(lines[i].begin().key(), "file");
        EXPECT_EQ(lines[i]["file"], files[i]);
        const CliRun alone = RunCli("info " + files[i], f.dir);
        if (alone.status == 0) {
            // The same object as the record's own info, with its file in front.
            Json expected = Json::parse(alone.out);
            Json line = lines[i];
            line.erase("file");
            EXPECT_EQ(line, expected);
        } else {
            const Json failure = Json::parse(alone.out);
            EXPECT_EQ(lines[i].size(), 3u) << lines[i].dump();
            EXPECT_EQ(lines[i]["code"], failure["code"]);
            EXPECT_EQ(lines[i]["error"], failure["message"]);
        }
    }
    EXPECT_EQ(lines[1]["code"], 5);
    EXPECT_EQ(run.status, 1);
}

// The run's status is the largest that any of its records gives on its own.
TEST(Batch, StatusIsTheWorstOfTheRecordsOwn)
{
    Fixture f;
    const std::vector<std::vector<std::string>> cases = {
        {f.small},
        {f.small, f.other},
        {f.bad},
        {f.small, f.bad, f.small},
        {f.missing},
        {f.missing, f.small},
        {f.bad, f.missing, f.other},
        {f.other, f.bad, f.bad},
    };
    for (const std::vector<std::string>& files : cases) {
        const std::string args = "info --jsonl" + Joined(files);
        SCOPED_TRACE(args);
        int worst = 0;
        for (const std::string& file : files)
            worst = std::max(worst, RunCli("info " + file, f.dir).status);
        const CliRun run = RunCli(args, f.dir);
        EXPECT_EQ(run.status, worst);
        const std::vector<Json> lines = JsonLines(run.out);
        ASSERT_EQ(lines.size(), files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            EXPECT_EQ(lines[i]["file"], files[i]);
            EXPECT_EQ(lines[i].contains("error"), lines[i]["code"] != 0) << lines[i].dump();
        }
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    const CliRun missing = RunCli("info --jsonl " + f.missing, f.dir);
    EXPECT_EQ(JsonLines(missing.out).at(0)["error"], "cannot read " + f.missing);
}

// One record without --jsonl prints what it always printed: indented JSON, or the failure, or one line on
// standard error; export with a file name writes it and prints nothing.
TEST(Batch, OneRecordFormsAreUnchanged)
{
    Fixture f;
    const CliRun info = RunCli("info " + f.small, f.dir);
    ASSERT_EQ(info.status, 0);
    const std::vector<Json> line = JsonLines(RunCli("info --jsonl " + f.small, f.dir).out);
    ASSERT_EQ(line.size(), 1u);
    Json object = line[0];
    object.erase("file");
    EXPECT_EQ(info.out, object.dump(2) + "\n");
    EXPECT_GT(LineCount(info.out), 10u);

    const CliRun bad = RunCli("info " + f.bad, f.dir);
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "{\n  \"code\": 5,\n  \"message\": \"파일 오류:5\"\n}\n");

    const CliRun missing = RunCli("info " + f.missing, f.dir);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "ondalis-cli: cannot read " + f.missing + "\n");

    const std::string csv = f.dir.File("small.csv");
    const CliRun exported = RunCli("export " + f.small + " " + csv, f.dir);
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.out, "");
    EXPECT_GT(LineCount(ReadFileBytes(csv)), 10u);

    for (const std::string& usage : {"export " + f.small, "export " + f.small + " " + f.other + " " + csv}) {
        const CliRun r = RunCli(usage, f.dir);
        EXPECT_EQ(r.status, 2) << usage;
        EXPECT_EQ(r.out, "") << usage;
        EXPECT_EQ(LineCount(r.err), 1u) << usage << ": " << r.err;
    }
}

// Records of one base name in different folders would write one file: none of them is written, and the
// records around them are.
TEST(Batch, ExportToAFolderRefusesRecordsOfOneName)
{
    Fixture f;
    const std::string first = f.Generate("a/rec", "--analog 1 --digital 1 --duration 0.05");
    const std::string second = f.Generate("b/rec", "--analog 2 --digital 0 --duration 0.05");
    const std::string out = f.dir.File("out");
    const std::string kept = f.dir.Write("out/rec.csv", "earlier\n");
    const std::vector<std::string> files = {first, f.small, f.bad, second};
    const CliRun run = RunCli("export --out-dir " + out + Joined(files) + " --from 2 --to 20", f.dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.err.empty()) << run.err;
    const std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), files.size()) << run.out;
    for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(lines[i]["file"], files[i]);

    for (const size_t clash : {size_t{0}, size_t{3}}) {
        EXPECT_EQ(lines[clash]["out"], kept);
        EXPECT_NE(lines[clash]["error"].get<std::string>().find(kept), std::string::npos) << lines[clash].dump();
        EXPECT_FALSE(lines[clash].contains("rows"));
    }
    EXPECT_EQ(ReadFileBytes(kept), "earlier\n");

    // The folder's file holds what the one-record form writes, and the rows it says.
    const std::string written = out + "/small.csv";
    EXPECT_EQ(lines[1]["out"], written);
    const std::string alone = f.dir.File("alone.csv");
    ASSERT_EQ(RunCli("export " + f.small + " " + alone + " --from 2 --to 20", f.dir).status, 0);
    EXPECT_EQ(ReadFileBytes(written), ReadFileBytes(alone));
    EXPECT_EQ(lines[1]["rows"], LineCount(ReadFileBytes(alone)) - 1);
    EXPECT_EQ(lines[1]["rows"], 19);

    EXPECT_EQ(lines[2]["code"], 5);
    EXPECT_TRUE(lines[2].contains("error"));

    // Names that differ are both written.
    const CliRun apart = RunCli("export --out-dir " + out + " " + first + " " + f.other, f.dir);
    EXPECT_EQ(apart.status, 0) << apart.out;
    EXPECT_NE(ReadFileBytes(kept), "earlier\n");
    EXPECT_TRUE(std::filesystem::exists(out + "/other.csv"));
}

TEST(Batch, ExportToAFolderReportsEachRecordsOutcome)
{
    Fixture f;
    const std::string out = f.dir.File("new/folder");
    const CliRun run = RunCli("export --out-dir " + out + " " + f.missing + " " + f.other, f.dir);
    EXPECT_EQ(run.status, 2);
    const std::vector<Json> lines = JsonLines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["code"], -2);
    EXPECT_EQ(lines[0]["error"], "cannot read " + f.missing);
    EXPECT_EQ(lines[1]["rows"], LineCount(ReadFileBytes(out + "/other.csv")) - 1);

    // A folder that cannot be made stops the call before any record.
    const std::string file = f.dir.Write("plain", "x");
    const CliRun notFolder = RunCli("export --out-dir " + file + "/sub " + f.other, f.dir);
    EXPECT_EQ(notFolder.status, 2);
    EXPECT_EQ(notFolder.out, "");
    EXPECT_EQ(LineCount(notFolder.err), 1u) << notFolder.err;
}

// The runner on its own, writing into a file: each line is out before the next record starts, a record
// that throws is reported and the run goes on, and the worst status is neither the first nor the last.
TEST(Batch, RunnerWritesEachLineBeforeTheNextRecord)
{
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const auto written = [out]() {
        std::string text;
        char buf[4096];
        const int fd = ::fileno(out);
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd, buf, sizeof buf, at);
            if (n <= 0)
                break;
            text.append(buf, static_cast<size_t>(n));
            at += n;
        }
        return text;
    };
    const std::vector<std::string> paths = {"one", "two", "three", "four"};
    size_t calls = 0;
    const int status = CBatchRunner(out).Run(paths, [&](const std::string& path) {
        EXPECT_EQ(LineCount(written()), calls) << path;
        ++calls;
        if (path == "two")
            throw std::bad_alloc();
        if (path == "three")
            throw std::runtime_error("broken");
        CBatchRunner::SOutcome outcome;
        outcome.status = path == "one" ? 1 : 0;
        outcome.fields["n"] = calls;
        return outcome;
    });
    EXPECT_EQ(calls, paths.size());
    const std::vector<Json> lines = JsonLines(written());
    ASSERT_EQ(lines.size(), paths.size());
    EXPECT_EQ(lines[0], Json::parse(R"({"file":"one","n":1})"));
    EXPECT_EQ(lines[1]["code"], -4);
    EXPECT_EQ(lines[2]["error"], "broken");
    EXPECT_EQ(lines[3], Json::parse(R"({"file":"four","n":4})"));
    EXPECT_EQ(status, 1);
    std::fclose(out);

    std::FILE* statuses = std::tmpfile();
    ASSERT_NE(statuses, nullptr);
    const std::vector<int> given = {1, 3, 0};
    size_t next = 0;
    const int worst = CBatchRunner(statuses).Run({"a", "b", "c"}, [&](const std::string&) {
        return CBatchRunner::SOutcome{given[next++], Json::object()};
    });
    EXPECT_EQ(worst, 3);
    std::fclose(statuses);
}

TEST(Batch, RunnerStopsWhenItsOutputFails)
{
    std::FILE* full = std::fopen("/dev/full", "w");
    if (full == nullptr)
        GTEST_SKIP() << "no /dev/full";
    size_t calls = 0;
    const int status = CBatchRunner(full).Run({"a", "b", "c"}, [&](const std::string&) {
        ++calls;
        return CBatchRunner::SOutcome{};
    });
    std::fclose(full);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(status, 1);
}

// A line break or invalid UTF-8 in a file name still gives one line of valid JSON.
TEST(Batch, LineIsOneLineOfValidJson)
{
    const std::string names[] = {"plain.cfg", "two\nlines.cfg", "bad\xff.cfg", "quote\"and\\slash.cfg"};
    for (const std::string& name : names) {
        const std::string line = CBatchRunner::Line(name, Json{{"code", 0}});
        EXPECT_EQ(LineCount(line), 1u) << line;
        EXPECT_EQ(line.back(), '\n');
        const Json json = Json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object()) << line;
        EXPECT_EQ(json.begin().key(), "file");
        if (name.find('\xff') == std::string::npos) {
            EXPECT_EQ(json["file"], name);
        } else {
            EXPECT_EQ(json["file"], "bad\xEF\xBF\xBD.cfg");
        }
    }
}

namespace {

// Peak resident size (KiB) of ondalis-cli run with args, its output thrown away. The child starts as a copy
// of this process, so it first gives back what it can and resets its peak to what is left.
long PeakKiBOfCli(const std::vector<std::string>& args)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        malloc_trim(0);
        if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
        }
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDOUT_FILENO);
        std::vector<char*> argv = {const_cast<char*>(ONDALIS_CLI_PATH)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(ONDALIS_CLI_PATH, argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

// Four long records in one call take about the memory of one: each is freed before the next is read.
TEST(Batch, RecordsAreFreedOneByOne)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    Fixture f;
    const std::string big = f.Generate("big", "--analog 16 --digital 4 --rate 10000 --duration 60 --type binary");
    // Copies under other names, so that export writes each to its own file.
    std::vector<std::string> copies;
    for (const char* name : {"c1", "c2", "c3", "c4"}) {
        std::filesystem::create_symlink(big, f.dir.File(std::string(name) + ".cfg"));
        std::filesystem::create_symlink(f.dir.File("big.dat"), f.dir.File(std::string(name) + ".dat"));
        copies.push_back(f.dir.File(std::string(name) + ".cfg"));
    }
    const std::string out = f.dir.File("out");
    const struct {
        const char* name;
        std::vector<std::string> prefix;
    } commands[] = {
        {"info", {"info", "--jsonl"}},
        {"export", {"export", "--out-dir", out, "--from", "1", "--to", "10"}},
    };
    const long tiny = PeakKiBOfCli({"info", f.small});
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        std::vector<std::string> one = command.prefix;
        one.push_back(copies[0]);
        std::vector<std::string> four = command.prefix;
        four.insert(four.end(), copies.begin(), copies.end());
        const long peakOne = PeakKiBOfCli(one);
        const long peakFour = PeakKiBOfCli(four);
        std::printf("[ memory ] %s: small record %ld KiB, one long record %ld KiB, four %ld KiB\n", command.name, tiny,
                    peakOne, peakFour);
        ASSERT_GT(tiny, 0);
        ASSERT_GT(peakOne, 0);
        ASSERT_GT(peakFour, 0);
        // The long record must cost enough to tell one held record from four.
        const long rise = peakOne - tiny;
        ASSERT_GT(rise, 8 * 1024);
        EXPECT_LT(peakFour - tiny, rise * 3 / 2 + 8 * 1024);
    }
}
