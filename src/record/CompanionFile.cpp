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

// ext in every combination of upper and lower case letters, sorted as byte strings.
std::vector<std::string> CaseVariants(const std::string& ext)
{
    std::vector<std::string> variants {""};
    for (const char c : ext) {
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        std::vector<std::string> longer;
        for (const std::string& v : variants) {
            longer.push_back(v + lower);
            if (upper != lower)
                longer.push_back(v + upper);
        }
        variants = std::move(longer);
    }
    std::sort(variants.begin(), variants.end());
    return variants;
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
    const std::string base = name.substr(0, dot + 1);
    const fs::path folder = cfg.parent_path();

    const fs::path preferred = folder / (base + InCaseOf(ext, name.substr(dot + 1)));
    if (IsRegularFile(preferred))
        return preferred.string();

    // Every letter case of ext, tried by name in the order of a sorted listing: a folder of many
    // thousand files is never listed, once per record, for a companion that is not there.
    for (const std::string& variant : CaseVariants(ext)) {
        const fs::path candidate = folder / (base + variant);
        if (IsRegularFile(candidate))
            return candidate.string();
    }
    return "";
}
