// One record drawn from two threads at once: painting only reads the record, each renderer writes its
// own scratch, so both threads draw the picture one thread alone draws.
#include "cli/RecordGenerator.h"
#include "model/AnalogObj.h"
#include "model/DigitalObj.h"
#include "render/RecordRenderer.h"
#include "support/TestFiles.h"

#include <QImage>

#include <gtest/gtest.h>

#include <array>
#include <thread>

namespace {

struct Case {
    int groupMode;
    bool rms;
    int zoom;
    int scrollX;
};

}  // namespace

TEST(ConcurrentRender, TwoThreadsDrawingOneRecordEachDrawWhatOneThreadDraws)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 6;
    settings.m_nDigital = 6;
    settings.m_dRate = 10000.0;  // many samples per column: the envelope reads the pyramids
    settings.m_dDuration = 4.0;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    for (const Case& c : {Case {0, false, 1, 0}, Case {1, false, 4, 3000}, Case {0, true, 1, 0}, Case {1, true, 16, 20000}}) {
        SCOPED_TRACE(testing::Message() << "mode " << c.groupMode << " rms " << c.rms << " zoom " << c.zoom);
        CGraphObj graph;
        ASSERT_EQ(graph.m_record.Load(dir.File("rec.cfg")), 0);
        CRecordRenderer::Options options;
        options.widthPx = 800;
        options.heightPx = 2400;  // every row in view
        options.groupMode = c.groupMode;
        options.rms = c.rms;
        options.zoom = c.zoom;
        CRecordRenderer first(graph, options);
        CRecordRenderer second(graph, options);
        const std::array<CRecordRenderer*, 2> renderers {&first, &second};
        for (CRecordRenderer* r : renderers)
            r->SetScroll(c.scrollX, 0);
        // The first render prepares the record (pyramids, change lists, RMS blocks); the later ones only read.
        const QImage expected = first.RenderImage();
        for (const CAnalogObj* ch : graph.m_record.AnalogChannels())
            ASSERT_TRUE(ch->IsPreparedForDrawing());
        for (const CDigitalObj* ch : graph.m_record.DigitalChannels())
            ASSERT_TRUE(ch->IsPreparedForDrawing());
        constexpr int kRounds = 6;
        std::array<std::array<QImage, kRounds>, 2> drawn;
        std::array<std::thread, 2> threads;
        for (size_t t = 0; t < threads.size(); ++t)
            threads[t] = std::thread([&, t] {
                for (QImage& image : drawn[t])
                    image = renderers[t]->RenderImage();
            });
        for (std::thread& t : threads)
            t.join();
        for (size_t t = 0; t < drawn.size(); ++t)
            for (int k = 0; k < kRounds; ++k)
                EXPECT_TRUE(drawn[t][static_cast<size_t>(k)] == expected) << "thread " << t << " round " << k;
    }
}

TEST(ConcurrentRender, OnlyADrawingPreparesTheRecord)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 2;
    settings.m_nDigital = 2;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    CGraphObj graph;
    ASSERT_EQ(graph.m_record.Load(dir.File("rec.cfg")), 0);
    // A load alone, as every command that draws nothing makes it, builds nothing for drawing.
    for (const CAnalogObj* ch : graph.m_record.AnalogChannels())
        EXPECT_FALSE(ch->IsPreparedForDrawing());
    for (const CDigitalObj* ch : graph.m_record.DigitalChannels())
        EXPECT_FALSE(ch->IsPreparedForDrawing());
    CRecordRenderer renderer(graph, {});
    renderer.RenderImage();
    for (const CAnalogObj* ch : graph.m_record.AnalogChannels())
        EXPECT_TRUE(ch->IsPreparedForDrawing());
    for (const CDigitalObj* ch : graph.m_record.DigitalChannels())
        EXPECT_TRUE(ch->IsPreparedForDrawing());
}
