/*
 * Draws through the CDC interface of CQtDC onto images, a recorded picture and PDF output, then
 * checks the pixels or font metrics against values worked out by hand or against the same drawing
 * made with plain QPainter. Many tests run a callback through Draw, which closes the DC and its
 * painter before InkBox and Count read the image. A logical unit is a tenth of a millimetre, so at
 * 254 dpi the expected pixels can be read straight off the coordinates, with y negated; other
 * resolutions bring in scaling and rounding. The tests share no drawing state, as each one makes
 * its own device. Text needs the QApplication created in main, because Qt's font database depends
 * on it.
 */
#include "platform/DCSelect.h"
#include "platform/UnitMapping.h"
#include "platform/qt/QtDC.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QProcess>
#include <QRawFont>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace {

// Dots per metre, the unit QImage stores: 10000 * 0.0254 = 254.
constexpr int kDpm254 = 10000;   // 254 dpi: one logical unit is one pixel
// 3780 * 0.0254 = 96.012, so code that needs a whole dpi has to round.
constexpr int kDpm96 = 3780;     // a default image: 96 dpi
// 47244 * 0.0254 = 1199.998, which rounds to 1200; truncating would give 1199.
constexpr int kDpm1200 = 47244;  // a high-resolution printer

// qRgb sets alpha to 255, which is also what QImage::pixel returns for an RGB32 image, so these
// can be compared with pixels directly.
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// The resolution has to be set before a painter opens on the image, because the DC takes its scale
// from the device. RGB32 has no transparency, and the fill matters because a new QImage has
// undefined contents.
QImage MakeImage(int w, int h, int dotsPerMetre = kDpm254)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(kWhite);
    return image;
}

// The DC is declared after the painter and so is destroyed first, while the painter is still
// active. Both are gone on return, which leaves the image free to be read, copied or painted
// again.
void Draw(QImage& image, const std::function<void(CDC&)>& draw)
{
    QPainter painter(&image);
    CQtDC dc(painter);
    draw(dc);
}

// Bounding box of every pixel that is not the background.
QRect InkBox(const QImage& image, QRgb background = kWhite)
{
    // A default QRect is null and uniting it with another rectangle yields that other one, so the
    // first inked pixel starts the box. An image without ink returns the null box, with isEmpty()
    // true and a height of 0.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Visits every pixel once. Callers pass an exact colour to prove that nothing was smoothed, or a
// looser range where blended edge pixels are expected.
int Count(const QImage& image, const std::function<bool(QRgb)>& match)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// Counts blended pixels as well as pure ones, which makes it a measure of ink for text and not
// only for lines.
int CountNot(const QImage& image, QRgb background)
{
    return Count(image, [background](QRgb c) { return c != background; });
}

// The sign of the height selects its meaning: positive is the character cell, negative the em.
// Fields not set here keep what LOGFONT's own construction gives them.
LOGFONT Font(int height, const char* face = "", int weight = 400)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfFaceName = face;
    return lf;
}

// Ink height of a string drawn upright with plain QPainter at a given pixel size.
int PlainInkHeight(QFont font, int pixelSize, const QString& text)
{
    // The margins grow with the font: the baseline lies two font sizes down, plus 10, with one
    // more size below it for descenders. A clipped glyph would give too small a height.
    QImage image = MakeImage(4 * pixelSize + 20, 3 * pixelSize + 20);
    // The font is taken by value, so changing its size leaves the caller's font alone. A pixel
    // size also makes the result independent of the image's dpi.
    font.setPixelSize(pixelSize);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QPoint(10, 2 * pixelSize + 10), text);
    // The painter must release the image before its pixels are measured.
    p.end();
    return InkBox(image).height();
}

}  // namespace

// --- Mapping: y grows upward, device pixel = unit * dpi / 254 + origin -----------------------

struct LineCase {
    // Doubles as the test's name suffix, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* name;
    int dotsPerMetre;
    CPoint org;
    CPoint from, to;
    QRect pixels;  // exactly the pixels a 1-pixel line covers: from the lower end, the upper left out
};

// Readable, stable test names in CTest rather than the bytes of the case.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// The cases cover direction, origin and scale separately, so a failing name points at the part of
// the mapping that broke.
class QtDCLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(QtDCLine, CoversExactlyTheMappedPixels)
{
    const LineCase& c = GetParam();
    QImage image = MakeImage(500, 300, c.dotsPerMetre);
    Draw(image, [&](CDC& dc) {
        dc.SetViewportOrg(c.org.x, c.org.y);
        dc.MoveTo(c.from.x, c.from.y);
        dc.LineTo(c.to.x, c.to.y);
    });
    // The box fixes position and extent; the count below then proves that every pixel in it is
    // pure black, so a gap or a smoothed edge fails even when the box is right.
    EXPECT_EQ(InkBox(image), c.pixels);
    EXPECT_EQ(Count(image, [](QRgb p) { return p == kBlack; }), c.pixels.width() * c.pixels.height());
}

// At 96 dpi, 254 units are exactly 96 pixels, while 100 units are 37.8 and round to row 38, and
// 1000 units are 377.95 and round to 378 columns. RightToLeft expects the same columns 100 to 399
// as Horizontal: swapping the ends must not shift the line by a pixel. The origin is in device
// pixels with y downward, so {0, 200} puts y = 50 on row 150.
INSTANTIATE_TEST_SUITE_P(
    Mapping, QtDCLine,
    ::testing::Values(LineCase{"Horizontal", kDpm254, {0, 0}, {100, -100}, {400, -100}, QRect(100, 100, 300, 1)},
                      LineCase{"RightToLeft", kDpm254, {0, 0}, {400, -100}, {100, -100}, QRect(100, 100, 300, 1)},
                      LineCase{"Vertical", kDpm254, {0, 0}, {50, -10}, {50, -60}, QRect(50, 10, 1, 50)},
                      LineCase{"UpwardIsUp", kDpm254, {0, 0}, {50, -60}, {50, -10}, QRect(50, 10, 1, 50)},
                      LineCase{"ShiftedByOrigin", kDpm254, {20, 30}, {100, -100}, {400, -100}, QRect(120, 130, 300, 1)},
                      LineCase{"ScrolledLeft", kDpm254, {-90, 0}, {100, -100}, {400, -100}, QRect(10, 100, 300, 1)},
                      LineCase{"PositiveYAboveOrigin", kDpm254, {0, 200}, {0, 50}, {200, 50}, QRect(0, 150, 200, 1)},
                      LineCase{"At96Dpi", kDpm96, {0, 0}, {0, -254}, {254, -254}, QRect(0, 96, 96, 1)},
                      LineCase{"At96DpiRounded", kDpm96, {0, 0}, {0, -100}, {1000, -100}, QRect(0, 38, 378, 1)}),
    [](const auto& info) { return std::string(info.param.name); });

