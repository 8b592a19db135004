/*
 * Maps between sample positions and seconds for a record sampled at several rates. Add lays
 * segments end to end from position 0, deriving each start time from the segment before, so
 * segments must be added in position order. The lookups then binary-search those ascending begins
 * and start times.
 */
#include "diagram/RateSegments.h"

#include <algorithm>
#include <cmath>

void CRateSegments::Add(int end, double rate)
{
    const int begin = m_segments.empty() ? 0 : m_segments.back().end;
    if (end <= begin)
        return;
    double start = 0.0;
    if (!m_segments.empty()) {
        const SRateSegment& last = m_segments.back();
        // A segment without a positive rate takes up no time, so the next one starts at the same
        // second.
        start = last.startSeconds + (last.rate > 0.0 ? (last.end - last.begin) / last.rate : 0.0);
    }
    m_segments.push_back(SRateSegment{begin, end, rate, start});
}

void CRateSegments::Truncate(int count)
{
    while (!m_segments.empty() && m_segments.back().begin >= count)
        m_segments.pop_back();
    if (!m_segments.empty())
        m_segments.back().end = count;
}

bool CRateSegments::HasChanges() const
{
    return std::any_of(m_segments.begin(), m_segments.end(),
                       [this](const SRateSegment& s) { return s.rate != m_segments.front().rate; });
}

int CRateSegments::IndexAt(int position) const
{
    const auto after = std::upper_bound(m_segments.begin(), m_segments.end(), position,
                                        [](int p, const SRateSegment& s) { return p < s.begin; });
    return after == m_segments.begin() ? 0 : static_cast<int>(after - m_segments.begin()) - 1;
}

double CRateSegments::SecondsAt(double position) const
{
    if (m_segments.empty())
        return 0.0;
    // Clamping only picks the segment; the unclamped position goes into the formula, so positions
    // past the end continue at the last rate.
    const double whole = std::clamp(std::floor(position), 0.0, static_cast<double>(m_segments.back().end));
    const SRateSegment& s = (*this)[IndexAt(static_cast<int>(whole))];
    return s.rate > 0.0 ? s.startSeconds + (position - s.begin) / s.rate : s.startSeconds;
}

double CRateSegments::PositionAt(double seconds) const
{
    if (m_segments.empty())
        return 0.0;
    auto after = std::upper_bound(m_segments.begin(), m_segments.end(), seconds,
                                  [](double t, const SRateSegment& s) { return t < s.startSeconds; });
    // With 100 samples at 1000 per second, then 200 at 500, 0.2 s falls in the second segment: 100
    // + (0.2 - 0.1) * 500 = 150.
    const SRateSegment& s = after == m_segments.begin() ? m_segments.front() : *(after - 1);
    return s.begin + (seconds - s.startSeconds) * s.rate;
}
