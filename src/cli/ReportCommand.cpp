#include "cli/ReportCommand.h"

#include "cli/CommandLine.h"
#include "cli/TolerantLoad.h"
#include "model/AnalogObj.h"
#include "power/LineData.h"
#include "power/PhaseSetFinder.h"
#include "power/SetsFile.h"
#include "record/WriteGuard.h"
#include "report/FaultReport.h"
#include "view/GraphObj.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

namespace {

struct ReportArgs {
    std::string record;
    std::string out;
    std::string comment;
    std::string setsPath;
    std::string lineText;
    bool tolerant = false;
    std::string encoding;
};

// The record's sets and bays: from the sets file when one is given, else found from its channels.
bool SystemOf(const CComtradeAssay& record, const ReportArgs& args, CPowerSystem& system, std::string& error)
{
    if (!args.setsPath.empty()) {
        std::ifstream in(args.setsPath, std::ios::binary);
        if (!in) {
            error = "cannot read " + args.setsPath;
            return false;
        }
        std::ostringstream text;
        text << in.rdbuf();
        std::vector<std::string> names;
        for (const CAnalogObj* ch : record.AnalogChannels())
            names.push_back(ch->GetName());
        if (!CSetsFile::Parse(text.str(), names, system, error)) {
            error = args.setsPath + ": " + error;
            return false;
        }
    } else {
        system = CPhaseSetFinder::Find(record);
    }
    if (!args.lineText.empty()) {
        const std::optional<CLineData> line = CLineData::Parse(args.lineText);
        if (!line) {
            error = "--line takes R1,X1,R0,X0[,KM], not " + args.lineText;
            return false;
        }
        system.FillLine(*line);
    }
    return true;
}

int Report(const ReportArgs& args)
{
    // Fonts need a GUI application; no display is needed to draw the pages.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "ondalis-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    auto graph = std::make_unique<CGraphObj>();
    CTolerantLoad load(args.tolerant, args.encoding);
    if (const int status = load.LoadOrReport(graph->m_record, args.record); status >= 0)
        return status;
    CPowerSystem system;
    std::string error;
    if (!SystemOf(graph->m_record, args, system, error))
        return CCommandLine::Usage(error);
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
    if (!report.Write(args.out, source, error)) {
        std::fprintf(stderr, "ondalis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void AddReportCommand(CCommandLine& line)
{
    auto args = std::make_shared<ReportArgs>();
    CLI::App* report = line.AddCommand("report", [args]() { return Report(*args); });
    const CLI::Validator pdfOrHtml(
        [](std::string& path) {
            const bool known = CFaultReport::IsPdfPath(path) || CFaultReport::IsHtmlPath(path);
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
