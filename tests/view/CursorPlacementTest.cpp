// The cursors through the view's controller: each keeps its sample over key steps, zoom clicks, scrolls
// and window sizes, and its line stands on that sample; a sample the visible plot leaves gives way to
// the one at the plot's edge, and the panes are told.
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "support/ScrollingHost.h"
#include "support/TestFiles.h"
#include "view/GraphObj.h"
#include "view/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

class CursorPlacementTest : public ::testing::Test {
protected:
    // A record of 1200 samples a second on a 60 Hz system: 20 samples a cycle.
    void Open(double seconds)
    {
        CGenerateSettings settings;
        settings.m_nAnalog = 3;
        settings.m_nDigital = 1;
        settings.m_dRate = 1200.0;
        settings.m_nLineFreq = 60;
        settings.m_dDuration = seconds;
        const std::string base = m_dir.File("cursor");
        ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(base));
        ASSERT_EQ(m_graph.m_record.Load(base + ".cfg"), 0);
        ASSERT_EQ(m_graph.m_record.m_nSamplesPerCycle, 20);
        m_controller.OnInitialUpdate();
    }
    const CAnalogObj& Row() const { return *m_graph.m_record.AnalogChannels().at(0); }
    int Sample(int cursor) const { return Row().GetCursorSample(cursor); }
    int X(int cursor) const { return cursor == 1 ? Row().GetCursor1X() : Row().GetCursor2X(); }
    // The sample under a line at x by the drag's rule: trunc((x - plot left) / plot width * samples).
    int SampleUnder(int x) const
    {
        const CRect plot = Row().GetPlotRect();
        return static_cast<int>(std::trunc(static_cast<double>(x - plot.left) / (plot.right - plot.left) * Row().GetValueCount()));
    }
    // Where a line may stand in the window: 7 units right of the labels, 3 left of the margin strip.
    int SeenFrom() const { return m_host.m_ptScroll.x + Row().GetLabelRect().right + 7; }
    int SeenTo() const { return m_host.m_ptScroll.x + Row().GetMarginRect().left - 3; }
    // The line stands on its sample, or at the edge of the plot seen when the sample reaches it.
    void ExpectOnSample(int cursor) const
    {
        const int x = X(cursor);
        EXPECT_GE(x, SeenFrom());
        EXPECT_LE(x, SeenTo());
        // Where several samples share a unit, the line stands at the unit that reaches the sample.
        const int s = Sample(cursor);
        if (x > SeenFrom() && x < SeenTo()) {
            EXPECT_TRUE(SampleUnder(x) == s || (SampleUnder(x - 1) < s && s < SampleUnder(x)))
                << "cursor " << cursor << " on sample " << s << " at x " << x << ", which is on " << SampleUnder(x);
        }
        for (const CAnalogObj* channel : m_graph.m_record.AnalogChannels()) {
            EXPECT_EQ(channel->GetCursorSample(cursor), Sample(cursor)) << "every channel holds one sample";
            EXPECT_EQ(cursor == 1 ? channel->GetCursor1X() : channel->GetCursor2X(), x) << "one line in every row";
        }
    }

    CTempDir m_dir;
    CGraphObj m_graph;
    CScrollingHost m_host;  // 1600 pixels wide at 96 dpi
    CViewController m_controller{m_graph, m_host};
};

TEST_F(CursorPlacementTest, KeyStepsMoveExactlyOneSampleOrOneCycleAndComeBack)
{
    // One second gives about three units a sample, ten seconds about three samples a unit.
    for (const double seconds : {1.0, 10.0}) {
        SCOPED_TRACE(seconds);
        Open(seconds);
        m_controller.MoveCursorToSample(2, 611);
        ASSERT_EQ(Sample(2), 611);
        ASSERT_EQ(m_controller.GetLastCursor(), 2);
        ASSERT_EQ(m_controller.SamplesPerCycle(), 20);
        struct Step {
            int samples;
            int expected;
        };
        const Step steps[] = {{1, 612}, {1, 613}, {-1, 612}, {-1, 611}, {20, 631}, {-20, 611}, {-20, 591}, {20, 611}};
        const int cursor1 = Sample(1);
        for (const Step& step : steps) {
            SCOPED_TRACE(step.samples);
            m_controller.MoveCursorBySamples(step.samples);
            EXPECT_EQ(Sample(2), step.expected);
            EXPECT_EQ(Sample(1), cursor1) << "only the last cursor moves";
            ExpectOnSample(2);
        }
        // At the record's ends the step stops at the first and the last sample.
        m_controller.MoveCursorToSample(2, 5);
        m_controller.MoveCursorBySamples(-20);
        EXPECT_EQ(Sample(2), 0);
        m_controller.MoveCursorToSample(2, Row().GetValueCount() - 3);
        m_controller.MoveCursorBySamples(20);
        EXPECT_EQ(Sample(2), Row().GetValueCount() - 1);
    }
}

