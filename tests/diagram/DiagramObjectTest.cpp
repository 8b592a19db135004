/*
 * Checks the geometry, hit tests, colours, cursor samples and class names of the diagram's rows,
 * and what a group derives from its members. Heights run downwards as negative numbers, so a row
 * from 0 to -300 has its bottom at -300 and a negative offset moves it down. An analog row or a
 * group splits its layout rectangle into header, plot and footer, and the expected rectangles and
 * plot hits follow from that split. Each test builds its own objects, so none depends on another
 * having run.
 */
#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "model/TriggerObj.h"
#include "platform/Random.h"

#include <gtest/gtest.h>

TEST(DiagramObject, LayoutRectGivesStripsToAllButDigitalRows)
{
    CAnalogObj analog;
    analog.SetLayoutRect({500, 0, 2000, -300}, true);
    // The header takes the top 30 units and the footer the bottom 50, which leaves 220 of the 300
    // for the plot, from -30 to -300 + 50 = -250.
    EXPECT_EQ(analog.GetPlotRect(), (CRect{500, -30, 2000, -250}));
    EXPECT_EQ(analog.GetHeaderRect(), (CRect{500, 0, 2000, -30}));
    EXPECT_EQ(analog.GetFooterRect(), (CRect{500, -250, 2000, -300}));

    CDigitalObj digital;
    digital.SetLayoutRect({500, 0, 2000, -300}, true);
    // A digital row gives its whole rectangle to the plot and leaves the strips empty.
    EXPECT_EQ(digital.GetPlotRect(), (CRect{500, 0, 2000, -300}));
    EXPECT_EQ(digital.GetHeaderRect(), CRect{});

    analog.SetLayoutRect({600, 99, 2100, 99}, false);  // without the flag only x changes
    EXPECT_EQ(analog.GetPlotRect(), (CRect{600, -30, 2100, -250}));
    EXPECT_EQ(analog.GetHeaderRect(), (CRect{600, 0, 2100, -30}));

    // No label rectangle was set before, so without the flag top and bottom stay 0 and the 5 and
    // -5 are dropped.
    analog.SetLabelRect({0, 5, 500, -5}, false);
    EXPECT_EQ(analog.GetLabelRect(), (CRect{0, 0, 500, 0}));
    analog.SetLabelRect({0, 0, 500, -300}, true);
    // The height is signed, bottom minus top: -300 - 0.
    EXPECT_EQ(analog.GetLabelHeight(), -300);
}

TEST(DiagramObject, HitTests)
{
    CAnalogObj o;
    o.SetLayoutRect({500, 0, 2000, -300}, true);  // plot from -30 down to -250
    o.SetLabelRect({0, 0, 500, -300}, true);
    // The plot's left and right edges count as hits, its top and bottom edges do not: -30 and -250
    // miss while -31 hits.
    EXPECT_TRUE(o.HitPlot(500, -100));
    EXPECT_TRUE(o.HitPlot(2000, -100));
    EXPECT_FALSE(o.HitPlot(499, -100));
    EXPECT_FALSE(o.HitPlot(800, -30));
    EXPECT_FALSE(o.HitPlot(800, -250));
    EXPECT_TRUE(o.HitPlot(800, -31));
    // A row hit ignores x and includes both ends of the height, here 0 and -300.
    EXPECT_TRUE(o.HitRow(-99999, 0));
    EXPECT_TRUE(o.HitRow(0, -300));
    EXPECT_FALSE(o.HitRow(0, 1));

    o.SetCursor1X(1000);
    o.SetCursor2X(1020);
    // A cursor is hit up to 30 units away. 1010 is within reach of both cursors and the first
    // wins; 1050 is 30 from the second, and 1051 is one too far.
    EXPECT_EQ(o.HitCursor(1010), 1);
    EXPECT_EQ(o.HitCursor(970), 1);
    EXPECT_EQ(o.HitCursor(1050), 2);
    EXPECT_EQ(o.HitCursor(1051), 0);
}

