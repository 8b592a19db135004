// The per-column envelope draws exactly the picture of one segment per sample.
#include "cli/RecordGenerator.h"
#include "platform/UnitMapping.h"
#include "render/RecordRenderer.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

long long DifferentPixels(const QImage& a, const QImage& b)
{
    long long differ = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differ += pa[x] != pb[x] ? 1 : 0;
    }
    return differ;
}

// White noise on one channel and a sine on another, 20000 samples: at zoom 1 every pixel column holds
// many samples, and only their extremes give the right column. Noise on `step` steps repeats its
// extremes within a column, so that the first of them counts; with spikes, the first channel is a slow
// wave with one sample in spikeEvery far above or below it, an extreme whose pixel column must be right.
// The status changes every statusRun samples.
void WriteNoiseRecord(const CTempDir& dir, const std::string& name = "noise", int count = 20000, int step = 1,
                      int spikeEvery = 0, int statusRun = 37)
{
    dir.Write(name + ".cfg", "Noise,T,1999\n3,2A,1D\n1,N-1,A,,A,0.01,0,0,-32767,32767,1,1,S\n"
                             "2,S-1,A,,V,0.01,0,0,-32767,32767,1,1,S\n1,D1,,,0\n50\n1\n5000," +
                                 std::to_string(count) + "\n01/01/2020,00:00:00\n01/01/2020,00:00:01\nASCII\n1\n");
    std::mt19937 rng(3);
    std::string dat;
    for (int i = 0; i < count; ++i) {
        int noise = (static_cast<int>(rng() % static_cast<unsigned>(20000 / step + 1)) - 10000 / step) * step;
        if (spikeEvery > 0)
            noise = i % spikeEvery == 0 ? ((i / spikeEvery) % 2 == 0 ? 9000 : -9000) : static_cast<int>(2000 * std::sin(i * 0.0002));
        const int sine = static_cast<int>(8000 * std::sin(i * 0.0628));
        dat += std::to_string(i + 1) + "," + std::to_string(i * 200) + "," + std::to_string(noise) + "," +
               std::to_string(sine) + "," + std::to_string((i / statusRun) % 2) + "\n";
    }
    dir.Write(name + ".dat", dat);
}

// Three records: a fault with many samples to a pixel column at zoom 1 (16000 samples), one with one or
// two (1920 samples), and the noise.
class CEnvelopeRecords {
public:
    CEnvelopeRecords()
    {
        CGenerateSettings dense;
        dense.m_nAnalog = 7;
        dense.m_nDigital = 4;
        dense.m_dRate = 8000;
        dense.m_nLineFreq = 50;
        dense.m_dDuration = 2.0;
        CGenerateSettings sparse;
        sparse.m_nAnalog = 6;
        sparse.m_nDigital = 2;
        sparse.m_nSeed = 5;
        m_bWritten = CRecordGenerator(dense).WriteFiles(m_dir.File("dense")) &&
                     CRecordGenerator(sparse).WriteFiles(m_dir.File("sparse"));
        WriteNoiseRecord(m_dir);
    }
    bool Written() const { return m_bWritten; }
    std::vector<std::string> Files() const
    {
        return {m_dir.File("dense.cfg"), m_dir.File("sparse.cfg"), m_dir.File("noise.cfg")};
    }

private:
    CTempDir m_dir;
    bool m_bWritten = false;
};

struct CRenderCase {
    int zoom;
    int groupMode;
    bool rms;
    int scrollPx;  // window pixels to the right; the renderer keeps it inside the document
    int widthPx = 1200;
};

std::ostream& operator<<(std::ostream& os, const CRenderCase& c)
{
    return os << "zoom " << c.zoom << " mode " << c.groupMode << (c.rms ? " rms" : " inst") << " scroll " << c.scrollPx
              << " width " << c.widthPx;
}

