// The Impedance pane's trajectories and drawing on records of the two-source model, held against the
// model's own loop impedances and line data, which the generator writes beside the record; and the
// phasors-by-set diagrams against the model's phase values.
#include "panes/ImpedanceDiagram.h"
#include "cli/ModelRecord.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "panes/VectorDiagrams.h"
#include "platform/RecordingDC.h"
#include "power/PhaseSetFinder.h"
#include "power/SequenceComponents.h"
#include "record/ComtradeAssay.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <complex>
#include <algorithm>
#include <fstream>
#include <numbers>
#include <string>

using Json = nlohmann::json;
using Phasor = std::complex<double>;

namespace {

// The index that AtCursor, Paint and kLoopColours take for the AG loop; Drawn uses it when a case
// names no other loop.
constexpr int kAG = 0;

// Writes a model record, loads it back and finds its phase sets, so a test has the measured side
// (record, system) and the expected side (answers) together. The constructor checks with EXPECT
// because ASSERT returns from the function, which a constructor does not allow; a failed step is
// therefore reported and the rest still runs. dir is declared first, so it is destroyed after the
// record that was loaded from it.
struct CModel {
    CTempDir dir;
    Json answers;
    CComtradeAssay record;
    CPowerSystem system;

    explicit CModel(const std::string& fault, double place)
    {
        CGenerateSettings settings;
        // 4000 samples a second at 50 Hz make 80 samples per cycle.
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        CFaultModelSettings model;
        model.m_strFault = fault;
        model.m_dPlace = place;
        EXPECT_TRUE(CModelRecord(settings, model).WriteFiles(dir.File("m")));
        std::ifstream in(dir.File("m.json"));
        // With the last argument false a malformed file gives a discarded value instead of an
        // exception.
        answers = Json::parse(in, nullptr, false);
        EXPECT_EQ(record.Load(dir.File("m.cfg")), 0);
        // The sets are found in the loaded record, so this has to follow Load, and the line data
        // is filled into the system that Find returns.
        system = CPhaseSetFinder::Find(record);
        const Json& l = answers["model"]["line"];
        system.FillLine(CLineData(l[0], l[1], l[2], l[3], l[4]));
    }
    int Sample(const char* state) const { return answers[state]["sample"].get<int>(); }
    Phasor ModelLoop(const char* state, const char* loop) const
    {
        // The pair is resistance and reactance, taken as the real and imaginary part.
        const Json& z = answers[state]["loops"][loop];
        return {z[0].get<double>(), z[1].get<double>()};
    }
    Phasor ModelLine() const
    {
        const Json& l = answers["model"]["line"];
        return {l[0].get<double>(), l[1].get<double>()};
    }
    // Cursor 1 in the fault, cursor 2 on the load before it.
    CImpedanceTrace FaultTrace() const
    {
        CImpedanceTrace trace;
        // The three numbers are the bay's index, cursor 1 and cursor 2. Cursor 1 is the later
        // sample here, so the tests also cover cursors in descending order.
        EXPECT_TRUE(trace.Compute(record, system, {0, Sample("fault"), Sample("prefault")}));
        return trace;
    }
};

CPoint Centre(const CRect& rc)
{
    return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

// The line's segment as drawn: from the origin to the line's end.
CRecordingDC::CPrimitive LineSegment(const CRecordingDC& dc)
{
    // Both width and colour must match, as other lines may share one of them. The first match is
    // returned; without one the test is marked as failed and an empty primitive comes back.
    for (const CRecordingDC::CPrimitive& p : dc.Lines())
        if (p.state.pen.lopnWidth == CImpedanceDiagram::kLineWidth && p.state.pen.lopnColor == CImpedanceDiagram::kLine)
            return p;
    ADD_FAILURE() << "no line segment";
    return {};
}

// The chosen loop's square at cursor 1 or 2, by its label beside it.
CPoint CursorMark(const CRecordingDC& dc, int cursor)
{
    // The text alone may not be enough to tell a cursor's label, since another text could read the
    // same. The label is accepted by its place: its x must be exactly 5 units right of a
    // rectangle's right edge, so a square ending at x = 100 has its label at x = 105.
    const std::vector<CRecordingDC::CPrimitive> labels = dc.TextsEqualTo(std::to_string(cursor));
    for (const CRecordingDC::CPrimitive& rect : dc.Rectangles())
        for (const CRecordingDC::CPrimitive& label : labels)
            if (label.points[0].x == rect.rect.right + 5)
                return Centre(rect.rect);
    ADD_FAILURE() << "no mark at cursor " << cursor;
    return {};
}

// The difference is taken without turning y round: the areas used here run from 0 down to -1500,
// so y grows upwards as reactance does, and a drawn angle can be compared directly with an
// impedance's angle.
Phasor AsPhasor(CPoint from, CPoint to)
{
    return {static_cast<double>(to.x - from.x), static_cast<double>(to.y - from.y)};
}

CRecordingDC Drawn(const CImpedanceDiagram& diagram, const CImpedanceTrace& trace, int chosen = kAG)
{
    // A new recording for every call keeps the primitives of an earlier drawing out of the
    // searches above.
    CRecordingDC dc;
    diagram.Paint(dc, trace, chosen);
    return dc;
}

}  // namespace

TEST(ImpedanceDiagram, TheFaultedLoopAtTheCursorsAndTheLineAreTheModels)
{
    // The case goes in two stages: the trace's values in ohms against the model, then the drawing
    // against the same values. A failure in the second stage alone points to the diagram and not
    // to the measurement.
    const CModel model("AG", 0.4);
    const CImpedanceTrace trace = model.FaultTrace();
    ASSERT_FALSE(trace.IsEmpty());
    for (const auto& [cursor, state] : {std::pair{1, "fault"}, std::pair{2, "prefault"}}) {
        const Phasor want = model.ModelLoop(state, "AG");
        // The error is relative to the model's impedance, so the large load impedance and the
        // small fault impedance are held to the same 0.5 %.
        EXPECT_LT(std::abs(trace.AtCursor(kAG, cursor) - want) / std::abs(want), 0.005) << state;
    }
    ASSERT_TRUE(trace.HasLine());
    // The line's impedance is handed through from the JSON and not measured from samples, hence a
    // bound that leaves room for rounding alone.
    EXPECT_LT(std::abs(trace.LineZ1() - model.ModelLine()), 1e-9);

    // Drawn: the mark relative to the line's segment is the model's loop relative to its line, however
    // the diagram is scaled; a bolted fault at 40 % lies on the line at 0.4 of its length.
    CImpedanceDiagram diagram;
    // The area is 2000 units wide and reaches 1500 units downwards, which gives the limits 0 to
    // 2000 and -1500 to 0 checked below.
    diagram.SetArea({0, 0, 2000, -1500});
    diagram.Fit(trace);
    {
        // Everything fitted lies inside the area, the load before the fault too.
        const CRecordingDC dc = Drawn(diagram, trace);
        const CRecordingDC::CPrimitive line = LineSegment(dc);
        for (const CPoint pt : {line.points[0], line.points[1], CursorMark(dc, 1), CursorMark(dc, 2)}) {
            EXPECT_GE(pt.x, 0);
            EXPECT_LE(pt.x, 2000);
            EXPECT_LE(pt.y, 0);
            EXPECT_GE(pt.y, -1500);
        }
    }
    // The load lies far out; closer in, the line is long enough for a fine comparison.
    diagram.ZoomAt(diagram.ToLogical({0.0, 0.0}), 20.0);
    // The zoom is about the origin's place on the drawing, so the line keeps its start and grows
    // twentyfold. The drawing has to be made again to show it.
    const CRecordingDC dc = Drawn(diagram, trace);
    const CRecordingDC::CPrimitive line = LineSegment(dc);
    ASSERT_EQ(line.points.size(), 2u);
    const Phasor drawnLine = AsPhasor(line.points[0], line.points[1]);
    // Both vectors start at the origin as drawn, so the diagram's offset drops out here, and its
    // scale drops out in the quotient below.
    const Phasor drawnFault = AsPhasor(line.points[0], CursorMark(dc, 1));
    // The comparison needs a long line: one unit of rounding in 500 is 0.002, which still fits in
    // the 0.005 allowed below.
    ASSERT_GT(std::abs(drawnLine), 500.0);
    const Phasor want = model.ModelLoop("fault", "AG") / model.ModelLine();
    // The complex quotient checks length and direction together: 0.4 with no imaginary part means
    // a mark on the line, 40 % along it.
    EXPECT_LT(std::abs(drawnFault / drawnLine - want), 0.005) << drawnFault << " " << drawnLine;
    // This holds the model's own answer against the place the case asked for; nothing drawn enters
    // into it.
    EXPECT_NEAR(std::abs(want), 0.4, 0.01);
    // Turning the line and the mark by the same angle would leave their quotient unchanged, so the
    // line's direction is checked by itself.
    EXPECT_NEAR(std::arg(drawnLine), std::arg(model.ModelLine()), 0.005);
}

TEST(ImpedanceDiagram, TheTrajectoryRunsBetweenTheCursorsThinnedAndTheChosenLoopIsWider)
{
    const CModel model("AG", 0.4);
    const CImpedanceTrace trace = model.FaultTrace();
    // The samples run in ascending order whatever the cursors' order: cursor 2 stands on the
    // earlier sample and so comes first.
    EXPECT_EQ(trace.Samples().front(), model.Sample("prefault"));
    EXPECT_EQ(trace.Samples().back(), model.Sample("fault"));
    CImpedanceDiagram diagram;
    diagram.SetArea({0, 0, 2000, -1500});
    diagram.Fit(trace);
    for (const int chosen : {kAG, 3}) {
        const CRecordingDC dc = Drawn(diagram, trace, chosen);
        int wide = 0;
        CPoint end;
        // The chosen path may be recorded as several polylines, so they are counted with a lower
        // bound, and end is overwritten until it holds the last point of the last one.
        for (const CRecordingDC::CPrimitive& p : dc.Polylines())
            if (p.state.pen.lopnWidth == CImpedanceDiagram::kChosenWidth) {
                EXPECT_EQ(p.state.pen.lopnColor, CImpedanceDiagram::kLoopColours[chosen]);
                ++wide;
                end = p.points.back();
            }
        EXPECT_GE(wide, 1) << chosen;
        // The path ends where cursor 1 stands, the later one.
        const CPoint mark = CursorMark(dc, 1);
        // Two units, summed over x and y, allow for rounding in the path's point and in the centre
        // of the square.
        EXPECT_LE(std::abs(end.x - mark.x) + std::abs(end.y - mark.y), 2) << chosen;
    }
    // Thinning keeps both ends and the bound, whichever cursor comes first.
    for (const auto& [a, b] : {std::pair{1, 10}, std::pair{100000, 1}, std::pair{5, 5}}) {
        // The pairs cover a span shorter than the limit of 100, a long one given backwards that
        // must be thinned, and a single sample, where the first and the last are the same.
        const std::vector<int> samples = CImpedanceTrace::SpanSamples(a, b, 100);
        EXPECT_EQ(samples.front(), std::min(a, b));
        EXPECT_EQ(samples.back(), std::max(a, b));
        EXPECT_LE(samples.size(), 100u);
        EXPECT_TRUE(std::is_sorted(samples.begin(), samples.end()));
    }
    // Samples 1 to 10 are ten, both ends counted; below the limit none may be dropped.
    EXPECT_EQ(CImpedanceTrace::SpanSamples(1, 10, 100).size(), 10u);
}

TEST(ImpedanceDiagram, ZoomKeepsThePointUnderThePointerAndPanShiftsEverything)
{
    const CModel model("AG", 0.4);
    const CImpedanceTrace trace = model.FaultTrace();
    CImpedanceDiagram diagram;
    diagram.SetArea({0, 0, 2000, -1500});
    diagram.Fit(trace);
    const CRecordingDC::CPrimitive before = LineSegment(Drawn(diagram, trace));
    // The length before zooming is the measure for the zoomed drawings below.
    const double length = std::abs(AsPhasor(before.points[0], before.points[1]));

    for (const double factor : {2.0, 0.5, 1.25}) {
        // Each factor starts from a copy of the fitted diagram, so the factors do not multiply up
        // from one pass to the next.
        CImpedanceDiagram zoomed = diagram;
        // The point lies away from the area's centre at (1000, -750), so a zoom that held the
        // centre still would fail here.
        const CPoint at{1400, -300};
        const Phasor under = zoomed.ToOhms(at);
        zoomed.ZoomAt(at, factor);
        // The fixed 1e-9 added to the relative bound keeps the check usable if the point lies
        // close to zero ohms.
        EXPECT_LT(std::abs(zoomed.ToOhms(at) - under), 1e-9 * std::abs(under) + 1e-9) << factor;
        const CRecordingDC::CPrimitive after = LineSegment(Drawn(zoomed, trace));
        // The allowance of two units covers the rounding of end points in both drawings, the
        // earlier one's being multiplied by the factor.
        EXPECT_NEAR(std::abs(AsPhasor(after.points[0], after.points[1])), factor * length, 2.0) << factor;
    }
    CImpedanceDiagram panned = diagram;
    panned.PanBy(130, -70);
    const CRecordingDC::CPrimitive moved = LineSegment(Drawn(panned, trace));
    // Both ends must move by the same amount, which also shows that panning leaves scale and
    // direction alone.
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(moved.points[i].x, before.points[i].x + 130, 1);
        EXPECT_NEAR(moved.points[i].y, before.points[i].y - 70, 1);
    }
}

