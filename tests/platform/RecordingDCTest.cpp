/*
 * Draws on a CRecordingDC, which stores primitives instead of painting them, and compares the
 * stored points and state with what the test had set. Setters change one current state, and each
 * drawing call stores its own snapshot of it, so a later setter must not alter an earlier
 * primitive. The save stack tests go through a fixture that prepares three saved levels and a
 * fourth, unsaved one. The last tests check the guards that select a pen, brush or font for a
 * scope and put the previous one back, also when an exception leaves the scope.
 */
#include "platform/DCSelect.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

const LOGPEN kRedPen{PS_SOLID, 5, RGB(255, 0, 0)};
const LOGPEN kBluePen{PS_SOLID, 1, RGB(0, 0, 255)};
const LOGBRUSH kGreyBrush{BS_SOLID, RGB(235, 235, 215)};

// Sets three fields and leaves the others as LOGFONT's default construction gives them. Selected
// and expected fonts are both built here, so whole-struct comparisons see the same values in the
// remaining fields.
LOGFONT Font(int height, const char* face, int weight = 400)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfFaceName = face;
    return lf;
}

}  // namespace

TEST(RecordingDC, KeepsLogicalCoordinatesAndTheStateOfEachPrimitive)
{
    CRecordingDC dc;
    // The origin has to turn up in the recorded state and not in the points: the first line stays
    // at (10, -20) to (110, -20) instead of being shifted by (-40, 25).
    dc.SetViewportOrg(-40, 25);
    dc.SelectPen(kRedPen);
    dc.SetROP2(R2_NOTXORPEN);
    dc.MoveTo(10, -20);
    dc.LineTo(110, -20);
    dc.LineTo(110, -220);  // continues from where the last line ended

    // Mode and pen change between primitives on purpose. The two lines above must still report the
    // red pen and R2_NOTXORPEN when they are read at the end.
    dc.SetROP2(R2_COPYPEN);
    dc.SelectPen(kBluePen);
    const CPoint wave[] = {{0, 0}, {5, 30}, {10, -30}, {15, 0}};
    dc.Polyline(wave, 4);
    dc.LineTo(0, -300);  // Polyline left the current position alone

    dc.SelectBrush(kGreyBrush);
    dc.Rectangle(CRect{0, 0, 500, -200});
    dc.SelectBrush(LOGBRUSH{BS_NULL, 0});
    // The fill brings its own colour, stored in crFill, so it does not depend on the null brush
    // selected just before. That brush is still recorded in its state.
    dc.FillSolidRect(CRect{500, 0, 520, -200}, RGB(1, 2, 3));

    dc.SelectFont(Font(33, "굴림", 700));
    dc.SetTextColor(RGB(0, 128, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    dc.TextOut(470, -10, "Va/kV");

    const auto& all = dc.GetPrimitives();
    // Three lines, one polyline, one rectangle, one fill and one text make 7; MoveTo and the
    // setters add nothing. The assertion is fatal because all[6] is read further down.
    ASSERT_EQ(all.size(), 7u);

    const auto lines = dc.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{10, -20}, {110, -20}}));
    EXPECT_EQ(lines[1].points, (std::vector<CPoint>{{110, -20}, {110, -220}}));
    // Starts at (110, -220), the end of the second line, and not at (15, 0), the last point of the
    // polyline drawn in between.
    EXPECT_EQ(lines[2].points, (std::vector<CPoint>{{110, -220}, {0, -300}}));
    EXPECT_EQ(lines[0].state.pen, kRedPen);
    EXPECT_EQ(lines[0].state.nRop2, R2_NOTXORPEN);
    EXPECT_EQ(lines[0].state.ptViewportOrg, (CPoint{-40, 25}));
    EXPECT_EQ(lines[2].state.pen, kBluePen);
    EXPECT_EQ(lines[2].state.nRop2, R2_COPYPEN);
    EXPECT_EQ(dc.GetCurrentPosition(), (CPoint{0, -300}));

    const auto polylines = dc.Polylines();
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].points, std::vector<CPoint>(std::begin(wave), std::end(wave)));
    EXPECT_EQ(polylines[0].state.pen, kBluePen);

    const auto rects = dc.Rectangles();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].rect, (CRect{0, 0, 500, -200}));
    EXPECT_EQ(rects[0].state.brush, kGreyBrush);

    const auto fills = dc.FilledRects();
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].rect, (CRect{500, 0, 520, -200}));
    EXPECT_EQ(fills[0].crFill, RGB(1, 2, 3));
    EXPECT_EQ(fills[0].state.brush.lbStyle, BS_NULL);

    const auto texts = dc.TextsEqualTo("Va/kV");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].points, (std::vector<CPoint>{{470, -10}}));
    EXPECT_EQ(texts[0].state.font, Font(33, "굴림", 700));
    EXPECT_EQ(texts[0].state.crText, RGB(0, 128, 0));
    EXPECT_EQ(texts[0].state.nBkMode, TRANSPARENT);
    EXPECT_EQ(texts[0].state.nTextAlign, TA_RIGHT | TA_TOP);
    // The whole string has to match: "Va" is merely the beginning of the recorded "Va/kV".
    EXPECT_TRUE(dc.TextsEqualTo("Va").empty());
    EXPECT_EQ(dc.Texts().size(), 1u);

    // The order of drawing is kept across kinds.
    EXPECT_EQ(all[2].kind, CRecordingDC::Kind::Polyline);
    // The third line is lines[2] in the filtered list but all[3] here, because the polyline was
    // drawn before it.
    EXPECT_EQ(all[3].kind, CRecordingDC::Kind::Line);
    EXPECT_EQ(all[6].kind, CRecordingDC::Kind::Text);

    dc.Clear();
    EXPECT_TRUE(dc.GetPrimitives().empty());
    EXPECT_EQ(dc.GetState().pen, kBluePen);  // clearing keeps the state
}

