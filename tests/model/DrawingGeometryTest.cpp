// What the rows draw, in logical units, on a recording device context.
#include "diagram/ObjGroup.h"
#include "diagram/WaveScratch.h"
#include "diagram/ObjectKind.h"
#include "diagram/RecordInfo.h"
#include "diagram/SampleTimeline.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "view/GraphObj.h"
#include "view/RecordLayout.h"
#include "model/TriggerObj.h"
#include "platform/RecordingDC.h"
#include "support/ConfigText.h"
#include "diagram/ViewSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = CRecordingDC::Kind;

std::vector<std::string> TextsOf(const CRecordingDC& dc)
{
    std::vector<std::string> out;
    for (const auto& p : dc.Texts())
        out.push_back(p.text);
    return out;
}

// An analog row from y 0 to -300 with its plot from x 500 to 2000 (label 0 to 500, margin 2001 to 2030).
void PlaceRow(CObjectEx& o, int top = 0, int bottom = -300, int right = 2000)
{
    o.SetLayoutRect({500, top, right, bottom}, true);
    o.SetLabelRect({0, top, 500, bottom}, true);
    o.SetMarginRect({right + 1, top, right + 30, bottom}, true);
}

// The axis as a repaint draws it: its scale is computed when the display changes, before drawing.
void DrawScaledAxis(CAnalogObj& ch, CDC& dc)
{
    double t[4];
    ch.CalcAxisScale(t);
    ch.DrawValueAxis(dc, 0, 0);
}

}  // namespace

