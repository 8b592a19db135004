// ondalis-cli: headless tools on the record core.
#include "cli/GenerateCommand.h"
#include "cli/JsonWriter.h"
#ifdef ONDALIS_WITH_RENDER
#include "cli/RenderCommand.h"
#endif
#include "cli/RecordReport.h"
#include "platform/File.h"
#include "record/ComtradeAssay.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kExitFailedLoad = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: ondalis-cli info FILE.cfg\n"
    "       ondalis-cli analyse FILE.cfg --sample S [--primary]\n"
    "       ondalis-cli generate BASE [--revision 1991|1999] [--type ascii|binary] [--analog N]\n"
    "                   [--digital N] [--rate HZ] [--frequency HZ] [--duration SECONDS] [--seed N]\n"
    "       ondalis-cli render FILE.cfg OUT.png|OUT.pdf [--width W --height H] [--group-mode 0|1] [--rms]\n"
    "                   [--x-axis time|sample] [--primary] [--zoom Z] [--scroll X,Y] [--every-sample]\n";

// Bad usage is one line on standard error; --help prints the whole usage.
int Usage(const char* message)
{
    std::fprintf(stderr, "ondalis-cli: %s (see ondalis-cli --help)\n", message);
    return kExitUsage;
}

void Print(const CJsonWriter& json)
{
    std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
    std::fputc('\n', stdout);
}

// Loads the record at path. Returns -1 when it loaded, else the exit status after reporting.
int LoadOrReport(CComtradeAssay& record, const std::string& path)
{
    const int code = record.Load(path);
    if (code == 0)
        return -1;
    if (code == CComtradeAssay::kCannotOpen) {
        std::fprintf(stderr, "ondalis-cli: cannot read %s\n", path.c_str());
        return kExitUsage;
    }
    CJsonWriter json;
    CRecordReport::WriteFailure(json, code);
    Print(json);
    return kExitFailedLoad;
}

int RunInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Usage("info takes one configuration file");
    CComtradeAssay record;
    if (const int status = LoadOrReport(record, args[0]); status >= 0)
        return status;
    CJsonWriter json;
    CRecordReport::WriteInfo(json, record);
    Print(json);
    return 0;
}

int RunAnalyse(const std::vector<std::string>& args)
{
    std::string path;
    long long sample = -1;
    bool primary = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--primary") {
            primary = true;
        } else if (args[i] == "--sample" && i + 1 < args.size()) {
            char* end = nullptr;
            sample = std::strtoll(args[++i].c_str(), &end, 10);
            if (end == nullptr || *end != '\0' || sample < 0 || sample > 2147483647LL)
                return Usage("--sample takes a sample number from 0 to 2147483647");
        } else if (path.empty() && args[i].rfind("--", 0) != 0) {
            path = args[i];
        } else {
            return Usage(("unexpected argument: " + args[i]).c_str());
        }
    }
    if (path.empty() || sample < 0)
        return Usage("analyse takes a configuration file and --sample S");
    CComtradeAssay record;
    if (const int status = LoadOrReport(record, path); status >= 0)
        return status;
    CJsonWriter json;
    CRecordReport::WriteAnalysis(json, record, static_cast<int>(sample), primary);
    Print(json);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no command given");
    const std::string command = argv[1];
    if (command == "--help" || command == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return RunInfo(args);
    if (command == "analyse")
        return RunAnalyse(args);
    if (command == "generate")
        return RunGenerate(args);
#ifdef ONDALIS_WITH_RENDER
    if (command == "render")
        return RunRender(args);
#endif
    return Usage(("unknown command: " + command).c_str());
}
