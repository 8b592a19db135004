/*
 * Ties the commands to one CLI11 application and turns a run into an exit status. AddCommand hangs
 * a function on a subcommand; Run parses the words, and CLI11 calls that function from inside
 * parse, so its status comes back through m_nStatus. Help, bad usage and a lack of memory leave
 * parse as exceptions and get their own statuses. The other functions give the commands shared
 * ways to report errors, stream JSON to standard output and take an encoding name.
 */
#include "cli/CommandLine.h"

#include "cli/JsonWriter.h"
#include "record/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Printed whole for --help, while a usage error prints one line that points to it. The text is
// kept apart from the code that adds the options, so an option changed there has to be changed
// here too.
const char* const kUsage =
    "usage: ondalis-cli info FILE.cfg [FILE.cfg ...] [--jsonl] [--tolerant]\n"
    "       ondalis-cli check FILE [FILE ...] [--jsonl]\n"
    "       ondalis-cli analyse FILE.cfg --sample S [--primary] [--tolerant]\n"
    "       ondalis-cli generate BASE [--revision 1991|1999] [--type ascii|binary] [--analog N]\n"
    "                   [--digital N] [--rate HZ] [--frequency HZ] [--duration SECONDS] [--seed N]\n"
    "                   [--station NAME] [--relay-layout]\n"
    "       ondalis-cli generate BASE --fault AG|BG|CG|AB|BC|CA|ABG|BCG|CAG|ABC|none [--place FRACTION]\n"
    "                   [--resistance OHMS] [--load-angle DEG] [--signal-frequency HZ] [--ramp HZ_PER_S]\n"
    "                   [--homogeneous] [--dc-offset] [--reclose MS] [--rate HZ] [--frequency HZ] [--duration S]\n"
    "       ondalis-cli render FILE.cfg OUT.png|OUT.pdf|OUT.svg [--width W --height H] [--group-mode 0|1] [--rms]\n"
    "                   [--x-axis time|sample] [--primary] [--zoom Z] [--scroll X,Y] [--every-sample] [--tolerant]\n"
    "       ondalis-cli panes FILE.cfg [--cursor1 S] [--cursor2 S] [--primary] [--group-mode 0|1] [--tolerant]\n"
    "       ondalis-cli trim FILE.cfg OUTBASE --from S --to S [--type ascii|binary]\n"
    "       ondalis-cli export FILE.cfg OUT.csv [--from S --to S] [--primary] [--tolerant]\n"
    "       ondalis-cli export --out-dir DIR FILE.cfg [FILE.cfg ...] [--from S --to S] [--primary] [--tolerant]\n"
    "       ondalis-cli measure FILE.cfg --sample S | --from S --to S [--primary] [--sets FILE.json]\n"
    "                   [--line R1,X1,R0,X0[,KM]] [--prefault S] [--tolerant]\n"
    "       ondalis-cli summary FILE.cfg [FILE.cfg ...] [--jsonl] [--tolerant] [--sets FILE.json]\n"
    "                   [--line R1,X1,R0,X0[,KM]]\n"
    "       ondalis-cli report FILE.cfg OUT.pdf|OUT.html [--comment TEXT] [--sets FILE.json]\n"
    "                   [--line R1,X1,R0,X0[,KM]] [--tolerant]\n"
    "\n"
    "info with several records or --jsonl, and export --out-dir, print one line of JSON per record, its\n"
    "\"file\" first, then what info prints (export: \"out\" and \"rows\"), or \"error\" with a failed load's\n"
    "\"code\". The exit status is the worst record's: the largest status the command would give it alone\n"
    "(0 done, 1 failed load or write, 2 unreadable file or, for export, a name shared by several records).\n"
    "\n"
    "--tolerant: when the strict reading fails, the tolerant one (also for .cff and 2013 records) is tried.\n"
    "The JSON then gains \"reading\" (strict, tolerant or none), \"repairs\" (one text per repair, e.g.\n"
    "\"line 2: ' 22A': blank before the count, read 22\") and, where the strict reading failed,\n"
    "\"strictError\": {\"code\", \"meaning\", \"file\", \"line\", \"text\", \"field\"} (the place where it is known),\n"
    "and \"tolerantError\": {\"code\", \"meaning\"} where the tolerant reading failed too.\n"
    "check reads every record strictly, then tolerantly, and prints \"file\", \"status\" and those fields;\n"
    "its status is 0 (reads as written), 3 (reads with repairs), 1 (unreadable) or 2 (cannot be opened),\n"
    "with several records the worst in the order 0, 3, 1, 2.\n"
    "\n"
    "--encoding NAME (every command that reads a record): its texts are read in that encoding (an iconv\n"
    "name: UTF-8, CP949, GB18030, BIG5, SHIFT_JIS, WINDOWS-1251, KOI8-R, WINDOWS-1252, Latin-1, ...) instead\n"
    "of the one found from the configuration and header together; info shows the one used as \"encoding\".\n";

}  // namespace

