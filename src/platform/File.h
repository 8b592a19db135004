#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A file opened for reading only: a load never writes.
class CFile {
public:
    CFile() = default;
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // False, at once, for anything but a regular file: a FIFO, a folder, a device, a socket.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }

    std::int64_t GetLength() const;
    // Reads the whole file from its start, at most maxBytes of it; false on a read error.
    bool ReadAll(std::vector<char>& out, std::size_t maxBytes = SIZE_MAX) const;

    const std::string& GetFilePath() const { return m_strPath; }
    std::string GetFileName() const;

private:
    int m_fd = -1;
    std::string m_strPath;
};
