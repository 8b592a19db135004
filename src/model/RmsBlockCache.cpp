#include "model/RmsBlockCache.h"

#include <algorithm>

void CRmsBlockCache::Clear()
{
    m_arrBlocks.clear();
    m_arrRequests.clear();
}

const std::vector<float>* CRmsBlockCache::Find(int block) const
{
    if (block < 0 || static_cast<std::size_t>(block) >= m_arrBlocks.size())
        return nullptr;
    return m_arrBlocks[static_cast<std::size_t>(block)].get();
}

void CRmsBlockCache::Store(int block, std::vector<float> values)
{
    if (block < 0)
        return;
    if (static_cast<std::size_t>(block) >= m_arrBlocks.size())
        m_arrBlocks.resize(static_cast<std::size_t>(block) + 1);
    m_arrBlocks[static_cast<std::size_t>(block)] = std::make_unique<const std::vector<float>>(std::move(values));
}

bool CRmsBlockCache::CoversOrRequest(int first, int end) const
{
    bool covered = true;
    if (first >= end)
        return true;
    for (int block = BlockOf(first); block <= BlockOf(end - 1); ++block) {
        if (Find(block) != nullptr)
            continue;
        covered = false;
        if (std::find(m_arrRequests.begin(), m_arrRequests.end(), block) == m_arrRequests.end())
            m_arrRequests.push_back(block);
    }
    return covered;
}

std::vector<int> CRmsBlockCache::TakeRequests()
{
    std::vector<int> requests;
    requests.swap(m_arrRequests);
    std::sort(requests.begin(), requests.end());
    return requests;
}

std::size_t CRmsBlockCache::KeptBlocks() const
{
    return static_cast<std::size_t>(std::count_if(m_arrBlocks.begin(), m_arrBlocks.end(), [](const auto& b) { return b != nullptr; }));
}
