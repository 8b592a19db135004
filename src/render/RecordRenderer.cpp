#include "render/RecordRenderer.h"

#include "platform/qt/QtDC.h"
#include "view/ViewPainter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace {

int PixelsToUnits(int px, int dpi)
{
    return static_cast<int>((static_cast<long long>(px) * 254 + dpi / 2) / dpi);
}

int UnitsToPixels(int units, int dpi)
{
    const long long p = static_cast<long long>(units) * dpi;
    return static_cast<int>(p >= 0 ? (p + 127) / 254 : -((-p + 127) / 254));
}

void PaintOn(QPainter& painter, bool printing, CGraphObj& graph, const CViewSettings& view,
             const CRecordRenderer::Options& options)
{
    CQtDC dc(painter, printing);
    const int dpiX = dc.GetLogicalDpiX();
    const int dpiY = dc.GetLogicalDpiY();
    // The scroll position is the document point at the window's top left corner.
    dc.SetViewportOrg(-UnitsToPixels(options.scrollX, dpiX), -UnitsToPixels(options.scrollY, dpiY));
    CViewPainter::Paint(graph, view, dc, CRecordRenderer::ClientWidth(options), options.scrollX, -options.scrollY);
}

}  // namespace

int CRecordRenderer::ClientWidth(const Options& options)
{
    return PixelsToUnits(options.widthPx, kScreenDpi);
}

void CRecordRenderer::Prepare(CGraphObj& graph, CViewSettings& view, const Options& options)
{
    CComtradeAssay& record = graph.m_record;
    const int client = ClientWidth(options);
    record.CalcDefaultExtent(client, 0);
    record.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, true);
    record.ResetCursors();
    if (options.groupMode == 1) {
        record.m_nGroupMode = 1;
        record.CalcDefaultExtent(client, 2);
        record.ResetLayout(client, 2);
    }
    if (options.rms) {
        record.SetInstantaneousAll(false);
        view.m_nValueMode = CViewSettings::kRms;
    }
    if (options.sampleAxis)
        view.m_nXAxisMode = CViewSettings::kSampleAxis;
    if (options.primary) {
        record.SetShowPrimaryAll(true);
        view.m_nScaleSide = CViewSettings::kPrimary;
    }
    if (options.zoom != 1) {
        view.SetZoom(options.zoom);
        record.CalcExtent(client, view.m_nZoom, false);
        record.PlaceObjects(client, record.m_nTotalWidth, record.m_nTotalHeight, false);
    }
    view.m_bEverySample = options.everySample;
}

QImage CRecordRenderer::RenderImage(CGraphObj& graph, const CViewSettings& view, const Options& options)
{
    QImage image(options.widthPx, options.heightPx, QImage::Format_RGB32);
    // What a window shows where no row is drawn.
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    PaintOn(painter, false, graph, view, options);
    painter.end();
    return image;
}

bool CRecordRenderer::RenderPdf(CGraphObj& graph, const CViewSettings& view, const Options& options, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(1200);
    const QSizeF mm(options.widthPx * 25.4 / kScreenDpi, options.heightPx * 25.4 / kScreenDpi);
    pdf.setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&pdf))
        return false;
    PaintOn(painter, true, graph, view, options);
    return painter.end();
}
