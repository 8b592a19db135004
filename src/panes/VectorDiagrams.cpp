/*
 * Lays phasor diagrams side by side and turns channel fundamentals into arrow angles and lengths.
 * Two builders fill the same list, by shown group or by complete phase set, and a flag records
 * which ran last. Later scaling follows that flag and matches diagrams to channels by order alone,
 * so the record must still have the layout it was built from. Angles are set before lengths,
 * because the length scaling also settles the tips.
 */
#include "panes/VectorDiagrams.h"

#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "platform/InvalidArgException.h"
#include "power/PowerSystem.h"
#include "power/SequenceComponents.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>

bool CVectorDiagrams::IsShownGroup(const CObjGroup& group)
{
    return group.m_nKind == kKindOther || group.m_nKind == kKindVoltage || group.m_nKind == kKindCurrent;
}

CPoint CVectorDiagrams::CentreAt(int position, int radius)
{
    // Neighbouring centres lie 2 * radius + kGap apart: with radius 150, position 1 gives x = 200
    // and position 2 gives x = 550, both at y = 200.
    return {(2 * position - 1) * radius + kGap * position, radius + kGap};
}

std::pair<double, double> CVectorDiagrams::EvaluatedFundamental(const CAnalogObj& channel)
{
    const CCursorValue& value = channel.GetCursorValue(1);
    return {value.m_dFundMag, value.m_dFundPhase};
}

void CVectorDiagrams::BuildDiagrams(const CComtradeAssay& record, const Fundamental& fundamental)
{
    m_arrDiagrams.clear();
    // ScaleVectors chooses its pairing by this flag, so it must be reset before the scaling at the
    // end.
    m_bBySet = false;
    m_arrSetChannels.clear();
    int position = 0;
    for (const CObjGroup* group : record.m_lstGroups) {
        if (IsShownGroup(*group)) {
            CVectorDiagram& diagram = m_arrDiagrams.emplace_back();
            diagram.Init(CentreAt(position), kRadius, group->m_strName, CVectorDiagram::kLabelColour,
                         CVectorDiagram::kAxisWidth, CVectorDiagram::kBackColour);
            for (const CObj* object : group->m_lstObjects)
                if (const auto* channel = dynamic_cast<const CAnalogObj*>(object))
                    diagram.AddVector(channel->GetName(), channel->GetType(),
                                      CVectorArrow::OpaqueArgb(channel->GetColor()), CVectorArrow::kPenWidth);
        }
        // Counted for skipped groups too, which is what keeps their slots empty.
        ++position;
    }
    if (!record.m_lstGroups.IsEmpty())
        ScaleVectors(record, fundamental);
}

void CVectorDiagrams::BuildSetDiagrams(const CComtradeAssay& record, const CPowerSystem& system)
{
    m_arrDiagrams.clear();
    m_arrSetChannels.clear();
    m_bBySet = true;
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    // An index outside the list becomes null, and the set is then skipped.
    const auto channelAt = [&](int index) -> const CAnalogObj* {
        return index >= 0 && index < static_cast<int>(channels.size()) ? channels[static_cast<size_t>(index)] : nullptr;
    };
    for (const CPhaseSet& set : system.m_arrSets) {
        const CAnalogObj* phases[3] = {channelAt(set.m_arrChannel[CPhaseSet::kA]), channelAt(set.m_arrChannel[CPhaseSet::kB]),
                                       channelAt(set.m_arrChannel[CPhaseSet::kC])};
        if (phases[0] == nullptr || phases[1] == nullptr || phases[2] == nullptr)
            continue;
        CVectorDiagram& diagram = m_arrDiagrams.emplace_back();
        // GetCount already includes the diagram just added, so positions run from 1 without holes,
        // even after a skipped set.
        diagram.Init(CentreAt(GetCount()), kRadius, set.m_strName, CVectorDiagram::kLabelColour, CVectorDiagram::kAxisWidth,
                     CVectorDiagram::kBackColour);
        for (const CAnalogObj* channel : phases)
            diagram.AddVector(channel->GetName(), channel->GetType(), CVectorArrow::OpaqueArgb(channel->GetColor()),
                              CVectorArrow::kPenWidth);
        const char* letter = set.IsVoltage() ? "V" : "I";
        // Arrows 3 to 5 are named V0, V1, V2 or I0, I1, I2; ScaleSetVectors addresses them by
        // these positions.
        for (int component = 0; component < 3; ++component) {
            CVectorArrow& arrow = diagram.AddVector(letter + std::to_string(component), phases[0]->GetType(),
                                                    kSequenceColours[component], kSequenceWidth);
            arrow.SetDashed(true);
        }
        // Pushed only for sets that got a diagram, so entry d belongs to diagram d.
        m_arrSetChannels.push_back({set.m_arrChannel[CPhaseSet::kA], set.m_arrChannel[CPhaseSet::kB],
                                    set.m_arrChannel[CPhaseSet::kC]});
    }
    ScaleSetVectors(record, EvaluatedFundamental);
}

