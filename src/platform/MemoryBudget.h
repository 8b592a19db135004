#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How much more memory this process can have: under a control group's memory limit, that limit less
// what the group uses; else the system's available memory and free swap. A load compares its storage
// with it before decoding, so that a huge record is refused instead of the kernel ending the process.
class CMemoryBudget {
public:
    // root prefixes /proc and /sys, for tests; nullopt when nothing tells.
    static std::optional<std::uint64_t> Available(const std::string& root = "");

    // MemAvailable plus SwapFree of a /proc/meminfo text.
    static std::optional<std::uint64_t> FromMeminfo(const std::string& text);
    // The smallest room (limit less usage) of the group named in a /proc/self/cgroup text and its
    // parents, under the v2 hierarchy or the v1 memory controller mounted beneath sysfsCgroup.
    static std::optional<std::uint64_t> FromCgroup(const std::string& selfCgroup, const std::string& sysfsCgroup);
};
