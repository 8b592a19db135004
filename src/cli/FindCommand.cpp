/*
 * Registers the `find` subcommand and runs its search over an index opened read-only. Parsing
 * fills one shared FindArgs; the callback then checks the dates, opens the database and prints
 * each row as a JSON line when the query delivers it, so the results are not collected here. A bad
 * date ends as a usage error, while an archive error and failed output both give kExitFailedLoad.
 */
#include "cli/FindCommand.h"

#include "archive/ArchiveDatabase.h"
#include "archive/ArchiveError.h"
#include "archive/ArchiveQuery.h"
#include "archive/SqlStatement.h"
#include "cli/CommandLine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace {

struct FindArgs {
    std::string db;
    CArchiveQuery::SFilter filter;
};

// Gives the usage message for a malformed date, and nothing for a well-formed or absent one, so an
// omitted option passes.
std::optional<std::string> BadDate(const std::optional<std::string>& date, const char* option)
{
    if (date && !CArchiveQuery::IsDate(*date))
        return std::string(option) + " takes YYYY-MM-DD[Thh:mm[:ss]], not " + *date;
    return std::nullopt;
}

int Find(const FindArgs& args)
{
    for (const auto& bad : {BadDate(args.filter.from, "--from"), BadDate(args.filter.to, "--to")})
        if (bad)
            return CCommandLine::Usage(*bad);
    try {
        CArchiveDatabase db(args.db, CArchiveDatabase::EMode::ReadOnly);
        bool written = true;
        CArchiveQuery::Run(db, args.filter, [&written](const CSqlStatement& row) {
            const std::string line =
                CArchiveQuery::RowJson(row).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) +
                "\n";
            // After one failed write the flag stays false and && skips the later writes.
            written = written && std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
        });
        // Output is buffered, so a full disk may show only at this flush.
        if (!written || std::fflush(stdout) != 0) {
            std::fprintf(stderr, "ondalis-cli: cannot write the output: %s\n", std::strerror(errno));
            return CCommandLine::kExitFailedLoad;
        }
        return 0;
    } catch (const CArchiveError& error) {
        std::fprintf(stderr, "ondalis-cli find: %s\n", error.what());
        return CCommandLine::kExitFailedLoad;
    }
}

template <typename T>
void AddTextOption(CLI::App& command, const std::string& name, std::optional<T>& value, const char* type)
{
    command.add_option_function<std::string>(name, [&value](const std::string& text) { value = text; })
        ->type_name(type);
}

}  // namespace

void AddFindCommand(CCommandLine& line)
{
    // The callback's copy of the shared_ptr keeps args alive after this function returns; the
    // options hold plain references into it.
    auto args = std::make_shared<FindArgs>();
    CLI::App* find = line.AddCommand("find", [args]() { return Find(*args); });
    find->add_option("--db", args->db)->required()->type_name("FILE.sqlite");
    CArchiveQuery::SFilter& f = args->filter;
    AddTextOption(*find, "--station", f.station, "TEXT");
    AddTextOption(*find, "--from", f.from, "DATE");
    AddTextOption(*find, "--to", f.to, "DATE");
    AddTextOption(*find, "--fault", f.fault, "TYPE");
    AddTextOption(*find, "--channel", f.channel, "TEXT");
    AddTextOption(*find, "--where", f.where, "SQL");
}
