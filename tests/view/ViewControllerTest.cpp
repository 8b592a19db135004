// The waveform view's controller with a window of its own that scrolls as a scroll bar does: what the
// overlay draws while a row move scrolls the view, and where the time labels stand at any zoom and
// scroll position.
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "platform/RecordingDC.h"
#include "platform/UnitMapping.h"
#include "support/ScrollingHost.h"
#include "support/TestFiles.h"
#include "view/GraphObj.h"
#include "view/ViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace {

// A device prepared as a window's repaint: its clip box is the client area in document units.
CRecordingDC WindowDC(const CScrollingHost& host)
{
    CRecordingDC dc;
    const CPoint s = host.GetScrollPosition();
    dc.SetClipBox({s.x, s.y, s.x + host.ClientWidth(), s.y - host.ClientHeight()});
    return dc;
}

// The insertion line's pen, in the raster operation that removes a line drawn twice.
bool IsInsertionLine(const CRecordingDC::CPrimitive& line)
{
    return line.state.nRop2 == R2_NOTXORPEN && line.state.pen.lopnWidth == 5 && line.state.pen.lopnColor == RGB(64, 64, 196);
}

class ViewControllerTest : public testing::Test {
protected:
    void Open(int analog, double seconds, int width, int height)
    {
        CGenerateSettings settings;
        settings.m_nAnalog = analog;
        settings.m_nDigital = 0;
        settings.m_dDuration = seconds;
        ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(m_dir.File("rec")));
        ASSERT_EQ(m_graph.m_record.Load(m_dir.File("rec.cfg")), 0);
        m_pHost = std::make_unique<CScrollingHost>(width, height);
        m_pView = std::make_unique<CViewController>(m_graph, *m_pHost);
        m_pView->OnInitialUpdate();
    }
    CTempDir m_dir;
    CGraphObj m_graph;
    std::unique_ptr<CScrollingHost> m_pHost;
    std::unique_ptr<CViewController> m_pView;
};

}  // namespace

TEST_F(ViewControllerTest, AnAutoScrollingRowMoveShowsOneInsertionLineAtTheBoundaryUnderThePointer)
{
    Open(16, 0.1, 4000, 1500);
    const std::vector<CAnalogObj*> rows = m_graph.m_record.AnalogChannels();
    ASSERT_GT(m_graph.m_record.m_nTotalHeight, 3 * m_pHost->ClientHeight()) << "the move must scroll a long way";
    const CRect first = rows[0]->GetPlotRect();
    m_pView->OnLeftButtonDown(CGraphObj::kMouseLeft, 2000, (first.top + first.bottom) / 2 + 20);
    ASSERT_EQ(m_pView->GetDragState(), EDragState::Row);
    m_pView->OnTimer(CGraphObj::kTimerDragLine);
    // Held in the band along the bottom edge: the view scrolls 10 mm a tick.
    const int pointerY = -m_pHost->ClientHeight() + 60;
    m_pView->OnMouseMove(CGraphObj::kMouseLeft, 2000, pointerY);
    ASSERT_EQ(m_graph.m_nScrollState, CGraphObj::kScrollDown);
    int seen = 0;
    for (int tick = 0; tick < 60; ++tick) {
        m_pView->OnTimer(CGraphObj::kTimerScrollDown);
        const CPoint scroll = m_pHost->GetScrollPosition();
        // The boundary the row under the pointer offers: its bottom in its lower half, else its top.
        const int docY = scroll.y + pointerY;
        int expected = INT_MIN;
        for (const CAnalogObj* row : rows) {
            const CRect label = row->GetLabelRect();
            if (label.bottom <= docY && docY <= label.top) {
                const CRect plot = row->GetPlotRect();
                expected = docY <= plot.bottom + (plot.top - plot.bottom) / 2 ? label.bottom : label.top;
                break;
            }
        }
        ASSERT_NE(expected, INT_MIN) << "the pointer stays over a row";
        CRecordingDC dc = WindowDC(*m_pHost);
        m_pView->PaintCursors(dc);
        std::vector<int> drawn;
        for (const auto& line : dc.Lines())
            if (IsInsertionLine(line))
                drawn.push_back(line.points[0].y);
        SCOPED_TRACE(testing::Message() << "tick " << tick << ", scrolled to " << scroll.y);
        const bool inWindow = expected - scroll.y >= -m_pHost->ClientHeight() && expected - scroll.y <= 0;
        if (inWindow) {
            ASSERT_EQ(drawn, std::vector<int> {expected});
            ++seen;
        } else {
            EXPECT_TRUE(drawn.empty());
        }
        EXPECT_EQ(m_pView->GetShownDragLines(), drawn);
    }
    EXPECT_GT(seen, 30);
    EXPECT_LT(m_pHost->GetScrollPosition().y, -2 * m_pHost->ClientHeight()) << "the move scrolled far";
    m_pView->OnLeftButtonUp(0, 2000, pointerY);
    CRecordingDC after = WindowDC(*m_pHost);
    m_pView->PaintCursors(after);
    for (const auto& line : after.Lines())
        EXPECT_FALSE(IsInsertionLine(line)) << "the release takes the line away";
}

TEST_F(ViewControllerTest, EveryTimeLabelStandsWholeInsideTheVisiblePlot)
{
    Open(2, 20.0, 4000, 3000);
    const CAnalogObj& row = *m_graph.m_record.AnalogChannels().at(0);
    struct Case {
        int zoom;
        double at;  // the scroll position as a share of its range
    };
    const Case cases[] = {{1, 0.0}, {2048, 0.0}, {2048, 0.1234}, {2048, 0.5}, {2048, 0.7777}, {2048, 1.0}, {64, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " at " << c.at);
        m_pView->SetZoomFactor(c.zoom);
        const int range = m_graph.m_record.m_nTotalWidth - m_pHost->ClientWidth();
        int labels = 0;
        // A sweep of positions a few units apart, a few windows wide: a label cut by either edge shows at
        // one of them.
        for (int step = 0; step < 400; ++step) {
            m_pHost->ScrollToX(static_cast<int>(range * c.at) - 4000 + 20 * step);
            m_pView->OnScroll();
            const int dx = m_pHost->GetScrollPosition().x;
            CRecordingDC dc = WindowDC(*m_pHost);
            m_pView->PaintPicture(dc);
            // Between the label column and the margin strip, both fixed in the window.
            const int left = row.GetLabelRect().right + dx;
            const int right = std::min(row.GetPlotRect().right, row.GetMarginRect().left + dx);
            const int y = row.GetPlotRect().bottom + 70;
            for (const auto& text : dc.Texts()) {
                if (text.points[0].y != y || !std::regex_match(text.text, std::regex("-?[0-9]+")))
                    continue;
                ASSERT_EQ(text.state.nTextAlign & TA_CENTER, TA_CENTER);
                const int half = CRecordingDC::TextWidth(text.text, text.state.font) / 2;
                EXPECT_GE(text.points[0].x - half, left) << text.text;
                EXPECT_LE(text.points[0].x + half, right) << text.text;
                ++labels;
            }
        }
        EXPECT_GT(labels, 0) << "the time axis keeps labels";
    }
}
