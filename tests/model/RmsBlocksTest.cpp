// The window RMS kept in blocks, and the largest window RMS found without the whole series, against the
// literal per-sample analysis; an RMS row that may not compute waits for its scale and its blocks, and
// a drawing notes the blocks it read for the budget instead of touching it.
#include "diagram/RateSegments.h"
#include "diagram/RecordInfo.h"
#include "diagram/SampleTimeline.h"
#include "diagram/ViewSettings.h"
#include "diagram/WaveScratch.h"
#include "model/AnalogObj.h"
#include "model/HarmonicAnalysis.h"
#include "model/HarmonicTables.h"
#include "model/RmsBlockBudget.h"
#include "model/RmsBlockCache.h"
#include "platform/RecordingDC.h"
#include "support/ExactWindowSum.h"
#include "support/ReferenceAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

std::uint64_t Bits(double v)
{
    std::uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// A channel and the literal analysis of the same samples.
struct Analysed {
    CSampleTimeline timeline;
    CAnalogObj channel;
    std::unique_ptr<CReferenceChannel> reference;

    Analysed(const std::vector<int>& raw, int N, bool withReference, double a = 0.01, double b = 0.0)
    {
        const int H = std::min(15, N / 2);
        if (withReference)
            reference = std::make_unique<CReferenceChannel>(a, b, N, H);
        channel.SetA(a);
        channel.SetB(b);
        channel.InitWindow(N);
        channel.SetTimeline(&timeline);
        for (size_t i = 0; i < raw.size(); ++i) {
            timeline.Append(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(i) * 250);
            channel.AddSample(raw[i]);
            channel.UpdateRawRange(raw[i], false);
            if (reference)
                reference->Push(static_cast<std::int64_t>(i) + 1, static_cast<std::int64_t>(i) * 250, raw[i]);
        }
        channel.SetAnalysis(std::make_shared<CHarmonicTables>(N, H), H);
    }
};

// Shapes that stress the bounds: noise, a steady wave (nearly every window a candidate), a step, silence
// with a zero stretch across a block edge, alternating extremes.
std::vector<int> Signal(int shape, int n, int N, std::mt19937& rng)
{
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::vector<int> raw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double t = 2 * M_PI * i / N;
        int v = 0;
        switch (shape) {
            case 0: v = any(rng); break;
            case 1: v = static_cast<int>(std::lround(12000 * std::sin(t))); break;
            case 2: v = i < n / 3 ? 40 : static_cast<int>(std::lround(9000 * std::cos(t) + any(rng) % 5)); break;
            case 3: v = (i > 65000 && i < 66100) ? 0 : static_cast<int>(std::lround(300 * std::sin(t) + any(rng) % 3)); break;
            default: v = i % 2 == 0 ? 32767 : -32768; break;
        }
        raw[static_cast<size_t>(i)] = v;
    }
    return raw;
}

void PlaceRow(CObjectEx& o)
{
    o.SetLayoutRect({500, 0, 2000, -300}, true);
    o.SetLabelRect({0, 0, 500, -300}, true);
    o.SetMarginRect({2001, 0, 2030, -300}, true);
}

}  // namespace

