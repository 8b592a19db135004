/*
 * Keeps generated records on disk for the benchmarks and hands back the paths of their .cfg files.
 * The public makers create the folder and pass fixed settings to one helper, which writes a record
 * if either of its two files is missing. The name alone identifies a record: changed settings
 * under an old name return the old files.
 */
#include "BenchRecords.h"

#include "cli/RecordGenerator.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string Ensure(const std::string& folder, const char* name, int analog, int digital, double rate, int freq,
                   double duration, bool binary)
{
    const std::string base = folder + "/" + name;
    if (!std::filesystem::exists(base + ".cfg") || !std::filesystem::exists(base + ".dat")) {
        CGenerateSettings s;
        s.m_nAnalog = analog;
        s.m_nDigital = digital;
        s.m_dRate = rate;
        s.m_nLineFreq = freq;
        s.m_dDuration = duration;
        s.m_bBinary = binary;
        if (!CRecordGenerator(s).WriteFiles(base))
            throw std::runtime_error("cannot write " + base);
    }
    return base + ".cfg";
}

}  // namespace

std::string CBenchRecords::Folder()
{
    const char* folder = std::getenv("ONDALIS_BENCH_DIR");
    return folder != nullptr ? folder : (std::filesystem::temp_directory_path() / "ondalis-bench").string();
}

CBenchRecords CBenchRecords::Make(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    CBenchRecords r;
    r.relay = Ensure(folder, "relay", 16, 32, 4000, 60, 2, true);
    r.dfrBinary = Ensure(folder, "dfr-binary", 64, 64, 10000, 50, 20, true);
    r.dfrAscii = Ensure(folder, "dfr-ascii", 64, 64, 10000, 50, 20, false);
    return r;
}

std::string CBenchRecords::MakeSixteenBySixteen(const std::string& folder, int seconds)
{
    std::filesystem::create_directories(folder);
    // The length is part of the name, so a16d16-20s and a16d16-600s can lie side by side.
    const std::string name = "a16d16-" + std::to_string(seconds) + "s";
    return Ensure(folder, name.c_str(), 16, 16, 10000, 50, seconds, true);
}

std::string CBenchRecords::MakeSixteenBySixteenAscii(const std::string& folder, int seconds)
{
    std::filesystem::create_directories(folder);
    // The suffix keeps this record from being taken for the BINARY one of the same length.
    const std::string name = "a16d16-" + std::to_string(seconds) + "s-ascii";
    return Ensure(folder, name.c_str(), 16, 16, 10000, 50, seconds, false);
}
