#pragma once

#include "platform/Point.h"

#include <vector>

class CObjectEx;

// What drawing the waves writes, held by whoever paints instead of by the rows, so that the rows only
// read and one record can be drawn from several threads, each with a scratch of its own: the point
// buffer a trace is built in, kept from paint to paint, the RMS blocks a drawing found missing, for the
// owner to compute before it paints again, and those it read, for the owner to mark drawn after the paint.
class CWaveScratch {
public:
    struct SBlockRequest {
        const CObjectEx* row = nullptr;
        int block = 0;
    };

    std::vector<CPoint>& Points() { return m_arrPoints; }
    // Notes a missing block; one noted twice is taken once.
    void RequestRmsBlock(const CObjectEx& row, int block);
    bool HasRmsRequests() const { return !m_arrRequests.empty(); }
    // The noted blocks in the order first noted; the notes are cleared.
    std::vector<SBlockRequest> TakeRmsRequests();
    // Notes a kept block a drawing read; taken as the missing ones are.
    void NoteRmsBlockDrawn(const CObjectEx& row, int block);
    std::vector<SBlockRequest> TakeDrawnRmsBlocks();

private:
    static std::vector<SBlockRequest> TakeOnce(std::vector<SBlockRequest>& noted);

    std::vector<CPoint> m_arrPoints;
    std::vector<SBlockRequest> m_arrRequests;
    std::vector<SBlockRequest> m_arrDrawn;
};
