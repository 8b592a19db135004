/*
 * Owns the descriptor of one regular file and reads it by position. Open sets the descriptor and
 * path together once every check has passed, and Close resets both. ReadAll does not move the file
 * offset, so it can be repeated and gives the start of the file each time.
 */
#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

CFile::~CFile()
{
    Close();
}

bool CFile::Open(const std::string& path)
{
    // Closing first means a failed Open leaves the object closed and not still on the earlier
    // file.
    Close();
    // Without O_NONBLOCK a FIFO with no writer would block this open for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    // The type is checked on the open descriptor, not the path, so the file examined is the one
    // later read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // A regular file never blocks; the flag goes so that reads behave as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_strPath = path;
    return true;
}

void CFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_strPath.clear();
}

std::int64_t CFile::GetLength() const
{
    struct stat st {};
    // A result of 0 stands for an empty file as well as for a closed one or a failed query.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<std::int64_t>(st.st_size);
}

bool CFile::ReadAll(std::vector<char>& out, std::size_t maxBytes) const
{
    out.clear();
    if (m_fd < 0)
        return false;
    const std::int64_t length = GetLength();
    // The size is fixed here: bytes appended to the file during the read are not picked up.
    out.resize(std::min(static_cast<std::uint64_t>(length), static_cast<std::uint64_t>(maxBytes)));
    size_t done = 0;
    while (done < out.size()) {
        // One call may return fewer bytes than asked for, so the loop continues at the offset
        // reached.
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            break;  // the file shrank while being read
        done += static_cast<size_t>(n);
    }
    out.resize(done);
    return true;
}

std::string CFile::GetFileName() const
{
    const size_t slash = m_strPath.find_last_of('/');
    return slash == std::string::npos ? m_strPath : m_strPath.substr(slash + 1);
}
