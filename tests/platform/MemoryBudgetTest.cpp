// What the process may still take, read from control-group and meminfo files laid out as the kernel does.
#include "platform/MemoryBudget.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

TEST(MemoryBudget, MeminfoGivesAvailableMemoryAndFreeSwap)
{
    EXPECT_EQ(CMemoryBudget::FromMeminfo("MemTotal:       24000000 kB\nMemFree:  100 kB\nMemAvailable:   2000 kB\n"
                                         "SwapTotal: 9 kB\nSwapFree:        1000 kB\n"),
              std::uint64_t{3000} * 1024);
    EXPECT_EQ(CMemoryBudget::FromMeminfo("MemAvailable: 10 kB\n"), std::uint64_t{10} * 1024);
    EXPECT_EQ(CMemoryBudget::FromMeminfo("MemTotal: 10 kB\n"), std::nullopt);
}

TEST(MemoryBudget, TheTightestGroupLimitLessItsUsageCounts)
{
    CTempDir dir;
    const std::string sys = dir.Path() + "/sys/fs/cgroup";
    // v2: a parent's limit tighter than the group's own; "max" sets none.
    dir.Write("sys/fs/cgroup/memory.max", "max\n");
    dir.Write("sys/fs/cgroup/a/memory.max", "1000000\n");
    dir.Write("sys/fs/cgroup/a/memory.current", "400000\n");
    dir.Write("sys/fs/cgroup/a/b/memory.max", "5000000\n");
    dir.Write("sys/fs/cgroup/a/b/memory.current", "100000\n");
    EXPECT_EQ(CMemoryBudget::FromCgroup("0::/a/b\n", sys), std::uint64_t{600000});
    EXPECT_EQ(CMemoryBudget::FromCgroup("0::/\n", sys), std::nullopt);
    // A usage above the limit leaves no room.
    dir.Write("sys/fs/cgroup/c/memory.max", "100\n");
    dir.Write("sys/fs/cgroup/c/memory.current", "200\n");
    EXPECT_EQ(CMemoryBudget::FromCgroup("0::/c\n", sys), std::uint64_t{0});

    // v1: the group's own path hidden in a container, its limit at the mount root; the huge value means none.
    CTempDir v1;
    const std::string sys1 = v1.Path() + "/sys/fs/cgroup";
    v1.Write("sys/fs/cgroup/memory/memory.limit_in_bytes", "2000000\n");
    v1.Write("sys/fs/cgroup/memory/memory.usage_in_bytes", "500000\n");
    EXPECT_EQ(CMemoryBudget::FromCgroup("4:memory:/docker/abc\n3:cpu:/\n0::/\n", sys1), std::uint64_t{1500000});
    v1.Write("sys/fs/cgroup/memory/memory.limit_in_bytes", "9223372036854771712\n");
    EXPECT_EQ(CMemoryBudget::FromCgroup("4:memory:/docker/abc\n", sys1), std::nullopt);
}

TEST(MemoryBudget, WithoutAGroupLimitMeminfoCounts)
{
    CTempDir dir;
    dir.Write("proc/self/cgroup", "0::/\n");
    dir.Write("sys/fs/cgroup/memory.max", "max\n");
    dir.Write("proc/meminfo", "MemAvailable: 4 kB\nSwapFree: 1 kB\n");
    EXPECT_EQ(CMemoryBudget::Available(dir.Path()), std::uint64_t{5} * 1024);
    dir.Write("sys/fs/cgroup/memory.max", "8192\n");
    EXPECT_EQ(CMemoryBudget::Available(dir.Path()), std::uint64_t{8192});
}
