// The cursor analysis of a long record runs off the user-interface thread: the value cells show "…"
// right after a move, the window keeps answering, and the values that come in are the ones the same
// analysis gives on the spot. A short record keeps the analysis on the spot.
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "record/CursorAnalysis.h"
#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/SheetPane.h"
#include "shell/ShellTestSupport.h"
#include "shell/SpreadSheet.h"
#include "support/Sanitizer.h"

#include <QAction>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace {

const std::string kPending = "…";

}  // namespace

class CursorBackgroundTest : public CShellTest {
protected:
    // 65,536 samples per cycle on 160 channels: long by the viewer's own threshold, each cursor's
    // analysis summing a window of a cycle on every channel.
    QString WideLongWindowRecord()
    {
        CGenerateSettings settings;
        settings.m_nAnalog = 160;
        settings.m_nDigital = 1;
        settings.m_dRate = 3276800.0;
        settings.m_nLineFreq = 50;
        settings.m_dDuration = 0.025;
        const QString path = Path(QStringLiteral("wide-long-window"));
        EXPECT_TRUE(CRecordGenerator(settings).WriteFiles(QFile::encodeName(path).toStdString()));
        return path + QStringLiteral(".cfg");
    }
    CSpreadSheet* ValueSheet() const
    {
        CChildFrame* frame = ActiveChild();
        if (frame == nullptr || !WaitUntil([&] { return frame->GetPaneViewWidget(CChildFrame::kPaneAnalog) != nullptr; }))
            return nullptr;
        auto* pane = qobject_cast<CSheetPane*>(frame->GetPaneViewWidget(CChildFrame::kPaneAnalog));
        return pane == nullptr ? nullptr : pane->Sheet();
    }
    // The view takes the record's rows once its first layout is done, which a sanitized build reaches late.
    bool CursorCommandsReady() const
    {
        return WaitUntil(
            [&] {
                Frame()->UpdateCommandUI();
                const QAction* step = Frame()->CommandBars()->Action(cmd::kCursorNextSample);
                return step != nullptr && step->isEnabled();
            },
            60000);
    }
    // The value pane's cursor columns (4 to 7 for cursor 1, 11 to 14 for cursor 2) of each row.
    static std::vector<std::string> CursorCells(const CSpreadSheet& sheet, int cursor, int rows)
    {
        std::vector<std::string> cells;
        const int first = cursor == 1 ? 4 : 11;
        for (int row = 1; row <= rows; ++row)
            for (int col = first; col < first + 4; ++col)
                cells.push_back(sheet.GetText(col, row));
        return cells;
    }
};

TEST_F(CursorBackgroundTest, ALongAnalysisShowsPendingCellsThenTheValuesOfTheAnalysisOnTheSpot)
{
    // Under the sanitizers in a full parallel run the window's first layout of the view did not come
    // within a minute, so the cursor commands stayed disabled; the plain build runs this test.
    if (!kMeasurableMemory)
        GTEST_SKIP() << "timing of the first layout under the sanitizers";
    QPointer<COndalisDoc> doc = Open(WideLongWindowRecord());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetLoadCode(), 0);
    CSpreadSheet* sheet = ValueSheet();
    ASSERT_NE(sheet, nullptr);
    const std::vector<CAnalogObj*> channels = doc->Record().AnalogChannels();
    const int rows = static_cast<int>(channels.size());
    // The first values come in the background too.
    ASSERT_TRUE(WaitUntil([&] { return !doc->IsAnalysingCursor(1) && !doc->IsAnalysingCursor(2); }, 60000));
    ASSERT_TRUE(CursorCommandsReady());

    // Below the threshold the move evaluates on the spot: no job, no pending cell.
    doc->SetCursorAnalysisThreshold(std::numeric_limits<std::int64_t>::max());
    Command(cmd::kCursorNextSample);
    EXPECT_FALSE(doc->IsAnalysingCursor(1));
    for (const std::string& cell : CursorCells(*sheet, 1, rows))
        ASSERT_NE(cell, kPending);

    doc->SetCursorAnalysisThreshold(CCursorAnalysis::kLongAnalysis);
    const std::vector<std::string> cursor2Before = CursorCells(*sheet, 2, rows);
    // Two moves in a row: the second supersedes the first's job.
    Command(cmd::kCursorNextCycle);
    Command(cmd::kCursorNextSample);
    ASSERT_TRUE(doc->IsAnalysingCursor(1));
    for (const std::string& cell : CursorCells(*sheet, 1, rows))
        ASSERT_EQ(cell, kPending);
    EXPECT_EQ(CursorCells(*sheet, 2, rows), cursor2Before) << "the other cursor's values stay shown";

    // The event loop runs while the values are computed.
    int ticksWhileAnalysing = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ticksWhileAnalysing += doc->IsAnalysingCursor(1) ? 1 : 0; });
    tick.start(1);
    ASSERT_TRUE(WaitUntil([&] { return !doc->IsAnalysingCursor(1); }, 60000));
    tick.stop();
    EXPECT_GT(ticksWhileAnalysing, 0);

    // The analysis on the spot, channel by channel, at the cursor's last place.
    const std::vector<std::string> shown = CursorCells(*sheet, 1, rows);
    for (int c = 0; c < rows; ++c) {
        const CCursorValue expected = channels[static_cast<size_t>(c)]->EvaluateCursor(1);
        const CCursorValue& got = channels[static_cast<size_t>(c)]->GetCursorValue(1);
        EXPECT_FALSE(got.m_bPending);
        EXPECT_EQ(got.m_dInst, expected.m_dInst) << c;
        EXPECT_EQ(got.m_dFundMag, expected.m_dFundMag) << c;
        EXPECT_EQ(got.m_dRmsWindow, expected.m_dRmsWindow) << c;
        EXPECT_EQ(got.m_dThd, expected.m_dThd) << c;
        const std::string texts[4] = {expected.FundText(), expected.m_strRmsText, expected.m_strInstText,
                                      expected.m_strThdText};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shown[static_cast<size_t>(c * 4 + k)], texts[k]) << c << " " << k;
    }
}

TEST_F(CursorBackgroundTest, ClosingTheRecordStopsItsCursorAnalysis)
{
    // Under the sanitizers in a full parallel run the window's first layout of the view did not come
    // within a minute, so the cursor commands stayed disabled; the plain build runs this test.
    if (!kMeasurableMemory)
        GTEST_SKIP() << "timing of the first layout under the sanitizers";
    QPointer<COndalisDoc> doc = Open(WideLongWindowRecord());
    ASSERT_NE(doc, nullptr);
    ASSERT_NE(ValueSheet(), nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !doc->IsAnalysingCursor(1) && !doc->IsAnalysingCursor(2); }, 60000));
    ASSERT_TRUE(CursorCommandsReady());
    // A cancelled analysis evaluates no channel further and hands back nothing to apply.
    std::atomic<bool> cancelled {true};
    EXPECT_TRUE(CCursorAnalysis::Compute(doc->Record(), 1, &cancelled).empty());
    Command(cmd::kCursorNextCycle);
    ASSERT_TRUE(doc->IsAnalysingCursor(1));
    // The window closes with the job running: the job is cancelled and joined before the record goes.
    Frame()->findChild<QMdiSubWindow*>()->close();
    ASSERT_TRUE(WaitUntil([&] { return doc.isNull(); }));
    EXPECT_EQ(Frame()->findChild<QMdiSubWindow*>(), nullptr);
}
