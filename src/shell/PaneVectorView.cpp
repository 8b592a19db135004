#include "shell/PaneVectorView.h"

#include "shell/OndalisDoc.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <cmath>

namespace {

QColor ToQColor(ARGB colour)
{
    return QColor::fromRgba(static_cast<QRgb>(colour));
}

// Texts stand with their top-left corner at the point, as the diagrams place them.
void DrawTextAt(QPainter& painter, QPoint topLeft, const QString& text)
{
    painter.drawText(QRect(topLeft, QSize(10000, 10000)), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

}  // namespace

CPaneVectorView::CPaneVectorView(COndalisDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("PaneVectorView"));
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, ToQColor(CVectorDiagram::kBackColour));
    viewport()->setPalette(palette);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    if (document != nullptr)
        connect(document, &COndalisDoc::powerSystemChanged, this, [this] {
            if (m_bBySet)
                BuildDiagrams();
        });
    BuildDiagrams();
}

void CPaneVectorView::SetBySet(bool bySet)
{
    if (bySet == m_bBySet)
        return;
    m_bBySet = bySet;
    BuildDiagrams();
}

void CPaneVectorView::BuildDiagrams()
{
    if (m_pDocument && m_bBySet)
        m_diagrams.BuildSetDiagrams(m_pDocument->Record(), m_pDocument->PowerSystem());
    else if (m_pDocument)
        m_diagrams.BuildDiagrams(m_pDocument->Record());
    UpdateBars();
    viewport()->update();
}

void CPaneVectorView::RefreshVectors()
{
    if (!m_pDocument)
        return;
    m_diagrams.ScaleVectors(m_pDocument->Record());
    UpdateBars();
    viewport()->update();
}

void CPaneVectorView::UpdateBars()
{
    const CVectorDiagrams::CExtent extent = m_diagrams.GetScrollSize();
    const QSize client = viewport()->size();
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, extent.cx - client.width()));
    h->setPageStep(std::max(1, client.width()));
    h->setSingleStep(std::max(1, client.width() / 10));
    v->setRange(0, std::max(0, extent.cy - client.height()));
    v->setPageStep(std::max(1, client.height()));
    v->setSingleStep(std::max(1, client.height() / 10));
}

QPoint CPaneVectorView::Origin() const
{
    return QPoint(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void CPaneVectorView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
}

void CPaneVectorView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    viewport()->update();
}

void CPaneVectorView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const CVectorDiagram& diagram : m_diagrams.GetDiagrams())
        PaintDiagram(painter, diagram);
}

void CPaneVectorView::PaintDiagram(QPainter& painter, const CVectorDiagram& diagram) const
{
    painter.save();
    const CPoint centre = diagram.GetCentre();
    painter.translate(Origin() + QPoint(centre.x, centre.y));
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

void CPaneVectorView::DrawArrow(QPainter& painter, const CVectorArrow& arrow) const
{
    const CPoint tip = arrow.GetTip();
    const QColor colour = ToQColor(arrow.GetArrowColor());
    const double length = std::hypot(tip.x, tip.y);
    if (length > 0) {
        // The line stops where the head begins, so that its flat end does not show past the head's point.
        const double head = std::min<double>(kHeadLength, length);
        const double ux = tip.x / length;
        const double uy = tip.y / length;
        const QPointF base(tip.x - ux * head, tip.y - uy * head);
        const double half = kHeadHalfWidth * head / kHeadLength;
        if (length > head) {
            painter.setPen(QPen(colour, arrow.GetWidth(), arrow.IsDashed() ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(QPointF(0, 0), base);
        }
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
