// The pyramid's first extremes against a plain scan, and a channel's trace after its samples change.
#include "diagram/RecordInfo.h"
#include "diagram/WaveScratch.h"
#include "diagram/SampleTimeline.h"
#include "diagram/ViewSettings.h"
#include "model/AnalogObj.h"
#include "model/MinMaxPyramid.h"
#include "platform/RecordingDC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The positions of the first smallest and the first largest value, read one by one.
template <typename T>
std::pair<size_t, size_t> ScanFirstExtremes(const std::vector<T>& v, size_t first, size_t end)
{
    size_t low = first;
    size_t high = first;
    for (size_t i = first + 1; i < end; ++i) {
        if (v[i] < v[low])
            low = i;
        if (v[i] > v[high])
            high = i;
    }
    return {low, high};
}

enum class Pattern { Random, FewValues, AllEqual, LimitsAtEdges, Ramp, ShortStairsUp, LongStairsDown };

const char* Name(Pattern p)
{
    switch (p) {
    case Pattern::Random:
        return "random";
    case Pattern::FewValues:
        return "few values";
    case Pattern::AllEqual:
        return "all equal";
    case Pattern::LimitsAtEdges:
        return "limits at block edges";
    case Pattern::Ramp:
        return "ramp";
    case Pattern::ShortStairsUp:
        return "short stairs up";
    case Pattern::LongStairsDown:
        return "long stairs down";
    }
    return "?";
}

template <typename T>
std::vector<T> MakeValues(Pattern pattern, size_t n, std::mt19937& rng)
{
    using Limits = std::numeric_limits<T>;
    std::vector<T> v(n);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Half the type's range either side, so that the limits written later stay the only extremes.
    auto any = [&] {
        if constexpr (std::is_floating_point_v<T>)
            return static_cast<T>(unit(rng) * 2.0e6 - 1.0e6);
        else
            return static_cast<T>(Limits::min() / 2 + static_cast<T>(unit(rng) * (Limits::max() / 2 - Limits::min() / 2)));
    };
    for (size_t i = 0; i < n; ++i) {
        switch (pattern) {
        case Pattern::Random:
            v[i] = any();
            break;
        case Pattern::FewValues:  // many ties: "first" decides
            v[i] = static_cast<T>(static_cast<int>(rng() % 3) - 1);
            break;
        case Pattern::AllEqual:
            v[i] = static_cast<T>(7);
            break;
        case Pattern::LimitsAtEdges:
            v[i] = any();
            break;
        case Pattern::Ramp:  // one extreme at each end of every range
            v[i] = static_cast<T>(static_cast<double>(i % 100) - 50);
            break;
        // Runs of equal values: a range's extreme often starts in its ragged tail on one level and goes
        // on into the tail below, so the tails must be searched from left to right.
        case Pattern::ShortStairsUp:
            v[i] = static_cast<T>((i / 23) % 128);
            break;
        case Pattern::LongStairsDown:
            v[i] = static_cast<T>(127 - static_cast<int>((i / 301) % 128));
            break;
        }
    }
    if (pattern == Pattern::LimitsAtEdges) {
        // The type's limits, repeated, on the first and last values of blocks of every level.
        for (size_t edge = 16; edge <= n; edge *= 16) {
            for (size_t at = edge; at <= n; at += edge) {
                v[at - 1] = Limits::max();
                if (at < n)
                    v[at] = Limits::lowest();
            }
        }
        if (n > 0) {
            v[n / 3] = Limits::lowest();
            v[n / 2] = Limits::max();
        }
    }
    return v;
}

