/*
 * Works out how many bytes the process can still take, from text files the kernel exposes under
 * /proc and /sys. Available asks the control groups first and turns to meminfo only when they give
 * no limit. For groups, a matching line of the cgroup text names a folder, its parents are walked
 * up to the mount, and the smallest room found wins. Nothing is cached, so each call reads the
 * files again.
 */
#include "platform/MemoryBudget.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// A v1 limit this high means none is set (the kernel writes its page-rounded maximum).
constexpr std::uint64_t kNoLimitFrom = std::uint64_t{1} << 60;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file that cannot be opened reads as empty text, so it gives nullopt just as a non-numeric one
// does. Text after the digits, such as the newline, is ignored.
std::optional<std::uint64_t> ReadNumber(const std::string& path)
{
    const std::string text = ReadText(path);
    std::uint64_t value = 0;
    const char* begin = text.data();
    const auto [end, error] = std::from_chars(begin, begin + text.size(), value);
    if (error != std::errc() || end == begin)
        return std::nullopt;
    return value;
}

// The room under one folder's limit, or nullopt where it sets none.
std::optional<std::uint64_t> RoomIn(const std::string& folder, const char* limitFile, const char* usageFile)
{
    const std::optional<std::uint64_t> limit = ReadNumber(folder + "/" + limitFile);  // "max" reads as none
    if (!limit || *limit >= kNoLimitFrom)
        return std::nullopt;
    // Unreadable usage counts as 0, which leaves the whole limit as room.
    const std::uint64_t used = ReadNumber(folder + "/" + usageFile).value_or(0);
    // Usage may stand above the limit, where the unsigned subtraction would wrap to a huge room.
    return *limit > used ? *limit - used : 0;
}

// The group's folder and each parent's up to the hierarchy's root.
std::vector<std::string> FolderAndParents(const std::string& mount, std::string group)
{
    std::vector<std::string> folders;
    while (!group.empty() && group.back() == '/')
        group.pop_back();
    // Mount "/m" with group "/a/b" gives "/m/a/b", "/m/a" and "/m"; group "/" gives "/m" alone.
    for (;;) {
        folders.push_back(mount + group);
        if (group.empty())
            break;
        group.erase(group.rfind('/'));
    }
    return folders;
}

// An absent value means no limit, not zero, so it loses to a present one.
std::optional<std::uint64_t> Smaller(std::optional<std::uint64_t> a, std::optional<std::uint64_t> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    return std::min(*a, *b);
}

}  // namespace

std::optional<std::uint64_t> CMemoryBudget::FromMeminfo(const std::string& text)
{
    std::optional<std::uint64_t> available;
    std::uint64_t swapFree = 0;
    std::istringstream lines(text);
    for (std::string key; lines >> key;) {
        std::uint64_t kib = 0;
        lines >> kib;
        // The values are in KiB: "MemAvailable: 2048 kB" becomes 2097152 bytes.
        if (key == "MemAvailable:")
            available = kib * 1024;
        else if (key == "SwapFree:")
            swapFree = kib * 1024;
        lines.ignore(256, '\n');
    }
    if (!available)
        return std::nullopt;
    return *available + swapFree;
}

std::optional<std::uint64_t> CMemoryBudget::FromCgroup(const std::string& selfCgroup, const std::string& sysfsCgroup)
{
    std::optional<std::uint64_t> room;
    std::istringstream lines(selfCgroup);
    for (std::string line; std::getline(lines, line);) {
        // "0::/path" under v2, "4:memory:/path" under v1.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        // For "0::/a" the colons are at 1 and 2, so the controller list between them is empty.
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            for (const std::string& folder : FolderAndParents(sysfsCgroup, group))
                room = Smaller(room, RoomIn(folder, "memory.max", "memory.current"));
        } else if (controllers == "memory") {
            // In a container the group's own path may be hidden: its mount root is then the group.
            for (const std::string& folder : FolderAndParents(sysfsCgroup + "/memory", group))
                room = Smaller(room, RoomIn(folder, "memory.limit_in_bytes", "memory.usage_in_bytes"));
        }
    }
    return room;
}

std::optional<std::uint64_t> CMemoryBudget::Available(const std::string& root)
{
    // Tests whether a limit was found, not its size: a full group's room of 0 is returned and does
    // not fall through to meminfo.
    if (std::optional<std::uint64_t> room = FromCgroup(ReadText(root + "/proc/self/cgroup"), root + "/sys/fs/cgroup"))
        return room;
    return FromMeminfo(ReadText(root + "/proc/meminfo"));
}
