/*
 * Registers the `generate` subcommand and writes a synthetic record by one of two routes. Option
 * callbacks fill a shared GenerateArgs during parsing; the options of the fault model also set
 * modelAsked, which sends WriteRecord on to CModelRecord instead of CRecordGenerator. Each route
 * checks its settings first, so a bad combination is a usage error before a file is written. A
 * failed write or a lack of memory gives status 1.
 */
#include "cli/GenerateCommand.h"

#include "cli/CommandLine.h"
#include "cli/ModelRecord.h"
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
    // Kept so that WriteRecord can tell an explicit --analog from the default: its count() is 0
    // when the option was not given.
    CLI::Option* analog = nullptr;
    CFaultModelSettings model;
    bool modelAsked = false;  // any option of the two-source model makes its record instead
};

int WriteModelRecord(const GenerateArgs& args)
{
    const std::string problem = CModelRecord::CheckSettings(args.settings, args.model);
    if (!problem.empty())
        return CCommandLine::Usage(problem);
    // The constructor simulates the whole record in memory, so bad_alloc can come from there as
    // well as from building the text of the files.
    try {
        const CModelRecord record(args.settings, args.model);
        if (record.WriteFiles(args.base))
            return 0;
        std::fprintf(stderr, "ondalis-cli generate: cannot write %s.cfg, .dat, .hdr and .json\n", args.base.c_str());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "ondalis-cli generate: not enough memory for the record\n");
    }
    return kExitWriteFailed;
}

void AddModelOptions(CLI::App& generate, GenerateArgs& args)
{
    CFaultModelSettings& m = args.model;
    bool& asked = args.modelAsked;
    generate.add_option_function<std::string>("--fault", [&m, &asked](const std::string& text) {
        m.m_strFault = text;
        asked = true;
    })->check(CLI::IsMember({"AG", "BG", "CG", "AB", "BC", "CA", "ABG", "BCG", "CAG", "ABC", "none"}));
    // Registers one numeric option that stores through the given setter and marks the model as
    // asked for. The name and the setter are captured by value, as they are gone when parsing
    // runs; asked refers to the shared args, which live on.
    const auto number = [&generate, &asked](const std::string& name, auto store) {
        generate.add_option_function<std::string>(name, [name, store, &asked](const std::string& text) {
            double value = 0.0;
            // Keeps an infinity or NaN out of the model even where the text reads as a number.
            if (!ReadNumber(text, value) || !std::isfinite(value))
                throw CLI::ValidationError(name, "not a number: " + text);
            store(value);
            asked = true;
        })->type_name("NUMBER");
    };
    number("--place", [&m](double v) { m.m_dPlace = v; });
    number("--resistance", [&m](double v) { m.m_dResistance = v; });
    number("--load-angle", [&m](double v) { m.m_dLoadAngle = v; });
    number("--signal-frequency", [&m](double v) { m.m_signalHz = v; });
    number("--ramp", [&m](double v) { m.m_dRamp = v; });
    number("--reclose", [&m](double v) { m.m_recloseMs = v; });
    generate.add_flag_callback("--homogeneous", [&m, &asked]() { m.m_bHomogeneous = asked = true; });
    generate.add_flag_callback("--dc-offset", [&m, &asked]() { m.m_bDcOffset = asked = true; });
}

int WriteRecord(GenerateArgs& args)
{
    // Comes before the channel default below, as the model record sets its own channel counts.
    if (args.modelAsked)
        return WriteModelRecord(args);
    // The relay layout has its own channel count unless one is asked for.
    if (args.settings.m_bRelayLayout && args.analog->count() == 0)
        args.settings.m_nAnalog = CRecordGenerator::kRelayAnalog;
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
    // Shared with the callback, since the options keep references into it that are used after this
    // function has returned.
    auto args = std::make_shared<GenerateArgs>();
    CGenerateSettings& s = args->settings;
    CLI::App* generate = line.AddCommand("generate", [args]() { return WriteRecord(*args); });

    // An empty BASE would write ".cfg" and its companions into the current folder.
    const CLI::Validator notEmpty(
        [](std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); }, "BASE");
    generate->add_option("BASE", args->base)->required()->check(notEmpty);
    generate->add_option_function<std::string>("--revision", [&s](const std::string& text) {
        // The check limits the text to the two years before this runs, so whatever is not 1991 is
        // 1999.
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
        // The cast is exact: hz is whole and from 1 to 1000000 here. 50.5 and 0 were refused
        // above, and so was NaN, which fails hz > 0.0.
        s.m_nLineFreq = static_cast<int>(hz);
    });
    AddNumberOption(*generate, "--duration", s.m_dDuration);
    AddNumberOption(*generate, "--seed", s.m_nSeed);
    generate->add_option("--station", s.m_strStation)->type_name("NAME");
    generate->add_flag("--relay-layout", s.m_bRelayLayout);
    AddModelOptions(*generate, *args);
}
