// A repaint at zoom 1 of a 6,000,000-sample record (16 analog and 16 digital channels, 600 s at 10 kHz)
// against one of a 200,000-sample record with the same rows in view, into a 1600 x 1000 image: the cost
// must follow the window, not the record's length. Also the first repaint after a load (which builds
// the channels' pyramids and change lists) and the pyramid's build on its own.
#include "BenchRecords.h"
#include "model/AnalogObj.h"
#include "RatioReporter.h"

#include "model/MinMaxPyramid.h"
#include "model/RmsBlockBudget.h"
#include "platform/UnitMapping.h"
#include "render/RecordRenderer.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct CLoaded {
    std::string cfg;
    std::unique_ptr<CGraphObj> graph;
};

CLoaded g_long;       // 16 analog, 16 digital, 6,000,000 samples
CLoaded g_dfr;        // 64 analog, 64 digital, 200,000 samples
CLoaded g_short;      // 16 analog, 16 digital, 200,000 samples

std::unique_ptr<CGraphObj> Load(const std::string& cfg)
{
    auto graph = std::make_unique<CGraphObj>();
    if (graph->m_record.Load(cfg) != 0)
        return nullptr;
    return graph;
}

// At the top (the first analog rows) or scrolled to the bottom (the last analog rows and every status row).
void SetPlace(CRecordRenderer& renderer, const CGraphObj& graph, const CRecordRenderer::Options& options, bool bottom)
{
    if (bottom)
        renderer.SetScroll(0, graph.m_record.m_nTotalHeight - CUnitMapping::ToLogical(options.heightPx, CRecordRenderer::kScreenDpi));
}

