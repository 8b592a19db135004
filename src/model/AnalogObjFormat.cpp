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

std::pair<double, std::string> CAnalogObj::OnLadder(double x) const
{
    if (const Ladder* ladder = LadderOf(m_nUnitKind))
        for (const Rung& rung : ladder->rungs)
            if (rung.label != nullptr && rung.low <= x && x < rung.high)
                return {x * rung.factor, rung.label};
    return {x, m_strUnit};
}

void CAnalogObj::FormatTexts(CCursorValue& value) const
{
    // Digital and trigger types get no text; a frequency channel is written plainly, as it is.
    if (m_nType > kKindFrequency)
        return;
    if (m_nType == kKindFrequency) {
        FormatPlainTexts(value);
        return;
    }
    if (LadderOf(m_nUnitKind) != nullptr)
        FormatLadderTexts(value);
    else
        FormatPlainTexts(value);
    // A value that is not a number (a missing sample, or one in the window) is shown as "--".
    if (!std::isfinite(value.m_dInst))
        value.m_strInstText = "--";
    if (!std::isfinite(value.m_dRmsWindow))
        value.m_strRmsText = "--";
    if (!value.m_arrMag.IsEmpty() && !value.m_arrHarmText.IsEmpty() && !std::isfinite(value.m_arrMag[0]))
        value.m_arrHarmText.SetAt(0, "--");
}

void CAnalogObj::FormatLadderTexts(CCursorValue& value) const
{
    const auto [inst, instUnit] = OnLadder(std::fabs(value.m_dInst));
    value.m_strInstText = Format("%0.2f %s", value.m_dInst < 0 ? -inst : inst, instUnit.c_str());
    const auto [rms, rmsUnit] = OnLadder(value.m_dRmsWindow);
    value.m_strRmsText = Format("%0.2f %s", rms, rmsUnit.c_str());
    // Without any harmonic there is no fundamental to show, so its text stays empty.
    if (value.m_arrMag.IsEmpty() || value.m_arrHarmText.IsEmpty())
        return;
    const auto [fund, fundUnit] = OnLadder(value.m_arrMag[0]);
    value.m_arrHarmText.SetAt(0, Format("%0.2f %s ∠ %0.1f °", fund, fundUnit.c_str(), value.m_dFundPhase));
}

void CAnalogObj::FormatPlainTexts(CCursorValue& value) const
{
    value.m_strInstText = Format("%0.3f %s", value.m_dInst, m_strUnit.c_str());
    value.m_strRmsText = Format("%0.3f %s", value.m_dRmsWindow, m_strUnit.c_str());
    if (value.m_arrMag.IsEmpty() || value.m_arrHarmText.IsEmpty())
        return;  // no harmonic: no fundamental text
    value.m_arrHarmText.SetAt(0, Format("%0.3f %s", value.m_arrMag[0], m_strUnit.c_str()));
}

void CAnalogObj::CalcAxisScale(double t[4])
{
    double v = AxisFullScale(m_nRawMin, m_nRawMax, m_dA, m_dB, m_dMaxRms, m_bInstantaneous, m_bShowPrimary, m_dRatio);
    // Float samples: the scale of their own extremes, not of the integers around them.
    if (IsFloat() && m_bInstantaneous)
        v = (std::max(-m_dRawMin, m_dRawMax) * std::fabs(m_dA) + m_dB) * (m_bShowPrimary ? m_dRatio : 1.0);
    const auto [scale, unit] = OnLadder(v);
    m_dScaleValue = scale;
    m_strScaleUnit = unit;
    AxisTicks(NiceScale(m_dScaleValue), m_bInstantaneous, t);
}
