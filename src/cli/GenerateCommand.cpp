/*
 * Turns the words after generate into a CGenerateSettings and has CRecordGenerator write the
 * record from it. The option callbacks fill a shared GenerateArgs during parsing; WriteRecord then
 * settles the analog count, has the settings checked as a whole and builds the generator last.
 * Rejected settings end as a usage error, a failed write or a lack of memory as status 1.
 */
#include "cli/GenerateCommand.h"

#include "cli/CommandLine.h"
#include "cli/RecordGenerator.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

constexpr int kExitWriteFailed = 1;

struct GenerateArgs {
    std::string base;
    CGenerateSettings settings;
    // Kept so that WriteRecord can tell a count that was asked for from the default, which the
    // number alone does not show.
    CLI::Option* analog = nullptr;
};

int WriteRecord(GenerateArgs& args)
{
    // The relay layout has its own channel count unless one is asked for.
    if (args.settings.m_bRelayLayout && args.analog->count() == 0)
        args.settings.m_nAnalog = CRecordGenerator::kRelayAnalog;
    // Checked before the generator is built, since its constructor throws std::invalid_argument
    // for the same problems and the handler below takes std::bad_alloc alone.
    const std::string problem = CRecordGenerator::CheckSettings(args.settings);
    if (!problem.empty())
        return CCommandLine::Usage(problem);
    try {
        const CRecordGenerator generator(args.settings);
        if (generator.WriteFiles(args.base))
            return 0;
        std::fprintf(stderr, "ondalis-cli generate: cannot write %s.cfg, .dat and .hdr\n", args.base.c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ondalis-cli generate: not enough memory for the record\n");
    }
    return kExitWriteFailed;
}

}  // namespace

void AddGenerateCommand(CCommandLine& line)
{
    auto args = std::make_shared<GenerateArgs>();
    // The callbacks capture this reference. It stays valid because the command's lambda shares
    // ownership of args.
    CGenerateSettings& s = args->settings;
    CLI::App* generate = line.AddCommand("generate", [args]() { return WriteRecord(*args); });

    // An empty BASE would write ".cfg" and its companions into the current folder.
    const CLI::Validator notEmpty(
        [](std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); }, "BASE");
    generate->add_option("BASE", args->base)->required()->check(notEmpty);
    generate->add_option_function<std::string>("--revision", [&s](const std::string& text) {
        // The check lets two texts through, so whatever is not 1991 here is 1999.
        s.m_nRevision = text == "1991" ? 1991 : 1999;
    })->check(CLI::IsMember({"1991", "1999"}));
    generate->add_option_function<std::string>("--type", [&s](const std::string& text) {
        s.m_bBinary = text == "binary" || text == "BINARY";
    })->check(CLI::IsMember({"ascii", "ASCII", "binary", "BINARY"}));
    args->analog = AddNumberOption(*generate, "--analog", s.m_nAnalog);
    AddNumberOption(*generate, "--digital", s.m_nDigital);
    AddNumberOption(*generate, "--rate", s.m_dRate);
    generate->add_option_function<std::string>("--frequency", [&s](const std::string& text) {
        double hz = 0.0;
        if (!ReadNumber(text, hz))
            throw CLI::ValidationError("--frequency", "not a number: " + text);
        // The configuration holds the line frequency as a whole number.
        if (!(hz > 0.0) || hz != std::floor(hz) || hz > 1e6)
            throw CLI::ValidationError("--frequency", "takes a positive whole number of Hz, not " + text);
        // The value is whole and at most 1e6 here, so the cast loses nothing; 59.94 and nan have
        // been refused above.
        s.m_nLineFreq = static_cast<int>(hz);
    });
    AddNumberOption(*generate, "--duration", s.m_dDuration);
    AddNumberOption(*generate, "--seed", s.m_nSeed);
    generate->add_option("--station", s.m_strStation)->type_name("NAME");
    generate->add_flag("--relay-layout", s.m_bRelayLayout);
}
