#pragma once

#include "platform/InvalidArgException.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Integer samples kept in a narrow type until a value does not fit, then in 32 bits: most records
// hold 16-bit analog values and 0/1 states, and large records must fit in memory.
template <typename Narrow>
class CSampleArray {
    // Values made room for are left uninitialised: a reader writes every one of them, on several threads,
    // and zeroing them first would cost a pass over the memory on one thread.
    template <typename T>
    struct UninitAllocator : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = UninitAllocator<U>;
        };
        UninitAllocator() = default;
        template <typename U>
        UninitAllocator(const UninitAllocator<U>&) noexcept
        {}
        template <typename U>
        void construct(U* p) noexcept
        {
            ::new (static_cast<void*>(p)) U;
        }
        template <typename U, typename... Args>
        void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };

public:
    void Reserve(size_t n)
    {
        if (m_bWide)
            m_arrWide.reserve(n);
        else
            m_arrNarrow.reserve(n);
    }
    void Clear()
    {
        m_arrNarrow.clear();
        m_arrNarrow.shrink_to_fit();
        m_arrWide.clear();
        m_arrWide.shrink_to_fit();
        m_bWide = false;
    }
    void Add(int value)
    {
        if (!m_bWide && (value < std::numeric_limits<Narrow>::min() || value > std::numeric_limits<Narrow>::max()))
            Widen();
        if (m_bWide)
            m_arrWide.push_back(value);
        else
            m_arrNarrow.push_back(static_cast<Narrow>(value));
    }
    // Room for n values written in place (the narrow or the 32-bit form), replacing what was held; the
    // caller writes every one.
    Narrow* ResizeNarrow(size_t n)
    {
        Clear();
        m_arrNarrow.resize(n);
        return m_arrNarrow.data();
    }
    std::int32_t* ResizeWide(size_t n)
    {
        Clear();
        m_bWide = true;
        m_arrWide.resize(n);
        return m_arrWide.data();
    }
    bool IsEmpty() const { return GetSize() == 0; }
    int GetSize() const { return static_cast<int>(m_bWide ? m_arrWide.size() : m_arrNarrow.size()); }
    int operator[](int i) const
    {
        if (i < 0 || i >= GetSize())
            ThrowInvalidArg("sample position");
        return m_bWide ? m_arrWide[static_cast<size_t>(i)] : m_arrNarrow[static_cast<size_t>(i)];
    }
    // Copies values [first, first + n) as doubles; the caller keeps the range inside the array.
    void CopyTo(int first, int n, double* out) const
    {
        if (m_bWide)
            for (int i = 0; i < n; ++i)
                out[i] = m_arrWide[static_cast<size_t>(first + i)];
        else
            for (int i = 0; i < n; ++i)
                out[i] = m_arrNarrow[static_cast<size_t>(first + i)];
    }
    bool IsWide() const { return m_bWide; }
    const Narrow* NarrowData() const { return m_arrNarrow.data(); }
    const std::int32_t* WideData() const { return m_arrWide.data(); }
    std::size_t CapacityBytes() const
    {
        return m_arrNarrow.capacity() * sizeof(Narrow) + m_arrWide.capacity() * sizeof(std::int32_t);
    }

private:
    void Widen()
    {
        m_arrWide.reserve(m_arrNarrow.capacity());
        m_arrWide.assign(m_arrNarrow.begin(), m_arrNarrow.end());
        m_arrNarrow.clear();
        m_arrNarrow.shrink_to_fit();
        m_bWide = true;
    }

    std::vector<Narrow, UninitAllocator<Narrow>> m_arrNarrow;
    std::vector<std::int32_t, UninitAllocator<std::int32_t>> m_arrWide;
    bool m_bWide = false;
};
