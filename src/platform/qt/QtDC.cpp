#include "platform/qt/QtDC.h"

#include "platform/UnitMapping.h"

#include <QColor>
#include <QFontDatabase>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <tuple>

namespace {

constexpr int kUnitsPerInch = CUnitMapping::kUnitsPerInch;  // 0.1 mm units
constexpr int kDefaultDpi = 96;

QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

QString FallbackFamily()
{
    const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
    if (korean.contains(QStringLiteral("NanumGothic")))
        return QStringLiteral("NanumGothic");
    if (!korean.isEmpty())
        return korean.front();
    return QStringLiteral("Sans Serif");
}

// The font database is slow to ask, and the same few faces are selected on every repaint.
QString InstalledFamily(const std::string& face)
{
    static std::mutex mutex;
    static std::map<std::string, QString> cache;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = cache.find(face);
    if (it != cache.end())
        return it->second;
    const QString name = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    const QString family = !name.isEmpty() && QFontDatabase::hasFamily(name) ? name : FallbackFamily();
    cache.emplace(face, family);
    return family;
}

// Ascent plus descent of a font at a pixel size.
double CellHeight(QFont font, int pixelSize)
{
    font.setPixelSize(pixelSize);
    const QFontMetricsF fm(font);
    return fm.ascent() + fm.descent();
}

// The pixel size whose ascent plus descent comes nearest to a positive height, which is the character
// cell's height and not the em's. Finding it loads a few sizes of the face, and the same few fonts are
// selected on every repaint: the answer is kept per face, height and resolution.
int CellPixelSize(const QFont& font, const LOGFONT& lf, int dpi)
{
    using Key = std::tuple<std::string, int, int, int, bool>;
    static std::mutex mutex;
    static std::map<Key, int> cache;
    const Key key{lf.lfFaceName, lf.lfHeight, dpi, font.weight(), lf.lfItalic};
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;

    const double cell = static_cast<double>(lf.lfHeight) * dpi / kUnitsPerInch;
    int px = std::max(1, static_cast<int>(std::lround(cell)));
    // The cell grows nearly in proportion to the size: start from the proportion at the cell's own
    // size, then step to the nearest size (the smaller one of two as near).
    if (const double at = CellHeight(font, px); at > 0)
        px = std::max(1, static_cast<int>(std::lround(px * cell / at)));
    auto miss = [&](int size) { return std::abs(CellHeight(font, size) - cell); };
    for (int step = 0; step < 64 && px > 1 && miss(px - 1) <= miss(px); ++step)
        --px;
    for (int step = 0; step < 64 && miss(px + 1) < miss(px); ++step)
        ++px;
    cache.emplace(key, px);
    return px;
}

}  // namespace

CQtDC::CQtDC(QPainter& painter, bool printing)
    : m_painter(painter),
      m_bPrinting(printing),
      m_bRaster(painter.paintEngine() != nullptr && painter.paintEngine()->type() == QPaintEngine::Raster),
      m_nDpiX(painter.device() != nullptr ? painter.device()->logicalDpiX() : kDefaultDpi),
      m_nDpiY(painter.device() != nullptr ? painter.device()->logicalDpiY() : kDefaultDpi)
{
    if (m_nDpiX <= 0)
        m_nDpiX = kDefaultDpi;
    if (m_nDpiY <= 0)
        m_nDpiY = kDefaultDpi;
    m_painter.save();
    m_painter.resetTransform();
    // Diagrams must be pixel-crisp and repeatable; text keeps its own antialiasing hint.
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    ApplyPen();
    ApplyFont();
}

CQtDC::~CQtDC()
{
    if (m_painter.isActive())
        m_painter.restore();
}

QPoint CQtDC::ToDevice(int x, int y) const
{
    return QPoint(CUnitMapping::ToDevice(x, m_nDpiX) + m_state.ptViewportOrg.x, -CUnitMapping::ToDevice(y, m_nDpiY) + m_state.ptViewportOrg.y);
}

// The far edges are excluded, as for a filled rectangle on any device context.
QRect CQtDC::ToDeviceRect(const CRect& rc) const
{
    const QPoint a = ToDevice(rc.left, rc.top);
    const QPoint b = ToDevice(rc.right, rc.bottom);
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QSize(std::abs(b.x() - a.x()), std::abs(b.y() - a.y())));
}

CPoint CQtDC::SetViewportOrg(int xPx, int yPx)
{
    const CPoint old = m_state.ptViewportOrg;
    m_state.ptViewportOrg = {xPx, yPx};
    return old;
}

