// The drawing library's entry for `ondalis-cli report`: the fault report, with Qt loaded only here.
#include "cli/CommandLine.h"
#include "cli/ReportRequest.h"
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

// The record's sets and bays: from the sets file when one is given, else found from its channels.
bool SystemOf(const CComtradeAssay& record, const CReportRequest& args, CPowerSystem& system, std::string& error)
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

int Report(const CReportRequest& args)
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

extern "C" __attribute__((visibility("default"))) int ondalis_report_v1(const CReportRequest& request)
{
    return Report(request);
}
