#pragma once

#include "model/SampleArray.h"
#include "platform/InvalidArgException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The states of one status channel: one bit per sample while every state is 0 or 1 (a BINARY file holds
// nothing else, an ASCII one nearly always), else the byte or 32-bit form that keeps any integer.
class CStateArray {
public:
    static constexpr std::size_t kWordBits = 64;

    void Clear();
    void Reserve(std::size_t n);
    void Add(int state);

    // Room for n states written in place, replacing what was held. Bits: the words are zero; a writer owns
    // whole words (record ranges starting at multiples of 64) or sets bits with OrWord, which is atomic.
    std::uint64_t* ResizeBits(std::size_t n);
    std::int8_t* ResizeNarrow(std::size_t n);
    std::int32_t* ResizeWide(std::size_t n);
    static void OrWord(std::uint64_t* words, std::size_t word, std::uint64_t bits);

    bool IsBits() const { return !m_pWide; }
    bool IsEmpty() const { return GetSize() == 0; }
    int GetSize() const { return m_pWide ? m_pWide->GetSize() : static_cast<int>(m_nBits); }
    int operator[](int i) const
    {
        if (m_pWide)
            return (*m_pWide)[i];
        if (i < 0 || static_cast<std::size_t>(i) >= m_nBits)
            ThrowInvalidArg("sample position");
        const std::size_t at = static_cast<std::size_t>(i);
        return static_cast<int>((m_arrBits[at / kWordBits] >> (at % kWordBits)) & 1u);
    }
    // Heap bytes held, for the memory a record takes.
    std::size_t CapacityBytes() const;

private:
    void Reset();
    void Widen();

    std::vector<std::uint64_t> m_arrBits;
    std::size_t m_nBits = 0;
    // The byte or 32-bit form, made only when a state is neither 0 nor 1: most status channels never need
    // it, and a record may hold a million of them.
    std::unique_ptr<CSampleArray<std::int8_t>> m_pWide;
};
