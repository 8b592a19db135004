// Files larger than a load needs or than memory holds: the header is cut, a huge configuration is
// refused unread, and a data file beyond the address space fails with its own code, not an abort.
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr std::int64_t kMiB = std::int64_t{1} << 20;
constexpr std::int64_t kHugeData = std::int64_t{8} << 30;  // far beyond the limits set below

// A file of size bytes that takes no disk: zeros, except text written at offset.
void WriteSparse(const std::string& path, std::int64_t size, const std::string& text = "", std::int64_t offset = 0)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    if (!text.empty()) {
        EXPECT_EQ(::pwrite(fd, text.data(), text.size(), static_cast<off_t>(offset)), static_cast<ssize_t>(text.size()));
    }
    ::close(fd);
}

std::string Le(unsigned v, int bytes)
{
    std::string out;
    for (int k = 0; k < bytes; ++k)
        out += static_cast<char>((v >> (8 * k)) & 0xFF);
    return out;
}

// The sample configuration's 100 BINARY records: number, time, three analog values, one status word.
std::string SampleBinaryData()
{
    std::string out;
    for (unsigned k = 0; k < 100; ++k)
        out += Le(k + 1, 4) + Le(k * 833, 4) + Le(k, 2) + Le(2 * k, 2) + Le(3 * k, 2) + Le(k & 3, 2);
    return out;
}

std::string ConfigOfType(const char* type)
{
    std::vector<std::string> lines = SampleConfigLines();
    for (std::string& line : lines)
        if (line == "BINARY")
            line = type;
    return JoinLines(lines);
}

struct HeaderCase {
    const char* name;
    std::int64_t size;
    std::string text;  // written at offset into zeros
    std::int64_t offset;
    std::size_t kept;  // header bytes kept before the note
    bool cut;
};

}  // namespace

TEST(MemoryLimit, LongHeaderIsCutAtWholeLinesWithANote)
{
    const std::int64_t max = static_cast<std::int64_t>(CComtradeAssay::kMaxHeaderBytes);
    const std::string note = CComtradeAssay::kHeaderCutNote;
    const HeaderCase cases[] = {
        {"exactly the limit", max, "", 0, CComtradeAssay::kMaxHeaderBytes, false},
        {"one byte over", max + 1, "", 0, CComtradeAssay::kMaxHeaderBytes, true},
        {"17 MiB without line breaks", 17 * kMiB, "", 0, CComtradeAssay::kMaxHeaderBytes, true},
        // The line break 3 bytes before the limit ends what is kept.
        {"17 MiB with a line across the limit", 17 * kMiB, "ab\ncd\xC3\xA9", max - 5, CComtradeAssay::kMaxHeaderBytes - 2, true},
        {"a line break just past the limit", max + 10, "x\n", max, CComtradeAssay::kMaxHeaderBytes, true},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", ConfigOfType("BINARY"));
        dir.Write("rec.dat", SampleBinaryData());
        WriteSparse(dir.File("rec.hdr"), c.size, c.text, c.offset);
        CComtradeAssay record;
        ASSERT_EQ(record.Load(cfg), 0);
        const std::string text(record.m_pHdrText.data(), static_cast<std::size_t>(record.m_nHdrLen));
        ASSERT_EQ(record.m_pHdrText.size(), text.size() + 1);
        EXPECT_EQ(record.m_pHdrText.back(), '\0');
        if (!c.cut) {
            EXPECT_EQ(text.size(), c.kept);
            continue;
        }
        ASSERT_GE(text.size(), c.kept + note.size());
        // The note stands on a line of its own after the kept bytes.
        const std::string prefix = text.substr(0, c.kept);
        std::string rest = text.substr(c.kept);
        if (prefix.back() != '\n') {
            EXPECT_EQ(rest.front(), '\n');
            rest.erase(0, 1);
        }
        EXPECT_EQ(rest, note);
        if (c.offset > 0 && static_cast<std::size_t>(c.offset) < c.kept) {
            EXPECT_EQ(prefix.substr(static_cast<std::size_t>(c.offset)), c.text.substr(0, c.kept - static_cast<std::size_t>(c.offset)));
        }
    }
}

TEST(MemoryLimit, HugeConfigurationIsRefusedUnread)
{
    const std::int64_t sizes[] = {CComtradeAssay::kMaxConfigBytes + 1, 65 * kMiB, std::int64_t{1} << 40};
    for (const std::int64_t size : sizes) {
        SCOPED_TRACE(size);
        CTempDir dir;
        WriteSparse(dir.File("rec.cfg"), size, JoinLines(SampleConfigLines()));
        dir.Write("rec.dat", SampleBinaryData());
        CComtradeAssay record;
        EXPECT_EQ(record.Load(dir.File("rec.cfg")), 1);
        EXPECT_EQ(record.m_pCfgBuf.capacity(), 0U);
        EXPECT_EQ(record.m_nCfgLen, 0);
        EXPECT_EQ(record.Groups().GetCount(), 0);
        EXPECT_EQ(record.m_strFileName, "rec.cfg");
    }
}

TEST(MemoryLimit, ConfigurationAtTheLimitIsStillRead)
{
    CTempDir dir;
    // A valid configuration followed by zeros up to the limit: it parses as far as its own lines go.
    WriteSparse(dir.File("rec.cfg"), CComtradeAssay::kMaxConfigBytes, JoinLines(SampleConfigLines()));
    dir.Write("rec.dat", SampleBinaryData());
    CComtradeAssay record;
    record.Load(dir.File("rec.cfg"));
    EXPECT_EQ(record.m_nCfgLen, CComtradeAssay::kMaxConfigBytes);
}

