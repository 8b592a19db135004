// Calculated rows in a record: where they stand among the rows, their values at the cursors against the
// two-source model's answers, and the exports that must not see them.
#include "diagram/ObjectKind.h"
#include "model/CalculatedObj.h"
#include "power/LineData.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"
#include "record/RecordTrimmer.h"
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"
#include "view/CalculatedRows.h"
#include "view/SampleExport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

using Json = nlohmann::json;

namespace {

// A generated phase-A-to-ground fault, loaded, with its phase sets found and the model's answers
// at hand. At 4000 samples a second and 50 Hz a cycle is 80 samples. The checks are EXPECT because
// ASSERT can't be used in a constructor, so a failed load is reported but the test goes on.
struct CFaultRecord {
    CTempDir dir;
    Json answers;
    CComtradeAssay record;
    CPowerSystem system;
    CFaultRecord()
    {
        const GeneratedModel model = GenerateModel(dir, "--frequency 50 --rate 4000 --fault AG --duration 0.4");
        EXPECT_EQ(model.run.status, 0) << model.run.err;
        answers = model.answers;
        EXPECT_EQ(record.Load(model.cfg), 0);
        system = CPhaseSetFinder::Find(record);
    }
};

TEST(CalculatedRowsTest, StandAfterTheAnalogChannelsAndAreNoChannel)
{
    CFaultRecord f;
    const size_t analog = f.record.AnalogChannels().size();
    const int groups = f.record.m_lstGroups.GetCount();
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(f.record, f.system, "V1,Z-AG", why)) << why;
    EXPECT_EQ(f.record.AnalogChannels().size(), analog);
    ASSERT_EQ(f.record.m_lstGroups.GetCount(), groups + 2);
    // The status channels stay last.
    EXPECT_EQ(f.record.m_lstGroups.GetTail()->m_nKind, kKindDigital);
    // Each row brought a group of its own, put in before the status group: with 3 groups at first,
    // index 2 held the status channels and now holds the first calculated row, and the status
    // group is at index 4.
    EXPECT_EQ(f.record.m_lstGroups.GetAt(groups - 1)->m_nKind, kKindCalculated);
    EXPECT_EQ(CCalculatedRows::Rows(f.record).size(), 2u);
    // The same row twice is refused; an unknown name adds nothing and lists the valid ones.
    EXPECT_FALSE(CCalculatedRows::AddNamed(f.record, f.system, "V1,NOPE", why));
    EXPECT_NE(why.find("NOPE"), std::string::npos);
    EXPECT_NE(why.find("Z-BC"), std::string::npos);
    EXPECT_EQ(CCalculatedRows::Rows(f.record).size(), 2u);
    const std::optional<CCalculatedQuantity> v1 = CCalculatedQuantity::Parse("V1", f.system);
    // The list above fails on NOPE as well, so V1 is added alone here to show that a duplicate is
    // enough to be refused.
    EXPECT_EQ(CCalculatedRows::Add(f.record, f.system, *v1, why), nullptr);
    // A record without phase sets offers none.
    EXPECT_FALSE(CCalculatedRows::AddNamed(f.record, CPowerSystem {}, "V1", why));
    ASSERT_TRUE(CCalculatedRows::Remove(f.record, *CCalculatedRows::Rows(f.record).front()));
    // With V1 gone the second row moves to the front. A row's name is its bay's name, a colon and
    // the quantity.
    EXPECT_EQ(CCalculatedRows::Rows(f.record).front()->GetName(), f.system.m_arrBays.front().m_strName + ":Z-AG");
    CCalculatedRows::RemoveAll(f.record);
    EXPECT_EQ(f.record.m_lstGroups.GetCount(), groups);
}

