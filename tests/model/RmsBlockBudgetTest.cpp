// RMS blocks kept under one bound across channels: the least recently drawn go first, and never a
// block of the picture being drawn.
#include "model/RmsBlockBudget.h"
#include "model/RmsBlockCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

std::vector<float> Values(float v)
{
    return std::vector<float>(CRmsBlockCache::kBlockSamples, v);
}

// The bytes one full block counts for.
std::size_t BlockBytes()
{
    auto budget = std::make_shared<CRmsBlockBudget>();
    CRmsBlockCache cache;
    cache.SetBudget(budget);
    cache.Store(0, Values(1.0f));
    return budget->KeptBytes();
}

// As a paint reads a block and its owner marks it drawn after the paint.
bool Kept(CRmsBlockCache& cache, int block)
{
    if (cache.Find(block) == nullptr)
        return false;
    cache.Touch(block);
    return true;
}

}  // namespace

TEST(RmsBlockBudget, TheLeastRecentlyDrawnGoFirstAcrossChannels)
{
    const std::size_t unit = BlockBytes();
    ASSERT_GT(unit, CRmsBlockCache::kBlockSamples * sizeof(float));
    auto budget = std::make_shared<CRmsBlockBudget>(3 * unit);
    CRmsBlockCache a;
    CRmsBlockCache b;
    a.SetBudget(budget);
    b.SetBudget(budget);
    a.Store(0, Values(1.0f));
    a.Store(1, Values(2.0f));
    b.Store(0, Values(3.0f));
    EXPECT_EQ(budget->KeptBlocks(), 3u);

    // Drawn again: a0. Stored after a1: b0. So a1 goes for b1.
    budget->NextPicture();
    EXPECT_TRUE(Kept(a, 0));
    b.Store(1, Values(4.0f));
    EXPECT_FALSE(a.Find(1));
    EXPECT_TRUE(Kept(a, 0));
    EXPECT_TRUE(Kept(b, 0));
    EXPECT_TRUE(Kept(b, 1));
    EXPECT_EQ(budget->KeptBytes(), 3 * unit);

    // Now b0 is the least recently drawn (the finds above drew a0, then b0, then b1; a0 again last).
    budget->NextPicture();
    EXPECT_TRUE(Kept(a, 0));
    a.Store(2, Values(5.0f));
    EXPECT_FALSE(b.Find(0));
    EXPECT_TRUE(Kept(a, 0));
    EXPECT_TRUE(Kept(b, 1));
    EXPECT_TRUE(Kept(a, 2));
    // The block that went is missing, the values intact where they stay.
    EXPECT_EQ(b.Find(0), nullptr);
    EXPECT_EQ((*b.Find(1))[7], 4.0f);
    EXPECT_EQ((*a.Find(2))[7], 5.0f);
}

TEST(RmsBlockBudget, ABoundHoldsOverALongPassAndThePictureOnScreenStays)
{
    const std::size_t unit = BlockBytes();
    auto budget = std::make_shared<CRmsBlockBudget>(10 * unit);
    std::vector<CRmsBlockCache> channels(4);
    for (CRmsBlockCache& ch : channels)
        ch.SetBudget(budget);
    // A pass through a long record: each picture draws two blocks of every channel.
    for (int picture = 0; picture < 50; ++picture) {
        budget->NextPicture();
        for (CRmsBlockCache& ch : channels)
            for (const int block : {picture, picture + 1})
                if (!Kept(ch, block))
                    ch.Store(block, Values(static_cast<float>(block)));
        EXPECT_LE(budget->KeptBytes(), 10 * unit) << picture;
        for (CRmsBlockCache& ch : channels)
            EXPECT_TRUE(Kept(ch, picture) && Kept(ch, picture + 1)) << picture;
    }
    EXPECT_EQ(budget->PeakBytes(), 10 * unit);
    std::size_t kept = 0;
    for (const CRmsBlockCache& ch : channels)
        kept += ch.KeptBlocks();
    EXPECT_EQ(kept, 10u);

    // A picture larger than the bound keeps all of its blocks; the next one lets them go.
    budget->SetLimit(unit);
    EXPECT_EQ(budget->KeptBlocks(), 8u) << "the last picture's blocks";
    budget->NextPicture();
    channels[0].Store(100, Values(1.0f));
    EXPECT_EQ(budget->KeptBlocks(), 1u);
    EXPECT_TRUE(Kept(channels[0], 100));

    // Channels that go, or are cleared, give their bytes back.
    channels[0].Clear();
    EXPECT_EQ(budget->KeptBytes(), 0u);
    {
        CRmsBlockCache moved;
        moved.SetBudget(budget);
        moved.Store(0, Values(1.0f));
        CRmsBlockCache taken(std::move(moved));
        budget->NextPicture();
        channels[1].Store(200, Values(2.0f));  // evicts taken's block through the moved-to cache
        EXPECT_FALSE(taken.Find(0));
    }
    EXPECT_EQ(budget->KeptBytes(), unit);
    channels.clear();
    EXPECT_EQ(budget->KeptBytes(), 0u);
}
