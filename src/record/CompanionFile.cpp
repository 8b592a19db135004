/*
 * Finds the data or header file that belongs to a configuration file on disk. It first tries the
 * one name whose extension copies the letter case of the configuration's, then scans the folder
 * for the same base name with the extension in another case.
 */
#include "record/CompanionFile.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool EqualNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// ext written letter by letter in the case of the configuration's extension ("CFG" gives "DAT").
std::string InCaseOf(const std::string& ext, const std::string& model)
{
    std::string out = ext;
    for (size_t i = 0; i < out.size() && i < model.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(out[i]);
        out[i] = static_cast<char>(std::isupper(static_cast<unsigned char>(model[i])) ? std::toupper(c) : std::tolower(c));
    }
    return out;
}

bool IsRegularFile(const fs::path& p)
{
    // With an error_code a failed query gives false instead of an exception.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

std::string FindCompanionFile(const std::string& cfgPath, const std::string& ext)
{
    const fs::path cfg(cfgPath);
    const std::string name = cfg.filename().string();
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || !EqualNoCase(name.substr(dot + 1), "cfg"))
        return "";
    // The dot stays in base: "Fault.Cfg" gives "Fault.", and with "dat" the preferred name is
    // "Fault.Dat".
    const std::string base = name.substr(0, dot + 1);
    const fs::path folder = cfg.parent_path();

    const fs::path preferred = folder / (base + InCaseOf(ext, name.substr(dot + 1)));
    if (IsRegularFile(preferred))
        return preferred.string();

    std::vector<std::string> found;
    std::error_code ec;
    // A bare file name has no parent path, so the current folder is scanned; an error ends the
    // scan with what was found.
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string candidate = it->path().filename().string();
        if (candidate.size() == base.size() + ext.size() && candidate.compare(0, base.size(), base) == 0 &&
            EqualNoCase(candidate.substr(base.size()), ext) && IsRegularFile(it->path()))
            found.push_back(candidate);
    }
    if (found.empty())
        return "";
    // Directory order is unspecified; sorting makes the choice repeatable, with upper case first
    // in ASCII: "Fault.DAT" before "Fault.dat".
    std::sort(found.begin(), found.end());
    return (folder / found.front()).string();
}
