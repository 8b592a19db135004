// ondalis-cli: headless tools on the record core.
#include "cli/JsonWriter.h"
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

int Usage(const char* message)
{
    if (message != nullptr)
        std::fprintf(stderr, "ondalis-cli: %s\n", message);
    std::fprintf(stderr, "usage: ondalis-cli info FILE.cfg\n");
    return kExitUsage;
}

void Print(const CJsonWriter& json)
{
    std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
    std::fputc('\n', stdout);
}

// Loads the configuration at path; 0 or a file-error code. Unreadable paths are reported by the caller.
int LoadRecord(CComtradeAssay& record, const std::string& path)
{
    CFile cfg;
    if (!cfg.Open(path))
        return CComtradeAssay::kCannotOpen;
    record.Reset();
    const int code = record.LoadConfig(cfg);
    if (code != 0)
        record.DeleteGroups();
    return code;
}

int RunInfo(const std::vector<std::string>& args)
{
    if (args.size() != 1)
        return Usage("info takes one configuration file");
    CComtradeAssay record;
    const int code = LoadRecord(record, args[0]);
    if (code == CComtradeAssay::kCannotOpen) {
        std::fprintf(stderr, "ondalis-cli: cannot read %s\n", args[0].c_str());
        return kExitUsage;
    }
    CJsonWriter json;
    if (code != 0) {
        CRecordReport::WriteFailure(json, code);
        Print(json);
        return kExitFailedLoad;
    }
    CRecordReport::WriteInfo(json, record);
    Print(json);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage("no command given");
    const std::string command = argv[1];
    std::vector<std::string> args(argv + 2, argv + argc);
    if (command == "info")
        return RunInfo(args);
    return Usage(("unknown command: " + command).c_str());
}
