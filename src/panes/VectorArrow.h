#pragma once

#include "platform/Colour.h"
#include "platform/Point.h"

#include <cstdint>
#include <string>

// A colour as the vector view draws it: alpha in the top byte, then red, green and blue.
using ARGB = std::uint32_t;

// One channel's arrow in a phasor diagram: its angle and length and the tip they give, relative to the
// diagram's centre in device pixels (x to the right, y down), with the channel's name as label, its
// colour, the pen width and the channel's type. The widget draws the line from the centre to the tip
// with an arrow head and writes the label with its top-left corner at the tip.
class CVectorArrow {
public:
    static constexpr int kPenWidth = 3;
    // The quotient 3.14159265358979 / 180, as the angles have always been turned with.
    static constexpr double kRadiansPerDegree = 0.017453292519943278;

    // The arrow starts at origin with the given length, pointing nowhere until its first SetVector.
    void Init(const std::string& label, int type, ARGB colour, int width, CPoint origin, int length);

    void SetOrigin(CPoint origin) { m_ptOrigin = origin; }
    void SetLength(int length) { m_nLength = length; }
    void SetArrowColor(ARGB colour) { m_crArrow = colour; }
    void SetEraseColor(ARGB colour) { m_crErase = colour; }
    void SetWidth(int width) { m_nWidth = width; }
    // A derived quantity (a sequence component) is drawn dashed.
    void SetDashed(bool dashed) { m_bDashed = dashed; }
    // The angle in degrees (0 right, 90 up, counter-clockwise) and the length; the tip follows.
    void SetVector(double angle, int length);
    void SetAngle(double angle) { SetVector(angle, m_nLength); }

    CPoint GetOrigin() const { return m_ptOrigin; }
    int GetLength() const { return m_nLength; }
    ARGB GetArrowColor() const { return m_crArrow; }
    ARGB GetEraseColor() const { return m_crErase; }
    int GetWidth() const { return m_nWidth; }
    bool IsDashed() const { return m_bDashed; }
    double GetAngle() const { return m_dAngle; }
    CPoint GetTip() const { return m_ptTip; }
    const std::string& GetLabel() const { return m_strLabel; }
    // The channel's type.
    int GetKind() const { return m_nType; }

    // x = cos(a) * length and y = -sin(a) * length, each truncated towards zero, a the angle in radians.
    // A value that is not a number gives 0.
    static CPoint PolarToPoint(int length, double angle);
    // A channel's colour made opaque.
    static ARGB OpaqueArgb(COLORREF colour);

private:
    CPoint m_ptOrigin;
    int m_nLength = 0;
    CPoint m_ptTip;
    double m_dAngle = 0.0;
    ARGB m_crArrow = 0xFF000000;
    int m_nWidth = kPenWidth;
    ARGB m_crErase = 0xFFFFFFFF;
    int m_nType = 0;
    bool m_bDashed = false;
    std::string m_strLabel;
};
