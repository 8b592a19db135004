/*
 * Draws the program's icons and two mouse cursors in code. An icon request goes through Cached,
 * which on a miss has MakeIcon run one drawing function at four sizes through Render. Drawing
 * functions work in grid coordinates with y growing downwards, and set pen and brush themselves,
 * because helpers such as Frame and Bars leave the painter's changed. The two cursors bypass cache
 * and grid: they are painted directly in 32 x 32 pixels and made anew on each call. Pixmaps need a
 * QGuiApplication, so it must exist before an icon or cursor is asked for.
 */
#include "shell/Icons.h"

#include "shell/CommandTable.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// Every picture is drawn on a 16 x 16 grid and scaled, so that each size stays sharp.
using Drawing = std::function<void(QPainter&)>;

const QColor kInk(40, 48, 64);
const QColor kWaveBlue(0, 90, 200);
const QColor kWaveRed(205, 40, 40);
const QColor kWaveGreen(20, 140, 60);
const QColor kPaper(252, 252, 246);
const QColor kFolder(236, 184, 60);

QPen Pen(const QColor& c, double w = 1.0)
{
    QPen pen(c, w);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

QPixmap Render(const Drawing& draw, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Scales pen widths and font sizes along with the coordinates: at size 24 the factor is 1.5,
    // so a pen of width 1.0 comes out 1.5 pixels wide.
    p.scale(size / 16.0, size / 16.0);
    draw(p);
    return pixmap;
}

QIcon MakeIcon(const Drawing& draw)
{
    QIcon icon;
    // QIcon picks the nearest of these pixmaps for the size asked, so common sizes need no
    // resampling.
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(Render(draw, size));
    return icon;
}

// A sine from x0 to x1 around y, amplitude a, cycles c.
QPainterPath Sine(double x0, double x1, double y, double a, double cycles, double phase = 0.0)
{
    QPainterPath path;
    // The curve is a chain of 48 straight pieces; at the 1.5 cycles most pictures use, that is 32
    // pieces per cycle, too fine to show corners at icon size.
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double x = x0 + (x1 - x0) * t;
        // Subtracted because y grows downwards, so that a positive sine value goes up: with y 8
        // and a 3.6 the crest is at 4.4.
        const double v = y - a * std::sin(2.0 * std::numbers::pi * cycles * t + phase);
        if (i == 0)
            path.moveTo(x, v);
        else
            path.lineTo(x, v);
    }
    return path;
}

void Frame(QPainter& p, const QRectF& r, const QColor& fill = kPaper)
{
    p.setPen(Pen(kInk, 0.9));
    p.setBrush(fill);
    p.drawRoundedRect(r, 1.2, 1.2);
}

void Magnifier(QPainter& p, double cx, double cy, double r, bool plus)
{
    p.setPen(Pen(kInk, 1.8));
    // The handle is drawn before the lens, which covers its inner end. An offset of 0.7 r on both
    // axes is 0.99 r from the centre, so the handle starts on the rim.
    p.drawLine(QPointF(cx + r * 0.7, cy + r * 0.7), QPointF(cx + r * 1.9, cy + r * 1.9));
    p.setPen(Pen(kInk, 1.1));
    p.setBrush(QColor(210, 232, 255, 220));
    p.drawEllipse(QPointF(cx, cy), r, r);
    if (plus) {
        p.setPen(Pen(kInk, 1.0));
        p.drawLine(QPointF(cx - r * 0.5, cy), QPointF(cx + r * 0.5, cy));
        p.drawLine(QPointF(cx, cy - r * 0.5), QPointF(cx, cy + r * 0.5));
    }
}

void Letter(QPainter& p, const QString& text, const QColor& back)
{
    p.setPen(Pen(back.darker(140), 0.8));
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    QFont font;
    font.setBold(true);
    // In grid units, as the painter is scaled; a point size would depend on the device's
    // resolution as well.
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(1.5, 1.5, 13, 13), Qt::AlignCenter, text);
}

