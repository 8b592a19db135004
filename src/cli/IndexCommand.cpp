/*
 * Registers the `index` subcommand and runs one indexing pass over the given folders and files.
 * The roots are checked before the database is opened for writing, so a mistyped path stops the
 * command first. The indexer does the work, and its counts go to standard output as one JSON
 * object.
 */
#include "cli/IndexCommand.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveIndexer.h"
#include "cli/CommandLine.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct IndexArgs {
    std::vector<std::string> roots;
    std::string db;
    // Stays 0 when --jobs is not given, a value outside the bounds of 1 and 1024 passed with the
    // option.
    unsigned jobs = 0;
};

int Index(const IndexArgs& args)
{
    if (const std::vector<std::string> missing = CArchiveIndexer::Missing(args.roots); !missing.empty())
        return CCommandLine::Usage(missing.front() + " is neither a folder nor a record file");
    try {
        CArchiveDatabase db(args.db, CArchiveDatabase::EMode::Write);
        const CArchiveIndexer::SCounts counts = CArchiveIndexer(db, args.jobs).Run(args.roots);
        // A folder that cannot be read is a warning: the counts are still printed and the status
        // stays 0.
        for (const std::string& problem : counts.problems)
            std::fprintf(stderr, "ondalis-cli index: cannot read the folder %s\n", problem.c_str());
        nlohmann::ordered_json json;
        json["indexed"] = counts.indexed;
        json["unchanged"] = counts.unchanged;
        json["removed"] = counts.removed;
        json["failed"] = counts.failed;
        std::printf("%s\n", json.dump().c_str());
        return 0;
    } catch (const CArchiveError& error) {
        std::fprintf(stderr, "ondalis-cli index: %s\n", error.what());
        return CCommandLine::kExitFailedLoad;
    }
}

}  // namespace

void AddIndexCommand(CCommandLine& line)
{
    auto args = std::make_shared<IndexArgs>();
    CLI::App* index = line.AddCommand("index", [args]() { return Index(*args); });
    index->add_option("DIR", args->roots)->required()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    index->add_option("--db", args->db)->required()->type_name("FILE.sqlite");
    AddNumberOption(*index, "--jobs", args->jobs, 1u, 1024u);
}
