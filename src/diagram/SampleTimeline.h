#pragma once

#include "platform/InvalidArgException.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Sample numbers and time stamps of the data records, shared by every channel of a record. Numbers that
// run one by one and time stamps on one step (all zero included) are kept as their rule, so a long record
// holds them in a few bytes; arrays are kept only for what follows no rule.
class CSampleTimeline {
public:
    // What a reader decoded of one run of records, in file order: the rule where the run follows one.
    struct Piece {
        std::size_t count = 0;
        std::int64_t firstSample = 0;
        std::int64_t firstTime = 0;
        std::int64_t timeStep = 0;
        std::vector<std::int64_t> samples;  // empty when the numbers run one by one
        std::vector<std::int64_t> times;    // empty when the times follow firstTime + i * timeStep
    };
    static Piece MakePiece(const std::int64_t* samples, const std::int64_t* times, std::size_t n);

    void Clear();
    // Replaces the records with the pieces' records, one piece after the other.
    void Assign(std::vector<Piece> pieces);
    void Assign(const std::vector<std::int64_t>& samples, const std::vector<std::int64_t>& times);
    // One record more; the rules hold as long as the records follow them.
    void Append(std::int64_t sample, std::int64_t time);

    int GetCount() const { return static_cast<int>(m_nCount); }
    std::int64_t GetSample(int i) const
    {
        CheckPosition(i);
        return m_arrSample.empty() ? m_nFirstSample + i : m_arrSample[static_cast<std::size_t>(i)];
    }
    std::int64_t GetTime(int i) const
    {
        CheckPosition(i);
        return m_arrTime.empty() ? m_nFirstTime + i * m_nTimeStep : m_arrTime[static_cast<std::size_t>(i)];
    }
    bool HasSampleRule() const { return m_arrSample.empty(); }
    bool HasTimeRule() const { return m_arrTime.empty(); }
    // Heap bytes held, for the memory a record takes.
    std::size_t CapacityBytes() const;

    // Positions of the records whose sample number equals the given one, in file order.
    int FindFirst(std::int64_t sample) const;  // -1 when none
    // The same, with a number that names no record taken as a position within the records (0 when none).
    int PositionOf(std::int64_t sample) const;
    // Whether the sample numbers never decrease, so that positions can be searched by sample number.
    bool IsSorted() const;

private:
    void CheckPosition(int i) const
    {
        if (i < 0 || static_cast<std::size_t>(i) >= m_nCount)
            ThrowInvalidArg("sample position");
    }
    void BuildIndex() const;
    void ExpandPieces(std::vector<Piece>& pieces, bool samplesRule, bool timesRule);

    std::size_t m_nCount = 0;
    std::int64_t m_nFirstSample = 0;
    std::int64_t m_nFirstTime = 0;
    std::int64_t m_nTimeStep = 0;
    std::vector<std::int64_t> m_arrSample;
    std::vector<std::int64_t> m_arrTime;
    // Lookup by sample number: direct when the numbers run 1 by 1, a search when they never decrease,
    // else a sorted index. Built by Assign, and on first use after Append.
    mutable bool m_bIndexed = false;
    mutable bool m_bConsecutive = false;
    mutable bool m_bSorted = true;
    mutable std::vector<std::pair<std::int64_t, int>> m_arrIndex;
};
