#include "model/RmsBlockCache.h"

#include <algorithm>

void CRmsBlockCache::Clear()
{
    m_arrBlocks.clear();
}

const std::vector<float>* CRmsBlockCache::Find(int block) const
{
    if (block < 0 || static_cast<std::size_t>(block) >= m_arrBlocks.size())
        return nullptr;
    const Block* kept = m_arrBlocks[static_cast<std::size_t>(block)].get();
    return kept != nullptr ? &kept->values : nullptr;
}

void CRmsBlockCache::Store(int block, std::vector<float> values)
{
    if (block < 0)
        return;
    if (static_cast<std::size_t>(block) >= m_arrBlocks.size())
        m_arrBlocks.resize(static_cast<std::size_t>(block) + 1);
    auto kept = std::make_unique<Block>();
    kept->values = std::move(values);
    kept->pyramid.Build(kept->values.data(), kept->values.size());
    m_arrBlocks[static_cast<std::size_t>(block)] = std::move(kept);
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
        const int stop = std::min(end, BlockBegin(block + 1));
        const Block& kept = *m_arrBlocks[static_cast<std::size_t>(block)];
        const auto [l, h] = kept.pyramid.FirstExtremes(kept.values.data(), static_cast<std::size_t>(p - begin),
                                                       static_cast<std::size_t>(stop - begin));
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
