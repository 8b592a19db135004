/*
 * Gives tests a private folder and byte-exact file access. The folder lives as long as its object,
 * so paths taken from it must not be used afterwards.
 */
#include "support/TestFiles.h"

#include <dirent.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

CTempDir::CTempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "ondalis-test-XXXXXX").string();
    // mkdtemp overwrites the six X in place, hence the writable string.
    if (mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = templ;
}

CTempDir::~CTempDir()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

std::string CTempDir::Write(const std::string& name, const std::string& bytes) const
{
    const std::string path = File(name);
    // A name may contain subfolders; they are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string ReadFileBytes(const std::string& path)
{
    // A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string CorpusDir()
{
    const char* env = std::getenv("ONDALIS_CORPUS");
    if (env == nullptr || !std::filesystem::is_directory(env))
        return "";
    return env;
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}
