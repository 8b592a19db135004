// Memory the commands may cost on a record of half a million analog channels and a few samples: the
// outputs are written as they are made, a channel's object stays small and a report lets go of each
// channel's harmonics once written, and the panes' grids are built, evaluated and written a batch of rows at a
// time, and a picture draws nothing for the rows far off its page, so that every command keeps within 32 times the
// configuration's size and 64 MiB.
#include "support/ChildPeak.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(WideRecordMemory, HalfAMillionAnalogChannelsKeepEveryCommandWithinTheBound)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    // Some 25 MB of configuration, three samples of each channel.
    constexpr int kCount = 500000;
    constexpr int kSamples = 3;
    std::string text = "Wide,1,1999\n" + std::to_string(kCount) + "," + std::to_string(kCount) + "A,0D\n";
    text.reserve(26u << 20);
    for (int k = 1; k <= kCount; ++k)
        text += std::to_string(k) + ",IA-" + std::to_string(k) + ",A,,A,0.01,0,0,-32767,32767,1,1,S\n";
    text += "50\n1\n1000," + std::to_string(kSamples) + "\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
    std::string data;
    data.reserve(static_cast<size_t>(kSamples) * 7 * kCount);
    for (int s = 1; s <= kSamples; ++s) {
        data += std::to_string(s) + "," + std::to_string((s - 1) * 1000);
        for (int k = 0; k < kCount; ++k)
            data += "," + std::to_string((k * 7 + s * 13) % 2000 - 1000);
        data += "\n";
    }
    CTempDir dir;
    const std::string path = dir.Write("wide.cfg", text);
    dir.Write("wide.dat", data);
    const long long boundKiB = static_cast<long long>(32 * text.size() / 1024) + 64 * 1024;
    text.clear();
    text.shrink_to_fit();
    data.clear();
    data.shrink_to_fit();

    const std::vector<std::vector<std::string>> commands = {
        {"info", path},
        {"info", "--jsonl", path},
        {"check", path},
        {"analyse", path, "--sample", "1"},
        {"export", path, dir.File("wide.csv")},
        {"panes", path},
        {"render", path, dir.File("wide.svg")},
        {"render", path, dir.File("wide.png")},
        {"measure", path, "--sample", "1"},
    };
    for (const std::vector<std::string>& args : commands) {
        const std::string what = args.front() + (args[1] == "--jsonl" ? " --jsonl" : "") +
                                 (args.front() == "render" ? " " + args[2].substr(args[2].size() - 3) : "");
        const SChildPeak run = RunCliInChild(args);
        std::printf("[ memory ] %s: peak %lld KiB, bound %lld KiB\n", what.c_str(), run.peakKiB, boundKiB);
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_LE(run.peakKiB, boundKiB) << what;
    }
}