// A one-pixel polyline paints each segment as that segment alone would, both end pixels included, so
// that a trace drawn through fewer of the vertices of a pixel column paints the same pixels.
TEST(QtDC, PolylineSegmentsPaintTheirOwnPixelsWithBothEnds)
{
    // Turns back at almost every vertex, two or three vertices to a pixel column at 96 dpi.
    std::vector<CPoint> wave;
    // The sine swings y between about -240 and -60, and x runs from 20 to 380, so with the small
    // origin below the whole trace stays inside the 500 by 300 image at both resolutions.
    for (int i = 0; i <= 120; ++i)
        wave.push_back(CPoint{20 + 3 * i, -150 + static_cast<int>(std::lround(90 * std::sin(i * 0.9)))});
    // Odd and partly negative, so that an origin that is dropped, scaled or applied with the wrong
    // sign moves the pixels.
    const CPoint org{7, -9};

    for (int dotsPerMetre : {kDpm254, kDpm96}) {
        SCOPED_TRACE(dotsPerMetre);
        QImage whole = MakeImage(500, 300, dotsPerMetre);
        QImage pieces = MakeImage(500, 300, dotsPerMetre);
        QImage segments = MakeImage(500, 300, dotsPerMetre);
        // Filled in from inside the first callback, since the DC no longer exists when the
        // expected vertex pixels are computed.
        int dpi = 0;
        Draw(whole, [&](CDC& dc) {
            dc.SetViewportOrg(org.x, org.y);
            dc.Polyline(wave.data(), static_cast<int>(wave.size()));
            dpi = dc.GetLogicalDpiX();
        });
        // Each segment on its own, backwards and in reverse order.
        Draw(pieces, [&](CDC& dc) {
            dc.SetViewportOrg(org.x, org.y);
            // Counts down to 1 and uses i - 1 as the other end, so the unsigned index never goes
            // below zero. 121 points give 120 segments.
            for (size_t i = wave.size() - 1; i > 0; --i) {
                const CPoint segment[] = {wave[i], wave[i - 1]};
                dc.Polyline(segment, 2);
            }
        });
        // The third image draws the same path with LineTo, which leaves out one end of each line.
        // It is the base against which the polyline's extra pixels are judged.
        Draw(segments, [&](CDC& dc) {
            dc.SetViewportOrg(org.x, org.y);
            dc.MoveTo(wave[0].x, wave[0].y);
            for (size_t i = 1; i < wave.size(); ++i)
                dc.LineTo(wave[i].x, wave[i].y);
        });
        // Guards against an empty success: three blank images would agree with one another. The
        // lower bound at 96 dpi reflects the shorter path in pixels.
        EXPECT_GT(CountNot(whole, kWhite), dotsPerMetre == kDpm254 ? 2000 : 600);
        // Equality shows that neither the direction of a segment nor the order of drawing affects
        // the pixels.
        EXPECT_EQ(whole, pieces);

        // Every vertex is inked, the last one too; beyond what LineTo paints there are only vertices,
        // as a line leaves out its far end.
        std::vector<QPoint> vertices;
        // Repeats the DC's mapping: scale and round the logical value, negate y, and only then add
        // the origin. Adding the origin before rounding could land on a neighbouring pixel.
        for (const CPoint& p : wave)
            vertices.emplace_back(CUnitMapping::ToDevice(p.x, dpi) + org.x, -CUnitMapping::ToDevice(p.y, dpi) + org.y);
        for (const QPoint& v : vertices)
            EXPECT_EQ(whole.pixel(v), kBlack) << v.x() << ", " << v.y();
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x) {
                // Checks both directions: whatever LineTo inks the polyline must ink too, and a
                // pixel that only the polyline inks must be a vertex.
                if (segments.pixel(x, y) != kWhite) {
                    EXPECT_EQ(whole.pixel(x, y), kBlack) << x << ", " << y;
                } else if (whole.pixel(x, y) != kWhite) {
                    EXPECT_NE(std::find(vertices.begin(), vertices.end(), QPoint(x, y)), vertices.end())
                        << x << ", " << y;
                }
            }
    }
}

// In NOT-XOR a vertex painted by both its segments would cancel out: the corners of a zigzag stay.
TEST(QtDC, NotXorPolylineKeepsItsCorners)
{
    // Five points make four segments, and the three inner points each belong to two of them. Over
    // white, a black NOT-XOR pen gives black the first time and white again the second, so a
    // corner painted twice would vanish.
    const CPoint zigzag[] = {{10, -10}, {20, -60}, {30, -10}, {40, -60}, {50, -10}};
    QImage image = MakeImage(100, 100);
    Draw(image, [&](CDC& dc) {
        dc.SetROP2(R2_NOTXORPEN);
        dc.Polyline(zigzag, 5);
    });
    // Only the inner corners are tested, as the two end points belong to a single segment. At 254
    // dpi with no origin, a pixel is found by negating y.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(image.pixel(zigzag[i].x, -zigzag[i].y), kBlack) << i;
}

// --- Pens: thin ones are one pixel, wider ones scale with the device ---------------------------

struct PenCase {
    int dotsPerMetre;
    // Thickness is the width times dpi / 254, rounded, but at least 1. A width of 0 therefore
    // still draws a one-pixel line.
    int width;      // logical units
    int thickness;  // device pixels
};

// Converts back to a whole dpi so that a failure reads like "5 units at 96 dpi" instead of showing
// dots per metre or raw bytes.
void PrintTo(const PenCase& c, std::ostream* os)
{
    *os << c.width << " units at " << std::lround(c.dotsPerMetre * 0.0254) << " dpi";
}

class QtDCPenWidth : public ::testing::TestWithParam<PenCase> {};

