#pragma once

#include "record/Repair.h"

#include <cstddef>
#include <string>
#include <vector>

// The repairs of one reading, in the order they were made. A damaged file could make one per field,
// so only the first kMaxEntries are kept (the rest are counted) and each found text is cut to
// kMaxFoundBytes.
class CRepairList {
public:
    static constexpr std::size_t kMaxEntries = 10000;
    static constexpr std::size_t kMaxFoundBytes = 160;

    void Add(long long line, std::string field, std::string found, std::string assumed);
    void Append(const CRepairList& other);
    void Clear();
    // In file order; repairs of one line keep their order.
    void SortByLine();

    const std::vector<SRepair>& Entries() const { return m_entries; }
    bool IsEmpty() const { return m_entries.empty() && m_nDropped == 0; }
    // Every repair made, kept or not.
    std::size_t Count() const { return m_entries.size() + m_nDropped; }
    std::size_t Dropped() const { return m_nDropped; }
    // One text per kept entry, then "... and N more repairs" when some were not kept.
    std::vector<std::string> Texts() const;

private:
    std::vector<SRepair> m_entries;
    std::size_t m_nDropped = 0;
};
