#include "shell/OndalisView.h"

#include "diagram/ObjectKind.h"
#include "shell/BufferDC.h"
#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/Icons.h"
#include "shell/OndalisDoc.h"
#include "view/ViewPainter.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kUnitsPerInch = 254;
constexpr int kLabelWidth = 500;
constexpr int kPlotMargins = 530;  // label column plus the gap right of the plot
constexpr int kLineUnits = 100;    // one scroll-bar arrow step: 10 mm

// a * b / c rounded half away from zero, in 64 bits: the integer mapping of a device context.
int MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return 0;
    const std::int64_t p = a * b;
    const std::int64_t q = p >= 0 ? (p + c / 2) / c : -((-p + c / 2) / c);
    return static_cast<int>(std::clamp<std::int64_t>(q, INT32_MIN, INT32_MAX));
}

// What the window shows where no row is drawn.
const QColor kBackground(255, 255, 255);

}  // namespace

COndalisView::COndalisView(COndalisDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("OndalisView"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    // The repaint covers every pixel, so nothing is erased first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_curZoom = CIcons::ZoomCursor();
    m_curCursorLine = CIcons::CursorLineCursor();
    m_curArrow = QCursor(Qt::ArrowCursor);
    if (m_pDocument)
        m_pDocument->AddView(this);
    if (m_pDocument)
        connect(m_pDocument, &COndalisDoc::viewsUpdate, this, [this](QObject* sender) {
            if (sender != this) {
                m_bPaintFailed = false;
                UpdateBars();
                viewport()->update();
            }
        });
}

COndalisView::~COndalisView()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CComtradeAssay& COndalisView::Record() const
{
    return m_pDocument->Record();
}

bool COndalisView::HasGroups() const
{
    return m_pDocument && !m_pDocument->Record().Groups().IsEmpty();
}

int COndalisView::Dpi() const
{
    const int dpi = viewport()->logicalDpiX();
    return dpi > 0 ? dpi : 96;
}

int COndalisView::LogicalToDeviceX(int units) const { return MulDiv(units, Dpi(), kUnitsPerInch); }
int COndalisView::DeviceToLogicalX(int px) const { return MulDiv(px, kUnitsPerInch, Dpi()); }

int COndalisView::LogicalToDeviceY(int units) const
{
    const int dpi = viewport()->logicalDpiY() > 0 ? viewport()->logicalDpiY() : 96;
    return MulDiv(units, dpi, kUnitsPerInch);
}

int COndalisView::DeviceToLogicalY(int px) const
{
    const int dpi = viewport()->logicalDpiY() > 0 ? viewport()->logicalDpiY() : 96;
    return MulDiv(px, kUnitsPerInch, dpi);
}

int COndalisView::ClientWidth() const { return DeviceToLogicalX(viewport()->width()); }
int COndalisView::ClientHeight() const { return DeviceToLogicalY(viewport()->height()); }

CPoint COndalisView::GetScrollPosition() const
{
    return {DeviceToLogicalX(horizontalScrollBar()->value()), -DeviceToLogicalY(verticalScrollBar()->value())};
}

void COndalisView::SetScrollSizes(int totalWidth, int totalHeight)
{
    m_nScrollWidth = std::max(0, totalWidth);
    m_nScrollHeight = std::max(0, totalHeight);
    UpdateBars();
}

void COndalisView::UpdateBars()
{
    const QSize client = viewport()->size();
    const int widthPx = LogicalToDeviceX(m_nScrollWidth);
    const int heightPx = LogicalToDeviceY(m_nScrollHeight);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, std::max(0, widthPx - client.width()));
    h->setPageStep(std::max(1, client.width()));
    h->setSingleStep(std::max(1, LogicalToDeviceX(kLineUnits)));
    v->setRange(0, std::max(0, heightPx - client.height()));
    v->setPageStep(std::max(1, client.height()));
    v->setSingleStep(std::max(1, LogicalToDeviceY(kLineUnits)));
}

void COndalisView::OnInitialUpdate()
{
    m_bInitialUpdateDone = true;
    if (!m_pDocument)
        return;
    CComtradeAssay& record = Record();
    const int client = ClientWidth();
    record.CalcDefaultExtent(client, 0);
    SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
    record.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, true);
    record.ResetCursors();
    viewport()->update();
}

void COndalisView::Relayout(int mode, bool vertical)
{
    if (!m_pDocument)
        return;
    CComtradeAssay& record = Record();
    const int client = ClientWidth();
    if (mode != 0) {
        record.CalcDefaultExtent(client, mode);
        record.ResetLayout(client, mode);
    } else {
        record.CalcExtent(client, m_settings.m_nZoom, vertical);
        record.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, vertical);
    }
    SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
    Repaint();
}

