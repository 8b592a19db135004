#include "shell/ViewPicture.h"

#include "platform/qt/QtDC.h"

#include <QPainter>

#include <cmath>

namespace {

// What the window shows where no row is drawn.
const QColor kWindowBackground(255, 255, 255);

}  // namespace

void CViewPicture::MatchResolution(QImage& image, int dpiX, int dpiY)
{
    // The images must map logical units exactly as the window does.
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
}

void CViewPicture::Redraw(const QSize& size, int dpiX, int dpiY, const PaintFn& paint)
{
    const QSize pixels = size.expandedTo(QSize(1, 1));
    if (m_imgPicture.size() != pixels) {
        // RGB32 so that the lines drawn twice restore the picture exactly.
        m_imgPicture = QImage(pixels, QImage::Format_RGB32);
        m_imgFrame = QImage(pixels, QImage::Format_RGB32);
    }
    MatchResolution(m_imgPicture, dpiX, dpiY);
    MatchResolution(m_imgFrame, dpiX, dpiY);
    m_imgPicture.fill(kWindowBackground);
    // A failed repaint leaves no picture to reuse.
    m_bValid = false;
    {
        QPainter painter(&m_imgPicture);
        CQtDC dc(painter, false);
        paint(dc);
    }
    m_bValid = true;
}

void CViewPicture::Compose(const QRect& rect, const PaintFn& overlay)
{
    const QRect r = rect.intersected(m_imgFrame.rect());
    if (r.isEmpty())
        return;
    QPainter painter(&m_imgFrame);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(r.topLeft(), m_imgPicture, r);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setClipRect(r);
    CQtDC dc(painter, false);
    overlay(dc);
}
