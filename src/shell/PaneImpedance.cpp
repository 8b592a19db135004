/*
 * Shows a bay's impedance trace on a canvas whose events are handled by the pane's event filter.
 * Recompute measures a short span at once and a long one on a worker thread; either way the result
 * reaches Adopt on the pane's own thread. Changed marks the kept picture stale, and the next paint
 * redraws it unless a drag or a measurement is under way. The picture on screen and the exported
 * files share PaintDiagram. StopWorker must run before a new thread is started and before the pane
 * goes away.
 */
#include "shell/PaneImpedance.h"

#include "model/AnalogObj.h"
#include "platform/qt/QtDC.h"
#include "record/ComtradeAssay.h"
#include "render/RecordRenderer.h"
#include "shell/OndalisDoc.h"
#include "shell/ViewExport.h"

#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// With 254 logical units to the inch, one unit is a tenth of a millimetre.
constexpr int kMicronsPerInch = 254;

}  // namespace

CPaneImpedance::CPaneImpedance(COndalisDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    setObjectName(QStringLiteral("PaneImpedance"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 0);
    m_pBay = new QComboBox(this);
    m_pBay->setObjectName(QStringLiteral("ImpedanceBay"));
    m_pLoop = new QComboBox(this);
    m_pLoop->setObjectName(QStringLiteral("ImpedanceLoop"));
    for (int loop = 0; loop < CImpedanceTrace::kLoops; ++loop)
        m_pLoop->addItem(QString::fromUtf8(CPowerMeasurement::LoopName(loop)));
    m_pExport = new QPushButton(tr("Export Picture..."), this);
    m_pExport->setObjectName(QStringLiteral("ImpedanceExport"));
    bar->addWidget(m_pBay, 1);
    bar->addWidget(m_pLoop);
    bar->addWidget(m_pExport);
    layout->addLayout(bar);
    m_pCanvas = new QWidget(this);
    m_pCanvas->setObjectName(QStringLiteral("ImpedanceCanvas"));
    m_pCanvas->setMinimumSize(120, 120);
    // Without tracking, moves arrive only while a button is held, which is all a drag needs.
    m_pCanvas->setMouseTracking(false);
    // The canvas is a plain QWidget, so its painting, wheel and mouse input all go through
    // eventFilter.
    m_pCanvas->installEventFilter(this);
    layout->addWidget(m_pCanvas, 1);

    // Connected after the loop box is filled and the canvas made: the first item added to a box
    // emits currentIndexChanged, and these handlers reach the canvas.
    connect(m_pBay, &QComboBox::currentIndexChanged, this, [this] {
        m_bFitted = false;
        Recompute();
    });
    connect(m_pLoop, &QComboBox::currentIndexChanged, this, &CPaneImpedance::Changed);
    connect(m_pExport, &QPushButton::clicked, this, &CPaneImpedance::ExportPicture);
    if (document != nullptr)
        connect(document, &COndalisDoc::powerSystemChanged, this, [this] {
            FillBays();
            // Another power system gives another trace, so the view is fitted again instead of
            // keeping the old zoom.
            m_bFitted = false;
            Recompute();
        });
    FillBays();
    Recompute();
}

CPaneImpedance::~CPaneImpedance()
{
    // The worker uses this pane's members, and destroying a std::thread that is still joinable
    // terminates the program.
    StopWorker();
}

void CPaneImpedance::FillBays()
{
    // Clearing and refilling would emit currentIndexChanged and start needless measurements;
    // callers run Recompute once afterwards.
    const QSignalBlocker blocker(m_pBay);
    const int kept = m_pBay->currentIndex();
    m_pBay->clear();
    if (m_pDocument)
        for (const CBay& bay : m_pDocument->PowerSystem().m_arrBays)
            m_pBay->addItem(QString::fromStdString(bay.m_strName));
    // The choice is kept by position, not by name. With index 2 kept and only two bays left, it
    // falls back to 0; an empty box stays at -1.
    m_pBay->setCurrentIndex(kept >= 0 && kept < m_pBay->count() ? kept : 0);
}

int CPaneImpedance::ChosenLoop() const
{
    return m_pLoop->currentIndex();
}

CImpedanceTrace::SRequest CPaneImpedance::CurrentRequest() const
{
    CImpedanceTrace::SRequest request;
    request.bay = m_pBay->currentIndex();
    if (m_pDocument) {
        const std::vector<CAnalogObj*> channels = m_pDocument->Record().AnalogChannels();
        if (!channels.empty()) {
            // The cursor samples are read from the first analog channel; with no channels the
            // request keeps its default cursors.
            request.cursor1 = channels.front()->GetCursorSample(1);
            request.cursor2 = channels.front()->GetCursorSample(2);
        }
    }
    return request;
}

void CPaneImpedance::RefreshPowerSystem()
{
    Recompute();
}

void CPaneImpedance::StopWorker()
{
    // The flag must be cleared again after the join, or the next worker would see itself cancelled
    // at its start. Joining blocks this thread until Compute notices the flag or finishes.
    m_bCancel = true;
    if (m_worker.joinable())
        m_worker.join();
    m_bCancel = false;
    m_bComputing = false;
}

void CPaneImpedance::Recompute()
{
    if (!m_pDocument)
        return;
    const CImpedanceTrace::SRequest request = CurrentRequest();
    StopWorker();
    // A finished worker's result may still wait in the event queue when a new run starts. If run 4
    // has queued its result and run 5 begins, 4 no longer matches the counter and the late result
    // is dropped. Short spans count up too, so they also outdate it.
    const int generation = ++m_nGeneration;
    if (!CImpedanceTrace::IsLong(request)) {
        auto trace = std::make_unique<CImpedanceTrace>();
        trace->Compute(m_pDocument->Record(), m_pDocument->PowerSystem(), request);
        Adopt(std::move(trace));
        return;
    }
    // The record only changes on this thread, and never while the worker runs: it is stopped first.
    m_bComputing = true;
    const CComtradeAssay* record = &m_pDocument->Record();
    // The power system is captured by value, so the worker has its own copy; the record is only
    // pointed to.
    m_worker = std::thread([this, record, system = m_pDocument->PowerSystem(), request, generation] {
        auto trace = std::make_unique<CImpedanceTrace>();
        if (!trace->Compute(*record, system, request, &m_bCancel))
            return;
        // Queued to the pane's thread, since the trace, the diagram and the widgets are touched
        // only there. The shared_ptr keeps the lambda copyable, which a captured unique_ptr would
        // not.
        QMetaObject::invokeMethod(
            this,
            [this, generation, done = std::shared_ptr<CImpedanceTrace>(trace.release())]() mutable {
                if (generation != m_nGeneration)
                    return;
                // The worker has nothing left to do after posting, so this join is brief. It
                // leaves m_worker free for a later assignment, which would terminate the program
                // on a joinable thread.
                if (m_worker.joinable())
                    m_worker.join();
                // Cleared before Adopt, because PaintCanvas does not redraw while it is set.
                m_bComputing = false;
                Adopt(std::make_unique<CImpedanceTrace>(std::move(*done)));
            },
            Qt::QueuedConnection);
    });
}

void CPaneImpedance::Adopt(std::unique_ptr<CImpedanceTrace> trace)
{
    m_trace = std::move(*trace);
    SetArea();
    // Fitted once, so later cursor moves keep the user's zoom and pan. An empty trace does not
    // count, and the first one with content gets the fit.
    if (!m_bFitted && !m_trace.IsEmpty()) {
        m_diagram.Fit(m_trace);
        m_bFitted = true;
    }
    Changed();
    emit traceReady();
}

void CPaneImpedance::Changed()
{
    m_bDirty = true;
    // update() only schedules a paint, so several changes in a row can share one redraw.
    m_pCanvas->update();
}

int CPaneImpedance::ScreenDpi() const
{
    const int dpi = m_pCanvas->logicalDpiX();
    return dpi > 0 ? dpi : CRecordRenderer::kScreenDpi;
}

CPoint CPaneImpedance::ToLogical(QPointF px) const
{
    const double k = static_cast<double>(kMicronsPerInch) / ScreenDpi();
    // Logical y grows upwards while pixel y grows downwards. At 96 dpi, pixel (96, 96) becomes
    // (254, -254).
    return {static_cast<int>(std::lround(px.x() * k)), static_cast<int>(std::lround(-px.y() * k))};
}

void CPaneImpedance::SetArea()
{
    // The bottom right corner has a negative y: a 960 by 480 canvas at 96 dpi gives (2540, -1270).
    const CPoint corner = ToLogical(QPointF(m_pCanvas->width(), m_pCanvas->height()));
    m_diagram.SetArea({0, 0, corner.x, corner.y});
}

void CPaneImpedance::PaintDiagram(CDC& dc) const
{
    m_diagram.Paint(dc, m_trace, ChosenLoop());
}

void CPaneImpedance::RedrawPicture()
{
    const QSize size = m_pCanvas->size();
    // An empty canvas leaves the picture marked stale, so it is drawn once there is a size.
    if (size.isEmpty())
        return;
    m_picture = DiagramImage(size, ScreenDpi());
    m_bDirty = false;
}

QImage CPaneImpedance::DiagramImage(const QSize& size, int dpi) const
{
    QImage image(size, QImage::Format_RGB32);
    // QImage states its resolution per metre: 96 dpi becomes 3780.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The inner block destroys dc while its painter is still active.
        CQtDC dc(painter, false);
        PaintDiagram(dc);
    }
    painter.end();
    return image;
}

