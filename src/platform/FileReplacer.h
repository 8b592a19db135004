#pragma once

#include <cstddef>
#include <string>

// Replaces a file as a whole: the new bytes go into a temporary file beside it, every write checked and the
// data synced, and only then is the temporary file renamed over it. A symlink is written through: the
// temporary file lies beside the link's target and replaces the target, so the link stays a link. Until
// Commit the old file is as it was; a replacer that was not committed removes its temporary file.
class CFileReplacer {
public:
    CFileReplacer() = default;
    ~CFileReplacer();
    CFileReplacer(const CFileReplacer&) = delete;
    CFileReplacer& operator=(const CFileReplacer&) = delete;

    // The file a write to path replaces: path with its symlinks followed (a relative link from the
    // link's folder); the path itself when it is no link. The result need not exist.
    static std::string ResolveLinks(const std::string& path);

    // Creates the temporary file for path. False with Error() set, among others when the folder does
    // not let a file be made in it.
    bool Open(const std::string& path);
    bool Write(const char* data, std::size_t size);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Syncs and closes the temporary file: a full disk may show only here.
    bool Finish();
    // Finishes, then renames the temporary file over the target.
    bool Commit();
    // Removes the temporary file; the target stays as it was.
    void Discard();

    const std::string& Error() const { return m_strError; }
    // The file that Commit replaces.
    const std::string& Target() const { return m_strTarget; }

private:
    bool Fail(int error);

    std::string m_strPath;
    std::string m_strTarget;
    std::string m_strTemp;
    std::string m_strError;
    int m_fd = -1;
};
