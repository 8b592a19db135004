#pragma once

#include <cstddef>
#include <string>

// A folder of this process's own under the temporary directory, for the files a load reads; the
// readers take paths, so each input is written there first. Removed with the object.
class CFuzzScratch {
public:
    CFuzzScratch();
    ~CFuzzScratch();
    CFuzzScratch(const CFuzzScratch&) = delete;
    CFuzzScratch& operator=(const CFuzzScratch&) = delete;

    // Replaces the file's bytes and returns its path.
    std::string Write(const std::string& name, const void* bytes, std::size_t size) const;
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        return Write(name, bytes.data(), bytes.size());
    }

private:
    std::string m_path;
};

// A broken promise of a reader: printed, then abort, which libFuzzer reports as a crash.
void FuzzRequire(bool holds, const char* what);
// Whether a load's code is one a user may see: 0, a file-error code or a load's own failure.
bool IsKnownLoadCode(int code);
