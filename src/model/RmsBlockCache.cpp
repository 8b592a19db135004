/*
 * Files computed blocks by index, with null for a missing one, and enters each in the shared
 * budget when there is one. Prepare builds a block's pyramid without touching the cache, Store
 * files the result, Find and FirstExtremes read it, and Touch reports the use. A block leaves
 * through Release, which also takes its entry off the budget, or through Forget, which the budget
 * calls while holding its lock.
 */
#include "model/RmsBlockCache.h"

#include <algorithm>

CRmsBlockCache::~CRmsBlockCache()
{
    // The budget can outlive this cache, and its entries hold the cache's plain address.
    Clear();
}

CRmsBlockCache::CRmsBlockCache(CRmsBlockCache&& other) noexcept
{
    *this = std::move(other);
}

CRmsBlockCache& CRmsBlockCache::operator=(CRmsBlockCache&& other) noexcept
{
    if (this == &other)
        return *this;
    // Before the members are replaced: the old blocks have to leave the budget they were entered
    // in.
    Clear();
    m_arrBlocks = std::move(other.m_arrBlocks);
    m_pBudget = std::move(other.m_pBudget);
    other.m_arrBlocks.clear();
    other.m_pBudget.reset();
    if (m_pBudget != nullptr)
        for (const std::unique_ptr<Block>& kept : m_arrBlocks)
            if (kept != nullptr)
                kept->use->cache = this;
    return *this;
}

void CRmsBlockCache::Release(std::unique_ptr<Block>& kept)
{
    // The handle lives inside the block, so it is used before the block is destroyed.
    if (kept != nullptr && m_pBudget != nullptr)
        m_pBudget->Remove(kept->use);
    kept.reset();
}

void CRmsBlockCache::Clear()
{
    for (std::unique_ptr<Block>& kept : m_arrBlocks)
        Release(kept);
    m_arrBlocks.clear();
}

void CRmsBlockCache::SetBudget(std::shared_ptr<CRmsBlockBudget> budget)
{
    if (budget == m_pBudget)
        return;
    // Only the entries go; the blocks stay, and their handles mean nothing until Add gives new
    // ones.
    for (std::unique_ptr<Block>& kept : m_arrBlocks)
        if (kept != nullptr && m_pBudget != nullptr)
            m_pBudget->Remove(kept->use);
    m_pBudget = std::move(budget);
    if (m_pBudget == nullptr)
        return;
    // Oldest first, so that the blocks keep their order; the new budget may give some up at once.
    for (std::size_t b = 0; b < m_arrBlocks.size(); ++b)
        if (m_arrBlocks[b] != nullptr)
            m_arrBlocks[b]->use = m_pBudget->Add(this, static_cast<int>(b), m_arrBlocks[b]->Bytes());
}

void CRmsBlockCache::Forget(int block)
{
    // The budget has already let go of its entry.
    if (block >= 0 && static_cast<std::size_t>(block) < m_arrBlocks.size())
        m_arrBlocks[static_cast<std::size_t>(block)].reset();
}

const std::vector<float>* CRmsBlockCache::Find(int block) const
{
    if (block < 0 || static_cast<std::size_t>(block) >= m_arrBlocks.size())
        return nullptr;
    const Block* kept = m_arrBlocks[static_cast<std::size_t>(block)].get();
    // Blocks sit on the heap, so the pointer outlives a growing array, but not the block being
    // stored again or given up.
    return kept != nullptr ? &kept->values : nullptr;
}

void CRmsBlockCache::Touch(int block)
{
    if (m_pBudget == nullptr || block < 0 || static_cast<std::size_t>(block) >= m_arrBlocks.size())
        return;
    // A block given up since the paint read it is simply not there any more.
    if (const std::unique_ptr<Block>& kept = m_arrBlocks[static_cast<std::size_t>(block)]; kept != nullptr)
        m_pBudget->Touch(kept->use);
}

CRmsBlockCache::Computed CRmsBlockCache::Prepare(std::vector<float> values)
{
    Computed computed;
    computed.values = std::move(values);
    computed.pyramid.Build(computed.values.data(), computed.values.size());
    return computed;
}

void CRmsBlockCache::Store(int block, std::vector<float> values)
{
    if (block >= 0)
        Store(block, Prepare(std::move(values)));
}

void CRmsBlockCache::Store(int block, Computed computed)
{
    if (block < 0)
        return;
    // Block 5 in an empty cache makes six slots, the first five null.
    if (static_cast<std::size_t>(block) >= m_arrBlocks.size())
        m_arrBlocks.resize(static_cast<std::size_t>(block) + 1);
    auto kept = std::make_unique<Block>();
    static_cast<Computed&>(*kept) = std::move(computed);
    std::unique_ptr<Block>& slot = m_arrBlocks[static_cast<std::size_t>(block)];
    // Before the slot is overwritten, or the budget would keep counting the old block's bytes.
    Release(slot);
    Block& stored = *kept;
    slot = std::move(kept);
    // Last: the budget may give other blocks up, never this one.
    if (m_pBudget != nullptr)
        stored.use = m_pBudget->Add(this, block, stored.Bytes());
}

std::pair<int, int> CRmsBlockCache::FirstExtremes(int first, int end) const
{
    // Block by block; an earlier block keeps its extreme when a later one only equals it.
    std::pair<int, int> at {first, first};
    float low = 0.0f;
    float high = 0.0f;
    for (int p = first; p < end;) {
        const int block = BlockOf(p);
        const int begin = BlockBegin(block);
        // For 16000 to 40000 the stretches are 16000 to 16384, 16384 to 32768 and 32768 to 40000,
        // the last asked of block 2 as 0 to 7232.
        const int stop = std::min(end, BlockBegin(block + 1));
        const Block& kept = *m_arrBlocks[static_cast<std::size_t>(block)];
        const auto [l, h] = kept.pyramid.FirstExtremes(kept.values.data(), static_cast<std::size_t>(p - begin),
                                                       static_cast<std::size_t>(stop - begin));
        // The first stretch sets both extremes whatever they are; the starting 0 would otherwise
        // beat every positive sum as the smallest.
        if (p == first || kept.values[l] < low) {
            low = kept.values[l];
            at.first = begin + static_cast<int>(l);
        }
        if (p == first || kept.values[h] > high) {
            high = kept.values[h];
            at.second = begin + static_cast<int>(h);
        }
        p = stop;
    }
    return at;
}

std::size_t CRmsBlockCache::KeptBlocks() const
{
    return static_cast<std::size_t>(std::count_if(m_arrBlocks.begin(), m_arrBlocks.end(), [](const auto& b) { return b != nullptr; }));
}
