#include "cli/GenerateCommand.h"

#include "cli/RecordGenerator.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

constexpr int kExitWriteFailed = 1;
constexpr int kExitUsage = 2;

int Fail(int code, const std::string& message)
{
    std::fprintf(stderr, "ondalis-cli generate: %s\n", message.c_str());
    return code;
}

// The whole text must be the number: "12x" and "" are refused.
template <typename T>
bool ParseWhole(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    const std::from_chars_result r = std::from_chars(text.data(), end, value);
    return !text.empty() && r.ec == std::errc() && r.ptr == end;
}

// Reads one option and its value into the settings; an empty string, or why the option is refused.
std::string ApplyOption(const std::string& name, const std::string& value, CGenerateSettings& s)
{
    auto number = [&]() { return "not a number for " + name + ": " + value; };
    if (name == "--revision") {
        if (value != "1991" && value != "1999")
            return "--revision takes 1991 or 1999, not " + value;
        s.m_nRevision = value == "1991" ? 1991 : 1999;
    } else if (name == "--type") {
        if (value == "ascii" || value == "ASCII")
            s.m_bBinary = false;
        else if (value == "binary" || value == "BINARY")
            s.m_bBinary = true;
        else
            return "--type takes ascii or binary, not " + value;
    } else if (name == "--analog") {
        if (!ParseWhole(value, s.m_nAnalog))
            return number();
    } else if (name == "--digital") {
        if (!ParseWhole(value, s.m_nDigital))
            return number();
    } else if (name == "--rate") {
        if (!ParseWhole(value, s.m_dRate))
            return number();
    } else if (name == "--frequency") {
        double hz = 0.0;
        if (!ParseWhole(value, hz))
            return number();
        // The configuration holds the line frequency as a whole number.
        if (!(hz > 0.0) || hz != std::floor(hz) || hz > 1e6)
            return "--frequency takes a positive whole number of Hz, not " + value;
        s.m_nLineFreq = static_cast<int>(hz);
    } else if (name == "--duration") {
        if (!ParseWhole(value, s.m_dDuration))
            return number();
    } else if (name == "--seed") {
        if (!ParseWhole(value, s.m_nSeed))
            return number();
    } else {
        return "unknown option " + name;
    }
    return "";
}

}  // namespace

int RunGenerate(const std::vector<std::string>& args)
{
    CGenerateSettings settings;
    std::string base;
    bool haveBase = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word.size() > 1 && word[0] == '-') {
            if (i + 1 >= args.size())
                return Fail(kExitUsage, "missing value after " + word);
            const std::string problem = ApplyOption(word, args[i + 1], settings);
            if (!problem.empty())
                return Fail(kExitUsage, problem);
            ++i;
        } else if (!haveBase && !word.empty()) {
            base = word;
            haveBase = true;
        } else {
            return Fail(kExitUsage, "unexpected argument " + (word.empty() ? std::string("\"\"") : word));
        }
    }
    if (!haveBase)
        return Fail(kExitUsage, "no output name given (generate BASE [options])");
    const std::string problem = CRecordGenerator::CheckSettings(settings);
    if (!problem.empty())
        return Fail(kExitUsage, problem);
    try {
        const CRecordGenerator generator(settings);
        if (!generator.WriteFiles(base))
            return Fail(kExitWriteFailed, "cannot write " + base + ".cfg, .dat and .hdr");
    } catch (const std::bad_alloc&) {
        return Fail(kExitWriteFailed, "not enough memory for the record");
    }
    return 0;
}
