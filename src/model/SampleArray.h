#pragma once

#include "platform/InvalidArgException.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Integer samples kept in a narrow type until a value does not fit, then in 32 bits: most records
// hold 16-bit analog values and 0/1 states, and large records must fit in memory. Samples that are
// not integers (4-byte floating-point data) have a form of their own, where NaN marks a missing value.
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
        m_arrFloat.clear();
        m_arrFloat.shrink_to_fit();
        m_bWide = false;
        m_bFloat = false;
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
    float* ResizeFloat(size_t n)
    {
        Clear();
        m_bFloat = true;
        m_arrFloat.resize(n);
        return m_arrFloat.data();
    }
    bool IsEmpty() const { return GetSize() == 0; }
    int GetSize() const
    {
        if (m_bFloat)
            return static_cast<int>(m_arrFloat.size());
        return static_cast<int>(m_bWide ? m_arrWide.size() : m_arrNarrow.size());
    }
    // The integer nearest a float sample (saturating, 0 for a missing one): for the callers that only
    // show integers.
    int operator[](int i) const
    {
        if (i < 0 || i >= GetSize())
            ThrowInvalidArg("sample position");
        if (m_bFloat)
            return NearestInt(m_arrFloat[static_cast<size_t>(i)]);
        return m_bWide ? m_arrWide[static_cast<size_t>(i)] : m_arrNarrow[static_cast<size_t>(i)];
    }
    // The sample as it was read, NaN when it is missing.
    double Value(int i) const
    {
        if (m_bFloat) {
            if (i < 0 || i >= GetSize())
                ThrowInvalidArg("sample position");
            return m_arrFloat[static_cast<size_t>(i)];
        }
        return (*this)[i];
    }
    // Copies values [first, first + n) as doubles; the caller keeps the range inside the array.
    void CopyTo(int first, int n, double* out) const
    {
        if (m_bFloat)
            for (int i = 0; i < n; ++i)
                out[i] = m_arrFloat[static_cast<size_t>(first + i)];
        else if (m_bWide)
            for (int i = 0; i < n; ++i)
                out[i] = m_arrWide[static_cast<size_t>(first + i)];
        else
            for (int i = 0; i < n; ++i)
                out[i] = m_arrNarrow[static_cast<size_t>(first + i)];
    }
    bool IsWide() const { return m_bWide; }
    bool IsFloat() const { return m_bFloat; }
    const float* FloatData() const { return m_arrFloat.data(); }
    const Narrow* NarrowData() const { return m_arrNarrow.data(); }
    const std::int32_t* WideData() const { return m_arrWide.data(); }
    std::size_t CapacityBytes() const
    {
        return m_arrNarrow.capacity() * sizeof(Narrow) + m_arrWide.capacity() * sizeof(std::int32_t) +
               m_arrFloat.capacity() * sizeof(float);
    }

private:
    static int NearestInt(float v)
    {
        if (!(v == v))
            return 0;
        if (v >= 2147483520.0f)
            return std::numeric_limits<std::int32_t>::max();
        if (v <= -2147483648.0f)
            return std::numeric_limits<std::int32_t>::min();
        return static_cast<int>(std::lround(v));
    }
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
    std::vector<float, UninitAllocator<float>> m_arrFloat;
    bool m_bWide = false;
    bool m_bFloat = false;
};
