/*
 * Writes the samples of records as comma-separated text, either one record to a named file or a
 * batch into a folder. Export checks the arguments and picks the way: ExportOne reports failures
 * on standard error, while ExportToFolder runs the batch through a CBatchRunner with one JSON line
 * per record. Both put the paths they read under a CWriteGuard and hand it to
 * CSampleExport::Write, which can refuse a target. In a batch the output names are worked out for
 * the whole list first, and records that share one are refused.
 */
#include "cli/ExportCommand.h"

#include "cli/BatchRunner.h"
#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "record/ComtradeAssay.h"
#include "record/WriteGuard.h"
#include "view/SampleExport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

struct ExportArgs {
    // FILE.cfg OUT.csv, or with --out-dir every record to export.
    std::vector<std::string> files;
    std::string outDir;
    CSampleExport::Options options;
    bool tolerant = false;
    std::string encoding;
};

int ExportOne(const std::string& path, const std::string& out, const CSampleExport::Options& options, bool tolerant,
              const std::string& encoding)
{
    CComtradeAssay record;
    CTolerantLoad load(tolerant, encoding);
    // A negative status stands for a loaded record; 0 or more is the exit status to return.
    if (const int status = load.LoadOrReport(record, path); status >= 0)
        return status;
    CWriteGuard source;
    source.Protect(path);
    std::string error;
    const CSampleExport::EResult result = CSampleExport::Write(record, out, options, error, {}, source);
    if (result != CSampleExport::EResult::Written) {
        std::fprintf(stderr, "ondalis-cli: %s\n", error.c_str());
        return result == CSampleExport::EResult::Refused ? CCommandLine::kExitUsage : 1;
    }
    return 0;
}

// The ending is added as text because a stem may hold dots: with the folder out, a/rec.2.cfg gives
// out/rec.2.csv, where replacing the extension would leave rec.csv. The folder of path plays no
// part, so a/x.cfg and b/x.cfg share one output.
std::string OutputOf(const std::string& outDir, const std::string& path)
{
    const std::filesystem::path stem = std::filesystem::path(path).stem();
    return (std::filesystem::path(outDir) / stem).string() + ".csv";
}

// The records of each output file name, in the order given.
std::map<std::string, std::vector<std::string>> RecordsByOutput(const ExportArgs& args)
{
    // Keys are compared as text, and a record given twice counts as two records for one output.
    std::map<std::string, std::vector<std::string>> byOutput;
    for (const std::string& path : args.files)
        byOutput[OutputOf(args.outDir, path)].push_back(path);
    return byOutput;
}

// Records that would write the same file are all refused, so that the result does not depend on their order.
CBatchRunner::SOutcome Refused(const std::string& out, const std::vector<std::string>& sharing)
{
    std::string names;
    for (const std::string& path : sharing)
        names += (names.empty() ? "" : ", ") + path;
    CBatchRunner::SOutcome outcome;
    outcome.status = CCommandLine::kExitUsage;
    outcome.fields["out"] = out;
    outcome.fields["error"] = "not written: " + std::to_string(sharing.size()) + " records would write " + out + " (" +
                              names + ")";
    return outcome;
}

CBatchRunner::SOutcome ExportLine(const std::string& path, const std::string& out,
                                  const CSampleExport::Options& options, bool tolerant, const std::string& encoding,
                                  const CWriteGuard& sources)
{
    CComtradeAssay record;
    CTolerantLoad load(tolerant, encoding);
    if (std::optional<CBatchRunner::SOutcome> failed = CBatchRunner::Load(record, path, load))
        return *failed;
    CBatchRunner::SOutcome outcome;
    outcome.fields["out"] = out;
    load.AddFields(outcome.fields);
    std::string error;
    const CSampleExport::EResult result = CSampleExport::Write(record, out, options, error, {}, sources);
    if (result != CSampleExport::EResult::Written) {
        outcome.status = result == CSampleExport::EResult::Refused ? CCommandLine::kExitUsage : 1;
        outcome.fields["error"] = error;
        return outcome;
    }
    outcome.fields["rows"] = CSampleExport::CountRows(record, options);
    return outcome;
}

int ExportToFolder(const ExportArgs& args)
{
    std::error_code error;
    std::filesystem::create_directories(args.outDir, error);
    // create_directories makes missing parents and accepts a folder that is already there. The
    // second test catches a target that is no folder although no error was set, hence the two
    // texts.
    if (error || !std::filesystem::is_directory(args.outDir)) {
        const std::string why = error ? error.message() : "not a folder";
        std::fprintf(stderr, "ondalis-cli: cannot make the folder %s: %s\n", args.outDir.c_str(), why.c_str());
        return CCommandLine::kExitUsage;
    }
    // Built from the whole list before the first record runs, because a record is refused even
    // when the one sharing its output comes later. The lookup with at below finds its key, since
    // both sides apply OutputOf to the same files.
    const auto byOutput = RecordsByOutput(args);
    // No output may replace a record of the batch, read before or after it.
    CWriteGuard sources;
    for (const std::string& path : args.files)
        sources.Protect(path);
    return CBatchRunner(stdout).Run(args.files, [&](const std::string& path) {
        const std::string out = OutputOf(args.outDir, path);
        const std::vector<std::string>& sharing = byOutput.at(out);
        if (sharing.size() > 1)
            return Refused(out, sharing);
        return ExportLine(path, out, args.options, args.tolerant, args.encoding, sources);
    });
}

int Export(const ExportArgs& args)
{
    // Checked before a file is read or a folder made. Equal bounds pass, and a bound not given
    // takes part with its default.
    if (args.options.fromSample > args.options.toSample)
        return CCommandLine::Usage("--from must not lie after --to");
    if (!args.outDir.empty())
        return ExportToFolder(args);
    // FILE.cfg is a required option, so files holds at least one name here, and a single one means
    // that the output is missing.
    if (args.files.size() == 1)
        return CCommandLine::Usage("OUT.csv is required");
    if (args.files.size() > 2)
        return CCommandLine::Usage("several records are exported with --out-dir DIR FILE.cfg...");
    return ExportOne(args.files[0], args.files[1], args.options, args.tolerant, args.encoding);
}

}  // namespace

void AddExportCommand(CCommandLine& line)
{
    auto args = std::make_shared<ExportArgs>();
    CLI::App* command = line.AddCommand("export", [args]() { return Export(*args); });
    command->add_option("FILE.cfg", args->files)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // Export takes an empty outDir to mean that --out-dir was not given, so an empty name has to
    // be refused here, or it would fall into the form with FILE.cfg and OUT.csv.
    const CLI::Validator notEmpty(
        [](std::string& text) { return text.empty() ? std::string("must not be empty") : std::string(); }, "DIR");
    command->add_option("--out-dir", args->outDir)->check(notEmpty);
    constexpr std::int64_t kMax = 9999999999;
    // T is deduced from the target and from both bounds, so their types have to agree: a plain 0
    // would be an int and would not compile.
    AddNumberOption(*command, "--from", args->options.fromSample, std::int64_t{0}, kMax);
    AddNumberOption(*command, "--to", args->options.toSample, std::int64_t{0}, kMax);
    command->add_flag("--primary", args->options.primary);
    command->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*command, args->encoding);
}
