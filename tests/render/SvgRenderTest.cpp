// The SVG drawing: well-formed XML of the window's physical size, with the traces as paths.
#include "cli/RecordGenerator.h"
#include "render/RecordRenderer.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <memory>

TEST(SvgRender, IsValidXmlWithPathsAtThePhysicalSize)
{
    CTempDir dir;
    CGenerateSettings settings;
    settings.m_dDuration = 0.2;
    ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(dir.File("rec")));
    auto graph = std::make_unique<CGraphObj>();
    ASSERT_EQ(graph->m_record.Load(dir.File("rec.cfg")), 0);
    struct Case {
        int width;
        int height;
        // The width at 96 pixels to the inch: 1600 / 96 * 25.4 = 423.333 and 960 / 96 * 25.4 =
        // 254. It is compared as text, so the digits written count too.
        const char* widthMm;
    };
    // Both sizes go to the same out.svg, so the second drawing has to replace the first.
    for (const Case& c : {Case{1600, 1000, "423.333mm"}, Case{960, 480, "254mm"}}) {
        CRecordRenderer::Options options;
        options.widthPx = c.width;
        options.heightPx = c.height;
        CRecordRenderer renderer(*graph, options);
        const QString path = QString::fromStdString(dir.File("out.svg"));
        ASSERT_TRUE(renderer.RenderSvg(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString root;
        QString width;
        int paths = 0;
        // atEnd() also turns true on a parse error, so malformed XML ends the loop and shows up in
        // hasError() below.
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The first start element is the root; only its width is kept, since elements inside
            // it may carry one too.
            if (root.isEmpty()) {
                root = xml.name().toString();
                width = xml.attributes().value(QStringLiteral("width")).toString();
            }
            paths += xml.name() == QStringLiteral("path") || xml.name() == QStringLiteral("polyline") ? 1 : 0;
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(root, QStringLiteral("svg"));
        EXPECT_EQ(width.toStdString(), c.widthMm);
        EXPECT_GT(paths, 20);
    }
    // The folder "missing" is never made, so the file cannot be opened and RenderSvg has to return
    // false.
    EXPECT_FALSE(CRecordRenderer(*graph, {}).RenderSvg(QString::fromStdString(dir.File("missing/out.svg"))));
}
