/*
 * Checks the parts of CAnalogObj that need no record: unit classification, transformer ratio, raw
 * range, sample window and construction defaults. Each test builds its own objects, calls the
 * setters and compares what the getters return. Order matters inside a test, because the ratio
 * changes only through CalcRatio and a window gets its length from InitWindow before samples are
 * pushed.
 */
#include "model/AnalogObj.h"

#include <gtest/gtest.h>

TEST(AnalogObj, ClassifiesUnits)
{
    struct Case {
        const char* unit;
        const char* stored;
        int kind;
    };
    // Current kinds lie ten above voltage kinds with the same prefix: kV is 3 and kA is 13. The
    // case of m counts (mv is 1, Mv is 4), and a lower-case g is no prefix.
    const Case cases[] = {
        {" k V ", "kV", 3}, {"kv", "kv", 3},  {"mV", "mV", 1},   {"mv", "mv", 1}, {"MV", "MV", 4},
        {"uV", "uV", 0},    {"GV", "GV", 5},  {"V", "V", 2},     {"Var", "Var", 2}, {"kVA", "kVA", 3},
        {"A", "A", 12},     {"mA", "mA", 11}, {"Ma", "Ma", 14},  {"kA", "kA", 13}, {"GA", "GA", 15},
        {"Amps", "Amps", 12}, {"Hz", "Hz", 16}, {"deg", "deg", 0}, {"%", "%", 0},   {"", "", 0},
        {"Mv", "Mv", 4},    {"gV", "gV", 0},
    };
    for (const Case& c : cases) {
        // A fresh object per case, since an unrecognised unit would otherwise show the kind of the
        // case before.
        CAnalogObj o;
        o.SetUnit(c.unit);
        EXPECT_EQ(o.GetUnit(), c.stored) << c.unit;
        EXPECT_EQ(o.GetUnitKind(), c.kind) << c.unit;
    }
    // A unit without any known letter keeps the previous kind.
    CAnalogObj o;
    o.SetUnit("kV");
    o.SetUnit("pu");
    EXPECT_EQ(o.GetUnitKind(), 3);
}

TEST(AnalogObj, RatioOfTheFactors)
{
    CAnalogObj o;
    o.SetPrimary(2500.0);
    o.SetSecondary(5.0);
    o.CalcRatio();
    EXPECT_DOUBLE_EQ(o.GetRatio(), 500.0);
    o.SetSecondary(0.0);  // would be infinite or undefined
    o.CalcRatio();
    EXPECT_DOUBLE_EQ(o.GetRatio(), 1.0);
    o.SetPrimary(0.0);
    o.CalcRatio();
    EXPECT_DOUBLE_EQ(o.GetRatio(), 1.0);
}

TEST(AnalogObj, RawRangeAlwaysContainsZero)
{
    CAnalogObj positive;
    // The range starts at 0, so samples 3, 9 and 4 give 0 to 9, not 3 to 9.
    for (int v : {3, 9, 4})
        positive.UpdateRawRange(v, false);
    EXPECT_EQ(positive.GetRawMin(), 0);
    EXPECT_EQ(positive.GetRawMax(), 9);
    CAnalogObj negative;
    for (int v : {-3, -9, -4})
        negative.UpdateRawRange(v, false);
    EXPECT_EQ(negative.GetRawMin(), -9);
    EXPECT_EQ(negative.GetRawMax(), 0);
}

TEST(AnalogObj, WindowKeepsTheLastSamplesOldestFirst)
{
    CAnalogObj o;
    o.InitWindow(4);
    EXPECT_EQ(o.GetWindow().Items(), (std::vector<int>{0, 0, 0, 0}));
    for (int v = 1; v <= 7; ++v)
        o.PushWindowSample(v);
    EXPECT_EQ(o.GetWindow().Items(), (std::vector<int>{4, 5, 6, 7}));

    CAnalogObj one;
    one.InitWindow(1);
    one.PushWindowSample(9);
    EXPECT_EQ(one.GetWindow().Items(), (std::vector<int>{9}));

    CAnalogObj empty;
    // A window without slots can take no sample, so the push throws.
    empty.InitWindow(0);
    EXPECT_THROW(empty.PushWindowSample(1), CInvalidArgException);
}

TEST(AnalogObj, ConstructionDefaults)
{
    const CAnalogObj o;
    EXPECT_EQ(o.GetHeight(), 300);
    EXPECT_FALSE(o.IsShowPrimary());
    EXPECT_TRUE(o.IsInstantaneous());
    EXPECT_EQ(o.GetFont().lfHeight, 33);
    EXPECT_EQ(o.GetFont().lfFaceName, "굴림");
    EXPECT_EQ(o.GetBackColor(), RGB(235, 235, 215));
    EXPECT_EQ(o.GetPlotBackColor(), RGB(255, 255, 255));
}
