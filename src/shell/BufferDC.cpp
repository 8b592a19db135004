/*
 * Supplies a drawing context that leads either to a caller-owned image or, when printing, directly
 * to the target painter. The destructor copies the exposed part across, so the target must outlive
 * this object.
 */
#include "shell/BufferDC.h"

#include <QPaintDevice>

#include <cmath>

CBufferDC::CBufferDC(QPainter& target, QImage& buffer, const QRect& exposed, bool printing)
    : m_target(target), m_buffer(buffer), m_rcExposed(exposed), m_bBuffering(!printing)
{
    if (!m_bBuffering) {
        m_dc.emplace(m_target, true);
        return;
    }
    QPaintDevice* device = m_target.device();
    // Without a paint device the exposed size and 96 dpi stand in.
    const QSize size = device != nullptr ? QSize(device->width(), device->height()) : exposed.size();
    const int dpiX = device != nullptr ? device->logicalDpiX() : 96;
    const int dpiY = device != nullptr ? device->logicalDpiY() : 96;
    if (m_buffer.size() != size || m_buffer.format() != QImage::Format_RGB32) {
        // RGB32 so that the rubber-band lines drawn twice restore the picture exactly.
        m_buffer = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    }
    // The buffer must map logical units exactly as the window does.
    m_buffer.setDotsPerMeterX(static_cast<int>(std::lround(dpiX / 0.0254)));
    // Qt stores image resolution per metre, so 96 dpi becomes 3780.
    m_buffer.setDotsPerMeterY(static_cast<int>(std::lround(dpiY / 0.0254)));
    m_painter.emplace(&m_buffer);
    m_rcExposed = m_rcExposed.intersected(m_buffer.rect());
    m_painter->setClipRect(m_rcExposed);
    m_dc.emplace(*m_painter, false);
}

CBufferDC::~CBufferDC()
{
    // The context goes before the painter it draws with, and painting ends before the image is
    // read.
    m_dc.reset();
    if (!m_bBuffering)
        return;
    m_painter->end();
    m_painter.reset();
    m_target.drawImage(m_rcExposed.topLeft(), m_buffer, m_rcExposed);
}

void CBufferDC::Clear(const QColor& colour)
{
    // Does nothing when printing.
    if (m_bBuffering)
        m_painter->fillRect(m_rcExposed, colour);
}