TEST(RecordingDC, PolylineOfFewerThanTwoPointsDrawsNothing)
{
    CRecordingDC dc;
    const CPoint one[] = {{1, 1}};
    dc.Polyline(one, 1);
    // The count alone would allow drawing, so the null pointer has to be refused before any point
    // is read.
    dc.Polyline(nullptr, 3);
    EXPECT_TRUE(dc.GetPrimitives().empty());
}

TEST(RecordingDC, StartsWithTheStateOfAFreshDeviceContextAndAHugeClipBox)
{
    CRecordingDC dc;
    const CDCState& s = dc.GetState();
    EXPECT_EQ(s.pen, (LOGPEN{PS_SOLID, 0, RGB(0, 0, 0)}));
    EXPECT_EQ(s.brush, (LOGBRUSH{BS_SOLID, RGB(255, 255, 255)}));
    EXPECT_EQ(s.crText, RGB(0, 0, 0));
    EXPECT_EQ(s.nBkMode, OPAQUE);
    EXPECT_EQ(s.nTextAlign, TA_LEFT | TA_TOP);
    EXPECT_EQ(s.nRop2, R2_COPYPEN);
    EXPECT_EQ(dc.GetViewportOrg(), (CPoint{0, 0}));
    EXPECT_FALSE(dc.IsPrinting());

    // Drawing code culls against the clip box: by default nothing of a long record is culled.
    const CRect clip = dc.GetClipBox();
    EXPECT_LE(clip.left, -100'000'000);
    EXPECT_GE(clip.right, 100'000'000);
    EXPECT_GE(clip.top, 100'000'000);
    EXPECT_LE(clip.bottom, -100'000'000);
    // The bounds are at least 200,000,000 apart. Width and height must still fit their integer
    // type, as a wrapped difference could show up with the wrong sign. The height is negative
    // because top lies above bottom on an upward y axis.
    EXPECT_GT(clip.Width(), 0);
    EXPECT_LT(clip.Height(), 0);

    dc.SetClipBox(CRect{0, 0, 1000, -500});
    dc.SetPrinting(true);
    // The two values differ so that mixed-up axes would be noticed.
    dc.SetLogicalDpi(1200, 600);
    EXPECT_EQ(dc.GetClipBox(), (CRect{0, 0, 1000, -500}));
    EXPECT_TRUE(dc.IsPrinting());
    EXPECT_EQ(dc.GetLogicalDpiX(), 1200);
    EXPECT_EQ(dc.GetLogicalDpiY(), 600);
}

