/*
 * Gives the fuzzers a private folder to write their inputs to, and the checks that turn a broken
 * rule into an abort. An abort runs no destructors, so after a failed check the folder stays on
 * disk with the files that caused it.
 */
#include "FuzzScratch.h"

#include "record/ComtradeAssay.h"
#include "record/LoadError.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

CFuzzScratch::CFuzzScratch()
{
    // mkdtemp replaces the six X in place, so it needs a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "ondalis-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    m_path = pattern;
}

CFuzzScratch::~CFuzzScratch()
{
    // The error_code form reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string CFuzzScratch::Write(const std::string& name, const void* bytes, std::size_t size) const
{
    const std::string path = m_path + "/" + name;
    // Truncation matters: without it a 4-byte input after a 10-byte one would keep six old bytes.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    FuzzRequire(fd >= 0, "scratch file opens");
    const char* p = static_cast<const char*>(bytes);
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    for (std::size_t left = size; left > 0;) {
        const ssize_t n = write(fd, p, left);
        FuzzRequire(n > 0, "scratch file written");
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    close(fd);
    return path;
}

void FuzzRequire(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

bool IsKnownLoadCode(int code)
{
    const std::vector<int>& known = CLoadError::KnownCodes();
    return code == 0 || code == CComtradeAssay::kLoadCancelled || code == CComtradeAssay::kCannotOpen ||
           code == CComtradeAssay::kOutOfMemory || std::find(known.begin(), known.end(), code) != known.end();
}
