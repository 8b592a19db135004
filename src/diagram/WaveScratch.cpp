#include "diagram/WaveScratch.h"

#include <set>
#include <utility>

void CWaveScratch::RequestRmsBlock(const CObjectEx& row, int block)
{
    m_arrRequests.push_back({&row, block});
}

std::vector<CWaveScratch::SBlockRequest> CWaveScratch::TakeRmsRequests()
{
    // A row drawn twice before the notes are taken notes its blocks twice.
    std::vector<SBlockRequest> requests;
    std::set<std::pair<const CObjectEx*, int>> seen;
    for (const SBlockRequest& r : m_arrRequests)
        if (seen.insert({r.row, r.block}).second)
            requests.push_back(r);
    m_arrRequests.clear();
    return requests;
}
