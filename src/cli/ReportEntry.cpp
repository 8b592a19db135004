// The drawing library's entry for `ondalis-cli report`: the fault report, with Qt loaded only here.
#include "cli/CommandLine.h"
#include "cli/MeasureCommand.h"
#include "cli/OffscreenApplication.h"
#include "cli/ReportRequest.h"
#include "cli/TolerantLoad.h"
#include "power/LineData.h"
#include "record/WriteGuard.h"
#include "report/FaultReport.h"
#include "view/GraphObj.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// The record's sets and bays: from the sets file when one is given, else found from its channels.
bool SystemOf(const CComtradeAssay& record, const CReportRequest& args, CPowerSystem& system, std::string& error)
{
    // Stays empty when no sets file was named, which is how MeasureSystem is told to use the
    // record's channels.
    std::optional<std::string> setsText;
    if (!args.setsPath.empty()) {
        setsText = ReadSetsFile(args.setsPath);
        if (!setsText) {
            error = "cannot read " + args.setsPath;
            return false;
        }
    }
    // No line data is passed here; a line given on the command line is applied to the finished
    // system below.
    std::optional<CPowerSystem> found = MeasureSystem(record, setsText, std::nullopt, error);
    if (!found) {
        error = args.setsPath + ": " + error;
        return false;
    }
    if (!args.lineText.empty()) {
        const std::optional<CLineData> line = CLineData::Parse(args.lineText);
        if (!line) {
            error = "--line takes R1,X1,R0,X0[,KM], not " + args.lineText;
            return false;
        }
        found->FillLine(*line);
    }
    // Assigned last, so a failure leaves the caller's system untouched and only `error` filled.
    system = std::move(*found);
    return true;
}

int Report(const CReportRequest& args)
{
    // Declared first so that it is destroyed last, after the graph and the report that are used
    // while it exists.
    const COffscreenApplication app;

    auto graph = std::make_unique<CGraphObj>();
    CTolerantLoad load(args.tolerant, args.encoding);
    // A status of 0 or more means the failure has already been reported; -1 means the record was
    // read.
    if (const int status = load.LoadOrReport(graph->m_record, args.record); status >= 0)
        return status;
    CPowerSystem system;
    std::string error;
    if (!SystemOf(graph->m_record, args, system, error))
        return CCommandLine::Usage(error);
    // The targets are checked before the report is written, so a refusal leaves no partial output.
    // An HTML report also writes picture files, and one of those could be a file of the record
    // even when the page itself is not.
    CWriteGuard source;
    source.Protect(args.record);
    std::vector<std::string> targets{args.out};
    if (CFaultReport::IsHtmlPath(args.out))
        for (const std::string& picture : CFaultReport::PictureFiles(args.out))
            targets.push_back(picture);
    for (const std::string& target : targets)
        if (const std::string why = source.Refusal(target); !why.empty()) {
            std::fprintf(stderr, "ondalis-cli: cannot write %s: %s\n", target.c_str(), why.c_str());
            return CCommandLine::kExitUsage;
        }
    const CFaultReport report(*graph, system, args.comment);
    // The same guard goes along to the writing, which therefore still knows the record's files.
    if (!report.Write(args.out, source, error)) {
        std::fprintf(stderr, "ondalis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

// C linkage keeps the symbol unmangled and default visibility exports it, so the tool can look it
// up by the text in kReportEntryName. The two names must stay equal, as the compiler does not
// compare them.
extern "C" __attribute__((visibility("default"))) int ondalis_report_v1(const CReportRequest& request)
{
    return Report(request);
}
