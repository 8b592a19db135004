#pragma once

#include "view/RenderOptions.h"

#include <string>

// What `ondalis-cli render` was asked, in plain fields: the tool reads it without Qt and hands it to the
// drawing library, which is built from the same sources, so both sides agree on its layout.
struct CRenderRequest {
    std::string record;
    std::string out;
    CRenderOptions options;
    bool tolerant = false;
    std::string encoding;
    std::string calculated;  // the calculated rows' names, comma separated
};

// The drawing library's one entry, looked up by this name; a new layout of the request takes a new name.
inline constexpr const char* kRenderEntryName = "ondalis_render_v3";
using RenderEntry = int (*)(const CRenderRequest& request);
