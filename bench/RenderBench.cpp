// Drawing the "dfr" record into a 1600 x 1000 image, as the view repaints it, against drawing every
// segment of every row, at zoom 1 and at zoom 64 scrolled to the middle.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "render/RecordRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <map>

namespace {

// Times repeated drawing of one loaded record into an image, with and without the option to draw
// every sample, and prints the two ratios. The main function generates the records once the Qt
// application exists; loading, renderer set-up and scrolling stay outside the timed loop.
CBenchRecords g_records;

void Render(benchmark::State& state, int zoom, bool everySample)
{
    CGraphObj graph;
    if (graph.m_record.Load(g_records.dfrBinary) != 0) {
        state.SkipWithError("load failed");
        return;
    }
    CRecordRenderer::Options options;
    options.zoom = zoom;
    options.everySample = everySample;
    CRecordRenderer renderer(graph, options);
    // Half of the width that does not fit goes to the left: a total of 1000 with 200 visible
    // scrolls to 400, leaving 400 on each side.
    if (zoom > 1)
        renderer.SetScroll((graph.m_record.m_nTotalWidth - CRecordRenderer::ClientWidth(options)) / 2, 0);
    for (auto _ : state) {
        const QImage image = renderer.RenderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}


}  // namespace

int main(int argc, char** argv)
{
    // Must come before the application object, which picks its platform when constructed; a value
    // already set is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    g_records = CBenchRecords::Make(CBenchRecords::Folder());

    benchmark::RegisterBenchmark("render/zoom1", Render, 1, false)->Unit(benchmark::kMillisecond);
    // Two iterations bound the time of the slow variant; the ratio still holds, as it compares
    // seconds per iteration.
    benchmark::RegisterBenchmark("render/zoom1/every-segment", Render, 1, true)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("render/zoom64", Render, 64, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("render/zoom64/every-segment", Render, 64, true)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A ratio of 20 means, for example, 400 ms against 20 ms per image.
    std::cout << "\nratios (one run):\n"
              << "  zoom 1:  every segment / envelope  " << reporter.Ratio("render/zoom1/every-segment", "render/zoom1") << "  (target >= 20)\n"
              << "  zoom 64: every segment / envelope  " << reporter.Ratio("render/zoom64/every-segment", "render/zoom64") << "  (target >= 20)\n";
    benchmark::Shutdown();
    return 0;
}