// Repaints of a loaded record once its first repaint has built what it keeps.
void Repaint(benchmark::State& state, CLoaded* record, bool bottom)
{
    if (!record->graph) {
        state.SkipWithError("load failed");
        return;
    }
    CRecordRenderer::Options options;
    CRecordRenderer renderer(*record->graph, options);
    SetPlace(renderer, *record->graph, options, bottom);
    benchmark::DoNotOptimize(renderer.RenderImage().constBits());
    for (auto _ : state) {
        const QImage image = renderer.RenderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// Zoomed to 64 and scrolled to the middle of the record, a window drawn afresh: instantaneous, or RMS
// with no RMS block kept yet, so that each drawing sums the windows of the samples it shows.
void Zoom64(benchmark::State& state, CLoaded* record, bool rms)
{
    if (!record->graph) {
        state.SkipWithError("load failed");
        return;
    }
    CRecordRenderer::Options options;
    options.zoom = 64;
    options.rms = rms;
    for (auto _ : state) {
        state.PauseTiming();
        for (CAnalogObj* ch : record->graph->m_record.AnalogChannels())
            ch->PrepareAnalysis();  // forgets the kept RMS blocks
        state.ResumeTiming();
        CRecordRenderer renderer(*record->graph, options);
        renderer.SetScroll(record->graph->m_record.m_nTotalWidth / 2, 0);
        const QImage image = renderer.RenderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A look through the whole record in RMS at zoom 64, picture after picture from its start to its end
// as a user scrolls, with the RMS blocks kept under the given bound (0: none): the peak of what they keep.
void RmsPass(benchmark::State& state, CLoaded* record, std::size_t limit)
{
    if (!record->graph) {
        state.SkipWithError("load failed");
        return;
    }
    CComtradeAssay& rec = record->graph->m_record;  // its channels share its budget since the load
    CRecordRenderer::Options options;
    options.heightPx = 4000;  // every row in view
    options.zoom = 64;
    options.rms = true;
    for (auto _ : state) {
        state.PauseTiming();
        for (CAnalogObj* ch : rec.AnalogChannels())
            ch->PrepareAnalysis();  // forgets the kept RMS blocks
        CRmsBlockBudget& budget = rec.RmsBlockBudget();
        budget.SetLimit(limit);
        budget.ResetPeak();
        state.ResumeTiming();
        CRecordRenderer renderer(*record->graph, options);
        const int step = CUnitMapping::ToLogical(options.widthPx, CRecordRenderer::kScreenDpi);
        int pictures = 0;
        for (int x = 0; x < rec.m_nTotalWidth; x += step, ++pictures) {
            renderer.SetScroll(x, 0);
            benchmark::DoNotOptimize(renderer.RenderImage().constBits());
        }
        state.counters["pictures"] = pictures;
        state.counters["peak MiB"] = static_cast<double>(budget.PeakBytes()) / (1 << 20);
        state.counters["kept MiB"] = static_cast<double>(budget.KeptBytes()) / (1 << 20);
        budget.SetLimit(CRmsBlockBudget::kDefaultBytes);
    }
}

// What `ondalis-cli render --zoom 64` does, without the process: the record loaded anew (its RMS scales
// included), then the picture of its middle drawn, instantaneous or RMS.
void LoadAndZoom64(benchmark::State& state, const std::string* cfg, bool rms)
{
    for (auto _ : state) {
        std::unique_ptr<CGraphObj> graph = Load(*cfg);
        if (!graph) {
            state.SkipWithError("load failed");
            return;
        }
        CRecordRenderer::Options options;
        options.zoom = 64;
        options.rms = rms;
        CRecordRenderer renderer(*graph, options);
        renderer.SetScroll(graph->m_record.m_nTotalWidth / 2, 0);
        const QImage image = renderer.RenderImage();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The first repaint after a load, at the top and at the bottom, of a record loaded anew each time.
void FirstRepaint(benchmark::State& state, const std::string* cfg)
{
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CGraphObj> graph = Load(*cfg);
        if (!graph) {
            state.SkipWithError("load failed");
            return;
        }
        CRecordRenderer::Options options;
        CRecordRenderer renderer(*graph, options);
        state.ResumeTiming();
        benchmark::DoNotOptimize(renderer.RenderImage().constBits());
        SetPlace(renderer, *graph, options, true);
        benchmark::DoNotOptimize(renderer.RenderImage().constBits());
        state.PauseTiming();
        graph.reset();
        state.ResumeTiming();
    }
}

std::vector<std::int16_t> SixMillionSamples()
{
    std::mt19937 rng(1);
    std::vector<std::int16_t> v(6000000);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::int16_t>(static_cast<int>(rng() % 60001) - 30000);
    return v;
}

void PyramidBuild(benchmark::State& state)
{
    const std::vector<std::int16_t> v = SixMillionSamples();
    CMinMaxPyramid<std::int16_t> pyramid;
    for (auto _ : state) {
        pyramid.Build(v.data(), v.size());
        benchmark::DoNotOptimize(pyramid.MemoryBytes());
    }
    state.counters["MB"] = static_cast<double>(pyramid.MemoryBytes()) / 1e6;
}

// 1600 columns of 3750 samples each on 8 rows, as a repaint at zoom 1 asks them: by the pyramid, and by
// reading every sample as the repaint did before. Eight rows of samples (96 MB) do not stay in the caches.
void ColumnExtremes(benchmark::State& state, bool pyramidOn)
{
    const size_t rows = 8;
    std::vector<std::vector<std::int16_t>> values(rows, SixMillionSamples());
    std::vector<CMinMaxPyramid<std::int16_t>> pyramids(rows);
    for (size_t r = 0; r < rows; ++r)
        pyramids[r].Build(values[r].data(), values[r].size());
    const size_t columns = 1600;
    for (auto _ : state) {
        size_t sum = 0;
        for (size_t r = 0; r < rows; ++r) {
            const std::vector<std::int16_t>& v = values[r];
            for (size_t c = 0; c < columns; ++c) {
                const size_t first = v.size() * c / columns;
                const size_t end = v.size() * (c + 1) / columns;
                if (pyramidOn) {
                    const auto [low, high] = pyramids[r].FirstExtremes(v.data(), first, end);
                    sum += low + high;
                    continue;
                }
                size_t low = first;
                size_t high = first;
                for (size_t i = first + 1; i < end; ++i) {
                    low = v[i] < v[low] ? i : low;
                    high = v[i] > v[high] ? i : high;
                }
                sum += low + high;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const std::string folder = CBenchRecords::Folder();
    g_dfr.cfg = CBenchRecords::Make(folder).dfrBinary;
    g_long.cfg = CBenchRecords::MakeSixteenBySixteen(folder, 600);
    g_short.cfg = CBenchRecords::MakeSixteenBySixteen(folder, 20);
    for (CLoaded* r : {&g_long, &g_dfr, &g_short})
        r->graph = Load(r->cfg);

    benchmark::RegisterBenchmark("long/zoom1", Repaint, &g_long, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("dfr/zoom1", Repaint, &g_dfr, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("long/zoom1/bottom", Repaint, &g_long, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("short/zoom1/bottom", Repaint, &g_short, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("long/first-repaint", FirstRepaint, &g_long.cfg)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("short/first-repaint", FirstRepaint, &g_short.cfg)->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("long/zoom64/instantaneous", Zoom64, &g_long, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("long/zoom64/rms", Zoom64, &g_long, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("long/load+zoom64/instantaneous", LoadAndZoom64, &g_long.cfg, false)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("long/load+zoom64/rms", LoadAndZoom64, &g_long.cfg, true)->Unit(benchmark::kMillisecond)->Iterations(3);
    benchmark::RegisterBenchmark("long/rms-pass/256MiB", RmsPass, &g_long, CRmsBlockBudget::kDefaultBytes)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("long/rms-pass/unbounded", RmsPass, &g_long, SIZE_MAX)->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("pyramid/build-6M", PyramidBuild)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("columns/pyramid", ColumnExtremes, true)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("columns/every-sample", ColumnExtremes, false)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nratios (one run):\n"
              << "  zoom 1, top rows: 6,000,000 / 200,000 samples (dfr)     " << reporter.Ratio("long/zoom1", "dfr/zoom1") << "  (target <= 1.5)\n"
              << "  zoom 1, bottom rows: 6,000,000 / 200,000 samples        " << reporter.Ratio("long/zoom1/bottom", "short/zoom1/bottom") << "  (target <= 1.5)\n"
              << "  first repaint after a load / a later one (long, both places)  "
              << reporter.Seconds("long/first-repaint") / (reporter.Seconds("long/zoom1") + reporter.Seconds("long/zoom1/bottom")) << "\n"
              << "  8 rows of columns: every sample / pyramid               " << reporter.Ratio("columns/every-sample", "columns/pyramid") << "\n"
              << "  zoom 64, middle of the 600 s record: RMS / instantaneous  " << reporter.Ratio("long/zoom64/rms", "long/zoom64/instantaneous")
              << "  (target <= 1.5)\n"
              << "  the same with the load, as the command line renders: RMS / instantaneous  "
              << reporter.Ratio("long/load+zoom64/rms", "long/load+zoom64/instantaneous") << "  (target <= 1.5)\n";
    benchmark::Shutdown();
    return 0;
}