TEST(DrawingGeometry, DigitalRunsShareThePlotWidth)
{
    struct Case {
        std::vector<int> states;
        std::vector<std::pair<Kind, std::pair<int, int>>> expected;  // kind and x extent
    };
    const Case cases[] = {
        {{0, 0, 1, 1, 1, 0}, {{Kind::Line, {500, 700}}, {Kind::Rectangle, {700, 1000}}, {Kind::Line, {1000, 1100}}}},
        {{1, 1, 0}, {{Kind::Line, {500, 500}}, {Kind::Rectangle, {500, 900}}, {Kind::Line, {900, 1100}}}},
        {{0, 0, 0}, {{Kind::Line, {500, 1100}}}},
        {{1, 2}, {{Kind::Line, {500, 500}}, {Kind::Line, {500, 800}}, {Kind::Rectangle, {800, 1100}}}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        CDigitalObj d;
        d.SetLayoutRect({500, 0, 1100, -40}, true);
        d.SetLabelRect({0, 0, 500, -40}, true);
        for (const int s : c.states)
            d.AddState(s);
        CRecordingDC dc;
        CWaveScratch scratch;
        d.DrawWave(CViewSettings{}, dc, CRecordInfo{}, 0, 0, 500, 0, 0, 0, 0.0, 0, scratch);
        std::vector<CRecordingDC::CPrimitive> drawn;
        for (const auto& p : dc.GetPrimitives())
            drawn.push_back(p);
        ASSERT_EQ(drawn.size(), c.expected.size()) << c.states.size();
        for (size_t i = 0; i < drawn.size(); ++i) {
            EXPECT_EQ(drawn[i].kind, c.expected[i].first) << i;
            if (drawn[i].kind == Kind::Line) {
                EXPECT_EQ(drawn[i].points[0], (CPoint{c.expected[i].second.first, -20}));
                EXPECT_EQ(drawn[i].points[1], (CPoint{c.expected[i].second.second, -20}));
            } else {
                EXPECT_EQ(drawn[i].rect, (CRect{c.expected[i].second.first, -5, c.expected[i].second.second, -35}));
                EXPECT_EQ(drawn[i].state.brush.lbColor, RGB(255, 128, 0));
            }
        }
    }
}

TEST(DrawingGeometry, ValueAxisTicksAndLabels)
{
    CAnalogObj ch;
    ch.SetUnit("V");
    ch.SetType(kKindVoltage);
    ch.SetA(1.0);
    PlaceRow(ch);
    ch.UpdateRawRange(7, false);
    ch.UpdateRawRange(-3, false);
    CRecordingDC dc;
    DrawScaledAxis(ch, dc);
    EXPECT_EQ(TextsOf(dc), (std::vector<std::string>{"7", "3.50", "-3.50", "-7", "0"}));
    // Plot from -30 to -250: h = 110; the top tick is at the plot's top, the zero tick in the middle.
    EXPECT_EQ(dc.TextsEqualTo("7")[0].points[0], (CPoint{480, -10}));
    EXPECT_EQ(dc.TextsEqualTo("0")[0].points[0], (CPoint{480, -120}));
    EXPECT_EQ(dc.TextsEqualTo("-7")[0].points[0], (CPoint{480, -230}));
    EXPECT_EQ(dc.Texts()[0].state.nTextAlign, TA_RIGHT | TA_TOP);
    EXPECT_EQ(ch.GetScaleUnit(), "V");

    ch.SetInstantaneous(false);
    ch.SetMaxRms(40.0);  // full scale 44
    dc.Clear();
    DrawScaledAxis(ch, dc);
    EXPECT_EQ(TextsOf(dc), (std::vector<std::string>{"40", "30", "20", "10", "0"}));
    EXPECT_EQ(dc.TextsEqualTo("0")[0].points[0], (CPoint{480, -230}));
}

TEST(DrawingGeometry, ValueAxisOfADeadChannel)
{
    CAnalogObj dead;  // all samples 0 with b = 0: a full scale of 0
    dead.SetUnit("A");
    dead.SetA(1.0);
    PlaceRow(dead);
    CRecordingDC dc;
    DrawScaledAxis(dead, dc);
    EXPECT_EQ(TextsOf(dc), (std::vector<std::string>{"0"}));
}

// The axis reads as the trace is drawn: its labels run from the top down, and the trace's highest point
// has the sign of the top label. A negative multiplier turns the trace, so the full scale takes its size;
// a large negative offset makes the full scale itself negative, and the axis keeps that sign.
TEST(DrawingGeometry, ValueAxisAgreesWithTheTraceInSign)
{
    struct Case {
        const char* name;
        double a;
        double b;
        std::vector<std::string> labels;  // from the top down, then the zero tick's
    };
    const Case cases[] = {
        {"positive", 1.0, 0.0, {"10", "5", "-5", "-10", "0"}},
        {"negative multiplier", -1.0, 0.0, {"10", "5", "-5", "-10", "0"}},
        {"negative offset", 1.0, -100.0, {"-90", "-45", "45", "90", "0"}},
        {"negative multiplier and offset", -1.0, -100.0, {"-90", "-45", "45", "90", "0"}},
    };
    const std::vector<int> raw = {0, 10, 3, -4, 7, -2};  // full scale from the raw maximum 10
    CSampleTimeline timeline;
    for (int i = 0; i < static_cast<int>(raw.size()); ++i)
        timeline.Append(i + 1, i);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalogObj ch;
        ch.SetUnit("pu");  // no unit prefix: the labels are the values
        ch.SetA(c.a);
        ch.SetB(c.b);
        PlaceRow(ch);
        for (const int r : raw) {
            ch.AddSample(r);
            ch.UpdateRawRange(r, false);
        }
        ch.SetTimeline(&timeline);

        CRecordingDC dc;
        DrawScaledAxis(ch, dc);
        EXPECT_EQ(TextsOf(dc), c.labels);
        const auto texts = dc.Texts();
        ASSERT_EQ(texts.size(), 5u);
        // Plot from -30 to -250: the top tick at the plot's top, the bottom one at its bottom.
        EXPECT_EQ(texts[0].points[0], (CPoint{480, -10}));
        EXPECT_EQ(texts[3].points[0], (CPoint{480, -230}));
        for (size_t i = 1; i < 4; ++i)
            EXPECT_LT(texts[i].points[0].y, texts[i - 1].points[0].y) << i;

        // Every segment drawn: the start point, then one point per sample.
        CViewSettings view;
        view.m_bEverySample = true;
        dc.Clear();
        CWaveScratch scratch;
        ch.DrawWave(view, dc, CRecordInfo{}, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
        ASSERT_EQ(dc.Polylines().size(), 1u);
        const std::vector<CPoint> trace = dc.Polylines()[0].points;
        ASSERT_EQ(trace.size(), raw.size() + 1);
        const auto top = std::max_element(trace.begin() + 1, trace.end(), [](CPoint p, CPoint q) { return p.y < q.y; });
        const double value = raw[static_cast<size_t>(top - trace.begin() - 1)] * c.a + c.b;
        EXPECT_EQ(value > 0, std::stod(c.labels[0]) > 0) << "the top of the trace is " << value;
    }
}

TEST(DrawingGeometry, SampleAxisTicksFollowTheZoom)
{
    CAnalogObj ch;
    for (int i = 0; i < 1500; ++i)
        ch.AddSample(0);
    for (const auto& [zoom, step] : {std::pair{1, 100}, std::pair{4, 25}}) {
        // The zoom widens the plot: a sample per unit at zoom 1.
        PlaceRow(ch, 0, -300, 500 + 1500 * zoom);
        CViewSettings view;
        view.m_nXAxisMode = EXAxisMode::SampleNumber;
        view.SetZoom(zoom);
        CRecordingDC dc;
        ch.DrawSampleAxis(view, dc, CRecordInfo{}, 0, 0);
        const std::vector<std::string> labels = TextsOf(dc);
        // The last tick stands on the plot's right edge: its label, kept whole inside the plot, would
        // run into the one before and is left out.
        ASSERT_EQ(labels.size(), static_cast<size_t>(1500 / step - 1)) << zoom;
        EXPECT_EQ(labels.front(), std::to_string(step));
        EXPECT_EQ(labels.back(), std::to_string(1500 - step));
        // Ticks cross the middle of the plot; the labels' tops lie 70 units above its bottom.
        EXPECT_EQ(dc.Lines()[0].points[0], (CPoint{500 + 1500 * zoom * step / 1500, -140 + 10}));
        EXPECT_EQ(dc.Texts()[0].points[0].y, -180);
        EXPECT_EQ(dc.Texts()[0].state.nTextAlign, TA_CENTER | TA_TOP);
    }
}

TEST(DrawingGeometry, TimeAxisCountsMillisecondsFromTheTrigger)
{
    CAnalogObj ch;
    PlaceRow(ch);
    for (int i = 0; i < 3840; ++i)
        ch.AddSample(0);
    CRecordInfo record;
    record.m_dSampRate = 1920;
    record.m_nLineFreq = 60;
    record.m_nTriggerSample = 960;
    CRecordingDC dc;
    ch.DrawTimeAxis(CViewSettings{}, dc, record, 0, 0);
    const std::vector<std::string> labels = TextsOf(dc);
    const std::vector<std::string> start(labels.begin(), labels.begin() + 3);
    EXPECT_EQ(start, (std::vector<std::string>{"133", "266", "400"}));
    const std::vector<std::string> back(labels.end() - 3, labels.end());
    EXPECT_EQ(back, (std::vector<std::string>{"-133", "-266", "-400"}));
    // 11 ticks to the right of the trigger, 3 to the left; the last on the right, 1466, stands so near the
    // plot's edge that kept whole it would run into 1333, and is left out.
    EXPECT_EQ(labels.size(), 13u);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "1466"), 0);

    // Without whole samples per cycle there is no time per sample: ticks, but no labels.
    record.m_dSampRate = 30;
    dc.Clear();
    ch.DrawTimeAxis(CViewSettings{}, dc, record, 0, 0);
    EXPECT_TRUE(dc.Texts().empty());
    EXPECT_FALSE(dc.Lines().empty());

    // A trigger far beyond the record draws a bounded number of ticks, and none outside the record.
    record.m_dSampRate = 1920;
    record.m_nTriggerSample = 2000000000;
    dc.Clear();
    ch.DrawTimeAxis(CViewSettings{}, dc, record, 0, 0);
    EXPECT_LE(dc.Lines().size(), 16u);
    for (const auto& l : dc.Lines())
        EXPECT_LE(l.points[0].x, 2000);
}

