#pragma once

#include "diagram/ViewSettings.h"
#include "diagram/WaveScratch.h"
#include "platform/Colour.h"
#include "record/ComtradeAssay.h"
#include "platform/Point.h"

#include <vector>

class CDC;
class CGraphObj;
class CComtradeAssay;
class CObjectEx;
class CViewHost;

// The pointer shape the view asks for.
enum class EPointerMode : int { Arrow = 0, Zoom = 4, CursorLine = 5 };

// What a press or a drag holds.
enum class EDragState : int { None = 0, Cursor1 = 1, Cursor2 = 2, Row = 3 };

// The waveform view's state and operations without a window: the display settings, zoom mode, the
// layout that follows the client area, zoom clicks, and the display commands. A cursor's sample is what
// it holds; its line is drawn on that sample at any zoom, scroll or window size. After every operation
// the layout is settled as a repaint needs it (document size, axis scales, each line on its sample and
// inside the visible plot), so that painting only reads.
class CViewController {
public:
    CViewController(CGraphObj& graph, CViewHost& host);

    const CViewSettings& Settings() const { return m_settings; }
    bool IsZoomMode() const { return m_bZoomMode; }
    EPointerMode GetPointerMode() const { return m_nPointerMode; }
    bool IsInitialUpdateDone() const { return m_bInitialUpdateDone; }
    bool HasGroups() const;

    // Once, when the view first shows its document: default layout and both cursors placed.
    void OnInitialUpdate();
    // The single entry for a new layout: mode 0 keeps the heights, any other mode restores the
    // default heights; vertical re-stacks the rows.
    void Relayout(int mode, bool vertical);
    // The client area changed size.
    void OnResize();
    // The host's scroll position changed.
    void OnScroll();

    void SetZoomMode(bool on);
    void ToggleZoomMode() { SetZoomMode(!m_bZoomMode); }
    // Zoom mode's clicks at x, in logical units from the client area's left edge.
    void ZoomIn(int x);
    void ZoomOut(int x);
    // Back to factor 1; the cursors keep their share of the plot.
    void Optimize();
    // A zoom factor set without a click: the rows widen, the cursors keep their x and take the samples
    // under it.
    void SetZoomFactor(int zoom);
    void SetValueMode(EValueMode mode);
    void SetXAxisMode(EXAxisMode mode);
    void SetScaleSide(EScaleSide side);
    void ToggleGroupMode();
    // One line segment per sample instead of the per-column envelope (the plain reference drawing).
    void SetEverySample(bool on);
    // Another view of the same document changed the record's switches or layout.
    void OnDocumentChanged();

    // The repaint on a device prepared with the host's scroll position: everything, or the picture
    // without the interactive lines and then those lines alone (cursors, the insertion line of a row
    // move): the same pixels in two steps.
    void Paint(CDC& dc) const;
    void PaintPicture(CDC& dc) const;
    void PaintCursors(CDC& dc) const;
    // The RMS blocks the paints since the last call found missing, for the owner to compute and store.
    std::vector<CComtradeAssay::RmsRequest> TakeRmsRequests();
    // The kept RMS blocks the paints since the last call read count as drawn now, for the record's budget:
    // called after a paint, on the thread that owns the record, as the paint itself writes nothing.
    void MarkDrawnRmsBlocks();
    // Before a paint that cannot wait for the background (a file, a printer, the command line): what
    // drawing reads is built if it is not, the picture is drawn once into a recording like dc, and the
    // RMS blocks it missed are computed on all cores and kept, so that a paint on dc draws every trace.
    void PrepareToPaint(const CDC& dc);

