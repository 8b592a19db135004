#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The record files under folders: every .cfg and .cff (any letter case), following symbolic links to
// folders but entering each folder (by device and inode) once, so that a link loop ends.
class CRecordFileScanner {
public:
    struct SFile {
        std::string path;  // absolute, as the file system holds it
        std::int64_t size = 0;
        std::int64_t mtimeNs = 0;
        std::int64_t dataSize = -1;  // the data file beside a .cfg; -1 when there is none
        std::int64_t dataMtimeNs = 0;
    };

    // Whether the name ends in .cfg or .cff in any letter case.
    static bool IsRecordName(const std::string& name);
    // The path made absolute from the working folder, without "." and ".." and a trailing slash.
    static std::string Absolute(const std::string& path);

    // A folder (walked) or a record file (taken as it is); false when it is neither.
    bool Add(const std::string& root);
    // Files found so far, sorted by path.
    std::vector<SFile> Files() const;
    // Folders that could not be read, each with the reason.
    const std::vector<std::string>& Problems() const { return m_problems; }

private:
    void Walk(const std::string& folder);
    void AddFile(const std::string& path, std::int64_t size, std::int64_t mtimeNs);

    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited;
    std::vector<SFile> m_files;
    std::vector<std::string> m_problems;
};
