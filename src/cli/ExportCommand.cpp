#include "cli/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "record/ComtradeAssay.h"
#include "view/SampleExport.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct ExportArgs {
    std::string record;
    std::string out;
    CSampleExport::Options options;
};

int Export(const ExportArgs& args)
{
    if (args.options.fromSample > args.options.toSample)
        return CCommandLine::Usage("--from must not lie after --to");
    CComtradeAssay record;
    const int code = record.Load(args.record);
    if (code == CComtradeAssay::kOutOfMemory)
        return CCommandLine::OutOfMemory(args.record);
    if (code == CComtradeAssay::kCannotOpen) {
        std::fprintf(stderr, "ondalis-cli: cannot read %s\n", args.record.c_str());
        return CCommandLine::kExitUsage;
    }
    if (code != 0) {
        std::printf("%s\n", CRecordReport::Text(CRecordReport::Failure(code)).c_str());
        return 1;
    }
    std::string error;
    if (CSampleExport::Write(record, args.out, args.options, error) != CSampleExport::EResult::Written) {
        std::fprintf(stderr, "ondalis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

void AddExportCommand(CCommandLine& line)
{
    auto args = std::make_shared<ExportArgs>();
    CLI::App* command = line.AddCommand("export", [args]() { return Export(*args); });
    command->add_option("FILE.cfg", args->record)->required();
    command->add_option("OUT.csv", args->out)->required();
    constexpr std::int64_t kMax = 9999999999;
    AddNumberOption(*command, "--from", args->options.fromSample, std::int64_t{0}, kMax);
    AddNumberOption(*command, "--to", args->options.toSample, std::int64_t{0}, kMax);
    command->add_flag("--primary", args->options.primary);
}
