/*
 * Forks, execs the command-line tool and reaps it with wait4, whose usage figures cover that one
 * child, where getrusage would merge all children waited for so far.
 */
#pragma once

#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// ondalis-cli run in a child whose output goes nowhere, with its exit status and peak resident size.
struct SChildPeak {
    // Stays -1 when fork or wait4 fails or a signal ends the child; 127 also means a failed
    // redirection or exec.
    int status = -1;
    long long peakKiB = 0;
};

inline SChildPeak RunCliInChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(ONDALIS_CLI_PATH));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    // execv needs the closing null pointer.
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0 || ::dup2(null, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execv(ONDALIS_CLI_PATH, argv.data());
        ::_exit(127);
    }
    SChildPeak out;
    int status = 0;
    rusage usage{};
    if (pid > 0 && ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status)) {
        out.status = WEXITSTATUS(status);
        out.peakKiB = usage.ru_maxrss;
    }
    return out;
}
