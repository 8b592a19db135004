#include "cli/RenderCommand.h"

#include "cli/JsonWriter.h"
#include "cli/RecordReport.h"
#include "render/RecordRenderer.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "ondalis-cli: %s\n", message.c_str());
    return 2;
}

bool ParseInt(const std::string& text, int low, int high, int& out)
{
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

int RunRender(const std::vector<std::string>& args)
{
    CRecordRenderer::Options options;
    std::vector<std::string> paths;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        const std::string* v = nullptr;
        if (a == "--rms") {
            options.rms = true;
        } else if (a == "--primary") {
            options.primary = true;
        } else if (a == "--every-sample") {
            options.everySample = true;
        } else if (a == "--width" || a == "--height") {
            if ((v = value()) == nullptr || !ParseInt(*v, 100, 20000, a == "--width" ? options.widthPx : options.heightPx))
                return Fail(a + " takes a number of pixels from 100 to 20000");
        } else if (a == "--group-mode") {
            if ((v = value()) == nullptr || !ParseInt(*v, 0, 1, options.groupMode))
                return Fail("--group-mode takes 0 or 1");
        } else if (a == "--x-axis") {
            if ((v = value()) == nullptr || (*v != "time" && *v != "sample"))
                return Fail("--x-axis takes time or sample");
            options.sampleAxis = *v == "sample";
        } else if (a == "--zoom") {
            if ((v = value()) == nullptr || !ParseInt(*v, 1, 2048, options.zoom))
                return Fail("--zoom takes a factor from 1 to 2048");
        } else if (a == "--scroll") {
            const size_t comma = (v = value()) == nullptr ? std::string::npos : v->find(',');
            if (comma == std::string::npos || !ParseInt(v->substr(0, comma), 0, 2000000000, options.scrollX) ||
                !ParseInt(v->substr(comma + 1), 0, 2000000000, options.scrollY))
                return Fail("--scroll takes X,Y in 0.1 mm from the document's top left corner");
        } else if (a.rfind("--", 0) == 0) {
            return Fail("unknown option: " + a);
        } else {
            paths.push_back(a);
        }
    }
    if (paths.size() != 2)
        return Fail("render takes a configuration file and an output .png or .pdf");
    const bool pdf = EndsWith(paths[1], ".pdf");
    if (!pdf && !EndsWith(paths[1], ".png"))
        return Fail("the output must end in .png or .pdf");

    // Fonts need a GUI application; no display is needed to draw into an image.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int argc = 1;
    char name[] = "ondalis-cli";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    auto graph = std::make_unique<CGraphObj>();
    const int code = graph->m_record.Load(paths[0]);
    if (code == CComtradeAssay::kCannotOpen)
        return Fail("cannot read " + paths[0]);
    if (code != 0) {
        CJsonWriter json;
        CRecordReport::WriteFailure(json, code);
        std::printf("%s\n", json.Text().c_str());
        return 1;
    }
    const CRecordRenderer renderer(*graph, options);
    const QString out = QString::fromStdString(paths[1]);
    const bool written = pdf ? renderer.RenderPdf(out) : renderer.RenderImage().save(out, "PNG");
    if (!written) {
        std::fprintf(stderr, "ondalis-cli: cannot write %s\n", paths[1].c_str());
        return 1;
    }
    return 0;
}