// The pixels in which the envelope's picture differs from drawing every segment.
long long EnvelopeDifference(const std::string& cfg, const CRenderCase& c)
{
    QImage images[2];
    for (const bool every : {false, true}) {
        CGraphObj graph;
        if (graph.m_record.Load(cfg) != 0) {
            ADD_FAILURE() << "cannot load " << cfg;
            return -1;
        }
        CRecordRenderer::Options options;
        options.widthPx = c.widthPx;
        options.heightPx = 900;
        options.zoom = c.zoom;
        options.groupMode = c.groupMode;
        options.rms = c.rms;
        options.scrollX = CUnitMapping::ToLogical(c.scrollPx, CRecordRenderer::kScreenDpi);
        options.everySample = every;
        CRecordRenderer renderer(graph, options);
        images[every ? 1 : 0] = renderer.RenderImage();
    }
    // The pictures are not blank: the traces leave many coloured pixels.
    EXPECT_GT(images[0].convertToFormat(QImage::Format_Indexed8).colorCount(), 8) << c;
    return DifferentPixels(images[0], images[1]);
}

// Every record against every case; returns the largest difference seen.
long long CheckCases(const std::vector<CRenderCase>& cases)
{
    const CEnvelopeRecords records;
    EXPECT_TRUE(records.Written());
    long long largest = 0;
    for (const std::string& cfg : records.Files())
        for (const CRenderCase& c : cases) {
            const long long differ = EnvelopeDifference(cfg, c);
            EXPECT_EQ(differ, 0) << cfg.substr(cfg.rfind('/') + 1) << ", " << c;
            largest = std::max(largest, differ);
        }
    return largest;
}

// Both group modes, instantaneous and RMS, at each zoom and scroll position.
std::vector<CRenderCase> Matrix(const std::vector<std::pair<int, std::vector<int>>>& zoomScrolls)
{
    std::vector<CRenderCase> cases;
    for (const auto& [zoom, scrolls] : zoomScrolls)
        for (const int scroll : scrolls)
            for (const int groupMode : {0, 1})
                for (const bool rms : {false, true})
                    cases.push_back({zoom, groupMode, rms, scroll});
    return cases;
}

}  // namespace

// A part of the whole matrix below: zoom 1 to 3, with several samples to a pixel column, where the
// envelope drawn with Qt's polyline joins differed from every segment by up to 15 pixels an image; then
// zoom 16 and 2048, with few samples and long segments, scrolled. (At zoom 1 the record fits the window,
// so there is nothing to scroll.)
TEST(EnvelopeRender, MatchesDrawingEverySegment)
{
    CheckCases(Matrix({{1, {0}}, {2, {0, 7}}, {3, {0, 7}}, {16, {333}}, {2048, {333}}}));
}

// At zoom 1 a long record puts hundreds of samples in a pixel column, so that the extremes come from
// the minimum/maximum pyramid's coarser levels (the records above hold too few for it): coarse noise
// whose extremes repeat within every column, and fine noise. In a narrow window a column holds
// thousands and a block of the pyramid can reach over two logical x positions.
TEST(EnvelopeRender, MatchesDrawingEverySegmentOnALongRecord)
{
    CTempDir dir;
    WriteNoiseRecord(dir, "coarse", 300000, 1000);
    WriteNoiseRecord(dir, "fine", 300000, 1);
    WriteNoiseRecord(dir, "spikes", 300000, 1, 997, 5);  // a status too busy for a list of its changes
    for (const char* name : {"coarse", "fine", "spikes"})
        for (const CRenderCase& c :
             std::vector<CRenderCase> {{1, 0, false, 0}, {1, 1, false, 0}, {3, 0, false, 7}, {1, 0, false, 0, 400}})
            EXPECT_EQ(EnvelopeDifference(dir.File(std::string(name) + ".cfg"), c), 0) << name << ", " << c;
}

// The whole matrix, 336 renders against their references (about 20 seconds); run it with
// --gtest_also_run_disabled_tests --gtest_filter='*FullMatrix'.
TEST(EnvelopeRender, DISABLED_FullMatrix)
{
    const std::vector<int> scrolls = {0, 1, 7, 333};
    const long long largest = CheckCases(Matrix(
        {{1, scrolls}, {2, scrolls}, {3, scrolls}, {4, scrolls}, {16, scrolls}, {256, scrolls}, {2048, scrolls}}));
    std::cout << "largest difference: " << largest << " pixels\n";
}