void Bars(QPainter& p, const std::vector<double>& heights, const QColor& colour)
{
    Frame(p, QRectF(1, 1.5, 14, 13));
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // Bars are 1.7 wide and start 2.4 apart, standing on y 13.2. Five of them end at 2.6 + 4 * 2.4
    // + 1.7 = 13.9, inside the frame's edge at 15; a sixth would reach 16.3 and leave the grid.
    double x = 2.6;
    for (double h : heights) {
        p.drawRect(QRectF(x, 13.2 - h, 1.7, h));
        x += 2.4;
    }
}

void DrawOpen(QPainter& p)
{
    p.setPen(Pen(kInk.darker(110), 0.8));
    p.setBrush(kFolder.darker(115));
    QPainterPath back;
    back.moveTo(1, 3.5);
    back.lineTo(5.5, 3.5);
    back.lineTo(7, 5);
    back.lineTo(13, 5);
    back.lineTo(13, 13.5);
    back.lineTo(1, 13.5);
    back.closeSubpath();
    p.drawPath(back);
    // The front flap comes second, so that it covers the lower part of the back and the folder
    // looks open.
    p.setBrush(kFolder);
    QPainterPath front;
    front.moveTo(1, 13.5);
    front.lineTo(3.5, 7.5);
    front.lineTo(15.2, 7.5);
    front.lineTo(13, 13.5);
    front.closeSubpath();
    p.drawPath(front);
}

void DrawGroupMode(QPainter& p)
{
    Frame(p, QRectF(0.8, 2, 14.4, 12));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kWaveRed, 1.0));
    p.drawPath(Sine(2, 14, 8, 3.6, 1.5));
    p.setPen(Pen(kWaveBlue, 1.0));
    // The three curves are a third of a cycle apart, like the phases of a three-phase system.
    p.drawPath(Sine(2, 14, 8, 3.6, 1.5, 2.0 * std::numbers::pi / 3.0));
    p.setPen(Pen(kWaveGreen, 1.0));
    p.drawPath(Sine(2, 14, 8, 3.6, 1.5, 4.0 * std::numbers::pi / 3.0));
}

void DrawZoom(QPainter& p) { Magnifier(p, 6.5, 6.5, 4.3, true); }

void DrawOptimize(QPainter& p)
{
    Frame(p, QRectF(0.8, 3, 14.4, 10));
    p.setPen(Pen(kInk, 1.1));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    p.setBrush(kInk);
    p.drawPolygon(QPolygonF({QPointF(2.2, 8), QPointF(5, 6), QPointF(5, 10)}));
    p.drawPolygon(QPolygonF({QPointF(13.8, 8), QPointF(11, 6), QPointF(11, 10)}));
}

void DrawInstantaneous(QPainter& p)
{
    Frame(p, QRectF(0.8, 2, 14.4, 12));
    p.setPen(Pen(kInk.lighter(180), 0.6));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kWaveBlue, 1.3));
    p.drawPath(Sine(2, 14, 8, 4.2, 1.0));
}

void DrawRms(QPainter& p)
{
    Frame(p, QRectF(0.8, 2, 14.4, 12));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kWaveBlue.lighter(160), 0.8));
    p.drawPath(Sine(2, 14, 9.5, 3.0, 2.0));
    // The level line goes on last, thicker than the pale sine, as the value that stands for the
    // whole wave.
    p.setPen(Pen(kWaveRed, 1.6));
    p.drawLine(QPointF(2.2, 5), QPointF(13.8, 5));
}

void DrawPrimary(QPainter& p) { Letter(p, QStringLiteral("P"), QColor(200, 90, 20)); }
void DrawSecondary(QPainter& p) { Letter(p, QStringLiteral("S"), QColor(30, 120, 170)); }

