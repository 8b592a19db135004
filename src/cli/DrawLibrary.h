#pragma once

#include "cli/RenderRequest.h"
#include "cli/ReportRequest.h"

#include <string>

// The commands that draw live in a shared library of their own, so that the tool starts without Qt and
// loads it only when such a command runs. It is looked for beside the tool's own file, at the place the
// build and `cmake --install` both put it.
class CDrawLibrary {
public:
    // The library's path for the tool at exePath.
    static std::string PathFor(const std::string& exePath);
    // Open the library of the running tool and find an entry; null with why set when they cannot.
    static RenderEntry OpenRender(std::string& why);
    static ReportEntry OpenReport(std::string& why);

private:
    static void* OpenEntry(const char* name, std::string& why);
};
