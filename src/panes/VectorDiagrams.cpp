#include "panes/VectorDiagrams.h"

#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "platform/InvalidArgException.h"
#include "record/ComtradeAssay.h"

#include <algorithm>
#include <cmath>

bool CVectorDiagrams::IsShownGroup(const CObjGroup& group)
{
    return group.m_nKind == kKindOther || group.m_nKind == kKindVoltage || group.m_nKind == kKindCurrent;
}

CPoint CVectorDiagrams::CentreAt(int position, int radius)
{
    return {(2 * position - 1) * radius + kGap * position, radius + kGap};
}

void CVectorDiagrams::BuildDiagrams(const CComtradeAssay& record)
{
    m_arrDiagrams.clear();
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
        ++position;
    }
    if (!record.m_lstGroups.IsEmpty())
        ScaleVectors(record);
}

void CVectorDiagrams::ScaleVectors(const CComtradeAssay& record)
{
    size_t next = 0;
    for (const CObjGroup* group : record.m_lstGroups) {
        if (next == m_arrDiagrams.size())
            break;
        if (!IsShownGroup(*group))
            continue;
        CVectorDiagram& diagram = m_arrDiagrams[next++];
        std::vector<double> magnitudes;
        int arrow = 0;
        for (const CObj* object : group->m_lstObjects) {
            const auto* channel = dynamic_cast<const CAnalogObj*>(object);
            if (channel == nullptr || arrow == diagram.GetCount())
                continue;
            // A window with a missing value has no phasor: its arrow stays at rest.
            const CCursorValue& value = channel->GetCursorValue(1);
            const bool known = std::isfinite(value.m_dFundMag);
            magnitudes.push_back(known ? value.m_dFundMag : 0.0);
            diagram.GetAt(arrow++).SetAngle(known ? value.m_dFundPhase : 0.0);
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
    const int lastEdge = last.GetCentre().x + last.GetRadius() + kScrollExtra;
    return {std::max(n * 2 * (r + kScrollPad) + kScrollExtra, lastEdge), 2 * r + 2 * kScrollExtra};
}
