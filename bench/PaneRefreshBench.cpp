// A cursor-1 drag step on the "dfr" record (64 analog channels) in a record window of 1600 x 1000 with
// every pane shown side by side: the step through the window's mouse handling, the refresh of the
// value, harmonic, vector and power-system panes, and the repaints they cause; against the same step
// with the panes closed.
#include "BenchRecords.h"
#include "RatioReporter.h"

#include "model/AnalogObj.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneImpedance.h"
#include "shell/PanePowerSystem.h"
#include "cli/ModelRecord.h"
#include "shell/SpreadSheet.h"

#include <QApplication>
#include <QDockWidget>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace {

CBenchRecords g_records;

struct CWindow {
    COndalisDoc document;
    std::unique_ptr<CChildFrame> frame;
    int y = 0;
    int step = 0;

    enum EPanes { kNone, kAllButPowerSystem, kAll, kImpedance };

    bool Open(EPanes shown, const std::string& path = g_records.dfrBinary)
    {
        const bool panes = shown != kNone && shown != kImpedance;
        if (document.Record().Load(path) != 0)
            return false;
        frame = std::make_unique<CChildFrame>(&document);
        frame->resize(1600, 1000);
        frame->show();
        QApplication::processEvents();
        View().OnInitialUpdate();
        if (panes) {
            for (int id : {cmd::kPaneAnalog, cmd::kPaneVector, cmd::kPaneHarmonicList, cmd::kPaneHarmonicVal})
                frame->OnCmdMsg(id);
            if (shown == kAll)
                frame->OnCmdMsg(cmd::kPanePowerSystem);
            // Side by side instead of tabbed, so that every pane is on the screen.
            frame->splitDockWidget(frame->GetPane(CChildFrame::kPaneAnalog), frame->GetPane(CChildFrame::kPaneVector),
                                   Qt::Horizontal);
            frame->splitDockWidget(frame->GetPane(CChildFrame::kPaneHarmonicList),
                                   frame->GetPane(CChildFrame::kPaneHarmonicVal), Qt::Horizontal);
            if (shown == kAll)
                frame->splitDockWidget(frame->GetPane(CChildFrame::kPaneVector),
                                       frame->GetPane(CChildFrame::kPanePowerSystem), Qt::Horizontal);
        } else {
            frame->OnCmdMsg(cmd::kPaneCloseAll);
            if (shown == kImpedance)
                frame->OnCmdMsg(cmd::kPaneImpedance);
        }
        QApplication::processEvents();
        const CAnalogObj* channel = document.Record().AnalogChannels().at(0);
        y = (channel->GetPlotRect().top + channel->GetPlotRect().bottom) / 2;
        Mouse(QEvent::MouseButtonPress, channel->GetCursor1X());
        if (shown == kImpedance)
            return frame->GetImpedanceView() != nullptr;
        return !panes || (frame->GetAnalogValueView() != nullptr && (shown != kAll || MeasuresSomething()));
    }
    COndalisView& View() { return *frame->GetActiveView(); }
    // The power-system pane shows the first set's positive sequence: the step measures every set and bay.
    bool MeasuresSomething() const
    {
        const auto* pane = qobject_cast<const CPanePowerSystem*>(frame->GetPaneViewWidget(CChildFrame::kPanePowerSystem));
        return pane != nullptr && !pane->Grid().System().m_arrSets.empty() && pane->Sheet()->GetText(3, 3) != "--";
    }
    void Mouse(QEvent::Type type, int x)
    {
        const QPointF at(View().LogicalToDeviceX(x), View().LogicalToDeviceY(-y));
        QMouseEvent event(type, at, View().viewport()->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(View().viewport(), &event);
    }
    // One drag step to another place of the plot, and everything it repaints.
    void Step()
    {
        Mouse(QEvent::MouseMove, 900 + (++step % 200) * 10);
        QApplication::processEvents();
    }
};

void DragStep(benchmark::State& state, CWindow::EPanes panes)
{
    CWindow window;
    if (!window.Open(panes)) {
        state.SkipWithError("the record or its panes did not open");
        return;
    }
    for (auto _ : state)
        window.Step();
}

// The two-source model's AG fault, 1 s at 4 kHz: the span between the cursors runs to thousands of
// samples, which the pane measures in the background while the drag goes on.
std::string ModelRecord()
{
    const std::string base = (std::filesystem::temp_directory_path() / "ondalis-bench-impedance-model").string();
    CGenerateSettings settings;
    settings.m_dRate = 4000.0;
    settings.m_nLineFreq = 50;
    CFaultModelSettings model;
    model.m_strFault = "AG";
    model.m_dPlace = 0.4;
    CModelRecord(settings, model).WriteFiles(base);
    return base + ".cfg";
}

void ImpedanceDragStep(benchmark::State& state, CWindow::EPanes panes)
{
    CWindow window;
    if (!window.Open(panes, ModelRecord())) {
        state.SkipWithError("the record or the Impedance pane did not open");
        return;
    }
    for (auto _ : state)
        window.Step();
}

}  // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    g_records = CBenchRecords::Make(CBenchRecords::Folder());

    benchmark::RegisterBenchmark("panes/drag-step", DragStep, CWindow::kAll)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panes/drag-step/without-power-system", DragStep, CWindow::kAllButPowerSystem)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panes/drag-step/panes-closed", DragStep, CWindow::kNone)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panes/impedance/drag-step", ImpedanceDragStep, CWindow::kImpedance)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("panes/impedance/drag-step/panes-closed", ImpedanceDragStep, CWindow::kNone)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "\none run:\n"
              << "  drag step with every pane shown  " << reporter.Seconds("panes/drag-step") * 1000
              << " ms  (target < 16 ms)\n"
              << "  the panes' share  "
              << (reporter.Seconds("panes/drag-step") - reporter.Seconds("panes/drag-step/panes-closed")) * 1000 << " ms\n"
              << "  the power-system pane's share  "
              << (reporter.Seconds("panes/drag-step") - reporter.Seconds("panes/drag-step/without-power-system")) * 1000
              << " ms\n"
              << "  drag step with the Impedance pane (model record)  " << reporter.Seconds("panes/impedance/drag-step") * 1000
              << " ms  (target < 16 ms)\n"
              << "  the Impedance pane's share  "
              << (reporter.Seconds("panes/impedance/drag-step") - reporter.Seconds("panes/impedance/drag-step/panes-closed")) * 1000
              << " ms\n";
    benchmark::Shutdown();
    return 0;
}
