// Whether the record window answers while a long record is opened and studied: the record opened
// through the document's own loader, RMS switched on, zoomed in to 2048 and scrolled to the end and
// back, then zoomed out, each step until its RMS traces are in. A timer that should fire every
// millisecond measures the longest time the event loop did not run. The same sequence on the "dfr"
// record (200,000 samples) and on the 600 s record (6,000,000 samples); run it under xvfb-run with
// QT_QPA_PLATFORM=xcb for the real window system.
#include "BenchRecords.h"

#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

CBenchRecords g_records;
std::string g_long;

// The longest gap between two runs of the event loop while it lives.
class CGapMeter {
public:
    CGapMeter()
    {
        m_clock.start();
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_last = m_clock.nsecsElapsed();
        m_timer.start();
    }
    double LongestMs() const { return m_longest / 1e6; }

private:
    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// Runs the event loop until done() holds; the milliseconds it took.
double Spin(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return t.nsecsElapsed() / 1e6;
}

void Sequence(benchmark::State& state, const std::string* path)
{
    for (auto _ : state) {
        CGapMeter meter;
        COndalisDoc document;
        bool loaded = false;
        QObject::connect(&document, &COndalisDoc::loadFinished, [&loaded](int) { loaded = true; });
        if (!document.OnOpenDocument(QString::fromStdString(*path))) {
            state.SkipWithError("the record did not open");
            return;
        }
        const double openMs = Spin([&] { return loaded; });
        auto frame = std::make_unique<CChildFrame>(&document);
        frame->resize(1600, 1000);
        frame->show();
        COndalisView& view = *frame->GetActiveView();
        view.OnInitialUpdate();
        auto settled = [&] {
            view.viewport()->repaint();
            return !document.IsRmsWorkPending();
        };
        frame->OnCmdMsg(cmd::kRms);
        const double rmsMs = Spin(settled);
        const QPoint middle(view.viewport()->width() / 2, 100);
        double zoomMs = 0.0;
        for (int z = 1; z < 2048; z *= 2) {
            view.ZoomIn(middle);
            zoomMs += Spin(settled);
        }
        QScrollBar* bar = view.horizontalScrollBar();
        bar->setValue(bar->maximum());
        const double endMs = Spin(settled);
        bar->setValue(0);
        const double backMs = Spin(settled);
        for (int z = 1; z < 2048; z *= 2) {
            view.ZoomOut(middle);
            zoomMs += Spin(settled);
        }
        state.counters["open_ms"] = openMs;
        state.counters["rms_in_ms"] = rmsMs;
        state.counters["zoom_steps_ms"] = zoomMs;
        state.counters["to_end_ms"] = endMs;
        state.counters["back_ms"] = backMs;
        state.counters["longest_gap_ms"] = meter.LongestMs();
        frame.reset();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const std::string dir = CBenchRecords::Folder();
    g_records = CBenchRecords::Make(dir);
    g_long = CBenchRecords::MakeSixteenBySixteen(dir, 600);

    benchmark::RegisterBenchmark("window/dfr", Sequence, &g_records.dfrBinary)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("window/600s", Sequence, &g_long)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