// Ranges that start or end on both sides of block edges of every level, every range of a small
// array, and random ones; for a large array as many as a budget of values read by the scan allows.
std::vector<std::pair<size_t, size_t>> Ranges(size_t n, std::mt19937& rng)
{
    std::vector<std::pair<size_t, size_t>> out;
    if (n <= 64) {
        for (size_t first = 0; first < n; ++first)
            for (size_t end = first + 1; end <= n; ++end)
                out.emplace_back(first, end);
        return out;
    }
    std::vector<size_t> edges;
    for (size_t edge = 16; edge <= n; edge *= 16)
        for (const size_t at : {edge, 3 * edge, 16 * edge - edge, n / edge * edge})
            for (const size_t d : {size_t {0}, size_t {1}, size_t {15}, size_t {16}, size_t {17}})
                for (const size_t e : {at - std::min(at, d), at + d})
                    if (e <= n)
                        edges.push_back(e);
    std::vector<std::pair<size_t, size_t>> candidates;
    for (const size_t a : edges)
        for (const size_t b : edges)
            if (a < b)
                candidates.emplace_back(a, b);
    std::uniform_int_distribution<size_t> pos(0, n - 1);
    for (int i = 0; i < 3000; ++i) {
        const size_t a = pos(rng);
        candidates.emplace_back(a, a + 1 + pos(rng) % std::min<size_t>(n - a, 5000));
    }
    std::shuffle(candidates.begin(), candidates.end(), rng);
    out = {{0, n}, {1, n - 1}, {0, n - 1}, {1, n}};
    size_t budget = 1500000;
    for (const auto& [a, b] : candidates) {
        if (b - a > budget)
            continue;
        budget -= b - a;
        out.emplace_back(a, b);
    }
    return out;
}