TEST_P(QtDCPenWidth, ThicknessFollowsTheDeviceAndTheLengthStaysExact)
{
    const PenCase& c = GetParam();
    const double dpi = c.dotsPerMetre * 0.0254;
    // 300 units become 113 pixels at 96 dpi, 300 at 254 dpi and 1417 at 1200 dpi.
    const int length = static_cast<int>(std::lround(300 * dpi / 254));
    // Leaves 50 pixels at either end and about 100 above and below, so that caps or extra
    // thickness would show up instead of being clipped away.
    QImage image = MakeImage(length + 100, 200, c.dotsPerMetre);
    Draw(image, [&](CDC& dc) {
        dc.SetViewportOrg(50, 100);
        CPenSelect pen(dc, LOGPEN{PS_SOLID, c.width, RGB(255, 0, 0)});
        dc.MoveTo(0, 0);
        dc.LineTo(300, 0);  // 30 mm
    });
    const QRect ink = InkBox(image);
    EXPECT_EQ(ink.height(), c.thickness);
    EXPECT_NEAR(ink.width(), length, 1);  // flat caps add nothing at the ends
    EXPECT_NEAR(ink.left(), 50, 1);
    // Red pixels filling the whole ink box mean a solid bar: no smoothed edge rows and no ragged
    // ends.
    EXPECT_EQ(Count(image, [](QRgb p) { return p == kRed; }), ink.width() * ink.height());  // solid, not smoothed
}

// At 96 dpi, 3 units are 1.13 pixels and stay at 1, 5 are 1.89 and become 2, 6 are 2.27 and also
// 2, and 10 are 3.78 and become 4. At 1200 dpi even 1 unit is 4.7 pixels, hence 5, and 5 units are
// 23.6, hence 24.
INSTANTIATE_TEST_SUITE_P(Pens, QtDCPenWidth,
                         ::testing::Values(PenCase{kDpm96, 0, 1}, PenCase{kDpm96, 1, 1}, PenCase{kDpm96, 3, 1},
                                           PenCase{kDpm96, 5, 2}, PenCase{kDpm96, 6, 2}, PenCase{kDpm96, 10, 4},
                                           PenCase{kDpm254, 1, 1}, PenCase{kDpm254, 5, 5},
                                           PenCase{kDpm1200, 1, 5}, PenCase{kDpm1200, 5, 24}));

// --- Rectangles ----------------------------------------------------------------------------

struct RectCase {
    const char* name;
    LOGPEN pen;
    LOGBRUSH brush;
    // With a null pen this is the brush colour, because the fill then extends over the edge pixels
    // as well.
    QRgb border;    // the rectangle's edge pixels
    QRgb interior;  // everything inside them
};

void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }

class QtDCRectangle : public ::testing::TestWithParam<RectCase> {};

TEST_P(QtDCRectangle, OutlinesAndFillsExactlyItsArea)
{
    const RectCase& c = GetParam();
    QImage image = MakeImage(300, 200);
    Draw(image, [&](CDC& dc) {
        CPenSelect pen(dc, c.pen);
        CBrushSelect brush(dc, c.brush);
        dc.Rectangle(CRect{100, -50, 200, -120});  // top has the larger y
    });
    // Right and bottom are exclusive: x runs from 100 to 199 and the rows from 50 to 119, so the
    // size is 100 by 70 with the outline inside it.
    const QRect area(100, 50, 100, 70);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = area.contains(x, y);
            // QRect::right() and bottom() return the last pixel inside, 199 and 119 here, so these
            // comparisons pick out the outline itself and not the pixels just beyond it.
            const bool edge = inside && (x == area.left() || x == area.right() || y == area.top() || y == area.bottom());
            const QRgb expected = !inside ? kWhite : edge ? c.border : c.interior;
            // ASSERT stops at the first wrong pixel; with EXPECT a misplaced rectangle would
            // report thousands of failures.
            ASSERT_EQ(image.pixel(x, y), expected) << "at " << x << ", " << y;
        }
}

// The same-colour case shows an outline that is missing or displaced only through the total area,
// while the two-colour case shows where pen and brush meet. The null cases carry a colour too,
// which must not appear.
INSTANTIATE_TEST_SUITE_P(
    Rectangles, QtDCRectangle,
    ::testing::Values(RectCase{"PenAndBrushSameColour", {PS_SOLID, 1, RGB(255, 0, 0)}, {BS_SOLID, RGB(255, 0, 0)}, kRed, kRed},
                      RectCase{"PenAndBrush", {PS_SOLID, 1, RGB(255, 0, 0)}, {BS_SOLID, RGB(0, 0, 255)}, kRed, kBlue},
                      RectCase{"NullPen", {PS_NULL, 1, RGB(255, 0, 0)}, {BS_SOLID, RGB(0, 0, 255)}, kBlue, kBlue},
                      RectCase{"NullBrush", {PS_SOLID, 1, RGB(255, 0, 0)}, {BS_NULL, RGB(0, 0, 255)}, kRed, kWhite},
                      RectCase{"Nothing", {PS_NULL, 1, 0}, {BS_NULL, 0}, kWhite, kWhite}),
    [](const auto& info) { return std::string(info.param.name); });

// Every state that could leak into the fill is set to something visible first: a wide red pen, a
// null brush and NOT-XOR. The black background matters as well, since a fill in NOT-XOR would not
// come out as plain blue on it.
TEST(QtDC, FillSolidRectIgnoresPenBrushAndRasterOperation)
{
    QImage image = MakeImage(300, 200);
    image.fill(kBlack);
    Draw(image, [](CDC& dc) {
        dc.SetViewportOrg(10, 5);
        dc.SelectPen(LOGPEN{PS_SOLID, 10, RGB(255, 0, 0)});
        dc.SelectBrush(LOGBRUSH{BS_NULL, 0});
        dc.SetROP2(R2_NOTXORPEN);
        dc.MoveTo(200, -100);  // leaves the painter in its XOR mode
        dc.LineTo(280, -100);
        dc.FillSolidRect(CRect{20, -30, 60, -50}, RGB(0, 0, 255));
    });
    // The origin (10, 5) moves the rectangle from 20..60 by 30..50 to 30..70 by 35..55, which is
    // 40 by 20 pixels. The crop to 150 columns keeps out the line, which starts near column 210.
    EXPECT_EQ(InkBox(image.copy(0, 0, 150, 200), kBlack), QRect(30, 35, 40, 20));
    EXPECT_EQ(Count(image, [](QRgb p) { return p == kBlue; }), 40 * 20);
}

// --- NOT-XOR: drawing twice restores the picture ----------------------------------------------

