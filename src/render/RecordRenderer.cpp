/*
 * Draws a record's waveform view without a window, by standing in as the host of the view's
 * controller. The constructor brings the record's display switches to a known state and replays
 * the options as view commands; the controller calls back for the client size and scroll position
 * and reports the document's size. The paint methods map that scroll position to the viewport
 * origin, then let the controller prepare and paint. Files are built in memory first, and all of
 * them reach the disk through SaveFile.
 */
#include "render/RecordRenderer.h"

#include "platform/FileReplacer.h"
#include "platform/UnitMapping.h"
#include "platform/qt/QtDC.h"

#include <QBuffer>
#include <QByteArray>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

int CRecordRenderer::ClientWidth(const Options& options)
{
    return CUnitMapping::ToLogical(options.widthPx, kScreenDpi);
}

// The controller gets this object as its host. It is declared last among the members, so the
// options and scroll sizes its callbacks use are initialised before it.
CRecordRenderer::CRecordRenderer(CGraphObj& graph, const Options& options)
    : m_options(options), m_graph(graph), m_controller(graph, *this)
{
    // The switches live on the record, which renderers may share (benchmarks do): each starts from a
    // freshly loaded record's, so that its picture does not depend on the renderers made before it.
    CComtradeAssay& record = graph.m_record;
    record.SetInstantaneousAll(true);
    record.SetShowPrimaryAll(false);
    if (record.m_nGroupMode == 1)
        m_controller.ToggleGroupMode();  // back to one row per channel, with the default heights
    // The operations run on a window at the document's origin; the asked-for part is shown at the end.
    m_options.scrollX = 0;
    m_options.scrollY = 0;
    m_controller.OnInitialUpdate();
    // The group mode can only be toggled, so this relies on the reset above having left it off.
    // The options below likewise act only where they differ from the state set at the start.
    if (options.groupMode == 1)
        m_controller.ToggleGroupMode();
    if (options.rms)
        m_controller.SetValueMode(EValueMode::Rms);
    if (options.sampleAxis)
        m_controller.SetXAxisMode(EXAxisMode::SampleNumber);
    if (options.primary)
        m_controller.SetScaleSide(EScaleSide::Primary);
    if (options.zoom != 1)
        m_controller.SetZoomFactor(options.zoom);
    m_controller.SetEverySample(options.everySample);
    // Comes last because the commands above may change the scroll position through ScrollTo and
    // ScrollToX, which clamp it.
    SetScroll(options.scrollX, options.scrollY);
}

// Stores the position as given, with no clamping; a later SetScrollSizes pulls it back inside the
// document.
void CRecordRenderer::SetScroll(int scrollX, int scrollY)
{
    m_options.scrollX = scrollX;
    m_options.scrollY = scrollY;
    m_controller.OnScroll();
}

// The new size is stored before the controller is told, since it reads the size back through
// ClientWidth and ClientHeight.
void CRecordRenderer::SetClientSize(int widthPx, int heightPx)
{
    m_options.widthPx = widthPx;
    m_options.heightPx = heightPx;
    m_controller.OnResize();
}

int CRecordRenderer::ClientHeight() const
{
    return CUnitMapping::ToLogical(m_options.heightPx, kScreenDpi);
}

// y counts upwards here while scrollY counts downwards, hence the minus sign. With a document 1000
// pixels high and a client height of 600, the limit is 400, so a request for 500 ends at 400; a
// document smaller than the window stays at 0.
void CRecordRenderer::ScrollTo(int x, int y)
{
    ScrollToX(x);
    const int maxPx = std::max(0, CUnitMapping::ToDevice(m_nScrollHeight, kScreenDpi) - m_options.heightPx);
    const int px = std::clamp(CUnitMapping::ToDevice(-y, kScreenDpi), 0, maxPx);
    // Going through device pixels and back leaves the position on a whole pixel.
    m_options.scrollY = CUnitMapping::ToLogical(px, kScreenDpi);
}

void CRecordRenderer::SetScrollSizes(int width, int height)
{
    m_nScrollWidth = std::max(0, width);
    m_nScrollHeight = std::max(0, height);
    // A window's scroll bars keep their positions inside the new range.
    ScrollTo(m_options.scrollX, -m_options.scrollY);
}

void CRecordRenderer::ScrollToX(int x)
{
    const int maxPx = std::max(0, CUnitMapping::ToDevice(m_nScrollWidth, kScreenDpi) - m_options.widthPx);
    const int px = std::clamp(CUnitMapping::ToDevice(x, kScreenDpi), 0, maxPx);
    m_options.scrollX = CUnitMapping::ToLogical(px, kScreenDpi);
}

void CRecordRenderer::PaintOn(QPainter& painter, bool printing)
{
    // What earlier pictures drew may make room for this one's RMS blocks.
    m_graph.m_record.RmsBlockBudget().NextPicture();
    CQtDC dc(painter, printing);
    // The scroll position is the document point at the window's top left corner.
    dc.SetViewportOrg(-CUnitMapping::ToDevice(m_options.scrollX, dc.GetLogicalDpiX()),
                      -CUnitMapping::ToDevice(m_options.scrollY, dc.GetLogicalDpiY()));
    // Preparing may write to the record and painting only reads it, so this order must hold.
    m_controller.PrepareToPaint(dc);
    m_controller.Paint(dc);
    m_controller.MarkDrawnRmsBlocks();
}

QImage CRecordRenderer::RenderImage()
{
    QImage image(m_options.widthPx, m_options.heightPx, QImage::Format_RGB32);
    // What a window shows where no row is drawn.
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    PaintOn(painter, false);
    // Detaches the painter while its image is still in place; its destructor would run only after
    // the return value is made.
    painter.end();
    return image;
}

