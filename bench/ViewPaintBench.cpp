// The view on the "dfr" record in a 1600 x 1000 window: a full repaint (rows and traces drawn into the
// kept picture, then the cursor lines composed over it) against the paint after a cursor move, which
// only composes the frame from the kept picture; one step of a cursor drag (every row's cursor and
// every channel's values and texts); one step of a row move (the insertion line and its frame).
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "model/AnalogObj.h"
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

// Each benchmark opens its own CView, brings it into the state it needs with simulated presses,
// and times one kind of repaint or pointer step. Painting has two stages: RedrawPicture draws the
// kept picture, and ComposeFrame builds the frame from it with the cursors on top. Input goes
// straight to the controller, with no window or event loop between. main sets g_records before the
// benchmarks run, since every Open reads the record's path from it.
CBenchRecords g_records;

// The renderer is built on graph, which is declared before it and so is destroyed after it.
struct CView {
    CGraphObj graph;
    std::unique_ptr<CRecordRenderer> renderer;
    CViewPicture picture;
    CRecordRenderer::Options options;

    // Must return true before anything else but Size or DragX is used: renderer stays null until
    // the record has loaded, and the paint methods and Controller go through it.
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
    CViewController& Controller() { return renderer->Controller(); }
    // A window point over the first analog row's plot.
    int RowY(int row) const
    {
        // at() throws when the record has no such row. The result is the middle of the plot's
        // height: a top of 100 and a bottom of 220 give 160.
        const CObj* object = graph.m_record.AnalogChannels().at(static_cast<size_t>(row));
        return (object->GetPlotRect().top + object->GetPlotRect().bottom) / 2;
    }
    // Where step k of a drag puts the pointer.
    static int DragX(int step) { return 900 + (step % 200) * 10; }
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
    // Drawn once before the loop, because ComposeFrame only reuses the kept picture and never
    // draws the rows itself.
    view.RedrawPicture();
    const int y = view.RowY(0);
    // The press lands exactly on cursor 1 of the first channel, so that the moves in the loop drag
    // that cursor.
    view.Controller().OnLeftButtonDown(CGraphObj::kMouseLeft, view.graph.m_record.AnalogChannels()[0]->GetCursor1X(), y);
    int step = 0;
    for (auto _ : state) {
        // The move updates cursors and values, which CursorDragStep measures; here it is kept out
        // of the time so that only composing the frame counts.
        state.PauseTiming();
        // DragX moves 10 pixels a step and starts again after 200: step 1 is at 910, step 199 at
        // 2890, step 200 at 900. Two steps in a row never share a position, so each move is a real
        // one.
        view.Controller().OnMouseMove(CGraphObj::kMouseLeft, CView::DragX(++step), y);
        state.ResumeTiming();
        view.ComposeFrame();
        benchmark::DoNotOptimize(view.picture.Frame().constBits());
    }
}

void CursorDragStep(benchmark::State& state)
{
    CView view;
    if (!view.Open()) {
        state.SkipWithError("load failed");
        return;
    }
    const int y = view.RowY(0);
    view.Controller().OnLeftButtonDown(CGraphObj::kMouseLeft, view.graph.m_record.AnalogChannels()[0]->GetCursor1X(), y);
    if (view.Controller().GetDragState() != EDragState::Cursor1) {
        state.SkipWithError("the press did not take cursor 1");
        return;
    }
    int step = 0;
    for (auto _ : state) {
        view.Controller().OnMouseMove(CGraphObj::kMouseLeft, CView::DragX(++step), y);
        benchmark::DoNotOptimize(view.graph.m_record.AnalogChannels()[0]->GetCursorValue(1).m_dInst);
    }
}

void RowMoveStep(benchmark::State& state)
{
    CView view;
    if (!view.Open()) {
        state.SkipWithError("load failed");
        return;
    }
    view.RedrawPicture();
    const int x = 560;
    // The press goes 30 pixels below the middle of the second row's plot, and the moves below keep
    // the same x, so only the height changes.
    view.Controller().OnLeftButtonDown(CGraphObj::kMouseLeft, x, view.RowY(1) + 30);
    // No event loop runs here to deliver the timer, so its handler is called by hand; the
    // insertion line is expected to be shown from then on.
    view.Controller().OnTimer(CGraphObj::kTimerDragLine);
    if (view.Controller().GetShownDragLines().empty()) {
        state.SkipWithError("no insertion line");
        return;
    }
    // Incremented before use, so step 1 aims at row 2, step 2 at row 0, and so on in turn. The
    // record needs at least three analog rows for this.
    int step = 0;
    for (auto _ : state) {
        // Between the rows above and below, so that the line moves every time.
        view.Controller().OnMouseMove(CGraphObj::kMouseLeft, x, view.RowY(++step % 2 == 0 ? 0 : 2) - 30);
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
    g_records = CBenchRecords::Make(CBenchRecords::Folder());

    benchmark::RegisterBenchmark("view/full-repaint", FullRepaint)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/paint-after-cursor-move", PaintAfterCursorMove)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/cursor-drag-step", CursorDragStep)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("view/row-move-step", RowMoveStep)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\nratios (one run):\n"
              << "  full repaint / paint after a cursor move  "
              << reporter.Ratio("view/full-repaint", "view/paint-after-cursor-move") << "  (target >= 20)\n"
              << "  full repaint / row move step (line and frame)  "
              << reporter.Ratio("view/full-repaint", "view/row-move-step") << "  (target >= 10)\n"
              << "  cursor drag step  " << reporter.Seconds("view/cursor-drag-step") * 1000 << " ms  (target < 4 ms)\n";
    benchmark::Shutdown();
    return 0;
}