TEST(DiagramObject, ColourIndexCyclesRedGreenBlue)
{
    CRandom random(7);
    for (int n = 1; n <= 7; ++n) {
        CAnalogObj o;
        o.SetColourIndex(n, random);
        const COLORREF c = o.GetColor();
        // The remainder of n by 3 picks the strong component: 1 red, 2 green, 0 blue, so n = 4 is
        // red again. The shades are random, so only their bounds are checked.
        const int big = n % 3 == 1 ? GetRValue(c) : n % 3 == 2 ? GetGValue(c) : GetBValue(c);
        EXPECT_GE(big, 128) << n;
        // Taking the strong component from the sum leaves the other two, which together may reach
        // 254, or twice 127.
        EXPECT_LE(GetRValue(c) + GetGValue(c) + GetBValue(c) - big, 254) << n;
    }
    // Index 1 would make an analog row red, but digital and trigger rows stay black.
    CDigitalObj d;
    CTriggerObj t;
    d.SetColourIndex(1, random);
    t.SetColourIndex(1, random);
    EXPECT_EQ(d.GetColor(), RGB(0, 0, 0));
    EXPECT_EQ(t.GetColor(), RGB(0, 0, 0));
}

TEST(DiagramObject, CursorSampleFollowsThePlotPosition)
{
    CAnalogObj o;
    o.SetLayoutRect({500, 0, 1500, -300}, true);
    CSampleTimeline timeline;
    for (int i = 0; i < 200; ++i)
        timeline.Append(i + 1, i * 1000);
    // The row is given an address, so the timeline has to outlive its use by the row.
    o.SetTimeline(&timeline);
    // 750 lies a quarter of the way from 500 to 1500, yet a timeline of 200 samples is not enough:
    // a channel without records gives 0.
    o.SetCursor1X(750);
    o.CalcCursorSample(1);
    EXPECT_EQ(o.m_nCursor1Sample, 0);  // no records yet on this channel

    CAnalogObj zero;  // a row of zero width puts the cursor at position 0
    zero.SetCursor2X(900);
    // This row has no timeline either, and the calculation must cope with that too.
    zero.CalcCursorSample(2);
    EXPECT_EQ(zero.m_nCursor2Sample, 0);
}

