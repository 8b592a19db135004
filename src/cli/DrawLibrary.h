#pragma once

#include "cli/RenderRequest.h"

#include <string>

// The commands that draw live in a shared library of their own, so that the tool starts without Qt and
// loads it only when such a command runs. It is looked for beside the tool's own file, at the place the
// build and `cmake --install` both put it.
class CDrawLibrary {
public:
    // The library's path for the tool at exePath.
    static std::string PathFor(const std::string& exePath);
    // Opens the library of the running tool and finds the entry; null with why set when it cannot.
    static RenderEntry OpenRender(std::string& why);
};
