/*
 * Tries a record strictly and then tolerantly and reports how it read. CheckOne makes the outcome
 * for one record; Check either runs it through a CBatchRunner ranked by CTolerantLoad::CheckRank,
 * for several records or --jsonl, or prints the single outcome as a JSON text.
 */
#include "cli/CheckCommand.h"

#include "cli/BatchRunner.h"
#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "record/ComtradeAssay.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct CheckArgs {
    std::vector<std::string> paths;
    bool lines = false;
    std::string encoding;
};

CBatchRunner::SOutcome CheckOne(const std::string& path, const std::string& encoding)
{
    CComtradeAssay record;
    CTolerantLoad load(true, encoding);
    load.Load(record, path);
    CBatchRunner::SOutcome outcome;
    outcome.status = load.CheckStatus();
    outcome.fields["status"] = outcome.status;
    // A file that cannot be opened has no reading to describe, so its fields end with the error.
    if (load.StrictCode() == CComtradeAssay::kCannotOpen) {
        outcome.fields["error"] = "cannot read " + path;
        return outcome;
    }
    load.AddFields(outcome.fields);
    return outcome;
}

int Check(const CheckArgs& args)
{
    if (args.paths.size() > 1 || args.lines)
        return CBatchRunner(stdout, CTolerantLoad::CheckRank).Run(args.paths, [&args](const std::string& path) {
            return CheckOne(path, args.encoding);
        });
    const std::string& path = args.paths.front();
    const CBatchRunner::SOutcome outcome = CheckOne(path, args.encoding);
    nlohmann::ordered_json json;
    json["file"] = path;
    for (const auto& [key, value] : outcome.fields.items())
        json[key] = value;
    const std::string text = CRecordReport::Text(json);
    std::printf("%s\n", text.c_str());
    return outcome.status;
}

}  // namespace

void AddCheckCommand(CCommandLine& line)
{
    // The options write into this struct while the words are parsed, after this function has
    // returned; the copy of the pointer in the callback keeps it alive until then.
    auto args = std::make_shared<CheckArgs>();
    CLI::App* check = line.AddCommand("check", [args]() { return Check(*args); });
    check->add_option("FILE", args->paths)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    check->add_flag("--jsonl", args->lines);
    AddEncodingOption(*check, args->encoding);
}
