// Texts of an analog channel's cursor values and the scale of its value axis.
#include "model/AnalogObj.h"

#include "diagram/AxisScale.h"
#include "diagram/ObjectKind.h"
#include "platform/Format.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Turns a channel's values into texts with a fitting unit and derives its axis ticks from the same
// scaling. The unit kind selects a ladder, whose matching rung supplies a factor and a label;
// kinds without a ladder are printed plainly in the channel's own unit. Quantity 0 is the axis
// scale, 1 the instantaneous value, 2 the RMS and 3 the fundamental. The axis passes its full
// scale through quantity 0, then reads the scaled number back for the ticks.
struct Rung {
    double low;   // the rung takes low <= x < high
    double high;
    double factor;
    const char* label;
};

constexpr double kBelow = -std::numeric_limits<double>::infinity();
constexpr double kAbove = std::numeric_limits<double>::infinity();

struct Ladder {
    int kind;
    Rung rungs[4];
};

// A gap between rungs means the channel's own unit fits. For kind 2, 0.5 becomes 500 mV and 2500
// becomes 2.5 kV, while 40 matches no rung and stays as it is. Rungs with a null label only fill
// the array.
const Ladder kLadders[] = {
    {1, {{1e3, 1e6, 1e-3, "V"}, {1e6, 1e9, 1e-6, "kV"}, {1e9, 1e12, 1e-9, "MV"}, {1e12, kAbove, 1e-12, "GV"}}},
    {2, {{kBelow, 1, 1e3, "mV"}, {1e3, 1e6, 1e-3, "kV"}, {1e6, 1e9, 1e-6, "MV"}, {1e9, kAbove, 1e-9, "GV"}}},
    {3, {{kBelow, 1e-3, 1e6, "mV"}, {1e-3, 1, 1e3, "V"}, {1e3, 1e6, 1e-3, "MV"}, {1e6, kAbove, 1e-6, "GV"}}},
    {4, {{kBelow, 1e-6, 1e9, "mV"}, {1e-6, 1e-3, 1e6, "V"}, {1e-3, 1, 1e3, "kV"}, {1e3, kAbove, 1e-3, "GV"}}},
    {5, {{kBelow, 1e-9, 1e12, "mV"}, {1e-9, 1e-6, 1e9, "V"}, {1e-6, 1e-3, 1e6, "kV"}, {1e-3, 1, 1e3, "MV"}}},
    {11, {{1e3, 1e6, 1e-3, "A"}, {1e6, 1e9, 1e-6, "kA"}, {1e9, kAbove, 1e-9, "MA"}, {0, 0, 0, nullptr}}},
    {12, {{kBelow, 1, 1e3, "mA"}, {1e3, 1e6, 1e-3, "kA"}, {1e6, kAbove, 1e-6, "MA"}, {0, 0, 0, nullptr}}},
    {13, {{kBelow, 1e-3, 1e6, "mA"}, {1e-3, 1, 1e3, "A"}, {1e3, kAbove, 1e-3, "MA"}, {0, 0, 0, nullptr}}},
    {14, {{kBelow, 1e-6, 1e9, "mA"}, {1e-6, 1e-3, 1e6, "A"}, {1e-3, 1, 1e3, "kA"}, {0, 0, 0, nullptr}}},
};

const Ladder* LadderOf(int kind)
{
    for (const Ladder& ladder : kLadders)
        if (ladder.kind == kind)
            return &ladder;
    return nullptr;
}

}  // namespace

// With single set, only the axis scale is formatted, from value; otherwise quantities 1 to count
// are formatted from the members. Kinds above kKindFrequency get no text in that loop.
void CAnalogObj::FormatValues(int count, bool single, double value)
{
    if (single) {
        FormatValue(0, value);
        return;
    }
    for (int quantity = 1; quantity <= count; ++quantity) {
        if (m_nType < kKindFrequency)
            FormatValue(quantity, value);
        else if (m_nType == kKindFrequency)
            FormatPlain(quantity, value);
    }
}

void CAnalogObj::FormatValue(int quantity, double value)
{
    if (FormatMissing(quantity))
        return;
    if (LadderOf(m_nUnitKind) != nullptr)
        FormatLadder(quantity, value);
    else
        FormatPlain(quantity, value);
}

