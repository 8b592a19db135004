// Records whose sampling rate changes, and records with time stamps only: each sample's time from its
// own run, the one-cycle analysis with the run's window, the time axis and the marks where the rate
// changes.
#include "diagram/RateSegments.h"
#include "diagram/ViewSettings.h"
#include "model/AnalogObj.h"
#include "platform/Format.h"
#include "platform/RecordingDC.h"
#include "record/ComtradeAssay.h"
#include "record/LoadError.h"
#include "record/RecordTrimmer.h"
#include "support/ConfigText.h"
#include "support/ReferenceAnalysis.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

namespace {

// Builds small COMTRADE records in a temporary directory, loads them and checks how samples are
// timed, analysed, drawn and saved when the sampling rate changes along the record or only time
// stamps are given. Most cases edit a sample configuration, generate matching ASCII data and load
// both with the tolerant loader, which returns a code and a list of repairs; the code must be 0
// before the record is looked at. Expected values come from rate arithmetic, from a reference
// analysis or from the drawing calls a recording device context collects. A closing randomised
// case feeds odd rate lines and stamps through the same path.
constexpr int kRateCountLine = 8;  // index in SampleConfigLines: the count, then one rate line
// Holds only while there is one rate line: the count is at index 8, that line at 9 and the first
// time at 10. Config shifts it when the number of rate lines differs.
constexpr int kFirstTimeLine = 10;

// Comparing bit patterns is stricter than comparing doubles: 0.0 and -0.0 differ here, and a
// result that is off in its last bit fails.
std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }

// The sample configuration with its rate lines replaced, ASCII data, the trigger 50 ms after the
// first sample and the time multiplier given.
std::vector<std::string> Config(const std::vector<std::string>& rateLines, const std::string& mult = "1",
                                const std::string& revision = "1999")
{
    std::vector<std::string> lines = SampleConfigLines();
    lines[0] = "Station A,Dev1," + revision;
    // Takes out the count and the single rate line together, so rateLines must bring its own count
    // as its first element.
    lines.erase(lines.begin() + kRateCountLine, lines.begin() + kRateCountLine + 2);
    lines.insert(lines.begin() + kRateCountLine, rateLines.begin(), rateLines.end());
    // The two removed lines are subtracted from those put in: {"2", "1200,40", "600,100"} has
    // three entries, so the first time moves from index 10 to 11. The trigger time, file type and
    // multiplier follow it in that order.
    const size_t first = kFirstTimeLine + rateLines.size() - 2;
    lines[first] = "01/01/2007,12:22:50.400000";
    lines[first + 1] = "01/01/2007,12:22:50.450000";
    lines[first + 2] = "ASCII";
    lines[first + 3] = mult;
    return lines;
}

// Raw value of channel c at position i: a distorted wave, so that every harmonic has something.
int Raw(int c, int i)
{
    // One wave takes 17 samples, which matches neither the 20-sample nor the 10-sample window used
    // below, so the analysis results keep varying from sample to sample.
    const double t = 6.283185307179586 * i / 17.0;
    // The last term adds a repeating ripple of 0 to 600 in steps of 150. Nothing is random, so a
    // sample can be computed again from its channel and position alone.
    return static_cast<int>(std::lround(3000 * std::sin(t + c) + 700 * std::cos(3 * t) + 150 * ((i * 7 + c) % 5)));
}

// Each row holds a sample number counted from 1, the stamp, three values from Raw, a constant 0
// and a value alternating between 0 and 1. The number of stamps decides the number of rows.
std::string AsciiData(const std::vector<std::int64_t>& times)
{
    std::string dat;
    for (size_t i = 0; i < times.size(); ++i) {
        const int p = static_cast<int>(i);
        dat += std::to_string(i + 1) + "," + std::to_string(times[i]) + "," + std::to_string(Raw(0, p)) + "," +
               std::to_string(Raw(1, p)) + "," + std::to_string(Raw(2, p)) + ",0," + std::to_string(p % 2) + "\n";
    }
    return dat;
}