// The load compares the storage of the values with the memory it may take before it allocates any:
// 100 records of three analog values and two states need six bytes and two bits each: 625 bytes.
TEST(MemoryLimit, StorageBeyondTheBudgetIsRefusedBeforeDecoding)
{
    std::string ascii;
    for (unsigned k = 0; k < 100; ++k)
        ascii += std::to_string(k + 1) + "," + std::to_string(k * 833) + "," + std::to_string(k) + "," +
                 std::to_string(2 * k) + "," + std::to_string(3 * k) + "," + std::to_string(k & 1) + ",0\n";
    const struct {
        const char* type;
        std::string data;
    } kinds[] = {{"BINARY", SampleBinaryData()}, {"ASCII", ascii}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.type);
        CTempDir dir;
        const std::string cfg = dir.Write("rec.cfg", ConfigOfType(kind.type));
        dir.Write("rec.dat", kind.data);
        const struct {
            std::uint64_t budget;
            int code;
        } budgets[] = {{624, CComtradeAssay::kOutOfMemory}, {625, 0}, {std::uint64_t{1} << 30, 0}};
        for (const auto& b : budgets) {
            SCOPED_TRACE(b.budget);
            CComtradeAssay record;
            record.SetMemoryBudget(b.budget);
            EXPECT_EQ(record.Load(cfg), b.code);
            EXPECT_EQ(record.Groups().GetCount() == 0, b.code != 0);
        }
    }
}

#ifndef ONDALIS_ASAN

namespace {

// Virtual memory of this process now, in bytes.
std::int64_t CurrentAddressSpace()
{
    long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(statm);
    }
    return static_cast<std::int64_t>(pages) * ::sysconf(_SC_PAGESIZE);
}

// Runs the loads in a child whose address space is capped; returns the child's exit status, or -1.
int LoadUnderLimit(const std::string& hugeCfg, const std::string& smallCfg, int expected = CComtradeAssay::kOutOfMemory)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const rlim_t limit = static_cast<rlim_t>(CurrentAddressSpace() + 512 * kMiB);
        const rlimit rl{limit, limit};
        if (::setrlimit(RLIMIT_AS, &rl) != 0)
            ::_exit(10);
        CComtradeAssay record;
        if (record.Load(hugeCfg) != expected)
            ::_exit(11);
        if (expected != 0 && (record.Groups().GetCount() != 0 || record.m_pDatBuf.capacity() != 0 || record.m_nDatLen != 0))
            ::_exit(12);
        // What the failure held is given back: a small record loads in the same limit afterwards.
        if (record.Load(smallCfg) != 0 || record.Groups().GetCount() == 0)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// ondalis-cli under a shell's virtual memory limit (KiB).
CliRun RunCliLimited(const std::string& args, const CTempDir& dir, long limitKiB)
{
    const std::string errPath = dir.File("stderr.txt");
    const std::string command =
        "sh -c 'ulimit -v " + std::to_string(limitKiB) + " && exec " + ONDALIS_CLI_PATH + " " + args + "' 2>" + errPath;
    CliRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;)
        run.out.append(buf, n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.err = ReadFileBytes(errPath);
    return run;
}

}  // namespace

TEST(MemoryLimit, DataBeyondTheAddressSpaceFailsWithItsCodeOrReadsInPieces)
{
    // The data is read in pieces, not mapped, so its size asks no address space: BINARY records that many
    // do not fit, while zeros without a line feed hold no ASCII record at all (as a small such file).
    for (const auto& [type, expected] : {std::pair{"ASCII", 0}, std::pair{"BINARY", CComtradeAssay::kOutOfMemory}}) {
        SCOPED_TRACE(type);
        CTempDir dir;
        const std::string huge = dir.Write("huge.cfg", ConfigOfType(type));
        WriteSparse(dir.File("huge.dat"), kHugeData);
        const std::string small = dir.Write("small.cfg", ConfigOfType("BINARY"));
        dir.Write("small.dat", SampleBinaryData());
        EXPECT_EQ(LoadUnderLimit(huge, small, expected), 0);
    }
}

TEST(MemoryLimit, CliReportsOutOfMemoryOnOneLine)
{
    CTempDir dir;
    const std::string cfg = dir.Write("huge.cfg", ConfigOfType("BINARY"));
    WriteSparse(dir.File("huge.dat"), kHugeData);
    const std::string commands[] = {
        "info " + cfg,
        "analyse " + cfg + " --sample 1",
        "panes " + cfg,
        "export " + cfg + " " + dir.File("out.csv"),
        "trim " + cfg + " " + dir.File("out") + " --from 1 --to 2",
    };
    for (const std::string& args : commands) {
        SCOPED_TRACE(args);
        const CliRun run = RunCliLimited(args, dir, 2 * 1024 * 1024);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "ondalis-cli: not enough memory to load " + cfg + "\n");
        EXPECT_EQ(run.out, "");
    }
    // The same limit leaves room for a record that fits.
    const std::string small = dir.Write("small.cfg", ConfigOfType("BINARY"));
    dir.Write("small.dat", SampleBinaryData());
    const CliRun fits = RunCliLimited("info " + small, dir, 2 * 1024 * 1024);
    EXPECT_EQ(fits.status, 0) << fits.err;
}

#endif
