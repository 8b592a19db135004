#include "cli/RenderCommand.h"

#include "cli/CommandLine.h"
#include "cli/RecordReport.h"
#include "cli/TolerantLoad.h"
#include "record/WriteGuard.h"
#include "render/RecordRenderer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

struct RenderArgs {
    std::string record;
    std::string out;
    CRecordRenderer::Options options;
    bool tolerant = false;
    std::string encoding;
};

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

int Render(const RenderArgs& args)
{
    // Fonts need a GUI application; no display is needed to draw into an image.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "ondalis-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    auto graph = std::make_unique<CGraphObj>();
    CTolerantLoad load(args.tolerant, args.encoding);
    if (const int status = load.LoadOrReport(graph->m_record, args.record); status >= 0)
        return status;
    CRecordRenderer renderer(*graph, args.options);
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

void AddRenderCommand(CCommandLine& line)
{
    auto args = std::make_shared<RenderArgs>();
    CRecordRenderer::Options& o = args->options;
    CLI::App* render = line.AddCommand("render", [args]() { return Render(*args); });

    const CLI::Validator pngOrPdf(
        [](std::string& path) {
            const bool known = EndsWith(path, ".png") || EndsWith(path, ".pdf") || EndsWith(path, ".svg");
            return known ? std::string() : std::string("the output must end in .png, .pdf or .svg");
        },
        "OUT.png|OUT.pdf|OUT.svg");
    render->add_option("FILE.cfg", args->record)->required();
    render->add_option("OUT", args->out)->required()->check(pngOrPdf);
    AddNumberOption(*render, "--width", o.widthPx, 100, 20000);
    AddNumberOption(*render, "--height", o.heightPx, 100, 20000);
    AddNumberOption(*render, "--group-mode", o.groupMode, 0, 1);
    render->add_flag("--rms", o.rms);
    render->add_option_function<std::string>("--x-axis", [&o](const std::string& axis) {
        o.sampleAxis = axis == "sample";
    })->check(CLI::IsMember({"time", "sample"}));
    render->add_flag("--primary", o.primary);
    AddNumberOption(*render, "--zoom", o.zoom, 1, 2048);
    // X,Y in 0.1 mm from the document's top left corner.
    render->add_option_function<std::string>("--scroll", [&o](const std::string& text) {
        const size_t comma = text.find(',');
        int x = 0;
        int y = 0;
        if (comma == std::string::npos || !ReadNumber(text.substr(0, comma), x) ||
            !ReadNumber(text.substr(comma + 1), y) || x < 0 || y < 0 || x > 2000000000 || y > 2000000000)
            throw CLI::ValidationError("--scroll", "takes X,Y from 0 to 2000000000 each, not " + text);
        o.scrollX = x;
        o.scrollY = y;
    });
    render->add_flag("--every-sample", o.everySample);
    render->add_flag("--tolerant", args->tolerant);
    AddEncodingOption(*render, args->encoding);
}