TEST(ImpedanceDiagram, ABayThatIsNotThereDrawsItsReasonAndNoPath)
{
    const CModel model("AG", 0.4);
    CImpedanceTrace trace;
    // Bay index 7 is past the bays of this record. Compute still returns true, so its result does
    // not say whether there is a path; IsEmpty does.
    EXPECT_TRUE(trace.Compute(model.record, model.system, {7, 1, 100}));
    EXPECT_TRUE(trace.IsEmpty());
    CImpedanceDiagram diagram;
    // Neither SetArea nor Fit has been called, so the reason must be drawn without them.
    const CRecordingDC dc = Drawn(diagram, trace);
    EXPECT_TRUE(dc.Polylines().empty());
    EXPECT_FALSE(dc.TextsEqualTo(trace.Reason()).empty());
}

// View > Phasors by Phase Set on the model's fault: each set's three phases and its sequences in one
// diagram, their angles and lengths as the model's phasors give them.
TEST(VectorSetDiagrams, EachSetsPhasesAndSequencesAgainstTheModel)
{
    CModel model("AG", 0.4);
    CComtradeAssay& record = model.record;
    // The order matters: the cursor is placed, then the channels' values at it are updated, and
    // the diagrams are built from those values last.
    record.ForEachObject(EGroupFilter::Analog, [&](CObjGroup&, CObj& object) { object.SetCursorSample(1, model.Sample("fault")); });
    for (CAnalogObj* channel : record.AnalogChannels())
        channel->UpdateCursorValues(1);
    CVectorDiagrams diagrams;
    diagrams.BuildSetDiagrams(record, model.system);
    ASSERT_EQ(diagrams.GetCount(), static_cast<int>(model.system.m_arrSets.size()));
    // The fixed count guards against an empty system, for which the comparison above would hold
    // and the loop below would check nothing.
    ASSERT_EQ(diagrams.GetCount(), 2);
    for (int d = 0; d < diagrams.GetCount(); ++d) {
        const CPhaseSet& set = model.system.m_arrSets[static_cast<size_t>(d)];
        const CVectorDiagram& diagram = diagrams.GetAt(d);
        SCOPED_TRACE(set.m_strName);
        EXPECT_EQ(diagram.GetName(), set.m_strName);
        ASSERT_EQ(diagram.GetCount(), 6);
        // The quantity's name serves as the key in the JSON, so the two spellings must stay the
        // same.
        const Json& answer = model.answers["fault"][CPhaseSet::QuantityName(set.m_eQuantity)];
        // The JSON gives magnitude and degrees, while std::polar takes radians: 90 degrees become
        // pi / 2.
        const auto polar = [](const Json& v) {
            return std::polar(v[0].get<double>(), v[1].get<double>() * std::numbers::pi / 180.0);
        };
        const Phasor sequences[3] = {polar(answer["zero"]), polar(answer["positive"]), polar(answer["negative"])};
        Phasor phases[3];
        // The phases are worked out from the model's sequences, in the order zero, positive,
        // negative that ToPhases takes.
        CSequenceComponents::ToPhases(sequences[0], sequences[1], sequences[2], phases);
        // The order is that of the diagram's arrows, three phases and then three sequences, so one
        // index serves both.
        const Phasor all[6] = {phases[0], phases[1], phases[2], sequences[0], sequences[1], sequences[2]};
        double largest = 0.0;
        // The largest of the six sets the scale: it is drawn at kRadius, and a phasor half its
        // size at half of that.
        for (const Phasor& p : all)
            largest = std::max(largest, std::abs(p));
        const std::string letter = set.IsVoltage() ? "V" : "I";
        for (int i = 0; i < 6; ++i) {
            const CVectorArrow& arrow = diagram.GetAt(i);
            EXPECT_EQ(arrow.IsDashed(), i >= 3) << i;
            if (i >= 3) {
                EXPECT_EQ(arrow.GetLabel(), letter + std::to_string(i - 3));
            }
            // Lengths on the diagram's one scale; angles from phase A's, which the window's start sets.
            EXPECT_NEAR(diagram.GetLengths()[static_cast<size_t>(i)], std::abs(all[i]) / largest * CVectorDiagrams::kRadius, 1.5) << i;
            // Below 1 % of the largest phasor an angle is mostly numerical noise, so such an arrow
            // is checked for its length and not for its angle.
            if (std::abs(all[i]) < 0.01 * largest)
                continue;
            const double want = std::arg(all[i] / phases[0]) * 180.0 / std::numbers::pi;
            // The remainder brings the difference into -180 to 180, the range std::arg gives: an
            // arrow at 10 with phase A at 250 makes -240, which becomes 120.
            const double got = std::remainder(arrow.GetAngle() - diagram.GetAt(0).GetAngle(), 360.0);
            EXPECT_NEAR(got, want, 0.5) << i;
        }
    }
}