TEST(DrawingGeometry, SharedDiagramLegend)
{
    CObjGroup group(kKindCurrent, "I(Current)", 1);
    for (const char* name : {"I-A", "I-B", "I-C"}) {
        auto ch = std::make_unique<CAnalogObj>();
        ch->SetName(name);
        ch->SetA(1.0);
        ch->SetColor(RGB(10, 20, 30));
        group.AddObject(std::move(ch));
    }
    PlaceRow(group, 0, -400);
    CRecordInfo record;
    record.m_nGroupMode = 1;
    CRecordingDC dc;
    CWaveScratch scratch;
    group.DrawWave(CViewSettings{}, dc, record, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
    const auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lines[static_cast<size_t>(i)].points[0], (CPoint{500 + 500 * i, -370}));
        EXPECT_EQ(lines[static_cast<size_t>(i)].points[1], (CPoint{600 + 500 * i, -370}));
        EXPECT_EQ(lines[static_cast<size_t>(i)].state.pen.lopnColor, RGB(10, 20, 30));
    }
    const auto names = dc.TextsEqualTo("I-B");
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].points[0], (CPoint{1105, -350}));
    EXPECT_EQ(names[0].state.crText, RGB(10, 20, 30));
    EXPECT_EQ(dc.TextsEqualTo("msec").size(), 3u);
}

