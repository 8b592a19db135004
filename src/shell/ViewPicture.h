#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>

class CDC;

// The view's off-screen pictures: the rows and traces as the last full repaint drew them, kept until
// something that changes them happens, and the frame shown on the screen, which is the picture with
// the interactive lines (cursors, the insertion line) drawn over it in the raster operation that
// removes a line drawn twice. Moving a cursor composes the frame again; it never redraws a trace.
class CViewPicture {
public:
    using PaintFn = std::function<void(CDC&)>;

    void Invalidate() { m_bValid = false; }
    bool IsValidFor(const QSize& size) const { return m_bValid && m_imgPicture.size() == size; }
    // Draws the picture for a window of size device pixels at the given resolution over white.
    void Redraw(const QSize& size, int dpiX, int dpiY, const PaintFn& paint);
    // The frame inside rect: the picture's pixels, then the overlay drawn clipped to rect.
    void Compose(const QRect& rect, const PaintFn& overlay);
    const QImage& Frame() const { return m_imgFrame; }
    const QImage& Picture() const { return m_imgPicture; }

private:
    static void MatchResolution(QImage& image, int dpiX, int dpiY);

    QImage m_imgPicture;
    QImage m_imgFrame;
    bool m_bValid = false;
};