void DrawSampleAxis(QPainter& p)
{
    p.setPen(Pen(kInk, 1.0));
    p.drawLine(QPointF(1.5, 12.5), QPointF(14.5, 12.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kWaveBlue);
    for (int i = 0; i < 6; ++i) {
        const double x = 2.5 + i * 2.2;
        // Steps of 1.05 radians are close to 60 degrees, so the six dots spread over one cycle.
        const double y = 7.5 - 4.0 * std::sin(i * 1.05);
        p.drawEllipse(QPointF(x, y), 1.0, 1.0);
        p.setPen(Pen(kInk, 0.7));
        p.drawLine(QPointF(x, 12.5), QPointF(x, 14));
        // Back to no outline, or the next dot would be drawn with the tick's pen.
        p.setPen(Qt::NoPen);
    }
}

void DrawTimeAxis(QPainter& p)
{
    p.setPen(Pen(kInk, 1.0));
    p.setBrush(kPaper);
    p.drawEllipse(QPointF(8, 8), 6.3, 6.3);
    p.setPen(Pen(kInk, 1.2));
    p.drawLine(QPointF(8, 8), QPointF(8, 3.8));
    p.drawLine(QPointF(8, 8), QPointF(11, 9.8));
    for (int i = 0; i < 12; ++i) {
        // One tick per 30 degrees, counted clockwise from the top, hence sine for x and minus
        // cosine for y: i = 3 gives 90 degrees and a tick ending at (14, 8).
        const double a = i * std::numbers::pi / 6.0;
        p.setPen(Pen(kInk, 0.6));
        p.drawLine(QPointF(8 + 5.2 * std::sin(a), 8 - 5.2 * std::cos(a)), QPointF(8 + 6.0 * std::sin(a), 8 - 6.0 * std::cos(a)));
    }
}

void DrawVector(QPainter& p)
{
    p.setPen(Pen(kInk.lighter(170), 0.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
    const QColor colours[3] = {kWaveRed, kWaveGreen, kWaveBlue};
    for (int i = 0; i < 3; ++i) {
        // The angles are 90, -30 and -150 degrees, counterclockwise from the right. Red points
        // straight up, green to the lower right with its tip near (13.2, 11), and blue to the
        // lower left.
        const double a = std::numbers::pi / 2.0 - i * 2.0 * std::numbers::pi / 3.0;
        const QPointF tip(8 + 6.0 * std::cos(a), 8 - 6.0 * std::sin(a));
        p.setPen(Pen(colours[i], 1.3));
        p.drawLine(QPointF(8, 8), tip);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[i]);
        // d is the unit vector along the arrow, with y turned over for the grid, and n is at right
        // angles to it. The head reaches 0.6 beyond the tip and 2.2 behind it, and is 2.6 wide at
        // its base.
        const QPointF d(std::cos(a), -std::sin(a));
        const QPointF n(-d.y(), d.x());
        p.drawPolygon(QPolygonF({tip + d * 0.6, tip - d * 2.2 + n * 1.3, tip - d * 2.2 - n * 1.3}));
        p.setBrush(Qt::NoBrush);
    }
}

void DrawAnalogValue(QPainter& p)
{
    Frame(p, QRectF(1, 1.5, 14, 13), Qt::white);
    p.setPen(Pen(kInk.lighter(150), 0.6));
    for (double y : {5.0, 8.0, 11.0})
        p.drawLine(QPointF(1.5, y), QPointF(14.5, y));
    p.drawLine(QPointF(6, 1.8), QPointF(6, 14.2));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 150, 200));
    // The heading band is painted after the column line and covers its top part.
    p.drawRect(QRectF(1.4, 1.9, 13.2, 3.0));
    p.setBrush(kWaveBlue);
    // Each row's bars start 0.9 below the grid line above them, at 5, 8 and 11.
    for (double y : {5.9, 8.9, 11.9}) {
        p.drawRect(QRectF(7, y, 6, 1.3));
        p.drawRect(QRectF(2.2, y, 2.8, 1.3));
    }
}

void DrawHarmonicPercent(QPainter& p)
{
    Bars(p, {9.5, 4.0, 2.5, 1.5, 1.0}, QColor(60, 130, 70));
    QFont font;
    font.setBold(true);
    font.setPixelSize(6);
    p.setFont(font);
    p.setPen(kWaveRed);
    p.drawText(QRectF(8, 2, 7, 6), Qt::AlignCenter, QStringLiteral("%"));
}