TEST(DrawingGeometry, CursorsStayInsideTheVisiblePlot)
{
    CAnalogObj ch;
    PlaceRow(ch);
    CRecordingDC dc;
    ch.SetCursor1X(300);   // left of the label column's edge once scrolled by 100
    ch.SetCursor2X(2500);  // beyond the margin strip
    ch.ClampCursors(100);
    EXPECT_EQ(ch.GetCursor1X(), 607);
    EXPECT_EQ(ch.GetCursor2X(), 2098);
    ch.ClampCursors(100);
    EXPECT_EQ(ch.GetCursor1X(), 607) << "a clamped cursor stays where it is";
    ch.DrawCursor1(dc, CRecordInfo{}, 100, 0, 1);
    ch.DrawCursor2(dc, CRecordInfo{}, 100, 0, 1);
    const auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].points[0].x, 607);
    EXPECT_EQ(lines[1].points[0].x, 2098);
    EXPECT_EQ(lines[0].state.nRop2, R2_NOTXORPEN);
    EXPECT_EQ(lines[0].state.pen.lopnColor, RGB(255, 0, 0));
    EXPECT_EQ(lines[0].state.pen.lopnWidth, 6);
    EXPECT_EQ(lines[1].state.pen.lopnColor, RGB(0, 0, 255));
    EXPECT_EQ(dc.GetState().nRop2, R2_COPYPEN);  // the state is put back

    CTriggerObj trigger;
    trigger.SetCursor1X(10);
    dc.Clear();
    trigger.DrawCursor1(dc, CRecordInfo{}, 0, 0, 1);
    EXPECT_TRUE(dc.GetPrimitives().empty());
}

TEST(DrawingGeometry, TitlesTriggerMarkAndLabel)
{
    CAnalogObj ch;
    ch.SetName("IA-1");
    ch.m_strScaleUnit = "kA";
    ch.SetColor(RGB(200, 0, 0));
    PlaceRow(ch);
    CRecordingDC dc;
    ch.DrawTitle(dc, 40, 0);
    ASSERT_EQ(dc.Texts().size(), 1u);
    EXPECT_EQ(dc.Texts()[0].text, "IA-1/kA");
    EXPECT_EQ(dc.Texts()[0].points[0], (CPoint{90, -125}));
    EXPECT_EQ(dc.Texts()[0].state.crText, RGB(200, 0, 0));

    CDigitalObj d;
    d.SetName("TRIP");
    d.SetLayoutRect({500, -300, 2000, -340}, true);
    d.SetLabelRect({0, -300, 500, -340}, true);
    dc.Clear();
    d.DrawTitle(dc, 0, 0);
    EXPECT_EQ(dc.Texts()[0].points[0], (CPoint{470, -300}));
    EXPECT_EQ(dc.Texts()[0].state.nTextAlign, TA_RIGHT | TA_TOP);

    CRecordInfo record;
    record.m_nTriggerSample = 250;
    record.m_nEndSamp = 1000;
    record.m_strTriggerTime = "2020-1-1, 0:0:0.500000";
    dc.Clear();
    ch.DrawTrigger(dc, record);
    ASSERT_EQ(dc.Lines().size(), 1u);
    EXPECT_EQ(dc.Lines()[0].points[0], (CPoint{875, -30}));
    EXPECT_EQ(dc.Lines()[0].state.pen.lopnWidth, 5);

    CTriggerObj trigger;
    PlaceRow(trigger, 0, -200);
    dc.Clear();
    trigger.DrawTrigger(dc, record);
    EXPECT_EQ(TextsOf(dc), (std::vector<std::string>{"Trigger Time", "2020-1-1, 0:0:0.500000"}));
    EXPECT_EQ(dc.Texts()[0].points[0], (CPoint{875, -30}));
    EXPECT_EQ(dc.Texts()[1].points[0], (CPoint{875, -100}));
    EXPECT_EQ(dc.Texts()[0].state.nTextAlign, TA_CENTER | TA_TOP);
    record.m_nTriggerSample = 0;  // near the left edge: aligned left
    dc.Clear();
    trigger.DrawTrigger(dc, record);
    EXPECT_EQ(dc.Texts()[0].state.nTextAlign, TA_LEFT | TA_TOP);
    record.m_nGroupMode = 1;  // the group draws the label then
    dc.Clear();
    trigger.DrawTrigger(dc, record);
    EXPECT_TRUE(dc.Texts().empty());

    // Without a last sample number the trigger has no place: nothing is drawn.
    record.m_nGroupMode = 0;
    record.m_nEndSamp = 0;
    dc.Clear();
    ch.DrawTrigger(dc, record);
    trigger.DrawTrigger(dc, record);
    EXPECT_TRUE(dc.GetPrimitives().empty());
}

