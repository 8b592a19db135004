// Sample numbers and time stamps kept as a rule where they follow one: every way of filling a timeline
// answers as the plain arrays would, and only records off the rule take arrays.
#include "diagram/SampleTimeline.h"
#include "platform/InvalidArgException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Values = std::vector<std::int64_t>;

// The two vectors run in parallel and must be of equal length. The flags say which storage each
// column should end up in, independently of the other.
struct TimelineCase {
    const char* name;
    Values samples;
    Values times;
    bool sampleRule;  // whether the numbers are expected to be kept as n0 + i
    bool timeRule;    // whether the times are expected to be kept as t0 + i * dt
};

// With a negative step the values fall: Range(300, 300, -1) runs from 300 down to 1.
Values Range(std::int64_t first, std::int64_t count, std::int64_t step = 1)
{
    Values out;
    for (std::int64_t i = 0; i < count; ++i)
        out.push_back(first + i * step);
    return out;
}

// Takes its vector by value, so the caller's data is untouched. Position at counts from 0 and must
// exist.
Values With(Values v, size_t at, std::int64_t value)
{
    v[at] = value;
    return v;
}

std::vector<TimelineCase> Cases()
{
    // Numbers follow the rule only when each is one more than the last, while times may take any
    // constant step, including zero or a negative one. So 7, 9 breaks the number rule, but two
    // times such as 5, 4 always fit a step, here -1. The large start, near ten billion, goes
    // beyond 32 bits.
    return {
        {"consecutive from 1, times on a step", Range(1, 300), Range(0, 300, 250), true, true},
        {"consecutive from 0, all times zero", Range(0, 300), Values(300, 0), true, true},
        {"consecutive from a large number, times falling", Range(9999999000, 300), Range(90000, 300, -3), true, true},
        {"one record", {7}, {5}, true, true},
        {"two records", {7, 9}, {5, 4}, false, true},
        {"numbers that jump once", With(Range(1, 300), 200, 500), Range(0, 300, 250), false, true},
        {"numbers with a gap",
         [] {
             // Gives 1..100 followed by 201..400: still sorted and 300 long, but with a jump at
             // position 100.
             Values v = Range(1, 100);
             const Values rest = Range(201, 200);
             v.insert(v.end(), rest.begin(), rest.end());
             return v;
         }(),
         Range(0, 300, 250), false, true},
        {"numbers that repeat", With(Range(1, 300), 100, 100), Range(0, 300, 250), false, true},
        {"numbers that fall", Range(300, 300, -1), Range(0, 300, 250), false, true},
        {"numbers out of order with duplicates", {5, 3, 5, 1, 3, 9}, Range(0, 6, 10), false, true},
        {"irregular times", Range(1, 300), With(Range(0, 300, 250), 150, 37501), true, false},
        {"times rounded to the microsecond", Range(1, 300),
         [] {
             // Integer division gives 0, 333, 666, 1000: the step is 333 twice and then 334, so
             // the rule first fails at the fourth record.
             Values t;
             for (int i = 0; i < 300; ++i)
                 t.push_back(i * 1000 / 3);
             return t;
         }(),
         true, false},
        {"neither follows a rule", {4, 2, 8}, {0, 7, 3}, false, false},
    };
}

// The first position holding the number, -1 when none: what a search over the plain arrays gives.
int PlainFindFirst(const Values& samples, std::int64_t sample)
{
    // A linear search works on unsorted numbers and settles duplicates: in 5, 3, 5, 1, 3, 9 the
    // number 3 is found at position 1, not 4.
    const auto it = std::find(samples.begin(), samples.end(), sample);
    return it == samples.end() ? -1 : static_cast<int>(it - samples.begin());
}

