#pragma once

#include "panes/ImpedanceTrace.h"
#include "platform/Colour.h"
#include "platform/Rect.h"

#include <complex>

class CDC;

// The R-X diagram of the Impedance pane in logical units (0.1 mm, y up): R to the right and X up at one
// scale for both, a grid of round steps, the line's impedance as a segment from the origin, the six
// loops' trajectories (the chosen one drawn over the others, wider), and the chosen loop's point at
// each cursor. The view is the ohms at the area's centre and the logical units per ohm; the wheel
// zooms about a point and a drag pans.
class CImpedanceDiagram {
public:
    using Phasor = std::complex<double>;
    static constexpr COLORREF kBack = RGB(255, 255, 255);
    static constexpr COLORREF kGrid = RGB(225, 225, 225);
    static constexpr COLORREF kAxis = RGB(110, 110, 110);
    static constexpr COLORREF kLine = RGB(0, 0, 0);
    static constexpr COLORREF kText = RGB(0, 0, 0);
    static constexpr COLORREF kLoopColours[CImpedanceTrace::kLoops] = {
        RGB(210, 40, 40), RGB(200, 150, 0), RGB(30, 90, 210), RGB(150, 60, 170), RGB(0, 150, 120), RGB(120, 80, 40)};
    // Pen widths in logical units: the other loops, the chosen one, the line.
    static constexpr int kLoopWidth = 2;
    static constexpr int kChosenWidth = 6;
    static constexpr int kLineWidth = 5;
    // Half the side of a cursor's square mark.
    static constexpr int kMarkHalf = 15;
    static constexpr int kTextHeight = 35;
    // The grid's lines stand at least this far apart.
    static constexpr int kGridSpacing = 160;
    // The share of the area a fitted drawing fills.
    static constexpr double kFitShare = 0.85;
    // How far out a fit follows a trajectory, in line impedances or the cursor points' median size.
    static constexpr double kFitReach = 8.0;
    static constexpr double kMinScale = 1e-9;
    static constexpr double kMaxScale = 1e9;

    void SetArea(const CRect& area) { m_rcArea = area; }
    const CRect& Area() const { return m_rcArea; }
    // Shows the origin, the line's end, the cursor points and the trajectories' points within kFitReach
    // times the larger of the line's impedance and the cursor points' median size.
    void Fit(const CImpedanceTrace& trace);
    // Keeps the ohms under the point where they are.
    void ZoomAt(CPoint at, double factor);
    void PanBy(int dx, int dy);

    CPoint ToLogical(const Phasor& z) const;
    Phasor ToOhms(CPoint pt) const;
    double Scale() const { return m_dScale; }
    Phasor Centre() const { return m_centre; }
    // The grid's step in ohms for the scale.
    double GridStep() const;

    void Paint(CDC& dc, const CImpedanceTrace& trace, int chosen) const;

private:
    CPoint AreaCentre() const;
    void PaintGrid(CDC& dc) const;
    void PaintLine(CDC& dc, const CImpedanceTrace& trace) const;
    void PaintLoop(CDC& dc, const CImpedanceTrace& trace, int loop, int width) const;
    void PaintCursors(CDC& dc, const CImpedanceTrace& trace, int chosen) const;
    void PaintLegend(CDC& dc, const CImpedanceTrace& trace, int chosen) const;

    CRect m_rcArea{0, 0, 1000, -1000};
    Phasor m_centre;
    double m_dScale = 10.0;
};
