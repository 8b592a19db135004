#pragma once

#include "diagram/ViewSettings.h"

class CDC;
class CGraphObj;
class CComtradeAssay;
class CViewHost;

// The pointer shape the view asks for.
enum class EPointerMode : int { Arrow = 0, Zoom = 4, CursorLine = 5 };

// The waveform view's state and operations without a window: the display settings, zoom mode, the
// layout that follows the client area, zoom clicks with the cursors kept at their fractions, and the
// display commands. After every operation the layout is settled as a repaint needs it (document
// size, axis scales, cursors kept inside the visible plot), so that painting only reads.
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
    // A zoom factor set without a click: the rows widen, the cursors keep their x.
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
    // without the cursor lines and then the cursor lines alone (the same pixels, in two steps).
    void Paint(CDC& dc) const;
    void PaintPicture(CDC& dc) const;
    void PaintCursors(CDC& dc) const;

    // The fraction of the plotting width under x (logical units from the client area's left edge).
    double PointToFraction(int x) const;
    // Both cursors as fractions of the plotting width; false when the record has no channel row.
    bool SaveCursorFractions(double& q1, double& q2) const;
    // Centres the view on fraction f and puts both cursors back at their fractions.
    void RestoreCursors(double f, double q1, double q2);

private:
    CComtradeAssay& Record() const;
    // What every repaint of the layout needs, computed before anything is drawn.
    void Settle();
    void ClampCursors();
    void CalcAxisScales();
    void ZoomTo(int zoom, double f);

    CGraphObj& m_graph;
    CViewHost& m_host;
    CViewSettings m_settings;
    bool m_bZoomMode = false;
    EPointerMode m_nPointerMode = EPointerMode::Arrow;
    bool m_bInitialUpdateDone = false;
    // Inside an operation the scroll position may pass through values the repaint never sees.
    int m_nOperationDepth = 0;
};