template <typename T>
void CheckAgainstScan(const char* type)
{
    const Pattern patterns[] = {Pattern::Random, Pattern::FewValues,     Pattern::AllEqual,      Pattern::LimitsAtEdges,
                                Pattern::Ramp,   Pattern::ShortStairsUp, Pattern::LongStairsDown};
    const size_t sizes[] = {0, 1, 2, 15, 16, 17, 31, 255, 256, 257, 4095, 4096, 4097, 70001, 1048576 + 4113};
    std::mt19937 rng(11);
    for (const Pattern pattern : patterns) {
        for (const size_t n : sizes) {
            SCOPED_TRACE(std::string(type) + ", " + Name(pattern) + ", n = " + std::to_string(n));
            const std::vector<T> v = MakeValues<T>(pattern, n, rng);
            CMinMaxPyramid<T> pyramid;
            EXPECT_FALSE(pyramid.IsBuilt());
            pyramid.Build(v.data(), n);
            ASSERT_TRUE(pyramid.IsBuilt());
            EXPECT_EQ(pyramid.GetSize(), n);
            int wrong = 0;
            for (const auto& [first, end] : Ranges(n, rng)) {
                const auto got = pyramid.FirstExtremes(v.data(), first, end);
                const auto want = ScanFirstExtremes(v, first, end);
                if (got != want && ++wrong <= 5) {
                    ADD_FAILURE() << "[" << first << ", " << end << "): got " << got.first << ", " << got.second
                                  << " instead of " << want.first << ", " << want.second;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

}  // namespace

TEST(MinMaxPyramid, FindsTheFirstExtremesOfEveryRangeAsAScanDoes)
{
    CheckAgainstScan<std::int16_t>("int16");
    CheckAgainstScan<std::int32_t>("int32");
    CheckAgainstScan<std::int8_t>("int8");
    CheckAgainstScan<float>("float");
}

// A drawing needs an extreme's pixel, not its position: the blocks found must hold the first extreme,
// be as precise as asked (here: inside one bucket of positions, as a pixel column is), and lie apart,
// so that their order is that of the positions.
TEST(MinMaxPyramid, LocatesEachExtremeInABlockAsPreciseAsAsked)
{
    std::mt19937 rng(7);
    for (const Pattern pattern : {Pattern::Random, Pattern::FewValues, Pattern::ShortStairsUp, Pattern::AllEqual}) {
        const std::vector<std::int16_t> v = MakeValues<std::int16_t>(pattern, 100003, rng);
        CMinMaxPyramid<std::int16_t> pyramid;
        pyramid.Build(v.data(), v.size());
        for (const size_t bucket : {size_t {1}, size_t {7}, size_t {50}, size_t {300}, size_t {5000}}) {
            SCOPED_TRACE(std::string(Name(pattern)) + ", bucket " + std::to_string(bucket));
            const auto precise = [bucket](size_t begin, size_t end) { return begin / bucket == (end - 1) / bucket; };
            int wrong = 0;
            for (const auto& [first, end] : Ranges(v.size(), rng)) {
                const auto want = ScanFirstExtremes(v, first, end);
                const auto at = pyramid.LocateFirstExtremes(v.data(), first, end, precise);
                const bool holds = at.lowBegin <= want.first && want.first < at.lowEnd && at.highBegin <= want.second &&
                                   want.second < at.highEnd && at.low == v[want.first] && at.high == v[want.second];
                const bool fine = precise(at.lowBegin, at.lowEnd) && precise(at.highBegin, at.highEnd);
                const bool apart = at.lowEnd <= at.highBegin || at.highEnd <= at.lowBegin || want.first == want.second;
                if (!(holds && fine && apart) && ++wrong <= 5) {
                    ADD_FAILURE() << "[" << first << ", " << end << "): low in [" << at.lowBegin << ", " << at.lowEnd
                                  << "), high in [" << at.highBegin << ", " << at.highEnd << ") for " << want.first
                                  << ", " << want.second;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(MinMaxPyramid, TellsPlusAndMinusZeroApartByPositionOnly)
{
    // -0 and +0 compare equal: the first of them is both the first smallest and the first largest.
    std::vector<float> v(4096, 0.0f);
    for (size_t i = 0; i < v.size(); i += 3)
        v[i] = -0.0f;
    CMinMaxPyramid<float> pyramid;
    pyramid.Build(v.data(), v.size());
    for (const auto& [first, end] : {std::pair<size_t, size_t> {1, 4096}, {0, 4095}, {17, 300}, {256, 512}})
        EXPECT_EQ(pyramid.FirstExtremes(v.data(), first, end), ScanFirstExtremes(v, first, end)) << first;
}

TEST(MinMaxPyramid, KeepsAboutOneEntryPerSixteenValuesAndForgetsThemOnClear)
{
    for (const size_t n : {size_t {0}, size_t {15}, size_t {16}, size_t {4096}, size_t {1000003}}) {
        const std::vector<std::int16_t> v(n, 3);
        CMinMaxPyramid<std::int16_t> pyramid;
        pyramid.Build(v.data(), n);
        // A minimum and a maximum per whole block on each level: n / 16 + n / 256 + ... entries, and
        // at most a cache line more per level to start its entries on one.
        size_t entries = 0;
        size_t levels = 0;
        for (size_t blocks = n / 16; blocks > 0; blocks /= 16) {
            entries += blocks;
            ++levels;
        }
        const size_t bytes = entries * 2 * sizeof(std::int16_t);
        EXPECT_GE(pyramid.MemoryBytes(), bytes) << n;
        EXPECT_LE(pyramid.MemoryBytes(), bytes + 64 * levels) << n;
        EXPECT_LE(bytes, n * 2 * sizeof(std::int16_t) / 15) << n;
        pyramid.Clear();
        EXPECT_FALSE(pyramid.IsBuilt());
        EXPECT_EQ(pyramid.GetSize(), 0u);
        EXPECT_EQ(pyramid.MemoryBytes(), 0u);
    }
}

TEST(MinMaxPyramid, OnePyramidPerPieceOfALongerSeries)
{
    // Positions are those within the piece the pyramid was built over.
    std::mt19937 rng(5);
    const std::vector<float> series = MakeValues<float>(Pattern::FewValues, 5000, rng);
    const size_t begin = 1234;
    const size_t length = 2000;
    const std::vector<float> piece(series.begin() + begin, series.begin() + begin + length);
    CMinMaxPyramid<float> pyramid;
    pyramid.Build(series.data() + begin, length);
    for (const auto& [first, end] : {std::pair<size_t, size_t> {0, 2000}, {5, 1999}, {256, 257}, {100, 1700}})
        EXPECT_EQ(pyramid.FirstExtremes(series.data() + begin, first, end), ScanFirstExtremes(piece, first, end));
}

namespace {

// The trace of a channel with the given samples, drawn as a repaint draws it (the pyramid is built on
// the first drawing that needs it).
std::vector<CPoint> DrawTrace(const CAnalogObj& ch)
{
    CRecordingDC dc;
    CWaveScratch scratch;
    ch.DrawWave(CViewSettings {}, dc, CRecordInfo {}, 0, 0, 0, 0, 0, 0, 0.0, 0, scratch);
    const auto lines = dc.Polylines();
    return lines.empty() ? std::vector<CPoint> {} : lines[0].points;
}

void PlaceAndFill(CAnalogObj& ch, const std::vector<int>& raw)
{
    ch.SetLayoutRect({500, 0, 2000, -300}, true);
    ch.SetLabelRect({0, 0, 500, -300}, true);
    ch.SetMarginRect({2001, 0, 2030, -300}, true);
    ch.SetA(1.0);
    ch.UpdateRawRange(0, true);
    for (const int r : raw)
        ch.UpdateRawRange(r, false);
}

std::vector<int> Noise(size_t n, int amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<int> v(n);
    for (int& x : v)
        x = static_cast<int>(rng() % static_cast<unsigned>(2 * amplitude + 1)) - amplitude;
    return v;
}

}  // namespace

// A drawing builds the pyramid; every way of writing the samples afterwards must make the next drawing
// follow the new samples, as a channel that held them from the start draws them.
TEST(MinMaxPyramid, ChannelTraceFollowsSamplesWrittenAfterADrawing)
{
    const size_t n = 50000;  // many samples to a device column
    std::vector<std::int64_t> numbers(n + 10);
    for (size_t i = 0; i < numbers.size(); ++i)
        numbers[i] = static_cast<std::int64_t>(i + 1);
    CSampleTimeline timeline;
    timeline.Assign(numbers, numbers);
    const std::vector<int> before = Noise(n, 20000, 1);
    const std::vector<int> after = Noise(n, 20000, 2);
    std::vector<int> wideAfter = after;
    wideAfter[n / 2] = 100000;  // does not fit 16 bits

    // Each writes new samples into a channel that holds `before` and returns what it then holds.
    struct Case {
        const char* name;
        std::function<std::vector<int>(CAnalogObj&)> write;
    };
    const Case cases[] = {
        {"narrow samples written in place",
         [&](CAnalogObj& ch) {
             std::int16_t* p = ch.ResizeNarrowSamples(after.size());
             for (size_t i = 0; i < after.size(); ++i)
                 p[i] = static_cast<std::int16_t>(after[i]);
             return after;
         }},
        {"wide samples written in place",
         [&](CAnalogObj& ch) {
             std::copy(wideAfter.begin(), wideAfter.end(), ch.ResizeWideSamples(wideAfter.size()));
             return wideAfter;
         }},
        {"samples added one by one",
         [&](CAnalogObj& ch) {
             std::vector<int> held = before;
             for (size_t i = 0; i < 10; ++i) {
                 ch.AddSample(after[i]);
                 held.push_back(after[i]);
             }
             return held;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAnalogObj ch;
        ch.SetTimeline(&timeline);
        PlaceAndFill(ch, before);
        std::int16_t* p = ch.ResizeNarrowSamples(n);
        for (size_t i = 0; i < n; ++i)
            p[i] = static_cast<std::int16_t>(before[i]);
        ASSERT_FALSE(DrawTrace(ch).empty());

        const std::vector<int> held = c.write(ch);
        PlaceAndFill(ch, held);
        CAnalogObj fresh;
        fresh.SetTimeline(&timeline);
        PlaceAndFill(fresh, held);
        for (const int r : held)
            fresh.AddSample(r);
        const std::vector<CPoint> want = DrawTrace(fresh);
        EXPECT_EQ(DrawTrace(ch), want);
        EXPECT_GT(want.size(), 100u);
    }
}