TEST(QtDC, NotXorDrawnTwiceRestoresTheImageBitForBit)
{
    // Each colour channel varies differently across the image, so a pixel that is restored wrongly
    // or shifted is very unlikely to match by chance.
    QImage background = MakeImage(300, 200);
    for (int y = 0; y < background.height(); ++y)
        for (int x = 0; x < background.width(); ++x)
            background.setPixel(x, y, qRgb((x * 7) & 255, (y * 5) & 255, ((x + y) * 3) & 255));
    const CPoint zigzag[] = {{10, -10}, {100, -150}, {150, -20}, {290, -180}};

    // Covers the different drawing paths: a thin line, a wide pen, joined segments, and an outline
    // with a fill. Within one pass an overlap may cancel itself, but the second pass has to repeat
    // it exactly.
    const std::vector<std::pair<const char*, std::function<void(CDC&)>>> drawings = {
        {"thin line", [](CDC& dc) { dc.MoveTo(5, -100); dc.LineTo(295, -40); }},
        {"cursor pen", [](CDC& dc) {
             CPenSelect pen(dc, LOGPEN{PS_SOLID, 6, RGB(255, 0, 0)});
             dc.MoveTo(150, 0);
             dc.LineTo(150, -200);
         }},
        {"polyline", [&](CDC& dc) {
             CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, RGB(0, 0, 255)});
             dc.Polyline(zigzag, 4);
         }},
        {"rectangle", [](CDC& dc) {
             CBrushSelect brush(dc, LOGBRUSH{BS_SOLID, RGB(0, 200, 0)});
             dc.Rectangle(CRect{40, -40, 120, -90});
         }},
    };
    for (const auto& [name, draw] : drawings) {
        QImage image = background.copy();
        // Opens a new painter and DC for each pass, so the second drawing cannot rely on state
        // left by the first. The init-capture of draw is needed because C++17 does not let a
        // lambda capture a structured binding directly.
        const auto drawNotXor = [&, &draw = draw] {
            QPainter painter(&image);
            CQtDC dc(painter);
            dc.SetROP2(R2_NOTXORPEN);
            draw(dc);
        };
        drawNotXor();
        // Without this, drawing nothing at all would pass the comparison after the second call.
        EXPECT_NE(image, background) << name;
        drawNotXor();
        // NOT(NOT(d XOR p) XOR p) is d again for any colours, but only if both passes touch the
        // same pixels and blend none of them.
        EXPECT_EQ(image, background) << name;
    }
}

// NOT(white XOR pen) is the pen itself and NOT(black XOR pen) is its inverse, so one red line
// reads red on the left half and cyan on the right.
TEST(QtDC, NotXorOverWhiteShowsThePenColourAndOverBlackItsInverse)
{
    QImage image = MakeImage(200, 100);
    Draw(image, [](CDC& dc) {
        dc.FillSolidRect(CRect{100, 0, 200, -100}, RGB(0, 0, 0));
        dc.SetROP2(R2_NOTXORPEN);
        CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, RGB(255, 0, 0)});
        dc.MoveTo(0, -50);
        dc.LineTo(200, -50);
    });
    EXPECT_EQ(image.pixel(50, 50), kRed);
    EXPECT_EQ(image.pixel(150, 50), qRgb(0, 255, 255));
}

// Print preview records pages as pictures and replays them on the screen's raster engine: a
// raster operation recorded there would come out on the preview though never on paper.
TEST(QtDC, NotXorIsDrawnPlainlyOnEnginesOtherThanRaster)
{
    // A picture stores drawing commands instead of pixels, so an operation recorded here takes
    // effect only when it is replayed on the image below.
    QPicture picture;
    {
        QPainter painter(&picture);
        // The test would prove nothing if the picture were painted by the raster engine, where
        // NOT-XOR is really applied.
        ASSERT_NE(painter.paintEngine()->type(), QPaintEngine::Raster);
        CQtDC dc(painter, true);
        dc.FillSolidRect(CRect{0, 0, 100, -100}, RGB(0, 0, 0));
        dc.SetROP2(R2_NOTXORPEN);
        CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, RGB(255, 0, 0)});
        // Two passes would cancel each other in NOT-XOR and leave the block black. Drawn plainly,
        // the second just covers the first in red.
        for (int i = 0; i < 2; ++i) {
            dc.MoveTo(10, -50);
            dc.LineTo(90, -50);
        }
    }
    QImage image = MakeImage(100, 100, kDpm96);
    // The recording painter has ended with its scope, which completes the picture before it is
    // played back.
    QPainter replay(&image);
    replay.drawPicture(0, 0, picture);
    replay.end();
    // The position follows the picture's own dpi, which need not be the image's: at 96 dpi, 50
    // units are 18.9, so pixel 19. Row and column are the same because the line lies at y = -50
    // and x = 50 is its middle.
    const int at = static_cast<int>(std::lround(50 * picture.logicalDpiX() / 254.0));
    EXPECT_EQ(image.pixel(at, at), kRed);
    // Cyan is what a red NOT-XOR pen leaves on black, so a single such pixel would show that the
    // raster operation got into the recording.
    EXPECT_EQ(Count(image, [](QRgb p) { return p == qRgb(0, 255, 255); }), 0);
}

// --- Text ---------------------------------------------------------------------------------

class QtDCText : public ::testing::Test {
protected:
    static constexpr int kRefX = 300;
    static constexpr int kRefY = 100;  // device row of logical y = -100 at 254 dpi

    // Reads m_lf at the moment of the call, so a test can change the font between two calls. The
    // background is filled before the DC opens and should be the colour later passed to InkBox.
    QImage DrawText(int align, const QString& text, int bkMode = TRANSPARENT, COLORREF colour = RGB(0, 0, 0),
                    QRgb background = kWhite)
    {
        QImage image = MakeImage(600, 250);
        image.fill(background);
        Draw(image, [&](CDC& dc) {
            CFontSelect font(dc, m_lf);
            dc.SetTextAlign(align);
            dc.SetBkMode(bkMode);
            dc.SetTextColor(colour);
            dc.TextOut(kRefX, -kRefY, text.toStdString());
        });
        return image;
    }

    // A 33-unit cell, which is 33 pixels at the 254 dpi used by DrawText.
    LOGFONT m_lf = Font(33);
};

