// The per-column envelope draws the same picture as one segment per sample.
#include "cli/RecordGenerator.h"
#include "render/RecordRenderer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace {

double DifferentShare(const QImage& a, const QImage& b)
{
    long long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differ += pa[x] != pb[x] ? 1 : 0;
    }
    return static_cast<double>(differ) / (static_cast<double>(a.width()) * a.height());
}

// White noise on one channel and a sine on another, 20000 samples: at zoom 1 every pixel column holds
// many samples, and only their extremes give the right column.
void WriteNoiseRecord(const CTempDir& dir)
{
    dir.Write("noise.cfg", "Noise,T,1999\n3,2A,1D\n1,N-1,A,,A,0.01,0,0,-32767,32767,1,1,S\n"
                           "2,S-1,A,,V,0.01,0,0,-32767,32767,1,1,S\n1,D1,,,0\n50\n1\n5000,20000\n"
                           "01/01/2020,00:00:00\n01/01/2020,00:00:01\nASCII\n1\n");
    std::mt19937 rng(3);
    std::string dat;
    for (int i = 0; i < 20000; ++i) {
        const int noise = static_cast<int>(rng() % 20001) - 10000;
        const int sine = static_cast<int>(8000 * std::sin(i * 0.0628));
        dat += std::to_string(i + 1) + "," + std::to_string(i * 200) + "," + std::to_string(noise) + "," +
               std::to_string(sine) + "," + std::to_string((i / 37) % 2) + "\n";
    }
    dir.Write("noise.dat", dat);
}

}  // namespace

TEST(EnvelopeRender, MatchesDrawingEverySegment)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_nAnalog = 7;
    settings.m_nDigital = 4;
    settings.m_dRate = 8000;
    settings.m_nLineFreq = 50;
    settings.m_dDuration = 2.0;  // 16000 samples: many per pixel column at zoom 1
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    WriteNoiseRecord(dir);
    for (const char* name : {"rec.cfg", "noise.cfg"})
    for (const int zoom : {1, 4, 64}) {
        for (const int groupMode : {0, 1}) {
            for (const bool rms : {false, true}) {
                SCOPED_TRACE(name);
                CRecordRenderer::Options options;
                options.widthPx = 1200;
                options.heightPx = 900;
                options.zoom = zoom;
                options.groupMode = groupMode;
                options.rms = rms;
                options.scrollX = zoom == 64 ? 100000 : 0;
                QImage images[2];
                for (const bool every : {false, true}) {
                    CGraphObj graph;
                    ASSERT_EQ(graph.m_record.Load(dir.File(name)), 0);
                    options.everySample = every;
                    const CRecordRenderer renderer(graph, options);
                    images[every ? 1 : 0] = renderer.RenderImage();
                }
                const double share = DifferentShare(images[0], images[1]);
                EXPECT_LE(share, 0.005) << "zoom " << zoom << " mode " << groupMode << (rms ? " rms" : " inst");
                // The pictures are not blank: the traces leave many coloured pixels.
                EXPECT_GT(images[0].convertToFormat(QImage::Format_Indexed8).colorCount(), 8);
            }
        }
    }
}
