// Renderers that share one record (as the benchmarks' do) each draw what a renderer of a freshly loaded
// record draws, whatever the renderers before them switched.
#include "cli/RecordGenerator.h"
#include "render/RecordRenderer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// Every picture is 800 by 600, so two of them can be compared pixel by pixel; options not set here
// keep their defaults in each case.
CRecordRenderer::Options Make(bool rms, bool primary, int groupMode, int zoom)
{
    CRecordRenderer::Options o;
    o.widthPx = 800;
    o.heightPx = 600;
    o.rms = rms;
    o.primary = primary;
    o.groupMode = groupMode;
    o.zoom = zoom;
    return o;
}

// The graph lives only for this call, so no earlier renderer can have switched anything in its
// record. A failed load is an EXPECT because ASSERT cannot be used in a function that returns a
// value.
QImage FreshPicture(const std::string& cfg, const CRecordRenderer::Options& options)
{
    CGraphObj graph;
    EXPECT_EQ(graph.m_record.Load(cfg), 0);
    return CRecordRenderer(graph, options).RenderImage();
}

}  // namespace

TEST(SharedRecordRender, EachRendererDrawsAsOnAFreshRecord)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 4;
    settings.m_nDigital = 2;
    settings.m_dDuration = 0.3;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    const std::string cfg = dir.File("rec.cfg");
    struct Case {
        const char* what;
        CRecordRenderer::Options before;
        CRecordRenderer::Options after;
    };
    const Case cases[] = {
        {"RMS, then instantaneous", Make(true, false, 0, 1), Make(false, false, 0, 1)},
        {"RMS zoomed, then instantaneous zoomed", Make(true, false, 0, 16), Make(false, false, 0, 16)},
        {"primary, then secondary", Make(false, true, 0, 1), Make(false, false, 0, 1)},
        {"grouped, then one row per channel", Make(false, false, 1, 1), Make(false, false, 0, 1)},
        {"grouped, then grouped", Make(false, false, 1, 1), Make(false, false, 1, 1)},
        {"everything, then RMS alone", Make(true, true, 1, 4), Make(true, false, 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A record loaded anew for each case, so that one case's switches cannot reach the next.
        CGraphObj shared;
        ASSERT_EQ(shared.m_record.Load(cfg), 0);
        // This renderer draws before the second is built and stays in scope until the case ends,
        // so nothing its destructor might do can come between the two drawings.
        CRecordRenderer first(shared, c.before);
        const QImage firstPicture = first.RenderImage();
        CRecordRenderer second(shared, c.after);
        const QImage picture = second.RenderImage();
        const QImage expected = FreshPicture(cfg, c.after);
        // Two null images compare equal, so without this check a case in which nothing was drawn
        // would pass the comparison.
        ASSERT_FALSE(expected.isNull());
        EXPECT_TRUE(picture == expected);
        // The cases differ from what came before, so a renderer that kept the first one's switches fails.
        if (std::string(c.what) != "grouped, then grouped") {
            EXPECT_FALSE(firstPicture == expected);
        }
    }
}
