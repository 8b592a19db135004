#pragma once

#include <cstddef>

// While it lives, RunParallel called on this thread uses at most maxThreads threads, and with one runs
// the tasks on the calling thread itself. For work that is already spread over the cores one item per
// thread (many records at once), where threads within each item would only contend. Only the thread
// that made it is limited.
class CParallelLimit {
public:
    explicit CParallelLimit(std::size_t maxThreads);
    ~CParallelLimit();
    CParallelLimit(const CParallelLimit&) = delete;
    CParallelLimit& operator=(const CParallelLimit&) = delete;

    // The limit on this thread; 0 when there is none.
    static std::size_t Current();

private:
    std::size_t m_nPrevious;
};