void DrawHarmonicMagnitude(QPainter& p)
{
    Bars(p, {9.5, 5.5, 3.5, 2.0, 1.2}, QColor(40, 100, 180));
    p.setPen(Pen(kWaveRed, 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(9, 7), QPointF(14, 7));
    p.drawLine(QPointF(9, 7), QPointF(13, 3));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from the right. The
    // rectangle is centred on (9, 7), where the two lines meet, so the 45 degree arc spans exactly
    // the angle between them.
    p.drawArc(QRectF(7, 5, 4, 4), 0, 45 * 16);
}

void DrawHeader(QPainter& p)
{
    p.setPen(Pen(kInk, 0.9));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(3, 1);
    page.lineTo(10, 1);
    page.lineTo(13.5, 4.5);
    page.lineTo(13.5, 15);
    page.lineTo(3, 15);
    page.closeSubpath();
    p.drawPath(page);
    p.drawLine(QPointF(10, 1), QPointF(10, 4.5));
    p.drawLine(QPointF(10, 4.5), QPointF(13.5, 4.5));
    p.setPen(Qt::NoPen);
    p.setBrush(kWaveBlue);
    // The dot and the bar below it form a letter i on the page.
    p.drawEllipse(QPointF(8.2, 6.3), 1.1, 1.1);
    p.drawRect(QRectF(7.2, 8.2, 2.0, 5.0));
}

void DrawCloseAll(QPainter& p)
{
    Frame(p, QRectF(1, 2, 10, 8), Qt::white);
    // The second window is filled, so it hides the corner of the first and seems to lie in front.
    Frame(p, QRectF(4, 5, 10, 8), Qt::white);
    p.setPen(Pen(QColor(120, 150, 200), 1.6));
    p.drawLine(QPointF(4.6, 5.8), QPointF(13.4, 5.8));
    p.setPen(Pen(kWaveRed, 1.8));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    p.drawLine(QPointF(14.5, 9.5), QPointF(9.5, 14.5));
}

// A line between two bus bars with a fault to ground part way along it.
void DrawPowerSystem(QPainter& p)
{
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(1.5, 2.5), QPointF(1.5, 8.5));
    p.drawLine(QPointF(14.5, 2.5), QPointF(14.5, 8.5));
    p.setPen(Pen(kWaveBlue, 1.2));
    p.drawLine(QPointF(1.5, 5.5), QPointF(14.5, 5.5));
    p.setPen(Pen(kWaveRed, 1.3));
    p.drawPolyline(QPolygonF({QPointF(9.5, 5.5), QPointF(7.5, 9.0), QPointF(10.0, 9.5), QPointF(8.0, 13.0)}));
    p.setPen(Pen(kInk, 1.0));
    p.drawLine(QPointF(5.5, 13.5), QPointF(10.5, 13.5));
    p.drawLine(QPointF(6.5, 15.0), QPointF(9.5, 15.0));
}

// A page of lines with a fault's red flash on it.
void DrawSummary(QPainter& p)
{
    Frame(p, QRectF(2, 1, 12, 14), Qt::white);
    p.setPen(Pen(kInk, 1.0));
    // The lines at 4 and 6.5 run to x 12, those at 9 and 11.5 stop at 9. That leaves room for the
    // flash, which starts at y 8 and takes up x from 10.5 to 12.5.
    for (double y : {4.0, 6.5, 9.0, 11.5})
        p.drawLine(QPointF(4, y), QPointF(y < 8 ? 12 : 9, y));
    p.setPen(Pen(kWaveRed, 1.3));
    p.drawPolyline(QPolygonF({QPointF(12.5, 8.0), QPointF(10.5, 11.0), QPointF(12.5, 11.0), QPointF(10.5, 14.0)}));
}