TEST(RecordingDC, SettersReturnWhatWasInEffect)
{
    CRecordingDC dc;
    // Each setter is called twice: the first call must return the initial value, the second the
    // value that the first call set. A setter that always returned the default would fail on the
    // second.
    EXPECT_EQ(dc.SelectPen(kRedPen), LOGPEN{});
    EXPECT_EQ(dc.SelectPen(kBluePen), kRedPen);
    EXPECT_EQ(dc.SelectBrush(kGreyBrush), LOGBRUSH{});
    EXPECT_EQ(dc.SelectBrush(LOGBRUSH{}), kGreyBrush);
    EXPECT_EQ(dc.SelectFont(Font(33, "A")), LOGFONT{});
    EXPECT_EQ(dc.SelectFont(Font(50, "B")), Font(33, "A"));
    EXPECT_EQ(dc.SetTextColor(RGB(9, 9, 9)), RGB(0, 0, 0));
    EXPECT_EQ(dc.SetTextColor(RGB(0, 0, 0)), RGB(9, 9, 9));
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
    EXPECT_EQ(dc.SetTextAlign(TA_CENTER | TA_BASELINE), TA_LEFT | TA_TOP);
    EXPECT_EQ(dc.SetTextAlign(TA_LEFT), TA_CENTER | TA_BASELINE);
    EXPECT_EQ(dc.SetROP2(R2_NOTXORPEN), R2_COPYPEN);
    EXPECT_EQ(dc.SetROP2(R2_COPYPEN), R2_NOTXORPEN);
    EXPECT_EQ(dc.SetViewportOrg(3, 4), (CPoint{0, 0}));
    EXPECT_EQ(dc.SetViewportOrg(0, 0), (CPoint{3, 4}));
}

// Three levels of saved state, each with every field different.
class RecordingDCSaveStack : public ::testing::Test {
protected:
    // Fields with two possible values alternate between odd and even n, and the numeric ones grow
    // with n. Level 1 has pen width 1, a null brush, font height 31 and origin (10, -10); level 2
    // has width 2, a solid brush, height 32 and (20, -20). Levels 1 and 3 share the alternating
    // values and are told apart by the numeric ones.
    static CDCState Level(int n)
    {
        CDCState s;
        s.pen = LOGPEN{PS_SOLID, n, RGB(n, 0, 0)};
        s.brush = LOGBRUSH{n % 2 == 0 ? BS_SOLID : BS_NULL, RGB(0, n, 0)};
        s.font = Font(30 + n, n % 2 == 0 ? "굴림" : "Sans", n % 2 == 0 ? 400 : 700);
        s.crText = RGB(0, 0, n);
        s.nBkMode = n % 2 == 0 ? OPAQUE : TRANSPARENT;
        s.nTextAlign = n % 2 == 0 ? (TA_LEFT | TA_TOP) : (TA_RIGHT | TA_BOTTOM);
        s.nRop2 = n % 2 == 0 ? R2_COPYPEN : R2_NOTXORPEN;
        s.ptViewportOrg = CPoint{10 * n, -10 * n};
        return s;
    }
    // Goes through the public setters, one for each field that Level fills. A field added to Level
    // needs its setter here too, or the comparisons of GetState() with Level(n) fail.
    void Apply(const CDCState& s)
    {
        dc.SelectPen(s.pen);
        dc.SelectBrush(s.brush);
        dc.SelectFont(s.font);
        dc.SetTextColor(s.crText);
        dc.SetBkMode(s.nBkMode);
        dc.SetTextAlign(s.nTextAlign);
        dc.SetROP2(s.nRop2);
        dc.SetViewportOrg(s.ptViewportOrg.x, s.ptViewportOrg.y);
    }
    void SetUp() override
    {
        for (int n = 1; n <= 3; ++n) {
            Apply(Level(n));
            ids[n] = dc.SaveDC();
        }
        // Level 4 is current but not saved, so a successful restore of any saved level changes the
        // state, and a refused one can be recognised by level 4 still being there.
        Apply(Level(4));
    }

    CRecordingDC dc;
    // Indexed by level number; slot 0 is not used.
    int ids[4] = {};
};

