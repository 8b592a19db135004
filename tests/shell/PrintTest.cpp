// Printing the waveform view: physical size on the paper, page 1 by default, all rows on further pages
// broken between rows, the cursor lines, the preview and the saved page layout.
#include "ShellTestSupport.h"

#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/ViewPrinter.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>

#include <vector>

namespace {

// At 254 dpi one pixel is one logical unit (0.1 mm).
constexpr int kMarginMm = 10;
constexpr int kMarginPx = kMarginMm * 10;

struct WhiteRun {
    int top;
    int length;
};

class PrintTest : public CShellTest {
protected:
    COndalisView* OpenView(const QString& base, int analog, int digital)
    {
        if (Open(MakeRecord(base, analog, digital)) == nullptr)
            return nullptr;
        return ActiveView();
    }
    // The print command's drawing, into a PDF on A4 with 10 mm margins; returns the pages drawn.
    int PrintPdf(COndalisView& view, bool allRows, const QString& pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        return CViewPrinter::Print(view, printer, allRows);
    }
    // Every page of the PDF as a picture of 0.1 mm pixels, without smoothing.
    std::vector<QImage> Rasterise(const QString& pdf)
    {
        const QString prefix = Path(QStringLiteral("page"));
        for (const QString& old : QDir(m_dir.path()).entryList({QStringLiteral("page-*.png")}))
            QFile::remove(m_dir.filePath(old));
        QProcess p;
        p.start(QStringLiteral("pdftoppm"), {"-r", "254", "-aa", "no", "-aaVector", "no", "-png", pdf, prefix});
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        for (const QString& name : QDir(m_dir.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name))
            pages.push_back(QImage(m_dir.filePath(name)).convertToFormat(QImage::Format_RGB32));
        return pages;
    }
    static bool IsBackground(const QImage& image, int x, int y) { return image.pixel(x, y) == qRgb(235, 235, 215); }
    // Down the column x, inside the band that the background covers: the runs of anything else at
    // least 50 pixels long, which are the boxes and plotting areas of the rows.
    static std::vector<WhiteRun> PlotRuns(const QImage& image, int x, int* bandTop = nullptr, int* bandBottom = nullptr)
    {
        int first = -1;
        int last = -1;
        for (int y = 0; y < image.height(); ++y)
            if (IsBackground(image, x, y)) {
                if (first < 0)
                    first = y;
                last = y;
            }
        if (bandTop != nullptr)
            *bandTop = first;
        if (bandBottom != nullptr)
            *bandBottom = last;
        std::vector<WhiteRun> runs;
        int start = -1;
        for (int y = std::max(first, 0); y <= last + 1; ++y) {
            const bool plot = y <= last && !IsBackground(image, x, y);
            if (plot && start < 0)
                start = y;
            if (!plot && start >= 0) {
                if (y - start >= 50)
                    runs.push_back({start, y - start});
                start = -1;
            }
        }
        return runs;
    }
    // Pixels of one colour with white on their left or right: a line drawn over a plot.
    static int LinePixelsOverWhite(const QImage& image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 1; x + 1 < image.width(); ++x)
                if (image.pixel(x, y) == colour &&
                    (image.pixel(x - 1, y) == qRgb(255, 255, 255) || image.pixel(x + 1, y) == qRgb(255, 255, 255)))
                    ++n;
        return n;
    }
};

TEST_F(PrintTest, PageOneAtPhysicalSize)
{
    COndalisView* view = OpenView(QStringLiteral("small"), 3, 2);
    ASSERT_NE(view, nullptr);
    const QString pdf = Path(QStringLiteral("small.pdf"));
    ASSERT_EQ(PrintPdf(*view, false, pdf), 1);
    const std::vector<QImage> pages = Rasterise(pdf);
    ASSERT_EQ(pages.size(), 1U);
    const QImage& page = pages[0];
    EXPECT_EQ(page.width(), 2100);
    // Down a column inside the plots: the trigger window's box, then the three analog plots.
    const std::vector<WhiteRun> runs = PlotRuns(page, kMarginPx + 900);
    ASSERT_GE(runs.size(), 4U);
    for (int i = 2; i <= 3; ++i) {
        // Default analog rows are 30 mm apart.
        EXPECT_NEAR(runs[i].top - runs[i - 1].top, 300, 5) << "row " << i;
    }
    // The label column is 50 mm wide: just below a plot's top edge, from the background's left edge
    // (the printable area's) to the plot's white.
    const int y = runs[1].top + 3;
    int left = -1;
    int plotLeft = -1;
    for (int x = 0; x < page.width() && plotLeft < 0; ++x) {
        if (left < 0 && IsBackground(page, x, y))
            left = x;
        else if (left >= 0 && page.pixel(x, y) == qRgb(255, 255, 255))
            plotLeft = x;
    }
    EXPECT_NEAR(left, kMarginPx, 2);
    EXPECT_NEAR(plotLeft - left, 500, 5);
    // The cursor lines print as plain lines in their colours over the white plots.
    EXPECT_GT(LinePixelsOverWhite(page, qRgb(255, 0, 0)), 300);
    EXPECT_GT(LinePixelsOverWhite(page, qRgb(0, 0, 255)), 300);
}

