/*
 * Wraps a vector behind int indices. Element access by index goes through Check, which throws
 * CInvalidArgException, while iteration and Items give unchecked but read-only access.
 */
#pragma once

#include "platform/InvalidArgException.h"

#include <cstddef>
#include <vector>

// Growable array with checked access.
template <typename T>
class CArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    void Add(const T& value) { m_items.push_back(value); }
    void RemoveAll() { m_items.clear(); }
    // Replaces the whole content with n copies of fill; earlier values are not kept, and a
    // negative n leaves the array empty.
    void SetSize(int n, const T& fill = T()) { m_items.assign(n < 0 ? 0 : static_cast<size_t>(n), fill); }

    const T& GetAt(int i) const { return m_items[Check(i)]; }
    // The reference is good only until the array grows or is refilled.
    T& ElementAt(int i) { return m_items[Check(i)]; }
    void SetAt(int i, const T& value) { m_items[Check(i)] = value; }
    const T& operator[](int i) const { return GetAt(i); }
    T& operator[](int i) { return ElementAt(i); }

    typename std::vector<T>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T>::const_iterator end() const { return m_items.end(); }
    const std::vector<T>& Items() const { return m_items; }

private:
    size_t Check(int i) const
    {
        // The sign is tested before the cast, so a negative index is never converted; an empty
        // array rejects every index.
        if (i < 0 || static_cast<size_t>(i) >= m_items.size())
            ThrowInvalidArg("array index");
        return static_cast<size_t>(i);
    }
    std::vector<T> m_items;
};
