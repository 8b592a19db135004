/*
 * Draws impedance trajectories on an R-X plane and keeps the view they are seen through. The view
 * is m_centre and m_dScale: Fit sets both, ZoomAt and PanBy adjust them, and ToLogical and ToOhms
 * convert through them for all drawing. Fit and the conversions read m_rcArea, so the area must be
 * set before them. Since y grows upward, the area's bottom is its smaller y, and going down the
 * page means subtracting.
 */
#include "panes/ImpedanceDiagram.h"

#include "platform/DC.h"
#include <cstdio>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Far outside any window, yet a line between two such points still fits an int.
constexpr double kFar = 1 << 24;

// std::clamp passes a NaN through, so PaintLoop and PaintCursors test IsKnown before converting a
// point.
int Clamp(double v)
{
    return static_cast<int>(std::lround(std::clamp(v, -kFar, kFar)));
}

bool IsKnown(const std::complex<double>& z)
{
    return std::isfinite(z.real()) && std::isfinite(z.imag());
}

std::string Number(double v)
{
    char text[32];
    // Rounding residue near zero, and negative zero, print as "0".
    std::snprintf(text, sizeof text, "%g", std::fabs(v) < 1e-12 ? 0.0 : v);
    return text;
}

void Select(CDC& dc, COLORREF colour, int width, int style = PS_SOLID)
{
    LOGPEN pen;
    pen.lopnColor = colour;
    pen.lopnWidth = width;
    pen.lopnStyle = style;
    dc.SelectPen(pen);
}

}  // namespace

CPoint CImpedanceDiagram::AreaCentre() const
{
    // Both conversions use this same integer centre, so the halves it drops cancel out between
    // them.
    return {(m_rcArea.left + m_rcArea.right) / 2, (m_rcArea.top + m_rcArea.bottom) / 2};
}

CPoint CImpedanceDiagram::ToLogical(const Phasor& z) const
{
    const CPoint c = AreaCentre();
    // With the default area (centre 500, -500), m_centre 0 and scale 10, 3 + j4 lands on (530,
    // -460).
    return {Clamp(c.x + (z.real() - m_centre.real()) * m_dScale), Clamp(c.y + (z.imag() - m_centre.imag()) * m_dScale)};
}

CImpedanceDiagram::Phasor CImpedanceDiagram::ToOhms(CPoint pt) const
{
    const CPoint c = AreaCentre();
    // The division needs a scale above zero, which the clamp to kMinScale in Fit and ZoomAt keeps.
    return m_centre + Phasor((pt.x - c.x) / m_dScale, (pt.y - c.y) / m_dScale);
}

void CImpedanceDiagram::Fit(const CImpedanceTrace& trace)
{
    // Starting every bound at 0 keeps the origin in view.
    double lowR = 0.0, highR = 0.0, lowX = 0.0, highX = 0.0;
    // Where a current vanishes (an open breaker, the instant of inception) a loop runs far out; the fit
    // keeps to a few times the line's impedance or the cursor points' middle size.
    std::vector<double> sizes;
    for (int loop = 0; loop < CImpedanceTrace::kLoops; ++loop)
        for (const int cursor : {1, 2})
            if (IsKnown(trace.AtCursor(loop, cursor)))
                sizes.push_back(std::abs(trace.AtCursor(loop, cursor)));
    double reach = trace.HasLine() ? std::abs(trace.LineZ1()) : 0.0;
    if (!sizes.empty()) {
        // The median, the upper one for an even count, ignores a few far-out points: of 12 sizes
        // it takes the seventh smallest.
        std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
        reach = std::max(reach, sizes[sizes.size() / 2]);
    }
    // A line of 2 ohm and a median of 5 ohm give a reach of 40 ohm. With neither, reach stays 0
    // and take applies no limit.
    reach *= kFitReach;
    const auto take = [&](const Phasor& z, bool always) {
        if (!IsKnown(z) || (!always && reach > 0.0 && std::abs(z) > reach))
            return;
        lowR = std::min(lowR, z.real());
        highR = std::max(highR, z.real());
        lowX = std::min(lowX, z.imag());
        highX = std::max(highX, z.imag());
    };
    if (trace.HasLine())
        take(trace.LineZ1(), true);
    for (int loop = 0; loop < CImpedanceTrace::kLoops; ++loop) {
        for (const Phasor& z : trace.Loop(loop))
            take(z, false);
        take(trace.AtCursor(loop, 1), true);
        take(trace.AtCursor(loop, 2), true);
    }
    // The floor avoids a division by zero when all points share one R or one X.
    const double spanR = std::max(highR - lowR, 1e-6);
    const double spanX = std::max(highX - lowX, 1e-6);
    // Spans of 10 by 20 ohm in a 1000 by 1000 area give 0.85 * min(100, 50) = 42.5 units per ohm;
    // the tighter direction decides for both.
    const double scale = kFitShare * std::min(std::abs(m_rcArea.Width()) / spanR, std::abs(m_rcArea.Height()) / spanX);
    m_dScale = std::clamp(scale, kMinScale, kMaxScale);
    m_centre = {(lowR + highR) / 2.0, (lowX + highX) / 2.0};
}

