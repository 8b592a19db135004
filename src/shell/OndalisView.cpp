/*
 * Shows a record's diagram rows in a scrolling Qt widget and hands input, timers and commands to a
 * controller, which calls back through the private CViewHost base to scroll, repaint and refresh
 * panes. Painting has two layers: a cached picture of rows and traces, redrawn once it is invalid
 * or no longer fits the viewport, and the cursors, composed over it in paintEvent. Scroll bars
 * count device pixels while the controller counts logical units with y upward, so values are
 * converted and y is negated in between. Rows and cursors are not painted until OnInitialUpdate
 * has run.
 */
#include "shell/OndalisView.h"

#include "model/AnalogObj.h"
#include "record/RecordTrimmer.h"
#include "platform/UnitMapping.h"
#include "platform/qt/QtDC.h"
#include "shell/ChildFrame.h"
#include "shell/CmdUI.h"
#include "shell/CommandTable.h"
#include "shell/DlgChProperty.h"
#include "shell/Icons.h"
#include "shell/OndalisDoc.h"
#include "shell/ReportExport.h"
#include "shell/ViewExport.h"
#include "shell/ViewPrinter.h"
#include "view/RowFinder.h"

#include <QFile>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr int kLineUnits = 100;  // one scroll-bar arrow step: 10 mm
constexpr int kDefaultDpi = 96;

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
    // Hovering over a cursor line changes the pointer.
    viewport()->setMouseTracking(true);
    m_curZoom = CIcons::ZoomCursor();
    m_curCursorLine = CIcons::CursorLineCursor();
    m_curArrow = QCursor(Qt::ArrowCursor);
    // Without a document the controller and the dialog stay null, which is why the other methods
    // test for them before use.
    if (!m_pDocument)
        return;
    // CViewHost is a private base, so the conversion has to happen here inside the class;
    // make_unique could not do it from a plain *this.
    CViewHost& host = *this;
    m_pController = std::make_unique<CViewController>(m_pDocument->Graph(), host);
    // One dialog for the view's lifetime: it keeps its name and height between runs.
    m_pDlgChProperty = std::make_unique<CDlgChProperty>();
    m_pDocument->AddView(this);
    // Passing this as the context object ends the connections with the view, so a late result from
    // the document cannot reach a destroyed widget.
    connect(m_pDocument, &COndalisDoc::rmsBlocksReady, this, [this] { InvalidatePicture(); });
    connect(m_pDocument, &COndalisDoc::cursorValuesReady, this, [this](int cursor) { RefreshPanesForCursor(cursor); });
    // The view that sent the update is skipped, having already changed itself. For the others the
    // bars are brought up to date before the controller reacts.
    connect(m_pDocument, &COndalisDoc::viewsUpdate, this, [this](QObject* sender) {
        if (sender != this && m_pController) {
            UpdateBars();
            m_pController->OnDocumentChanged();
        }
    });
}

