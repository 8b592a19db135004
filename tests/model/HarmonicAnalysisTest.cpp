// The fast analysis against the literal per-sample algorithm: every result to the last bit.
#include "model/AnalogObj.h"
#include "model/HarmonicTables.h"
#include "support/ExactWindowSum.h"
#include "support/ReferenceAnalysis.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <random>

namespace {

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0, and a NaN matches another
// with the same pattern.
std::uint64_t Bits(double v)
{
    return std::bit_cast<std::uint64_t>(v);
}

// The arguments are evaluated again for the message when the comparison fails, so they should have
// no side effects.
#define EXPECT_SAME_BITS(a, b) EXPECT_EQ(Bits(a), Bits(b)) << #a " = " << (a) << ", " #b " = " << (b)

// Stays below half the sampling rate and is capped at 15: N = 32 gives 15, N = 10 gives 4, and N =
// 3 gives 0, an analysis without any harmonic.
int MaxHarmonic(int N)
{
    return std::min(N / 2 - 1, 15);
}

// Raw samples of several shapes: noise, a sine with harmonics, flat runs (zero and non-zero), full scale.
std::vector<int> MakeSamples(std::mt19937& rng, int N, int shape)
{
    // Three full windows and a part of a fourth, so the results cover the filling window, full
    // windows and an end that is not on a window boundary.
    const int n = 3 * N + 11;
    std::vector<int> raw(static_cast<size_t>(n));
    std::uniform_int_distribution<int> any(-32768, 32767);
    for (int i = 0; i < n; ++i) {
        const double t = 6.283185307179586 * i / N;
        switch (shape) {
        case 0: raw[static_cast<size_t>(i)] = any(rng); break;
        // The remainder keeps the sign of the random number, so the added noise runs from -6 to 6.
        // The peak stays below 9907, well within 16 bits.
        case 1: raw[static_cast<size_t>(i)] = static_cast<int>(std::lround(9000 * std::cos(t + 0.3) + 900 * std::cos(3 * t) + (any(rng) % 7))); break;
        // One window of zeros, one of 1234, then noise from -2 to 2: the sliding window passes
        // through silence, a step up and a step down.
        case 2: raw[static_cast<size_t>(i)] = i < N ? 0 : (i < 2 * N ? 1234 : any(rng) % 3); break;
        // The largest sums of squares: 200 such samples add up to about 2.1e11, more than 32 bits
        // hold.
        case 3: raw[static_cast<size_t>(i)] = (i % 2 == 0) ? 32767 : -32768; break;
        default: raw[static_cast<size_t>(i)] = 5; break;
        }
    }
    return raw;
}

// Feeds the same samples to the channel under test and to the literal reference. The channel is
// given the address of the timeline member, so the timeline is declared first to outlive it, and a
// Pair must stay where it was built: a copy's channel would still refer to the old timeline.
struct Pair {
    CSampleTimeline timeline;
    CAnalogObj channel;
    CReferenceChannel reference;