TEST_F(CursorPlacementTest, ZoomClicksKeepTheSamplesAndDrawTheLinesOnThem)
{
    Open(2.0);
    m_controller.MoveCursorToSample(1, 640);
    m_controller.MoveCursorToSample(2, 1100);
    ExpectOnSample(1);
    ExpectOnSample(2);
    m_host.m_lstRefreshed.clear();
    // Every click at cursor 1's line keeps it in view, from factor 2 to 2048.
    for (int zoom = 2; zoom <= 2048; zoom *= 2) {
        SCOPED_TRACE(zoom);
        m_controller.ZoomIn(X(1) - m_host.m_ptScroll.x);
        ASSERT_EQ(m_controller.Settings().m_nZoom, zoom);
        EXPECT_EQ(Sample(1), 640);
        ExpectOnSample(1);
        ExpectOnSample(2);
        if (zoom == 2) {
            EXPECT_EQ(Sample(2), 1100) << "still in view at factor 2";
            EXPECT_TRUE(m_host.m_lstRefreshed.empty()) << "no sample moved, no pane asked";
        }
    }
    // Cursor 2 has long left the plot seen: it stands at the right edge on the sample there, and the
    // panes were told; the channels' values are those of that sample.
    EXPECT_EQ(X(2), SeenTo());
    EXPECT_EQ(Sample(2), SampleUnder(SeenTo()));
    EXPECT_LT(Sample(2), 1100);
    EXPECT_NE(std::find(m_host.m_lstRefreshed.begin(), m_host.m_lstRefreshed.end(), 2), m_host.m_lstRefreshed.end());
    const CAnalogObj& row = Row();
    EXPECT_EQ(row.GetCursorValue(2).m_nSample, Sample(2));
    EXPECT_EQ(row.GetCursorValue(1).m_nSample, 640);
    // A key step at 2048, where the plot seen holds about one sample, moves cursor 1 by exactly one.
    m_controller.MoveCursorToSample(1, 640);
    m_controller.MoveCursorBySamples(1);
    EXPECT_EQ(Sample(1), 641);
    ExpectOnSample(1);
    ExpectOnSample(2);
    // Back to factor 1 both samples stay.
    const int cursor2 = Sample(2);
    m_controller.Optimize();
    EXPECT_EQ(Sample(1), 641);
    EXPECT_EQ(Sample(2), cursor2);
    ExpectOnSample(1);
    ExpectOnSample(2);
}

TEST_F(CursorPlacementTest, ScrollingPastACursorMovesItToTheEdgeAndTellsThePanes)
{
    Open(2.0);
    m_controller.MoveCursorToSample(1, 200);
    m_controller.MoveCursorToSample(2, 2000);
    m_controller.SetZoomFactor(8);
    m_controller.MoveCursorToSample(1, 200);
    ASSERT_EQ(Sample(1), 200);
    m_host.m_lstRefreshed.clear();
    m_host.ScrollToX(m_host.m_ptScroll.x + 3000);
    m_controller.OnScroll();
    EXPECT_EQ(X(1), SeenFrom());
    EXPECT_EQ(Sample(1), SampleUnder(SeenFrom()));
    EXPECT_GT(Sample(1), 200);
    EXPECT_EQ(m_host.m_lstRefreshed, std::vector<int>({1}));
    ExpectOnSample(1);
}

TEST_F(CursorPlacementTest, WindowSizesKeepTheSamplesAndAWindowTooNarrowMovesNothing)
{
    Open(1.0);
    m_controller.MoveCursorToSample(1, 300);
    m_controller.MoveCursorToSample(2, 900);
    for (const int width : {3000, 5200, 4233}) {
        SCOPED_TRACE(width);
        m_host.m_nWidth = width;
        m_controller.OnResize();
        EXPECT_EQ(Sample(1), 300);
        EXPECT_EQ(Sample(2), 900);
        ExpectOnSample(1);
        ExpectOnSample(2);
    }
    // A frame squeezed behind another one shows no plot; brought back, its lines are where they were.
    const int x1 = X(1);
    const int x2 = X(2);
    m_host.m_nWidth = 400;
    m_controller.OnResize();
    m_host.m_nWidth = 4233;
    m_controller.OnResize();
    EXPECT_EQ(Sample(1), 300);
    EXPECT_EQ(Sample(2), 900);
    EXPECT_EQ(X(1), x1);
    EXPECT_EQ(X(2), x2);
}

}  // namespace
