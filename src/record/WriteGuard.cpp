/*
 * Decides whether a path may be written without touching the files of protected records. Protect
 * gives each record two kinds of entry: the device and inode of its files that exist, and the
 * folder and stem its companions are found by. Refusal checks a target against the first kind,
 * then the second, which also covers files that do not exist yet. Entries only accumulate, so
 * every record has to be protected before a target is asked about.
 */
#include "record/WriteGuard.h"

#include "platform/FileReplacer.h"
#include "platform/PathName.h"
#include "record/CompanionFile.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <sys/stat.h>

namespace {

// Extensions that name a record's files; a reading finds its companions whatever their letter case.
constexpr std::array<const char*, 5> kRecordExtensions = {"cfg", "dat", "hdr", "cff", "inf"};

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Takes the extension without its dot: "CFG" matches, ".cfg" does not.
bool IsRecordExtension(const std::string& ext)
{
    const std::string lower = Lower(ext);
    return std::any_of(kRecordExtensions.begin(), kRecordExtensions.end(), [&](const char* e) { return lower == e; });
}

}  // namespace

// Adds nothing for a path that is empty or cannot be examined, so a missing companion needs no
// check by the caller. stat follows links, so the identity kept is that of the file at their end.
void CWriteGuard::AddFile(const std::string& path, const std::string& record)
{
    struct stat st {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0)
        m_files.push_back({{st.st_dev, st.st_ino}, record});
}

void CWriteGuard::AddName(const std::string& path, const std::string& record)
{
    // The folder is kept by identity, not by text, so different spellings of its path compare
    // equal.
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return;
    const std::string name = NameOf(path);
    const size_t dot = name.find_last_of('.');
    m_names.push_back({{folder.st_dev, folder.st_ino}, dot == std::string::npos ? name : name.substr(0, dot), record});
}

void CWriteGuard::Protect(const std::string& recordPath)
{
    if (recordPath.empty())
        return;
    AddFile(recordPath, recordPath);
    AddFile(FindCompanionFile(recordPath, "dat"), recordPath);
    AddFile(FindCompanionFile(recordPath, "hdr"), recordPath);
    // The companions are looked for beside the name given; the file a link leads to has a name of its own.
    AddName(recordPath, recordPath);
    const std::string resolved = CFileReplacer::ResolveLinks(recordPath);
    if (resolved != recordPath)
        AddName(resolved, recordPath);
}

std::string CWriteGuard::NameRefusal(const std::string& path) const
{
    const std::string name = NameOf(path);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || !IsRecordExtension(name.substr(dot + 1)))
        return "";
    struct stat folder {};
    if (::stat(FolderOf(path).c_str(), &folder) != 0)
        return "";
    // The stem is compared with its letter case, unlike the extension: a record fault.cfg refuses
    // fault.DAT in its folder but not Fault.dat.
    const std::string stem = name.substr(0, dot);
    for (const SRecordName& n : m_names)
        if (n.folder.dev == folder.st_dev && n.folder.ino == folder.st_ino && n.stem == stem)
            return "its name is that of a file of the record " + n.record;
    return "";
}

std::string CWriteGuard::Refusal(const std::string& target) const
{
    const std::string resolved = CFileReplacer::ResolveLinks(target);
    const std::string name = NameOf(resolved);
    if (name.empty() || name == "." || name == "..")
        return "no file name";
    struct stat st {};
    if (::stat(resolved.c_str(), &st) == 0) {
        for (const SRecordFile& f : m_files)
            if (f.id.dev == st.st_dev && f.id.ino == st.st_ino)
                return "it is a file of the record " + f.record;
    }
    // A link's own name and the name it leads to can each pair with a record, so both are tried.
    std::string why = NameRefusal(target);
    return why.empty() ? NameRefusal(resolved) : why;
}
