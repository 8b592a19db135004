#pragma once

#include "panes/VectorArrow.h"
#include "platform/Point.h"

#include <array>
#include <string>
#include <vector>

// One phasor diagram of the vector view: a circle of the radius around the centre (view coordinates in
// device pixels, y down), the horizontal and vertical axes through it, the angle labels and the group's
// name, and one arrow per channel of the group. Everything but the centre is relative to the centre.
// What it holds is the geometry; the widget paints it.
class CVectorDiagram {
public:
    // The circle and the axes.
    static constexpr ARGB kAxisColour = 0xC4206080;
    static constexpr ARGB kLabelColour = 0xFF000000;
    static constexpr ARGB kBackColour = 0xFFFFFFFF;
    static constexpr int kAxisWidth = 1;
    // Top-left corners of the texts, each from its anchor: "0" from (R, 0), "90" from (0, -R), "180"
    // from (-R, 0), "270" from (0, R), the group's name from (-R, -R).
    static constexpr CPoint kZeroOffset = {-23, 2};
    static constexpr CPoint kNinetyOffset = {2, 2};
    static constexpr CPoint kOneEightyOffset = {2, 2};
    static constexpr CPoint kTwoSeventyOffset = {2, -17};
    static constexpr CPoint kNameOffset = {0, -30};

    struct CLabel {
        const char* m_pszText;
        CPoint m_pt;  // top-left corner, relative to the centre
    };

    void Init(CPoint centre, int radius, const std::string& name, ARGB labelColour, int axisWidth, ARGB backColour);
    // An arrow for one channel, starting at the centre with the radius as length.
    CVectorArrow& AddVector(const std::string& name, int type, ARGB colour, int width);
    // The group's magnitudes in arrow order: each length is magnitude / M * R truncated towards zero, M the
    // largest of them, or 0 when M is 0; every arrow then points along its angle with its length. A
    // magnitude that is missing, negative or not a number gives 0.
    void ScaleLengths(const std::vector<double>& magnitudes);

    CPoint GetCentre() const { return m_ptCentre; }
    int GetRadius() const { return m_nRadius; }
    const std::string& GetName() const { return m_strName; }
    ARGB GetLabelColor() const { return m_crLabel; }
    int GetAxisWidth() const { return m_nAxisWidth; }
    ARGB GetBackColor() const { return m_crBack; }
    // Until the first scaling the arrows have no length to be drawn with, and none is drawn.
    bool HasLengths() const { return m_bScaled; }
    const std::vector<int>& GetLengths() const { return m_arrLengths; }
    int GetCount() const { return static_cast<int>(m_arrArrows.size()); }
    const CVectorArrow& GetAt(int i) const;
    CVectorArrow& GetAt(int i);
    const std::vector<CVectorArrow>& GetArrows() const { return m_arrArrows; }

    // "0", "90", "180", "270" at their places for this radius.
    std::array<CLabel, 4> GetAxisLabels() const;
    // The top-left corner of the group's name.
    CPoint GetNamePoint() const;

private:
    CPoint m_ptCentre;
    int m_nRadius = 0;
    ARGB m_crLabel = kLabelColour;
    int m_nAxisWidth = kAxisWidth;
    ARGB m_crBack = kBackColour;
    std::vector<int> m_arrLengths;
    bool m_bScaled = false;
    std::vector<CVectorArrow> m_arrArrows;
    std::string m_strName;
};