    // The mouse, in logical units from the client area's top left corner (y <= 0 below it); flags are
    // CGraphObj's kMouse... bits. A press in zoom mode zooms in, the right button zooms out.
    void OnLeftButtonDown(int flags, int x, int y);
    void OnLeftButtonUp(int flags, int x, int y);
    void OnRightButtonDown(int x);
    void OnMouseMove(int flags, int x, int y);
    void OnTimer(int id);
    // What a press or a hover at (x, y) would grab.
    EDragState HitTestForDrag(int x, int y);
    // The insertion line of a row move follows the row under (x, y).
    void UpdateDragLine(int x, int y);
    // Shows the insertion line (without update) or moves it to the row under (x, y) (with update); the
    // overlay draws it once, at its place, over the picture.
    void DrawDragLine(int x, int y, bool update);
    // Moves the selected row to the insertion line.
    void DropRow(int x, int y);
    // The cursor dragged last, moved by exactly that many samples (negative to the left) as far as the
    // record goes, the view scrolled to it where it leaves the plot seen.
    void MoveCursorBySamples(int samples);
    // Puts a cursor on a record position (a summary's inception, an event), scrolling a zoomed view to
    // it when it lies outside the visible plot. Where several samples share one logical unit the cursor
    // line stands at the unit that holds the position and the channels take the position itself.
    void MoveCursorToSample(int cursor, int position);
    // One cycle of samples at the rate of the run that holds the last dragged cursor, for the
    // keyboard's larger step; 1 without analysis.
    int SamplesPerCycle() const;
    // A double click opens the channel dialog: a row is selected, no zoom mode, not over a cursor.
    bool CanEditSelectedRow() const;

    EDragState GetDragState() const { return m_nDragState; }
    int GetLastCursor() const { return m_nLastCursor; }
    // The insertion line's entries: the start line (0, 1) and the target line (2, 3), document y.
    const std::vector<CPoint>& GetDragLine() const { return m_arrDragLine; }
    // The document y of every insertion line on the screen now: none, or the one where the row would go.
    std::vector<int> GetShownDragLines() const;

    // The fraction of the plotting width under x (logical units from the client area's left edge).
    double PointToFraction(int x) const;
    // Both cursors as fractions of the plotting width; false when the record has no channel row.
    bool SaveCursorFractions(double& q1, double& q2) const;
    // Centres the view on fraction f and puts both cursors back at their fractions, on the samples
    // they had.
    void RestoreCursors(double f, double q1, double q2);

private:
    CComtradeAssay& Record() const;
    // What every repaint of the layout needs, computed before anything is drawn.
    void Settle();
    // The first channel row, when its plot has a width and some of it is seen.
    bool CanPlaceCursors(const CObj*& row) const;
    // Each cursor's line on its sample for the layout and scroll now; a sample the plot seen has left
    // gives way to the one at the plot's edge, and the panes follow it.
    void PlaceCursors();
    // Every channel row's (and group's) line of cursor at x, and its sample when setSample.
    void SetCursorPlace(int cursor, int x, int sample, bool setSample);
    // The layout alone, without placing the cursors.
    void Layout(int mode, bool vertical);
    void CalcAxisScales();
    void ZoomTo(int zoom, double f);
    void MoveCursor(int cursor, int x, int y);
    // Every channel's values at the cursor: here, or off the thread when the host takes a long analysis.
    void AnalyseCursor(int cursor);
    // fn moves the cursors' samples with no analysis reading them; the stopped ones start again after.
    template <class Fn>
    void WithCursorAnalysisStopped(Fn&& fn);
    void PaintDragLines(CDC& dc) const;
    std::vector<bool> Selection() const;

    CGraphObj& m_graph;
    CViewHost& m_host;
    CViewSettings m_settings;
    bool m_bZoomMode = false;
    EPointerMode m_nPointerMode = EPointerMode::Arrow;
    bool m_bInitialUpdateDone = false;
    // The row move and cursor drags.
    std::vector<CPoint> m_arrDragLine;
    CPoint m_ptDragLast;
    COLORREF m_crDragLine = RGB(64, 64, 196);
    EDragState m_nDragState = EDragState::None;
    bool m_bDragLineShown = true;
    int m_nDownFlags = 0;
    int m_nLastCursor = 1;
    // The press's timer has shown the insertion line; the release takes it away.
    bool m_bDragLineStarted = false;
    // Inside an operation the scroll position may pass through values the repaint never sees.
    int m_nOperationDepth = 0;
    // The painter's scratch, written by every paint and no part of the view's state: each controller
    // paints with its own, so that several may draw one record at once.
    mutable CWaveScratch m_scratch;
};