CRect CQtDC::GetClipBox() const
{
    QRect dev;
    if (m_painter.hasClipping())
        dev = m_painter.clipBoundingRect().toAlignedRect();
    else if (m_painter.device() != nullptr)
        dev = QRect(0, 0, m_painter.device()->width(), m_painter.device()->height());
    const std::int64_t left = std::int64_t(dev.x()) - m_state.ptViewportOrg.x;
    const std::int64_t right = std::int64_t(dev.x()) + dev.width() - m_state.ptViewportOrg.x;
    const std::int64_t top = std::int64_t(dev.y()) - m_state.ptViewportOrg.y;
    const std::int64_t bottom = std::int64_t(dev.y()) + dev.height() - m_state.ptViewportOrg.y;
    // Device y grows downward, logical y upward: the device top is the logical top (larger y).
    return CRect{CUnitMapping::FloorToLogical(left, m_nDpiX), CUnitMapping::CeilToLogical(-top, m_nDpiY), CUnitMapping::CeilToLogical(right, m_nDpiX),
                 CUnitMapping::FloorToLogical(-bottom, m_nDpiY)};
}

LOGPEN CQtDC::SelectPen(const LOGPEN& pen)
{
    const LOGPEN old = m_state.pen;
    m_state.pen = pen;
    ApplyPen();
    return old;
}

LOGBRUSH CQtDC::SelectBrush(const LOGBRUSH& brush)
{
    const LOGBRUSH old = m_state.brush;
    m_state.brush = brush;
    return old;
}

LOGFONT CQtDC::SelectFont(const LOGFONT& font)
{
    const LOGFONT old = m_state.font;
    m_state.font = font;
    ApplyFont();
    return old;
}

COLORREF CQtDC::SetTextColor(COLORREF colour)
{
    const COLORREF old = m_state.crText;
    m_state.crText = colour;
    return old;
}

int CQtDC::SetBkMode(int mode)
{
    const int old = m_state.nBkMode;
    m_state.nBkMode = mode;
    return old;
}

int CQtDC::SetTextAlign(int flags)
{
    const int old = m_state.nTextAlign;
    m_state.nTextAlign = flags;
    return old;
}

int CQtDC::SetROP2(int rop)
{
    const int old = m_state.nRop2;
    m_state.nRop2 = rop;
    return old;
}

int CQtDC::SaveDC()
{
    m_arrSaved.push_back(m_state);
    return static_cast<int>(m_arrSaved.size());
}

bool CQtDC::RestoreDC(int id)
{
    const int count = static_cast<int>(m_arrSaved.size());
    const int index = id < 0 ? count + id : id - 1;
    if (id == 0 || index < 0 || index >= count)
        return false;
    const CDCState saved = m_arrSaved[static_cast<size_t>(index)];
    m_arrSaved.resize(static_cast<size_t>(index));
    const bool penChanged = !(saved.pen == m_state.pen);
    const bool fontChanged = !(saved.font == m_state.font);
    m_state = saved;
    if (penChanged)
        ApplyPen();
    if (fontChanged)
        ApplyFont();
    return true;
}

// A pen under 1.5 device pixels is the 1-pixel cosmetic pen; wider pens scale with the device,
// rounded to whole pixels so that lines stay crisp. Flat caps keep a line's length exact.
void CQtDC::ApplyPen()
{
    const LOGPEN& lp = m_state.pen;
    if (lp.lopnStyle == PS_NULL) {
        m_penQt = QPen(Qt::NoPen);
        return;
    }
    const double px = std::abs(lp.lopnWidth) * static_cast<double>(m_nDpiX) / kUnitsPerInch;
    const int width = px < 1.5 ? 0 : static_cast<int>(std::lround(px));
    m_penQt = QPen(ToQColor(lp.lopnColor), width, lp.lopnStyle == PS_DASH ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap,
                   Qt::MiterJoin);
}

void CQtDC::ApplyFont()
{
    m_fontQt = MakeQFont(m_state.font, m_nDpiY);
    if (m_painter.device() != nullptr)
        m_fontMetrics.emplace(m_fontQt, m_painter.device());
    else
        m_fontMetrics.emplace(m_fontQt);
}

void CQtDC::UsePenForLines()
{
    m_painter.setPen(m_penQt);
    m_painter.setBrush(Qt::NoBrush);
    // Other engines (PDF, printer) ignore raster operations or draw them wrongly: draw plainly.
    m_painter.setCompositionMode(m_state.nRop2 == R2_NOTXORPEN && m_bRaster ? QPainter::RasterOp_NotSourceXorDestination
                                                                            : QPainter::CompositionMode_SourceOver);
}

void CQtDC::MoveTo(int x, int y) { m_ptCurrent = {x, y}; }

void CQtDC::LineTo(int x, int y)
{
    const QPoint from = ToDevice(m_ptCurrent.x, m_ptCurrent.y);
    const QPoint to = ToDevice(x, y);
    m_ptCurrent = {x, y};
    if (m_state.pen.lopnStyle == PS_NULL)
        return;
    UsePenForLines();
    m_painter.drawLine(from, to);
}