void CPaneImpedance::PaintCanvas()
{
    // A pan drag and a span being measured show the kept picture.
    if (m_bDirty && !m_bDragging && !m_bComputing)
        RedrawPicture();
    QPainter painter(m_pCanvas);
    painter.fillRect(m_pCanvas->rect(), Qt::white);
    // During a drag the kept picture is merely shifted; the diagram itself is panned on release.
    const QPoint shift = m_bDragging ? m_ptDragAt - m_ptDragFrom : QPoint();
    painter.drawImage(shift, m_picture);
}

bool CPaneImpedance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_pCanvas)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        PaintCanvas();
        return true;
    case QEvent::Resize:
        SetArea();
        if (!m_bFitted && !m_trace.IsEmpty()) {
            m_diagram.Fit(m_trace);
            m_bFitted = true;
        }
        Changed();
        // Not consumed, so the canvas still gets its own resize handling.
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A usual wheel notch is 120. Two notches give 1.25 squared, 1.5625; one notch back gives
        // 0.8, and finer devices give fractional steps.
        const double steps = wheel->angleDelta().y() / 120.0;
        if (steps != 0.0) {
            m_diagram.ZoomAt(ToLogical(wheel->position()), std::pow(kWheelZoom, steps));
            Changed();
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_bDragging = true;
        m_ptDragFrom = m_ptDragAt = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove:
        if (m_bDragging) {
            m_ptDragAt = static_cast<QMouseEvent*>(event)->position().toPoint();
            m_pCanvas->update();
        }
        return m_bDragging;
    case QEvent::MouseButtonRelease: {
        if (!m_bDragging)
            return false;
        m_ptDragAt = static_cast<QMouseEvent*>(event)->position().toPoint();
        // Cleared before Changed, so the repaint draws the panned diagram instead of shifting the
        // old picture.
        m_bDragging = false;
        const CPoint from = ToLogical(m_ptDragFrom);
        const CPoint to = ToLogical(m_ptDragAt);
        // Both ends are converted first, so the pan is in logical units with y already flipped.
        m_diagram.PanBy(to.x - from.x, to.y - from.y);
        Changed();
        return true;
    }
    case QEvent::MouseButtonDblClick:
        // Qt sends this event in place of the second press, so no drag starts and the release
        // after it is ignored.
        m_diagram.Fit(m_trace);
        Changed();
        return true;
    default:
        return false;
    }
}