TEST_F(QtDCText, RightTopTextEndsLeftOfThePointAndHangsBelowItUpright)
{
    const QString text = QStringLiteral("Va/kV 12");
    const QImage image = DrawText(TA_RIGHT | TA_TOP, text);
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LT(ink.right(), kRefX);
    // Allows a few pixels for the last glyph's side bearing. Together with the check above, the
    // ink must end in columns 295 to 299.
    EXPECT_GT(ink.right(), kRefX - 6);
    EXPECT_GE(ink.top(), kRefY);
    EXPECT_LT(ink.top(), kRefY + 15);

    // The same string drawn upright by plain QPainter: the glyphs must match pixel for pixel.
    QImage plain = MakeImage(600, 250);
    {
        QPainter p(&plain);
        p.setFont(CQtDC::MakeQFont(m_lf, 254));
        p.setPen(Qt::black);
        p.drawText(QPoint(40, 120), text);
    }
    // The two drawings sit at different places, so each is cropped to its own ink before
    // comparing. A mirrored, turned or smoothed-in-scaling glyph would differ, which matters
    // because the logical y axis points up while text must not be flipped.
    const QRect plainInk = InkBox(plain);
    ASSERT_EQ(plainInk.size(), ink.size());
    EXPECT_EQ(image.copy(ink), plain.copy(plainInk));
}

// Qt's own layout of the same string in a rectangle whose matching edge is the reference point.
static QRect ReferenceInk(const QFont& font, const QString& text, int align, int refX, int refY)
{
    // Uses the same size and resolution as DrawText, so both ink boxes can be compared without
    // conversion.
    QImage image = MakeImage(600, 250);
    QPainter p(&image);
    p.setFont(font);
    p.setPen(Qt::black);
    if ((align & TA_VERTMASK) == TA_BASELINE) {
        // No rectangle has a baseline edge: draw at the point and move by Qt's horizontal layout.
        const QRect left = ReferenceInk(font, text, (align & TA_HORZMASK) | TA_TOP, refX, refY);
        const QRect plainLeft = ReferenceInk(font, text, TA_LEFT | TA_TOP, refX, refY);
        p.drawText(QPointF(refX + left.left() - plainLeft.left(), refY), text);
        p.end();
        return InkBox(image);
    }
    // Much larger than the text, so nothing is squeezed or clipped. With QRectF, right is left
    // plus width, so moveRight places the edge exactly on refX.
    QRectF box(refX, refY, 500, 200);
    int flags = Qt::TextSingleLine;
    switch (align & TA_HORZMASK) {
    case TA_RIGHT: box.moveRight(refX); flags |= Qt::AlignRight; break;
    // Half of the 500-pixel width, which puts the middle of the box on refX.
    case TA_CENTER: box.moveLeft(refX - 250); flags |= Qt::AlignHCenter; break;
    default: flags |= Qt::AlignLeft; break;
    }
    if ((align & TA_VERTMASK) == TA_BOTTOM) {
        box.moveBottom(refY);
        flags |= Qt::AlignBottom;
    } else {
        flags |= Qt::AlignTop;
    }
    p.drawText(box, flags, text);
    p.end();
    return InkBox(image);
}

TEST_F(QtDCText, AlignmentPutsTheNamedEdgeAtTheReferencePointAsQtLaysItOut)
{
    // Mixes a descender with a Hangul syllable, so the line may need a second font while its edges
    // must still agree with Qt's layout.
    const QString text = QStringLiteral("Sample Num. 가");
    const QFont font = CQtDC::MakeQFont(m_lf, 254);
    // All nine combinations of three horizontal and three vertical alignments are tried, each in a
    // fresh image.
    for (int h : {TA_LEFT, TA_CENTER, TA_RIGHT})
        for (int v : {TA_TOP, TA_BASELINE, TA_BOTTOM}) {
            const QRect ink = InkBox(DrawText(h | v, text));
            const QRect expected = ReferenceInk(font, text, h | v, kRefX, kRefY);
            SCOPED_TRACE(testing::Message() << "align " << (h | v));
            ASSERT_FALSE(ink.isEmpty());
            // Qt puts a right-aligned or centred string at a fractional x, the DC on a whole pixel: the
            // glyphs may come out a pixel wider or narrower.
            EXPECT_NEAR(ink.width(), expected.width(), 1);
            // Exact, unlike the width: only x can be fractional here, so the rows of the glyphs
            // have no reason to change.
            EXPECT_EQ(ink.height(), expected.height());
            EXPECT_NEAR(ink.left(), expected.left(), 1);
            EXPECT_NEAR(ink.top(), expected.top(), 1);
            // Where the ink lies against the point, whatever the font.
            if (h == TA_LEFT) {
                EXPECT_GE(ink.left(), kRefX);
            } else if (h == TA_RIGHT) {
                EXPECT_LT(ink.right(), kRefX);
            } else {
                // The ink centre can differ from the layout centre because the side bearings at
                // the two ends are not equal, hence the wider margin.
                EXPECT_NEAR(ink.center().x(), kRefX, 3);
            }
            if (v == TA_TOP) {
                EXPECT_GE(ink.top(), kRefY);
            } else if (v == TA_BOTTOM) {
                EXPECT_LT(ink.bottom(), kRefY);
            }
            if (v == TA_BASELINE) {
                EXPECT_LT(ink.top(), kRefY);
                EXPECT_GT(ink.bottom(), kRefY);  // the descender of 'p'
            }
        }
}

TEST_F(QtDCText, UsesTheTextColourNotThePenAndPaintsWhiteWhenOpaque)
{
    const QString text = QStringLiteral("Trigger Time");
    QImage image = MakeImage(600, 250);
    Draw(image, [&](CDC& dc) {
        // The green line is drawn first so that the pen has really been in use when the text
        // comes. Text painted with it would be green.
        CPenSelect pen(dc, LOGPEN{PS_SOLID, 1, RGB(0, 255, 0)});
        dc.MoveTo(0, -10);
        dc.LineTo(10, -10);
        CFontSelect font(dc, m_lf);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 255));
        dc.TextOut(kRefX, -kRefY, text.toStdString());
    });
    // Cuts off the rows above 50, and with them the green line at row 10.
    const QImage textOnly = image.copy(0, 50, 600, 200);
    EXPECT_GT(Count(textOnly, [](QRgb p) { return p == kBlue; }), 50);
    // Smoothed edges between blue and white have at least as much blue as green, so this finds
    // traces of the green pen without objecting to antialiasing.
    EXPECT_EQ(Count(textOnly, [](QRgb p) { return qGreen(p) > qBlue(p); }), 0);

    // Black text on black makes the glyphs themselves invisible, so any ink in the opaque version
    // comes from the background box alone.
    const QImage transparent = DrawText(TA_LEFT | TA_TOP, text, TRANSPARENT, RGB(0, 0, 0), kBlack);
    const QImage opaque = DrawText(TA_LEFT | TA_TOP, text, OPAQUE, RGB(0, 0, 0), kBlack);
    EXPECT_EQ(CountNot(transparent, kBlack), 0);  // black on black
    const QRect box = InkBox(opaque, kBlack);
    EXPECT_GE(box.top(), kRefY - 1);
    EXPECT_LE(box.top(), kRefY + 1);
    EXPECT_NEAR(box.left(), kRefX, 1);
    EXPECT_GE(box.height(), 33);
    // More than half of the box has to be pure white, which rules out a mere outline or a halo
    // round the letters.
    EXPECT_GT(Count(opaque, [](QRgb p) { return p == kWhite; }), box.width() * box.height() / 2);
}