void CImpedanceDiagram::ZoomAt(CPoint at, double factor)
{
    // Written this way round so that a NaN factor is refused along with zero and negative ones.
    if (!(factor > 0.0))
        return;
    // Must be read before the scale changes. In the default area with m_centre 0 and scale 10, the
    // point (600, -500) is 10 ohm; factor 2 makes the scale 20 and m_centre 10 - 100 / 20 = 5,
    // which puts 10 ohm back at x 600.
    const Phasor under = ToOhms(at);
    m_dScale = std::clamp(m_dScale * factor, kMinScale, kMaxScale);
    const CPoint c = AreaCentre();
    m_centre = under - Phasor((at.x - c.x) / m_dScale, (at.y - c.y) / m_dScale);
}

void CImpedanceDiagram::PanBy(int dx, int dy)
{
    // The centre moves against the drag so that the drawing follows it: 50 units right at scale 10
    // moves the centre 5 ohm to the left.
    m_centre -= Phasor(dx / m_dScale, dy / m_dScale);
}

double CImpedanceDiagram::GridStep() const
{
    const double least = kGridSpacing / m_dScale;
    // At scale 10 the least step is 16 ohm and the decade 10, so 1 * 10 is too small and 2 * 10 =
    // 20 ohm is taken, 200 units apart.
    const double decade = std::pow(10.0, std::floor(std::log10(least)));
    for (const double mantissa : {1.0, 2.0, 5.0, 10.0})
        if (mantissa * decade >= least)
            return mantissa * decade;
    return 10.0 * decade;
}

void CImpedanceDiagram::Paint(CDC& dc, const CImpedanceTrace& trace, int chosen) const
{
    // Undoes every pen, brush, font and colour chosen below when restored at the end.
    const int saved = dc.SaveDC();
    dc.FillSolidRect(m_rcArea, kBack);
    LOGFONT font;
    font.lfHeight = kTextHeight;
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kText);
    PaintGrid(dc);
    // A chosen value outside the loops, such as -1, draws them all narrow and marks no cursor.
    for (int loop = 0; loop < CImpedanceTrace::kLoops; ++loop)
        if (loop != chosen)
            PaintLoop(dc, trace, loop, kLoopWidth);
    if (chosen >= 0 && chosen < CImpedanceTrace::kLoops)
        PaintLoop(dc, trace, chosen, kChosenWidth);
    PaintLine(dc, trace);
    PaintCursors(dc, trace, chosen);
    PaintLegend(dc, trace, chosen);
    dc.RestoreDC(saved);
}

void CImpedanceDiagram::PaintGrid(CDC& dc) const
{
    const double step = GridStep();
    const Phasor low = ToOhms({m_rcArea.left, m_rcArea.bottom});
    const Phasor high = ToOhms({m_rcArea.right, m_rcArea.top});
    const CPoint origin = ToLogical({0.0, 0.0});
    Select(dc, kGrid, 1);
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    // Begins at the first multiple of the step inside the area: from -37 with step 20, ceil(-1.85)
    // * 20 = -20.
    for (double r = std::ceil(low.real() / step) * step; r <= high.real(); r += step) {
        const int x = ToLogical({r, 0.0}).x;
        dc.MoveTo(x, m_rcArea.top);
        dc.LineTo(x, m_rcArea.bottom);
        // Repeated adding may leave the zero line slightly off 0, so half a step decides which
        // label to omit. The clamp keeps labels at the edge when the axis is out of view.
        if (std::fabs(r) > step / 2)
            dc.TextOut(x + 5, std::clamp(origin.y, m_rcArea.bottom + kTextHeight, m_rcArea.top) - 5, Number(r));
    }
    for (double x = std::ceil(low.imag() / step) * step; x <= high.imag(); x += step) {
        const int y = ToLogical({0.0, x}).y;
        dc.MoveTo(m_rcArea.left, y);
        dc.LineTo(m_rcArea.right, y);
        if (std::fabs(x) > step / 2)
            dc.TextOut(std::clamp(origin.x, m_rcArea.left, m_rcArea.right - 4 * kTextHeight) + 5, y - 5, Number(x));
    }
    // Drawn after the grid so that the axes cover its lines.
    Select(dc, kAxis, 2);
    dc.MoveTo(m_rcArea.left, origin.y);
    dc.LineTo(m_rcArea.right, origin.y);
    dc.MoveTo(origin.x, m_rcArea.top);
    dc.LineTo(origin.x, m_rcArea.bottom);
    dc.SetTextAlign(TA_RIGHT | TA_BOTTOM);
    dc.TextOut(m_rcArea.right - 10, std::clamp(origin.y, m_rcArea.bottom + kTextHeight, m_rcArea.top) + 5, "R (ohm)");
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    dc.TextOut(std::clamp(origin.x, m_rcArea.left, m_rcArea.right - 4 * kTextHeight) + 5, m_rcArea.top - 10, "X (ohm)");
}

