/*
 * Keeps one list of the blocks of several caches in order of use, and gives blocks up from its
 * back once their bytes pass the limit. Add returns an iterator into that list, which the cache
 * hands back to Touch or Remove. Each method but Evict takes the lock itself.
 */
#include "model/RmsBlockBudget.h"

#include "model/RmsBlockCache.h"

#include <algorithm>

std::size_t CRmsBlockBudget::Limit() const
{
    const std::lock_guard lock(m_mutex);
    return m_nLimit;
}

std::size_t CRmsBlockBudget::KeptBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_nKept;
}

std::size_t CRmsBlockBudget::PeakBytes() const
{
    const std::lock_guard lock(m_mutex);
    return m_nPeak;
}

void CRmsBlockBudget::ResetPeak()
{
    const std::lock_guard lock(m_mutex);
    m_nPeak = m_nKept;
}

std::size_t CRmsBlockBudget::KeptBlocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_lstUse.size();
}

void CRmsBlockBudget::NextPicture()
{
    const std::lock_guard lock(m_mutex);
    ++m_nPicture;
}

void CRmsBlockBudget::SetLimit(std::size_t limitBytes)
{
    const std::lock_guard lock(m_mutex);
    m_nLimit = limitBytes;
    Evict();
}

CRmsBlockBudget::Handle CRmsBlockBudget::Add(CRmsBlockCache* cache, int block, std::size_t bytes)
{
    const std::lock_guard lock(m_mutex);
    m_lstUse.push_front({cache, block, bytes, m_nPicture});
    const Handle handle = m_lstUse.begin();
    m_nKept += bytes;
    Evict();
    // Taken after Evict, so the peak counts only what stayed: 90 bytes kept, 30 added and 40 given
    // up record 80, not 120.
    m_nPeak = std::max(m_nPeak, m_nKept);
    return handle;
}

void CRmsBlockBudget::Touch(Handle handle)
{
    const std::lock_guard lock(m_mutex);
    handle->picture = m_nPicture;
    // Splicing relinks the node without copying it, so the cache's handle stays valid.
    if (handle != m_lstUse.begin())
        m_lstUse.splice(m_lstUse.begin(), m_lstUse, handle);
}

void CRmsBlockBudget::Remove(Handle handle)
{
    const std::lock_guard lock(m_mutex);
    m_nKept -= handle->bytes;
    m_lstUse.erase(handle);
}

void CRmsBlockBudget::Evict()
{
    // Under the caller's lock; a cache told to forget does not call back.
    // Touched blocks move to the front, so from the back on every block is of this picture once one is.
    while (m_nKept > m_nLimit && !m_lstUse.empty() && m_lstUse.back().picture != m_nPicture) {
        // Copied, since pop_back destroys the entry whose cache is still to be told.
        const Entry oldest = m_lstUse.back();
        m_lstUse.pop_back();
        m_nKept -= oldest.bytes;
        oldest.cache->Forget(oldest.block);
    }
}
