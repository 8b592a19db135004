#pragma once

#include "support/TestFiles.h"

#include <cstdio>
#include <string>
#include <sys/wait.h>

// ondalis-cli run as a user would, from the tests that the build gives ONDALIS_CLI_PATH.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs a shell command; standard error goes through a file in dir.
inline CliRun RunShell(const std::string& command, const CTempDir& dir)
{
    const std::string errPath = dir.File("stderr.txt");
    CliRun run;
    FILE* pipe = popen((command + " 2>" + errPath).c_str(), "r");
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;)
        run.out.append(buf, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadFileBytes(errPath);
    return run;
}

// Runs the tool with args (as a shell would split them).
inline CliRun RunCli(const std::string& args, const CTempDir& dir)
{
    return RunShell(std::string(ONDALIS_CLI_PATH) + " " + args, dir);
}

inline size_t LineCount(const std::string& text)
{
    size_t n = 0;
    for (const char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}
