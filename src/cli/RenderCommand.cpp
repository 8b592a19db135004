/*
 * Registers the `render` subcommand and starts the drawing. One shared request collects the parsed
 * arguments, with ranges and the output's ending checked on the way in. The command's callback
 * then hands that request to an entry function opened from the drawing library and returns its
 * status. No record is loaded in this code itself.
 */
#include "cli/RenderCommand.h"

#include "cli/CommandLine.h"
#include "cli/DrawLibrary.h"
#include "cli/RenderRequest.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The size test comes first because the subtraction is unsigned and would wrap for a short name.
// For "a.png" and ".png" the comparison starts at 5 - 4 = 1. Case counts, so "a.PNG" does not
// match.
bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Qt and the drawing come in only now, from their own library.
int Render(const CRenderRequest& args)
{
    std::string why;
    const RenderEntry render = CDrawLibrary::OpenRender(why);
    if (render == nullptr) {
        std::fprintf(stderr, "ondalis-cli: cannot render: %s\n", why.c_str());
        return CCommandLine::kExitUsage;
    }
    return render(args);
}

}  // namespace

void AddRenderCommand(CCommandLine& line)
{
    // The callback's copy of the pointer keeps the request alive after this function returns; `o`
    // and the option bindings refer into that same object.
    auto args = std::make_shared<CRenderRequest>();
    CRenderOptions& o = args->options;
    CLI::App* render = line.AddCommand("render", [args]() { return Render(*args); });

    // CLI11 takes an empty string from a validator as acceptance and other text as the error to
    // show.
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
        // "120,45" splits at index 3 into "120" and "45".
        const size_t comma = text.find(',');
        int x = 0;
        int y = 0;
        if (comma == std::string::npos || !ReadNumber(text.substr(0, comma), x) ||
            !ReadNumber(text.substr(comma + 1), y) || x < 0 || y < 0 || x > 2000000000 || y > 2000000000)
            throw CLI::ValidationError("--scroll", "takes X,Y from 0 to 2000000000 each, not " + text);
        // Stored only once both halves have passed, so a refused value leaves the scroll position
        // as it was.
        o.scrollX = x;
        o.scrollY = y;
    });
    render->add_flag("--every-sample", o.everySample);
    render->add_flag("--tolerant", args->tolerant);
    render->add_option("--calculated", args->calculated, "calculated rows: V0 V1 V2 I0 I1 I2 P Q f Z-AG ... Z-CA, SOURCE:NAME");
    AddEncodingOption(*render, args->encoding);
}
