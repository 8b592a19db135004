#pragma once

#include "model/MinMaxPyramid.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// The window RMS series of a channel in blocks, each computed before a drawing first needs it and kept
// for the next paint. A drawing that finds a block missing notes it in its own scratch, and whoever owns
// the threads computes the noted blocks and stores them. Blocks are stored while nothing draws.
class CRmsBlockCache {
public:
    static constexpr int kBlockSamples = 1 << 14;
    static int BlockOf(int position) { return position / kBlockSamples; }
    static int BlockBegin(int block) { return block * kBlockSamples; }

    void Clear();
    // The sums of squares of block `block` (index 0 is the block's first sample), or null.
    const std::vector<float>* Find(int block) const;
    void Store(int block, std::vector<float> values);
    // The positions of the first smallest and the first largest sum of squares in [first, end), when
    // every block of it is kept: each block's pyramid reads a few entries, never every sample.
    std::pair<int, int> FirstExtremes(int first, int end) const;
    std::size_t KeptBlocks() const;

private:
    struct Block {
        std::vector<float> values;
        CMinMaxPyramid<float> pyramid;
    };
    std::vector<std::unique_ptr<const Block>> m_arrBlocks;
};
