#pragma once

#include "platform/Object.h"
#include "platform/Point.h"
#include "record/ComtradeAssay.h"

class CDC;
struct CViewSettings;

// The document's model: the record, and the entry through which the view draws its groups and
// reports presses. Drawing only reads.
class CGraphObj : public CObject {
public:
    const char* GetRuntimeClassName() const override { return "CGraphObj"; }

    // Every group in list order: plot area, waves, trigger, axes and titles, background, cursors.
    void DrawGroups(const CViewSettings& view, CDC& dc, int dx, int dy) const;
    // The same without the cursor lines: the picture that stays while only a cursor moves.
    void DrawPicture(const CViewSettings& view, CDC& dc, int dx, int dy) const;
    // The cursor lines of every group in list order, over a picture drawn by DrawPicture.
    void DrawCursors(CDC& dc, int dx, int dy) const;
    void OnButtonDown(int flags, int x, int y, int dx, int dy);
    void OnButtonUp(int flags, int x, int y, int dx, int dy);

    CComtradeAssay m_record;
    int m_nScrollState = 0;
    CPoint m_ptDown;
    CPoint m_ptUp;

private:
    void DrawGroupPicture(const CObjGroup& group, const CViewSettings& view, CDC& dc, const CRecordInfo& info, int dx,
                          int dy) const;
    static void DrawGroupCursors(const CObjGroup& group, CDC& dc, const CRecordInfo& info, int dx, int dy);
};