// The R-X plane's axes, a line from the origin and a loop's path coming onto it.
void DrawImpedance(QPainter& p)
{
    p.setPen(Pen(kInk, 1.0));
    p.drawLine(QPointF(1.5, 12.5), QPointF(14.5, 12.5));
    p.drawLine(QPointF(3.5, 1.5), QPointF(3.5, 14.5));
    p.setPen(Pen(kInk, 1.6));
    p.drawLine(QPointF(3.5, 12.5), QPointF(9.5, 3.0));
    p.setPen(Pen(kWaveRed, 1.3));
    p.drawPolyline(QPolygonF({QPointF(14.0, 10.5), QPointF(11.5, 8.0), QPointF(8.5, 7.5), QPointF(7.0, 7.0)}));
    p.setBrush(kWaveRed);
    // The square is centred on (7, 7), the path's last point, which also lies on the line from the
    // origin: at y 7 that line is at x 6.97.
    p.drawRect(QRectF(6.0, 6.0, 2.0, 2.0));
}

void DrawApplication(QPainter& p)
{
    p.setPen(Pen(QColor(30, 50, 90), 0.8));
    p.setBrush(QColor(34, 56, 96));
    p.drawRoundedRect(QRectF(0.6, 0.6, 14.8, 14.8), 2.5, 2.5);
    p.setPen(Pen(QColor(70, 95, 140), 0.4));
    for (double x : {4.0, 8.0, 12.0})
        p.drawLine(QPointF(x, 2), QPointF(x, 14));
    p.drawLine(QPointF(2, 8), QPointF(14, 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(QColor(120, 220, 255), 1.3));
    p.drawPath(Sine(1.8, 14.2, 8, 4.6, 1.5));
    // The upright line goes on last so that it crosses over the wave, as a cursor does in a
    // diagram.
    p.setPen(Pen(QColor(255, 90, 80), 1.0));
    p.drawLine(QPointF(10.5, 2), QPointF(10.5, 14));
}

void DrawDocument(QPainter& p)
{
    p.setPen(Pen(kInk, 0.8));
    p.setBrush(Qt::white);
    QPainterPath page;
    page.moveTo(2.5, 0.8);
    page.lineTo(10, 0.8);
    page.lineTo(13.5, 4.3);
    page.lineTo(13.5, 15.2);
    page.lineTo(2.5, 15.2);
    page.closeSubpath();
    p.drawPath(page);
    p.setBrush(Qt::NoBrush);
    p.setPen(Pen(kWaveBlue, 1.1));
    p.drawPath(Sine(3.5, 12.5, 7.0, 2.3, 1.5));
    p.setPen(Pen(kWaveRed, 1.1));
    p.drawPath(Sine(3.5, 12.5, 12.0, 1.8, 1.5, 1.0));
}

void DrawExpand(QPainter& p)
{
    p.setPen(Pen(kInk, 1.4));
    p.setBrush(Qt::NoBrush);
    // Two chevrons, one above the other, each 3 deep; they span y from 4.5 to 12.
    for (double y : {4.5, 9.0}) {
        p.drawPolyline(QPolygonF({QPointF(4.5, y), QPointF(8, y + 3), QPointF(11.5, y)}));
    }
}

Drawing CommandDrawing(int id)
{
    using namespace cmd;
    switch (id) {
    case kFileOpen: return DrawOpen;
    case kGroupMode: return DrawGroupMode;
    case kZoom: return DrawZoom;
    case kOptimize: return DrawOptimize;
    case kInstantaneous: return DrawInstantaneous;
    case kRms: return DrawRms;
    case kPrimary: return DrawPrimary;
    case kSecondary: return DrawSecondary;
    case kSampleAxis: return DrawSampleAxis;
    case kTimeAxis: return DrawTimeAxis;
    case kPaneVector: return DrawVector;
    case kPaneAnalog: return DrawAnalogValue;
    case kPaneHarmonicList: return DrawHarmonicPercent;
    case kPaneHarmonicVal: return DrawHarmonicMagnitude;
    case kPaneHeader: return DrawHeader;
    case kPaneCloseAll: return DrawCloseAll;
    case kPanePowerSystem: return DrawPowerSystem;
    case kPaneSummary: return DrawSummary;
    case kPaneImpedance: return DrawImpedance;
    // Becomes an empty function, which Cached tests for and answers with a null icon.
    default: return nullptr;
    }
}

// The first drawing given for a key stays for the life of the program; later calls with that key
// ignore their drawing. A new picture therefore needs a key of its own. The cache has no lock, so
// calls belong on the user-interface thread, where pixmaps have to be made anyway.
QIcon Cached(int key, const Drawing& draw)
{
    static QHash<int, QIcon> cache;
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const QIcon icon = draw ? MakeIcon(draw) : QIcon();
    // Null icons are stored as well, so an id without a picture is settled by the lookup from then
    // on.
    cache.insert(key, icon);
    return icon;
}

}  // namespace

