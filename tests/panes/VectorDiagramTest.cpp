// The vector view's geometry: arrow tips, lengths scaled per group, diagram places and scroll sizes.
#include "panes/VectorDiagram.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/VectorArrow.h"
#include "panes/VectorDiagrams.h"
#include "record/ComtradeAssay.h"
#include "support/ConfigText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the geometry of the vector view from the single arrow up to the whole set of diagrams.
// Arrows and single diagrams are set up by hand; the views are built from small configuration
// texts, loaded into a record whose channels are given fundamentals directly, so no sample data is
// needed. BuildDiagrams makes a diagram for each group that gets one and takes over the channel
// values present at that moment. ScaleVectors has to be called to show later values. Tips, axis
// labels and the name point are offsets from the diagram's centre, with y growing downwards.
struct Channel {
    const char* name;
    const char* unit;
};

// A revision 1991 configuration of the given analog channels and one status channel.
std::string ConfigWith(const std::vector<Channel>& analog)
{
    // The total in the second line includes the status channel: two analog channels give
    // "3,2A,1D".
    std::vector<std::string> lines = {"S,D",
                                      std::to_string(analog.size() + 1) + "," + std::to_string(analog.size()) + "A,1D"};
    int n = 1;
    // Each channel is given phase A whatever its name, and a factor of 1 with offset 0. Only name
    // and unit differ, so these alone decide the group a channel falls into.
    for (const Channel& c : analog)
        lines.push_back(std::to_string(n++) + "," + c.name + ",A,," + c.unit + ",1,0,0,-100,100");
    // Status channels are numbered from 1 again, independently of the analog ones.
    lines.push_back("1,TRIP,,,0");
    for (const char* tail : {"60", "1", "1200,10", "01/01/2000,00:00:00", "01/01/2000,00:00:00", "ASCII"})
        lines.push_back(tail);
    return JoinLines(lines);
}

// Gives every analog channel of the record, in group order, its fundamental from the lists.
void SetFundamentals(CComtradeAssay& record, const std::vector<double>& mags, const std::vector<double>& phases)
{
    // The index runs on across the groups, so the lists must hold a value for each analog channel,
    // including those of groups that get no diagram.
    size_t i = 0;
    record.ForEachObject(EGroupFilter::Analog, [&](CObjGroup&, CObj& object) {
        auto& channel = dynamic_cast<CAnalogObj&>(object);
        // This ASSERT leaves only the lambda, not the test. It catches lists that are too short;
        // the check after the loop catches lists that are too long.
        ASSERT_LT(i, mags.size()) << channel.GetName();
        CCursorValue value;
        value.m_dFundMag = mags[i];
        value.m_dFundPhase = phases[i];
        channel.SetCursorValue(1, value);
        ++i;
    });
    ASSERT_EQ(i, mags.size());
}

// The kinds in the order of the groups, which decides where the diagrams stand.
std::vector<int> Kinds(const CComtradeAssay& record)
{
    std::vector<int> kinds;
    for (const CObjGroup* group : record.Groups())
        kinds.push_back(group->m_nKind);
    return kinds;
}

}  // namespace

