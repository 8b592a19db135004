#pragma once

#include <cstddef>

class CFile;

// A file's bytes mapped for reading, so that a reader decodes them in place. Pages already decoded can be
// given back: the pages of a large file would otherwise stay resident until the whole file is.
class CMappedFile {
public:
    CMappedFile() = default;
    ~CMappedFile();
    CMappedFile(const CMappedFile&) = delete;
    CMappedFile& operator=(const CMappedFile&) = delete;

    // Maps the whole open file; false when it is empty or cannot be mapped. IsOutOfSpace tells a
    // mapping refused for want of address space from other failures.
    bool Map(const CFile& file);
    void Unmap();
    bool IsOutOfSpace() const { return m_bOutOfSpace; }

    const char* Data() const { return m_pData; }
    std::size_t Size() const { return m_nSize; }

    // The pages wholly inside [offset, offset + length) are dropped (read again from the file if touched).
    void Release(std::size_t offset, std::size_t length) const;

private:
    const char* m_pData = nullptr;
    std::size_t m_nSize = 0;
    bool m_bOutOfSpace = false;
};
