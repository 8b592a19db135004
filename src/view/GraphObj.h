#pragma once

#include "platform/Object.h"
#include "platform/Point.h"
#include "record/ComtradeAssay.h"

class CDC;
class CObjectEx;
class CWaveScratch;
class CViewHost;
struct CViewSettings;

// The document's model: the record, and the entry through which the view draws its groups and
// reports presses. Drawing only reads.
class CGraphObj : public CObject {
public:
    const char* GetRuntimeClassName() const override { return "CGraphObj"; }

    // Every group in list order: plot area, waves, trigger, axes and titles, background, cursors. What the
    // drawing writes (its points, the RMS blocks it misses) goes to the caller's scratch.
    void DrawGroups(const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy) const;
    // The same without the cursor lines: the picture that stays while only a cursor moves.
    void DrawPicture(const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy) const;
    // The cursor lines of every group in list order, over a picture drawn by DrawPicture.
    void DrawCursors(CDC& dc, int dx, int dy) const;
    // The mouse, in logical units from the window's top left corner (y <= 0 below it), with the scroll
    // position dx, dy; flags as the mouse messages give them (kMouseLeft ...).
    void OnButtonDown(int flags, int x, int y, int dx, int dy);
    // Stops the auto-scroll timers of the view.
    void OnButtonUp(int flags, int x, int y, int dx, int dy, CViewHost& view);
    // While the left button alone is held: starts the view's timer 2 in the band along the window's top
    // edge, timer 1 along its bottom edge, and stops both elsewhere; returns the auto-scroll state.
    int OnDrag(int flags, int x, int y, int dx, int dy, CViewHost& view);
    // Every group's cursor follows the pointer, with the channels' values at it.
    void MoveCursor1(int x, int y, int dx, int dy);
    void MoveCursor2(int x, int y, int dx, int dy);

    // The selected row (in group mode 1 a shared diagram is one row), and the row whose height holds
    // the document's y; null when there is none.
    CObjectEx* FindSelected() const;
    CObjectEx* FindRowAt(int x, int y) const;

    static constexpr int kMouseLeft = 0x0001;
    static constexpr int kMouseRight = 0x0002;
    static constexpr int kMouseShift = 0x0004;
    static constexpr int kMouseControl = 0x0008;
    static constexpr int kScrollNone = 0;
    static constexpr int kScrollDown = 1;  // timer 1 runs
    static constexpr int kScrollUp = 2;    // timer 2 runs
    static constexpr int kTimerScrollDown = 1;
    static constexpr int kTimerScrollUp = 2;
    static constexpr int kTimerDragLine = 3;
    static constexpr int kScrollTimerMs = 5;
    // The band along the top and bottom edges that scrolls while a row is dragged: 15 mm.
    static constexpr int kScrollBand = 150;

    CComtradeAssay m_record;
    int m_nScrollState = 0;
    CPoint m_ptDown;
    CPoint m_ptUp;

private:
    void DrawGroupPicture(const CObjGroup& group, const CViewSettings& view, CDC& dc, CWaveScratch& scratch,
                          const CRecordInfo& info, int dx, int dy) const;
    static void DrawGroupCursors(const CObjGroup& group, CDC& dc, const CRecordInfo& info, int dx, int dy);
};