// A one-pixel pen draws every segment on its own with both its end pixels: what a segment paints then
// depends on it alone and not on the vertices around it (Qt's joins would), so a trace drawn through
// fewer vertices that keeps every segment's pixels comes out the same. Wider pens are joined, as their
// corners would show notches, and so is NOT-XOR, where a vertex painted twice would vanish.
void CQtDC::Polyline(const CPoint* pts, int n)
{
    if (pts == nullptr || n < 2 || m_state.pen.lopnStyle == PS_NULL)
        return;
    const int ox = m_state.ptViewportOrg.x;
    const int oy = m_state.ptViewportOrg.y;
    auto device = [&](const CPoint& p) {
        return QPoint(CUnitMapping::ToDevice(p.x, m_nDpiX) + ox, -CUnitMapping::ToDevice(p.y, m_nDpiY) + oy);
    };
    UsePenForLines();
    if (m_penQt.width() > 0 || m_state.nRop2 == R2_NOTXORPEN) {
        m_arrDevicePts.resize(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            m_arrDevicePts[static_cast<size_t>(i)] = device(pts[i]);
        m_painter.drawPolyline(m_arrDevicePts.data(), n);
        return;
    }
    m_arrDeviceLines.resize(static_cast<size_t>(n - 1));
    QLine* out = m_arrDeviceLines.data();
    QPoint from = device(pts[0]);
    for (int i = 1; i < n; ++i) {
        const QPoint to = device(pts[i]);
        out[i - 1] = QLine(from, to);
        from = to;
    }
    // The square cap of a one-pixel line is its end pixel.
    QPen pen = m_penQt;
    pen.setCapStyle(Qt::SquareCap);
    m_painter.setPen(pen);
    m_painter.drawLines(out, n - 1);
}

void CQtDC::Rectangle(const CRect& rc)
{
    const QRect r = ToDeviceRect(rc);
    if (r.isEmpty())
        return;
    UsePenForLines();
    if (m_state.brush.lbStyle != BS_NULL)
        m_painter.fillRect(r, ToQColor(m_state.brush.lbColor));
    // A 1-pixel outline on the rectangle's own edge pixels, so that it covers exactly the fill.
    if (m_state.pen.lopnStyle != PS_NULL)
        m_painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void CQtDC::FillSolidRect(const CRect& rc, COLORREF colour)
{
    const QRect r = ToDeviceRect(rc);
    if (r.isEmpty())
        return;
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(r, ToQColor(colour));
}

void CQtDC::TextOut(int x, int y, const std::string& text)
{
    if (text.empty())
        return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetricsF& fm = *m_fontMetrics;
    const QPoint ref = ToDevice(x, y);
    const double width = fm.horizontalAdvance(s);
    double left = ref.x();
    switch (m_state.nTextAlign & TA_HORZMASK) {
    case TA_RIGHT: left -= width; break;
    case TA_CENTER: left -= width / 2; break;
    default: break;
    }
    double baseline = ref.y();
    switch (m_state.nTextAlign & TA_VERTMASK) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline -= fm.descent(); break;
    default: baseline += fm.ascent(); break;
    }
    // Whole pixels, so that a string looks the same wherever it is drawn.
    const QPointF at(std::round(left), std::round(baseline));
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_state.nBkMode == OPAQUE)
        m_painter.fillRect(QRectF(at.x(), at.y() - fm.ascent(), width, fm.ascent() + fm.descent()), Qt::white);
    m_painter.setFont(m_fontQt);
    // drawText paints with the pen: give it the text colour.
    m_painter.setPen(QPen(ToQColor(m_state.crText)));
    m_painter.drawText(at, s);
}

int CQtDC::GetTextWidth(const std::string& text) const
{
    if (text.empty() || !m_fontMetrics)
        return 0;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // The pixel a rounded start may add, and whole units up.
    const double px = std::ceil(m_fontMetrics->horizontalAdvance(s)) + 1.0;
    return static_cast<int>(std::ceil(px * kUnitsPerInch / m_nDpiX));
}

QFont CQtDC::MakeQFont(const LOGFONT& lf, int dpi)
{
    QFont f(InstalledFamily(lf.lfFaceName));
    f.setStyleHint(QFont::SansSerif);
    f.setWeight(lf.lfWeight <= 0 ? QFont::Normal : static_cast<QFont::Weight>(std::clamp(lf.lfWeight, 100, 900)));
    f.setItalic(lf.lfItalic);
    f.setUnderline(lf.lfUnderline);
    f.setStrikeOut(lf.lfStrikeOut);
    if (lf.lfHeight > 0)
        f.setPixelSize(CellPixelSize(f, lf, dpi > 0 ? dpi : kDefaultDpi));
    else if (lf.lfHeight < 0)
        f.setPointSizeF(-static_cast<double>(lf.lfHeight) * 72.0 / kUnitsPerInch);
    return f;
}