struct FontSizeCase {
    int dotsPerMetre;
    int lfHeight;
};

void PrintTo(const FontSizeCase& c, std::ostream* os)
{
    *os << c.lfHeight << " units at " << std::lround(c.dotsPerMetre * 0.0254) << " dpi";
}

// A positive height is the character cell's: ascent plus descent, as the opaque background of a text
// shows it, is the height in units scaled by the device's resolution, within a pixel.
class QtDCCellHeight : public ::testing::TestWithParam<FontSizeCase> {};

TEST_P(QtDCCellHeight, AscentPlusDescentIsTheHeightInUnits)
{
    const FontSizeCase& c = GetParam();
    const double dpi = c.dotsPerMetre * 0.0254;
    const double cell = c.lfHeight * dpi / 254;  // 33 units at 96 dpi: 12.47 pixels
    const LOGFONT lf = Font(c.lfHeight);
    // The side grows with the cell and still leaves room for the offset of 50 units, which is 19
    // pixels at 96 dpi but 236 at 1200 dpi.
    const int side = static_cast<int>(3 * cell) + 40;
    QImage image = MakeImage(side, side, c.dotsPerMetre);
    image.fill(kBlack);
    Draw(image, [&](CDC& dc) {
        CFontSelect font(dc, lf);
        dc.SetBkMode(OPAQUE);
        // White text on the white opaque background merges into one solid block, so the ink box
        // measures the whole cell and not the letter.
        dc.SetTextColor(RGB(255, 255, 255));
        dc.TextOut(50, -50, "H");
    });
    EXPECT_NEAR(InkBox(image, kBlack).height(), cell, 1.0);
    // Metrics for the image as device must agree with what was painted; without the device
    // argument they would be resolved for the screen instead.
    const QFontMetrics fm(CQtDC::MakeQFont(lf, static_cast<int>(std::lround(dpi))), &image);
    EXPECT_NEAR(fm.ascent() + fm.descent(), cell, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Fonts, QtDCCellHeight,
                         ::testing::Values(FontSizeCase{kDpm96, 33}, FontSizeCase{kDpm96, 50}, FontSizeCase{kDpm96, 100},
                                           FontSizeCase{kDpm254, 33}, FontSizeCase{kDpm1200, 33}));

// A printer resolves the font on its own device: the cell is the height there too.
TEST(QtDCFont, CellHeightOnAPdfWriter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QPdfWriter pdf(dir.filePath(QStringLiteral("cell.pdf")));
    // Set before the painter opens, as the DC takes its scale from the device: 33 units become
    // 155.9 pixels and 50 become 236.2.
    pdf.setResolution(1200);
    QPainter painter(&pdf);
    const CQtDC dc(painter, true);
    ASSERT_EQ(dc.GetLogicalDpiY(), 1200);
    for (const int height : {33, 50}) {
        const QFontMetricsF fm(CQtDC::MakeQFont(Font(height), dc.GetLogicalDpiY()), &pdf);
        EXPECT_NEAR(fm.ascent() + fm.descent(), height * 1200.0 / 254, 1.0) << height;
    }
}

// A negative height is the em's: the ink of a capital is that of the font at that pixel size.
class QtDCEmHeight : public ::testing::TestWithParam<FontSizeCase> {};

TEST_P(QtDCEmHeight, PixelSizeIsTheHeightInUnitsScaledByTheDpi)
{
    const FontSizeCase& c = GetParam();
    const double dpi = c.dotsPerMetre * 0.0254;
    // The height is negative here, so the sign is turned to get a positive size.
    const double pixelSize = -c.lfHeight * dpi / 254;  // -33 units at 96 dpi: 12.47
    const QString text = QStringLiteral("H");
    const LOGFONT lf = Font(c.lfHeight);
    const int side = static_cast<int>(4 * pixelSize) + 40;
    QImage image = MakeImage(side, side, c.dotsPerMetre);
    Draw(image, [&](CDC& dc) {
        CFontSelect font(dc, lf);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(50, -50, text.toStdString());
    });
    const int ink = InkBox(image).height();
    const QFont qf = CQtDC::MakeQFont(lf, static_cast<int>(std::lround(dpi)));
    // Scaled sizes are seldom whole, so the ink is held between those of the two nearest whole
    // sizes: 12.47 must lie between 12 and 13 pixels. This leaves the rounding open but catches a
    // cell height taken for an em.
    EXPECT_GE(ink, PlainInkHeight(qf, static_cast<int>(std::floor(pixelSize)), text)) << pixelSize;
    EXPECT_LE(ink, PlainInkHeight(qf, static_cast<int>(std::ceil(pixelSize)), text)) << pixelSize;
}

INSTANTIATE_TEST_SUITE_P(Fonts, QtDCEmHeight,
                         ::testing::Values(FontSizeCase{kDpm96, -33}, FontSizeCase{kDpm96, -50}, FontSizeCase{kDpm254, -33},
                                           FontSizeCase{kDpm1200, -33}));

// The same height as a cell gives a smaller font than as an em: the cell holds the descent too.
TEST(QtDCFont, ACellIsSmallerThanTheSameEm)
{
    // Serves only as the device that metrics are resolved for; nothing is painted on it.
    QImage image = MakeImage(10, 10, kDpm96);
    const QFontMetricsF cell(CQtDC::MakeQFont(Font(33), 96), &image);
    const QFontMetricsF em(CQtDC::MakeQFont(Font(-33), 96), &image);
    EXPECT_LT(cell.ascent() + cell.descent(), em.ascent() + em.descent());
    EXPECT_LT(cell.capHeight(), em.capHeight());
}

TEST_F(QtDCText, Weight700IsBold)
{
    const QString text = QStringLiteral("Ia Ib Ic");
    // Measured before the weight is changed, since DrawText takes the font from m_lf.
    const int regular = CountNot(DrawText(TA_LEFT | TA_TOP, text), kWhite);
    m_lf.lfWeight = 700;
    const int bold = CountNot(DrawText(TA_LEFT | TA_TOP, text), kWhite);
    // Demands at least a fifth more ink, so that small differences in smoothing cannot pass for
    // bold.
    EXPECT_GT(bold, regular * 6 / 5);
    // Asks for the font that was actually resolved, not just the one requested.
    EXPECT_TRUE(QFontInfo(CQtDC::MakeQFont(m_lf, 254)).bold());
}

TEST(QtDCFont, FacesNotInstalledBecomeAHangulSansAndHangulRenders)
{
    // Both assertions check the machine and not the DC: a Hangul font must exist to fall back on,
    // and the requested face must be absent, or no substitution would take place.
    const QStringList korean = QFontDatabase::families(QFontDatabase::Korean);
    ASSERT_FALSE(korean.isEmpty()) << "no font with Hangul installed (fonts-nanum)";
    ASSERT_FALSE(QFontDatabase::hasFamily(QStringLiteral("굴림")));

    for (const char* face : {"굴림", "No Such Face", ""}) {
        const QFont font = CQtDC::MakeQFont(Font(33, face), 96);
        const QString family = QFontInfo(font).family();
        // A family listed for Korean could still be resolved to a font that lacks the glyphs, so
        // the next check asks for U+AC00, the first Hangul syllable, in the font itself.
        EXPECT_TRUE(korean.contains(family)) << face << " became " << family.toStdString();
        EXPECT_TRUE(QRawFont::fromFont(font, QFontDatabase::Korean).supportsCharacter(QChar(0xAC00))) << face;
    }

    // An installed face is kept.
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans"))) {
        // The substitution must not replace faces that do exist. The check depends on the machine
        // and is left out where the font is missing.
        EXPECT_EQ(QFontInfo(CQtDC::MakeQFont(Font(33, "DejaVu Sans"), 96)).family(), QStringLiteral("DejaVu Sans"));
    }

    // The glyphs of a Korean label really come out: three distinct syllables, not three empty boxes.
    QImage image = MakeImage(400, 100);
    Draw(image, [](CDC& dc) {
        CFontSelect font(dc, Font(33, "굴림"));
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, -10, "가나다");
    });
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    // The syllables have equal advances, so each third holds about one of them. Integer division
    // drops at most two columns at the right.
    const int third = ink.width() / 3;
    const QImage a = image.copy(ink.left(), ink.top(), third, ink.height());
    const QImage b = image.copy(ink.left() + third, ink.top(), third, ink.height());
    // Missing glyphs are typically drawn as the same box for every character, which would make the
    // two parts equal.
    EXPECT_NE(a, b);
    EXPECT_GE(ink.height(), 20);
}