// Compares every answer of the timeline with the arrays. A failed ASSERT leaves only this helper,
// and the calling test goes on; the count is checked first so that the indexing below stays within
// the vectors.
void ExpectSameAsArrays(const CSampleTimeline& tl, const TimelineCase& c)
{
    ASSERT_EQ(tl.GetCount(), static_cast<int>(c.samples.size()));
    for (int i = 0; i < tl.GetCount(); ++i) {
        ASSERT_EQ(tl.GetSample(i), c.samples[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(tl.GetTime(i), c.times[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(tl.IsSorted(), std::is_sorted(c.samples.begin(), c.samples.end()));
    // Besides the numbers present, their neighbours and values 1000 higher are looked up, which
    // reaches into gaps and past both ends. Some of these do exist, so the expected answer comes
    // from the plain search and not from a fixed -1.
    Values probes = c.samples;
    for (const std::int64_t s : c.samples)
        for (const std::int64_t d : {-1, 1, 1000})
            probes.push_back(s + d);
    for (const std::int64_t s : probes)
        ASSERT_EQ(tl.FindFirst(s), PlainFindFirst(c.samples, s)) << s;
    EXPECT_THROW(tl.GetSample(tl.GetCount()), CInvalidArgException);
    EXPECT_THROW(tl.GetTime(-1), CInvalidArgException);
}

void ExpectStorage(const CSampleTimeline& tl, const TimelineCase& c)
{
    EXPECT_EQ(tl.HasSampleRule(), c.sampleRule);
    EXPECT_EQ(tl.HasTimeRule(), c.timeRule);
    // Zero capacity is required only when both rules hold, since a single column off its rule
    // already needs an array.
    if (c.sampleRule && c.timeRule) {
        EXPECT_EQ(tl.CapacityBytes(), 0u);
    }
}

// The records cut into pieces at the given positions, as the readers hand them over chunk by chunk.
std::vector<CSampleTimeline::Piece> Pieces(const TimelineCase& c, std::vector<size_t> cuts)
{
    // Adding 0 and the record count as outer bounds means n cuts give n + 1 pieces, and no cuts
    // give one piece with everything.
    cuts.insert(cuts.begin(), 0);
    cuts.push_back(c.samples.size());
    std::vector<CSampleTimeline::Piece> pieces;
    for (size_t k = 0; k + 1 < cuts.size(); ++k) {
        // Clamping lets the same cuts serve short cases: one record cut at 100, 150, 299 gives a
        // piece of one record and three empty ones. Keeping to at or above from matters because
        // the unsigned difference would otherwise wrap to a huge count.
        const size_t from = std::min(cuts[k], c.samples.size());
        const size_t to = std::min(std::max(cuts[k + 1], from), c.samples.size());
        pieces.push_back(CSampleTimeline::MakePiece(c.samples.data() + from, c.times.data() + from, to - from));
    }
    return pieces;
}

}  // namespace

TEST(SampleTimeline, EveryFillAnswersAsThePlainArraysAndKeepsRulesOnly)
{
    // Repeated cuts make empty pieces, and 64, 65 makes a piece of one record. The cut at 100
    // falls exactly on the jump of the gap case, so there both sides follow the rule by themselves
    // and only the join breaks it.
    const std::vector<std::vector<size_t>> cutSets = {{}, {1}, {2}, {64, 64, 65}, {100, 150, 299}, {5, 5}};
    for (const TimelineCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CSampleTimeline whole;
        whole.Assign(c.samples, c.times);
        ExpectSameAsArrays(whole, c);
        ExpectStorage(whole, c);
        for (const std::vector<size_t>& cuts : cutSets) {
            SCOPED_TRACE("cut at " + std::to_string(cuts.empty() ? 0 : cuts.front()));
            CSampleTimeline pieces;
            pieces.Assign(Pieces(c, cuts));
            ExpectSameAsArrays(pieces, c);
            ExpectStorage(pieces, c);
        }
        // Appending has to give up a rule midway: with irregular times, 37501 arrives at position
        // 150 where 37500 was due, and the 150 earlier times must still read back unchanged.
        CSampleTimeline appended;
        for (size_t i = 0; i < c.samples.size(); ++i)
            appended.Append(c.samples[i], c.times[i]);
        ExpectSameAsArrays(appended, c);
        ExpectStorage(appended, c);
    }
}

TEST(SampleTimeline, PiecesOnTheirOwnRulesThatDoNotJoinTakeArrays)
{
    // Each piece runs one by one on one step, but the second starts elsewhere or steps otherwise.
    struct JoinCase {
        const char* name;
        Values secondSamples;
        Values secondTimes;
        bool sampleRule;
        bool timeRule;
    };
    // The first piece ends with number 100 at time 2475, so a second one continues it only from
    // 101 at 2500 on a step of 25. In the last case the join itself fits, but the next time is
    // 2530 and not 2525, so comparing just the first record of a piece is not enough.
    const JoinCase cases[] = {
        {"continues", Range(101, 50), Range(2500, 50, 25), true, true},
        {"numbers restart", Range(1, 50), Range(2500, 50, 25), false, true},
        {"times restart", Range(101, 50), Range(0, 50, 25), true, false},
        {"times on another step", Range(101, 50), Range(2500, 50, 30), true, false},
    };
    const Values firstSamples = Range(1, 100);
    const Values firstTimes = Range(0, 100, 25);
    for (const JoinCase& j : cases) {
        SCOPED_TRACE(j.name);
        std::vector<CSampleTimeline::Piece> pieces;
        pieces.push_back(CSampleTimeline::MakePiece(firstSamples.data(), firstTimes.data(), firstSamples.size()));
        pieces.push_back(
            CSampleTimeline::MakePiece(j.secondSamples.data(), j.secondTimes.data(), j.secondSamples.size()));
        // The expected arrays are the two pieces laid end to end, so the answers must not depend
        // on whether the join kept a rule.
        TimelineCase whole{j.name, firstSamples, firstTimes, j.sampleRule, j.timeRule};
        whole.samples.insert(whole.samples.end(), j.secondSamples.begin(), j.secondSamples.end());
        whole.times.insert(whole.times.end(), j.secondTimes.begin(), j.secondTimes.end());
        CSampleTimeline tl;
        tl.Assign(std::move(pieces));
        ExpectSameAsArrays(tl, whole);
        ExpectStorage(tl, whole);
    }
}

TEST(SampleTimeline, ClearAndReassignLeaveNothingOfBefore)
{
    CSampleTimeline tl;
    // Neither column follows a rule here, so the timeline starts out holding arrays and unsorted
    // numbers, the state the next Assign has to replace fully.
    tl.Assign({4, 2, 8}, {0, 7, 3});
    ASSERT_FALSE(tl.IsSorted());
    tl.Assign(Range(10, 5), Values(5, 0));
    EXPECT_TRUE(tl.IsSorted());
    EXPECT_EQ(tl.FindFirst(12), 2);
    // The number 2 was in the first fill only; finding it would mean old records survived. The
    // zero capacity below also requires the old arrays' memory to be released, not just emptied.
    EXPECT_EQ(tl.FindFirst(2), -1);
    EXPECT_EQ(tl.CapacityBytes(), 0u);
    tl.Clear();
    EXPECT_EQ(tl.GetCount(), 0);
    EXPECT_EQ(tl.FindFirst(10), -1);
    // An empty timeline counts as sorted, finds nothing and has no valid position, not even 0.
    EXPECT_TRUE(tl.IsSorted());
    EXPECT_THROW(tl.GetSample(0), CInvalidArgException);
}