void COndalisView::Repaint()
{
    m_bPaintFailed = false;
    viewport()->update();
}

void COndalisView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateBars();
    // Until the initial update the rows have no layout to follow the window.
    if (!m_bInitialUpdateDone || !HasGroups())
        return;
    CComtradeAssay& record = Record();
    const int client = ClientWidth();
    if (record.CalcExtent(client, m_settings.m_nZoom, true)) {
        record.ResizeWidth(client, record.m_nTotalWidth, record.m_nTotalHeight);
        SetScrollSizes(record.m_nTotalWidth, record.m_nTotalHeight);
    }
    viewport()->update();
}

void COndalisView::paintEvent(QPaintEvent* event)
{
    QPainter target(viewport());
    CBufferDC buffer(target, m_imgBuffer, event->rect());
    buffer.Clear(kBackground);
    if (!m_pDocument || !m_bInitialUpdateDone || m_bPaintFailed)
        return;
    CDC& dc = buffer.DC();
    // As a scrolling view prepares its device context: the document origin moves with the scroll bars.
    dc.SetViewportOrg(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const CPoint scroll = GetScrollPosition();
    try {
        CViewPainter::Paint(m_pDocument->Graph(), m_settings, dc, ClientWidth(), scroll.x, scroll.y);
    } catch (...) {
        // Reported once by the application; repeating the same failure on every repaint helps nobody.
        m_bPaintFailed = true;
        throw;
    }
}

void COndalisView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    viewport()->update();
}

void COndalisView::wheelEvent(QWheelEvent* event)
{
    viewport()->update();
    QAbstractScrollArea::wheelEvent(event);
}

