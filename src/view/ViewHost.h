#pragma once

#include "platform/Point.h"

// What the view's controller needs of the window that shows it: the client area and scroll position
// in logical units, the scroll sizes, and a repaint. A window, a renderer or a test can be the host.
class CViewHost {
public:
    virtual ~CViewHost() = default;
    // The client area's size in logical units.
    virtual int ClientWidth() const = 0;
    virtual int ClientHeight() const = 0;
    // The document point at the client area's top left corner: x >= 0, y <= 0 when scrolled down.
    virtual CPoint GetScrollPosition() const = 0;
    // The document size that the scroll bars cover.
    virtual void SetScrollSizes(int width, int height) = 0;
    // Scrolls horizontally to x, or to the document point (x, y) (y <= 0 below the top); the host keeps
    // the position inside its range.
    virtual void ScrollToX(int x) = 0;
    virtual void ScrollTo(int x, int y) = 0;
    // Timers by their id: a periodic one, or (one shot) one that the controller kills when it fires.
    virtual void SetTimer(int id, int ms) = 0;
    virtual void KillTimer(int id) = 0;
    // The panes after a cursor moved (their fixed order), or only the value pane's cursor columns.
    virtual void RefreshPanesForCursor(int cursor) = 0;
    virtual void RefreshValueColumns(int cursor) = 0;
    // A long analysis of a cursor's values may run off this thread: the host takes it (true; the panes
    // show it pending until it is in) or leaves it to the caller (false). StopCursorAnalysis ends the one
    // running for that cursor before the controller moves what it reads, and says whether there was one.
    virtual bool AnalyseCursorLater(int /*cursor*/) { return false; }
    virtual bool StopCursorAnalysis(int /*cursor*/) { return false; }
    // The rows must be drawn again (picture), or only the cursor lines over them moved (overlay).
    virtual void InvalidatePicture() = 0;
    virtual void InvalidateOverlay() = 0;
};
