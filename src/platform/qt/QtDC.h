#pragma once

#include "platform/DC.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLine>
#include <QPen>
#include <QPoint>
#include <QRect>

#include <optional>
#include <vector>

class QPainter;

// The device context over a QPainter on any device: widget, image, printer or PDF. Everything is
// drawn in device pixels with an identity transform (so text is never mirrored by the y-up
// mapping); the painter's own transform is set aside while the DC lives and restored after.
class CQtDC : public CDC {
public:
    explicit CQtDC(QPainter& painter, bool printing = false);
    ~CQtDC() override;
    CQtDC(const CQtDC&) = delete;
    CQtDC& operator=(const CQtDC&) = delete;

    CPoint SetViewportOrg(int xPx, int yPx) override;
    CPoint GetViewportOrg() const override { return m_state.ptViewportOrg; }
    CRect GetClipBox() const override;
    bool IsPrinting() const override { return m_bPrinting; }
    int GetLogicalDpiX() const override { return m_nDpiX; }
    int GetLogicalDpiY() const override { return m_nDpiY; }

    LOGPEN SelectPen(const LOGPEN& pen) override;
    LOGBRUSH SelectBrush(const LOGBRUSH& brush) override;
    LOGFONT SelectFont(const LOGFONT& font) override;
    COLORREF SetTextColor(COLORREF colour) override;
    int SetBkMode(int mode) override;
    int SetTextAlign(int flags) override;
    int SetROP2(int rop) override;
    int SaveDC() override;
    bool RestoreDC(int id) override;

    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Polyline(const CPoint* pts, int n) override;
    void Rectangle(const CRect& rc) override;
    void FillSolidRect(const CRect& rc, COLORREF colour) override;
    void TextOut(int x, int y, const std::string& text) override;
    int GetTextWidth(const std::string& text) const override;

    // The Qt font of a LOGFONT for a device of dpi pixels per inch: a positive lfHeight is the height of
    // the character cell (ascent plus descent), a negative one that of the em; a face that is not
    // installed becomes a Hangul-capable sans.
    static QFont MakeQFont(const LOGFONT& lf, int dpi);

    QPoint ToDevice(int x, int y) const;

private:
    QRect ToDeviceRect(const CRect& rc) const;
    void UsePenForLines();
    void ApplyPen();
    void ApplyFont();

    QPainter& m_painter;
    bool m_bPrinting;
    bool m_bRaster;  // raster operations work only on the raster engine
    int m_nDpiX;
    int m_nDpiY;
    CDCState m_state;
    std::vector<CDCState> m_arrSaved;
    CPoint m_ptCurrent;
    QPen m_penQt;
    QFont m_fontQt;
    std::optional<QFontMetricsF> m_fontMetrics;
    // Reused by Polyline so that painting does not allocate.
    std::vector<QPoint> m_arrDevicePts;
    std::vector<QLine> m_arrDeviceLines;
};