    // Needs at least as many sample numbers as raw values. They are passed separately so that
    // tests can repeat or skip numbers.
    Pair(const std::vector<int>& raw, const std::vector<std::int64_t>& samples, double a, double b, int N)
        : reference(a, b, N, MaxHarmonic(N))
    {
        channel.SetA(a);
        channel.SetB(b);
        channel.InitWindow(N);
        channel.SetTimeline(&timeline);
        for (size_t i = 0; i < raw.size(); ++i) {
            timeline.Append(samples[i], static_cast<std::int64_t>(i) * 250);
            channel.AddSample(raw[i]);
            reference.Push(samples[i], static_cast<std::int64_t>(i) * 250, raw[i]);
        }
        // The channel analyses the whole stored series in one call, so this comes after the last
        // AddSample. The reference gets its samples one at a time through Push instead.
        channel.SetAnalysis(std::make_shared<CHarmonicTables>(N, MaxHarmonic(N)), MaxHarmonic(N));
        // A non-fatal check, because the ASSERT macros return from the function and cannot be used
        // in a constructor.
        EXPECT_TRUE(channel.AnalyseSamples());
    }
};

void ExpectSameRecord(const CAnalogValue& got, const CAnalogValue& want)
{
    EXPECT_EQ(got.m_nSample, want.m_nSample);
    EXPECT_EQ(got.m_nRaw, want.m_nRaw);
    EXPECT_SAME_BITS(got.m_dInst, want.m_dInst);
    EXPECT_SAME_BITS(got.m_dFundMag, want.m_dFundMag);
    EXPECT_SAME_BITS(got.m_dFundPhase, want.m_dFundPhase);
    EXPECT_SAME_BITS(got.m_dFundReal, want.m_dFundReal);
    EXPECT_SAME_BITS(got.m_dFundImag, want.m_dFundImag);
    EXPECT_SAME_BITS(got.m_dRmsWindow, want.m_dRmsWindow);
    // Unequal lengths end the comparison here, before the loop could index past the shorter list.
    // This leaves only the helper, and the calling test goes on.
    ASSERT_EQ(got.m_arrMag.GetSize(), want.m_arrMag.GetSize());
    ASSERT_EQ(got.m_arrPhase.GetSize(), want.m_arrPhase.GetSize());
    for (int k = 0; k < got.m_arrMag.GetSize(); ++k) {
        EXPECT_SAME_BITS(got.m_arrMag[k], want.m_arrMag[k]);
        EXPECT_SAME_BITS(got.m_arrPhase[k], want.m_arrPhase[k]);
    }
}

// Compares one of the channel's two cursors, 1 or 2, with a reference cursor, including the texts
// and lists derived from the values.
void ExpectSameCursor(const CAnalogObj& ch, const CReferenceChannel::Cursor& c, int cursor = 1)
{
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dInst, c.inst);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dFundMag, c.fundMag);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dFundPhase, c.fundPhase);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dFundReal, c.fundReal);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dFundImag, c.fundImag);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dRmsWindow, c.rms);
    EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_dThd, c.thd);
    EXPECT_EQ(ch.GetCursorValue(cursor).m_strThdText, c.thdText);
    ASSERT_EQ(ch.GetCursorValue(cursor).m_arrMag.Items().size(), c.harmMag.size());
    for (size_t k = 0; k < c.harmMag.size(); ++k) {
        EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_arrMag.Items()[k], c.harmMag[k]);
        EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_arrPhase.Items()[k], c.harmPhase[k]);
    }
    ASSERT_EQ(ch.GetCursorValue(cursor).m_arrPercent.Items().size(), c.harmPercent.size());
    for (size_t k = 0; k < c.harmPercent.size(); ++k)
        EXPECT_SAME_BITS(ch.GetCursorValue(cursor).m_arrPercent.Items()[k], c.harmPercent[k]);
}

}  // namespace

TEST(HarmonicAnalysis, EveryRecordMatchesTheLiteralAlgorithmBitForBit)
{
    std::mt19937 rng(4711);
    // Pairs of multiplier and offset. With an offset, a flat run of zeros is no longer zero in
    // scaled values: raw 0 becomes 2.5 and raw 1234 becomes -454.08 under the third pair.
    const double factors[][2] = {{1.0, 0.0}, {0.0123456789, 0.0}, {-0.37, 2.5}, {1e-5, -0.001}};
    // The harmonic limits are 0 and 4 for the first two lengths and 15 for the rest. With five
    // shapes and four factor pairs this makes 120 records, 24780 samples in all.
    for (const int N : {3, 10, 32, 66, 80, 200}) {
        for (int shape = 0; shape < 5; ++shape) {
            for (const auto& f : factors) {
                const std::vector<int> raw = MakeSamples(rng, N, shape);
                std::vector<std::int64_t> samples(raw.size());
                for (size_t i = 0; i < raw.size(); ++i)
                    samples[i] = static_cast<std::int64_t>(i) + 1;
                Pair p(raw, samples, f[0], f[1], N);
                SCOPED_TRACE("N=" + std::to_string(N) + " shape=" + std::to_string(shape) + " a=" + std::to_string(f[0]));
                for (int i = 0; i < static_cast<int>(raw.size()); ++i) {
                    ExpectSameRecord(p.channel.GetValue(i), *p.reference.m_lstValues[static_cast<size_t>(i)]);
                    // The drawn RMS is the exact window sum, and none where the analysis finds no fundamental.
                    const double literal = p.reference.m_lstValues[static_cast<size_t>(i)]->m_dRmsWindow;
                    // The expected value is written as 0.0 rather than taken from the reference,
                    // so the channel must return a positive zero here.
                    EXPECT_SAME_BITS(p.channel.GetRmsWindow(i), literal == 0.0 ? 0.0 : ExactWindowRms(raw, i, N, f[0], f[1]));
                    // Stops at the first differing sample; otherwise one deviation could repeat
                    // through thousands of later ones and bury the trace that names the case.
                    if (::testing::Test::HasFailure())
                        return;
                }
                // These come from the run as a whole, so they are compared once, after the last
                // sample.
                EXPECT_SAME_BITS(p.channel.GetMaxRms(), p.reference.m_dMaxRms);
                EXPECT_EQ(p.channel.GetWindow().Items(), p.reference.m_arrWindow);
            }
        }
    }
}

