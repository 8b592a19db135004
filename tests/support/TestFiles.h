#pragma once

#include <string>
#include <vector>

// A fresh folder under the temporary directory, removed with the object.
class CTempDir {
public:
    CTempDir();
    ~CTempDir();
    CTempDir(const CTempDir&) = delete;
    CTempDir& operator=(const CTempDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    // Writes bytes to a file in the folder and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
// The names in a folder, without "." and "..", in the order the folder gives them.
std::vector<std::string> FolderEntries(const std::string& folder);
// Folder of the public sample records beside the project, or "" when it is absent.
std::string CorpusDir();