// --- State: SaveDC / RestoreDC ---------------------------------------------------------------

TEST(QtDC, RestoreDCBringsBackPenBrushFontRasterOperationAndOrigin)
{
    // Shared by both drawings, so a difference in the result cannot come from the font request.
    const LOGFONT small = Font(33);
    QImage restored = MakeImage(500, 300);
    Draw(restored, [&](CDC& dc) {
        dc.SelectPen(LOGPEN{PS_SOLID, 1, RGB(255, 0, 0)});
        dc.SelectBrush(LOGBRUSH{BS_SOLID, RGB(0, 0, 255)});
        dc.SelectFont(small);
        dc.SetBkMode(TRANSPARENT);
        // Everything set up to here is saved; the lines up to RestoreDC then change each item to
        // something that would clearly alter the later drawing.
        const int id = dc.SaveDC();
        dc.SelectPen(LOGPEN{PS_SOLID, 20, RGB(0, 255, 0)});
        dc.SelectBrush(LOGBRUSH{BS_NULL, 0});
        dc.SelectFont(Font(120, "", 700));
        dc.SetBkMode(OPAQUE);
        dc.SetROP2(R2_NOTXORPEN);
        dc.SetViewportOrg(60, 70);
        // No text colour was chosen before SaveDC, so restoring has to bring back the initial one,
        // which the second image also uses.
        dc.SetTextColor(RGB(0, 255, 0));
        // A failed ASSERT leaves only this lambda, not the test, so the comparisons after it still
        // run.
        ASSERT_TRUE(dc.RestoreDC(id));
        EXPECT_EQ(dc.GetViewportOrg(), (CPoint{0, 0}));
        // The saved state is used up by the first restore, so the same id is no longer valid.
        EXPECT_FALSE(dc.RestoreDC(id));
        dc.MoveTo(10, -10);
        dc.LineTo(200, -10);
        dc.Rectangle(CRect{10, -30, 100, -80});
        dc.TextOut(10, -150, "H");
    });

    // The same drawing without the detour.
    QImage direct = MakeImage(500, 300);
    Draw(direct, [&](CDC& dc) {
        dc.SelectPen(LOGPEN{PS_SOLID, 1, RGB(255, 0, 0)});
        dc.SelectBrush(LOGBRUSH{BS_SOLID, RGB(0, 0, 255)});
        dc.SelectFont(small);
        dc.SetBkMode(TRANSPARENT);
        dc.MoveTo(10, -10);
        dc.LineTo(200, -10);
        dc.Rectangle(CRect{10, -30, 100, -80});
        dc.TextOut(10, -150, "H");
    });
    EXPECT_EQ(restored, direct);
    // Two fixed samples ensure that the images are not merely equal but really show the line in
    // the red pen and the rectangle in the blue brush.
    EXPECT_EQ(restored.pixel(50, 10), kRed);
    EXPECT_EQ(restored.pixel(50, 50), kBlue);
}

TEST(QtDC, LeavesThePainterAsItFoundIt)
{
    QImage image = MakeImage(100, 100);
    QPainter painter(&image);
    // A shifted transform and an unusual pen make it visible if the DC resets the painter to
    // defaults instead of putting back what was there.
    painter.translate(5, 5);
    painter.setPen(QPen(Qt::magenta, 3));
    {
        // The inner scope ends the DC while the painter is still active, because the state is
        // compared after the DC's destructor has run.
        CQtDC dc(painter);
        dc.SelectPen(LOGPEN{PS_SOLID, 10, RGB(255, 0, 0)});
        dc.SetROP2(R2_NOTXORPEN);
        dc.MoveTo(0, 0);
        dc.LineTo(50, -50);
        dc.TextOut(0, 0, "x");
    }
    EXPECT_EQ(painter.transform(), QTransform::fromTranslate(5, 5));
    EXPECT_EQ(painter.pen(), QPen(Qt::magenta, 3));
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
}

