/*
 * Checks how numbers become display texts and how axis ranges are rounded and labelled. The
 * formatting tests put numbers into a cursor value, let a channel write the texts into that same
 * object and compare the strings. The axis tests give channels and groups their raw ranges and
 * factors, then ask for the scale, which sets the stored scale value, the unit and the four tick
 * values together.
 */
#include "diagram/AxisScale.h"
#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"

#include <gtest/gtest.h>

namespace {

CAnalogObj Channel(const char* unit, int type = kKindVoltage)
{
    CAnalogObj ch;
    ch.SetUnit(unit);
    ch.SetType(type);
    return ch;
}

}  // namespace

TEST(ValueFormat, PrefixLadders)
{
    struct Case {
        const char* unit;
        int quantity;  // 1 instantaneous, 2 RMS
        double value;
        const char* text;
    };
    // Each value is in the channel's own unit and the prefix moves from there: 0.0005 kV is 0.5 V,
    // so it reads 500.00 mV. Zero has no size to go by and reads 0.00 mV on a V channel.
    const Case cases[] = {
        {"V", 1, -1500, "-1.50 kV"},   {"V", 2, 0.5, "500.00 mV"},     {"V", 2, 0, "0.00 mV"},
        {"V", 2, 230, "230.00 V"},     {"kV", 2, 0.0005, "500.00 mV"}, {"kV", 2, 0.5, "500.00 V"},
        {"A", 2, 2500000, "2.50 MA"},  {"MV", 2, 0.0000005, "500.00 mV"}, {"GV", 2, 0.0000005, "500.00 V"},
        {"mV", 2, 1500, "1.50 V"},     {"mV", 2, 5, "5.00 mV"},        {"mA", 1, -2000, "-2.00 A"},
        {"kA", 2, 0.0002, "200.00 mA"}, {"MA", 2, 5, "5.00 MA"},       {"Amps", 2, 1200, "1.20 kA"},
        {"kV", 1, -0.25, "-250.00 V"},
    };
    for (const Case& c : cases) {
        const CAnalogObj ch = Channel(c.unit);
        CCursorValue v;
        (c.quantity == 1 ? v.m_dInst : v.m_dRmsWindow) = c.value;
        ch.FormatTexts(v);
        EXPECT_EQ(c.quantity == 1 ? v.m_strInstText : v.m_strRmsText, c.text) << c.unit << " " << c.value;
    }
}

TEST(ValueFormat, FundamentalPhasorAndPlainTexts)
{
    CCursorValue v;
    v.m_arrMag.Add(63.5);
    v.m_arrHarmText.Add("");
    v.m_dFundPhase = 120.0;
    Channel("V").FormatTexts(v);
    EXPECT_EQ(v.m_arrHarmText[0], "63.50 V ∠ 120.0 °");

    // A pu value gets three decimals and no prefix, and its fundamental is written without an
    // angle.
    CCursorValue pu;
    pu.m_dInst = 1.23456;
    pu.m_arrMag.Add(0.5);
    pu.m_arrHarmText.Add("");
    Channel("pu", kKindOther).FormatTexts(pu);
    EXPECT_EQ(pu.m_strInstText, "1.235 pu");
    EXPECT_EQ(pu.m_arrHarmText[0], "0.500 pu");

    // A frequency channel is always written plainly, whatever its unit kind.
    CCursorValue hz;
    // As a voltage, 1500 kV would read 1.50 MV; the frequency type overrides what the unit string
    // suggests.
    hz.m_dRmsWindow = 1500;
    Channel("kV", kKindFrequency).FormatTexts(hz);
    EXPECT_EQ(hz.m_strRmsText, "1500.000 kV");

    // Digital and trigger types get no text.
    CCursorValue other;
    other.m_dRmsWindow = 5;
    Channel("V", kKindDigital).FormatTexts(other);
    EXPECT_EQ(other.m_strRmsText, "");
}

