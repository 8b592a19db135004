/*
 * Builds levels of block minima and maxima over an array, each entry summing up 16 entries of the
 * level below, and answers range queries from them. Build must run first, and queries must pass
 * the same values again. A query flows from Split, which cuts the range into runs of entries, to
 * Scan, which finds the entries first holding each extreme, and then to Descend, which walks those
 * entries down towards single positions. Left-to-right order and strict comparisons at each step
 * make the first of equal values win.
 */
#include "model/MinMaxPyramid.h"

namespace {

// The extremes of each whole block of 16 values: written as selects over a fixed count so that the
// compiler turns the inner loop into vector min and max.
template <typename T, typename Entry>
void BlockExtremes(const T* values, size_t blocks, Entry* out)
{
    constexpr size_t kFan = 16;
    for (size_t b = 0; b < blocks; ++b) {
        const T* v = values + b * kFan;
        T low = v[0];
        T high = v[0];
        for (size_t k = 1; k < kFan; ++k) {
            low = v[k] < low ? v[k] : low;
            high = v[k] > high ? v[k] : high;
        }
        out[b] = {low, high};
    }
}

// The low and the high of a merged entry may come from different children, so each is tracked on
// its own.
template <typename Entry>
void MergeEntries(const Entry* below, size_t blocks, Entry* out)
{
    constexpr size_t kFan = 16;
    for (size_t b = 0; b < blocks; ++b) {
        const Entry* e = below + b * kFan;
        Entry merged = e[0];
        for (size_t k = 1; k < kFan; ++k) {
            merged.low = e[k].low < merged.low ? e[k].low : merged.low;
            merged.high = e[k].high > merged.high ? e[k].high : merged.high;
        }
        out[b] = merged;
    }
}

}  // namespace

template <typename T>
void CMinMaxPyramid<T>::Build(const T* values, size_t n)
{
    Clear();
    m_nSize = n;
    // Values after the last whole block get no entry, and with fewer than 16 values no level
    // exists. For n = 5000 the levels hold 312, 19 and 1 entries; the loop below stops once a
    // level has fewer than 16.
    if (n / kFanOut > 0) {
        Level level = MakeLevel(n / kFanOut);
        BlockExtremes(values, level.size, level.Data());
        m_levels.push_back(std::move(level));
    }
    while (!m_levels.empty() && m_levels.back().size >= kFanOut) {
        Level level = MakeLevel(m_levels.back().size / kFanOut);
        MergeEntries(m_levels.back().Data(), level.size, level.Data());
        m_levels.push_back(std::move(level));
    }
    m_bBuilt = true;
}

template <typename T>
typename CMinMaxPyramid<T>::Level CMinMaxPyramid<T>::MakeLevel(size_t size)
{
    // The entries start on a cache line, so that the 16 children of an entry share as few lines as can be.
    constexpr size_t kLine = 64;
    Level level;
    // The spare entries leave room to shift the start by up to a line. With 4-byte entries and an
    // address 16 bytes past a boundary, the offset is 48 / 4 = 12 entries. Moving the level keeps
    // its heap buffer, so the offset stays right.
    level.storage.resize(size + kLine / sizeof(Entry));
    const auto address = reinterpret_cast<std::uintptr_t>(level.storage.data());
    level.offset = (kLine - address % kLine) % kLine / sizeof(Entry);
    level.size = size;
    return level;
}

template <typename T>
void CMinMaxPyramid<T>::Clear()
{
    m_levels.clear();
    m_levels.shrink_to_fit();
    m_nSize = 0;
    m_bBuilt = false;
}

template <typename T>
size_t CMinMaxPyramid<T>::MemoryBytes() const
{
    size_t bytes = 0;
    for (const Level& level : m_levels)
        bytes += level.storage.capacity() * sizeof(Entry);
    return bytes;
}

template <typename T>
typename CMinMaxPyramid<T>::Pieces CMinMaxPyramid<T>::Split(size_t first, size_t end) const
{
    // Climb while whole blocks of the level above fit inside: the ragged ends of each level stay on
    // it, the head in order and the tail kept back to follow the middle.
    Pieces out;
    std::array<Piece, kMaxLevels> tail;
    size_t tails = 0;
    size_t lo = first;
    size_t hi = end;
    for (int level = -1;; ++level) {
        // Rounding lo up and hi down keeps only blocks wholly inside the range, so a partial block
        // at the end of the array, which has no entry, is never asked for. For [5, 300) with two
        // levels or more, the pieces are values [5, 16), level 0 entries [1, 18) and values [288,
        // 300).
        const size_t upLo = (lo + kFanOut - 1) / kFanOut;
        const size_t upHi = hi / kFanOut;
        if (static_cast<size_t>(level + 1) >= m_levels.size() || upLo >= upHi) {
            out.at[out.count++] = {level, lo, hi};
            break;
        }
        if (lo < upLo * kFanOut)
            out.at[out.count++] = {level, lo, upLo * kFanOut};
        if (upHi * kFanOut < hi)
            tail[tails++] = {level, upHi * kFanOut, hi};
        lo = upLo;
        hi = upHi;
    }
    // Tails were stored from the lowest level up, so taking them in reverse gives ascending
    // positions, which Scan relies on.
    while (tails > 0)
        out.at[out.count++] = tail[--tails];
    return out;
}

