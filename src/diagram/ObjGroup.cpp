/*
 * Implements a group of rows that can share one diagram and value axis. The group owns its rows,
 * gathers their raw range and largest RMS, and derives the axis scale, unit and ticks from them,
 * so these must be collected before CalcAxisScale. Scrolling, selection and cursor moves are
 * passed on to the rows. The group then copies its cursor position from the last row.
 */
#include "diagram/ObjGroup.h"

#include "diagram/AxisScale.h"
#include "diagram/ObjectKind.h"

#include <algorithm>
#include <cmath>


CObjGroup::CObjGroup(int kind, const std::string& name, int number)
    : m_strName(name), m_nKind(kind), m_nNumber(number)
{
    // A digital group starts at 0 and grows in AddObject by the height of each row: three rows of
    // 100 make 300. Voltage and current groups stay at 400 however many rows they hold.
    if (kind == kKindTrigger)
        m_nHeight = 200;
    else if (kind == kKindVoltage || kind == kKindCurrent)
        m_nHeight = 400;
    else
        m_nHeight = 0;
}

CObj* CObjGroup::AddObject(std::unique_ptr<CObj> object)
{
    CObj* added = m_lstObjects.AddTail(std::move(object));
    if (m_nKind == kKindTrigger)
        m_nHeight = 200;
    else if (m_nKind == kKindDigital)
        m_nHeight += added->GetHeight();
    return added;
}

void CObjGroup::UpdateRawRange(int raw, bool reset)
{
    UpdateRange(raw, reset, m_nRawMin, m_nRawMax);
    // Once a floating-point channel has joined, the integer extremes are merged into the double
    // range as well, because CalcAxisScale then reads only that one for an instantaneous display.
    if (m_bFloatRange) {
        m_dRawMin = std::min<double>(m_dRawMin, m_nRawMin);
        m_dRawMax = std::max<double>(m_dRawMax, m_nRawMax);
    }
}

void CObjGroup::UpdateRawValueRange(double raw)
{
    // The integer range joins in, so that integer channels of the group count as well.
    if (!m_bFloatRange) {
        m_dRawMin = m_nRawMin;
        m_dRawMax = m_nRawMax;
        m_bFloatRange = true;
    }
    // NaN and infinite values are left out, as a single infinity would make the scale useless.
    // They still switch the group to the double range.
    if (std::isfinite(raw)) {
        m_dRawMin = std::min(m_dRawMin, raw);
        m_dRawMax = std::max(m_dRawMax, raw);
    }
}

void CObjGroup::CalcMaxRms()
{
    // The search starts from the stored maximum, so repeated calls can raise it but never lower
    // it.
    for (CObj* object : m_lstObjects)
        if (object->GetMaxRms() > m_dMaxRms)
            m_dMaxRms = object->GetMaxRms();
}

void CObjGroup::SelectAt(int flags, int x, int y, int dx, int dy)
{
    m_bSelected = HitPlot(x + dx, y + dy);
    // Only digital groups pass the click on to their rows; in other groups just the group's own
    // selection changes.
    if (m_nKind == kKindDigital)
        for (CObj* object : m_lstObjects)
            object->SelectAt(flags, x, y, dx, dy);
}

void CObjGroup::OffsetY(int dy, bool objects)
{
    if (objects)
        for (CObj* object : m_lstObjects)
            object->OffsetY(dy, objects);
    MoveRectsY(dy);
}

void CObjGroup::CalcAxisScale(double t[4])
{
    double v = AxisFullScale(m_nRawMin, m_nRawMax, m_dA, m_dB, m_dMaxRms, m_bInstantaneous, m_bShowPrimary, m_dRatio);
    // Same formula as AxisFullScale, but on the double extremes, which an int could not hold
    // exactly. An RMS display keeps the value computed above, since it does not depend on the raw
    // range.
    if (m_bFloatRange && m_bInstantaneous)
        v = (std::max(-m_dRawMin, m_dRawMax) * std::fabs(m_dA) + m_dB) * (m_bShowPrimary ? m_dRatio : 1.0);
    // Must come before the ticks, which are computed from the m_dScaleValue it sets, in the unit
    // shown.
    FormatScale(v);
    AxisTicks(NiceScale(m_dScaleValue), m_bInstantaneous, t);
}

void CObjGroup::FormatScale(double v)
{
    static const char* const kPrefixes[] = {"m", "", "k", "M", "G"};
    const char* quantity = nullptr;
    int prefix = 0;
    // The unit kind also encodes the prefix the values come in: 3 gives index 2, so kV, and 11
    // gives index 0, so mA. Other kinds keep the value unscaled and show no unit.
    if (m_nUnitKind >= 1 && m_nUnitKind <= 5) {
        quantity = "V";
        prefix = m_nUnitKind - 1;
    } else if (m_nUnitKind >= 11 && m_nUnitKind <= 15) {
        quantity = "A";
        prefix = m_nUnitKind - 11;
    }
    if (quantity == nullptr) {
        m_dScaleValue = v;
        m_strScaleUnit.clear();
        return;
    }
    // For kind 2, plain volts, 110000 becomes 110 kV and 0.5 becomes 500 mV. The prefix limits end
    // both loops at the ends of the table, so a value of zero stops at the smallest prefix.
    while (v >= 1000 && prefix < 4) {
        v /= 1000;
        ++prefix;
    }
    while (v < 1 && prefix > 0) {
        v *= 1000;
        --prefix;
    }
    m_dScaleValue = v;
    m_strScaleUnit = std::string(kPrefixes[prefix]) + quantity;
}

void CObjGroup::ClampCursors(int dx, int groupMode)
{
    if (m_nKind == kKindTrigger)
        return;
    for (CObj* object : m_lstObjects)
        object->ClampCursors(dx);
    // Outside a shared diagram each row shows its own cursors, so the group's positions are left
    // alone.
    if (IsSharedDiagram(groupMode) && !m_lstObjects.IsEmpty()) {
        m_nCursor1X = m_lstObjects.GetTail()->GetCursor1X();
        m_nCursor2X = m_lstObjects.GetTail()->GetCursor2X();
    }
}

void CObjGroup::TrackCursor1(int x, int y, int dx, int dy, int /*draw*/)
{
    if (m_nKind == kKindTrigger)
        return;
    // Each row limits the position by its own label and margin and updates its own sample and
    // values.
    for (CObj* object : m_lstObjects)
        object->TrackCursor1(x, y, dx, dy, 1);
    if (!m_lstObjects.IsEmpty())
        m_nCursor1X = m_lstObjects.GetTail()->GetCursor1X();
}

void CObjGroup::TrackCursor2(int x, int y, int dx, int dy, int /*draw*/)
{
    if (m_nKind == kKindTrigger)
        return;
    for (CObj* object : m_lstObjects)
        object->TrackCursor2(x, y, dx, dy, 1);
    if (!m_lstObjects.IsEmpty())
        m_nCursor2X = m_lstObjects.GetTail()->GetCursor2X();
}
