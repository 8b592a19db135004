#pragma once

#include "platform/qt/QtDC.h"

#include <QImage>
#include <QPainter>
#include <QRect>

#include <optional>

// The view's off-screen drawing context: everything is drawn into an image that the view keeps,
// and the exposed part is copied to the screen in one operation when the buffer goes, so a repaint
// with thousands of primitives never flickers. On a printer it draws straight onto the target.
class CBufferDC {
public:
    // buffer is resized to the target's device when needed; exposed is the part that is copied back.
    CBufferDC(QPainter& target, QImage& buffer, const QRect& exposed, bool printing = false);
    ~CBufferDC();
    CBufferDC(const CBufferDC&) = delete;
    CBufferDC& operator=(const CBufferDC&) = delete;

    CDC& DC() { return *m_dc; }
    bool IsBuffering() const { return m_bBuffering; }
    // Fills the exposed part (device pixels) before the drawing.
    void Clear(const QColor& colour);

private:
    QPainter& m_target;
    QImage& m_buffer;
    QRect m_rcExposed;
    bool m_bBuffering;
    std::optional<QPainter> m_painter;
    std::optional<CQtDC> m_dc;
};
