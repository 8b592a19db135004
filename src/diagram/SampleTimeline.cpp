/*
 * Stores sample numbers and times as a start and a step while they follow that rule, and as full
 * arrays once they do not; numbers and times switch independently. Assign joins decoded pieces,
 * checks whether one rule spans them all and builds the lookup state at once. Append adds single
 * records and marks that state stale, so the next lookup rebuilds it. An empty array means the
 * rule applies, which every reader here depends on.
 */
#include "diagram/SampleTimeline.h"

#include <algorithm>

namespace {

// Holds for zero or one number too, so a single record always follows the rule.
bool RunsOneByOne(const std::int64_t* samples, std::size_t n)
{
    for (std::size_t i = 1; i < n; ++i)
        if (samples[i] != samples[i - 1] + 1)
            return false;
    return true;
}

bool OnOneStep(const std::int64_t* times, std::size_t n, std::int64_t step)
{
    for (std::size_t i = 1; i < n; ++i)
        if (times[i] - times[i - 1] != step)
            return false;
    return true;
}

using Piece = CSampleTimeline::Piece;

std::int64_t PieceSample(const Piece& p, std::size_t i)
{
    return p.samples.empty() ? p.firstSample + static_cast<std::int64_t>(i) : p.samples[i];
}

std::int64_t PieceTime(const Piece& p, std::size_t i)
{
    return p.times.empty() ? p.firstTime + static_cast<std::int64_t>(i) * p.timeStep : p.times[i];
}

// The step of the whole run: that between its first two records, wherever they are.
std::int64_t FirstStep(const std::vector<Piece>& pieces)
{
    std::int64_t first = 0;
    bool haveFirst = false;
    for (const Piece& p : pieces)
        for (std::size_t i = 0; i < p.count && i < 2; ++i) {
            // The pair may straddle two pieces: one-record pieces at times 0 and 250 give a step
            // of 250, which neither piece could know alone.
            if (haveFirst)
                return PieceTime(p, i) - first;
            first = PieceTime(p, i);
            haveFirst = true;
        }
    // Fewer than two records define no step.
    return 0;
}

}  // namespace

// Both inputs must hold n entries. They are copied only when off the rule: times 0, 250, 500 are
// kept as a start and a step of 250, while 0, 250, 600 need the array.
CSampleTimeline::Piece CSampleTimeline::MakePiece(const std::int64_t* samples, const std::int64_t* times, std::size_t n)
{
    Piece p;
    p.count = n;
    if (n == 0)
        return p;
    p.firstSample = samples[0];
    p.firstTime = times[0];
    p.timeStep = n > 1 ? times[1] - times[0] : 0;
    if (!RunsOneByOne(samples, n))
        p.samples.assign(samples, samples + n);
    if (!OnOneStep(times, n, p.timeStep))
        p.times.assign(times, times + n);
    return p;
}

void CSampleTimeline::Clear()
{
    m_nCount = 0;
    m_nFirstSample = 0;
    m_nFirstTime = 0;
    m_nTimeStep = 0;
    m_arrSample.clear();
    m_arrSample.shrink_to_fit();
    m_arrTime.clear();
    m_arrTime.shrink_to_fit();
    m_arrIndex.clear();
    m_arrIndex.shrink_to_fit();
    m_bIndexed = false;
}

void CSampleTimeline::Assign(const std::vector<std::int64_t>& samples, const std::vector<std::int64_t>& times)
{
    // Checked before anything is replaced, since MakePiece reads both arrays up to one shared
    // length.
    if (samples.size() != times.size())
        ThrowInvalidArg("sample and time counts");
    std::vector<Piece> pieces;
    pieces.push_back(MakePiece(samples.data(), times.data(), samples.size()));
    Assign(std::move(pieces));
}

void CSampleTimeline::Assign(std::vector<Piece> pieces)
{
    Clear();
    // An empty piece carries zeros as its first sample and time, which would spoil the start taken
    // from the front piece and the continuity checks below.
    pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.count == 0; }),
                 pieces.end());
    if (pieces.empty()) {
        BuildIndex();
        return;
    }
    m_nFirstSample = pieces.front().firstSample;
    m_nFirstTime = pieces.front().firstTime;
    m_nTimeStep = FirstStep(pieces);
    // The whole run follows a rule when every piece does and each continues where the one before ended.
    bool samplesRule = true;
    bool timesRule = true;
    for (const Piece& p : pieces) {
        // Records in the pieces before this one. If the run starts at sample 1 and time 0 with
        // step 250, a piece after 3 records must start at sample 4 and time 750.
        const auto at = static_cast<std::int64_t>(m_nCount);
        samplesRule = samplesRule && p.samples.empty() && p.firstSample == m_nFirstSample + at;
        // A one-record piece has no step of its own, so only its first time is compared.
        timesRule = timesRule && p.times.empty() && p.firstTime == m_nFirstTime + at * m_nTimeStep &&
                    (p.count < 2 || p.timeStep == m_nTimeStep);
        m_nCount += p.count;
    }
    if (!samplesRule || !timesRule)
        ExpandPieces(pieces, samplesRule, timesRule);
    // Built here, not on first use: a loaded record is read from several threads at once.
    BuildIndex();
}