TEST_F(PrintTest, TallRecordOnePageByDefaultAllRowsOnMore)
{
    // Trigger window 20 mm and twelve analog rows of 30 mm: 380 mm, more than A4's 277 mm.
    COndalisView* view = OpenView(QStringLiteral("tall"), 12, 0);
    ASSERT_NE(view, nullptr);
    const QString pdf = Path(QStringLiteral("tall.pdf"));
    ASSERT_EQ(PrintPdf(*view, false, pdf), 1);
    EXPECT_EQ(Rasterise(pdf).size(), 1U);

    ASSERT_EQ(PrintPdf(*view, true, pdf), 2);
    const std::vector<QImage> pages = Rasterise(pdf);
    ASSERT_EQ(pages.size(), 2U);
    // Page 1: the trigger window and 8 rows (20 + 8 x 30 = 260 mm); page 2 the other 4, each whole.
    int top1 = 0;
    int bottom1 = 0;
    int top2 = 0;
    const std::vector<WhiteRun> first = PlotRuns(pages[0], kMarginPx + 900, &top1, &bottom1);
    const std::vector<WhiteRun> second = PlotRuns(pages[1], kMarginPx + 900, &top2);
    ASSERT_EQ(first.size(), 9U);
    ASSERT_EQ(second.size(), 4U);
    const int plot = first[1].length;
    for (std::size_t i = 1; i < first.size(); ++i) {
        EXPECT_NEAR(first[i].length, plot, 1) << "page 1 row " << i;
        EXPECT_NEAR(first[i].top - first[i - 1].top, i == 1 ? 200 : 300, 5) << "page 1 row " << i;
    }
    for (const WhiteRun& run : second)
        EXPECT_NEAR(run.length, plot, 1);
    // Page 1 ends with row 8 whole and nothing of row 9; page 2 starts with row 9 at the top.
    EXPECT_NEAR(bottom1 - top1, 2600, 5);
    EXPECT_NEAR(top1, kMarginPx, 2);
    EXPECT_NEAR(top2, kMarginPx, 2);
    EXPECT_EQ(second[0].top - top2, first[1].top - top1 - 200);
}

TEST_F(PrintTest, PreviewShowsPageOneUnlessAllRows)
{
    COndalisView* view = OpenView(QStringLiteral("tall"), 12, 0);
    ASSERT_NE(view, nullptr);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    std::unique_ptr<QPrintPreviewDialog> dialog = CViewPrinter::MakePreview(*view, printer);
    dialog->show();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return preview->pageCount() > 0; }));
    EXPECT_EQ(preview->pageCount(), 1);
    auto* allRows = dialog->findChild<QCheckBox*>(QStringLiteral("AllRows"));
    ASSERT_NE(allRows, nullptr);
    EXPECT_FALSE(allRows->isChecked());
    allRows->setChecked(true);
    EXPECT_TRUE(WaitUntil([&] { return preview->pageCount() == 2; }));
    dialog->close();
}

TEST_F(PrintTest, AllRowsPrintOnlyThePageRange)
{
    // Trigger window 20 mm and twenty rows of 30 mm on A4's 277 mm: 8 rows, then 9, then 3.
    COndalisView* view = OpenView(QStringLiteral("taller"), 20, 0);
    ASSERT_NE(view, nullptr);
    const QString pdf = Path(QStringLiteral("range.pdf"));
    const struct {
        int from;
        int to;
        std::vector<std::size_t> rows;  // plot runs on each printed page
    } cases[] = {{0, 0, {9, 9, 3}}, {2, 3, {9, 3}}, {3, 3, {3}}, {1, 2, {9, 9}}};
    for (const auto& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
        printer.setFromTo(c.from, c.to);
        ASSERT_EQ(CViewPrinter::Print(*view, printer, true), static_cast<int>(c.rows.size())) << c.from << "-" << c.to;
        const std::vector<QImage> pages = Rasterise(pdf);
        ASSERT_EQ(pages.size(), c.rows.size()) << c.from << "-" << c.to;
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_EQ(PlotRuns(pages[i], kMarginPx + 900).size(), c.rows[i]) << c.from << "-" << c.to << " page " << i;
    }

    // The preview of the same printer shows the range's pages only.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter));
    printer.setFromTo(2, 3);
    std::unique_ptr<QPrintPreviewDialog> dialog = CViewPrinter::MakePreview(*view, printer);
    dialog->show();
    auto* preview = dialog->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(preview, nullptr);
    auto* allRows = dialog->findChild<QCheckBox*>(QStringLiteral("AllRows"));
    ASSERT_NE(allRows, nullptr);
    allRows->setChecked(true);
    EXPECT_TRUE(WaitUntil([&] { return preview->pageCount() == 2; })) << preview->pageCount();
    dialog->close();
}

TEST_F(PrintTest, PageLayoutKeptInTheSettings)
{
    EXPECT_FALSE(CViewPrinter::SavedPageLayout().has_value());
    const QPageLayout layout(QPageSize(QPageSize::A5), QPageLayout::Landscape, QMarginsF(5, 7, 9, 11), QPageLayout::Millimeter);
    CViewPrinter::SavePageLayout(layout);
    Restart();
    const std::optional<QPageLayout> saved = CViewPrinter::SavedPageLayout();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->pageSize().id(), QPageSize::A5);
    EXPECT_EQ(saved->orientation(), QPageLayout::Landscape);
    EXPECT_EQ(saved->margins(QPageLayout::Millimeter), QMarginsF(5, 7, 9, 11));
    // The printer of the commands uses it.
    const std::unique_ptr<QPrinter> printer = CViewPrinter::MakePrinter();
    EXPECT_EQ(printer->pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer->pageLayout().pageSize().id(), QPageSize::A5);
}

}  // namespace
