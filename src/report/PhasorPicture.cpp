/*
 * Paints phasor diagrams, either all of them into a new image or one onto a painter that the
 * caller supplies. Draw sizes the image to the diagrams' extent, scales the painter and passes
 * each diagram to PaintDiagram. That moves the origin to the diagram's centre, and the arrows and
 * label points are drawn relative to it.
 */
#include "report/PhasorPicture.h"

#include "panes/VectorDiagrams.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Alpha is the top byte, while QColor takes it last: 0xFF336699 becomes red 0x33, green 0x66, blue
// 0x99, alpha 0xFF.
QColor ToQColor(ARGB colour)
{
    return QColor((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF, (colour >> 24) & 0xFF);
}

// Texts stand with their top-left corner at the point, as the diagrams place them.
void DrawTextAt(QPainter& painter, const QPoint& topLeft, const QString& text)
{
    painter.drawText(QRect(topLeft, QSize(10000, 10000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void DrawArrow(QPainter& painter, const CVectorArrow& arrow)
{
    const CPoint tip = arrow.GetTip();
    const QColor colour = ToQColor(arrow.GetArrowColor());
    const double length = std::hypot(tip.x, tip.y);
    // An arrow of no length has no direction to divide out, so it gets only its label, at the
    // centre.
    if (length > 0) {
        // The line stops where the head begins, so that its flat end does not show past the head's point.
        const double head = std::min<double>(CPhasorPicture::kHeadLength, length);
        const double ux = tip.x / length;
        const double uy = tip.y / length;
        const QPointF base(tip.x - ux * head, tip.y - uy * head);
        // A short arrow gets a smaller head of the same shape: at length 6 the head is 6 long, its
        // half width is 5 * 6 / 12 = 2.5, and no line is drawn.
        const double half = CPhasorPicture::kHeadHalfWidth * head / CPhasorPicture::kHeadLength;
        if (length > head) {
            painter.setPen(QPen(colour, arrow.GetWidth(), arrow.IsDashed() ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, 0), base);
        }
        // The rear corners lie at right angles to the arrow. For a tip at (30, 40) the base is
        // (22.8, 30.4) and the corners are (18.8, 33.4) and (26.8, 27.4).
        QPainterPath triangle;
        triangle.moveTo(tip.x, tip.y);
        triangle.lineTo(base.x() - uy * half, base.y() + ux * half);
        triangle.lineTo(base.x() + uy * half, base.y() - ux * half);
        triangle.closeSubpath();
        painter.fillPath(triangle, colour);
    }
    painter.setPen(colour);
    DrawTextAt(painter, QPoint(tip.x, tip.y), QString::fromStdString(arrow.GetLabel()));
}

}  // namespace

void CPhasorPicture::PaintDiagram(QPainter& painter, const CVectorDiagram& diagram)
{
    painter.save();
    painter.translate(diagram.GetCentre().x, diagram.GetCentre().y);
    const int r = diagram.GetRadius();
    painter.setPen(QPen(ToQColor(CVectorDiagram::kAxisColour), diagram.GetAxisWidth()));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRect(-r, -r, 2 * r, 2 * r));
    painter.drawLine(-r, 0, r, 0);
    painter.drawLine(0, r, 0, -r);
    painter.setPen(ToQColor(diagram.GetLabelColor()));
    for (const CVectorDiagram::CLabel& label : diagram.GetAxisLabels())
        DrawTextAt(painter, QPoint(label.m_pt.x, label.m_pt.y), QString::fromUtf8(label.m_pszText));
    const CPoint name = diagram.GetNamePoint();
    DrawTextAt(painter, QPoint(name.x, name.y), QString::fromStdString(diagram.GetName()));
    // Before the first scaling the arrows have no length yet.
    if (diagram.HasLengths())
        for (const CVectorArrow& arrow : diagram.GetArrows())
            DrawArrow(painter, arrow);
    painter.restore();
}

QImage CPhasorPicture::Draw(const CVectorDiagrams& diagrams, int scale)
{
    const CVectorDiagrams::CExtent size = diagrams.GetScrollSize();
    QImage image(size.cx * scale, size.cy * scale, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // From here on all coordinates are view units, so pens and texts grow with the diagrams.
    painter.scale(scale, scale);
    for (const CVectorDiagram& diagram : diagrams.GetDiagrams())
        PaintDiagram(painter, diagram);
    painter.end();
    return image;
}
