#pragma once

#include <algorithm>

// The first position p of [lo, hi) where beyond(p) holds, else hi, for beyond false and then true along
// the range: galloping out from the guess, so that a guess near the answer costs a few evaluations
// and a far one twice a binary search.
template <typename Beyond>
int FirstBeyond(int lo, int hi, int guess, Beyond beyond)
{
    guess = std::clamp(guess, lo, hi);
    if (guess < hi && !beyond(guess)) {
        lo = guess + 1;
        for (int step = 1; lo < hi; step *= 2) {
            const int probe = std::min(hi, lo + step) - 1;
            if (beyond(probe)) {
                hi = probe;
                break;
            }
            lo = probe + 1;
        }
    } else {
        hi = guess;
        for (int step = 1; lo < hi; step *= 2) {
            const int probe = std::max(lo, hi - step);
            if (!beyond(probe)) {
                lo = probe + 1;
                break;
            }
            hi = probe;
        }
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (beyond(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// Walks [first, last) a device column at a time, fn(begin, end) for each. With sorted positions a column
// is the run of one column(i), looked for near the last column's width (the next one's is close to it);
// unsorted, each position stands alone.
template <typename Column, typename Fn>
void ForEachColumn(int first, int last, bool sorted, Column column, Fn fn)
{
    int perColumn = 1;
    for (int i = first; i < last;) {
        int end = i + 1;
        if (sorted) {
            const int c = column(i);
            end = FirstBeyond(i + 1, last, i + perColumn, [&](int k) { return column(k) > c; });
            perColumn = end - i;
        }
        fn(i, end);
        i = end;
    }
}
