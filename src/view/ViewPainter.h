#pragma once

class CDC;
class CGraphObj;
struct CViewSettings;

// What the waveform view's repaint draws, on any device: the document size follows the client width,
// then (when the record has groups) the background and every group. dx, dy are the scroll position in
// logical units (dy <= 0 when scrolled down).
class CViewPainter {
public:
    static constexpr unsigned kBackground = 0xD7EBEB;  // RGB(235, 235, 215)
    static void Paint(CGraphObj& graph, const CViewSettings& view, CDC& dc, int clientWidth, int dx, int dy);
};