// --- Clip box, DPI and the printing flag ---------------------------------------------------

struct ClipCase {
    const char* name;
    int dotsPerMetre;
    // In device pixels, independent of the origin, because it is set on the painter before the DC
    // exists.
    QRect clipPx;  // empty: no clip
    CPoint org;
    CRect expected;
};

void PrintTo(const ClipCase& c, std::ostream* os) { *os << c.name; }

class QtDCClipBox : public ::testing::TestWithParam<ClipCase> {};

TEST_P(QtDCClipBox, IsTheClipInLogicalUnitsCoveringEveryPixel)
{
    const ClipCase& c = GetParam();
    QImage image = MakeImage(500, 300, c.dotsPerMetre);
    QPainter painter(&image);
    // Without a clip the box has to come from the whole device, so this case leaves the painter
    // untouched.
    if (!c.clipPx.isEmpty())
        painter.setClipRect(c.clipPx);
    CQtDC dc(painter);
    dc.SetViewportOrg(c.org.x, c.org.y);
    EXPECT_EQ(dc.GetClipBox(), c.expected);
}

// The origin is taken off first and the result scaled by 254 / dpi: with origin {20, 30}, column
// 100 becomes 80 and row 50 becomes -20. At 96 dpi the edges go outward to whole units: pixels 1
// to 11 span 2.65 to 29.1 units, giving 2 and 30, and 500 pixels give 1322.9, hence 1323. Rounding
// inward would leave part of an edge pixel unpainted.
INSTANTIATE_TEST_SUITE_P(
    Clip, QtDCClipBox,
    ::testing::Values(ClipCase{"WholeImage", kDpm254, QRect(), {0, 0}, CRect{0, 0, 500, -300}},
                      ClipCase{"ClipRect", kDpm254, QRect(100, 50, 200, 100), {0, 0}, CRect{100, -50, 300, -150}},
                      ClipCase{"ScrolledOrigin", kDpm254, QRect(100, 50, 200, 100), {20, 30}, CRect{80, -20, 280, -120}},
                      ClipCase{"WholeImageAt96Dpi", kDpm96, QRect(), {0, 0}, CRect{0, 0, 1323, -794}},
                      ClipCase{"RoundedOutward", kDpm96, QRect(1, 1, 10, 10), {0, 0}, CRect{2, -2, 30, -30}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QtDC, ReportsTheDeviceDpiAndThePrintingFlag)
{
    QImage image = MakeImage(10, 10, kDpm1200);
    QPainter painter(&image);
    CQtDC screen(painter);
    EXPECT_EQ(screen.GetLogicalDpiX(), 1200);
    EXPECT_EQ(screen.GetLogicalDpiY(), 1200);
    EXPECT_FALSE(screen.IsPrinting());
    // The same painter gives both answers, so the flag comes from the constructor argument and is
    // not derived from the device.
    CQtDC printer(painter, true);
    EXPECT_TRUE(printer.IsPrinting());
}

// --- PDF: physical size on a printer, no raster operation -------------------------------------

TEST(QtDCPdf, ThirtyMillimetresLineAndNotXorDrawnPlainly)
{
    // The PDF is checked by rendering it with an external program; where that is missing the test
    // is skipped, not failed.
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath(QStringLiteral("line.pdf"));
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        // Measures from the corner of the paper instead of the printable margins, so x = 100
        // really lies 10 mm from the edge.
        printer.setFullPage(true);
        QPainter painter(&printer);
        CQtDC dc(painter, true);
        EXPECT_EQ(dc.GetLogicalDpiX(), 1200);
        dc.SelectPen(LOGPEN{PS_SOLID, 5, RGB(0, 0, 0)});  // 0.5 mm
        dc.MoveTo(100, -100);
        dc.LineTo(400, -100);
        // A cursor over a black block, drawn twice in NOT-XOR: on paper it stays, in red.
        dc.FillSolidRect(CRect{100, -200, 400, -300}, RGB(0, 0, 0));
        dc.SetROP2(R2_NOTXORPEN);
        dc.SelectPen(LOGPEN{PS_SOLID, 10, RGB(255, 0, 0)});
        for (int i = 0; i < 2; ++i) {
            dc.MoveTo(250, -150);
            dc.LineTo(250, -350);
        }
    }
    // The painter and printer have gone out of scope by now, so the PDF is finished and complete
    // on disk before the converter reads it.
    const QString base = dir.filePath(QStringLiteral("page"));
    QProcess process;
    // 254 dpi makes a unit a pixel again. With smoothing off the colours stay pure enough to be
    // counted, and -singlefile leaves the page number out of the name, so the output is exactly
    // base plus ".ppm".
    process.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-aa"), QStringLiteral("no"),
                             QStringLiteral("-aaVector"), QStringLiteral("no"), QStringLiteral("-singlefile"), pdf, base});
    // Waits up to 30 seconds; a program that fails to start or hangs ends the test here.
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    const QImage page(base + QStringLiteral(".ppm"));
    ASSERT_FALSE(page.isNull());
    // A4 is 210 mm wide, or 2100 tenths of a millimetre. This confirms the scale before any
    // position is measured.
    EXPECT_NEAR(page.width(), 2100, 1);

    // At 254 dpi one pixel is one unit: the line lies on row 100 from column 100, 300 long.
    const QImage strip = page.copy(0, 80, page.width(), 40);
    const QRect line = InkBox(strip.convertToFormat(QImage::Format_RGB32));
    EXPECT_NEAR(line.left(), 100, 1);
    EXPECT_NEAR(line.width(), 300, 1);
    EXPECT_NEAR(80 + line.center().y(), 100, 1);
    EXPECT_NEAR(line.height(), 5, 1);

    // Exactly the area of the black block, so the part of the cursor that runs over white paper is
    // not counted.
    const QImage block = page.copy(100, 200, 300, 100).convertToFormat(QImage::Format_RGB32);
    const int red = Count(block, [](QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; });
    const int cyan = Count(block, [](QRgb p) { return qRed(p) < 60 && qGreen(p) > 200 && qBlue(p) > 200; });
    // The cursor is 10 units wide and crosses 100 rows, about 1000 pixels; 8 columns are required,
    // to allow for rounding at its edges.
    EXPECT_GE(red, 100 * 8);  // the 1 mm wide cursor across the block
    EXPECT_EQ(cyan, 0);
}
