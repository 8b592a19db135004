// A repaint changes nothing of the model, so that a picture can be kept, skipped or printed.
#include "cli/RecordGenerator.h"
#include "render/RecordRenderer.h"
#include "support/ModelSnapshot.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

// Paints one generated record under five combinations of group mode, RMS, primary values, zoom and
// scroll, and compares a snapshot of the record from before painting with one after an image and
// one after a PDF. Each case loads the record afresh into its own graph object, so a change made
// in one case cannot hide in the next.
TEST(PaintReadsOnly, RenderingTheSameStateTwiceLeavesTheModelAsItWas)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 6;
    settings.m_nDigital = 3;
    settings.m_dDuration = 0.5;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    struct Case {
        int groupMode;
        bool rms;
        bool primary;
        int zoom;
        int scrollX;
    };
    // Scrolled so far right that every cursor is clamped to the left edge of the visible plot.
    const Case cases[] = {{0, false, false, 1, 0}, {1, false, false, 1, 0}, {0, true, true, 4, 3000},
                          {1, true, false, 64, 200000}, {1, false, true, 16, 40000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.groupMode << " rms " << c.rms << " zoom " << c.zoom);
        CGraphObj graph;
        ASSERT_EQ(graph.m_record.Load(dir.File("rec.cfg")), 0);
        CRecordRenderer::Options options;
        options.widthPx = 900;
        options.heightPx = 700;
        options.groupMode = c.groupMode;
        options.rms = c.rms;
        options.primary = c.primary;
        options.zoom = c.zoom;
        CRecordRenderer renderer(graph, options);
        renderer.SetScroll(c.scrollX, 100);
        // Taken after the renderer is built and scrolled, so that only painting lies between the
        // snapshots.
        const std::string before = ModelSnapshot(graph.m_record);
        const QImage first = renderer.RenderImage();
        EXPECT_EQ(ModelSnapshot(graph.m_record), before);
        ASSERT_TRUE(renderer.RenderPdf(QString::fromStdString(dir.File("page.pdf"))));
        EXPECT_EQ(ModelSnapshot(graph.m_record), before);
        // The PDF was made between the two images, so anything printing left behind in the
        // renderer would show here too.
        EXPECT_TRUE(renderer.RenderImage() == first) << "the same state draws the same picture";
    }
}