void COndalisView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    if (m_bZoomMode && HasGroups()) {
        if (event->button() == Qt::LeftButton)
            ZoomIn(event->position().toPoint());
        else if (event->button() == Qt::RightButton)
            ZoomOut(event->position().toPoint());
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void COndalisView::mouseReleaseEvent(QMouseEvent* event)
{
    m_nDownFlags = 0;
    m_nDragState = 0;
    m_bDragLineShown = true;
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void COndalisView::keyPressEvent(QKeyEvent* event)
{
    if (m_bZoomMode && event->key() == Qt::Key_Escape) {
        SetZoomMode(false);
        event->accept();
        emit commandStateChanged();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void COndalisView::SetZoomMode(bool on)
{
    m_bZoomMode = on;
    m_nPointerMode = on ? 4 : 0;
    ApplyPointerShape();
}

void COndalisView::ApplyPointerShape()
{
    switch (m_nPointerMode) {
    case 4:
        viewport()->setCursor(m_curZoom);
        break;
    case 5:
        viewport()->setCursor(m_curCursorLine);
        break;
    default:
        viewport()->setCursor(m_curArrow);
        break;
    }
}

double COndalisView::PointToFraction(const QPoint& pointPx) const
{
    const int sx = GetScrollPosition().x;
    const int x = DeviceToLogicalX(pointPx.x());
    const double width = static_cast<double>(ClientWidth() - kPlotMargins) * m_settings.m_nZoom;
    if (width == 0.0)
        return 0.0;
    return (static_cast<double>(sx) + x - kLabelWidth) / width;
}

bool COndalisView::SaveCursorFractions(double& q1, double& q2) const
{
    if (!m_pDocument)
        return false;
    for (const CObjGroup* group : Record().Groups()) {
        if (group->m_nKind == kKindTrigger || group->m_lstObjects.IsEmpty())
            continue;
        const CObj* object = group->m_lstObjects.GetHead();
        const CRect plot = object->GetPlotRect();
        const double w = plot.right - plot.left;
        if (w == 0.0)
            return false;
        q1 = (object->GetCursor1X() - plot.left) / w;
        q2 = (object->GetCursor2X() - plot.left) / w;
        return true;
    }
    return false;
}

void COndalisView::RestoreCursors(double f, double q1, double q2)
{
    const int client = ClientWidth();
    const std::int64_t width = static_cast<std::int64_t>(m_settings.m_nZoom) * (client - kPlotMargins);
    if (client < width + kPlotMargins) {
        // The clicked point comes to the middle of the visible plotting area.
        const std::int64_t x = static_cast<std::int64_t>(std::trunc(static_cast<double>(width) * f)) - (client - kPlotMargins) / 2;
        const int clamped = static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN / 2, INT32_MAX / 2));
        horizontalScrollBar()->setValue(LogicalToDeviceX(clamped));
    }
    for (CObjGroup* group : Record().Groups()) {
        if (group->m_nKind == kKindTrigger)
            continue;
        for (CObj* object : group->m_lstObjects) {
            const CRect plot = object->GetPlotRect();
            const double w = plot.right - plot.left;
            object->SetCursor1X(static_cast<int>(std::trunc(plot.left + w * q1)));
            object->SetCursor2X(static_cast<int>(std::trunc(plot.left + w * q2)));
            object->CalcCursorSample(1);
            object->CalcCursorSample(2);
        }
        // A shared diagram draws the group's own cursors; they follow the channels.
        const CRect plot = group->GetPlotRect();
        const double w = plot.right - plot.left;
        group->SetCursor1X(static_cast<int>(std::trunc(plot.left + w * q1)));
        group->SetCursor2X(static_cast<int>(std::trunc(plot.left + w * q2)));
    }
}

void COndalisView::ZoomIn(const QPoint& pointPx)
{
    const double f = PointToFraction(pointPx);
    int zoom = m_settings.m_nZoom;
    if (zoom == 1)
        zoom = 2;
    else if (zoom < 1025)
        zoom *= 2;
    m_settings.SetZoom(zoom);
    double q1 = 0.0;
    double q2 = 0.0;
    SaveCursorFractions(q1, q2);
    Relayout(0, false);
    RestoreCursors(f, q1, q2);
    emit commandStateChanged();
}

void COndalisView::ZoomOut(const QPoint& pointPx)
{
    const double f = PointToFraction(pointPx);
    if (m_settings.m_nZoom <= 1)
        return;
    m_settings.SetZoom(m_settings.m_nZoom / 2);
    double q1 = 0.0;
    double q2 = 0.0;
    SaveCursorFractions(q1, q2);
    Relayout(0, false);
    RestoreCursors(f, q1, q2);
    emit commandStateChanged();
}

void COndalisView::OnPrimarySecondary(bool primary)
{
    CComtradeAssay& record = Record();
    record.SetShowPrimaryAll(primary);
    // Cursor 1 first, then cursor 2: a channel's cursor texts hold its last evaluation only.
    for (int cursor : {1, 2}) {
        for (CObjGroup* group : record.Groups()) {
            if (group->m_nKind == kKindDigital || group->m_nKind == kKindTrigger)
                continue;
            for (CObj* object : group->m_lstObjects)
                object->UpdateCursorValues(cursor);
        }
    }
    Repaint();
}

bool COndalisView::OnCommand(int id)
{
    if (!m_pDocument)
        return false;
    CComtradeAssay& record = Record();
    switch (id) {
    case cmd::kZoom:
        SetZoomMode(!m_bZoomMode);
        return true;
    case cmd::kOptimize: {
        // The cursors stay at their share of the plot, as after a zoom click; left at their old x
        // they would stand beyond the narrowed plot.
        double q1 = 0.0;
        double q2 = 0.0;
        const bool cursors = SaveCursorFractions(q1, q2);
        m_settings.SetZoom(1);
        Relayout(0, false);
        if (cursors)
            RestoreCursors(0.0, q1, q2);
        return true;
    }
    case cmd::kInstantaneous:
    case cmd::kRms:
        record.SetInstantaneousAll(id == cmd::kInstantaneous);
        m_settings.m_nValueMode = id;
        Repaint();
        m_pDocument->UpdateAllViews(this);
        return true;
    case cmd::kGroupMode:
        record.m_nGroupMode = record.m_nGroupMode == 1 ? 0 : 1;
        Relayout(2, true);
        m_pDocument->UpdateAllViews(this);
        return true;
    case cmd::kSampleAxis:
    case cmd::kTimeAxis:
        m_settings.m_nXAxisMode = id;
        Repaint();
        return true;
    case cmd::kPrimary:
    case cmd::kSecondary:
        m_settings.m_nScaleSide = id;
        OnPrimarySecondary(id == cmd::kPrimary);
        m_pDocument->UpdateAllViews(this);
        return true;
    default:
        return false;
    }
}

bool COndalisView::OnUpdateCommand(int id, CCmdUI& ui) const
{
    if (!m_pDocument)
        return false;
    switch (id) {
    case cmd::kZoom:
        ui.SetCheck(m_bZoomMode);
        return true;
    case cmd::kOptimize:
        ui.Enable();
        return true;
    case cmd::kInstantaneous:
    case cmd::kRms:
        ui.SetCheck(m_settings.m_nValueMode == id);
        return true;
    case cmd::kGroupMode:
        ui.SetCheck(Record().m_nGroupMode == 1);
        return true;
    case cmd::kSampleAxis:
    case cmd::kTimeAxis:
        ui.SetCheck(m_settings.m_nXAxisMode == id);
        return true;
    case cmd::kPrimary:
    case cmd::kSecondary:
        ui.SetCheck(m_settings.m_nScaleSide == id);
        return true;
    default:
        return false;
    }
}
