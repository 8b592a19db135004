/*
 * Summarises disturbance records as JSON. The sets file and the line data are parsed once, then
 * every record takes the same path: load, find its power system, summarise, convert with
 * SummaryJson. A single record is printed as an indented document, while several records, or
 * `--jsonl`, go through the batch runner with one outcome each. The two paths differ in how they
 * report a failure: the single one through the usual command messages, the batch one as an outcome
 * for that record.
 */
#include "cli/SummaryCommand.h"

#include "cli/BatchRunner.h"
#include "cli/CommandLine.h"
#include "cli/MeasureCommand.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "model/AnalogObj.h"
#include "power/DisturbanceSummary.h"
#include "record/ComtradeAssay.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

namespace {

// Holds both the raw option texts and what Summary parses from them. The parsed members must be
// filled before SystemOf is called, since it reads those and uses setsPath only to name the file
// in an error.
struct SummaryArgs {
    std::vector<std::string> paths;
    bool lines = false;
    bool tolerant = false;
    std::string setsPath;
    std::string lineText;
    // Read once for every record.
    std::optional<std::string> setsText;
    // Empty when no `--line` was given; a text that does not parse ends the command before a
    // record is loaded.
    std::optional<CLineData> line;
};

// An absent value becomes null, so the key stays in the output and differs from a measured 0.
Json Optional(const std::optional<double>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

// The instant itself may be absent, giving null, or it may be known without a time from the
// trigger, giving a sample with "ms" null.
Json InstantJson(const std::optional<CDisturbanceSummary::SInstant>& at)
{
    if (!at)
        return nullptr;
    return {{"sample", at->sample}, {"ms", Optional(at->msFromTrigger)}};
}

// The record's sets and bays: from the sets file when one is given, else found from its channels.
bool SystemOf(const CComtradeAssay& record, const SummaryArgs& args, CPowerSystem& system, std::string& error)
{
    std::optional<CPowerSystem> found = MeasureSystem(record, args.setsText, args.line, error);
    if (!found) {
        error = args.setsPath + ": " + error;
        return false;
    }
    // Reached only on success, so `system` is left as it was when `error` is set.
    system = std::move(*found);
    return true;
}

// Builds its own record and load for each path and only reads `args`, so one record's state does
// not reach the next. Failures come back as outcomes instead of being printed here.
CBatchRunner::SOutcome SummaryLine(const std::string& path, const SummaryArgs& args)
{
    CComtradeAssay record;
    CTolerantLoad load(args.tolerant);
    if (std::optional<CBatchRunner::SOutcome> failed = CBatchRunner::Load(record, path, load))
        return *failed;
    CPowerSystem system;
    std::string error;
    if (!SystemOf(record, args, system, error))
        return CBatchRunner::SOutcome(CCommandLine::kExitUsage, {{"error", error}});
    return CBatchRunner::SOutcome(0, SummaryJson(CDisturbanceSummary(record, system).Summarise()));
}

// Takes the arguments as non-const because it stores the parsed line and sets in them. Both are
// settled before either path below, so a bad option stops the command before any record is loaded.
int Summary(SummaryArgs& args)
{
    if (!args.lineText.empty()) {
        args.line = CLineData::Parse(args.lineText);
        if (!args.line)
            return CCommandLine::Usage("--line takes R1,X1,R0,X0[,KM], not " + args.lineText);
    }
    if (!args.setsPath.empty()) {
        args.setsText = ReadSetsFile(args.setsPath);
        if (!args.setsText) {
            std::fprintf(stderr, "ondalis-cli summary: cannot read %s\n", args.setsPath.c_str());
            return CCommandLine::kExitUsage;
        }
    }
    if (args.paths.size() > 1 || args.lines)
        return CBatchRunner(stdout).Run(args.paths,
                                        [&args](const std::string& path) { return SummaryLine(path, args); });

    CComtradeAssay record;
    CTolerantLoad load(args.tolerant);
    // The positional argument is required, so there is a first path. A status of 0 or more means
    // the failure was already reported.
    if (const int status = load.LoadOrReport(record, args.paths.front()); status >= 0)
        return status;
    CPowerSystem system;
    std::string error;
    if (!SystemOf(record, args, system, error))
        return CCommandLine::Usage(error);
    const std::string text = CRecordReport::Text(SummaryJson(CDisturbanceSummary(record, system).Summarise()));
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

}  // namespace

Json SummaryJson(const CDisturbanceSummary::SResult& s)
{
    Json json;
    json["inception"] = InstantJson(s.inception);
    json["faultType"] = s.faultType ? Json(*s.faultType) : Json(nullptr);
    json["phases"] = Json::array();
    // Each phase is a char, which the JSON library would store as a number; the one-character
    // string gives "A" instead of 65.
    for (const char phase : s.phases)
        json["phases"].push_back(std::string(1, phase));
    json["earth"] = s.earth ? Json(*s.earth) : Json(nullptr);
    json["clearing"] = InstantJson(s.clearing);
    json["cleared"] = s.cleared ? Json(*s.cleared) : Json(nullptr);
    json["durationMs"] = Optional(s.durationMs);
    // Started as an object so that a record without peaks gives {} and not null. Entries are keyed
    // by name, so a repeated name would overwrite the earlier one.
    Json peaks = Json::object();
    for (const CDisturbanceSummary::SPeak& peak : s.peaks)
        peaks[peak.name] = {{"value", peak.value}, {"sample", peak.at.sample}};
    json["peakCurrents"] = std::move(peaks);
    Json sags = Json::object();
    for (const CDisturbanceSummary::SSag& sag : s.sags)
        sags[sag.name] = {{"minRms", sag.minRms}, {"percent", Optional(sag.percent)}};
    json["voltageSags"] = std::move(sags);
    json["location"] = LocationJson(s.location);
    // Started as an array for the same reason: no events gives [], and readers can loop over it
    // without a null test.
    Json events = Json::array();
    for (const CEventSequence::SEvent& event : s.events.Events())
        events.push_back(
            {{"channel", event.name}, {"state", event.state}, {"sample", event.sample}, {"ms", event.msFromTrigger}});
    json["events"] = std::move(events);
    Json reclosing = Json::array();
    for (const CEventSequence::SReclosing& r : s.events.Reclosings())
        reclosing.push_back({{"channel", r.name}, {"openMs", r.openMs}, {"closeMs", r.closeMs}, {"deadMs", r.deadMs}});
    json["reclosing"] = std::move(reclosing);
    return json;
}

void AddSummaryCommand(CCommandLine& line)
{
    // The callback shares ownership, so the strings bound to the options below outlive this
    // function.
    auto args = std::make_shared<SummaryArgs>();
    CLI::App* summary = line.AddCommand("summary", [args]() { return Summary(*args); });
    // TakeAll gathers every file name into the vector; its size later decides between the single
    // document and the batch.
    summary->add_option("FILE.cfg", args->paths)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    // JSON Lines for one record too, as xargs may hand the last call a single file.
    summary->add_flag("--jsonl", args->lines);
    summary->add_flag("--tolerant", args->tolerant);
    summary->add_option("--sets", args->setsPath)->type_name("FILE.json");
    summary->add_option("--line", args->lineText)->type_name("R1,X1,R0,X0[,KM]");
}
