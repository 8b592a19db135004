/*
 * Collects record files from the roots given to Add, with the sizes and times that tell later
 * whether a file changed. A folder is walked recursively, and m_visited, shared by all the roots,
 * keeps it from being entered twice. A folder that cannot be opened is noted in m_problems and the
 * walk goes on. Files returns a sorted copy without repeated paths, so roots may overlap.
 */
#include "archive/RecordFileScanner.h"

#include "record/CompanionFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::int64_t MtimeNs(const struct stat& st)
{
    // Widened to 64 bits before the multiplication, since seconds times 1000000000 does not fit in
    // 32.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

std::string Join(const std::string& folder, const char* name)
{
    return folder == "/" ? folder + name : folder + "/" + name;
}

}  // namespace

bool CRecordFileScanner::IsRecordName(const std::string& name)
{
    // At least one character has to stand before the extension, so a file named just ".cfg" is no
    // record.
    if (name.size() < 5)
        return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".cfg" || ext == ".cff";
}

std::string CRecordFileScanner::Absolute(const std::string& path)
{
    std::filesystem::path p(path);
    if (p.is_relative()) {
        std::error_code error;
        // If the working folder cannot be found, the error code keeps this from throwing and the
        // path stays relative.
        p = std::filesystem::current_path(error) / p;
    }
    // Works on the text alone and resolves no links: "/a/b/../c/" becomes "/a/c". The loop below
    // leaves the root "/" as it is.
    std::string text = p.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool CRecordFileScanner::Add(const std::string& root)
{
    const std::string path = Absolute(root);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode)) {
        // A folder already walked still counts as a success, and so does one that Walk cannot
        // open.
        if (m_visited.insert({st.st_dev, st.st_ino}).second)
            Walk(path);
        return true;
    }
    if (!S_ISREG(st.st_mode) || !IsRecordName(path))
        return false;
    AddFile(path, st.st_size, MtimeNs(st));
    return true;
}

void CRecordFileScanner::Walk(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        m_problems.push_back(folder + ": " + std::strerror(errno));
        return;
    }
    // The names are read and the folder closed before any subfolder is entered, so the depth of
    // the tree does not add up open handles.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    // A folder reachable by two routes is listed under the first one taken, so sorting makes that
    // choice repeatable. With "a" a link to its sibling "b", the files appear under "a".
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = Join(folder, name.c_str());
        struct stat st {};
        // stat follows links: a link to a folder is walked, a dangling one is passed over.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            if (m_visited.insert({st.st_dev, st.st_ino}).second)
                Walk(path);
        } else if (S_ISREG(st.st_mode) && IsRecordName(name)) {
            AddFile(path, st.st_size, MtimeNs(st));
        }
    }
}

void CRecordFileScanner::AddFile(const std::string& path, std::int64_t size, std::int64_t mtimeNs)
{
    SFile file;
    file.path = path;
    file.size = size;
    file.mtimeNs = mtimeNs;
    const std::string data = FindCompanionFile(path, "dat");
    struct stat st {};
    // With no data file found, dataSize keeps its -1, which differs from an empty data file's 0.
    if (!data.empty() && ::stat(data.c_str(), &st) == 0) {
        file.dataSize = st.st_size;
        file.dataMtimeNs = MtimeNs(st);
    }
    m_files.push_back(std::move(file));
}

std::vector<CRecordFileScanner::SFile> CRecordFileScanner::Files() const
{
    std::vector<SFile> files = m_files;
    std::sort(files.begin(), files.end(), [](const SFile& a, const SFile& b) { return a.path < b.path; });
    // unique drops only neighbours, so it depends on the sort above. Repeats arise when a file is
    // given as a root and its folder is walked as well.
    files.erase(std::unique(files.begin(), files.end(), [](const SFile& a, const SFile& b) { return a.path == b.path; }),
                files.end());
    return files;
}
