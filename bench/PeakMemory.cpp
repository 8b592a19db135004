// Peak resident memory of loading generated records, measured in a child process: `ondalis-cli info`
// (reading and analysis), and the reading alone (this program run again on one record, the window RMS
// left for later). Targets: BINARY at most the data file's size plus 64 MiB, ASCII at most half of it
// plus 64 MiB.
#include "BenchRecords.h"

#include "record/ComtradeAssay.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* kReadOption = "--read-only";

// The peak RSS of a child running program with its arguments, or -1 when it fails.
long PeakKib(const std::string& program, const std::vector<std::string>& args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

int ReadOnly(const char* cfg)
{
    CComtradeAssay record;
    record.SetDeferMaxRms(true);
    return record.Load(cfg) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kReadOption) == 0)
        return ReadOnly(argv[2]);
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string cli = argc > 1 ? argv[1] : (std::filesystem::path(self).parent_path() / "ondalis-cli").string();
    const std::string dir = CBenchRecords::Folder();
    const CBenchRecords records = CBenchRecords::Make(dir);
    const std::string longBinary = CBenchRecords::MakeSixteenBySixteen(dir, 600);
    const std::string longAscii = CBenchRecords::MakeSixteenBySixteenAscii(dir, 600);
    int failures = 0;
    for (const auto& [cfg, share] : {std::pair{records.dfrBinary, 1.0}, std::pair{records.dfrAscii, 0.5},
                                     std::pair{longBinary, 1.0}, std::pair{longAscii, 0.5}}) {
        const std::string dat = cfg.substr(0, cfg.size() - 3) + "dat";
        const double datMib = static_cast<double>(std::filesystem::file_size(dat)) / (1024.0 * 1024.0);
        const double limitMib = share * datMib + 64;
        const long loadKib = PeakKib(cli, {"info", cfg});
        const long readKib = PeakKib(self, {kReadOption, cfg});
        const bool ok = loadKib > 0 && readKib > 0 && loadKib / 1024.0 <= limitMib && readKib / 1024.0 <= limitMib;
        std::printf("%-28s dat %8.1f MiB  limit (%.1f x dat + 64) %8.1f MiB  peak RSS: info %8.1f MiB (%.2f), "
                    "reading alone %8.1f MiB (%.2f)  %s\n",
                    std::filesystem::path(cfg).filename().c_str(), datMib, share, limitMib, loadKib / 1024.0,
                    loadKib / 1024.0 / limitMib, readKib / 1024.0, readKib / 1024.0 / limitMib, ok ? "ok" : "OVER");
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
