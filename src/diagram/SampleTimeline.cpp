#include "diagram/SampleTimeline.h"

#include "platform/InvalidArgException.h"

#include <algorithm>

void CSampleTimeline::Reserve(size_t n)
{
    m_arrSample.reserve(n);
    m_arrTime.reserve(n);
}

void CSampleTimeline::Append(std::int64_t sample, std::int64_t time)
{
    m_arrSample.push_back(sample);
    m_arrTime.push_back(time);
    m_bIndexed = false;
}

void CSampleTimeline::Resize(size_t n, std::int64_t** samples, std::int64_t** times)
{
    m_arrSample.assign(n, 0);
    m_arrTime.assign(n, 0);
    m_bIndexed = false;
    *samples = m_arrSample.data();
    *times = m_arrTime.data();
}

void CSampleTimeline::Clear()
{
    m_arrSample.clear();
    m_arrTime.clear();
    m_arrIndex.clear();
    m_bIndexed = false;
}

std::int64_t CSampleTimeline::GetSample(int i) const
{
    if (i < 0 || i >= GetCount())
        ThrowInvalidArg("sample position");
    return m_arrSample[static_cast<size_t>(i)];
}

std::int64_t CSampleTimeline::GetTime(int i) const
{
    if (i < 0 || i >= GetCount())
        ThrowInvalidArg("sample position");
    return m_arrTime[static_cast<size_t>(i)];
}

void CSampleTimeline::BuildIndex() const
{
    m_bIndexed = true;
    m_arrIndex.clear();
    m_bSorted = std::is_sorted(m_arrSample.begin(), m_arrSample.end());
    m_bConsecutive = true;
    for (size_t i = 1; i < m_arrSample.size(); ++i) {
        if (m_arrSample[i] != m_arrSample[i - 1] + 1) {
            m_bConsecutive = false;
            break;
        }
    }
    if (m_bConsecutive)
        return;
    m_arrIndex.reserve(m_arrSample.size());
    for (size_t i = 0; i < m_arrSample.size(); ++i)
        m_arrIndex.emplace_back(m_arrSample[i], static_cast<int>(i));
    std::sort(m_arrIndex.begin(), m_arrIndex.end());
}

bool CSampleTimeline::IsSorted() const
{
    if (!m_bIndexed)
        BuildIndex();
    return m_bSorted;
}

int CSampleTimeline::FindFirst(std::int64_t sample) const
{
    if (m_arrSample.empty())
        return -1;
    if (!m_bIndexed)
        BuildIndex();
    if (m_bConsecutive) {
        const std::int64_t offset = sample - m_arrSample.front();
        if (offset < 0 || offset >= static_cast<std::int64_t>(m_arrSample.size()))
            return -1;
        return static_cast<int>(offset);
    }
    const auto it = std::lower_bound(m_arrIndex.begin(), m_arrIndex.end(), std::make_pair(sample, 0));
    return it != m_arrIndex.end() && it->first == sample ? it->second : -1;
}