void CVectorDiagrams::ScaleSetVectors(const CComtradeAssay& record, const Fundamental& fundamental)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    for (size_t d = 0; d < m_arrDiagrams.size() && d < m_arrSetChannels.size(); ++d) {
        CVectorDiagram& diagram = m_arrDiagrams[d];
        CSequenceComponents::Phasor phasors[3];
        std::vector<double> magnitudes;
        for (int ph = 0; ph < 3; ++ph) {
            const int index = m_arrSetChannels[d][static_cast<size_t>(ph)];
            // BuildSetDiagrams stored only indices it had found in range, so none is negative; the
            // upper bound is checked again because this record may hold fewer channels.
            const CAnalogObj* channel = index < static_cast<int>(channels.size()) ? channels[static_cast<size_t>(index)] : nullptr;
            const std::pair<double, double> value = channel != nullptr ? fundamental(*channel) : std::pair(0.0, 0.0);
            // One value that is not finite would spread through the sums into the sequence
            // components, so such a phase counts as a zero phasor.
            const bool known = channel != nullptr && std::isfinite(value.first) && std::isfinite(value.second);
            const double magnitude = known ? value.first : 0.0;
            const double angle = known ? value.second : 0.0;
            phasors[ph] = std::polar(magnitude, angle * CVectorArrow::kRadiansPerDegree);
            magnitudes.push_back(magnitude);
            diagram.GetAt(ph).SetAngle(angle);
        }
        const CSequenceComponents sequence(phasors[0], phasors[1], phasors[2]);
        const CSequenceComponents::Phasor components[3] = {sequence.m_zero, sequence.m_positive, sequence.m_negative};
        for (int component = 0; component < 3; ++component) {
            const CSequenceComponents::Phasor& z = components[component];
            magnitudes.push_back(std::abs(z));
            // A zero component has no direction; its angle is set to 0 rather than left to the
            // signs of its zeros.
            diagram.GetAt(3 + component).SetAngle(std::abs(z) > 0 ? std::arg(z) / CVectorArrow::kRadiansPerDegree : 0.0);
        }
        // All six magnitudes share one scale: if the largest is 100, a component of 50 gets length
        // 75 at radius 150.
        diagram.ScaleLengths(magnitudes);
    }
}

void CVectorDiagrams::ScaleVectors(const CComtradeAssay& record, const Fundamental& fundamental)
{
    if (m_bBySet) {
        ScaleSetVectors(record, fundamental);
        return;
    }
    size_t next = 0;
    for (const CObjGroup* group : record.m_lstGroups) {
        if (next == m_arrDiagrams.size())
            break;
        if (!IsShownGroup(*group))
            continue;
        // Advances for shown groups alone, as BuildDiagrams did, so groups without a diagram do
        // not shift the pairing.
        CVectorDiagram& diagram = m_arrDiagrams[next++];
        std::vector<double> magnitudes;
        int arrow = 0;
        for (const CObj* object : group->m_lstObjects) {
            const auto* channel = dynamic_cast<const CAnalogObj*>(object);
            // Objects that are not analog channels got no arrow, and channels beyond the arrows
            // built are ignored.
            if (channel == nullptr || arrow == diagram.GetCount())
                continue;
            // A window with a missing value has no phasor: its arrow stays at rest.
            const auto [magnitude, phase] = fundamental(*channel);
            const bool known = std::isfinite(magnitude);
            magnitudes.push_back(known ? magnitude : 0.0);
            diagram.GetAt(arrow++).SetAngle(known ? phase : 0.0);
        }
        diagram.ScaleLengths(magnitudes);
    }
}

const CVectorDiagram& CVectorDiagrams::GetAt(int i) const
{
    if (i < 0 || i >= GetCount())
        ThrowInvalidArg("vector diagram");
    return m_arrDiagrams[static_cast<size_t>(i)];
}

CVectorDiagrams::CExtent CVectorDiagrams::GetScrollSize() const
{
    if (m_arrDiagrams.empty())
        return {kEmptyScrollSize, kEmptyScrollSize};
    const int r = m_arrDiagrams.front().GetRadius();
    const int n = GetCount();
    const CVectorDiagram& last = m_arrDiagrams.back();
    // Diagrams at positions 1 to 3 need 1100 by either formula; two at positions 1 and 4 need 750
    // by count but 1450 by the last edge.
    const int lastEdge = last.GetCentre().x + last.GetRadius() + kScrollExtra;
    return {std::max(n * 2 * (r + kScrollPad) + kScrollExtra, lastEdge), 2 * r + 2 * kScrollExtra};
}