// Returns true once it has written the text itself, so FormatValue must stop there. Quantity 0 is
// never treated as missing.
bool CAnalogObj::FormatMissing(int quantity)
{
    // A value that is not a number (a missing sample, or one in the window) is shown as "--".
    switch (quantity) {
    case 1:
        if (std::isfinite(m_dInst))
            return false;
        m_strInstText = "--";
        return true;
    case 2:
        if (std::isfinite(m_dRms))
            return false;
        m_strRmsText = "--";
        return true;
    case 3:
        if (m_arrHarmMag.IsEmpty() || m_arrHarmText.IsEmpty() || std::isfinite(m_arrHarmMag[0]))
            return false;
        m_arrHarmText.SetAt(0, "--");
        return true;
    default:
        return false;
    }
}

void CAnalogObj::FormatLadder(int quantity, double value)
{
    // Without any harmonic there is no fundamental to show, so its text stays empty.
    if (quantity == 3 && (m_arrHarmMag.IsEmpty() || m_arrHarmText.IsEmpty()))
        return;
    double x = 0.0;
    switch (quantity) {
    case 0: x = value; break;
    // The rung is chosen by size and the sign put back when printing, so -2500 of kind 2 reads
    // -2.50 kV.
    case 1: x = std::fabs(m_dInst); break;
    case 2: x = m_dRms; break;
    case 3: x = m_arrHarmMag[0]; break;
    default: return;
    }
    std::string label = m_strUnit;
    for (const Rung& rung : LadderOf(m_nUnitKind)->rungs) {
        if (rung.label != nullptr && rung.low <= x && x < rung.high) {
            x *= rung.factor;
            label = rung.label;
            // x is already scaled, so searching on could match again: for kind 3, 1e-8 becomes
            // 0.01 mV, which the next rung would also take.
            break;
        }
    }
    switch (quantity) {
    case 0:
        m_strScaleUnit = label;
        m_dScaleValue = x;
        break;
    case 1:
        m_strInstText = Format("%0.2f %s", m_dInst < 0 ? -x : x, label.c_str());
        break;
    case 2:
        m_strRmsText = Format("%0.2f %s", x, label.c_str());
        break;
    case 3:
        m_arrHarmText.SetAt(0, Format("%0.2f %s ∠ %0.1f °", x, label.c_str(), m_dFundPhase));
        break;
    }
}

// Keeps the number and unit unscaled, with three decimals where the ladder prints two.
void CAnalogObj::FormatPlain(int quantity, double value)
{
    switch (quantity) {
    case 0:
        m_dScaleValue = value;
        m_strScaleUnit = m_strUnit;
        break;
    case 1:
        m_strInstText = Format("%0.3f %s", m_dInst, m_strUnit.c_str());
        break;
    case 2:
        m_strRmsText = Format("%0.3f %s", m_dRms, m_strUnit.c_str());
        break;
    case 3:
        if (m_arrHarmMag.IsEmpty() || m_arrHarmText.IsEmpty())
            return;  // no harmonic: no fundamental text
        m_arrHarmText.SetAt(0, Format("%0.3f %s", m_arrHarmMag[0], m_strUnit.c_str()));
        break;
    }
}

void CAnalogObj::CalcAxisScale(double t[4])
{
    double v = AxisFullScale(m_nRawMin, m_nRawMax, m_dA, m_dB, m_dMaxRms, m_bInstantaneous, m_bShowPrimary, m_dRatio);
    // Float samples: the scale of their own extremes, not of the integers around them.
    if (IsFloat() && m_bInstantaneous)
        v = (std::max(-m_dRawMin, m_dRawMax) * std::fabs(m_dA) + m_dB) * (m_bShowPrimary ? m_dRatio : 1.0);
    // This stores the scaled value in m_dScaleValue and its unit in m_strScaleUnit, so it must
    // precede the tick computation. A full scale of 2500 of kind 2 gives ticks based on 2.5,
    // labelled kV.
    FormatValues(0, true, v);
    AxisTicks(NiceScale(m_dScaleValue), m_bInstantaneous, t);
}
