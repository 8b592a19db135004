// ondalis-cli: headless tools on the record core.
#include "cli/CommandLine.h"
#include "cli/ExportCommand.h"
#include "cli/GenerateCommand.h"
#include "cli/PanesCommand.h"
#ifdef ONDALIS_WITH_RENDER
#include "cli/RenderCommand.h"
#endif
#include "cli/RecordReport.h"
#include "cli/TrimCommand.h"
#include "record/ComtradeAssay.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailedLoad = 1;

void Print(const nlohmann::ordered_json& json)
{
    const std::string text = CRecordReport::Text(json);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
}

// Loads the record at path. Returns -1 when it loaded, else the exit status after reporting.
int LoadOrReport(CComtradeAssay& record, const std::string& path)
{
    const int code = record.Load(path);
    if (code == 0)
        return -1;
    if (code == CComtradeAssay::kOutOfMemory)
        return CCommandLine::OutOfMemory(path);
    if (code == CComtradeAssay::kCannotOpen) {
        std::fprintf(stderr, "ondalis-cli: cannot read %s\n", path.c_str());
        return CCommandLine::kExitUsage;
    }
    Print(CRecordReport::Failure(code));
    return kExitFailedLoad;
}

void AddInfoCommand(CCommandLine& line)
{
    auto path = std::make_shared<std::string>();
    CLI::App* info = line.AddCommand("info", [path]() {
        CComtradeAssay record;
        if (const int status = LoadOrReport(record, *path); status >= 0)
            return status;
        Print(CRecordReport::Info(record));
        return 0;
    });
    info->add_option("FILE.cfg", *path)->required();
}

struct AnalyseArgs {
    std::string path;
    int sample = 0;
    bool primary = false;
};

void AddAnalyseCommand(CCommandLine& line)
{
    auto args = std::make_shared<AnalyseArgs>();
    CLI::App* analyse = line.AddCommand("analyse", [args]() {
        CComtradeAssay record;
        if (const int status = LoadOrReport(record, args->path); status >= 0)
            return status;
        Print(CRecordReport::Analysis(record, args->sample, args->primary));
        return 0;
    });
    analyse->add_option("FILE.cfg", args->path)->required();
    AddNumberOption(*analyse, "--sample", args->sample, 0, 2147483647)->required();
    analyse->add_flag("--primary", args->primary);
}

}  // namespace

int main(int argc, char** argv)
{
    CCommandLine line;
    AddInfoCommand(line);
    AddAnalyseCommand(line);
    AddGenerateCommand(line);
    AddPanesCommand(line);
    AddTrimCommand(line);
    AddExportCommand(line);
#ifdef ONDALIS_WITH_RENDER
    AddRenderCommand(line);
#endif
    return line.Run(std::vector<std::string>(argv + 1, argv + argc));
}
