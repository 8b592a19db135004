/*
 * Stores states as single bits, 64 to a word, and switches to a CSampleArray once Add meets a
 * value other than 0 or 1. A non-null m_pWide marks the second form, and the bit words and count
 * are then empty. The Resize calls drop the old content and choose the form directly.
 */
#include "model/StateArray.h"

#include <atomic>

void CStateArray::Reset()
{
    m_arrBits.clear();
    m_arrBits.shrink_to_fit();
    m_nBits = 0;
    m_pWide.reset();
}

void CStateArray::Clear()
{
    Reset();
}

void CStateArray::Reserve(std::size_t n)
{
    if (m_pWide)
        m_pWide->Reserve(n);
    else
        m_arrBits.reserve((n + kWordBits - 1) / kWordBits);
}

void CStateArray::Add(int state)
{
    if (!m_pWide && state != 0 && state != 1)
        Widen();
    if (m_pWide) {
        m_pWide->Add(state);
        return;
    }
    // A new word starts at each multiple of 64, zeroed so that only ones need setting. Sample 70
    // goes to bit 6 of word 1.
    if (m_nBits % kWordBits == 0)
        m_arrBits.push_back(0);
    if (state != 0)
        m_arrBits.back() |= std::uint64_t{1} << (m_nBits % kWordBits);
    ++m_nBits;
}

std::uint64_t* CStateArray::ResizeBits(std::size_t n)
{
    Reset();
    m_arrBits.assign((n + kWordBits - 1) / kWordBits, 0);
    m_nBits = n;
    return m_arrBits.data();
}

std::int8_t* CStateArray::ResizeNarrow(std::size_t n)
{
    Reset();
    m_pWide = std::make_unique<CSampleArray<std::int8_t>>();
    return m_pWide->ResizeNarrow(n);
}

std::int32_t* CStateArray::ResizeWide(std::size_t n)
{
    Reset();
    m_pWide = std::make_unique<CSampleArray<std::int8_t>>();
    return m_pWide->ResizeWide(n);
}

void CStateArray::OrWord(std::uint64_t* words, std::size_t word, std::uint64_t bits)
{
    // Relaxed order is enough for the bits themselves, as OR gives the same word in any order; it
    // does not publish other data to readers.
    if (bits != 0)
        std::atomic_ref<std::uint64_t>(words[word]).fetch_or(bits, std::memory_order_relaxed);
}

void CStateArray::Widen()
{
    // The byte form widens itself further when a state needs more.
    const std::size_t n = m_nBits;
    // The count and the words are taken out first because Reset discards both. The extra place
    // reserved is for the state that caused the change.
    std::vector<std::uint64_t> bits = std::move(m_arrBits);
    Reset();
    m_pWide = std::make_unique<CSampleArray<std::int8_t>>();
    m_pWide->Reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i)
        m_pWide->Add(static_cast<int>((bits[i / kWordBits] >> (i % kWordBits)) & 1u));
}

std::size_t CStateArray::CapacityBytes() const
{
    return m_arrBits.capacity() * sizeof(std::uint64_t) + (m_pWide ? sizeof(*m_pWide) + m_pWide->CapacityBytes() : 0);
}
