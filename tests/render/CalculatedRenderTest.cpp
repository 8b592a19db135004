// `render --calculated` as a user runs it: the row drawn in its band, a bad name refused.
#include "model/CalculatedObj.h"
#include "platform/RecordingDC.h"
#include "platform/UnitMapping.h"
#include "power/PhaseSetFinder.h"
#include "render/RecordRenderer.h"
#include "support/CliRun.h"
#include "support/GeneratedModel.h"
#include "support/TestFiles.h"
#include "view/CalculatedRows.h"

#include <QImage>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>

namespace {

// Pixels of colour in the rows [top, bottom) of the image.
int CountColour(const QImage& image, QRgb colour, int top, int bottom)
{
    int n = 0;
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
}

TEST(CalculatedRender, DrawsTheRowInItsBandAndRefusesAnUnknownName)
{
    CTempDir dir;
    ASSERT_EQ(RunCli("generate " + dir.File("m") + " --fault BC --duration 0.4", dir).status, 0);
    const CliRun drawn = RunCli("render " + dir.File("m.cfg") + " " + dir.File("c.png") + " --height 1600 --calculated I2", dir);
    ASSERT_EQ(drawn.status, 0) << drawn.err;
    const QImage image(QString::fromStdString(dir.File("c.png")));
    ASSERT_FALSE(image.isNull());

    // Where the row stands, from the same layout drawn here.
    auto graph = std::make_unique<CGraphObj>();
    ASSERT_EQ(graph->m_record.Load(dir.File("m.cfg")), 0);
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(graph->m_record, CPhaseSetFinder::Find(graph->m_record), "I2", why)) << why;
    CRecordRenderer::Options options;
    options.heightPx = 1600;
    CRecordRenderer renderer(*graph, options);
    renderer.Controller().Relayout(0, true);
    const CCalculatedObj& row = *CCalculatedRows::Rows(graph->m_record).front();
    const CRect plot = row.GetPlotRect();
    const int top = CUnitMapping::ToDevice(-plot.top, CRecordRenderer::kScreenDpi);
    const int bottom = CUnitMapping::ToDevice(-plot.bottom, CRecordRenderer::kScreenDpi);
    ASSERT_GT(bottom, top + 50);
    ASSERT_LT(bottom, image.height());
    const QRgb colour = qRgb(GetRValue(row.GetColor()), GetGValue(row.GetColor()), GetBValue(row.GetColor()));
    // A phase-to-phase fault has a negative sequence from its inception to its clearing: a long trace.
    EXPECT_GT(CountColour(image, colour, top, bottom + 1), image.width() / 2);
    EXPECT_EQ(CountColour(image, colour, 0, top - 40), 0);

    const CliRun plain = RunCli("render " + dir.File("m.cfg") + " " + dir.File("p.png") + " --height 1600", dir);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(CountColour(QImage(QString::fromStdString(dir.File("p.png"))), colour, 0, 1600), 0);

    const CliRun bad = RunCli("render " + dir.File("m.cfg") + " " + dir.File("b.png") + " --calculated I2,Z-XY", dir);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("Z-XY"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("Z-AG"), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("I2"), std::string::npos) << bad.err;
    EXPECT_FALSE(QImage(QString::fromStdString(dir.File("b.png"))).width() > 0);
}

TEST(CalculatedRender, InTheSharedGroupModeTheRowKeepsItsOwnAxisAndTitle)
{
    CTempDir dir;
    const GeneratedModel model = GenerateModel(dir, "--fault BC --duration 0.4");
    ASSERT_EQ(model.run.status, 0);
    const nlohmann::json& answers = model.answers;
    auto graph = std::make_unique<CGraphObj>();
    ASSERT_EQ(graph->m_record.Load(dir.File("m.cfg")), 0);
    const CPowerSystem system = CPhaseSetFinder::Find(graph->m_record);
    std::string why;
    ASSERT_TRUE(CCalculatedRows::AddNamed(graph->m_record, system, "I2", why)) << why;
    ASSERT_TRUE(CCalculatedRows::FillAll(graph->m_record, system));
    CRecordRenderer::Options options;
    options.heightPx = 1600;
    options.groupMode = 1;
    CRecordRenderer renderer(*graph, options);
    renderer.Controller().Relayout(0, true);
    CRecordingDC dc;
    renderer.Controller().PrepareToPaint(dc);
    renderer.Controller().Paint(dc);
    const CCalculatedObj& row = *CCalculatedRows::Rows(graph->m_record).front();
    // The title with the unit, as in the plain mode; the shared group's title had none.
    const std::string unit = row.GetScaleUnit();
    ASSERT_FALSE(unit.empty());
    EXPECT_EQ(unit.back(), 'A');
    EXPECT_EQ(dc.TextsEqualTo(row.GetName() + "/" + unit).size(), 1u);
    // Five labels left of the row's plot, the top one a tenth above the fault's negative sequence
    // (the model's primary amperes over 1000/1), in the unit's prefix.
    const CRect plot = row.GetPlotRect();
    std::vector<double> labels;
    for (const CRecordingDC::CPrimitive& text : dc.Texts())
        if (text.points[0].x < plot.left && text.points[0].x > plot.left - 300 && text.points[0].y <= plot.top + 20 &&
            text.points[0].y >= plot.bottom && !text.text.empty() && std::isdigit(static_cast<unsigned char>(text.text[0])))
            labels.push_back(std::stod(text.text));
    ASSERT_EQ(labels.size(), 5u);
    const double top = *std::max_element(labels.begin(), labels.end());
    const double factor = unit == "mA" ? 1000.0 : 1.0;
    const double expected = 1.1 * answers["fault"]["current"]["negative"][0].get<double>() / 1000.0 * factor;
    EXPECT_NEAR(top, expected, 0.03 * expected);
}

}  // namespace
