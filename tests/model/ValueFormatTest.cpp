/*
 * Tests how numbers become text and how axis scales are chosen. The format tests put values
 * straight into a channel's fields, call FormatValues and read the text fields it fills, so unit
 * and type alone decide prefix and layout. The scale tests check the rounding and tick helpers by
 * themselves first, then through CalcAxisScale of a channel and of a group, where raw range,
 * factor, ratio and display switches come together.
 */
#include "diagram/AxisScale.h"
#include "diagram/ObjGroup.h"
#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"

#include <gtest/gtest.h>

namespace {

// The type stays voltage even for units such as "A" or "Amps", so the prefix tests show that the
// ladder follows the unit text.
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
    // The magnitude picks the prefix, so -0.25 kV is written as -250.00 V. Several steps may be
    // taken at once: 0.0000005 MV is 0.5 V and ends as 500.00 mV. Millivolts are the lowest step,
    // so zero lands there too.
    const Case cases[] = {
        {"V", 1, -1500, "-1.50 kV"},   {"V", 2, 0.5, "500.00 mV"},     {"V", 2, 0, "0.00 mV"},
        {"V", 2, 230, "230.00 V"},     {"kV", 2, 0.0005, "500.00 mV"}, {"kV", 2, 0.5, "500.00 V"},
        {"A", 2, 2500000, "2.50 MA"},  {"MV", 2, 0.0000005, "500.00 mV"}, {"GV", 2, 0.0000005, "500.00 V"},
        {"mV", 2, 1500, "1.50 V"},     {"mV", 2, 5, "5.00 mV"},        {"mA", 1, -2000, "-2.00 A"},
        {"kA", 2, 0.0002, "200.00 mA"}, {"MA", 2, 5, "5.00 MA"},       {"Amps", 2, 1200, "1.20 kA"},
        {"kV", 1, -0.25, "-250.00 V"},
    };
    for (const Case& c : cases) {
        CAnalogObj ch = Channel(c.unit);
        (c.quantity == 1 ? ch.m_dInst : ch.m_dRms) = c.value;
        ch.FormatValues(c.quantity, false, 0.0);
        EXPECT_EQ(c.quantity == 1 ? ch.m_strInstText : ch.m_strRmsText, c.text) << c.unit << " " << c.value;
    }
}

TEST(ValueFormat, FundamentalPhasorAndPlainTexts)
{
    CAnalogObj v = Channel("V");
    // Magnitude and text are parallel arrays: the empty text is the slot that FormatValues fills
    // for the same index.
    v.m_arrHarmMag.Add(63.5);
    v.m_arrHarmText.Add("");
    v.m_dFundPhase = 120.0;
    v.FormatValues(3, false, 0.0);
    EXPECT_EQ(v.m_arrHarmText[0], "63.50 V ∠ 120.0 °");

    CAnalogObj pu = Channel("pu", kKindOther);
    pu.m_dInst = 1.23456;
    pu.m_arrHarmMag.Add(0.5);
    pu.m_arrHarmText.Add("");
    pu.FormatValues(3, false, 0.0);
    EXPECT_EQ(pu.m_strInstText, "1.235 pu");
    EXPECT_EQ(pu.m_arrHarmText[0], "0.500 pu");

    // A frequency channel is always written plainly, whatever its unit kind.
    CAnalogObj hz = Channel("kV", kKindFrequency);
    hz.m_dRms = 1500;
    hz.FormatValues(3, false, 0.0);
    EXPECT_EQ(hz.m_strRmsText, "1500.000 kV");

    // Digital and trigger types get no text.
    CAnalogObj other = Channel("V", kKindDigital);
    other.m_dRms = 5;
    other.FormatValues(3, false, 0.0);
    EXPECT_EQ(other.m_strRmsText, "");
}

TEST(AxisScale, NiceNumbers)
{
    // The result never exceeds the input, and a value below 1 gives 0. The neighbours 4250 and
    // 4350 pin down where a second digit is kept: 4000 against 4300.
    const double cases[][2] = {{7.9, 7},     {10, 10},     {47, 40},      {100, 100}, {420, 400}, {470, 470},
                               {4350, 4300}, {4250, 4000}, {12345, 10000}, {0.5, 0},  {35000, 35000}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(NiceScale(c[0]), c[1]) << c[0];
    double t[4];
    // One-sided ticks step down in quarters of the scale, 40 giving 30 at index 1 and 10 at index
    // 3. Two-sided ticks are the full and half scale on both sides of zero.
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
    ch.m_dA = 0.01;
    ch.m_dB = 0.0;
    ch.m_dRatio = 1000;
    ch.m_nRawMin = -47000;
    ch.m_nRawMax = 30000;
    ch.m_dMaxRms = 300;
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
    // RMS mode ignores the raw range and takes 1.1 times the largest RMS, 300 giving 330, with
    // one-sided ticks.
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
    // Values stay put at the ends of the ladder: 0.5 mV has no smaller unit and 5e6 GV no larger
    // one. A negative value counts as below 1, so -3 of kind 12 becomes -3000 mA.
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
