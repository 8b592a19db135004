/*
 * Keeps a per-thread limit that the constructor sets and the destructor puts back, so nested
 * limits must end in reverse order.
 */
#include "platform/ParallelLimit.h"

namespace {

thread_local std::size_t t_nMaxThreads = 0;

}  // namespace

CParallelLimit::CParallelLimit(std::size_t maxThreads) : m_nPrevious(t_nMaxThreads)
{
    t_nMaxThreads = maxThreads;
}

CParallelLimit::~CParallelLimit()
{
    t_nMaxThreads = m_nPrevious;
}

std::size_t CParallelLimit::Current()
{
    return t_nMaxThreads;
}