TEST(RmsBlocks, BlocksMatchTheLiteralWindowsAtTheirEdges)
{
    std::mt19937 rng(7);
    const int n = 2 * CRmsBlockCache::kBlockSamples + 300;
    for (const int shape : {2, 3}) {
        SCOPED_TRACE(shape);
        const std::vector<int> raw = Signal(shape, n, 20, rng);
        Analysed c(raw, 20, true);
        std::vector<int> positions = {0, 1, 19, 20, n - 1};
        for (const int edge : {CRmsBlockCache::kBlockSamples, 2 * CRmsBlockCache::kBlockSamples})
            for (int d = -3; d <= 3; ++d)
                positions.push_back(edge + d);
        std::uniform_int_distribution<int> anywhere(0, n - 1);
        for (int k = 0; k < 300; ++k)
            positions.push_back(anywhere(rng));
        // Window by window while no block is kept (asking keeps none), then from the kept blocks: the
        // exact window sums, none where the literal analysis finds no fundamental.
        auto literal = [&](int i) {
            return c.reference->m_lstValues[static_cast<size_t>(i)]->m_dRmsWindow == 0.0 ? 0.0
                                                                                        : ExactWindowRms(raw, i, 20, 0.01, 0.0);
        };
        for (const int i : positions)
            ASSERT_EQ(Bits(c.channel.GetRmsWindow(i)), Bits(literal(i))) << i;
        EXPECT_EQ(c.channel.RmsBlocks().KeptBlocks(), 0u);
        for (int block = 0; block < 3; ++block) {
            std::vector<float> values;
            ASSERT_TRUE(c.channel.ComputeRmsBlock(block, values, nullptr));
            c.channel.StoreRmsBlock(block, std::move(values));
        }
        EXPECT_EQ(c.channel.RmsBlocks().KeptBlocks(), 3u);
        for (const int i : positions)
            ASSERT_EQ(Bits(c.channel.GetRmsWindow(i)), Bits(literal(i))) << i;

        // A range that starts inside a block gives the values of the whole series.
        std::vector<float> whole;
        std::vector<float> part(static_cast<size_t>(n - 1000));
        CHarmonicTables tables(20, 10);
        ASSERT_TRUE(CHarmonicAnalysis::AnalyseRmsSeries(c.channel.GetRawArray(), 0.01, 0.0, tables, whole, nullptr));
        ASSERT_TRUE(CHarmonicAnalysis::AnalyseRmsRange(c.channel.GetRawArray(), 0.01, 0.0, tables, 1000, n - 1000, part.data(), nullptr));
        for (size_t k = 0; k < part.size(); ++k)
            ASSERT_EQ(part[k], whole[1000 + k]) << k;
    }
}

TEST(RmsBlocks, LargestWindowRmsIsTheLiteralLargest)
{
    std::mt19937 rng(11);
    for (const int N : {16, 64}) {
        for (int shape = 0; shape <= 4; ++shape) {
            SCOPED_TRACE(testing::Message() << "N " << N << " shape " << shape);
            Analysed c(Signal(shape, 6000, N, rng), N, true, 0.37, -2.5);
            double rms = -1.0;
            ASSERT_TRUE(c.channel.ComputeMaxRms(rms, nullptr));
            EXPECT_EQ(Bits(rms), Bits(c.reference->m_dMaxRms));
            ASSERT_TRUE(c.channel.AnalyseSamples());
            EXPECT_EQ(Bits(c.channel.GetMaxRms()), Bits(c.reference->m_dMaxRms));
        }
    }
    // A cancelled search says so.
    Analysed c(Signal(1, 5000, 16, rng), 16, false);
    std::atomic<bool> cancel {true};
    double rms = 0.0;
    EXPECT_FALSE(c.channel.ComputeMaxRms(rms, &cancel));
}

