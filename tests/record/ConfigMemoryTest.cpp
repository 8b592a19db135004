// Memory a configuration may cost: large generated configurations load (or fail with their codes) in a
// forked child whose peak resident size is measured, so earlier tests do not count.
#include "platform/File.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome {
    int code = -1;
    long long peakKiB = 0;  // rise of the child's peak resident size during the load
    double seconds = 0.0;
};

// The peak resident size; a forked child inherits its parent's peak, so the child resets it first
// (clear_refs 5) and reads it back from VmHWM, falling back on getrusage.
long long PeakKiB()
{
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        long long kib = -1;
        while (std::fgets(line, sizeof line, status) != nullptr)
            if (std::sscanf(line, "VmHWM: %lld", &kib) == 1)
                break;
        std::fclose(status);
        if (kib >= 0)
            return kib;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void ResetPeak()
{
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// Loads the file in a child; with data the whole record (configuration, samples, analysis) is loaded.
Outcome LoadInChild(const std::string& cfgPath, bool withData)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        Outcome out;
        // Pages the parent freed but kept would take the child's allocations unseen.
        malloc_trim(0);
        ResetPeak();
        const long long before = PeakKiB();
        const auto start = std::chrono::steady_clock::now();
        {
            CComtradeAssay record;
            if (withData) {
                out.code = record.Load(cfgPath);
            } else {
                CFile file;
                out.code = file.Open(cfgPath) ? record.LoadConfig(file) : -2;
            }
        }
        out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        out.peakKiB = PeakKiB() - before;
        const ssize_t written = write(pipeFds[1], &out, sizeof out);
        _exit(written == static_cast<ssize_t>(sizeof out) ? 0 : 1);
    }
    close(pipeFds[1]);
    Outcome out;
    const ssize_t got = pid > 0 ? read(pipeFds[0], &out, sizeof out) : 0;
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0)
        waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof out) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        out.code = -1;
    return out;
}

// The bound a configuration keeps: `factor` times its size and 64 MiB.
long long BoundKiB(size_t bytes, size_t factor = 16)
{
    return static_cast<long long>(factor * bytes / 1024) + 64 * 1024;
}

void Report(const char* what, size_t bytes, const Outcome& out)
{
    std::printf("[ memory ] %s: %zu bytes, code %d, peak rise %lld KiB, %.3f s\n", what, bytes, out.code, out.peakKiB,
                out.seconds);
}

// The sample configuration with line `index` (0-based) replaced.
std::string WithLine(size_t index, const std::string& line)
{
    std::vector<std::string> lines = SampleConfigLines();
    lines.at(index) = line;
    return JoinLines(lines);
}

}  // namespace

TEST(ConfigMemory, LongCommaLinesKeepTheirCodesWithinTheBound)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    // Line 0 identification, 1 counts, 2 to 4 analog, 5 and 6 status, 8 rate count, 9 rate and end sample.
    const struct {
        size_t line;
        int code;
    } cases[] = {{0, 0}, {1, 5}, {2, 4}, {5, 17}, {9, 0}};
    CTempDir dir;
    const std::string commas(10u << 20, ',');
    for (const auto& c : cases) {
        SCOPED_TRACE("line " + std::to_string(c.line));
        // A short line of commas gives the code the long one must keep.
        CComtradeAssay small;
        ASSERT_EQ(LoadConfigText(small, WithLine(c.line, std::string(40, ','))), c.code);
        const std::string text = WithLine(c.line, commas);
        const std::string path = dir.Write("commas.cfg", text);
        const Outcome out = LoadInChild(path, false);
        Report(("comma line " + std::to_string(c.line)).c_str(), text.size(), out);
        EXPECT_EQ(out.code, c.code);
        EXPECT_LE(out.peakKiB, BoundKiB(text.size()));
    }
}

TEST(ConfigMemory, AMillionStatusChannelsLoadWithinTheBound)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    constexpr int kCount = 1000000;
    std::string text = "Big,1,1999\n" + std::to_string(kCount) + ",0A," + std::to_string(kCount) + "D\n";
    text.reserve(20u << 20);
    for (int k = 1; k <= kCount; ++k)
        text += std::to_string(k) + ",S" + std::to_string(k) + ",,,0\n";
    text += "50\n1\n1000,10\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
    CTempDir dir;
    const std::string path = dir.Write("status.cfg", text);
    const Outcome out = LoadInChild(path, false);
    Report("1,000,000 status channels", text.size(), out);
    EXPECT_EQ(out.code, 0);
    EXPECT_LE(out.peakKiB, BoundKiB(text.size()));

    // The same configuration with its last status line cut short keeps its code.
    std::string broken = text;
    broken.replace(broken.rfind(",,,0\n50\n"), 4, "");
    const Outcome brokenOut = LoadInChild(dir.Write("status.cfg", broken), false);
    EXPECT_EQ(brokenOut.code, 17);
    EXPECT_LE(brokenOut.peakKiB, BoundKiB(broken.size()));
}

TEST(ConfigMemory, TenThousandAnalogChannelsWithLongWindowsLoadWithinTheBound)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    // 3,276,800 Hz at 50 Hz: 65,536 samples per cycle, the longest window that is analysed.
    constexpr int kCount = 10000;
    std::string text = "Wide,1,1999\n" + std::to_string(kCount) + "," + std::to_string(kCount) + "A,0D\n";
    for (int k = 1; k <= kCount; ++k)
        text += std::to_string(k) + ",IA-" + std::to_string(k) + ",A,,A,0.01,0,0,-32767,32767,1,1,S\n";
    text += "50\n1\n3276800,3\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
    std::string data;
    for (int s = 1; s <= 3; ++s) {
        data += std::to_string(s) + "," + std::to_string(s - 1);
        for (int k = 0; k < kCount; ++k)
            data += "," + std::to_string((k * 7 + s * 13) % 2000 - 1000);
        data += "\n";
    }
    CTempDir dir;
    const std::string path = dir.Write("wide.cfg", text);
    dir.Write("wide.dat", data);
    const Outcome config = LoadInChild(path, false);
    Report("10,000 analog channels, configuration", text.size(), config);
    EXPECT_EQ(config.code, 0);
    EXPECT_LE(config.peakKiB, BoundKiB(text.size()));
    // With samples and their analysis the windows are still not held per channel.
    const Outcome record = LoadInChild(path, true);
    Report("10,000 analog channels, record", text.size() + data.size(), record);
    EXPECT_EQ(record.code, 0);
    EXPECT_LE(record.peakKiB, BoundKiB(text.size() + data.size()) + 64 * 1024);
}
