#pragma once

class CDC;
class CGraphObj;
struct CViewSettings;

// What the waveform view's repaint draws, on any device, from a settled layout: when the record has
// groups, the background and every group. dx, dy are the scroll position in logical units (dy <= 0
// when scrolled down). Painting only reads.
class CViewPainter {
public:
    static constexpr unsigned kBackground = 0xD7EBEB;  // RGB(235, 235, 215)

    // The whole repaint in its drawing order.
    static void Paint(const CGraphObj& graph, const CViewSettings& view, CDC& dc, int dx, int dy);
    // The repaint without the cursor lines, and the cursor lines alone: drawn one after the other they
    // give the pixels of Paint.
    static void PaintPicture(const CGraphObj& graph, const CViewSettings& view, CDC& dc, int dx, int dy);
    static void PaintCursors(const CGraphObj& graph, CDC& dc, int dx, int dy);

private:
    static bool PaintBackground(const CGraphObj& graph, CDC& dc);
};
