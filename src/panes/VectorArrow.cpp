/*
 * Turns a phasor's angle and length into the pixel offset of an arrow's tip. Angle, length and tip
 * agree after each SetVector; a length stored on its own leaves the tip where it was.
 */
#include "panes/VectorArrow.h"

#include <cmath>

namespace {

int Truncated(double v)
{
    // A NaN phase must not turn into an arbitrary pixel; the product never exceeds the length.
    return std::isfinite(v) ? static_cast<int>(std::trunc(v)) : 0;
}

}  // namespace

void CVectorArrow::Init(const std::string& label, int type, ARGB colour, int width, CPoint origin, int length)
{
    m_strLabel = label;
    m_nType = type;
    m_crArrow = colour;
    m_nWidth = width;
    m_ptOrigin = origin;
    m_nLength = length;
    m_ptTip = CPoint();
    m_dAngle = 0.0;
    m_bDashed = false;
}

void CVectorArrow::SetVector(double angle, int length)
{
    m_dAngle = angle;
    m_nLength = length;
    m_ptTip = PolarToPoint(length, angle);
}

CPoint CVectorArrow::PolarToPoint(int length, double angle)
{
    const double a = angle * kRadiansPerDegree;
    // Screen y grows downward, hence the minus: length 100 at 45 degrees gives (70, -70).
    return {Truncated(std::cos(a) * length), Truncated(-std::sin(a) * length)};
}

ARGB CVectorArrow::OpaqueArgb(COLORREF colour)
{
    return 0xFF000000u | static_cast<ARGB>(GetRValue(colour)) << 16 | static_cast<ARGB>(GetGValue(colour)) << 8 |
           static_cast<ARGB>(GetBValue(colour));
}
