#pragma once

#include "model/MinMaxPyramid.h"
#include "model/RmsBlockBudget.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// The window RMS series of a channel in blocks, each computed before a drawing first needs it and kept
// for the next paint. A drawing that finds a block missing notes it in its own scratch, and whoever owns
// the threads computes the noted blocks and stores them; the blocks it read it notes there too, and the
// owner marks them drawn after the paint. Blocks are stored and marked while nothing draws. With a budget
// the blocks of all the caches that share it are bounded together; without, every block stays.
class CRmsBlockCache {
public:
    CRmsBlockCache() = default;
    // The budget holds this cache's address, which a move hands on.
    CRmsBlockCache(CRmsBlockCache&& other) noexcept;
    CRmsBlockCache& operator=(CRmsBlockCache&& other) noexcept;
    ~CRmsBlockCache();

    static constexpr int kBlockSamples = 1 << 14;
    static int BlockOf(int position) { return position / kBlockSamples; }
    static int BlockBegin(int block) { return block * kBlockSamples; }

    void Clear();
    // The kept blocks count against budget from now on (null: no bound).
    void SetBudget(std::shared_ptr<CRmsBlockBudget> budget);
    // The sums of squares of block `block` (index 0 is the block's first sample), or null; reads only.
    const std::vector<float>* Find(int block) const;
    // A kept block was drawn (or read) now, for the budget: after the paint that read it.
    void Touch(int block);
    // A block's values with their pyramid, built where the values were computed, so that the thread
    // that stores the block (the drawing one) only files it.
    struct Computed {
        std::vector<float> values;
        CMinMaxPyramid<float> pyramid;
    };
    static Computed Prepare(std::vector<float> values);
    void Store(int block, std::vector<float> values);
    void Store(int block, Computed computed);
    // The positions of the first smallest and the first largest sum of squares in [first, end), when
    // every block of it is kept: each block's pyramid reads a few entries, never every sample.
    std::pair<int, int> FirstExtremes(int first, int end) const;
    std::size_t KeptBlocks() const;
    // The budget gives a block up.
    void Forget(int block);

private:
    struct Block : Computed {
        CRmsBlockBudget::Handle use;
        std::size_t Bytes() const { return values.capacity() * sizeof(float) + pyramid.MemoryBytes() + sizeof(Block); }
    };
    void Release(std::unique_ptr<Block>& kept);

    std::vector<std::unique_ptr<Block>> m_arrBlocks;
    std::shared_ptr<CRmsBlockBudget> m_pBudget;
};
