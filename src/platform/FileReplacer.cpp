/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target, so the
 * old contents stay in place until the new ones are complete. The order is Open, any number of
 * Write calls, then Commit; Finish may be called before Commit to flush and close early. Errors in
 * creating, writing or renaming go through Fail, which discards the temporary file, as the
 * destructor does with whatever was not committed.
 */
#include "platform/FileReplacer.h"

#include "platform/PathName.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kMaxLinks = 40;  // as the kernel's own limit on a chain of links

// What the link at path holds, or "" when path is no link.
std::string ReadLink(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return "";
    std::vector<char> text(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), text.data(), text.size());
        if (n < 0)
            return "";
        // readlink cuts a long text without an error, so a completely filled buffer may be
        // incomplete and is doubled.
        if (static_cast<size_t>(n) < text.size())
            return std::string(text.data(), static_cast<size_t>(n));
        text.resize(text.size() * 2);
    }
}

// The mode a new file of this process gets, read without changing the process's umask.
mode_t NewFileMode()
{
    mode_t mask = 022;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status) != nullptr) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value);
                break;
            }
        }
        std::fclose(status);
    }
    // A umask of 027 gives 0640; without a readable Umask line, 022 gives 0644.
    return 0666 & ~mask;
}

}  // namespace

CFileReplacer::~CFileReplacer()
{
    Discard();
}

std::string CFileReplacer::ResolveLinks(const std::string& path)
{
    std::string current = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        const std::string link = ReadLink(current);
        if (link.empty())
            return current;
        // A relative link counts from the folder that holds it, not from the working directory.
        current = link.front() == '/' ? link : FolderOf(current) + "/" + link;
    }
    return current;
}

// The error comes in as an argument because the calls in Discard may change errno.
bool CFileReplacer::Fail(int error)
{
    const std::string folder = FolderOf(m_strTarget);
    // The rename needs a new file in the folder, even where the file itself could be written.
    if (m_fd < 0 && m_strTemp.empty() && (error == EACCES || error == EPERM || error == EROFS))
        m_strError = "cannot write " + m_strPath + ": the folder " + folder + " is not writable";
    else
        m_strError = "cannot write " + m_strPath + ": " + std::strerror(error);
    Discard();
    return false;
}

bool CFileReplacer::Open(const std::string& path)
{
    Discard();
    m_strError.clear();
    m_strPath = path;
    m_strTarget = ResolveLinks(path);
    const std::string name = NameOf(m_strTarget);
    if (name.empty() || name == "." || name == "..") {
        m_strError = "cannot write " + path + ": no file name";
        return false;
    }
    struct stat old {};
    const bool exists = ::stat(m_strTarget.c_str(), &old) == 0;
    if (exists && S_ISDIR(old.st_mode)) {
        m_strError = "cannot write " + path + ": it is a folder";
        return false;
    }
    // Same folder as the target, since rename cannot cross file systems.
    std::string pattern = FolderOf(m_strTarget) + "/." + name + ".XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        return Fail(errno);
    m_fd = fd;
    // mkostemp has replaced the X's with the name it created.
    m_strTemp = pattern;
    // The new file takes the old one's permissions, or those a new file would get.
    if (::fchmod(m_fd, exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
        return Fail(errno);
    return true;
}

bool CFileReplacer::Write(const char* data, std::size_t size)
{
    if (m_fd < 0)
        return false;
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Fail(n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool CFileReplacer::Finish()
{
    // No descriptor but a temporary file means already finished; without either there is nothing
    // to commit.
    if (m_fd < 0)
        return !m_strTemp.empty();
    // The data must reach the disk before the rename, or a crash could leave the target's name on
    // incomplete contents.
    if (::fsync(m_fd) != 0)
        return Fail(errno);
    const int fd = m_fd;
    // Cleared before close is checked, so that Discard does not close the descriptor twice.
    m_fd = -1;
    if (::close(fd) != 0)
        return Fail(errno);
    return true;
}

bool CFileReplacer::Commit()
{
    if (!Finish())
        return false;
    if (::rename(m_strTemp.c_str(), m_strTarget.c_str()) != 0)
        return Fail(errno);
    // The temporary name is gone now; clearing it leaves Discard nothing to unlink.
    m_strTemp.clear();
    return true;
}

void CFileReplacer::Discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_strTemp.empty())
        ::unlink(m_strTemp.c_str());
    m_strTemp.clear();
}