TEST_F(RecordingDCSaveStack, RestoresEveryFieldOfTheChosenLevelAndDropsTheLaterOnes)
{
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[3], 3);
    EXPECT_TRUE(dc.RestoreDC(ids[2]));
    EXPECT_EQ(dc.GetState(), Level(2));
    // Restoring level 2 removes levels 2 and 3 together, so the count goes from 3 to 1.
    EXPECT_EQ(dc.GetSavedCount(), 1);
    EXPECT_FALSE(dc.RestoreDC(ids[3]));  // dropped with level 2
    EXPECT_FALSE(dc.RestoreDC(ids[2]));  // restoring consumes the level
    EXPECT_EQ(dc.GetState(), Level(2));
    EXPECT_TRUE(dc.RestoreDC(ids[1]));
    EXPECT_EQ(dc.GetState(), Level(1));
    EXPECT_EQ(dc.GetSavedCount(), 0);
}

TEST_F(RecordingDCSaveStack, NegativeIdsCountBackFromTheLastSaved)
{
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.GetState(), Level(3));
    // The first restore used up level 3, leaving levels 1 and 2. Counted from that shorter stack,
    // -2 means level 1, and restoring it empties the stack, so the next -1 has nothing to refer
    // to.
    EXPECT_TRUE(dc.RestoreDC(-2));
    EXPECT_EQ(dc.GetState(), Level(1));
    EXPECT_FALSE(dc.RestoreDC(-1));
}

TEST_F(RecordingDCSaveStack, UnknownIdsChangeNothing)
{
    // With three saved levels the valid ids are 1 to 3 and -1 to -3. The values 0, 4 and -4 lie
    // directly beside those ranges, the others far outside.
    for (int id : {0, 4, 99, -4, -100}) {
        EXPECT_FALSE(dc.RestoreDC(id)) << id;
        EXPECT_EQ(dc.GetState(), Level(4)) << id;
        EXPECT_EQ(dc.GetSavedCount(), 3) << id;
    }
}

TEST(DCSelect, GuardsSelectForTheirScopeAndPutThePreviousBack)
{
    CRecordingDC dc;
    dc.SelectPen(kBluePen);
    const LOGFONT outerFont = Font(33, "굴림");
    dc.SelectFont(outerFont);
    {
        CPenSelect pen(dc, kRedPen);
        CBrushSelect brush(dc, kGreyBrush);
        CFontSelect font(dc, Font(50, "굴림", 700));
        EXPECT_EQ(pen.GetPrevious(), kBluePen);
        dc.Rectangle(CRect{0, 0, 10, -10});
        {
            CDCSelect inner(dc, LOGPEN{PS_NULL, 0, 0});  // the kind follows from the argument
            dc.LineTo(5, 5);
        }
        // Drawn after the inner guard has ended, so this text must be recorded with the red pen of
        // the outer guard and not with the null pen.
        dc.TextOut(0, 0, "x");
    }
    EXPECT_EQ(dc.GetState().pen, kBluePen);
    EXPECT_EQ(dc.GetState().brush, LOGBRUSH{});
    EXPECT_EQ(dc.GetState().font, outerFont);

    ASSERT_EQ(dc.GetPrimitives().size(), 3u);
    EXPECT_EQ(dc.Rectangles()[0].state.pen, kRedPen);
    EXPECT_EQ(dc.Rectangles()[0].state.brush, kGreyBrush);
    EXPECT_EQ(dc.Lines()[0].state.pen.lopnStyle, PS_NULL);
    EXPECT_EQ(dc.Texts()[0].state.pen, kRedPen);
    EXPECT_EQ(dc.Texts()[0].state.font, Font(50, "굴림", 700));
}

TEST(DCSelect, AnExceptionThroughTheScopeStillRestores)
{
    CRecordingDC dc;
    try {
        CPenSelect pen(dc, kRedPen);
        CFontSelect font(dc, Font(33, "굴림"));
        // Unwinding destroys the font guard and then the pen guard before the handler is entered,
        // so the state is already restored when it is compared below.
        throw std::runtime_error("drawing failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(dc.GetState(), CDCState{});
}