// Records of a dozen blocks of windows, where most blocks are set aside by bounds from the exact integer
// sums and only a few are bounded window by window: a steady wave with a louder stretch, with and without
// an offset, one swelling by a part in a thousand, full-scale values, one sample too wide for 16 bits.
TEST(RmsBlocks, LargestWindowRmsOfLongRecordsIsTheLiteralLargest)
{
    const int N = 64;
    const int n = 12 * 1024 + 37;
    auto wave = [&](double amplitude, int from, int to, double louder) {
        std::vector<int> raw(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double scale = i >= from && i < to ? louder : 1.0;
            raw[static_cast<size_t>(i)] = static_cast<int>(std::lround(amplitude * scale * std::sin(2 * M_PI * i / N + 0.3)));
        }
        return raw;
    };
    std::vector<int> fullScale(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        fullScale[static_cast<size_t>(i)] = i >= 5000 && i < 6000 ? (i % 2 == 0 ? 1000 : -1000) : (i % 2 == 0 ? 32767 : -32768);
    // A wave that stops (raw value `still`, of value 0) after a loud sample at the end of a block: the
    // largest window is the last of that block, the one holding the whole wave before the loud sample.
    auto lastOfBlock = [&](int amplitude, int loud, int still) {
        std::vector<int> raw = wave(amplitude, 0, 0, 1.0);
        std::fill(raw.begin() + 4 * 1024, raw.end(), still);
        raw[4 * 1024 - 1] = loud;
        return raw;
    };
    std::vector<int> wide = wave(9000, 7000, 7300, 3.0);
    wide[9000] = 40000;
    const struct {
        const char* name;
        std::vector<int> raw;
        double a, b;
    } cases[] = {
        {"louder stretch across a block edge", wave(9000, 8000, 8400, 3.0), 0.01, 0.0},
        {"louder stretch, offset and negative factor", wave(9000, 3000, 3300, 2.5), -0.3, 0.75},
        {"swell of a part in a thousand", wave(12000, 6100, 6500, 1.001), 0.002, 0.0},
        {"swell with an offset", wave(12000, 6100, 6500, 1.001), 0.002, 0.001},
        {"full scale", fullScale, 0.5, 0.0},
        {"full scale with an offset", fullScale, 0.5, -7.0},
        {"a sample too wide for 16 bits", wide, 0.01, 0.0},
        {"the largest at the start, offset padding", wave(9000, 0, 100, 2.0), 0.01, 40.0},
        {"the largest the last window of a block", lastOfBlock(9000, 30000, 0), 0.01, 0.0},
        {"the same, the offset larger than the wave", lastOfBlock(50, 1000, -100), 1.0, 100.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed record(c.raw, N, true, c.a, c.b);
        double rms = -1.0;
        ASSERT_TRUE(record.channel.ComputeMaxRms(rms, nullptr));
        EXPECT_EQ(Bits(rms), Bits(record.reference->m_dMaxRms));
        EXPECT_GT(rms, 0.0);
    }
}

// Records whose every window sum is exact in single precision, so that the largest window RMS is
// known: a square wave of +-8 counts, 16 samples up and 16 down, a = 0.5.
TEST(RmsBlocks, LargestWindowRmsOfKnownRecords)
{
    auto square = [](int n, int period) {
        std::vector<int> raw(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            raw[static_cast<size_t>(i)] = (i / (period / 2)) % 2 == 0 ? 8 : -8;
        return raw;
    };
    std::vector<int> louder = square(20000, 32);
    louder[12345] = 9;
    std::vector<int> shortAlternating(100);
    for (int i = 0; i < 100; ++i)
        shortAlternating[static_cast<size_t>(i)] = i % 2 == 0 ? 40 : -40;
    // 200 values of +-10, then one of 0.25 and silence: the sums of the windows ending at 199 and 200
    // differ by less than single precision can round over a window of 4096.
    std::vector<int> nearTie(240, 0);
    for (int i = 0; i < 200; ++i)
        nearTie[static_cast<size_t>(i)] = i % 2 == 0 ? 40 : -40;
    nearTie[200] = 1;
    const struct {
        const char* name;
        std::vector<int> raw;
        int N;
        double a, b;
        double rms;
    } cases[] = {
        // +-4 in every window: 32 squares of 16.
        {"steady square wave", square(128, 32), 32, 0.5, 0.0, 4.0},
        // 20,000 windows of equal sums but those holding the one sample of 4.5: 512 - 16 + 20.25.
        {"one louder sample in a long steady wave", louder, 32, 0.5, 0.0, static_cast<double>(std::sqrt(516.25f / 32))},
        // Values 7 and -1, the padding before the first sample 3: the window ending at sample 15 holds
        // 16 of the padding and the 16 first samples, 16 * 9 + 16 * 49 = 928 against 800 for a full one.
        {"offset, window before the first sample", square(128, 32), 32, 0.5, 3.0, static_cast<double>(std::sqrt(928.0f / 32))},
        // A record shorter than its window (every window reaches before the first sample): 100
        // values of +-10 in a window of 4096, sqrt(100 * 100 / 4096).
        {"record shorter than a window", shortAlternating, 4096, 0.25, 0.0, 1.5625},
        {"near tie past the first sample", nearTie, 4096, 0.25, 0.0, static_cast<double>(std::sqrt(20000.0625f / 4096))},
        // A silent channel has no fundamental in any window and so no RMS.
        {"silent", std::vector<int>(500, 0), 32, 0.5, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Analysed record(c.raw, c.N, false, c.a, c.b);
        double rms = -1.0;
        ASSERT_TRUE(record.channel.ComputeMaxRms(rms, nullptr));
        EXPECT_EQ(rms, c.rms);
        // Left undecided for the caller, the pieces of the whole series give the same largest.
        bool undecided = false;
        ASSERT_TRUE(record.channel.ComputeMaxRms(rms, nullptr, &undecided));
        if (undecided) {
            float largest = 0.0f;
            for (int piece = 0; piece < record.channel.RmsPieces(); ++piece) {
                float sum = 0.0f;
                ASSERT_TRUE(record.channel.LargestSumOfPiece(piece, sum, nullptr));
                largest = std::max(largest, sum);
            }
            rms = record.channel.RmsOfSum(largest);
        }
        EXPECT_EQ(rms, c.rms);
    }
}

TEST(RmsBlocks, AnRmsRowWaitsForItsScaleAndItsBlocksAndNotesTheMissingOnes)
{
    std::mt19937 rng(3);
    const int n = CRmsBlockCache::kBlockSamples + 5000;
    Analysed waiting(Signal(2, n, 20, rng), 20, false);
    std::mt19937 same(3);
    Analysed drawing(Signal(2, n, 20, same), 20, false);
    for (Analysed* c : {&waiting, &drawing}) {
        PlaceRow(c->channel);
        c->channel.SetInstantaneous(false);
        ASSERT_TRUE(c->channel.AnalyseSamples());
    }
    CViewSettings view;
    CWaveScratch scratch;
    auto draw = [&](const CAnalogObj& ch, const CRecordInfo& info) {
        CRecordingDC dc;
        dc.SetClipBox({0, 0, 2100, -400});
        ch.DrawWave(view, dc, info, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
        return dc;
    };
    auto store = [](CAnalogObj& ch, const std::vector<int>& blocks) {
        for (const int block : blocks) {
            std::vector<float> values;
            ASSERT_TRUE(ch.ComputeRmsBlock(block, values, nullptr));
            ch.StoreRmsBlock(block, std::move(values));
        }
    };
    store(drawing.channel, {0, 1});
    const CRecordingDC reference = draw(drawing.channel, CRecordInfo{});
    ASSERT_EQ(reference.Polylines().size(), 1u);
    EXPECT_FALSE(scratch.HasRmsRequests()) << "every block it draws is kept";

    // No scale yet: what it waits for and no trace.
    CRecordInfo info;
    info.m_bRmsScaleReady = false;
    const CRecordingDC unscaled = draw(waiting.channel, info);
    EXPECT_TRUE(unscaled.Polylines().empty());
    EXPECT_EQ(unscaled.TextsEqualTo("Computing RMS\xE2\x80\xA6 0%").size(), 1u);
    // Scaled, but its blocks not in: still waiting, and the blocks are noted once each, in the
    // scratch and not in the channel, which the drawing leaves as it was.
    scratch.TakeRmsRequests();
    info.m_bRmsScaleReady = true;
    EXPECT_TRUE(draw(waiting.channel, info).Polylines().empty());
    EXPECT_TRUE(draw(waiting.channel, info).Polylines().empty());
    EXPECT_EQ(waiting.channel.RmsBlocks().KeptBlocks(), 0u);
    std::vector<int> requests;
    for (const CWaveScratch::SBlockRequest& r : scratch.TakeRmsRequests()) {
        EXPECT_EQ(r.row, &waiting.channel);
        requests.push_back(r.block);
    }
    EXPECT_EQ(requests, (std::vector<int>{0, 1}));
    EXPECT_FALSE(scratch.HasRmsRequests());
    // One of its two blocks in: half done.
    store(waiting.channel, {requests.at(0)});
    const CRecordingDC half = draw(waiting.channel, info);
    EXPECT_TRUE(half.Polylines().empty());
    EXPECT_EQ(half.TextsEqualTo("Computing RMS\xE2\x80\xA6 50%").size(), 1u);
    scratch.TakeRmsRequests();
    // Computed elsewhere and stored: the trace is the one drawn from blocks kept beforehand.
    store(waiting.channel, {requests.at(1)});
    const CRecordingDC done = draw(waiting.channel, info);
    ASSERT_EQ(done.Polylines().size(), 1u);
    EXPECT_EQ(done.Polylines()[0].points, reference.Polylines()[0].points);
    EXPECT_FALSE(scratch.HasRmsRequests());
}

TEST(RmsBlocks, ADrawingLeavesTheBudgetAloneAndItsBlocksStayOnceMarkedDrawn)
{
    // Two channels share a budget that holds three blocks: the drawn channel's two, stored first and so
    // the least recently drawn, then one of another channel. A fourth block stored after the paint
    // gives up the drawn channel's first block unless the paint's notes were marked drawn before.
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "marked drawn" : "not marked");
        std::mt19937 rng(5);
        Analysed drawn(Signal(1, 2 * CRmsBlockCache::kBlockSamples, 20, rng), 20, false);
        PlaceRow(drawn.channel);
        drawn.channel.SetInstantaneous(false);
        ASSERT_TRUE(drawn.channel.AnalyseSamples());
        auto budget = std::make_shared<CRmsBlockBudget>(std::size_t {1} << 40);
        drawn.channel.SetRmsBlockBudget(budget);
        CRmsBlockCache other;
        other.SetBudget(budget);
        for (const int block : {0, 1}) {
            std::vector<float> values;
            ASSERT_TRUE(drawn.channel.ComputeRmsBlock(block, values, nullptr));
            drawn.channel.StoreRmsBlock(block, std::move(values));
        }
        other.Store(0, std::vector<float>(CRmsBlockCache::kBlockSamples, 1.0f));
        budget->SetLimit(budget->KeptBytes());
        budget->NextPicture();

        CViewSettings view;
        CWaveScratch scratch;
        CRecordingDC dc;
        dc.SetClipBox({0, 0, 2100, -400});
        drawn.channel.DrawWave(view, dc, CRecordInfo {}, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
        ASSERT_EQ(dc.Polylines().size(), 1u);
        std::vector<int> read;
        for (const CWaveScratch::SBlockRequest& r : scratch.TakeDrawnRmsBlocks()) {
            EXPECT_EQ(r.row, &drawn.channel);
            read.push_back(r.block);
        }
        EXPECT_EQ(read, (std::vector<int>{0, 1}));
        if (marked)
            for (const int block : read)
                drawn.channel.MarkRmsBlockDrawn(block);

        other.Store(1, std::vector<float>(CRmsBlockCache::kBlockSamples, 2.0f));
        EXPECT_EQ(drawn.channel.RmsBlocks().Find(0) != nullptr, marked);
        EXPECT_TRUE(drawn.channel.RmsBlocks().Find(1) != nullptr);
        EXPECT_EQ(other.Find(0) == nullptr, marked);
        EXPECT_LE(budget->KeptBytes(), budget->Limit());
    }
}

namespace {

// A channel of four-sample cycles D + A sin(2 pi i / 4): raw D, D + A, D, D - A; with a cycle from
// `stepAt` on of amplitude A2.
struct FourSampleWave {
    CSampleTimeline timeline;
    CAnalogObj channel;
    std::vector<int> raw;

    FourSampleWave(int n, int D, int A, int A2, int stepAt, double a, double b)
    {
        channel.SetA(a);
        channel.SetB(b);
        channel.InitWindow(4);
        channel.SetTimeline(&timeline);
        const int shape[4] = {0, 1, 0, -1};
        for (int i = 0; i < n; ++i) {
            const int v = D + (i < stepAt ? A : A2) * shape[i % 4];
            raw.push_back(v);
            timeline.Append(i + 1, static_cast<std::int64_t>(i) * 250);
            channel.AddSample(v);
            channel.UpdateRawRange(v, false);
        }
        channel.SetAnalysis(std::make_shared<CHarmonicTables>(4, 2), 2);
    }
    // The RMS of the window ending at i from the kept blocks' sums of squares.
    double BlockRms(int i) const
    {
        const std::vector<float>* values = channel.RmsBlocks().Find(CRmsBlockCache::BlockOf(i));
        const size_t at = static_cast<size_t>(i - CRmsBlockCache::BlockBegin(CRmsBlockCache::BlockOf(i)));
        return values == nullptr ? -1.0 : std::sqrt((*values)[at] / 4);  // as the drawing takes it
    }
};

}  // namespace

TEST(RmsBlocks, SumsOfKnownWavesAcrossBlocksAndBeforeTheFirstSample)
{
    // D = 400, A = 3000 raw at 0.01 a count: 4 + 30 sin; a window of a whole cycle has RMS
    // sqrt(4^2 + 30^2 / 2) = sqrt(466); from sample 20000 on A = 1000: sqrt(16 + 50) = sqrt(66).
    const int n = 2 * CRmsBlockCache::kBlockSamples + 100;
    struct Case {
        double b;
        double steady;      // before the step
        double afterStep;   // a whole cycle after it
        double first;       // the window of sample 0: three paddings b and 4 + b
        double second;      // of sample 1: paddings, 4 + b, 34 + b
    };
    const Case cases[] = {
        {0.0, std::sqrt(466.0), std::sqrt(66.0), std::sqrt(16.0 / 4), std::sqrt((16.0 + 1156.0) / 4)},
        // An offset b moves the padding too: 0.5, 0.5, 0.5, 4.5 and 0.5, 0.5, 4.5, 34.5.
        {0.5, std::sqrt(1881.0 / 4), std::sqrt((4.5 * 4.5 * 2 + 14.5 * 14.5 + 5.5 * 5.5) / 4),
         std::sqrt((3 * 0.25 + 20.25) / 4), std::sqrt((0.5 + 20.25 + 1190.25) / 4)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.b);
        FourSampleWave w(n, 400, 3000, 1000, 20000, 0.01, k.b);
        for (int block = 0; block < 3; ++block) {
            std::vector<float> values;
            ASSERT_TRUE(w.channel.ComputeRmsBlock(block, values, nullptr));
            w.channel.StoreRmsBlock(block, std::move(values));
        }
        constexpr double kTol = 2e-6;  // single precision sums of squares
        EXPECT_NEAR(w.BlockRms(0), k.first, kTol * k.first);
        EXPECT_NEAR(w.BlockRms(1), k.second, kTol * k.second);
        for (int i = 3; i < n; ++i) {
            // Windows that take the step hold cycles of both amplitudes: summed here one by one.
            double q = 0.0;
            for (int s = i - 3; s <= i; ++s) {
                const double x = w.raw[static_cast<size_t>(s)] * 0.01 + k.b;
                q += x * x;
            }
            const double expected = i < 20000 ? k.steady : i >= 20003 ? k.afterStep : std::sqrt(q / 4);
            ASSERT_NEAR(w.BlockRms(i), expected, kTol * expected) << i;
            // One window alone, as a cursor between kept blocks asks, gives the same.
            if (i % 4093 == 0 || (i >= CRmsBlockCache::kBlockSamples - 4 && i <= CRmsBlockCache::kBlockSamples + 4)) {
                ASSERT_EQ(w.channel.GetRmsWindow(i), w.BlockRms(i)) << i;
            }
        }
    }
}

TEST(RmsBlocks, ARateChangeStartsTheWindowAfresh)
{
    // 40 samples of four-sample cycles, then 48 of eight-sample cycles D + A sin(2 pi i / 8) with D = 0,
    // A = 1000 at 0.01: a whole cycle of either has the RMS 10 / sqrt(2); the first windows of the
    // second run take the padding, as at the first sample.
    CSampleTimeline timeline;
    CRateSegments runs;
    runs.Add(40, 4000.0);
    runs.Add(88, 8000.0);
    CAnalogObj channel;
    channel.SetA(0.01);
    channel.SetB(0.0);
    channel.InitWindow(4);
    channel.SetTimeline(&timeline);
    std::vector<double> x;
    for (int i = 0; i < 88; ++i) {
        const int v = i < 40 ? 1000 * (i % 4 == 1 ? 1 : i % 4 == 3 ? -1 : 0)
                             : static_cast<int>(std::lround(1000 * std::sin(2 * M_PI * (i - 40) / 8)));
        x.push_back(v * 0.01);
        timeline.Append(i + 1, static_cast<std::int64_t>(i) * 250);
        channel.AddSample(v);
        channel.UpdateRawRange(v, false);
    }
    channel.SetSegmentAnalysis(&runs, {std::make_shared<CHarmonicTables>(4, 2), std::make_shared<CHarmonicTables>(8, 4)}, 2);
    std::vector<float> values;
    ASSERT_TRUE(channel.ComputeRmsBlock(0, values, nullptr));
    ASSERT_EQ(values.size(), 88u);
    // Mean squares: 50 for a whole cycle of amplitude 10 in the first run; in the second the samples are
    // rounded, so each window's is summed here.
    for (const int i : {3, 20, 39})
        EXPECT_NEAR(values[static_cast<size_t>(i)], 50.0, 50.0 * 1e-6) << i;
    for (const int i : {47, 60, 87}) {
        double q = 0.0;
        for (int s = i - 7; s <= i; ++s)
            q += x[static_cast<size_t>(s)] * x[static_cast<size_t>(s)];
        EXPECT_NEAR(values[static_cast<size_t>(i)], q / 8, q / 8 * 1e-6) << i;
        EXPECT_NEAR(q / 8, 50.0, 0.05);
    }
    // The run's first windows: only its own samples, the rest padding (0).
    for (int i = 40; i < 47; ++i) {
        double q = 0.0;
        for (int s = 40; s <= i; ++s)
            q += x[static_cast<size_t>(s)] * x[static_cast<size_t>(s)];
        if (q == 0.0)
            continue;
        EXPECT_NEAR(values[static_cast<size_t>(i)], q / 8, q / 8 * 1e-6) << i;
    }
}