TEST(HarmonicAnalysis, CursorUpdatesMatchTheLiteralAlgorithm)
{
    std::mt19937 rng(99);
    for (const int N : {3, 10, 32, 66, 80, 200}) {
        const std::vector<int> raw = MakeSamples(rng, N, 1);
        // Sample numbers from 1 with one number written twice and one gap, as damaged files have.
        std::vector<std::int64_t> samples(raw.size());
        // Index 20 carries number 21 and index 21 carries 23, so 22 does not exist. With N = 3
        // there are only 20 samples, and the numbers end before the gap.
        for (size_t i = 0; i < raw.size(); ++i)
            samples[i] = static_cast<std::int64_t>(i) + 1 + (i > 20 ? 1 : 0);
        // Index 10 repeats number 10 in place of 11. A search for 10 finds two candidates, and
        // both sides must choose alike.
        samples[10] = samples[9];
        Pair p(raw, samples, 0.01, 0.2, N);
        p.channel.m_dRatio = 240.0;
        for (const bool primary : {false, true}) {
            p.channel.SetShowPrimary(primary);
            // Shared by all targets, because a missing number keeps values from the previous one.
            // The list therefore begins with 1, which exists and overwrites what the channel still
            // holds from the pass before.
            CReferenceChannel::Cursor c;
            // Among the targets are the first number, the repeated one, the gap and 0, which no
            // sample has. They jump back and forth, so the result must not depend on moving
            // forward.
            for (const int target : {1, 10, 22, 5, static_cast<int>(raw.size()) / 2, 0, 21, static_cast<int>(raw.size())}) {
                SCOPED_TRACE("N=" + std::to_string(N) + " target=" + std::to_string(target) + (primary ? " primary" : ""));
                p.channel.m_nCursor1Sample = target;
                p.channel.UpdateCursorValues(1);
                p.reference.UpdateCursorValues(target, primary, 240.0, c);
                // The reference fills the percentages in a second call, while the channel's
                // UpdateCursorValues covers both steps.
                p.reference.UpdateHarmonicPercent(target, c);
                ExpectSameCursor(p.channel, c);
            }
        }
    }
}

// A file whose records all carry one sample number: the cursor's percentages are the first record's,
// computed once, not one list per record.
TEST(HarmonicAnalysis, RepeatedSampleNumbersGiveTheFirstRecordsPercentages)
{
    std::mt19937 rng(5);
    const int N = 32;
    // Shape 300 matches no case and takes the default branch: 107 samples of the constant 5.
    const std::vector<int> raw = MakeSamples(rng, N, 300);
    const std::vector<std::int64_t> samples(raw.size(), 7);
    Pair p(raw, samples, 0.01, 0.0, N);
    CReferenceChannel::Cursor c;
    p.channel.m_nCursor1Sample = 7;
    p.channel.UpdateCursorValues(1);
    p.reference.UpdateCursorValues(7, false, 1.0, c);
    p.reference.UpdateHarmonicPercent(7, c);
    // Without this, two empty lists would agree and the test would prove nothing.
    ASSERT_FALSE(c.harmPercent.empty());
    // One list per record would hold at least 107 entries, far above the limit of 32.
    EXPECT_LT(c.harmPercent.size(), static_cast<size_t>(N)) << "one record's harmonics, not every record's";
    ExpectSameCursor(p.channel, c);
}

