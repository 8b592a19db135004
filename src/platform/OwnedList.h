/*
 * Keeps each object behind its own unique_ptr in a vector, so the raw pointers handed out stay
 * valid while the list grows or shifts, until their object is removed. Ownership enters through
 * the add and insert calls and leaves only through RemoveAt. Positions are checked before the
 * vector is touched, and iteration yields plain pointers.
 */
#pragma once

#include "platform/InvalidArgException.h"

#include <memory>
#include <vector>

// Ordered list that owns its objects and deletes them through their virtual destructors.
template <typename T>
class COwnedList {
public:
    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }

    T* AddTail(std::unique_ptr<T> item)
    {
        m_items.push_back(std::move(item));
        return m_items.back().get();
    }
    T* AddHead(std::unique_ptr<T> item)
    {
        m_items.insert(m_items.begin(), std::move(item));
        return m_items.front().get();
    }
    void RemoveAll() { m_items.clear(); }
    // Hands ownership to the caller; dropping the result deletes the object.
    std::unique_ptr<T> RemoveAt(int i)
    {
        // Check runs before the move and the erase, so a bad position leaves the list unchanged.
        std::unique_ptr<T> item = std::move(m_items[Check(i)]);
        m_items.erase(m_items.begin() + i);
        return item;
    }
    void InsertAt(int i, std::unique_ptr<T> item)
    {
        // Unlike Check, this accepts i equal to the count, which appends.
        if (i < 0 || i > GetCount())
            ThrowInvalidArg("list position");
        m_items.insert(m_items.begin() + i, std::move(item));
    }

    T* GetAt(int i) const { return m_items[Check(i)].get(); }
    T* GetHead() const { return GetAt(0); }
    // On an empty list this asks for position -1, which Check rejects.
    T* GetTail() const { return GetAt(GetCount() - 1); }
    // Compares addresses, not contents; -1 means absent.
    int Find(const T* item) const
    {
        for (size_t i = 0; i < m_items.size(); ++i)
            if (m_items[i].get() == item)
                return static_cast<int>(i);
        return -1;
    }

    // Wraps a vector iterator, so adding or removing items during a loop can invalidate it.
    class const_iterator {
    public:
        using Inner = typename std::vector<std::unique_ptr<T>>::const_iterator;
        explicit const_iterator(Inner it) : m_it(it) {}
        T* operator*() const { return m_it->get(); }
        const_iterator& operator++() { ++m_it; return *this; }
        bool operator!=(const const_iterator& o) const { return m_it != o.m_it; }
    private:
        Inner m_it;
    };
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

private:
    size_t Check(int i) const
    {
        if (i < 0 || static_cast<size_t>(i) >= m_items.size())
            ThrowInvalidArg("list position");
        return static_cast<size_t>(i);
    }
    std::vector<std::unique_ptr<T>> m_items;
};
