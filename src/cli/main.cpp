// ondalis-cli: headless tools on the record core.
#include "cli/BatchRunner.h"
#include "cli/CheckCommand.h"
#include "cli/CommandLine.h"
#include "cli/ExportCommand.h"
#include "cli/FindCommand.h"
#include "cli/GenerateCommand.h"
#include "cli/IndexCommand.h"
#include "cli/JsonWriter.h"
#include "cli/MeasureCommand.h"
#include "cli/PanesCommand.h"
#include "cli/SummaryCommand.h"
#ifdef ONDALIS_WITH_RENDER
#include "cli/RenderCommand.h"
#include "cli/ReportCommand.h"
#endif
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "cli/TrimCommand.h"
#include "record/ComtradeAssay.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

namespace {

// Filled by the parser through references to its members, so it has to outlive the set-up of the
// command.
struct InfoArgs {
    std::vector<std::string> paths;
    bool lines = false;
    bool tolerant = false;
    std::string encoding;
};

// The record's info, with what the tolerant reading adds when it was asked for, as members of an open
// object.
void WriteInfoOf(const CComtradeAssay& record, const CTolerantLoad& load, CJsonWriter& out)
{
    CRecordReport::WriteInfo(record, out);
    // The ordered variant keeps the fields in the order in which AddFields inserts them.
    nlohmann::ordered_json added = nlohmann::ordered_json::object();
    load.AddFields(added);
    out.Members(added);
}

// Loads one record of a batch and returns either the failure or an outcome that can write its
// fields. The record and the load live on the heap because writeFields holds on to them after this
// function has returned; references to locals would dangle.
CBatchRunner::SOutcome InfoLine(const std::string& path, const InfoArgs& args)
{
    auto record = std::make_shared<CComtradeAssay>();
    auto load = std::make_shared<CTolerantLoad>(args.tolerant, args.encoding);
    if (std::optional<CBatchRunner::SOutcome> failed = CBatchRunner::Load(*record, path, *load))
        return *failed;
    CBatchRunner::SOutcome outcome;
    outcome.writeFields = [record, load](CJsonWriter& out) { WriteInfoOf(*record, *load, out); };
    return outcome;
}

// Several paths, or --jsonl, go through the batch runner. A single path otherwise gives one JSON
// object on standard output, written piece by piece. The option is required, so front() has a path
// to return.
int Info(const InfoArgs& args)
{
    if (args.paths.size() > 1 || args.lines)
        return CBatchRunner(stdout).Run(args.paths, [&args](const std::string& path) { return InfoLine(path, args); });
    CComtradeAssay record;
    CTolerantLoad load(args.tolerant, args.encoding);
    // A status of zero or more ends the command with that status; a negative one means that the
    // record is loaded and the work goes on.
    if (const int status = load.LoadOrReport(record, args.paths.front()); status >= 0)
        return status;
    // A short write returns false, which tells the writer that the output failed.
    auto toStdout = [](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    };
    CJsonWriter out(toStdout, 2, 64 << 10);
    out.BeginObject();
    WriteInfoOf(record, load, out);
    out.EndObject();
    out.LineBreak();
    // The flush is part of the check: fwrite may only have filled the stdio buffer, so a full disk
    // can first show up here.
    if (!out.Finish() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ondalis-cli: cannot write the output: %s\n", std::strerror(errno));
        return CCommandLine::kExitFailedLoad;
    }
    return 0;
}

void AddInfoCommand(CCommandLine& line)
{
    auto args = std::make_shared<InfoArgs>();
    CLI::App* info = line.AddCommand("info", [args]() { return Info(*args); });
    // Collects every file named on the command line, which lets the batch path above receive more
    // than one.
    info->add_option("FILE.cfg", args->paths)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // JSON Lines for one record too, as xargs may hand the last call a single file.
    info->add_flag("--jsonl", args->lines);
    info->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*info, args->encoding);
}

struct AnalyseArgs {
    std::string path;
    int sample = 0;
    bool primary = false;
    bool tolerant = false;
    std::string encoding;
};

// The record and the load are locals of the callback, and the inner writer borrows them by
// reference, so it is valid only while the callback runs. The arguments are shared with the
// callback instead, because parsing happens after this function has returned.
void AddAnalyseCommand(CCommandLine& line)
{
    auto args = std::make_shared<AnalyseArgs>();
    CLI::App* analyse = line.AddCommand("analyse", [args]() {
        CComtradeAssay record;
        CTolerantLoad load(args->tolerant, args->encoding);
        if (const int status = load.LoadOrReport(record, args->path); status >= 0)
            return status;
        return CCommandLine::PrintStreamed([&record, &args](CJsonWriter& out) {
            CRecordReport::WriteAnalysis(record, args->sample, args->primary, out);
        });
    });
    analyse->add_option("FILE.cfg", args->path)->required();
    // The upper bound is the largest 32-bit int, which matches the type of the field.
    AddNumberOption(*analyse, "--sample", args->sample, 0, 2147483647)->required();
    analyse->add_flag("--primary", args->primary);
    analyse->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*analyse, args->encoding);
}

// Every command has to be added before Run parses the words. The render and report commands exist
// only in builds that define ONDALIS_WITH_RENDER; elsewhere their names are not registered.
int RunCommandLine(const std::vector<std::string>& words)
{
    CCommandLine line;
    AddInfoCommand(line);
    AddAnalyseCommand(line);
    AddGenerateCommand(line);
    AddPanesCommand(line);
    AddTrimCommand(line);
    AddExportCommand(line);
    AddCheckCommand(line);
    AddMeasureCommand(line);
    AddSummaryCommand(line);
    AddIndexCommand(line);
    AddFindCommand(line);
#ifdef ONDALIS_WITH_RENDER
    AddRenderCommand(line);
    AddReportCommand(line);
#endif
    return line.Run(words);
}

}  // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails and is reported, and the temporary file is removed,
    // instead of the process dying with it half written. Only here: the libraries set no handlers.
    std::signal(SIGXFSZ, SIG_IGN);
    // Building the vector of words, without the program name, is inside the block too, so running
    // out of memory there is also reported.
    try {
        return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Even the commands' own set-up can run out under a tight limit.
        std::fputs("ondalis-cli: not enough memory to start\n", stderr);
        // The message above is a literal written with fputs, so reporting the shortage needs no
        // string to be allocated.
        return CCommandLine::kExitFailedLoad;
    }
}
