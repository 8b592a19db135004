/*
 * Finds the shared drawing library from the place of the running executable, opens it and looks up
 * an entry by name. OpenRender and OpenReport differ only in that name and in the function type,
 * and a null result comes with its reason in why.
 */
#include "cli/DrawLibrary.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

#ifndef ONDALIS_DRAW_LIBRARY
#error "ONDALIS_DRAW_LIBRARY names the drawing library relative to the tool's folder"
#endif

// Works on the text of the path without touching the disk: /opt/t/bin/tool and a relative
// ../lib/d.so give /opt/t/lib/d.so.
std::string CDrawLibrary::PathFor(const std::string& exePath)
{
    const std::filesystem::path folder = std::filesystem::path(exePath).parent_path();
    return (folder / ONDALIS_DRAW_LIBRARY).lexically_normal().string();
}

void* CDrawLibrary::OpenEntry(const char* name, std::string& why)
{
    // The tool's own file, whatever link it was started through.
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        why = "cannot find the tool's own file: " + error.message();
        return nullptr;
    }
    const std::string path = PathFor(exe.string());
    // Kept open until the process ends: Qt's own clean-up runs at exit.
    void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) {
        const char* text = dlerror();
        // dlerror names the path and the reason.
        why = std::string("cannot load the drawing library: ") + (text != nullptr ? text : path.c_str());
        return nullptr;
    }
    void* entry = dlsym(library, name);
    if (entry == nullptr)
        why = "the drawing library " + path + " has no " + name;
    return entry;
}

RenderEntry CDrawLibrary::OpenRender(std::string& why)
{
    // The cast checks no signature; the library has to define the name with exactly the type
    // RenderEntry stands for.
    return reinterpret_cast<RenderEntry>(OpenEntry(kRenderEntryName, why));
}

ReportEntry CDrawLibrary::OpenReport(std::string& why)
{
    return reinterpret_cast<ReportEntry>(OpenEntry(kReportEntryName, why));
}