TEST(CalculatedRowsTest, CursorTextsAreTheModelsValuesOnEitherSide)
{
    CFaultRecord f;
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(f.record, f.system, "V1,I0", why)) << why;
    CCalculatedObj& v1 = *CCalculatedRows::Rows(f.record)[0];
    CCalculatedObj& i0 = *CCalculatedRows::Rows(f.record)[1];
    const int fault = f.record.Timeline().FindFirst(f.answers["fault"]["sample"].get<int>());
    v1.SetCursorSample(1, fault);
    v1.SetCursorSample(2, 3);  // inside the first cycle: no window ends there
    i0.SetCursorSample(1, fault);
    EXPECT_EQ(v1.CursorText(1), "\xE2\x80\xA6");  // before the blocks are in
    // Until this call the rows hold no values, and the cursor text is an ellipsis.
    ASSERT_TRUE(CCalculatedRows::FillAll(f.record, f.system));
    ASSERT_TRUE(v1.IsComplete());
    // The model's primary answers, over 132000/110 V and 1000/1 A on the secondary side.
    const double volts = f.answers["fault"]["voltage"]["positive"][0].get<double>();
    const double amperes = f.answers["fault"]["current"]["zero"][0].get<double>();
    // 132000/110 is 1200, so the primary volts are divided by 1200; the current ratio of 1000/1
    // gives the 1000 below. The tolerances are relative, half a percent and one percent.
    EXPECT_NEAR(v1.ValueAt(fault), volts / 1200.0, 0.005 * volts / 1200.0);
    EXPECT_NEAR(i0.ValueAt(fault), amperes / 1000.0, 0.01 * amperes / 1000.0);
    // Four digits and the unit with its prefix.
    const auto expectText = [](const std::string& text, double value, const std::string& unit) {
        const size_t space = text.find(' ');
        ASSERT_NE(space, std::string::npos) << text;
        EXPECT_EQ(text.substr(space + 1), unit) << text;
        EXPECT_NEAR(std::stod(text.substr(0, space)), value, 0.005 * value) << text;
        // Four digits and a decimal point are at most five characters before the space.
        EXPECT_LE(space, 5u) << text;
    };
    expectText(v1.CursorText(1), volts / 1200.0, "V");
    // A dash means that the value was worked out and there is none, unlike the ellipsis of a row
    // still to be filled. A window ending here would need 80 samples, more than there are, so the
    // value is NaN.
    EXPECT_EQ(v1.CursorText(2), "-");
    EXPECT_TRUE(std::isnan(v1.ValueAt(3)));
    // The switch to primary changes only how values are shown: no second FillAll is needed, and
    // the same volts now read in kV.
    f.record.SetShowPrimaryAll(true);
    expectText(v1.CursorText(1), volts / 1000.0, "kV");
    EXPECT_EQ(v1.GetScaleUnit(), "kV");
}

TEST(CalculatedRowsTest, ValuesThatCancelAfterTheClearingReadZero)
{
    CFaultRecord f;
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(f.record, f.system, "I0,P", why)) << why;
    ASSERT_TRUE(CCalculatedRows::FillAll(f.record, f.system));
    CCalculatedObj& i0 = *CCalculatedRows::Rows(f.record)[0];
    CCalculatedObj& p = *CCalculatedRows::Rows(f.record)[1];
    // Two cycles after the last pole cleared the model has no current: I0 and P are zero, not their
    // sums' rounding with a prefix.
    ASSERT_TRUE(f.answers["times"]["clearedSample"].is_number());
    // 160 samples are two cycles of 80, so a one-cycle window ending here lies wholly after the
    // clearing.
    const int cleared = f.record.Timeline().FindFirst(f.answers["times"]["clearedSample"].get<int>() + 160);
    const int fault = f.record.Timeline().FindFirst(f.answers["fault"]["sample"].get<int>());
    for (CCalculatedObj* row : {&i0, &p}) {
        row->SetCursorSample(1, fault);
        row->SetCursorSample(2, cleared);
    }
    EXPECT_EQ(i0.CursorText(2), "0 A");
    EXPECT_EQ(p.CursorText(2), "0 W");
    f.record.SetShowPrimaryAll(true);
    EXPECT_EQ(i0.CursorText(2), "0 A");
    EXPECT_EQ(p.CursorText(2), "0 W");
    // The fault's own values stay as they are, and so does the step down to zero (primary amperes).
    const auto amperesOf = [](const std::string& text) {
        const size_t space = text.find(' ');
        const std::string unit = space == std::string::npos ? "" : text.substr(space + 1);
        const double prefix = unit == "mA" ? 1e-3 : unit == "A" ? 1.0 : unit == "kA" ? 1e3 : NAN;
        return std::stod(text) * prefix;
    };
    const double amperes = f.answers["fault"]["current"]["zero"][0].get<double>();
    EXPECT_NEAR(amperesOf(i0.CursorText(1)), amperes, 0.01 * amperes) << i0.CursorText(1);
    // The difference is cursor 2 less cursor 1: zero minus the fault current, hence the minus
    // sign.
    EXPECT_NEAR(amperesOf(i0.DeltaText()), -amperes, 0.01 * amperes) << i0.DeltaText();
}

TEST(CalculatedRowsTest, OnlyABillionthOfTheLargestValueReadsZero)
{
    struct Case {
        float value;
        const char* text;
    };
    // Against a largest value of 100 A the line lies at 1e-7 A.
    for (const Case c : {Case{5e-8f, "0 A"}, Case{-5e-8f, "0 A"}, Case{3e-7f, "0.0003 mA"}, Case{0.25f, "250 mA"},
                         Case{0.0f, "0 A"}}) {
        CCalculatedObj row(2, "A", CCalculatedObj::EAxis::FromZero);
        // The first value only sets the largest of the row; the cursor goes on the second, the one
        // under test.
        row.StoreBlock(0, {100.0f, c.value});
        row.SetCursorSample(1, 1);
        EXPECT_EQ(row.CursorText(1), c.text) << c.value;
    }
}