void CImpedanceDiagram::PaintLine(CDC& dc, const CImpedanceTrace& trace) const
{
    if (!trace.HasLine())
        return;
    Select(dc, kLine, kLineWidth);
    const CPoint from = ToLogical({0.0, 0.0});
    const CPoint to = ToLogical(trace.LineZ1());
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    dc.TextOut(to.x + 10, to.y + 10, "Z1 line");
}

void CImpedanceDiagram::PaintLoop(CDC& dc, const CImpedanceTrace& trace, int loop, int width) const
{
    Select(dc, kLoopColours[loop], width);
    std::vector<CPoint> run;
    const auto flush = [&] {
        if (run.size() > 1)
            dc.Polyline(run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    for (const Phasor& z : trace.Loop(loop)) {
        // An unknown point ends the run, so the curve shows a gap instead of a line across it. A
        // run of one point draws nothing.
        if (!IsKnown(z)) {
            flush();
            continue;
        }
        const CPoint pt = ToLogical(z);
        // Neighbours on one device pixel add nothing.
        if (run.empty() || run.back() != pt)
            run.push_back(pt);
    }
    flush();
}

void CImpedanceDiagram::PaintCursors(CDC& dc, const CImpedanceTrace& trace, int chosen) const
{
    // The check must come first, because chosen indexes kLoopColours below.
    if (chosen < 0 || chosen >= CImpedanceTrace::kLoops)
        return;
    LOGBRUSH brush;
    brush.lbColor = kLoopColours[chosen];
    dc.SelectBrush(brush);
    Select(dc, kLine, 1);
    dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
    for (const int cursor : {1, 2}) {
        const Phasor z = trace.AtCursor(chosen, cursor);
        if (!IsKnown(z))
            continue;
        const CPoint pt = ToLogical(z);
        // The top edge is the larger y.
        dc.Rectangle({pt.x - kMarkHalf, pt.y + kMarkHalf, pt.x + kMarkHalf, pt.y - kMarkHalf});
        dc.TextOut(pt.x + kMarkHalf + 5, pt.y + kMarkHalf + 5, std::to_string(cursor));
    }
}

void CImpedanceDiagram::PaintLegend(CDC& dc, const CImpedanceTrace& trace, int chosen) const
{
    dc.SetTextAlign(TA_LEFT | TA_TOP);
    int y = m_rcArea.top - 10;
    const int x = m_rcArea.left + 10;
    const std::string title = trace.BayName().empty() ? std::string("No bay") : trace.BayName();
    dc.SetTextColor(kText);
    dc.TextOut(x, y, title);
    y -= kTextHeight + 5;
    if (!trace.Reason().empty()) {
        dc.TextOut(x, y, trace.Reason());
        y -= kTextHeight + 5;
    }
    for (int loop = 0; loop < CImpedanceTrace::kLoops; ++loop) {
        const int lineY = y - kTextHeight / 2;
        Select(dc, kLoopColours[loop], loop == chosen ? kChosenWidth : kLoopWidth);
        dc.MoveTo(x, lineY);
        dc.LineTo(x + 60, lineY);
        dc.SetTextColor(kLoopColours[loop]);
        std::string name = CPowerMeasurement::LoopName(loop);
        const Phasor at = trace.AtCursor(loop, 1);
        // The sign is written apart from the size, so 1.234 - j5.678 reads "1.23 - j5.68". An
        // unknown point leaves the name alone.
        if (IsKnown(at))
            name += "  " + Number(std::round(at.real() * 100) / 100) + (at.imag() < 0 ? " - j" : " + j") +
                    Number(std::round(std::fabs(at.imag()) * 100) / 100);
        dc.TextOut(x + 75, y, loop == chosen ? "> " + name : name);
        y -= kTextHeight + 5;
    }
    dc.SetTextColor(kText);
}