void CRecordRenderer::PaintPrintedAt(QPainter& painter, const QPoint& originPx)
{
    // The painter belongs to the caller, so its clip and transform are put back at the end.
    // Without the transform, originPx and the clip are plain device pixels.
    painter.save();
    painter.resetTransform();
    const QPaintDevice* device = painter.device();
    const int dpiX = device != nullptr && device->logicalDpiX() > 0 ? device->logicalDpiX() : kScreenDpi;
    const int dpiY = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : kScreenDpi;
    // Scales the window to the device: 960 pixels at 96 dpi become 12000 on a 1200 dpi device. A
    // device that gives no resolution counts as 96 dpi.
    const QSize size(m_options.widthPx * dpiX / kScreenDpi, m_options.heightPx * dpiY / kScreenDpi);
    painter.setClipRect(QRect(originPx, size));
    {
        // The inner scope ends the DC before the painter's state is restored.
        CQtDC dc(painter, true);
        dc.SetViewportOrg(originPx.x() - CUnitMapping::ToDevice(m_options.scrollX, dc.GetLogicalDpiX()),
                          originPx.y() - CUnitMapping::ToDevice(m_options.scrollY, dc.GetLogicalDpiY()));
        m_controller.PrepareToPaint(dc);
        m_controller.Paint(dc);
        m_controller.MarkDrawnRmsBlocks();
    }
    painter.restore();
}

bool CRecordRenderer::RenderPdf(const QString& path, std::string* error)
{
    return PaintPdf(
        path, m_options.widthPx, m_options.heightPx, kScreenDpi, [this](QPainter& p) { PaintOn(p, true); }, error);
}

bool CRecordRenderer::RenderSvg(const QString& path, std::string* error)
{
    return PaintSvg(
        path, m_options.widthPx, m_options.heightPx, kScreenDpi, [this](QPainter& p) { PaintOn(p, true); }, error);
}

bool CRecordRenderer::Render(const std::string& path, const CWriteGuard& guard, std::string& error)
{
    // Works on a copy, so the caller's guard does not gain the files of the record drawn.
    CWriteGuard own = guard;
    // Protect ignores an empty path, so a record without one of these files adds nothing for it.
    // Writing fault.pdf beside fault.dat stays possible, because pdf is not a record extension.
    own.Protect(m_graph.m_record.m_fileDat.GetFilePath());
    own.Protect(m_graph.m_record.m_fileHdr.GetFilePath());
    if (const std::string why = own.Refusal(path); !why.empty()) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    const QString out = QString::fromStdString(path);
    // The endings are matched with their letter case; any other path, one ending in .PDF included,
    // gets a PNG.
    if (out.endsWith(QStringLiteral(".pdf")))
        return RenderPdf(out, &error);
    if (out.endsWith(QStringLiteral(".svg")))
        return RenderSvg(out, &error);
    return SavePng(RenderImage(), out, &error);
}

bool CRecordRenderer::SaveFile(const QString& path, const QByteArray& bytes, std::string* error)
{
    CFileReplacer file;
    // Each step runs only if the one before succeeded, so Commit is reached only with all the
    // bytes written.
    const bool written = file.Open(path.toStdString()) &&
                         file.Write(bytes.constData(), static_cast<size_t>(bytes.size())) && file.Commit();
    if (!written && error != nullptr)
        *error = file.Error();
    return written;
}

bool CRecordRenderer::SavePng(const QImage& image, const QString& path, std::string* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Encoding goes to memory, so a failure here leaves the target untouched.
    if (!image.save(&buffer, "PNG")) {
        if (error != nullptr)
            *error = "cannot write " + path.toStdString() + ": the image could not be encoded";
        return false;
    }
    return SaveFile(path, bytes, error);
}

bool CRecordRenderer::PaintPdf(const QString& path, int widthPx, int heightPx, int screenDpi, const PaintFn& paint,
                               std::string* error)
{
    // Drawn into memory first: the PDF writer does not tell a failed write, the file's own checks do.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(kVectorDpi);
        // Pixels become millimetres through inches: 960 pixels at 96 dpi are 10 inches, a page 254
        // mm wide, which holds 12000 units at kVectorDpi.
        const QSizeF mm(widthPx * 25.4 / screenDpi, heightPx * 25.4 / screenDpi);
        pdf.setPageLayout(
            QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        // The comma runs paint only after begin has succeeded, and then makes the result of end
        // part of the test. The failure return comes before SaveFile, so the old file stays.
        if (!painter.begin(&pdf) || (paint(painter), !painter.end())) {
            if (error != nullptr)
                *error = "cannot write " + path.toStdString() + ": the page could not be drawn";
            return false;
        }
    }
    return SaveFile(path, bytes, error);
}

bool CRecordRenderer::PaintSvg(const QString& path, int widthPx, int heightPx, int screenDpi, const PaintFn& paint,
                               std::string* error)
{
    // Drawn at the PDF's resolution, so that both hold the same coordinates; the size gives the millimetres.
    const QSize size(static_cast<int>(std::lround(static_cast<double>(widthPx) * kVectorDpi / screenDpi)),
                     static_cast<int>(std::lround(static_cast<double>(heightPx) * kVectorDpi / screenDpi)));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setResolution(kVectorDpi);
    svg.setSize(size);
    // One view box unit equals one unit of the painter, so 12000 units at 1200 dpi keep the width
    // of 10 inches.
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(QStringLiteral("Ondalis"));
    QPainter painter;
    // The generator writes its document when the painter ends, so end has to come before the bytes
    // are saved.
    if (!painter.begin(&svg) || (paint(painter), !painter.end())) {
        if (error != nullptr)
            *error = "cannot write " + path.toStdString() + ": the drawing could not be made";
        return false;
    }
    return SaveFile(path, bytes, error);
}