CCommandLine::CCommandLine() : m_app("", "ondalis-cli")
{
    // A repeated option keeps its last value, as it always has.
    m_app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::App* CCommandLine::AddCommand(const std::string& name, std::function<int()> run)
{
    // A subcommand takes over the option defaults of m_app when it is made, so the policy set in
    // the constructor holds for its options unless one sets its own, as the FILE list of check
    // does with TakeAll.
    CLI::App* command = m_app.add_subcommand(name);
    command->callback([this, name, run = std::move(run)]() {
        // Set before run is called, because Run names this command in its message if memory gives
        // out on the way.
        m_strRunning = name;
        m_nStatus = run();
    });
    return command;
}

int CCommandLine::Run(const std::vector<std::string>& words)
{
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    m_nStatus = 0;
    try {
        // CallForHelp is itself a ParseError, so it has to be caught first, or --help would end as
        // a usage error. The command's own work happens within parse too, which is why its
        // std::bad_alloc is caught here.
        m_app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(kUsage, stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    } catch (const std::bad_alloc&) {
        // After the load too: an analysis, a grid or a picture may not fit where the record did.
        std::fprintf(stderr, "ondalis-cli: not enough memory to finish %s\n", m_strRunning.c_str());
        return kExitFailedLoad;
    }
    // An empty command line parses without an error, so the missing command is found only here.
    if (m_app.get_subcommands().empty())
        return Usage("no command given");
    return m_nStatus;
}

int CCommandLine::Usage(const std::string& message)
{
    // A word of the command line may hold a line break; the message stays on one line.
    std::string line = message;
    // Characters are replaced one for one, so "a\r\nb" comes out with two blanks between a and b.
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    std::fprintf(stderr, "ondalis-cli: %s (see ondalis-cli --help)\n", line.c_str());
    return kExitUsage;
}

int CCommandLine::OutOfMemory(const std::string& path)
{
    std::fprintf(stderr, "ondalis-cli: not enough memory to load %s\n", path.c_str());
    return kExitFailedLoad;
}

int CCommandLine::PrintStreamed(const std::function<void(CJsonWriter&)>& write)
{
    auto toStdout = [](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
    };
    CJsonWriter out(toStdout, 2, 64 << 10);
    write(out);
    out.LineBreak();
    // fwrite may only fill stdio's buffer, so a full disk can first show at the flush; 0 is
    // returned only when both steps went well. A failed Finish skips the flush, which could change
    // errno before the message reads it.
    if (!out.Finish() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "ondalis-cli: cannot write the output: %s\n", std::strerror(errno));
        return kExitFailedLoad;
    }
    return 0;
}

CLI::Option* AddEncodingOption(CLI::App& command, std::string& encoding)
{
    // CLI11 takes an empty string as acceptance and any other as the error text. The name is
    // changed in place and transform keeps the change, so the command sees the canonical name and
    // not the one typed.
    const CLI::Validator known(
        [](std::string& name) {
            const std::string canonical = CTextEncoding::Canonical(name);
            if (canonical.empty())
                return "unknown encoding '" + name + "'";
            name = canonical;
            return std::string();
        },
        "NAME");
    return command.add_option("--encoding", encoding)->transform(known)->type_name("NAME");
}