template <typename T>
template <bool High>
bool CMinMaxPyramid<T>::Holds(const T* values, int level, size_t i, T target) const
{
    if (level < 0)
        return values[i] == target;
    // Exact equality works even for float, since entries hold copies of the values and nothing is
    // computed from them.
    const Entry& e = m_levels[static_cast<size_t>(level)].Data()[i];
    return (High ? e.high : e.low) == target;
}

template <typename T>
typename CMinMaxPyramid<T>::Found CMinMaxPyramid<T>::Scan(const T* values, const Pieces& pieces, size_t first) const
{
    // The pieces run in the range's order, so the entry that first beats every one before it is the
    // first to hold the extreme; a later one that only equals it does not replace it.
    Found f {values[first], values[first], {-1, first, first}, {-1, first, first}};
    for (size_t p = 0; p < pieces.count; ++p) {
        const Piece& piece = pieces.at[p];
        if (piece.level < 0) {
            for (size_t i = piece.begin; i < piece.end; ++i) {
                if (values[i] < f.low) {
                    f.low = values[i];
                    f.lowAt = {-1, i, i};
                }
                if (values[i] > f.high) {
                    f.high = values[i];
                    f.highAt = {-1, i, i};
                }
            }
            continue;
        }
        const Entry* level = m_levels[static_cast<size_t>(piece.level)].Data();
        for (size_t i = piece.begin; i < piece.end; ++i) {
            if (level[i].low < f.low) {
                f.low = level[i].low;
                f.lowAt = {piece.level, i, i};
            }
            if (level[i].high > f.high) {
                f.high = level[i].high;
                f.highAt = {piece.level, i, i};
            }
        }
    }
    return f;
}

template <typename T>
void CMinMaxPyramid<T>::Descend(const T* values, Piece& at, T target, bool high) const
{
    // The children of entry i start at 16 * i on the level below. The search has no bound: it ends
    // because one of the 16 children must hold the target, which requires the values to be
    // unchanged since Build and at.level to be 0 or more.
    size_t i = at.begin * kFanOut;
    if (high) {
        while (!Holds<true>(values, at.level - 1, i, target))
            ++i;
    } else {
        while (!Holds<false>(values, at.level - 1, i, target))
            ++i;
    }
    at = {at.level - 1, i, i};
}

template <typename T>
std::pair<size_t, size_t> CMinMaxPyramid<T>::Span(const Piece& at)
{
    // Level -1 gives a size of 1, a single position. Entry 3 of level 1 covers 256 values, [768,
    // 1024).
    const size_t size = size_t {1} << (4 * (at.level + 1));  // 16 to the power level + 1
    return {at.begin * size, at.begin * size + size};
}

template <typename T>
void CMinMaxPyramid<T>::Prefetch(const T* values, size_t first, size_t end) const
{
    if (first >= end)
        return;
    __builtin_prefetch(values + first);
    __builtin_prefetch(values + end - 1);
    size_t size = kFanOut;
    for (const Level& level : m_levels) {
        // The position may fall in the partial block at the end, which has no entry on this level;
        // size is the number of values one entry of the level covers.
        if (first / size < level.size)
            __builtin_prefetch(level.Data() + first / size);
        if ((end - 1) / size < level.size)
            __builtin_prefetch(level.Data() + (end - 1) / size);
        size *= kFanOut;
    }
}

template <typename T>
std::pair<size_t, size_t> CMinMaxPyramid<T>::FirstExtremes(const T* values, size_t first, size_t end) const
{
    // Accepting only blocks of one position forces the descent down to the values, so the begins
    // are exact positions.
    const Located at = LocateFirstExtremes(values, first, end, [](size_t begin, size_t stop) { return stop - begin == 1; });
    return {at.lowBegin, at.highBegin};
}

// The member definitions above are visible only here, so each value type in use needs its
// instantiation, matching the extern declarations in the header.
template class CMinMaxPyramid<std::int8_t>;
template class CMinMaxPyramid<std::int16_t>;
template class CMinMaxPyramid<std::int32_t>;
template class CMinMaxPyramid<float>;
