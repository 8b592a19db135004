// A FIFO, a folder or a device where a record's file should be: refused at once, never waited on.
#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Longest wait before Promptly counts a call as blocked; a refusal without waiting ends far inside
// it, so a slow machine does not fail the test.
constexpr auto kPromptly = std::chrono::seconds(3);

// Four BINARY records for SampleConfigLines().
std::string SampleData()
{
    std::string dat;
    // Each record is 16 bytes, low byte first: the number r + 1 in four bytes, a zero time in
    // four, three analog values of 0x0101 (257) and a zero status word. Four records make 64
    // bytes.
    for (int r = 0; r < 4; ++r)
        dat += std::string(1, static_cast<char>(r + 1)) + std::string(7, '\0') + std::string(6, '\x01') + std::string(2, '\0');
    return dat;
}

// Runs fn on another thread; if it has not returned in time, a writer opened on each FIFO lets a
// blocked open go on, so that a regression fails the test instead of hanging it.
template <class T>
T Promptly(const std::function<T()>& fn, const std::vector<std::string>& fifos, bool& inTime)
{
    // The async policy forces a real thread. A deferred task would report neither ready nor
    // timeout, and would run only inside get(), where a blocked open could not be released.
    std::future<T> result = std::async(std::launch::async, fn);
    inTime = result.wait_for(kPromptly) == std::future_status::ready;
    // Repeats every 50 ms because one call may open several FIFOs in turn, or reach its open only
    // after an earlier round. inTime keeps the verdict of the first wait, so a call freed here
    // still counts as late.
    while (!inTime && result.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        for (const std::string& fifo : fifos) {
            // With O_NONBLOCK this open fails at once when the FIFO has no reader, so the helper
            // cannot block itself. When it succeeds, the waiting reader's open returns, and the
            // close then gives that reader end of file.
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    }
    return result.get();
}

// Each kind is matched in Make: "file" writes the usual bytes, and a string that matches no kind,
// such as "", leaves that file absent.
struct Layout {
    const char* name;
    // What stands in place of which file: "fifo" or "folder"; the others are written as usual.
    const char* cfg;
    const char* dat;
    const char* hdr;
};

// Makes base.cfg, base.dat and base.hdr as the layout says; returns the FIFOs made.
std::vector<std::string> Make(const CTempDir& dir, const std::string& base, const Layout& layout)
{
    std::vector<std::string> fifos;
    const auto place = [&](const char* kind, const std::string& name, const std::string& bytes) {
        const std::string path = dir.File(name);
        if (std::string(kind) == "fifo") {
            EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
            fifos.push_back(path);
        } else if (std::string(kind) == "folder") {
            EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
        } else if (std::string(kind) == "file") {
            dir.Write(name, bytes);
        }
    };
    place(layout.cfg, base + ".cfg", JoinLines(SampleConfigLines()));
    place(layout.dat, base + ".dat", SampleData());
    place(layout.hdr, base + ".hdr", "header text\n");
    return fifos;
}

}  // namespace

// Opens each path through Promptly and compares the result with the case. /dev/null would open for
// reading without blocking, so its refusal has to come from the file type and not from a wait.
TEST(NonRegularFile, OpenRefusesAtOnceAndLeavesRegularFilesBlocking)
{
    CTempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string regular = dir.Write("regular", "abc");
    struct Case {
        const char* name;
        std::string path;
        bool opens;
    };
    const std::vector<Case> cases = {
        {"fifo", fifo, false},
        {"folder", folder, false},
        {"character device", "/dev/null", false},
        {"missing", dir.File("missing"), false},
        {"regular file", regular, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CFile file;
        bool inTime = false;
        const bool opened = Promptly<bool>([&] { return file.Open(c.path); }, {fifo}, inTime);
        EXPECT_TRUE(inTime);
        EXPECT_EQ(opened, c.opens);
        EXPECT_EQ(file.IsOpen(), c.opens);
        if (c.opens) {
            // The reads must not see a non-blocking descriptor.
            const int flags = ::fcntl(file.Handle(), F_GETFL);
            EXPECT_GE(flags, 0);
            EXPECT_EQ(flags & O_NONBLOCK, 0);
            std::vector<char> bytes;
            EXPECT_TRUE(file.ReadAll(bytes));
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");
        }
    }
}

// Loads each layout twice, in this process and through the command-line tool, and expects both to
// agree on the outcome. A bad configuration or data file fails the load, while a bad header only
// leaves the header empty.
TEST(NonRegularFile, LoadAndCliRefuseAtOnce)
{
    CTempDir reference;
    Make(reference, "nodat", {"no data file", "file", "", ""});
    CComtradeAssay withoutData;
    // The code for an absent data file is taken from a real load, so the cases below require a
    // FIFO or folder in its place to be reported just like a missing file.
    const int missingDataCode = withoutData.Load(reference.File("nodat.cfg"));
    // Zero would mean a load without data succeeds, and the data file cases would then expect
    // success.
    ASSERT_GT(missingDataCode, 0);

    struct Case {
        Layout layout;
        int code;        // of the core load
        int exitStatus;  // of ondalis-cli info
        bool header;     // the header was read
    };
    const std::vector<Case> cases = {
        {{"fifo as configuration", "fifo", "file", "file"}, CComtradeAssay::kCannotOpen, 2, false},
        {{"folder as configuration", "folder", "file", "file"}, CComtradeAssay::kCannotOpen, 2, false},
        {{"fifo as data file", "file", "fifo", "file"}, missingDataCode, 1, true},
        {{"folder as data file", "file", "folder", "file"}, missingDataCode, 1, true},
        {{"fifo as header", "file", "file", "fifo"}, 0, 0, false},
        {{"all regular", "file", "file", "file"}, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        CTempDir dir;
        const std::vector<std::string> fifos = Make(dir, "x", c.layout);
        const std::string cfg = dir.File("x.cfg");

        // A new record for each case, so m_nHdrLen can only come from this load.
        CComtradeAssay record;
        bool inTime = false;
        const Clock::time_point start = Clock::now();
        const int code = Promptly<int>([&] { return record.Load(cfg); }, fifos, inTime);
        EXPECT_TRUE(inTime) << "the load took "
                            << std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() << " ms";
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(record.m_nHdrLen > 0, c.header);

        // The tool, stopped by timeout(1) should it block.
        const std::string errPath = dir.File("stderr.txt");
        // timeout exits with 124 when it has to stop the tool, which matches none of the expected
        // statuses 0, 1 and 2.
        const std::string command = "timeout 10 " + std::string(ONDALIS_CLI_PATH) + " info " + cfg + " >" +
                                    dir.File("stdout.txt") + " 2>" + errPath;
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitStatus);
        if (c.exitStatus == 2) {
            EXPECT_EQ(ReadFileBytes(errPath), "ondalis-cli: cannot read " + cfg + "\n");
        } else if (c.exitStatus == 1) {
            // This failure is looked for on standard output, unlike the unreadable configuration
            // above, and only as a part of the text, since other output may surround it.
            EXPECT_NE(ReadFileBytes(dir.File("stdout.txt")).find("파일 오류:" + std::to_string(missingDataCode)),
                      std::string::npos);
        }
    }
}