TEST(VectorArrow, TipTurnsCounterClockwiseFromTheRightAndTruncatesTowardsZero)
{
    // The tip is (length * cos, -length * sin), each part cut towards zero: 150 at 45 degrees
    // gives 106.07 and so {106, -106}. At 359.9 degrees and length 10000 the parts are 9999.98 and
    // 17.45, giving {9999, 17}. An angle that is not a finite number gives no tip at all, {0, 0}.
    const struct Case {
        double angle;
        int length;
        // Relative to the arrow's origin: the arrows below start at {200, 200}, yet the tip for 0
        // degrees is {150, 0}.
        CPoint tip;
    } cases[] = {
        {0, 150, {150, 0}},
        {90, 150, {0, -150}},  // straight up: y grows downwards
        {180, 150, {-150, 0}},
        {270, 150, {0, 150}},  // straight down
        {45, 150, {106, -106}},
        {135, 150, {-106, -106}},  // -106.07 truncates to -106, not -107
        {225, 150, {-106, 106}},
        {315, 150, {106, 106}},
        {359.9, 150, {149, 0}},
        {359.9, 10000, {9999, 17}},  // just below the right-hand axis
        {0.1, 10000, {9999, -17}},   // just above it
        {90, 0, {0, 0}},
        {-90, 150, {0, 150}},
        {std::nan(""), 150, {0, 0}},
        {HUGE_VAL, 150, {0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVectorArrow::PolarToPoint(c.length, c.angle), c.tip) << c.angle << " deg, length " << c.length;
        CVectorArrow arrow;
        arrow.Init("IA", kKindCurrent, 0xFF102030, CVectorArrow::kPenWidth, {200, 200}, 150);
        // SetVector replaces the length given to Init. The length is kept as passed even where the
        // angle isn't finite and the tip collapses to the origin.
        arrow.SetVector(c.angle, c.length);
        EXPECT_EQ(arrow.GetTip(), c.tip) << c.angle;
        EXPECT_EQ(arrow.GetLength(), c.length);
    }
}

TEST(VectorArrow, InitKeepsWhatTheWidgetDrawsWith)
{
    CVectorArrow arrow;
    // RGB puts red into the lowest byte, while the arrow's colour has it above green and blue.
    // OpaqueArgb therefore swaps red and blue and sets the alpha byte to FF, so 0x12, 0x34, 0x56
    // become 0xFF123456.
    arrow.Init("VA-1", kKindVoltage, CVectorArrow::OpaqueArgb(RGB(0x12, 0x34, 0x56)), 3, {550, 200}, 150);
    EXPECT_EQ(arrow.GetLabel(), "VA-1");
    EXPECT_EQ(arrow.GetKind(), kKindVoltage);
    EXPECT_EQ(arrow.GetArrowColor(), 0xFF123456u);
    EXPECT_EQ(arrow.GetWidth(), 3);
    EXPECT_EQ(arrow.GetOrigin(), (CPoint{550, 200}));
    EXPECT_EQ(arrow.GetLength(), 150);
    // Pure red and pure blue would come out exchanged if the bytes were not swapped.
    EXPECT_EQ(CVectorArrow::OpaqueArgb(RGB(255, 0, 0)), 0xFFFF0000u);
    EXPECT_EQ(CVectorArrow::OpaqueArgb(RGB(0, 0, 255)), 0xFF0000FFu);
    // The angle stays when only the length changes, and the tip follows both.
    arrow.SetAngle(90);
    EXPECT_EQ(arrow.GetTip(), (CPoint{0, -150}));
    arrow.SetVector(arrow.GetAngle(), 20);
    EXPECT_EQ(arrow.GetTip(), (CPoint{0, -20}));
}

TEST(VectorDiagram, LengthsAreMagnitudeOverLargestTimesRadiusTruncated)
{
    // The length is magnitude / largest * radius, cut to an integer: 3 / 7 * 150 is 64.28 and
    // gives 64. The order of the operations shows with 11 and 15: dividing first ends just below
    // 110 and gives 109, multiplying first would give 110. A magnitude that is negative or not a
    // number counts as 0 and doesn't disturb the largest, and if all are 0 the lengths are 0 too.
    const struct Case {
        const char* what;
        std::vector<double> mags;
        std::vector<int> lengths;
    } cases[] = {
        {"100, 50, 0", {100, 50, 0}, {150, 75, 0}},
        {"all zero", {0, 0, 0}, {0, 0, 0}},
        {"one channel", {0.004}, {150}},
        {"divided before multiplied", {11, 15}, {109, 150}},
        {"truncated", {3, 7}, {64, 150}},
        {"not a number", {std::nan(""), 2, 1}, {0, 150, 75}},
        {"negative", {-5, 10}, {0, 150}},
        {"missing magnitude", {40}, {150, 0}},
    };
    for (const Case& c : cases) {
        CVectorDiagram diagram;
        diagram.Init({200, 200}, 150, "V", CVectorDiagram::kLabelColour, 1, CVectorDiagram::kBackColour);
        // The arrows are counted by the expected lengths, not by the magnitudes, so that the last
        // case has two arrows and only one magnitude. At 90 degrees the whole length appears in y,
        // which makes each tip easy to predict.
        for (size_t i = 0; i < c.lengths.size(); ++i)
            diagram.AddVector("ch" + std::to_string(i), kKindVoltage, 0xFF000000, 3).SetAngle(90);
        // Arrows have a length from the start, so HasLengths tells whether the diagram was scaled,
        // not whether its arrows are longer than 0.
        EXPECT_FALSE(diagram.HasLengths()) << c.what;
        EXPECT_EQ(diagram.GetAt(0).GetLength(), 150) << c.what << ": an arrow starts with the radius";
        diagram.ScaleLengths(c.mags);
        EXPECT_TRUE(diagram.HasLengths()) << c.what;
        EXPECT_EQ(diagram.GetLengths(), c.lengths) << c.what;
        for (int i = 0; i < diagram.GetCount(); ++i) {
            EXPECT_EQ(diagram.GetAt(i).GetLength(), c.lengths[i]) << c.what;
            EXPECT_EQ(diagram.GetAt(i).GetTip(), (CPoint{0, -c.lengths[i]})) << c.what << ": arrow " << i;
        }
    }
}

TEST(VectorDiagram, LabelsAndNameStandAtTheirOffsetsFromTheCentre)
{
    // The centre lies off the origin so that a label or name point given in absolute coordinates
    // would show.
    CVectorDiagram diagram;
    diagram.Init({550, 200}, 150, "Current", CVectorDiagram::kLabelColour, CVectorDiagram::kAxisWidth,
                 CVectorDiagram::kBackColour);
    const auto labels = diagram.GetAxisLabels();
    // The offsets keep the labels beside the axis ends at radius 150: "90" is at -150 + 2 and
    // "270" at 150 - 17 in y. The name starts at the left edge, 30 above the circle's top.
    const struct {
        const char* text;
        CPoint pt;
    } expected[] = {{"0", {127, 2}}, {"90", {2, -148}}, {"180", {-148, 2}}, {"270", {2, 133}}};
    // The loop runs over the labels the diagram returns, so the expected list needs an entry for
    // each of them.
    for (size_t i = 0; i < labels.size(); ++i) {
        EXPECT_STREQ(labels[i].m_pszText, expected[i].text);
        EXPECT_EQ(labels[i].m_pt, expected[i].pt) << expected[i].text;
    }
    EXPECT_EQ(diagram.GetNamePoint(), (CPoint{-150, -180}));
    EXPECT_EQ(diagram.GetName(), "Current");
    EXPECT_EQ(diagram.GetCentre(), (CPoint{550, 200}));
    EXPECT_EQ(diagram.GetLabelColor(), 0xFF000000u);
    EXPECT_EQ(diagram.GetBackColor(), 0xFFFFFFFFu);
    EXPECT_EQ(diagram.GetAxisWidth(), 1);
    EXPECT_EQ(CVectorDiagram::kAxisColour, 0xC4206080u);
    // The arrows erase themselves in the diagram's background.
    EXPECT_EQ(diagram.AddVector("IA", kKindCurrent, 0xFF00FF00, 3).GetEraseColor(), 0xFFFFFFFFu);
    // One arrow was added just above, so 1 is the first index out of range.
    EXPECT_THROW(diagram.GetAt(1), CInvalidArgException);
}

// Diagrams stand at their group's position in the whole list; groups without one leave a gap.
TEST(VectorDiagrams, PlacesFollowEveryGroupsPosition)
{
    // The trigger group at index 0 takes no place. The group at index i has its centre at x = 200
    // + 350 * (i - 1), so a current group at index 3 stands at 900 even though the frequency group
    // before it gets no diagram. The scroll width is the last centre plus the radius of 150 and a
    // margin of 50, here 1100, and without any diagram the size is 100 by 100.
    const struct Case {
        const char* what;
        std::vector<Channel> channels;
        std::vector<int> kinds;  // of the record's groups, to make sure of the case
        std::vector<std::string> names;
        std::vector<int> centresX;
        CVectorDiagrams::CExtent scroll;
    } cases[] = {
        {"voltage, current",
         {{"VA", "kV"}, {"IA", "A"}},
         {kKindTrigger, kKindVoltage, kKindCurrent, kKindDigital},
         {"Voltage", "Current"},
         {200, 550},
         {750, 400}},
        {"frequency between",
         {{"VA", "kV"}, {"VB", "kV"}, {"FREQ", "Hz"}, {"IA", "A"}},
         {kKindTrigger, kKindVoltage, kKindFrequency, kKindCurrent, kKindDigital},
         {"Voltage", "Current"},
         {200, 900},
         {1100, 400}},  // 2 * 350 + 50 would end inside the current diagram
        {"other, frequency, voltage, current",
         {{"P-1", "pu"}, {"F-1", "Hz"}, {"VA-1", "kV"}, {"IA-1", "A"}},
         {kKindTrigger, kKindOther, kKindFrequency, kKindVoltage, kKindCurrent, kKindDigital},
         {"P", "VA(Voltage)", "IA(Current)"},
         {200, 900, 1250},
         {1450, 400}},
        {"frequency only", {{"FREQ", "Hz"}}, {kKindTrigger, kKindFrequency, kKindDigital}, {}, {}, {100, 100}},
    };
    for (const Case& c : cases) {
        CComtradeAssay record;
        ASSERT_EQ(LoadConfigText(record, ConfigWith(c.channels)), 0) << c.what;
        // The places depend on how the record sorts its channels into groups, so a case whose
        // groups came out differently is stopped here instead of failing on coordinates.
        ASSERT_EQ(Kinds(record), c.kinds) << c.what;
        CVectorDiagrams view;
        view.BuildDiagrams(record);
        ASSERT_EQ(view.GetCount(), static_cast<int>(c.names.size())) << c.what;
        for (int i = 0; i < view.GetCount(); ++i) {
            EXPECT_EQ(view.GetAt(i).GetName(), c.names[i]) << c.what;
            EXPECT_EQ(view.GetAt(i).GetCentre(), (CPoint{c.centresX[i], 200})) << c.what;
            EXPECT_EQ(view.GetAt(i).GetRadius(), 150) << c.what;
        }
        EXPECT_EQ(view.GetScrollSize(), c.scroll) << c.what;
        // Built again, nothing doubles.
        view.BuildDiagrams(record);
        EXPECT_EQ(view.GetCount(), static_cast<int>(c.names.size())) << c.what;
    }
    // A record that was never loaded gives an empty view, with the same scroll size as one that
    // has only a frequency group.
    CComtradeAssay empty;
    CVectorDiagrams view;
    view.BuildDiagrams(empty);
    EXPECT_TRUE(view.IsEmpty());
    EXPECT_EQ(view.GetScrollSize(), (CVectorDiagrams::CExtent{100, 100}));
    EXPECT_THROW(view.GetAt(0), CInvalidArgException);
}

TEST(VectorDiagrams, ArrowsFollowTheirOwnGroupsChannels)
{
    CComtradeAssay record;
    ASSERT_EQ(
        LoadConfigText(
            record, ConfigWith({{"VA", "kV"}, {"VB", "kV"}, {"VC", "kV"}, {"FREQ", "Hz"}, {"IA", "A"}, {"IB", "A"}})),
        0);
    ASSERT_EQ(Kinds(record),
              (std::vector<int>{kKindTrigger, kKindVoltage, kKindFrequency, kKindCurrent, kKindDigital}));
    // The currents are far smaller than the voltages; each group still has its own full-radius arrow.
    SetFundamentals(record, {100, 50, 0, 60, 5, 10}, {0, 90, 270, 0, 180, 359.9});
    CVectorDiagrams view;
    view.BuildDiagrams(record);
    ASSERT_EQ(view.GetCount(), 2);

    const struct Expected {
        const char* label;
        int type;
        int length;
        CPoint tip;
    } voltage[] = {{"VA", kKindVoltage, 150, {150, 0}},
                   {"VB", kKindVoltage, 75, {0, -75}},
                   {"VC", kKindVoltage, 0, {0, 0}}},
      current[] = {{"IA", kKindCurrent, 75, {-75, 0}}, {"IB", kKindCurrent, 150, {149, 0}}};
    // Groups 1 and 3 are the voltages and currents in the list checked above; 0 is the trigger and
    // 2 the frequency group.
    const struct {
        const Expected* arrows;
        int count;
        const CObjGroup* group;
    } diagrams[] = {{voltage, 3, record.Groups().GetAt(1)}, {current, 2, record.Groups().GetAt(3)}};
    for (int d = 0; d < 2; ++d) {
        const CVectorDiagram& diagram = view.GetAt(d);
        ASSERT_EQ(diagram.GetCount(), diagrams[d].count);
        EXPECT_TRUE(diagram.HasLengths());
        for (int i = 0; i < diagram.GetCount(); ++i) {
            const CVectorArrow& arrow = diagram.GetAt(i);
            const Expected& e = diagrams[d].arrows[i];
            // Arrow i belongs to object i of its own group, so the label and colour must come from
            // that channel and not from one at the same place in the whole record.
            const CObj* channel = diagrams[d].group->m_lstObjects.GetAt(i);
            EXPECT_EQ(arrow.GetLabel(), e.label);
            EXPECT_EQ(arrow.GetKind(), e.type) << e.label;
            EXPECT_EQ(arrow.GetLength(), e.length) << e.label;
            EXPECT_EQ(arrow.GetTip(), e.tip) << e.label;
            EXPECT_EQ(arrow.GetWidth(), 3) << e.label;
            EXPECT_EQ(arrow.GetArrowColor(), CVectorArrow::OpaqueArgb(channel->GetColor())) << e.label;
            EXPECT_EQ(arrow.GetOrigin(), diagram.GetCentre()) << e.label;
        }
    }

    // A new evaluation of the channels shows only after the next scaling.
    SetFundamentals(record, {0, 0, 0, 60, 2, 1}, {0, 0, 0, 0, 90, 270});
    // Still 5 / 10 * 150 from the values of the first evaluation.
    EXPECT_EQ(view.GetAt(1).GetAt(0).GetLength(), 75);
    // Scaling takes over the angles along with the lengths: IA turns from 180 to 90 degrees and,
    // now the larger current, goes from 75 to 150. The voltages are all 0 and lose their arrows
    // without affecting the currents.
    view.ScaleVectors(record);
    EXPECT_EQ(view.GetAt(0).GetLengths(), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(view.GetAt(1).GetLengths(), (std::vector<int>{150, 75}));
    EXPECT_EQ(view.GetAt(1).GetAt(0).GetTip(), (CPoint{0, -150}));
    EXPECT_EQ(view.GetAt(1).GetAt(1).GetTip(), (CPoint{0, 75}));
}