// Each stamp is rounded from its own product instead of adding a rounded step, so the error never
// builds up: 833.33 gives 0, 833, 1667, 2500.
std::vector<std::int64_t> Times(int count, double micros)
{
    std::vector<std::int64_t> times(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        times[static_cast<size_t>(i)] = std::llround(i * micros);
    return times;
}

// Keeps the outcome of one load together. Load fills it in place, and the tests assert that code
// is 0 before they rely on record.
struct Loaded {
    CComtradeAssay record;
    CRepairList repairs;
    int code = 0;
};

// The data file is written first, so it is already there when the loader is handed the
// configuration with the same base name.
void Load(Loaded& out, const std::vector<std::string>& lines, const std::vector<std::int64_t>& times)
{
    CTempDir dir;
    dir.Write("rec.dat", AsciiData(times));
    out.code = out.record.LoadTolerant(dir.Write("rec.cfg", JoinLines(lines)), out.repairs);
}

// Matches a part of the text, so a test can pin the line number or the key phrase of a repair
// without fixing its full wording.
bool HasRepair(const CRepairList& repairs, const std::string& part)
{
    const std::vector<std::string> texts = repairs.Texts();
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

}  // namespace

TEST(RateSegments, PositionsAndTimesFollowEachRun)
{
    // Each Add gives the end of a run, not its length, and the run starts where the one before
    // ended: here [0,40), [40,100) and [100,160).
    CRateSegments rates;
    rates.Add(40, 1200.0);
    rates.Add(40, 9.0);  // ends where the last one does: nothing
    rates.Add(100, 600.0);
    rates.Add(160, 2400.0);
    ASSERT_EQ(rates.GetCount(), 3);
    EXPECT_TRUE(rates.HasChanges());
    // A boundary belongs to the run that starts there, so position 40 is in segment 1. Position 70
    // is 33.3 ms for the first run plus 30 samples at 600 Hz, 83.3 ms in all. A position before
    // the start is extended at the first run's rate, giving -2.5 ms for -3.
    const struct {
        double position;
        int segment;
        double seconds;
    } rows[] = {
        {0, 0, 0.0},       {39, 0, 39 / 1200.0},          {40, 1, 40 / 1200.0},
        {70, 1, 40 / 1200.0 + 30 / 600.0},                  {100, 2, 40 / 1200.0 + 60 / 600.0},
        {159.5, 2, 40 / 1200.0 + 60 / 600.0 + 59.5 / 2400.0}, {-3, 0, -3 / 1200.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.position);
        // IndexAt takes a whole sample, while the two conversions below accept fractions: 159.5 is
        // looked up as sample 159 but timed as 159.5.
        EXPECT_EQ(rates.IndexAt(static_cast<int>(std::floor(row.position))), row.segment);
        EXPECT_NEAR(rates.SecondsAt(row.position), row.seconds, 1e-12);
        // Converting the time back must return the same position, which ties PositionAt to
        // SecondsAt on both sides of a boundary.
        EXPECT_NEAR(rates.PositionAt(row.seconds), row.position, 1e-9);
    }
    // Cutting at 70 shortens the second run and drops the third. Cutting at 40 then leaves the
    // second run no samples, so it disappears rather than staying as an empty run.
    rates.Truncate(70);
    ASSERT_EQ(rates.GetCount(), 2);
    EXPECT_EQ(rates[1].end, 70);
    rates.Truncate(40);
    EXPECT_EQ(rates.GetCount(), 1);

    // Two separate ends with equal rates are not a change; HasChanges looks at the rates, not at
    // how many runs were added.
    CRateSegments same;
    same.Add(10, 50.0);
    same.Add(20, 50.0);
    EXPECT_FALSE(same.HasChanges());
}

TEST(RateChange, EveryRunIsAnalysedWithItsOwnWindowAgainstTheLiteralAnalysis)
{
    // 40 samples at 1200 Hz (20 a cycle at 60 Hz), then 60 at 600 Hz (10 a cycle): harmonics up to
    // the 9th in the first run, the 4th in the second.
    Loaded l;
    // The numbers in the rate lines are last samples, so "600,100" covers samples 41 to 100. The
    // stamps keep stepping by 833 us through both runs, yet the times expected below follow the
    // rate lines.
    Load(l, Config({"2", "1200,40", "600,100"}), Times(100, 833));
    ASSERT_EQ(l.code, 0);
    const CComtradeAssay& r = l.record;
    EXPECT_TRUE(HasRepair(l.repairs, "each sample timed and analysed at its own rate"));
    ASSERT_EQ(r.RateSegments().GetCount(), 2);
    EXPECT_EQ(r.m_nSamplesPerCycle, 20);
    EXPECT_EQ(r.m_nMaxHarmonic, 9);
    // 50 ms: the 40 samples of the first run take 33.3 ms, the rest is 10 samples at 600 Hz.
    EXPECT_EQ(r.m_nTriggerSample, 50);
    // The interval crosses the boundary at 40: ten samples of 1/1200 s and ten of 1/600 s make 25
    // ms.
    EXPECT_NEAR(r.SecondsBetween(30, 50), 10 / 1200.0 + 10 / 600.0, 1e-12);

    // N is the run's samples per cycle and H its highest harmonic, here N / 2 - 1: 20 gives 9 and
    // 10 gives 4. The ranges are half open and counted from 0.
    const struct {
        int begin, end, N, H;
    } runs[] = {{0, 40, 20, 9}, {40, 100, 10, 4}};
    for (const CAnalogObj* ch : r.AnalogChannels()) {
        SCOPED_TRACE(ch->GetName());
        ASSERT_TRUE(ch->HasAnalysis());
        double largest = 0.0;
        for (const auto& run : runs) {
            // The literal analysis of the run alone: its window starts empty at the run's first sample.
            CReferenceChannel reference(ch->GetA(), ch->GetB(), run.N, run.H);
            for (int i = run.begin; i < run.end; ++i)
                reference.Push(i + 1, 0, ch->GetRaw(i));
            // Values are read only after the whole run has been pushed. The reference knows this
            // run alone, so its results are indexed from the run's first sample.
            for (int i = run.begin; i < run.end; ++i) {
                SCOPED_TRACE(i);
                const CAnalogValue got = ch->GetValue(i);
                const CAnalogValue& want = *reference.m_lstValues[static_cast<size_t>(i - run.begin)];
                // No tolerance is allowed here: the record's analysis has to reproduce the
                // reference's double results to the last bit.
                EXPECT_EQ(Bits(got.m_dFundMag), Bits(want.m_dFundMag));
                EXPECT_EQ(Bits(got.m_dFundPhase), Bits(want.m_dFundPhase));
                EXPECT_EQ(Bits(got.m_dRmsWindow), Bits(want.m_dRmsWindow));
                // Stops the test if the sizes differ, because the loop below indexes both arrays
                // by the size of the first.
                ASSERT_EQ(got.m_arrMag.GetSize(), want.m_arrMag.GetSize());
                for (int k = 0; k < got.m_arrMag.GetSize(); ++k)
                    EXPECT_EQ(Bits(got.m_arrMag[k]), Bits(want.m_arrMag[k])) << "harmonic " << k + 1;
                // The drawn RMS keeps mean squares in single precision.
                EXPECT_NEAR(ch->GetRmsWindow(i), want.m_dRmsWindow, 1e-6 * want.m_dRmsWindow);
                // Collected over both runs, since GetMaxRms is one value for the whole channel and
                // not one per run.
                largest = std::max(largest, want.m_dRmsWindow);
            }
        }
        // Guards against a channel of zeros, for which the comparisons above would pass without
        // proving much.
        EXPECT_GT(largest, 0.0);
        EXPECT_NEAR(ch->GetMaxRms(), largest, 1e-6 * largest);
    }
}

TEST(RateChange, EachRunAnalysesTheHarmonicsItsWindowHolds)
{
    // 96 samples at 1920 Hz (32 a cycle: harmonics up to the 15th), then 24 at 240 Hz (4 a cycle: the
    // fundamental alone).
    const STwoRateRecord files = TwoRateRecord(1920, 96, 240, 24);
    CTempDir dir;
    dir.Write("rec.dat", files.dat);
    CComtradeAssay record;
    CRepairList repairs;
    ASSERT_EQ(record.LoadTolerant(dir.Write("rec.cfg", files.cfg), repairs), 0);
    EXPECT_EQ(record.m_nMaxHarmonic, 15);
    // An amplitude of 10000 times 0.01 is a peak of 100, so about 70.71 as an RMS.
    const double fundamental = 10000 * 0.01 / std::sqrt(2.0);  // raw amplitude times a, as an RMS
    const struct {
        int channel;
        double thd;            // percent, from the harmonics the fixture added
        int harmonic;          // one of them, with its percentage
        double percent;
    } cases[] = {{0, 20.0, 5, 20.0}, {1, std::hypot(10.0, 5.0), 7, 5.0}, {2, 0.0, 3, 0.0}};
    // The THD is the root of the summed squares of the harmonic percentages: 10 % and 5 % give
    // about 11.18 %. Channel 2 has no harmonics and a fundamental ten times as large.
    for (const auto& c : cases) {
        CAnalogObj& ch = *record.AnalogChannels().at(static_cast<size_t>(c.channel));
        SCOPED_TRACE(ch.GetName());
        // The last sample of the fast run: a whole cycle of it in the window.
        ch.m_nCursor1Sample = 96;
        ch.UpdateCursorValues(1);
        ASSERT_EQ(ch.GetCursorValue(1).m_arrMag.GetSize(), 15);
        // Percentages start at the 2nd harmonic because they are relative to the fundamental, so
        // there is one fewer than magnitudes. Harmonic h is therefore at index h - 2, the 5th at
        // index 3.
        ASSERT_EQ(ch.GetCursorValue(1).m_arrPercent.GetSize(), 14);
        EXPECT_NEAR(ch.GetCursorValue(1).m_dFundMag, fundamental * (c.channel == 2 ? 10 : 1), 1e-3 * fundamental);
        EXPECT_NEAR(ch.GetCursorValue(1).m_dThd, c.thd, 0.02);
        EXPECT_NEAR(ch.GetCursorValue(1).m_arrPercent[c.harmonic - 2], c.percent, 0.02);
        EXPECT_TRUE(ch.GetCursorValue(1).HoldsHarmonic(15));
        // The last sample of the slow run: only the fundamental, and the THD of what the run holds.
        ch.m_nCursor1Sample = 120;
        ch.UpdateCursorValues(1);
        // The arrays shrink with the run under the cursor even though the record's highest
        // harmonic is still 15, so a reader has to use their size or HoldsHarmonic and not the
        // record's figure.
        EXPECT_EQ(ch.GetCursorValue(1).m_arrMag.GetSize(), 1);
        EXPECT_EQ(ch.GetCursorValue(1).m_arrPercent.GetSize(), 0);
        EXPECT_NEAR(ch.GetCursorValue(1).m_dFundMag, fundamental * (c.channel == 2 ? 10 : 1), 1e-3 * fundamental);
        EXPECT_EQ(ch.GetCursorValue(1).m_strThdText, "0.00 %");
        EXPECT_TRUE(ch.GetCursorValue(1).HoldsHarmonic(1));
        EXPECT_FALSE(ch.GetCursorValue(1).HoldsHarmonic(2));
    }
}

TEST(RateChange, ARunBelowOneWindowACycleIsShownAndNotAnalysed)
{
    Loaded l;
    // Samples 41 to 60 run at 120 Hz between two runs at 1200 Hz. The indices 30, 50 and 90
    // checked below fall in one run each.
    Load(l, Config({"3", "1200,40", "120,60", "1200,100"}), Times(100, 833));
    ASSERT_EQ(l.code, 0);
    const CAnalogObj& ch = *l.record.AnalogChannels().at(0);
    ASSERT_TRUE(ch.HasAnalysis());
    // The slow run does not lower the record's highest harmonic, which still comes from the runs
    // at 1200 Hz.
    EXPECT_EQ(l.record.m_nMaxHarmonic, 9);
    EXPECT_GT(ch.GetValue(30).m_dFundMag, 0.0);
    EXPECT_EQ(ch.GetValue(50).m_dFundMag, 0.0);  // 2 samples a cycle
    EXPECT_EQ(ch.GetRmsWindow(50), 0.0);
    // Sample 90 lies 30 samples into the third run, more than its 20-sample window, so the
    // analysis has resumed in full after the gap.
    EXPECT_GT(ch.GetValue(90).m_dFundMag, 0.0);
}

TEST(RateChange, TimeStampsAloneGiveTheRateWhenTheyKeepOneStep)
{
    std::vector<std::int64_t> jitter = Times(100, 833.33);
    for (size_t i = 0; i < jitter.size(); i += 3)
        jitter[i] += 1;  // a recorder's clock, a microsecond off now and then
    std::vector<std::int64_t> broken = Times(100, 833.33);
    // Continues from stamp 49 with steps of 1666 us, so the stamps stay increasing but no single
    // rate fits both halves.
    for (size_t i = 50; i < broken.size(); ++i)
        broken[i] = broken[49] + static_cast<std::int64_t>(i - 49) * 1666;
    // The stamps count in units of the multiplier: 416.67 times 2 is again about 833.3 us, so that
    // row must give the same 1200 Hz as the first.
    const struct {
        const char* what;
        std::vector<std::int64_t> times;
        std::string mult;
        int samplesPerCycle;  // 0: not analysed
        const char* repair;
    } rows[] = {
        {"one step", Times(100, 833.33), "1", 20, "read at 1200"},
        {"a microsecond of jitter", jitter, "1", 20, "read at 1200"},
        {"stamps in units of 2 us", Times(100, 416.67), "2", 20, "read at 1200"},
        {"the step doubles half-way", broken, "1", 0, "not analysed"},
        {"all stamps zero", std::vector<std::int64_t>(100, 0), "1", 0, "not analysed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Loaded l;
        // A count of 0 is still followed by one line, with rate 0 and the last sample number; this
        // is how a configuration says that only the stamps carry the time.
        Load(l, Config({"0", "0,100"}, row.mult), row.times);
        ASSERT_EQ(l.code, 0);
        EXPECT_EQ(l.record.m_nSamplesPerCycle, row.samplesPerCycle);
        EXPECT_EQ(l.record.IsAnalysed(), row.samplesPerCycle > 0);
        EXPECT_EQ(l.record.AnalogChannels().at(0)->HasAnalysis(), row.samplesPerCycle > 0);
        EXPECT_TRUE(HasRepair(l.repairs, std::string("line 9: ")));
        EXPECT_TRUE(HasRepair(l.repairs, row.repair)) << l.repairs.Texts().back();
        if (row.samplesPerCycle > 0) {
            EXPECT_NEAR(l.record.m_dSampRate, 1200.0, 2.0);
            EXPECT_EQ(l.record.m_nTriggerSample, 60);  // 50 ms at the rounded-down 1200 Hz
        }
    }
}

TEST(RateChange, WithoutALineFrequencyTheSamplesAreShownAndNotAnalysed)
{
    std::vector<std::string> lines = Config({"1", "1200,100"});
    lines[7] = " 0.000000";
    Loaded l;
    Load(l, lines, Times(100, 833));
    ASSERT_EQ(l.code, 0);
    EXPECT_TRUE(HasRepair(l.repairs, "line 8: '0.000000': line frequency 0, read without analysis"));
    EXPECT_FALSE(l.record.IsAnalysed());
    EXPECT_FALSE(l.record.AnalogChannels().at(0)->HasAnalysis());
    EXPECT_EQ(l.record.AnalogChannels().at(0)->GetValueCount(), 100);
    EXPECT_EQ(l.record.m_nTriggerSample, 60);  // 50 ms at the rate itself
    EXPECT_NEAR(l.record.SecondsBetween(0, 60), 0.05, 1e-12);

    // The strict loader must refuse the very same files with code 18; reading on without a line
    // frequency is left to the tolerant loader.
    CTempDir dir;
    dir.Write("rec.dat", AsciiData(Times(100, 833)));
    CComtradeAssay strict;
    EXPECT_EQ(strict.Load(dir.Write("rec.cfg", JoinLines(lines))), 18);
}

TEST(RateChange, TheTimeAxisCountsEachRunAtItsRateAndMarksWhereItChanges)
{
    Loaded l;
    Load(l, Config({"2", "1200,40", "600,100"}), Times(100, 833));
    ASSERT_EQ(l.code, 0);
    CAnalogObj& ch = *l.record.AnalogChannels().at(0);
    // The layout has to be set before the plot rectangle is read or the axis drawn, as both depend
    // on it.
    ch.SetLayoutRect({500, 0, 20500, -300}, true);
    const CRect plot = ch.m_rcPlot;
    const CRecordInfo info = l.record.GetRecordInfo();
    // The pointer is set here because the rates differ; a record with one rate throughout has
    // null, so users must check it before following it.
    ASSERT_NE(info.m_pRates, nullptr);
    const CRateSegments& rates = *info.m_pRates;
    const double width = plot.right - plot.left;
    // Time labels count milliseconds from the trigger, so its time is subtracted from every
    // label's time below.
    const double trigger = rates.SecondsAt(info.m_nTriggerSample);

    for (const EXAxisMode mode : {EXAxisMode::Time, EXAxisMode::SampleNumber}) {
        CViewSettings view;
        view.m_nXAxisMode = mode;
        CRecordingDC dc;
        ch.DrawTimeAxis(view, dc, info, 0, 0);

        // One thin dashed line across the plot where the rate changes, with the new rate.
        std::vector<CRecordingDC::CPrimitive> dashed;
        for (const auto& line : dc.Lines())
            if (line.state.pen.lopnStyle == PS_DASH)
                dashed.push_back(line);
        ASSERT_EQ(dashed.size(), 1u);
        // The 100 samples span the plot's width, so the change at sample 40 lies at 40 % of it in
        // both axis modes. The cast drops the fraction to arrive at the same whole coordinate as
        // the drawing.
        const int boundaryX = plot.left + static_cast<int>(width * 40 / 100);
        EXPECT_EQ(dashed[0].points[0].x, boundaryX);
        EXPECT_EQ(dashed[0].points[1].x, boundaryX);
        EXPECT_EQ(dashed[0].points[0].y, plot.top);
        EXPECT_EQ(dashed[0].points[1].y, plot.bottom);
        EXPECT_EQ(dc.TextsEqualTo("600 Hz").size(), 1u);
        // In this mode the numbers under the axis are samples and not milliseconds, so the check
        // below does not apply to them.
        if (mode == EXAxisMode::SampleNumber)
            continue;

        // Every time label stands where its time falls, on both sides of the change.
        int before = 0;
        int after = 0;
        for (const auto& text : dc.Texts()) {
            // Keeps only texts that are whole numbers, which leaves out "600 Hz" and other
            // wording.
            if (!std::regex_match(text.text, std::regex("-?[0-9]+")))
                continue;
            // Turns the label's place back into a sample position, which SecondsAt then times with
            // the rate of the run it falls in.
            const double position = (text.points[0].x - plot.left) * 100 / width;
            const double ms = (rates.SecondsAt(position) - trigger) * 1000;
            SCOPED_TRACE(text.text + " at position " + std::to_string(position));
            EXPECT_NEAR(ms, std::stod(text.text), 1.05);
            (position < 40 ? before : after) += 1;
        }
        // The first run lasts 33.3 ms and the second 100 ms. Requiring labels in both keeps the
        // loop from passing with nothing to compare.
        EXPECT_GE(before, 2);
        EXPECT_GE(after, 3);
    }
}

TEST(RateChange, ALabelWithNoRoomOverThePlotTakesItsPlaceAmongTheTimeLabels)
{
    // Two changes one sample apart: the second label would run into the first over the plot's top.
    Loaded l;
    // The middle run is sample 41 alone, so the changes are at positions 40 and 41, only 1 % of
    // the plot's width apart.
    Load(l, Config({"3", "1200,40", "600,41", "1200,100"}), Times(100, 833));
    ASSERT_EQ(l.code, 0);
    CAnalogObj& ch = *l.record.AnalogChannels().at(0);
    ch.SetLayoutRect({500, 0, 10500, -300}, true);
    const CRect plot = ch.m_rcPlot;
    CRecordingDC dc;
    ch.DrawTimeAxis(CViewSettings {}, dc, l.record.GetRecordInfo(), 0, 0);
    ASSERT_EQ(dc.TextsEqualTo("600 Hz").size(), 1u);
    ASSERT_EQ(dc.TextsEqualTo("1200 Hz").size(), 1u);
    EXPECT_EQ(dc.TextsEqualTo("600 Hz")[0].points[0].y, plot.top + 10);
    // Each text's span from its alignment, as wide as the recording device measures it.
    struct Span {
        std::string text;
        int left, right, y;
    };
    std::vector<Span> spans;
    for (const auto& t : dc.Texts()) {
        const int w = CRecordingDC::TextWidth(t.text, t.state.font);
        // TA_CENTER contains the bit of TA_RIGHT, so the masked value is compared as a whole;
        // testing single bits would take centred text for right-aligned.
        const int align = t.state.nTextAlign & (TA_CENTER | TA_RIGHT);
        const int left = align == TA_CENTER ? t.points[0].x - w / 2 : align == TA_RIGHT ? t.points[0].x - w : t.points[0].x;
        spans.push_back({t.text, left, left + w, t.points[0].y});
    }
    // The moved label stands in the time labels' line, next to its own line, and no label of that line
    // runs into another.
    const Span moved = *std::find_if(spans.begin(), spans.end(), [](const Span& s) { return s.text == "1200 Hz"; });
    EXPECT_EQ(moved.y, plot.bottom + 70);
    const int boundaryX = plot.left + static_cast<int>((plot.right - plot.left) * 41 / 100);
    // The label may stand on either side of its line, 15 units away: its left edge to the right of
    // the line or its right edge to the left.
    EXPECT_TRUE(moved.left == boundaryX + 15 || moved.right == boundaryX - 15) << moved.left << " " << moved.right;
    int timeLabels = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        if (spans[i].y != moved.y)
            continue;
        timeLabels += spans[i].text != "1200 Hz" ? 1 : 0;
        for (size_t j = i + 1; j < spans.size(); ++j)
            if (spans[j].y == moved.y) {
                // Spans that just touch are accepted; only a real overlap fails.
                EXPECT_TRUE(spans[i].right <= spans[j].left || spans[j].right <= spans[i].left)
                    << spans[i].text << " and " << spans[j].text;
            }
    }
    EXPECT_GE(timeLabels, 4) << "only the time labels in its way give way";
}

TEST(RateChange, OneRateRecordsDrawNoRateMarks)
{
    Loaded l;
    // There are two rate lines but only one rate, so the record must be treated like one with a
    // single run.
    Load(l, Config({"2", "1200,40", "1200,100"}), Times(100, 833));
    ASSERT_EQ(l.code, 0);
    EXPECT_EQ(l.record.GetRecordInfo().m_pRates, nullptr);
    CAnalogObj& ch = *l.record.AnalogChannels().at(0);
    ch.SetLayoutRect({500, 0, 20500, -300}, true);
    CRecordingDC dc;
    ch.DrawTimeAxis(CViewSettings {}, dc, l.record.GetRecordInfo(), 0, 0);
    for (const auto& line : dc.Lines())
        EXPECT_NE(line.state.pen.lopnStyle, PS_DASH);
    // Shows that the axis was drawn at all; otherwise the missing dashed lines would prove
    // nothing.
    EXPECT_FALSE(dc.Texts().empty());
}

TEST(RateChange, ASavedRangeKeepsTheRatesOfItsRuns)
{
    // The range is counted from 0 and includes both ends. From 30 to 70 are 41 samples, 10 at 1200
    // Hz and 31 at 600 Hz, and as the lines hold last sample numbers they read 10 and 41. Records
    // timed by stamps keep rate 0, so the saved copy is timed by its stamps too.
    const struct {
        const char* what;
        std::vector<std::string> rateLines;
        std::vector<std::int64_t> times;
        int from, to;
        std::vector<std::pair<double, int>> rates;  // what the saved record's rate lines say
        double firstSeconds;                       // its first sample after the source's first
        std::string mult = "1";
        std::string revision = "1999";
    } rows[] = {
        {"across the change", {"2", "1200,40", "600,100"}, Times(100, 833), 30, 70, {{1200, 10}, {600, 41}}, 30 / 1200.0},
        {"inside the second run", {"2", "1200,40", "600,100"}, Times(100, 833), 50, 59, {{600, 10}}, 40 / 1200.0 + 10 / 600.0},
        {"time stamps alone", {"0", "0,100"}, Times(100, 833.33), 20, 29, {{0, 10}}, 20 * 833.33e-6},
        {"time stamps in units of 2 us, 2013", {"0", "0,100"}, Times(100, 416.67), 20, 29, {{0, 10}}, 40 * 416.67e-6, "2", "2013"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Loaded source;
        Load(source, Config(row.rateLines, row.mult, row.revision), row.times);
        ASSERT_EQ(source.code, 0);
        EXPECT_EQ(source.record.m_dTimeMult, std::stod(row.mult));
        CTempDir dir;
        CRecordTrimmer trimmer;
        ASSERT_TRUE(trimmer.Write(source.record, row.from, row.to, dir.File("part"), CRecordTrimmer::EType::Ascii))
            << trimmer.Error();

        CComtradeAssay saved;
        CRepairList repairs;
        ASSERT_EQ(saved.LoadTolerant(dir.File("part.cfg"), repairs), 0);
        ASSERT_EQ(saved.m_configExtras.rates.size(), row.rates.size());
        for (size_t k = 0; k < row.rates.size(); ++k) {
            EXPECT_EQ(saved.m_configExtras.rates[k].rate, row.rates[k].first);
            EXPECT_EQ(saved.m_configExtras.rates[k].lastSample, row.rates[k].second);
        }
        // The saved record's first time must move on by the samples cut off before it: 20 stamps
        // of 833.33 us are about 16.7 ms.
        EXPECT_NEAR(DiffSeconds(saved.m_tmFirst, source.record.m_tmFirst), row.firstSeconds, 1e-6);
        EXPECT_EQ(saved.m_dTimeMult, source.record.m_dTimeMult);
        // Compares the stamps as differences, so the saved ones may start from another value but
        // must keep their spacing. Index 9 exists in every row, the shortest range having ten
        // samples.
        EXPECT_EQ(saved.Timeline().GetTime(9) - saved.Timeline().GetTime(0),
                  source.record.Timeline().GetTime(row.from + 9) - source.record.Timeline().GetTime(row.from));
        const CAnalogObj& want = *source.record.AnalogChannels().at(1);
        const CAnalogObj& got = *saved.AnalogChannels().at(1);
        ASSERT_EQ(got.GetValueCount(), row.to - row.from + 1);
        for (int i = 0; i < got.GetValueCount(); ++i)
            EXPECT_EQ(got.GetRaw(i), want.GetRaw(row.from + i)) << i;
        // The second run starts at the same sample in both records, so its windows are the same.
        if (row.rates.size() > 1) {
            ASSERT_EQ(saved.RateSegments().GetCount(), 2);
            // The first run is left out of this comparison: the saved copy starts it with an empty
            // window, while the source already had 30 samples before that point. The second run
            // starts at 10 in the copy, which is 30 + 10 = 40 in the source.
            const int start = saved.RateSegments()[1].begin;
            for (int i = start; i < got.GetValueCount(); ++i)
                EXPECT_EQ(Bits(got.GetValue(i).m_dFundMag), Bits(want.GetValue(row.from + i).m_dFundMag)) << i;
        }
    }
}

TEST(RateChangeFuzz, AnyRateLinesAndTimeStampsLoadAnalyseAndDrawOrFailWithAKnownCode)
{
    const std::vector<int> known = CLoadError::KnownCodes();
    // Includes rates that make no sense, such as zero and a negative one, and rates with fewer
    // than one or just two samples in a 60 Hz cycle.
    const double rates[] = {0.0, 1.0, 59.0, 120.0, 240.0, 1200.0, 2400.5, 1e6, 5e9, -600.0};
    // The fixed seed repeats the same rounds in each run, so the round number in the trace is
    // enough to find a failing input again.
    std::mt19937 rng(1234);
    int analysed = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const int count = static_cast<int>(rng() % 7);  // 0: time stamps alone
        std::vector<std::string> rateLines {std::to_string(count)};
        long long last = 0;
        // A count of 0 still needs its one rate line, so the loop runs at least once.
        for (int k = 0; k < std::max(count, 1); ++k) {
            // Mostly increasing ends, sometimes repeated, falling back, zero or far past the data.
            const int pick = static_cast<int>(rng() % 8);
            // Half of the picks move the end on by 1 to 40 samples. The value 4000000000 does not
            // fit a signed 32-bit integer, so reading such a sample number is tried as well.
            last = pick == 0 ? 0 : pick == 1 ? last : pick == 2 ? last / 2 : pick == 3 ? 4000000000LL : last + 1 + rng() % 40;
            const double rate = count == 0 ? 0.0 : rates[rng() % std::size(rates)];
            rateLines.push_back(Format("%g,%lld", rate, last));
        }
        const int samples = 1 + static_cast<int>(rng() % 120);
        std::vector<std::int64_t> times = Times(samples, 1 + rng() % 2000);
        // The added 0 to 49 us can be larger than the step itself, so stamps may also repeat or
        // run backwards.
        if (rng() % 3 == 0)
            for (std::int64_t& t : times)
                t += static_cast<std::int64_t>(rng() % 50);  // steps from steady to wild
        Loaded l;
        Load(l, Config(rateLines, rng() % 4 == 0 ? "0.001" : "1"), times);
        // A refused record is a valid outcome as long as its code is one the loader documents
        // through KnownCodes; the round then ends, as there is nothing to draw.
        if (l.code != 0) {
            EXPECT_NE(std::find(known.begin(), known.end(), l.code), known.end()) << l.code;
            continue;
        }
        const CComtradeAssay& r = l.record;
        const CRecordInfo info = r.GetRecordInfo();
        for (CAnalogObj* ch : r.AnalogChannels()) {
            analysed += ch->HasAnalysis() ? 1 : 0;
            for (int i = 0; i < ch->GetValueCount(); ++i) {
                const CAnalogValue v = ch->GetValue(i);
                EXPECT_FALSE(std::isnan(v.m_dFundMag));
                EXPECT_GE(ch->GetRmsWindow(i), 0.0);
            }
            EXPECT_LE(ch->GetMaxRms(), 1e9);
            ch->SetLayoutRect({500, 0, 20500, -300}, true);
            for (const EXAxisMode mode : {EXAxisMode::Time, EXAxisMode::SampleNumber}) {
                CViewSettings view;
                view.m_nXAxisMode = mode;
                // Nothing is asserted about the drawing; the point is that both axis modes get
                // through whatever rates were loaded.
                CRecordingDC dc;
                ch->DrawTimeAxis(view, dc, info, 0, 0);
            }
        }
        const int n = r.Timeline().GetCount();
        // With no samples n - 1 would be -1, so the check needs at least one. However the rate
        // lines are ordered, the last sample must not come before the first.
        if (n > 0) {
            EXPECT_FALSE(r.SecondsBetween(0, n - 1) < 0.0);
        }
    }
    EXPECT_GT(analysed, 0);  // the rounds reach the analysis, not only the failures
}
