/*
 * Appends row and block notes unchecked while drawing, in two separate lists; repeats are dropped
 * only when a list is taken, which also empties it.
 */
#include "diagram/WaveScratch.h"

#include <set>
#include <utility>

void CWaveScratch::RequestRmsBlock(const CObjectEx& row, int block)
{
    // Keeps the row's address, not a copy, so the row must outlive the note.
    m_arrRequests.push_back({&row, block});
}

void CWaveScratch::NoteRmsBlockDrawn(const CObjectEx& row, int block)
{
    m_arrDrawn.push_back({&row, block});
}

std::vector<CWaveScratch::SBlockRequest> CWaveScratch::TakeRmsRequests()
{
    return TakeOnce(m_arrRequests);
}

std::vector<CWaveScratch::SBlockRequest> CWaveScratch::TakeDrawnRmsBlocks()
{
    return TakeOnce(m_arrDrawn);
}

std::vector<CWaveScratch::SBlockRequest> CWaveScratch::TakeOnce(std::vector<SBlockRequest>& noted)
{
    // A row drawn twice before the notes are taken notes its blocks twice.
    std::vector<SBlockRequest> once;
    std::set<std::pair<const CObjectEx*, int>> seen;
    // The set only filters, the vector keeps the order: (A,3), (B,3), (A,3) gives (A,3), (B,3).
    for (const SBlockRequest& r : noted)
        if (seen.insert({r.row, r.block}).second)
            once.push_back(r);
    noted.clear();
    return once;
}