TEST(CalculatedRowsTest, ALoopsAxisTopFollowsTheFaultNotTheDyingCurrent)
{
    struct Case {
        const char* fault;
        const char* loop;
        double place;
    };
    // Each fault type is paired with a loop that it involves, at a different fraction of the
    // line's length.
    for (const Case c : {Case {"AG", "Z-AG", 0.5}, Case {"BC", "Z-BC", 0.3}, Case {"ABC", "Z-AB", 0.8}}) {
        CTempDir dir;
        const std::string options = std::string("--fault ") + c.fault + " --place " + std::to_string(c.place);
        const GeneratedModel model = GenerateModel(dir, "--frequency 50 --rate 4000 --duration 0.4 " + options);
        ASSERT_EQ(model.run.status, 0) << model.run.err;
        const Json& answers = model.answers;
        CComtradeAssay record;
        ASSERT_EQ(record.Load(model.cfg), 0);
        CPowerSystem system = CPhaseSetFinder::Find(record);
        const Json& l = answers["model"]["line"];
        system.FillLine(CLineData(l[0], l[1], l[2], l[3], l[4]));
        std::string why;
        ASSERT_TRUE(CCalculatedRows::AddNamed(record, system, c.loop, why)) << why;
        ASSERT_TRUE(CCalculatedRows::FillAll(record, system));
        CCalculatedObj& row = *CCalculatedRows::Rows(record).front();
        // The line data are primary ohms, so the row must show primary values to be compared with
        // them.
        row.SetShowPrimary(true);
        // The line's impedance from the relay to the fault, primary ohms.
        const double toFault = c.place * std::hypot(l[0].get<double>(), l[1].get<double>());
        double largest = 0.0;
        // Positions without a value are NaN and are left out of the maximum.
        for (int i = 0; i < row.GetValueCount(); ++i)
            if (std::isfinite(row.ValueAt(i)))
                largest = std::max(largest, row.ValueAt(i));
        // As the breaker clears, the window's last bits of current give |Z| far above the fault's.
        ASSERT_GT(largest, 50.0 * toFault) << c.fault;
        const CCalculatedObj::Axis axis = row.CalcAxis();
        const double top = axis.high;
        EXPECT_EQ(axis.low, 0.0) << c.fault;
        // For a fault at 10 ohms the peak must exceed 500 ohms, yet the axis has to end between
        // 10.5 and 20, leaving the fault's value inside the picture and easy to read.
        EXPECT_GT(top, 1.05 * toFault) << c.fault;
        EXPECT_LT(top, 2.0 * toFault) << c.fault;
    }
}

TEST(CalculatedRowsTest, TheCsvExportAndATrimLeaveThemOut)
{
    CFaultRecord f;
    // The same files loaded a second time without calculated rows give the expected output, so no
    // stored text is needed.
    CComtradeAssay plain;
    ASSERT_EQ(plain.Load(f.dir.File("m.cfg")), 0);
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(f.record, f.system, "V1,P,f", why)) << why;
    ASSERT_TRUE(CCalculatedRows::FillAll(f.record, f.system));
    // Both sides of the transformers are exported, as the primary option changes the numbers
    // written.
    for (const bool primary : {false, true}) {
        CSampleExport::Options options;
        options.primary = primary;
        EXPECT_EQ(CSampleExport::Text(f.record, options), CSampleExport::Text(plain, options));
    }
    CRecordTrimmer withRows;
    CRecordTrimmer without;
    // Both trims take the same range and type, so their files must agree byte for byte.
    ASSERT_TRUE(withRows.Write(f.record, 100, 900, f.dir.File("a"), CRecordTrimmer::EType::Ascii)) << withRows.Error();
    ASSERT_TRUE(without.Write(plain, 100, 900, f.dir.File("b"), CRecordTrimmer::EType::Ascii)) << without.Error();
    EXPECT_EQ(ReadFileBytes(f.dir.File("a.dat")), ReadFileBytes(f.dir.File("b.dat")));
    const std::string a = ReadFileBytes(f.dir.File("a.cfg"));
    EXPECT_EQ(a, ReadFileBytes(f.dir.File("b.cfg")));
    // Equal files alone would not show this: the name of the added row must be in neither.
    EXPECT_EQ(a.find("V1"), std::string::npos);
}

}  // namespace
