#pragma once

class CDC;
class CGraphObj;
class CWaveScratch;
struct CViewSettings;

// What the waveform view's repaint draws, on any device, from a settled layout: when the record has
// groups, the background and every group. dx, dy are the scroll position in logical units (dy <= 0
// when scrolled down). Painting only reads the record; what it writes goes to the painter's scratch
// (the trace's points, the RMS blocks it found missing).
class CViewPainter {
public:
    static constexpr unsigned kBackground = 0xD7EBEB;  // RGB(235, 235, 215)

    // The whole repaint in its drawing order.
    static void Paint(const CGraphObj& graph, const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx, int dy);
    // The repaint without the cursor lines, and the cursor lines alone: drawn one after the other they
    // give the pixels of Paint.
    static void PaintPicture(const CGraphObj& graph, const CViewSettings& view, CDC& dc, CWaveScratch& scratch, int dx,
                             int dy);
    static void PaintCursors(const CGraphObj& graph, CDC& dc, int dx, int dy);

private:
    static bool PaintBackground(const CGraphObj& graph, CDC& dc);
};
