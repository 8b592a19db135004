#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

// The window RMS series of a channel in blocks, each computed when a drawing first needs it and kept
// for the next paint. A drawing that finds a block missing notes it, and whoever owns the threads
// computes the noted blocks and stores them. Blocks are only stored and read on one thread.
class CRmsBlockCache {
public:
    static constexpr int kBlockSamples = 1 << 16;
    static int BlockOf(int position) { return position / kBlockSamples; }
    static int BlockBegin(int block) { return block * kBlockSamples; }

    void Clear();
    // The sums of squares of block `block` (index 0 is the block's first sample), or null.
    const std::vector<float>* Find(int block) const;
    void Store(int block, std::vector<float> values);
    // True when every block holding a position in [first, end) is kept; notes the missing ones.
    bool CoversOrRequest(int first, int end) const;
    bool HasRequests() const { return !m_arrRequests.empty(); }
    // The noted blocks, each once, in ascending order; the notes are cleared.
    std::vector<int> TakeRequests();
    // The pieces of [first, end) block by block, when every block is kept: fn(values, begin, from, to)
    // with values[p - begin] the sum of squares of position p, for p in [from, to).
    template <class Fn>
    void ForEachPiece(int first, int end, Fn&& fn) const
    {
        for (int p = first; p < end;) {
            const int block = BlockOf(p);
            const int stop = std::min(end, BlockBegin(block + 1));
            fn(Find(block)->data(), BlockBegin(block), p, stop);
            p = stop;
        }
    }
    std::size_t KeptBlocks() const;

private:
    std::vector<std::unique_ptr<const std::vector<float>>> m_arrBlocks;
    mutable std::vector<int> m_arrRequests;
};
