#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Sample numbers and time stamps of the data records, shared by every channel of a record.
class CSampleTimeline {
public:
    void Reserve(size_t n);
    void Append(std::int64_t sample, std::int64_t time);
    void Clear();
    // Room for n records written in place through the two pointers.
    void Resize(size_t n, std::int64_t** samples, std::int64_t** times);

    int GetCount() const { return static_cast<int>(m_arrSample.size()); }
    std::int64_t GetSample(int i) const;
    const std::int64_t* SampleData() const { return m_arrSample.data(); }
    std::int64_t GetTime(int i) const;

    // Positions of the records whose sample number equals the given one, in file order.
    int FindFirst(std::int64_t sample) const;  // -1 when none
    // Whether the sample numbers never decrease, so that positions can be searched by sample number.
    bool IsSorted() const;

private:
    void BuildIndex() const;

    std::vector<std::int64_t> m_arrSample;
    std::vector<std::int64_t> m_arrTime;
    // Lookup by sample number: direct when the numbers run 1 by 1, else a sorted index.
    mutable bool m_bIndexed = false;
    mutable bool m_bConsecutive = false;
    mutable bool m_bSorted = true;
    mutable std::vector<std::pair<std::int64_t, int>> m_arrIndex;
};
