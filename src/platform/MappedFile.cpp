/*
 * Maps a whole file read-only and gives back the memory of ranges the caller has finished with.
 * Map drops any earlier mapping first, which ends pointers into it. Release keeps the mapping, so
 * a released page that is touched again is read back from the file.
 */
#include "platform/MappedFile.h"

#include "platform/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace {

std::size_t PageSize()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::size_t>(size) : 4096;
}

}  // namespace

CMappedFile::~CMappedFile()
{
    Unmap();
}

bool CMappedFile::Map(const CFile& file)
{
    Unmap();
    const std::int64_t length = file.IsOpen() ? file.GetLength() : 0;
    // An empty file is refused here, since mmap does not accept a length of zero.
    if (length <= 0 || static_cast<std::uint64_t>(length) > SIZE_MAX)
        return false;
    const std::size_t size = static_cast<std::size_t>(length);
    // The mapping does not depend on the descriptor staying open, so the file may be closed
    // afterwards.
    void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Handle(), 0);
    if (data == MAP_FAILED) {
        // Lets a caller tell a lack of address space or memory from other failures; the next Map
        // or Unmap resets it.
        m_bOutOfSpace = errno == ENOMEM;
        return false;
    }
    m_pData = static_cast<const char*>(data);
    m_nSize = size;
    return true;
}

void CMappedFile::Unmap()
{
    if (m_pData != nullptr)
        ::munmap(const_cast<char*>(m_pData), m_nSize);
    m_pData = nullptr;
    m_nSize = 0;
    m_bOutOfSpace = false;
}

void CMappedFile::Release(std::size_t offset, std::size_t length) const
{
    if (m_pData == nullptr || offset >= m_nSize)
        return;
    const std::size_t page = PageSize();
    const std::size_t end = std::min(m_nSize, offset + length);
    // Only whole pages: a page shared with a neighbouring range may still be in use; the file's last page
    // goes with the range that reaches the end.
    const std::size_t first = (offset + page - 1) / page * page;
    // With 4096-byte pages, offset 1000 and length 10000 in a larger file release only bytes 4096
    // to 8191.
    const std::size_t last = end == m_nSize ? end : end / page * page;
    if (last > first)
        ::madvise(const_cast<char*>(m_pData) + first, last - first, MADV_DONTNEED);
}