// Each cursor keeps its own value: evaluating one, in either order, leaves the other's as it was.
TEST(HarmonicAnalysis, EachCursorKeepsItsOwnValue)
{
    std::mt19937 rng(11);
    const int N = 32;
    const std::vector<int> raw = MakeSamples(rng, N, 1);  // 107 samples: a sine with a third harmonic
    std::vector<std::int64_t> samples(raw.size());
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int64_t>(i) + 1;
    Pair p(raw, samples, 0.05, 0.0, N);
    CReferenceChannel::Cursor at[2];
    // Both lie beyond the first full window, and 59 samples apart is 1.84 periods, so the two
    // phases differ.
    const int targets[2] = {40, 99};
    for (int k = 0; k < 2; ++k) {
        p.reference.UpdateCursorValues(targets[k], false, 1.0, at[k]);
        p.reference.UpdateHarmonicPercent(targets[k], at[k]);
    }
    p.channel.m_nCursor1Sample = targets[0];
    p.channel.m_nCursor2Sample = targets[1];
    for (const int first : {1, 2}) {
        p.channel.UpdateCursorValues(first);
        // 3 - first is the other cursor, so the second pass evaluates them in reverse order.
        p.channel.UpdateCursorValues(3 - first);
        ExpectSameCursor(p.channel, at[0], 1);
        ExpectSameCursor(p.channel, at[1], 2);
    }
    // Shows that the two positions can be told apart; with equal values, a mix-up of the cursors
    // would go unnoticed.
    EXPECT_NE(p.channel.GetCursorValue(1).m_dFundPhase, p.channel.GetCursorValue(2).m_dFundPhase);
}

