// Peak resident memory of loading the generated "dfr" record, measured in a child process
// (`ondalis-cli info`), against 3 times the data file size plus 64 MiB.
#include "BenchRecords.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

namespace {

long PeakKib(const std::string& cli, const std::string& cfg)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        execl(cli.c_str(), cli.c_str(), "info", cfg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string self = std::filesystem::canonical("/proc/self/exe").string();
    const std::string cli = argc > 1 ? argv[1] : (std::filesystem::path(self).parent_path() / "ondalis-cli").string();
    const char* folder = std::getenv("ONDALIS_BENCH_DIR");
    const CBenchRecords records = CBenchRecords::Make(folder != nullptr ? folder : (std::filesystem::temp_directory_path() / "ondalis-bench").string());
    int failures = 0;
    for (const std::string& cfg : {records.dfrBinary, records.dfrAscii}) {
        const std::string dat = cfg.substr(0, cfg.size() - 3) + "dat";
        const double datMib = static_cast<double>(std::filesystem::file_size(dat)) / (1024.0 * 1024.0);
        const long kib = PeakKib(cli, cfg);
        const double peakMib = kib / 1024.0;
        const double limitMib = 3 * datMib + 64;
        std::printf("%-40s dat %8.1f MiB  peak RSS %8.1f MiB  limit %8.1f MiB  ratio %.2f  %s\n",
                    std::filesystem::path(cfg).filename().c_str(), datMib, peakMib, limitMib, peakMib / limitMib,
                    kib > 0 && peakMib <= limitMib ? "ok" : "OVER");
        failures += kib > 0 && peakMib <= limitMib ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