TEST(AxisScale, NiceNumbers)
{
    // Pairs of input and expected scale. No result lies above its input: 47 goes down to 40, and
    // 0.5 ends at 0.
    const double cases[][2] = {{7.9, 7},     {10, 10},     {47, 40},      {100, 100}, {420, 400}, {470, 470},
                               {4350, 4300}, {4250, 4000}, {12345, 10000}, {0.5, 0},  {35000, 35000}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NiceScale(c[0]), c[1]) << c[0];
    double t[4];
    // One-sided ticks step down in quarters, so 40 gives 30 and 10. With the flag set they are
    // mirrored about zero, so 7 gives 3.5 and -3.5.
    AxisTicks(40, false, t);
    EXPECT_DOUBLE_EQ(t[1], 30);
    EXPECT_DOUBLE_EQ(t[3], 10);
    AxisTicks(7, true, t);
    EXPECT_DOUBLE_EQ(t[1], 3.5);
    EXPECT_DOUBLE_EQ(t[2], -3.5);
}

TEST(AxisScale, ChannelScaleFollowsTheDisplaySwitches)
{
    CAnalogObj ch = Channel("kV");
    ch.SetA(0.01);
    ch.SetB(0.0);
    ch.m_dRatio = 1000;
    // The end with the larger magnitude sets the scale: -47000 * 0.01 is -470, against 300 at the
    // other end.
    ch.UpdateRawRange(-47000, true);
    ch.UpdateRawRange(30000, false);
    ch.SetMaxRms(300);
    double t[4];
    ch.CalcAxisScale(t);  // 470 kV
    EXPECT_DOUBLE_EQ(ch.m_dScaleValue, 470);
    EXPECT_EQ(ch.GetScaleUnit(), "kV");
    EXPECT_DOUBLE_EQ(t[0], 470);
    EXPECT_DOUBLE_EQ(t[3], -470);

    ch.SetShowPrimary(true);  // 470000 kV = 470 MV
    ch.CalcAxisScale(t);
    EXPECT_EQ(ch.GetScaleUnit(), "MV");
    EXPECT_DOUBLE_EQ(t[0], 470);

    ch.SetShowPrimary(false);
    // The RMS view starts from the 300 set above plus a tenth, and its ticks are quarters of 330
    // with no negative half.
    ch.SetInstantaneous(false);  // 330 kV
    ch.CalcAxisScale(t);
    EXPECT_DOUBLE_EQ(t[0], 330);
    EXPECT_DOUBLE_EQ(t[1], 247.5);
    EXPECT_DOUBLE_EQ(t[3], 82.5);
}

TEST(AxisScale, GroupScalePrefixes)
{
    struct Case {
        int kind;
        double value;
        double scaled;
        const char* unit;
    };
    // Kinds 0 and 16 keep the value unscaled and have no unit.
    const Case cases[] = {{2, 0.25, 250, "mV"}, {3, 1500, 1.5, "MV"}, {11, 2500, 2.5, "A"}, {1, 1500, 1.5, "V"},
                          {1, 0.5, 0.5, "mV"},  {15, 0.002, 2, "MA"}, {0, 42, 42, ""},     {5, 5e6, 5e6, "GV"},
                          {12, -3, -3000, "mA"}, {16, 60, 60, ""}};
    for (const Case& c : cases) {
        CObjGroup g(kKindVoltage, "V", 1);
        g.m_nUnitKind = c.kind;
        g.FormatScale(c.value);
        EXPECT_DOUBLE_EQ(g.m_dScaleValue, c.scaled) << c.kind << " " << c.value;
        EXPECT_EQ(g.GetScaleUnit(), c.unit) << c.kind << " " << c.value;
    }

    CObjGroup g(kKindVoltage, "V", 1);
    g.m_nUnitKind = 2;
    g.m_dA = 1.0;
    g.m_dRatio = 2.0;
    // The negative value has the largest magnitude, so the scale is 7 although the highest raw
    // value is 5.
    for (int v : {5, -7, 3})
        g.UpdateRawRange(v, false);
    double t[4];
    g.CalcAxisScale(t);
    EXPECT_DOUBLE_EQ(t[0], 7);
    EXPECT_EQ(g.GetScaleUnit(), "V");
    g.SetShowPrimary(true);
    g.CalcAxisScale(t);
    EXPECT_DOUBLE_EQ(t[0], 10);  // 14 V rounds down to one digit
}
