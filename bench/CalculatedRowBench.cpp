// A calculated row of a 600 s record (the two-source model's ground fault, 50 Hz at 10 kHz: 6,000,000
// samples) drawn at zoom 1 into a 1600 px wide image, against an analog row of the same record drawn
// the same way; and the cost of computing the row's blocks from cold on all cores.
#include "BenchRecords.h"
#include "model/AnalogObj.h"
#include "model/CalculatedObj.h"
#include "platform/UnitMapping.h"
#include "platform/qt/QtDC.h"
#include "power/PhaseSetFinder.h"
#include "render/RecordRenderer.h"
#include "view/CalculatedRows.h"
#include "RatioReporter.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace {

// The renderer is built on *graph. Members are destroyed in reverse order, so it goes before the
// graph it was given.
struct CLoaded {
    std::unique_ptr<CGraphObj> graph;
    std::unique_ptr<CRecordRenderer> renderer;
    CPowerSystem system;
};
// Filled by main before the benchmarks run and shared by them. FromCold adds rows to its record
// and takes them out again.
CLoaded g_record;

// One row's trace alone, its plot at the image's top.
void DrawRow(benchmark::State& state, const CObj* row)
{
    QImage image(1600, 200, QImage::Format_RGB32);
    CWaveScratch scratch;
    const CRecordInfo info = g_record.graph->m_record.GetRecordInfo();
    const CViewSettings& view = g_record.renderer->Controller().Settings();
    for (auto _ : state) {
        // The fill and the painter's setup are timed too, alike for both kinds of row, so the
        // ratio compares whole repaints of one row.
        image.fill(Qt::white);
        QPainter painter(&image);
        CQtDC dc(painter, false);
        // Moves the row up to the image's first line: a plot whose top lies 300 px down gets the
        // origin at -300. Otherwise a row further down the layout would miss the 200 px image.
        dc.SetViewportOrg(0, -CUnitMapping::ToDevice(-row->GetPlotRect().top, dc.GetLogicalDpiY()));
        row->DrawWave(view, dc, info, 0, 0, row->GetPlotRect().left, 0, row->GetPlotRect().left, 0, 0.0, 0, scratch);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void AnalogRow(benchmark::State& state)
{
    DrawRow(state, g_record.graph->m_record.AnalogChannels().front());
}

void CalculatedRow(benchmark::State& state)
{
    // Relies on main having added V1 and on FromCold removing what it adds.
    DrawRow(state, CCalculatedRows::Rows(g_record.graph->m_record).front());
}

// Every block of a fresh row of the quantity, on all cores.
void FromCold(benchmark::State& state, const char* name)
{
    CComtradeAssay& record = g_record.graph->m_record;
    for (auto _ : state) {
        state.PauseTiming();
        std::string why;
        const std::optional<CCalculatedQuantity> quantity = CCalculatedQuantity::Parse(name, g_record.system);
        // A name that does not parse and a row that cannot be added both end as a null pointer, so
        // one test covers them.
        CCalculatedObj* row = quantity ? CCalculatedRows::Add(record, g_record.system, *quantity, why) : nullptr;
        if (row == nullptr) {
            state.SkipWithError(why.c_str());
            return;
        }
        state.ResumeTiming();
        // The row of V1 was filled in main, which leaves the row just added as the new work to
        // time.
        CCalculatedRows::FillAll(record, g_record.system);
        state.PauseTiming();
        // Taken out off the clock, so that the next iteration again starts with a row that has no
        // blocks.
        CCalculatedRows::Remove(record, *row);
        // The clock has to run again at the end of the body, since the next iteration begins by
        // pausing it.
        state.ResumeTiming();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when the application object is built, so this must come first. A
    // platform set by the user is kept.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const std::filesystem::path folder = CBenchRecords::Folder();
    std::filesystem::create_directories(folder);
    const std::string base = (folder / "model-ag-600s").string();
    // The 600 s record is generated just once: with the .dat in place the second operand, and with
    // it the command, is not evaluated.
    if (!std::filesystem::exists(base + ".dat") &&
        std::system((std::string(ONDALIS_CLI_PATH) + " generate '" + base + "' --fault AG --frequency 50 --rate 10000 --duration 600").c_str()) != 0) {
        std::cerr << "cannot generate " << base << "\n";
        return 1;
    }
    g_record.graph = std::make_unique<CGraphObj>();
    if (g_record.graph->m_record.Load(base + ".cfg") != 0) {
        std::cerr << "cannot load " << base << ".cfg\n";
        return 1;
    }
    g_record.system = CPhaseSetFinder::Find(g_record.graph->m_record);
    std::string why;
    if (!CCalculatedRows::AddNamed(g_record.graph->m_record, g_record.system, "V1", why)) {
        std::cerr << why << "\n";
        return 1;
    }
    // Computes the blocks of V1 now, so that the calculated row is timed on its drawing; FromCold
    // measures the computing.
    CCalculatedRows::FillAll(g_record.graph->m_record, g_record.system);
    g_record.renderer = std::make_unique<CRecordRenderer>(*g_record.graph, CRecordRenderer::Options {});
    // Follows the adding of V1, because DrawRow places its image by the row's plot rectangle.
    g_record.renderer->Controller().Relayout(0, true);
    g_record.graph->m_record.PrepareDrawing();

    benchmark::RegisterBenchmark("row/analog/zoom1", AnalogRow)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("row/calculated/zoom1", CalculatedRow)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("cold/V0", FromCold, "V0")->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("cold/P", FromCold, "P")->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::RegisterBenchmark("cold/f", FromCold, "f")->Unit(benchmark::kMillisecond)->Iterations(2);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nratios (one run):\n"
              << "  zoom 1, 600 s record: calculated row / analog row   " << reporter.Ratio("row/calculated/zoom1", "row/analog/zoom1")
              << "  (target <= 2)\n"
              << "  blocks of V0 from cold / one calculated row's repaint  " << reporter.Ratio("cold/V0", "row/calculated/zoom1") << "\n";
    benchmark::Shutdown();
    return 0;
}
