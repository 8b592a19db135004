#pragma once

#include "platform/Colour.h"
#include "platform/LogFont.h"
#include "platform/Point.h"
#include "platform/Rect.h"

#include <string>

// Pen and brush styles.
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_NULL = 5;
constexpr int BS_SOLID = 0;
constexpr int BS_NULL = 1;

// Text alignment: one horizontal and one vertical flag, or-ed. The point given to TextOut is
// where that edge of the text lies.
constexpr int TA_LEFT = 0;
constexpr int TA_RIGHT = 2;
constexpr int TA_CENTER = 6;
constexpr int TA_TOP = 0;
constexpr int TA_BOTTOM = 8;
constexpr int TA_BASELINE = 24;
constexpr int TA_HORZMASK = TA_LEFT | TA_RIGHT | TA_CENTER;
constexpr int TA_VERTMASK = TA_TOP | TA_BOTTOM | TA_BASELINE;

// Background mode of text: an opaque background is white.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Raster operations of lines and rectangles. Text and FillSolidRect always copy.
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;

// A pen; the width is in logical units, and any width under 1.5 device pixels draws 1 pixel.
struct LOGPEN {
    int lopnStyle = PS_SOLID;
    int lopnWidth = 0;
    COLORREF lopnColor = RGB(0, 0, 0);
    bool operator==(const LOGPEN&) const = default;
};

struct LOGBRUSH {
    int lbStyle = BS_SOLID;
    COLORREF lbColor = RGB(255, 255, 255);
    bool operator==(const LOGBRUSH&) const = default;
};

// Everything SaveDC keeps; the defaults are those of a fresh device context.
struct CDCState {
    LOGPEN pen;
    LOGBRUSH brush;
    LOGFONT font;
    COLORREF crText = RGB(0, 0, 0);
    int nBkMode = OPAQUE;
    int nTextAlign = TA_LEFT | TA_TOP;
    int nRop2 = R2_COPYPEN;
    CPoint ptViewportOrg;
    bool operator==(const CDCState&) const = default;
};

// The device context the drawing code draws on. Logical units are 0.1 mm with y growing upward:
// logical (x, y) is device pixel (x * dpiX / 254 + orgX, -y * dpiY / 254 + orgY).
class CDC {
public:
    virtual ~CDC() = default;

    // Viewport origin in device pixels; returns the previous one.
    virtual CPoint SetViewportOrg(int xPx, int yPx) = 0;
    virtual CPoint GetViewportOrg() const = 0;
    // The clip rectangle in logical units (top > bottom).
    virtual CRect GetClipBox() const = 0;
    virtual bool IsPrinting() const = 0;
    virtual int GetLogicalDpiX() const = 0;
    virtual int GetLogicalDpiY() const = 0;

    // Each returns what was in effect before.
    virtual LOGPEN SelectPen(const LOGPEN& pen) = 0;
    virtual LOGBRUSH SelectBrush(const LOGBRUSH& brush) = 0;
    virtual LOGFONT SelectFont(const LOGFONT& font) = 0;
    virtual COLORREF SetTextColor(COLORREF colour) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int SetTextAlign(int flags) = 0;
    virtual int SetROP2(int rop) = 0;

    // SaveDC returns an id from 1 up; RestoreDC(id) goes back to that state and drops it and every
    // later one, RestoreDC(-1) to the last saved. False for an id that is not saved.
    virtual int SaveDC() = 0;
    virtual bool RestoreDC(int id) = 0;

    // LineTo draws from the current position to (x, y) and moves there.
    virtual void MoveTo(int x, int y) = 0;
    virtual void LineTo(int x, int y) = 0;
    // Segments through n points; neither uses nor moves the current position.
    virtual void Polyline(const CPoint* pts, int n) = 0;
    // Outline with the pen and fill with the brush, both inside the rectangle for a thin pen.
    virtual void Rectangle(const CRect& rc) = 0;
    virtual void FillSolidRect(const CRect& rc, COLORREF colour) = 0;
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    // How wide text is in the selected font, in logical units (at least as wide as TextOut draws it).
    virtual int GetTextWidth(const std::string& text) const = 0;
};
