#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The smallest and the largest value of every whole block of 16, 256, 4096, ... values of an array, so
// that the extremes of a range, and where they first stand, cost a few entries per level instead of a
// read of every value. It keeps no pointer to the values: a query is given the same array again, so
// one pyramid can serve any contiguous piece of a longer series.
//
// Memory: about n / 16 * 2 * sizeof(T) * 16 / 15 bytes (n / 7.5 bytes for 16-bit values), and up to a
// cache line more per level.
// Values are compared with < and ==; a floating-point array must hold no NaN (the RMS series holds
// sums of squares, which are never NaN).
template <typename T>
class CMinMaxPyramid {
public:
    static constexpr size_t kFanOut = 16;

    // Replaces what was built with the blocks of values[0, n).
    void Build(const T* values, size_t n);
    void Clear();
    bool IsBuilt() const { return m_bBuilt; }
    // The count of values the pyramid was built over.
    size_t GetSize() const { return m_nSize; }
    size_t MemoryBytes() const;

    // Positions of the first smallest and of the first largest of values[first, end), with
    // first < end <= GetSize() and values the array it was built over; {first, first} for an empty range.
    std::pair<size_t, size_t> FirstExtremes(const T* values, size_t first, size_t end) const;

    // Where the first smallest and the first largest of values[first, end) stand, with the two values:
    // each as a whole block [begin, end) of positions holding it, descended only until precise(begin, end)
    // holds and the two blocks lie apart (a block of one position always is precise). A caller that needs
    // no more than the pixel an extreme falls in skips most of the reads a position costs.
    struct Located {
        T low;
        T high;
        size_t lowBegin;
        size_t lowEnd;
        size_t highBegin;
        size_t highEnd;
    };
    template <class Precise>
    Located LocateFirstExtremes(const T* values, size_t first, size_t end, const Precise& precise) const;
    // Asks for the cache lines a query of [first, end) starts with, ahead of it: a long array does not stay
    // in the caches, and a drawing knows its next column's range before it needs it.
    void Prefetch(const T* values, size_t first, size_t end) const;

private:
    struct Entry {
        T low;
        T high;
    };
    // A run [begin, end) of entries of one level; level -1 stands for the values themselves.
    struct Piece {
        int level;
        size_t begin;
        size_t end;
    };
    // A range splits into at most two ragged pieces per level and one in the middle.
    static constexpr size_t kMaxLevels = 17;
    struct Pieces {
        std::array<Piece, 2 * kMaxLevels + 1> at;
        size_t count = 0;
    };

    Pieces Split(size_t first, size_t end) const;
    // Where a range's extremes were first met: the entries to descend from.
    struct Found {
        T low;
        T high;
        Piece lowAt;
        Piece highAt;
    };

    Found Scan(const T* values, const Pieces& pieces, size_t first) const;
    // From an entry to its first child (on the level below; -1 stands for the values) holding target.
    void Descend(const T* values, Piece& at, T target, bool high) const;
    // The positions an entry covers.
    static std::pair<size_t, size_t> Span(const Piece& at);
    template <bool High>
    bool Holds(const T* values, int level, size_t i, T target) const;

    // Level L holds one entry per whole block of 16^(L+1) values; a partial block at the end has none.
    struct Level {
        std::vector<Entry> storage;
        size_t offset = 0;  // of the first entry, on a cache line
        size_t size = 0;
        Entry* Data() { return storage.data() + offset; }
        const Entry* Data() const { return storage.data() + offset; }
    };
    static Level MakeLevel(size_t size);

    std::vector<Level> m_levels;
    size_t m_nSize = 0;
    bool m_bBuilt = false;
};

template <typename T>
template <class Precise>
typename CMinMaxPyramid<T>::Located CMinMaxPyramid<T>::LocateFirstExtremes(const T* values, size_t first, size_t end,
                                                                           const Precise& precise) const
{
    if (first >= end)
        return {T {}, T {}, first, first, first, first};
    Found f = Scan(values, Split(first, end), first);
    for (;;) {
        const auto [lowBegin, lowEnd] = Span(f.lowAt);
        const auto [highBegin, highEnd] = Span(f.highAt);
        const bool apart = lowEnd <= highBegin || highEnd <= lowBegin;
        const bool lowDone = f.lowAt.level < 0 || (apart && precise(lowBegin, lowEnd));
        const bool highDone = f.highAt.level < 0 || (apart && precise(highBegin, highEnd));
        if (lowDone && highDone)
            return {f.low, f.high, lowBegin, lowEnd, highBegin, highEnd};
        if (!lowDone)
            Descend(values, f.lowAt, f.low, false);
        if (!highDone)
            Descend(values, f.highAt, f.high, true);
    }
}

extern template class CMinMaxPyramid<std::int8_t>;
extern template class CMinMaxPyramid<std::int16_t>;
extern template class CMinMaxPyramid<std::int32_t>;
extern template class CMinMaxPyramid<float>;
