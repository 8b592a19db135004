#pragma once

#include <cstddef>
#include <vector>

// A run of samples taken at one rate, by position in the data file.
struct SRateSegment {
    int begin = 0;              // first position
    int end = 0;                // one past the last
    double rate = 0.0;          // samples per second
    double startSeconds = 0.0;  // time of `begin` after the first sample
};

// The sampling rates of a record whose rate changes, one segment after the other: each sample's time
// comes from its own segment.
class CRateSegments {
public:
    void Clear() { m_segments.clear(); }
    // Appends the positions up to `end` (exclusive) at `rate`; an end at or before the last one adds nothing.
    void Add(int end, double rate);
    // Ends the last segment at `count` positions and drops the segments beyond it.
    void Truncate(int count);

    bool IsEmpty() const { return m_segments.empty(); }
    int GetCount() const { return static_cast<int>(m_segments.size()); }
    const std::vector<SRateSegment>& Segments() const { return m_segments; }
    const SRateSegment& operator[](int k) const { return m_segments[static_cast<std::size_t>(k)]; }
    // True when some rate differs from the first, so that one rate does not describe the samples.
    bool HasChanges() const;

    // The segment holding a position; positions before the first or past the last take the nearest.
    int IndexAt(int position) const;
    // Seconds after the first sample of a position, which may lie between samples or past the end.
    double SecondsAt(double position) const;
    // The position at a time after the first sample (the inverse of SecondsAt).
    double PositionAt(double seconds) const;

private:
    std::vector<SRateSegment> m_segments;
};