bool CPaneImpedance::WritePicture(const QString& path, int dpi, QString& error) const
{
    if (m_pDocument) {
        // Checked before any drawing; a non-empty answer is the reason the path is refused, and
        // nothing is written.
        const std::string why = m_pDocument->OpenRecordFiles().Refusal(QFile::encodeName(path).toStdString());
        if (!why.empty()) {
            error = tr("Not written: cannot write %1: %2.").arg(path, QString::fromStdString(why));
            return false;
        }
    }
    const QSize client = m_pCanvas->size();
    const int screen = ScreenDpi();
    const auto paint = [this](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        CQtDC dc(painter, true);
        PaintDiagram(dc);
    };
    bool written = false;
    std::string why;
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        written = CRecordRenderer::PaintPdf(path, client.width(), client.height(), screen, paint, &why);
    } else if (path.endsWith(QStringLiteral(".svg"), Qt::CaseInsensitive)) {
        written = CRecordRenderer::PaintSvg(path, client.width(), client.height(), screen, paint, &why);
    } else {
        // Any other ending is written as PNG, and dpi matters only here. An 800 by 600 canvas at
        // 96 dpi exported at 300 becomes 2500 by 1875 pixels, the same physical size.
        const int d = dpi > 0 ? dpi : screen;
        const QSize size(static_cast<int>(std::lround(client.width() * static_cast<double>(d) / screen)),
                         static_cast<int>(std::lround(client.height() * static_cast<double>(d) / screen)));
        const QImage image = DiagramImage(size, d);
        written = CRecordRenderer::SavePng(image, path, &why);
    }
    if (!written)
        error = tr("Cannot write %1: %2.").arg(path, QString::fromStdString(why));
    return written;
}

void CPaneImpedance::ExportPicture()
{
    // With no asking function set, the choice is empty and the export ends quietly, as it does for
    // an empty path.
    const CViewExport::PictureChoice choice =
        CViewExport::s_fnAskPicture ? CViewExport::s_fnAskPicture(this, ScreenDpi()) : CViewExport::PictureChoice{};
    if (choice.path.isEmpty())
        return;
    // Looked up here so that MayWrite gets the reason before the attempt; WritePicture checks
    // again for callers that come to it directly.
    const std::string refusal =
        m_pDocument ? m_pDocument->OpenRecordFiles().Refusal(QFile::encodeName(choice.path).toStdString()) : std::string();
    if (!CViewExport::MayWrite(this, tr("Export Picture"), refusal.empty() ? refusal : "cannot write " + choice.path.toStdString() + ": " + refusal,
                               {choice.path}))
        return;
    QString error;
    if (!WritePicture(choice.path, choice.dpi, error))
        QMessageBox::warning(this, tr("Export Picture"), error);
}
