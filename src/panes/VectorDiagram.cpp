/*
 * Holds the geometry of one circle and turns a group's magnitudes into arrow lengths on a common
 * scale. Init empties the arrows, AddVector appends them with the centre and radius set there, and
 * ScaleLengths then sizes them. An arrow added after scaling has no entry in the length list until
 * the next scaling.
 */
#include "panes/VectorDiagram.h"

#include "platform/InvalidArgException.h"

#include <algorithm>
#include <cmath>

void CVectorDiagram::Init(CPoint centre, int radius, const std::string& name, ARGB labelColour, int axisWidth,
                          ARGB backColour)
{
    m_ptCentre = centre;
    m_nRadius = radius;
    m_strName = name;
    m_crLabel = labelColour;
    m_nAxisWidth = axisWidth;
    m_crBack = backColour;
    m_arrLengths.clear();
    m_bScaled = false;
    m_arrArrows.clear();
}

CVectorArrow& CVectorDiagram::AddVector(const std::string& name, int type, ARGB colour, int width)
{
    // The returned reference points into the vector, so a later AddVector may invalidate it.
    CVectorArrow& arrow = m_arrArrows.emplace_back();
    arrow.Init(name, type, colour, width, m_ptCentre, m_nRadius);
    arrow.SetEraseColor(m_crBack);
    return arrow;
}

void CVectorDiagram::ScaleLengths(const std::vector<double>& magnitudes)
{
    const auto usable = [](double m) { return std::isfinite(m) && m > 0; };
    double largest = 0;
    for (const double m : magnitudes)
        if (usable(m))
            largest = std::max(largest, m);
    m_arrLengths.assign(m_arrArrows.size(), 0);
    m_bScaled = true;
    for (size_t i = 0; i < m_arrArrows.size(); ++i) {
        const double m = i < magnitudes.size() ? magnitudes[i] : 0.0;
        // With radius 150, magnitudes 8, 4 and 1 give lengths 150, 75 and 18, the last truncated
        // from 18.75.
        if (largest != 0 && usable(m))
            m_arrLengths[i] = static_cast<int>(std::trunc(m / largest * m_nRadius));
        // Passing the arrow's own angle back keeps its direction while the tip is recomputed for
        // the new length.
        m_arrArrows[i].SetVector(m_arrArrows[i].GetAngle(), m_arrLengths[i]);
    }
}

const CVectorArrow& CVectorDiagram::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        ThrowInvalidArg("vector arrow");
    return m_arrArrows[static_cast<size_t>(i)];
}

CVectorArrow& CVectorDiagram::GetAt(int i)
{
    if (i < 0 || i >= GetCount())
        ThrowInvalidArg("vector arrow");
    return m_arrArrows[static_cast<size_t>(i)];
}

std::array<CVectorDiagram::CLabel, 4> CVectorDiagram::GetAxisLabels() const
{
    const int r = m_nRadius;
    // For radius 150, "0" goes to (127, 2) and "270" to (2, 133), both just inside the circle's
    // edge.
    return {{
        {"0", {r + kZeroOffset.x, kZeroOffset.y}},
        {"90", {kNinetyOffset.x, -r + kNinetyOffset.y}},
        {"180", {-r + kOneEightyOffset.x, kOneEightyOffset.y}},
        {"270", {kTwoSeventyOffset.x, r + kTwoSeventyOffset.y}},
    }};
}

CPoint CVectorDiagram::GetNamePoint() const
{
    return {-m_nRadius + kNameOffset.x, -m_nRadius + kNameOffset.y};
}
