// Memory `info` may cost: its text is written while it is made, so printing a record of a million
// status channels costs little more than reading it.
#include "support/ChildPeak.h"
#include "support/Sanitizer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>


TEST(InfoMemory, AMillionStatusChannelsPrintWithinTheirLoad)
{
    if (!kMeasurableMemory)
        GTEST_SKIP() << "memory is not measurable under the address sanitizer";
    // An 18.8 MB configuration and one sample: the text of `info` is some 330 MB indented.
    constexpr int kCount = 1000000;
    std::string text = "Big,1,1999\n" + std::to_string(kCount) + ",0A," + std::to_string(kCount) + "D\n";
    text.reserve(20u << 20);
    for (int k = 1; k <= kCount; ++k)
        text += std::to_string(k) + ",S" + std::to_string(k) + ",,,0\n";
    text += "50\n1\n1000,1\n01/01/2020,00:00:00.000000\n01/01/2020,00:00:00.000000\nASCII\n1\n";
    std::string data = "1,0";
    data.reserve(2u * kCount + 8);
    for (int k = 0; k < kCount; ++k)
        data += ",0";
    data += "\n";
    CTempDir dir;
    const std::string path = dir.Write("status.cfg", text);
    dir.Write("status.dat", data);
    text.clear();
    text.shrink_to_fit();
    data.clear();
    data.shrink_to_fit();

    // `check` reads the record and prints a few lines: what the load alone costs.
    const SChildPeak load = RunCliInChild({"check", path});
    ASSERT_EQ(load.status, 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", path}, std::vector<std::string>{"info", "--jsonl", path}}) {
        const SChildPeak info = RunCliInChild(args);
        const char* form = args.size() == 3 ? "JSON Lines" : "indented";
        std::printf("[ memory ] info, %s: peak %lld KiB, the load alone %lld KiB\n", form, info.peakKiB, load.peakKiB);
        EXPECT_EQ(info.status, 0) << form;
        EXPECT_LE(info.peakKiB, load.peakKiB + 64 * 1024) << form;
    }
}