COndalisView::~COndalisView()
{
    // m_pDocument is a QPointer, so it reads null if the document was destroyed first and there is
    // nothing left to unregister from.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

const CViewSettings& COndalisView::Settings() const
{
    // The result is a reference, so the defaults used without a controller need storage that
    // outlives the call.
    static const CViewSettings kDefaults;
    return m_pController ? m_pController->Settings() : kDefaults;
}

bool COndalisView::IsZoomMode() const
{
    return m_pController && m_pController->IsZoomMode();
}

EPointerMode COndalisView::GetPointerMode() const
{
    return m_pController ? m_pController->GetPointerMode() : EPointerMode::Arrow;
}

int COndalisView::DpiX() const
{
    const int dpi = viewport()->logicalDpiX();
    // A resolution of zero or less would make the unit conversions meaningless, so 96 dpi is used
    // instead.
    return dpi > 0 ? dpi : kDefaultDpi;
}

int COndalisView::DpiY() const
{
    const int dpi = viewport()->logicalDpiY();
    return dpi > 0 ? dpi : kDefaultDpi;
}

int COndalisView::LogicalToDeviceX(int units) const { return CUnitMapping::ToDevice(units, DpiX()); }
int COndalisView::LogicalToDeviceY(int units) const { return CUnitMapping::ToDevice(units, DpiY()); }
int COndalisView::DeviceToLogicalX(int px) const { return CUnitMapping::ToLogical(px, DpiX()); }
int COndalisView::DeviceToLogicalY(int px) const { return CUnitMapping::ToLogical(px, DpiY()); }

int COndalisView::ClientWidth() const { return DeviceToLogicalX(viewport()->width()); }
int COndalisView::ClientHeight() const { return DeviceToLogicalY(viewport()->height()); }

CPoint COndalisView::GetScrollPosition() const
{
    // The bars hold pixels growing downward, logical y grows upward. At 96 dpi an inch is 254
    // units, so a vertical bar value of 96 gives y = -254.
    return {DeviceToLogicalX(horizontalScrollBar()->value()), -DeviceToLogicalY(verticalScrollBar()->value())};
}

void COndalisView::SetScrollSizes(int totalWidth, int totalHeight)
{
    // Negative sizes count as 0. The sizes are kept in logical units, so UpdateBars can work out
    // the pixel ranges again after a resize.
    m_nScrollWidth = std::max(0, totalWidth);
    m_nScrollHeight = std::max(0, totalHeight);
    UpdateBars();
}

void COndalisView::ScrollToX(int x)
{
    // The scroll bar keeps the position inside its range.
    horizontalScrollBar()->setValue(LogicalToDeviceX(x));
}

// The inverse of GetScrollPosition: y is zero or negative when scrolled down, so y = -254 puts the
// vertical bar at 96 at 96 dpi. A bar that changes calls scrollContentsBy by itself, so a move in
// both directions brings two calls.
void COndalisView::ScrollTo(int x, int y)
{
    horizontalScrollBar()->setValue(LogicalToDeviceX(x));
    verticalScrollBar()->setValue(LogicalToDeviceY(-y));
}

void COndalisView::SetTimer(int id, int ms)
{
    // Setting an id that is already running restarts it. Without this the old Qt timer would go on
    // firing with no map entry left to stop it by.
    KillTimer(id);
    m_mapTimers[id] = startTimer(ms, Qt::PreciseTimer);
}

void COndalisView::KillTimer(int id)
{
    const auto it = m_mapTimers.find(id);
    if (it == m_mapTimers.end())
        return;
    killTimer(it->second);
    m_mapTimers.erase(it);
}

void COndalisView::timerEvent(QTimerEvent* event)
{
    // Qt reports its own timer id, so the map is searched by value to find the controller's id.
    // Ids that are not in the map belong to the base class.
    for (const auto& [id, qtId] : m_mapTimers) {
        if (qtId == event->timerId()) {
            if (m_pController)
                m_pController->OnTimer(id);
            // Leave at once after the call: the controller can set or kill timers through the host
            // interface, which changes the map this loop is walking.
            return;
        }
    }
    QAbstractScrollArea::timerEvent(event);
}

// Climbs the parent chain to the nearest child frame. The result is null when the view is not
// inside one, so callers test it.
CChildFrame* COndalisView::Frame() const
{
    for (QWidget* w = parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    return nullptr;
}

void COndalisView::RefreshPanesForCursor(int cursor)
{
    if (CChildFrame* frame = Frame())
        frame->RefreshPanesForCursor(cursor);
    // Sent with or without a frame, so listeners outside the frame hear of the move too.
    emit cursorsMoved();
}

void COndalisView::RefreshValueColumns(int cursor)
{
    if (CChildFrame* frame = Frame())
        frame->RefreshValueColumns(cursor);
    emit cursorsMoved();
}

bool COndalisView::AnalyseCursorLater(int cursor)
{
    return m_pDocument && m_pDocument->AnalyseCursorLater(cursor);
}

bool COndalisView::StopCursorAnalysis(int cursor)
{
    return m_pDocument && m_pDocument->StopCursorAnalysis(cursor);
}

// Asks for a full redraw of rows and traces at the next paint. This is also where m_bPaintFailed
// is cleared: after a paint that threw, the rows stay blank until a call comes through here, and
// invalidating m_picture alone does not bring them back.
void COndalisView::InvalidatePicture()
{
    m_bPaintFailed = false;
    m_picture.Invalidate();
    viewport()->update();
}

// Leaves m_picture valid, so the next paintEvent just composes the cursors over the cached rows.
// Use it for cursor moves; a change to rows or traces needs InvalidatePicture.
void COndalisView::InvalidateOverlay()
{
    viewport()->update();
}

void COndalisView::UpdateBars()
{
    const QSize client = viewport()->size();
    const int widthPx = LogicalToDeviceX(m_nScrollWidth);
    const int heightPx = LogicalToDeviceY(m_nScrollHeight);
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // The range is what does not fit: a 1000 px document in an 800 px viewport scrolls from 0 to
    // 200, and one that fits gets 0 to 0, which hides the bar under the as-needed policy.
    // Shrinking the range can move the bar's value and so lead to scrollContentsBy.
    h->setRange(0, std::max(0, widthPx - client.width()));
    h->setPageStep(std::max(1, client.width()));
    // At 96 dpi 100 units come to about 38 px. The lower limit of 1 keeps the arrows working if
    // the conversion gives 0.
    h->setSingleStep(std::max(1, LogicalToDeviceX(kLineUnits)));
    v->setRange(0, std::max(0, heightPx - client.height()));
    v->setPageStep(std::max(1, client.height()));
    v->setSingleStep(std::max(1, LogicalToDeviceY(kLineUnits)));
}

void COndalisView::OnInitialUpdate()
{
    if (m_pController)
        m_pController->OnInitialUpdate();
    // The cursors have their first places now.
    emit cursorsMoved();
}

void COndalisView::Relayout(int mode, bool vertical)
{
    if (m_pController)
        m_pController->Relayout(mode, vertical);
}

void COndalisView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bars get their ranges for the new viewport size first, so the controller's OnResize
    // starts from a scroll position that is valid for it.
    UpdateBars();
    m_picture.Invalidate();
    if (m_pController)
        m_pController->OnResize();
    viewport()->update();
}

// Takes the bars' pixel values directly rather than GetScrollPosition, so no conversion to logical
// units and back can round the origin. Both the picture and the cursors are prepared here, which
// keeps the two layers aligned.
void COndalisView::PrepareDC(CDC& dc) const
{
    // As a scrolling view prepares its device context: the document origin moves with the scroll bars.
    dc.SetViewportOrg(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

void COndalisView::RedrawPicture()
{
    ++m_nPictureRedraws;
    // Decided once, before painting, so the budget step, the painting and the block requests below
    // agree on whether this picture has content.
    const bool draw = m_pController && m_pController->IsInitialUpdateDone() && !m_bPaintFailed;
    // The blocks earlier pictures drew may make room for this one's.
    if (draw)
        m_pDocument->Record().RmsBlockBudget().NextPicture();
    // Redraw runs even when there is nothing to draw, because paintEvent needs a frame of the
    // right size to copy from.
    m_picture.Redraw(viewport()->size(), DpiX(), DpiY(), [&](CDC& dc) {
        if (!draw)
            return;
        PrepareDC(dc);
        try {
            m_pController->PaintPicture(dc);
        } catch (...) {
            // Reported once by the application; repeating the same failure on every repaint helps nobody.
            m_bPaintFailed = true;
            // Rethrown so that the failure still reaches the application's handler; the flag set
            // above stops the next paint from trying again.
            throw;
        }
    });
    // The blocks this picture read count as drawn; those it missed are computed in the background, and
    // it is redrawn when they are in.
    if (draw) {
        m_pController->MarkDrawnRmsBlocks();
        // Closes a loop: when the requested blocks are ready the document emits rmsBlocksReady,
        // which the constructor ties to InvalidatePicture, and the following paint comes back here
        // to read them.
        m_pDocument->RequestRmsBlocks(m_pController->TakeRmsRequests());
    }
}

void COndalisView::paintEvent(QPaintEvent* event)
{
    // The size is raised to at least 1 by 1, so a viewport collapsed to 0 px is checked as 1 px.
    if (!m_picture.IsValidFor(viewport()->size().expandedTo(QSize(1, 1))))
        RedrawPicture();
    // Read after the redraw above, because that may have set m_bPaintFailed; cursors are not drawn
    // over a picture that failed.
    const bool cursors = m_pController && m_pController->IsInitialUpdateDone() && !m_bPaintFailed;
    m_picture.Compose(event->rect(), [&](CDC& dc) {
        if (!cursors)
            return;
        PrepareDC(dc);
        m_pController->PaintCursors(dc);
    });
    QPainter target(viewport());
    // Clipped to the frame, so the copy does not read outside the image if the exposed area
    // reaches past it.
    const QRect r = event->rect().intersected(m_picture.Frame().rect());
    target.drawImage(r.topLeft(), m_picture.Frame(), r);
}

void COndalisView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // No pixels are shifted here. The controller decides what a scroll means for the picture;
    // without one, the picture is simply marked for redrawing.
    if (m_pController)
        m_pController->OnScroll();
    else
        InvalidatePicture();
}

void COndalisView::wheelEvent(QWheelEvent* event)
{
    viewport()->update();
    // The base class turns the wheel into scroll bar movement, which comes back through
    // scrollContentsBy.
    QAbstractScrollArea::wheelEvent(event);
}

int COndalisView::KeyFlags(const QMouseEvent& event)
{
    int flags = 0;
    // Tests buttons(), the buttons held at the time of the event. On a release Qt has already
    // dropped the released button, so OnLeftButtonUp gets no kMouseLeft for it.
    if (event.buttons() & Qt::LeftButton)
        flags |= CGraphObj::kMouseLeft;
    if (event.buttons() & Qt::RightButton)
        flags |= CGraphObj::kMouseRight;
    if (event.modifiers() & Qt::ShiftModifier)
        flags |= CGraphObj::kMouseShift;
    if (event.modifiers() & Qt::ControlModifier)
        flags |= CGraphObj::kMouseControl;
    return flags;
}

CPoint COndalisView::LogicalPoint(const QMouseEvent& event) const
{
    const QPoint px = event.position().toPoint();
    // The point is relative to the viewport's top left and does not include the scroll position; y
    // is negated, so points below the top edge have negative y.
    return {DeviceToLogicalX(px.x()), -DeviceToLogicalY(px.y())};
}

// Needs a controller; both callers check for one first.
void COndalisView::PressAt(const QMouseEvent& event)
{
    const CPoint at = LogicalPoint(event);
    // Read before the click is passed on, so a click that ends zoom mode still sends
    // commandStateChanged.
    const bool zoom = IsZoomMode();
    if (event.button() == Qt::LeftButton)
        m_pController->OnLeftButtonDown(KeyFlags(event), at.x, at.y);
    else if (event.button() == Qt::RightButton)
        m_pController->OnRightButtonDown(at.x);
    if (zoom)
        emit commandStateChanged();
}

void COndalisView::mousePressEvent(QMouseEvent* event)
{
    // The middle button is accepted and goes no further, neither to the controller nor to the base
    // class.
    if (event->button() == Qt::MiddleButton || !m_pController) {
        event->accept();
        return;
    }
    PressAt(*event);
    QAbstractScrollArea::mousePressEvent(event);
}

void COndalisView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (!m_pController || event->button() == Qt::MiddleButton) {
        event->accept();
        return;
    }
    // In zoom mode every press counts, however quick; otherwise a double click edits the selected row.
    if (IsZoomMode()) {
        PressAt(*event);
    } else if (event->button() == Qt::LeftButton && m_pController->CanEditSelectedRow()) {
        OpenChannelDialog();
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void COndalisView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_pController && event->button() == Qt::LeftButton) {
        const CPoint at = LogicalPoint(*event);
        m_pController->OnLeftButtonUp(KeyFlags(*event), at.x, at.y);
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void COndalisView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pController) {
        const CPoint at = LogicalPoint(*event);
        m_pController->OnMouseMove(KeyFlags(*event), at.x, at.y);
        // Moves arrive in great numbers, so the shape is set again just when the mode differs from
        // the one last shown.
        if (m_pController->GetPointerMode() != m_nShownPointer)
            ApplyPointerShape();
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void COndalisView::OpenChannelDialog()
{
    if (!m_pDocument || !m_pDlgChProperty)
        return;
    // The callback re-stacks the rows with their heights kept (mode 0) before the panes are
    // rebuilt.
    m_pDlgChProperty->Run(m_pDocument->Record(), [this] {
        Relayout(0, true);
        // The panes show the names and colours the dialog gave.
        if (CChildFrame* frame = Frame())
            frame->RebuildPanes();
    });
}

void COndalisView::ShowRow(CObjectEx& row)
{
    if (!m_pDocument || !m_pController)
        return;
    CRowFinder::SelectOnly(m_pDocument->Record(), row);
    const CPoint scroll = GetScrollPosition();
    const int y = CRowFinder::ScrollYToShow(row, scroll.y, ClientHeight());
    // The horizontal position is kept, and a row that needs no vertical move causes no scrolling.
    // The picture is invalidated below in either case, since the selection has changed even when
    // the position has not.
    if (y != scroll.y)
        ScrollTo(scroll.x, y);
    // The selection colours the label column and the margin strip.
    InvalidatePicture();
}

bool COndalisView::FindRow(const QString& text)
{
    // An empty text is contained in every name and would match whatever row came next, so it
    // counts as not found.
    if (!m_pDocument || text.isEmpty())
        return false;
    CObjectEx* row = CRowFinder::NextRow(m_pDocument->Record(), [&text](const std::string& name) {
        return QString::fromStdString(name).contains(text, Qt::CaseInsensitive);
    });
    if (row == nullptr)
        return false;
    ShowRow(*row);
    return true;
}

void COndalisView::keyPressEvent(QKeyEvent* event)
{
    // Tested before the zoom mode keys, so copying works in zoom mode too. Without a controller
    // the key goes to the base class.
    if (event->matches(QKeySequence::Copy) && m_pController) {
        CViewExport::CopyCursorTable(*this);
        event->accept();
        return;
    }
    if (IsZoomMode() && event->key() == Qt::Key_Escape) {
        SetZoomMode(false);
        event->accept();
        emit commandStateChanged();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void COndalisView::SetZoomMode(bool on)
{
    if (!m_pController)
        return;
    m_pController->SetZoomMode(on);
    ApplyPointerShape();
}

void COndalisView::ApplyPointerShape()
{
    // Recording the mode here is what lets mouseMoveEvent skip moves that do not change it.
    m_nShownPointer = GetPointerMode();
    switch (m_nShownPointer) {
    case EPointerMode::Zoom:
        viewport()->setCursor(m_curZoom);
        break;
    case EPointerMode::CursorLine:
        viewport()->setCursor(m_curCursorLine);
        break;
    case EPointerMode::Arrow:
        viewport()->setCursor(m_curArrow);
        break;
    }
}

double COndalisView::PointToFraction(const QPoint& pointPx) const
{
    // A window point becomes a logical x before the controller relates it to the plotting width;
    // without a controller the answer is 0.
    return m_pController ? m_pController->PointToFraction(DeviceToLogicalX(pointPx.x())) : 0.0;
}

void COndalisView::ZoomIn(const QPoint& pointPx)
{
    if (!m_pController)
        return;
    m_pController->ZoomIn(DeviceToLogicalX(pointPx.x()));
    emit commandStateChanged();
}

void COndalisView::ZoomOut(const QPoint& pointPx)
{
    if (!m_pController)
        return;
    m_pController->ZoomOut(DeviceToLogicalX(pointPx.x()));
    emit commandStateChanged();
}

// False means the id is not one of this view's, or that there is no document or controller. True
// means it was handled, not that it succeeded.
bool COndalisView::OnCommand(int id)
{
    if (!m_pDocument || !m_pController)
        return false;
    CViewController& view = *m_pController;
    switch (id) {
    case cmd::kZoom:
        SetZoomMode(!view.IsZoomMode());
        return true;
    case cmd::kOptimize:
        view.Optimize();
        return true;
    case cmd::kInstantaneous:
    case cmd::kRms:
        view.SetValueMode(id == cmd::kInstantaneous ? EValueMode::Instantaneous : EValueMode::Rms);
        // The view passes itself as the sender; the viewsUpdate handler set up in the constructor
        // skips that view, so the other views are the ones that react.
        m_pDocument->UpdateAllViews(this);
        return true;
    case cmd::kGroupMode:
        view.ToggleGroupMode();
        m_pDocument->UpdateAllViews(this);
        return true;
    case cmd::kSampleAxis:
    case cmd::kTimeAxis:
        view.SetXAxisMode(id == cmd::kSampleAxis ? EXAxisMode::SampleNumber : EXAxisMode::Time);
        return true;
    case cmd::kPrimary:
    case cmd::kSecondary:
        view.SetScaleSide(id == cmd::kPrimary ? EScaleSide::Primary : EScaleSide::Secondary);
        m_pDocument->UpdateAllViews(this);
        return true;
    case cmd::kCursorPrevSample:
    case cmd::kCursorNextSample:
        view.MoveCursorBySamples(id == cmd::kCursorNextSample ? 1 : -1);
        return true;
    case cmd::kCursorPrevCycle:
    case cmd::kCursorNextCycle:
        // A cycle step is a sample step of one cycle's length: with 20 samples per cycle, next
        // moves the cursor by +20 and previous by -20.
        view.MoveCursorBySamples(id == cmd::kCursorNextCycle ? view.SamplesPerCycle() : -view.SamplesPerCycle());
        return true;
    case cmd::kExportPicture:
        CViewExport::ExportPicture(*this);
        return true;
    case cmd::kExportSamples:
        CViewExport::ExportSamples(*this);
        return true;
    case cmd::kSaveRangeAs:
        SaveRangeAs();
        return true;
    case cmd::kFilePrint:
        CViewPrinter::PrintWithDialog(*this);
        return true;
    case cmd::kFilePrintPreview:
        CViewPrinter::PrintPreview(*this);
        return true;
    case cmd::kGoToInception:
    case cmd::kGoToClearing:
        // The result is dropped on purpose: when there is no such instant GoToFault puts the
        // reason on the status bar, and the command still counts as handled.
        GoToFault(id == cmd::kGoToClearing);
        return true;
    case cmd::kFaultReport:
        CReportExport::FaultReport(this, *m_pDocument);
        return true;
    default:
        return false;
    }
}

// Must cover the same ids as OnCommand, so a command added there needs a case here as well.
bool COndalisView::OnUpdateCommand(int id, CCmdUI& ui) const
{
    if (!m_pDocument || !m_pController)
        return false;
    const CViewSettings& settings = m_pController->Settings();
    switch (id) {
    case cmd::kZoom:
        ui.SetCheck(m_pController->IsZoomMode());
        return true;
    case cmd::kOptimize:
        ui.Enable();
        return true;
    case cmd::kInstantaneous:
    case cmd::kRms:
        // One comparison serves both of the pair. With RMS on, kRms gives true == true and is
        // checked, while kInstantaneous gives true == false and is not; with RMS off the two swap.
        // The axis and scale side pairs work the same way.
        ui.SetCheck(settings.IsRms() == (id == cmd::kRms));
        return true;
    case cmd::kGroupMode:
        // Group mode is read from the record, not from this view's settings, so views of the same
        // document show the same check mark.
        ui.SetCheck(m_pDocument->Record().m_nGroupMode == 1);
        return true;
    case cmd::kSampleAxis:
    case cmd::kTimeAxis:
        ui.SetCheck(settings.IsSampleAxis() == (id == cmd::kSampleAxis));
        return true;
    case cmd::kPrimary:
    case cmd::kSecondary:
        ui.SetCheck(settings.IsPrimary() == (id == cmd::kPrimary));
        return true;
    case cmd::kCursorPrevSample:
    case cmd::kCursorNextSample:
    case cmd::kCursorPrevCycle:
    case cmd::kCursorNextCycle:
        ui.Enable(m_pController->HasGroups());
        return true;
    case cmd::kExportPicture:
    case cmd::kExportSamples:
        ui.Enable(m_pController->IsInitialUpdateDone() && m_pController->HasGroups());
        return true;
    case cmd::kSaveRangeAs:
        ui.Enable(m_pDocument->Record().Timeline().GetCount() > 0);
        return true;
    case cmd::kFilePrint:
    case cmd::kFilePrintPreview:
        ui.Enable();
        return true;
    case cmd::kGoToInception:
    case cmd::kGoToClearing:
    case cmd::kFaultReport:
        ui.Enable(m_pController->IsInitialUpdateDone() && m_pController->HasGroups());
        return true;
    default:
        return false;
    }
}

namespace {

// The position of the record at a cursor's sample number, looked up as the panes do; a number that names no
// record is taken as a position.
int CursorPosition(const CComtradeAssay& record, int cursor)
{
    const std::vector<CAnalogObj*> channels = record.AnalogChannels();
    // The first analog channel's cursor stands for the whole record. A record without analog
    // channels looks up sample number 0.
    return record.Timeline().PositionOf(channels.empty() ? 0 : channels.front()->GetCursorSample(cursor));
}

}  // namespace

// Asks for a target, checks that it may be written, then writes the range between the cursors. It
// uses m_pDocument unchecked, so callers must make sure there is a document, as OnCommand does.
void COndalisView::SaveRangeAs()
{
    const CComtradeAssay& record = m_pDocument->Record();
    const CViewExport::RangeChoice choice = CViewExport::s_fnAskRange
                                                ? CViewExport::s_fnAskRange(this, record.m_nFileType == 2)
                                                : CViewExport::RangeChoice{};
    // An empty path ends the command before any file is opened or checked.
    if (choice.path.isEmpty())
        return;
    const std::string base = QFile::encodeName(choice.path).toStdString();
    // Held until the function returns, because both the refusal check and the writing below take
    // it.
    const CWriteGuard open = m_pDocument->OpenRecordFiles();
    QStringList targets;
    // Collects the files to check with MayWrite. A name ending in ".hdr" is left out when the
    // record has no header text. The length test comes first because size() - 4 would wrap round
    // for a shorter name.
    for (const std::string& target : CRecordTrimmer::TargetFiles(base))
        if (target.size() < 4 || target.compare(target.size() - 4, 4, ".hdr") != 0 || !record.m_pHdrText.empty())
            targets.append(QFile::decodeName(QByteArray::fromStdString(target)));
    const QString title = QStringLiteral("Save Range As");
    // Nothing has been written up to here, so a refusal leaves the disk as it was.
    if (!CViewExport::MayWrite(this, title, CRecordTrimmer::Refusal(record, base, open), targets))
        return;
    const CRecordTrimmer::EType type = choice.binary ? CRecordTrimmer::EType::Binary : CRecordTrimmer::EType::Ascii;
    CRecordTrimmer trimmer;
    if (!trimmer.Write(record, CursorPosition(record, 1), CursorPosition(record, 2), base, type, open))
        QMessageBox::warning(
            this, title, QStringLiteral("The range was not saved: %1").arg(QString::fromStdString(trimmer.Error())));
}

void COndalisView::PutCursorAt(int cursor, int position)
{
    // Before the initial update the request is dropped without a message.
    if (m_pController && m_pController->IsInitialUpdateDone())
        m_pController->MoveCursorToSample(cursor, position);
}

bool COndalisView::GoToFault(bool clearing)
{
    if (!m_pDocument || !m_pController)
        return false;
    const CDisturbanceSummary::SResult& summary = m_pDocument->Summary();
    const std::optional<CDisturbanceSummary::SInstant>& at = clearing ? summary.clearing : summary.inception;
    if (!at) {
        // With no fault found, the no-fault text is given whichever instant was asked for;
        // otherwise the text is the one for a fault that was not cleared.
        const char* why = !summary.FaultFound() ? CDisturbanceSummary::kNoFault : CDisturbanceSummary::kNotCleared;
        // The message stays for 5 seconds. If the top-level window is not a QMainWindow there is
        // no status bar to use, and false is the sole sign of the failure.
        if (auto* main = qobject_cast<QMainWindow*>(window()))
            main->statusBar()->showMessage(QString::fromUtf8(why), 5000);
        return false;
    }
    // Cursor 1 marks the inception and cursor 2 the clearing, so running both commands leaves the
    // fault between the cursors, the range that SaveRangeAs writes.
    PutCursorAt(clearing ? 2 : 1, at->position);
    return true;
}