TEST(DrawingGeometry, LayoutSizes)
{
    // Three analog and two digital channels, revision 1991.
    std::string cfg = "S,D\n5,3A,2D\n";
    for (const char* line : {"1,I-A,A,,A,1,0,0,-9,9", "2,I-B,B,,A,1,0,0,-9,9", "3,V-A,A,,V,1,0,0,-9,9", "1,T1,,,0",
                             "2,T2,,,0", "50", "1", "1000,10", "01/01/2000,00:00:00", "01/01/2000,00:00:00", "ASCII"})
        cfg += std::string(line) + "\n";
    CGraphObj graph;
    CComtradeAssay& r = graph.m_record;
    ASSERT_EQ(LoadConfigText(r, cfg), 0);
    CRecordLayout layout(r);
    const int client = 4000;
    layout.CalcDefaultExtent(client, 0);
    EXPECT_EQ(r.m_nTotalHeight, 1180);
    EXPECT_EQ(r.m_nTotalWidth, client - 40);
    layout.PlaceObjects(client, r.m_nTotalWidth, r.m_nTotalHeight, true);
    const std::vector<CAnalogObj*> analog = r.AnalogChannels();
    EXPECT_EQ(analog[0]->GetPlotRect(), (CRect{500, -230, client - 70, -450}));
    EXPECT_EQ(analog[0]->GetMarginRect(), (CRect{client - 29, -200, client, -500}));
    EXPECT_EQ(r.DigitalChannels()[1]->GetPlotRect(), (CRect{500, -1140, client - 70, -1180}));

    layout.CalcExtent(client, 4, true);
    EXPECT_EQ(r.m_nTotalWidth, (client - 530) * 4 + 530);
    EXPECT_EQ(r.m_nTotalHeight, 1180 + 160);
    layout.CalcExtent(client, 1, false);
    EXPECT_EQ(r.m_nTotalWidth, client);

    // Group mode 1: trigger 200, I(Current) 400, V(Voltage) 400, digital 2 x 40.
    analog[0]->SetHeight(700);
    r.m_nGroupMode = 1;
    layout.CalcDefaultExtent(client, 2);
    layout.ResetLayout(client, 2);
    EXPECT_EQ(r.m_nTotalHeight, 200 + 400 + 400 + 80);
    EXPECT_EQ(r.Groups().GetAt(2)->GetPlotRect(), (CRect{500, -630, r.m_nTotalWidth - 30, -950}));
    EXPECT_EQ(analog[0]->GetHeight(), 400);
    EXPECT_EQ(analog[2]->GetPlotRect(), r.Groups().GetAt(2)->GetPlotRect());
    EXPECT_EQ(r.DigitalChannels()[0]->GetPlotRect().top, -1000);
    layout.CalcExtent(client, 1, true);
    EXPECT_EQ(r.m_nTotalHeight, 1080 + 160);
    // Back to one diagram per channel: every analog row has its default height again.
    r.m_nGroupMode = 0;
    layout.CalcDefaultExtent(client, 2);
    layout.ResetLayout(client, 2);
    for (const CAnalogObj* ch : analog)
        EXPECT_EQ(ch->GetHeight(), 300);
    EXPECT_EQ(r.m_nTotalHeight, 1180);
}

TEST(DrawingGeometry, RowsOutsideTheClipBoxAreNotDrawn)
{
    CAnalogObj ch;
    PlaceRow(ch, -3000, -3300);
    for (int i = 0; i < 100; ++i)
        ch.AddSample(i);
    CSampleTimeline timeline;
    for (int i = 0; i < 100; ++i)
        timeline.Append(i + 1, i);
    ch.SetTimeline(&timeline);
    CRecordingDC dc;
    dc.SetClipBox({0, 0, 2100, -1000});
    CWaveScratch scratch;
    ch.DrawWave(CViewSettings{}, dc, CRecordInfo{}, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
    EXPECT_TRUE(dc.Polylines().empty());
    dc.SetClipBox({0, -2900, 2100, -3400});
    ch.DrawWave(CViewSettings{}, dc, CRecordInfo{}, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
    ASSERT_EQ(dc.Polylines().size(), 1u);
    // The trace starts on the baseline at the plot's left edge and ends at the last sample's x.
    EXPECT_EQ(dc.Polylines()[0].points.front(), (CPoint{500, -3140}));
    EXPECT_EQ(dc.Polylines()[0].points.back().x, 2000);
}
