// The drawing library's entry: `ondalis-cli render` as it ran inside the tool, with Qt loaded only here.
#include "cli/CommandLine.h"
#include "cli/OffscreenApplication.h"
#include "cli/RenderRequest.h"
#include "cli/TolerantLoad.h"
#include "record/WriteGuard.h"
#include "power/PhaseSetFinder.h"
#include "render/RecordRenderer.h"
#include "view/CalculatedRows.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

int Render(const CRenderRequest& args)
{
    const COffscreenApplication app;

    auto graph = std::make_unique<CGraphObj>();
    // One picture: its RMS blocks are computed for it and nothing beyond it is kept.
    graph->m_record.SetRmsBlockLimit(0);
    CTolerantLoad load(args.tolerant, args.encoding);
    if (const int status = load.LoadOrReport(graph->m_record, args.record); status >= 0)
        return status;
    if (!args.calculated.empty()) {
        const CPowerSystem system = CPhaseSetFinder::Find(graph->m_record);
        std::string why;
        if (!CCalculatedRows::AddNamed(graph->m_record, system, args.calculated, why)) {
            std::fprintf(stderr, "ondalis-cli: %s\n", why.c_str());
            return CCommandLine::kExitUsage;
        }
        CCalculatedRows::FillAll(graph->m_record, system);
    }
    CRecordRenderer renderer(*graph, args.options);
    if (!args.calculated.empty()) {
        // The first layout leaves room for the channels alone.
        renderer.Controller().Relayout(0, true);
        renderer.SetScroll(args.options.scrollX, args.options.scrollY);
    }
    CWriteGuard source;
    source.Protect(args.record);
    if (const std::string why = source.Refusal(args.out); !why.empty()) {
        std::fprintf(stderr, "ondalis-cli: cannot write %s: %s\n", args.out.c_str(), why.c_str());
        return CCommandLine::kExitUsage;
    }
    std::string error;
    if (!renderer.Render(args.out, source, error)) {
        std::fprintf(stderr, "ondalis-cli: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int ondalis_render_v3(const CRenderRequest& request)
{
    return Render(request);
}