// Needs m_nCount to be the total over all pieces already, as it sizes the arrays. Only the series
// that broke its rule is written out; the other stays a start and a step.
void CSampleTimeline::ExpandPieces(std::vector<Piece>& pieces, bool samplesRule, bool timesRule)
{
    if (!samplesRule)
        m_arrSample.reserve(m_nCount);
    if (!timesRule)
        m_arrTime.reserve(m_nCount);
    for (Piece& p : pieces) {
        for (std::size_t i = 0; i < p.count; ++i) {
            if (!samplesRule)
                m_arrSample.push_back(PieceSample(p, i));
            if (!timesRule)
                m_arrTime.push_back(PieceTime(p, i));
        }
        p = Piece{};  // its arrays go as soon as they are copied
    }
}

void CSampleTimeline::Append(std::int64_t sample, std::int64_t time)
{
    // The next lookup rebuilds the index inside a const method, so after appending, one lookup has
    // to finish before several threads read.
    m_bIndexed = false;
    const auto at = static_cast<std::int64_t>(m_nCount);
    if (m_nCount == 0) {
        m_nFirstSample = sample;
        m_nFirstTime = time;
        m_nTimeStep = 0;
    } else if (m_nCount == 1 && m_arrTime.empty()) {
        // The second record sets the step and so always fits it; the third is the first that can
        // break the time rule.
        m_nTimeStep = time - m_nFirstTime;
    }
    // A record off the rule turns the rule into the array it stood for.
    if (m_arrSample.empty() && sample != m_nFirstSample + at)
        for (std::int64_t i = 0; i < at; ++i)
            m_arrSample.push_back(m_nFirstSample + i);
    // Times 0, 250, 600: the third was expected at 500, so 0 and 250 are written out first and 600
    // is added below. Once filled, the array stays in use until Clear.
    if (m_arrTime.empty() && time != m_nFirstTime + at * m_nTimeStep)
        for (std::int64_t i = 0; i < at; ++i)
            m_arrTime.push_back(m_nFirstTime + i * m_nTimeStep);
    if (!m_arrSample.empty())
        m_arrSample.push_back(sample);
    if (!m_arrTime.empty())
        m_arrTime.push_back(time);
    ++m_nCount;
}

std::size_t CSampleTimeline::CapacityBytes() const
{
    // Counts reserved capacity, not just used entries. The front() inside sizeof is never
    // evaluated, so an empty index is fine.
    return (m_arrSample.capacity() + m_arrTime.capacity()) * sizeof(std::int64_t) +
           m_arrIndex.capacity() * sizeof(m_arrIndex.front());
}

void CSampleTimeline::BuildIndex() const
{
    m_arrIndex.clear();
    // Repeated numbers still count as sorted, but not as consecutive.
    m_bSorted = m_arrSample.empty() || std::is_sorted(m_arrSample.begin(), m_arrSample.end());
    m_bConsecutive = m_arrSample.empty() || RunsOneByOne(m_arrSample.data(), m_arrSample.size());
    // Sorted numbers are searched in place; only numbers out of order need an index.
    if (!m_bSorted) {
        m_arrIndex.reserve(m_arrSample.size());
        for (size_t i = 0; i < m_arrSample.size(); ++i)
            m_arrIndex.emplace_back(m_arrSample[i], static_cast<int>(i));
        // Pairs order by sample number, then by position, so equal numbers stay in file order.
        std::sort(m_arrIndex.begin(), m_arrIndex.end());
    }
    m_bIndexed = true;
}

bool CSampleTimeline::IsSorted() const
{
    if (!m_bIndexed)
        BuildIndex();
    return m_bSorted;
}

int CSampleTimeline::FindFirst(std::int64_t sample) const
{
    if (m_nCount == 0)
        return -1;
    if (!m_bIndexed)
        BuildIndex();
    if (m_bConsecutive) {
        // Consecutive numbers need no search: with the first at 101, sample 105 is at offset 4.
        const std::int64_t offset = sample - GetSample(0);
        if (offset < 0 || offset >= static_cast<std::int64_t>(m_nCount))
            return -1;
        return static_cast<int>(offset);
    }
    if (m_bSorted) {
        const auto it = std::lower_bound(m_arrSample.begin(), m_arrSample.end(), sample);
        return it != m_arrSample.end() && *it == sample ? static_cast<int>(it - m_arrSample.begin()) : -1;
    }
    // Position 0 is the lowest possible, so the search lands on the earliest match. Samples 7, 3,
    // 7 are indexed as (3,1), (7,0), (7,2), and looking for 7 returns 0.
    const auto it = std::lower_bound(m_arrIndex.begin(), m_arrIndex.end(), std::make_pair(sample, 0));
    return it != m_arrIndex.end() && it->first == sample ? it->second : -1;
}

int CSampleTimeline::PositionOf(std::int64_t sample) const
{
    const int position = FindFirst(sample);
    if (position >= 0)
        return position;
    // With ten records numbered 101 to 110, 105 gives position 4 by number, 7 matches none and is
    // taken as position 7, and 500 is clamped to 9.
    return static_cast<int>(std::clamp<std::int64_t>(sample, 0, std::max<std::int64_t>(0, GetCount() - 1)));
}
