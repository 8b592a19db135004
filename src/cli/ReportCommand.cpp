/*
 * Registers the `report` subcommand and passes its parsed arguments to the report entry of the
 * drawing library. Only the output's ending is checked here. The sets file's path and the line
 * data travel as plain text and are read on the library's side.
 */
#include "cli/ReportCommand.h"

#include "cli/CommandLine.h"
#include "cli/DrawLibrary.h"
#include "cli/ReportRequest.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// Compares the last tail.size() characters, so "Fault.PDF" matches ".pdf"; a name shorter than the
// tail is refused before the iterator arithmetic. The casts matter because std::tolower is
// undefined for negative char values, which bytes of UTF-8 names can be.
bool EndsWithNoCase(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), s.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}

// Qt and the report come in only now, from the drawing library.
int Report(const CReportRequest& args)
{
    std::string why;
    const ReportEntry report = CDrawLibrary::OpenReport(why);
    if (report == nullptr) {
        std::fprintf(stderr, "ondalis-cli: cannot write a report: %s\n", why.c_str());
        return CCommandLine::kExitUsage;
    }
    return report(args);
}

}  // namespace

void AddReportCommand(CCommandLine& line)
{
    // Shared with the callback, which runs after this function has returned and its locals are
    // gone.
    auto args = std::make_shared<CReportRequest>();
    CLI::App* report = line.AddCommand("report", [args]() { return Report(*args); });
    const CLI::Validator pdfOrHtml(
        [](std::string& path) {
            const bool known = EndsWithNoCase(path, ".pdf") || EndsWithNoCase(path, ".html") || EndsWithNoCase(path, ".htm");
            return known ? std::string() : std::string("the output must end in .pdf or .html");
        },
        "OUT.pdf|OUT.html");
    report->add_option("FILE.cfg", args->record)->required();
    report->add_option("OUT", args->out)->required()->check(pdfOrHtml);
    report->add_option("--comment", args->comment)->type_name("TEXT");
    report->add_option("--sets", args->setsPath)->type_name("FILE.json");
    report->add_option("--line", args->lineText)->type_name("R1,X1,R0,X0[,KM]");
    report->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*report, args->encoding);
}
