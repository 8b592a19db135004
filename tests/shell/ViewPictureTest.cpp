// The view's kept picture with the cursor lines composed over it shows exactly the pixels of a full
// repaint in its own drawing order, raster-operation lines included.
#include "cli/RecordGenerator.h"
#include "diagram/ObjectKind.h"
#include "platform/DC.h"
#include "platform/UnitMapping.h"
#include "render/RecordRenderer.h"
#include "shell/ViewPicture.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

constexpr int kDpi = CRecordRenderer::kScreenDpi;

// Every row's cursors at the fractions q1 and q2 of the visible plot.
void PlaceCursors(CComtradeAssay& record, int clientWidth, int scrollX, double q1, double q2)
{
    const int left = 500 + scrollX;
    const int width = clientWidth - 530;
    const int x1 = left + static_cast<int>(width * q1);
    const int x2 = left + static_cast<int>(width * q2);
    for (CObjGroup* group : record.Groups()) {
        group->SetCursor1X(x1);
        group->SetCursor2X(x2);
        for (CObj* object : group->m_lstObjects) {
            object->SetCursor1X(x1);
            object->SetCursor2X(x2);
        }
    }
}

QImage Composed(const CRecordRenderer& renderer, const CRecordRenderer::Options& options, int scrollX, int scrollY)
{
    auto prepare = [&](CDC& dc) {
        dc.SetViewportOrg(-CUnitMapping::ToDevice(scrollX, kDpi), -CUnitMapping::ToDevice(scrollY, kDpi));
    };
    CViewPicture picture;
    const QSize size(options.widthPx, options.heightPx);
    picture.Redraw(size, kDpi, kDpi, [&](CDC& dc) {
        prepare(dc);
        renderer.Controller().PaintPicture(dc);
    });
    // Composed in two parts, as exposures come: the frame must not depend on how it was cut.
    const QRect all(QPoint(0, 0), size);
    for (const QRect& part : {QRect(0, 0, options.widthPx, options.heightPx / 3), all.adjusted(0, options.heightPx / 3, 0, 0)})
        picture.Compose(part, [&](CDC& dc) {
            prepare(dc);
            renderer.Controller().PaintCursors(dc);
        });
    return picture.Frame().copy();
}

}  // namespace

TEST(ViewPicture, CursorsOverTheKeptPictureMatchTheFullRepaint)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 7;
    settings.m_nDigital = 5;
    settings.m_dRate = 4000;
    settings.m_dDuration = 0.6;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    struct Case {
        int groupMode;
        bool rms;
        int zoom;
        int scrollX;
        int scrollY;
        double q1;
        double q2;
    };
    const Case cases[] = {
        {0, false, 1, 0, 0, 1.0 / 3, 2.0 / 3},     // where a record opens
        {0, false, 1, 0, 0, 0.2, 0.2},             // both cursors on one column
        {1, false, 1, 0, 0, 0.31, 0.55},           // over the shared diagrams' traces
        {0, true, 4, 2500, 600, 0.05, 0.97},       // scrolled both ways, RMS traces
        {1, true, 64, 90000, 300, 0.5, 0.501},     // deep zoom, adjacent columns
        {0, false, 2048, 5000000, 0, -0.5, 1.5},   // clamped to both edges of the visible plot
        {1, false, 16, 12345, 1234, 0.0, 1.0},     // odd offsets: rows cut at the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.groupMode << " rms " << c.rms << " zoom " << c.zoom << " q "
                                        << c.q1 << "," << c.q2);
        CGraphObj graph;
        ASSERT_EQ(graph.m_record.Load(dir.File("rec.cfg")), 0);
        CRecordRenderer::Options options;
        options.widthPx = 1100;
        options.heightPx = 800;
        options.groupMode = c.groupMode;
        options.rms = c.rms;
        options.zoom = c.zoom;
        CRecordRenderer renderer(graph, options);
        PlaceCursors(graph.m_record, CRecordRenderer::ClientWidth(options), c.scrollX, c.q1, c.q2);
        renderer.SetScroll(c.scrollX, c.scrollY);
        const QImage full = renderer.RenderImage();
        const QImage composed = Composed(renderer, options, c.scrollX, c.scrollY);
        ASSERT_EQ(full.size(), composed.size());
        int differ = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differ += full.pixel(x, y) != composed.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differ, 0);
    }
}