// Expected values here follow from the signal's formula, not from the reference, so an error
// common to both algorithms would show as well.
TEST(HarmonicAnalysis, KnownSignals)
{
    const int N = 32;
    auto load = [&](auto signal) {
        auto p = std::make_unique<Pair>(
            [&] {
                std::vector<int> raw;
                for (int i = 0; i < 3 * N; ++i)
                    raw.push_back(static_cast<int>(std::lround(signal(i))));
                return raw;
            }(),
            [&] {
                std::vector<std::int64_t> s;
                for (int i = 0; i < 3 * N; ++i)
                    s.push_back(i + 1);
                return s;
            }(),
            0.01, 0.0, N);
        return p;
    };
    const double w = 6.283185307179586 / N;
    // Amplitude 100 (10000 counts at a = 0.01), the peak on the newest sample of window 2N.
    auto sine = load([&](int i) { return 10000 * std::cos(w * (i - (2 * N - 1))); });
    // The peak is at index 63, and numbers start at 1, so the cursor goes to sample 64.
    sine->channel.m_nCursor1Sample = 2 * N;
    sine->channel.UpdateCursorValues(1);
    // Magnitudes are effective values: 100 divided by the square root of 2 is 70.71.
    EXPECT_NEAR(sine->channel.GetCursorValue(1).m_dFundMag, 70.71, 0.01);
    EXPECT_NEAR(sine->channel.GetCursorValue(1).m_dRmsWindow, 70.71, 0.01);
    // Folds the phase into -180 to 180 first, so that 359.995 counts as -0.005 and not as far from
    // zero.
    EXPECT_NEAR(std::fmod(sine->channel.GetCursorValue(1).m_dFundPhase + 180, 360) - 180, 0.0, 0.01);
    // Not exactly zero, because rounding the sine to whole counts adds a little distortion.
    EXPECT_LT(sine->channel.GetCursorValue(1).m_dThd, 0.05);
    EXPECT_NEAR(sine->channel.GetMaxRms(), 70.71, 0.02);

    // Peak a quarter period before the newest sample: leading by 90 degrees.
    auto lead = load([&](int i) { return 10000 * std::cos(w * (i - (2 * N - 1) + N / 4)); });
    // N / 4 is 8 samples, so the peak is at sample 56 while the cursor stays on 64.
    lead->channel.m_nCursor1Sample = 2 * N;
    lead->channel.UpdateCursorValues(1);
    EXPECT_NEAR(lead->channel.GetCursorValue(1).m_dFundPhase, 90.0, 0.01);

    // 10 % third harmonic, in both displays.
    auto third = load([&](int i) { return 10000 * std::cos(w * i) + 1000 * std::cos(3 * w * i); });
    for (const bool primary : {false, true}) {
        // The ratio scales the fundamental and the harmonics alike, so 1000 of 10000 counts stays
        // 10 % in both displays.
        third->channel.m_dRatio = 100;
        third->channel.SetShowPrimary(primary);
        third->channel.m_nCursor1Sample = 2 * N;
        third->channel.UpdateCursorValues(1);
        EXPECT_NEAR(third->channel.GetCursorValue(1).m_dThd, 10.0, 0.01);
        EXPECT_EQ(third->channel.GetCursorValue(1).m_strThdText, "10.00 %");
        // The list starts at the second harmonic: 2 to 15 makes 14 entries, and index 1 is the
        // third harmonic.
        ASSERT_EQ(third->channel.GetCursorValue(1).m_arrPercent.GetSize(), 14);
        EXPECT_NEAR(third->channel.GetCursorValue(1).m_arrPercent[1], 10.0, 0.01);
    }

    // A dead channel: all zeros.
    auto dead = load([](int) { return 0.0; });
    dead->channel.m_nCursor1Sample = N;
    dead->channel.UpdateCursorValues(1);
    EXPECT_EQ(dead->channel.GetCursorValue(1).m_dFundMag, 0.0);
    EXPECT_EQ(dead->channel.GetCursorValue(1).m_dRmsWindow, 0.0);
    // With a fundamental of zero there is nothing to relate the harmonics to, so the text shows
    // dashes instead of a number.
    EXPECT_EQ(dead->channel.GetCursorValue(1).m_strThdText, "--");
    EXPECT_EQ(dead->channel.GetMaxRms(), 0.0);
}

TEST(HarmonicAnalysis, MissingSampleKeepsThePreviousValuesAndEmptiesTheLists)
{
    std::vector<int> raw;
    std::vector<std::int64_t> samples;
    for (int i = 0; i < 64; ++i) {
        // One period is about 20.9 samples against a window of 20, so the analysis also finds
        // harmonics that the later checks can see disappear.
        raw.push_back(static_cast<int>(1000 * std::sin(i * 0.3)));
        samples.push_back(i + 1);
    }
    Pair p(raw, samples, 0.1, 0.0, 20);
    p.channel.m_nCursor1Sample = 40;
    p.channel.UpdateCursorValues(1);
    const double fund = p.channel.GetCursorValue(1).m_dFundMag;
    const std::string rmsText = p.channel.GetCursorValue(1).m_strRmsText;
    // The kept value must differ from zero, or keeping it could not be told from clearing it.
    ASSERT_GT(fund, 0.0);
    // The record ends at sample 64, so no sample has this number.
    p.channel.m_nCursor1Sample = 500;
    p.channel.UpdateCursorValues(1);
    EXPECT_EQ(p.channel.GetCursorValue(1).m_dFundMag, fund);
    EXPECT_EQ(p.channel.GetCursorValue(1).m_strRmsText, rmsText);
    // Lists and distortion are cleared although the magnitude and RMS text above stay, so a reader
    // of the cursor value must expect empty lists beside a non-zero fundamental.
    EXPECT_TRUE(p.channel.GetCursorValue(1).m_arrMag.IsEmpty());
    EXPECT_TRUE(p.channel.GetCursorValue(1).m_arrHarmText.IsEmpty());
    EXPECT_TRUE(p.channel.GetCursorValue(1).m_arrPercent.IsEmpty());
    EXPECT_EQ(p.channel.GetCursorValue(1).m_dThd, 0.0);
}