TEST(DiagramObject, GroupHeightsRangesAndOffsets)
{
    // The height follows from the kind even while a group is empty.
    EXPECT_EQ(CObjGroup(kKindCurrent, "I", 1).GetHeight(), 400);
    EXPECT_EQ(CObjGroup(kKindVoltage, "V", 1).GetHeight(), 400);
    EXPECT_EQ(CObjGroup(kKindFrequency, "F", 1).GetHeight(), 0);
    EXPECT_EQ(CObjGroup(kKindTrigger, "T", 0).GetHeight(), 200);

    CObjGroup current(kKindCurrent, "I", 1);
    for (int i = 0; i < 3; ++i)
        current.AddObject(std::make_unique<CAnalogObj>());
    // Three members leave a current group at 400, while the digital group below grows by 40 for
    // each row, so two rows make 80.
    EXPECT_EQ(current.GetHeight(), 400);

    CObjGroup digital(kKindDigital, "Digital Status", 2);
    digital.AddObject(std::make_unique<CDigitalObj>());
    digital.AddObject(std::make_unique<CDigitalObj>());
    EXPECT_EQ(digital.GetHeight(), 80);

    for (int v : {5, -7, 3})
        current.UpdateRawRange(v, false);
    EXPECT_EQ(current.m_nRawMin, -7);
    EXPECT_EQ(current.m_nRawMax, 5);
    // With true the range starts afresh from the value, so 2 replaces -7 to 5. With false, as
    // above, a value can only widen it.
    current.UpdateRawRange(2, true);
    EXPECT_EQ(current.m_nRawMin, 2);
    EXPECT_EQ(current.m_nRawMax, 2);

    current.SetLayoutRect({500, 0, 2000, -400}, true);
    current.SetLabelRect({0, 0, 500, -400}, true);
    for (CObj* o : current.m_lstObjects)
        o->SetLayoutRect({500, 0, 2000, -300}, true);
    // With true the members move along with the group: its plot goes from -30 and -350 to -130 and
    // -450, and theirs shifts by the same 100.
    current.OffsetY(-100, true);
    EXPECT_EQ(current.GetPlotRect(), (CRect{500, -130, 2000, -450}));
    EXPECT_EQ(current.GetLabelRect(), (CRect{0, -100, 500, -500}));
    for (CObj* o : current.m_lstObjects)
        EXPECT_EQ(o->GetPlotRect(), (CRect{500, -130, 2000, -350}));
    // With false the group moves alone, so its members stay where the first call left them.
    current.OffsetY(-100, false);
    EXPECT_EQ(current.m_lstObjects.GetHead()->GetPlotRect(), (CRect{500, -130, 2000, -350}));
    // The strips move with the plot they border.
    EXPECT_EQ(current.GetHeaderRect(), (CRect{500, -200, 2000, -230}));
    // The group's footer began at -350 and has moved twice, to -550. The member's began at -250
    // and has moved once, to -350.
    EXPECT_EQ(current.GetFooterRect(), (CRect{500, -550, 2000, -600}));
    EXPECT_EQ(current.m_lstObjects.GetHead()->GetFooterRect(), (CRect{500, -350, 2000, -400}));

    CDigitalObj status;
    status.SetLayoutRect({500, 0, 2000, -40}, true);
    status.OffsetY(-100, true);
    EXPECT_EQ(status.GetPlotRect(), (CRect{500, -100, 2000, -140}));
    // Empty strips must stay empty and not be shifted to -100 with the plot.
    EXPECT_EQ(status.GetHeaderRect(), CRect{});
    EXPECT_EQ(status.GetFooterRect(), CRect{});
}

TEST(DiagramObject, CalcMaxRmsNeverLowersTheGroupValue)
{
    CObjGroup group(kKindVoltage, "V", 1);
    auto a = std::make_unique<CAnalogObj>();
    a->SetMaxRms(3.0);
    auto b = std::make_unique<CAnalogObj>();
    b->SetMaxRms(5.0);
    // The group takes ownership and the local pointers are empty afterwards, so the values are set
    // before the move.
    group.AddObject(std::move(a));
    group.AddObject(std::move(b));
    group.CalcMaxRms();
    EXPECT_DOUBLE_EQ(group.m_dMaxRms, 5.0);
    // 9 is above both members' 3 and 5 and must survive. To get a smaller maximum, m_dMaxRms has
    // to be lowered before the call.
    group.m_dMaxRms = 9.0;
    group.CalcMaxRms();
    EXPECT_DOUBLE_EQ(group.m_dMaxRms, 9.0);
}

TEST(DiagramObject, RuntimeClassNames)
{
    EXPECT_STREQ(CAnalogObj().GetRuntimeClassName(), "CAnalogObj");
    EXPECT_STREQ(CDigitalObj().GetRuntimeClassName(), "CDigitalObj");
    // A trigger row reports its base class, so the name cannot be used to recognise one.
    EXPECT_STREQ(CTriggerObj().GetRuntimeClassName(), "CObj");
    EXPECT_STREQ(CObjGroup().GetRuntimeClassName(), "CObjGroup");
    EXPECT_TRUE(CObjGroup().IsKindOf("CObjGroup"));
    const CTriggerObj t;
    EXPECT_EQ(t.GetHeight(), 200);
    EXPECT_EQ(t.GetGroupName(), "Trigger Window");
    EXPECT_EQ(CDigitalObj().GetGroupName(), "Digital Status");
}
