#pragma once

#include "panes/VectorDiagram.h"

#include <array>
#include <functional>
#include <utility>
#include <vector>

class CAnalogObj;
class CComtradeAssay;
class CObjGroup;
class CPowerSystem;

// The vector view's diagrams: one per group of kind other, voltage or current, in the record's group
// order, side by side in a scrolling view (device pixels, y down). Diagrams are placed by the group's
// position in the whole list, so a group that gets none (the trigger window, frequency, digital status)
// leaves its slot empty.
class CVectorDiagrams {
public:
    // The diagrams' radius.
    static constexpr int kRadius = 150;
    // Between neighbouring circles, and above the first row of them.
    static constexpr int kGap = 50;
    // What the scroll sizes add to every diagram's width and to the whole.
    static constexpr int kScrollPad = 25;
    static constexpr int kScrollExtra = 50;
    // The scroll sizes of a view without diagrams.
    static constexpr int kEmptyScrollSize = 100;

    struct CExtent {
        int cx = 0;
        int cy = 0;
        bool operator==(const CExtent&) const = default;
    };

    // The groups that get a diagram.
    static bool IsShownGroup(const CObjGroup& group);
    // Where the diagram of the group at list position p is centred.
    static CPoint CentreAt(int position, int radius = kRadius);

    // A channel's fundamental at cursor 1: magnitude and phase in degrees, NaN where unknown.
    using Fundamental = std::function<std::pair<double, double>(const CAnalogObj&)>;
    // The fundamental as the channel's last evaluation at cursor 1 left it.
    static std::pair<double, double> EvaluatedFundamental(const CAnalogObj& channel);

    // Builds the diagrams afresh, one arrow per analog channel of each group, and scales them with the
    // channels' current values when the record has groups: those fundamental gives, else the evaluated.
    void BuildDiagrams(const CComtradeAssay& record, const Fundamental& fundamental = EvaluatedFundamental);
    // View > Phasors by Phase Set: one diagram per phase set with its three phases, side by side in the
    // sets' order, each with the set's zero, positive and negative sequence components dashed after the
    // phases, all on the diagram's one scale. A set short of a phase gets no diagram.
    void BuildSetDiagrams(const CComtradeAssay& record, const CPowerSystem& system);
    bool IsBySet() const { return m_bBySet; }
    // Every arrow's angle and length from the channels' fundamental phase and magnitude as their last
    // evaluation left them; the diagrams are paired in order with the shown groups, each group's
    // magnitudes compared among themselves.
    void ScaleVectors(const CComtradeAssay& record, const Fundamental& fundamental = EvaluatedFundamental);

    int GetCount() const { return static_cast<int>(m_arrDiagrams.size()); }
    bool IsEmpty() const { return m_arrDiagrams.empty(); }
    const CVectorDiagram& GetAt(int i) const;
    const std::vector<CVectorDiagram>& GetDiagrams() const { return m_arrDiagrams; }
    // n * 2 * (R + 25) + 50 wide, R the first diagram's radius, and 2 * R + 100 high; at least as wide as
    // the last diagram's right edge plus 50, which lies further right when groups without a diagram
    // stand between. Without diagrams, 100 x 100.
    CExtent GetScrollSize() const;

    // The sequence arrows' colours: zero, positive, negative.
    static constexpr ARGB kSequenceColours[3] = {0xFF505050, 0xFF008040, 0xFF8030A0};
    static constexpr int kSequenceWidth = 2;

private:
    void ScaleSetVectors(const CComtradeAssay& record, const Fundamental& fundamental);

    std::vector<CVectorDiagram> m_arrDiagrams;
    bool m_bBySet = false;
    // By set: each diagram's three channels, by analog channel position.
    std::vector<std::array<int, 3>> m_arrSetChannels;
};
