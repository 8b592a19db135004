// The view's paint on the "dfr" record in a 1600 x 1000 window: a full repaint (rows and traces drawn
// into the kept picture, then the cursor lines composed over it) against the paint after a cursor
// move, which only composes the frame from the kept picture.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "platform/DC.h"
#include "platform/UnitMapping.h"
#include "render/RecordRenderer.h"
#include "shell/ViewPicture.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

CBenchRecords g_records;

struct CView {
    CGraphObj graph;
    std::unique_ptr<CRecordRenderer> renderer;
    CViewPicture picture;
    CRecordRenderer::Options options;

    bool Open()
    {
        if (graph.m_record.Load(g_records.dfrBinary) != 0)
            return false;
        renderer = std::make_unique<CRecordRenderer>(graph, options);
        return true;
    }
    QSize Size() const { return {options.widthPx, options.heightPx}; }
    void RedrawPicture()
    {
        picture.Redraw(Size(), CRecordRenderer::kScreenDpi, CRecordRenderer::kScreenDpi,
                       [&](CDC& dc) { renderer->Controller().PaintPicture(dc); });
    }
    void ComposeFrame()
    {
        picture.Compose(QRect(QPoint(0, 0), Size()), [&](CDC& dc) { renderer->Controller().PaintCursors(dc); });
    }
    // Both cursors of every row to another place of the plot, as a drag step leaves them.
    void MoveCursors(int step)
    {
        const int x1 = 900 + (step % 200) * 10;
        for (CObjGroup* group : graph.m_record.Groups()) {
            group->SetCursor1X(x1);
            for (CObj* object : group->m_lstObjects)
                object->SetCursor1X(x1);
        }
    }
};

void FullRepaint(benchmark::State& state)
{
    CView view;
    if (!view.Open()) {
        state.SkipWithError("load failed");
        return;
    }
    for (auto _ : state) {
        view.RedrawPicture();
        view.ComposeFrame();
        benchmark::DoNotOptimize(view.picture.Frame().constBits());
    }
}

void PaintAfterCursorMove(benchmark::State& state)
{
    CView view;
    if (!view.Open()) {
        state.SkipWithError("load failed");
        return;
    }
    view.RedrawPicture();
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.MoveCursors(++step);
        state.ResumeTiming();
        view.ComposeFrame();
        benchmark::DoNotOptimize(view.picture.Frame().constBits());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    const char* folder = std::getenv("ONDALIS_BENCH_DIR");
    g_records = CBenchRecords::Make(folder != nullptr ? folder : (std::filesystem::temp_directory_path() / "ondalis-bench").string());

    benchmark::RegisterBenchmark("view/full-repaint", FullRepaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/paint-after-cursor-move", PaintAfterCursorMove)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nratios (one run):\n"
              << "  full repaint / paint after a cursor move  "
              << reporter.Ratio("view/full-repaint", "view/paint-after-cursor-move") << "  (target >= 20)\n";
    benchmark::Shutdown();
    return 0;
}
