/*
 * Draws the phasor diagrams of a record in a scrolling viewport. BuildDiagrams makes them anew
 * from the document, by group or by phase set, while RefreshVectors calls ScaleVectors on those
 * already built; both then update the scroll bars and ask for a repaint. paintEvent draws from the
 * stored diagrams, shifted by the scroll position. The document is held through a QPointer, so
 * once it is deleted it reads as null and the last diagrams stay on show.
 */
#include "shell/PaneVectorView.h"

#include "report/PhasorPicture.h"
#include "shell/OndalisDoc.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>


namespace {

QColor ToQColor(ARGB colour)
{
    return QColor::fromRgba(static_cast<QRgb>(colour));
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
            // Diagrams by group are built from the record alone, so a changed power system matters
            // just in the by-set mode.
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
    // The bars cover the part that does not fit: an extent 1200 wide in a viewport of 500 gives a
    // range of 0 to 700, a page of 500 and a step of 50. The lower bound of 1 keeps the step above
    // zero in a viewport narrower than 10 pixels.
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
    // The whole viewport is repainted, as paintEvent takes the new offset from the bars through
    // Origin.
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
    painter.translate(Origin());
    CPhasorPicture::PaintDiagram(painter, diagram);
    painter.restore();
}