QIcon CIcons::Command(int id)
{
    return Cached(id, CommandDrawing(id));
}

// Goes through the pane's command, so a pane and the button for it share one cached icon, and a
// change to the drawing shows in both. Ids not listed, 133 among them, get a null icon.
QIcon CIcons::Pane(int paneId)
{
    switch (paneId) {
    case 130: return Command(cmd::kPaneAnalog);
    case 131: return Command(cmd::kPaneHarmonicList);
    case 132: return Command(cmd::kPaneVector);
    case 134: return Command(cmd::kPaneHeader);
    case 135: return Command(cmd::kPaneHarmonicVal);
    case 136: return Command(cmd::kPanePowerSystem);
    case 137: return Command(cmd::kPaneSummary);
    case 138: return Command(cmd::kPaneImpedance);
    default: return QIcon();
    }
}

// These three pictures belong to no command and use negative keys to stay apart from command ids
// in the shared cache; a further one needs another unused negative key.
QIcon CIcons::Application() { return Cached(-1, DrawApplication); }
QIcon CIcons::Document() { return Cached(-2, DrawDocument); }
QIcon CIcons::ExpandMenu() { return Cached(-3, DrawExpand); }

QCursor CIcons::ZoomCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // A white halo keeps the pointer visible over the dark trace colours.
    for (int pass = 0; pass < 2; ++pass) {
        const QColor c = pass == 0 ? QColor(Qt::white) : QColor(Qt::black);
        // Widens the white strokes by 2 pixels, 1 on either side, which is what remains visible
        // once the black pass has gone over them.
        const double extra = pass == 0 ? 2.0 : 0.0;
        p.setPen(Pen(c, 3.0 + extra));
        p.drawLine(QPointF(17, 17), QPointF(27, 27));
        p.setPen(Pen(c, 1.6 + extra));
        p.setBrush(pass == 0 ? QColor(Qt::white) : QColor(230, 240, 255, 160));
        p.drawEllipse(QPointF(11, 11), 8, 8);
        p.setPen(Pen(c, 1.4 + extra));
        p.drawLine(QPointF(7, 11), QPointF(15, 11));
        p.drawLine(QPointF(11, 7), QPointF(11, 15));
    }
    // Painting has to end before the pixmap is handed on.
    p.end();
    // The hot spot is the centre of the lens, where the plus sign crosses, so a click counts for
    // the point seen under it.
    return QCursor(pixmap, 11, 11);
}

QCursor CIcons::CursorLineCursor()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // White first and black over it, as for the zoom pointer; the arrowheads get their halo from
    // the wider outline.
    for (int pass = 0; pass < 2; ++pass) {
        const QColor c = pass == 0 ? QColor(Qt::white) : QColor(Qt::black);
        const double extra = pass == 0 ? 2.0 : 0.0;
        p.setPen(Pen(c, 1.4 + extra));
        p.drawLine(QPointF(16, 4), QPointF(16, 28));
        p.drawLine(QPointF(6, 16), QPointF(26, 16));
        p.setBrush(c);
        p.drawPolygon(QPolygonF({QPointF(4, 16), QPointF(9, 12), QPointF(9, 20)}));
        p.drawPolygon(QPolygonF({QPointF(28, 16), QPointF(23, 12), QPointF(23, 20)}));
    }
    p.end();
    // The lines cross at (16, 16), and the arrowheads reach 12 pixels to either side of it, so the
    // hot spot sits on the upright line.
    return QCursor(pixmap, 16, 16);
}
