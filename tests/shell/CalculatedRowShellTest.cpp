// Calculated rows in a record window: the value pane's rows with the model's values as the background
// blocks come in, the rows computed again or removed when the phase sets change, Export Picture and print
// drawing a row in its colour within its own band (its values computed first when they are not in), and
// a click on a row's values showing it in the diagrams.
#include "ShellTestSupport.h"

#include "cli/ModelRecord.h"
#include "model/CalculatedObj.h"
#include "platform/UnitMapping.h"
#include "power/PhaseSetFinder.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneADVal.h"
#include "shell/SpreadSheet.h"
#include "shell/ViewExport.h"
#include "shell/ViewPrinter.h"
#include "view/CalculatedRows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <string>

using Json = nlohmann::json;

namespace {

class CalculatedRowShellTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        CGenerateSettings settings;
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        settings.m_dDuration = 0.4;
        CFaultModelSettings model;
        model.m_strFault = "AG";
        model.m_dPlace = 0.5;
        const std::string base = QFile::encodeName(Path(QStringLiteral("m"))).toStdString();
        ASSERT_TRUE(CModelRecord(settings, model).WriteFiles(base));
        std::ifstream in(base + ".json");
        m_answers = Json::parse(in, nullptr, false);
        m_pDoc = Open(Path(QStringLiteral("m.cfg")));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
        m_pView = ActiveView();
        ASSERT_TRUE(WaitUntil([&] { return m_pView->IsInitialUpdateDone(); }));
        Command(cmd::kPaneAnalog);
        ASSERT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
    }
    CPaneADVal* Pane() const
    {
        return qobject_cast<CPaneADVal*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPaneAnalog));
    }
    // Rows as the dialog adds them, their values computed at once unless told not to; the views told.
    void AddRows(const std::string& names, bool fill = true)
    {
        CComtradeAssay& record = m_pDoc->Record();
        std::string why;
        ASSERT_TRUE(CCalculatedRows::AddNamed(record, m_pDoc->PowerSystem(), names, why)) << why;
        if (fill) {
            ASSERT_TRUE(CCalculatedRows::FillAll(record, m_pDoc->PowerSystem()));
        }
        m_pView->Relayout(0, true);
        m_pDoc->UpdateAllViews(nullptr);
    }
    // Every row's cursor 1 at a sample, as a cursor move puts it, and the panes told.
    void PutCursor1(int sample)
    {
        m_pDoc->Record().ForEachObject(EGroupFilter::Channels, [sample](CObjGroup&, CObj& object) {
            object.SetCursorSample(1, sample);
        });
        m_pFrame->RefreshValueColumns(1);
    }
    int RowOf(const std::string& name) const
    {
        const CSpreadSheet& sheet = *Pane()->Sheet();
        for (int row = 1; row <= sheet.GetMaxRows(); ++row)
            if (sheet.GetText(3, row) == name)
                return row;
        return -1;
    }
    // "63.21 V" read as volts.
    static double Volts(const std::string& text)
    {
        const size_t space = text.find(' ');
        if (space == std::string::npos)
            return NAN;
        const std::string unit = text.substr(space + 1);
        return std::stod(text.substr(0, space)) * (unit == "kV" ? 1000.0 : unit == "V" ? 1.0 : NAN);
    }

    static QColor ColourOf(const CCalculatedObj& row)
    {
        return QColor(GetRValue(row.GetColor()), GetGValue(row.GetColor()), GetBValue(row.GetColor()));
    }
    // Pixels of colour in the rows [top, bottom] (a pixel of slack) and elsewhere.
    static std::pair<int, int> ColourInBand(const QImage& image, const QColor& colour, int top, int bottom)
    {
        int inside = 0;
        int outside = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (QColor(image.pixel(x, y)) == colour)
                    ++(y >= top - 1 && y <= bottom + 1 ? inside : outside);
        return {inside, outside};
    }
    // Export Picture of the view scrolled to its last rows: the row's trace in its colour crosses its
    // own plot and nothing else has that colour.
    void ExpectExportDrawsTheRow(const CCalculatedObj& row)
    {
        m_pView->verticalScrollBar()->setValue(m_pView->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const QString path = Path(QStringLiteral("view.png"));
        QString error;
        ASSERT_TRUE(CViewExport::WritePicture(*m_pView, path, 0, error)) << error.toStdString();
        QImage image;
        ASSERT_TRUE(image.load(path));
        image = image.convertToFormat(QImage::Format_RGB32);
        // The row's plot in the picture's pixels: the view's logical units grow upwards; less the scroll.
        const CRect plot = row.GetPlotRect();
        const int dpi = m_pView->viewport()->logicalDpiY();
        const int scroll = m_pView->verticalScrollBar()->value();
        const int top = CUnitMapping::ToDevice(-plot.top, dpi) - scroll;
        const int bottom = CUnitMapping::ToDevice(-plot.bottom, dpi) - scroll;
        ASSERT_GT(bottom, top);
        ASSERT_LT(top, image.height());
        const auto [inside, outside] = ColourInBand(image, ColourOf(row), top, bottom);
        // The trace crosses the plot: at least a pixel a column of a good part of it.
        EXPECT_GT(inside, image.width() / 3) << "band " << top << "-" << bottom;
        EXPECT_EQ(outside, 0) << "band " << top << "-" << bottom;
    }
    // The print command's drawing of all rows into a PDF on A4 with 10 mm margins; the pages drawn.
    int PrintPdf(const QString& pdf)
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                          QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                          QPageLayout::Millimeter));
        m_pages = CViewPrinter::Pages(*m_pView, printer, true);
        return CViewPrinter::Print(*m_pView, printer, true);
    }
    // A tool's output on the PDF: its text, or its pages as pictures of 0.1 mm pixels without smoothing.
    static QString Run(const QString& tool, const QStringList& arguments)
    {
        QProcess p;
        p.start(tool, arguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The text without what a PDF's spaces come out as.
    static QString Squeezed(const QString& text)
    {
        QString kept;
        for (const QChar c : text)
            if (c.isLetterOrNumber() || c.isPunct() || c.isSymbol())
                kept += c;
        return kept;
    }
    QImage PrintedPage(const QString& pdf, int page)
    {
        const QString prefix = Path(QStringLiteral("page%1").arg(page));
        const QString n = QString::number(page);
        Run(QStringLiteral("pdftoppm"),
            {"-r", "254", "-aa", "no", "-aaVector", "no", "-f", n, "-l", n, "-singlefile", "-png", pdf, prefix});
        return QImage(prefix + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    }
    // The page (from 1) whose band holds the row's plot whole; 0 when none does.
    int PageOf(const CCalculatedObj& row) const
    {
        const CRect plot = row.GetPlotRect();
        for (size_t i = 0; i < m_pages.size(); ++i)
            if (m_pages[i].top >= plot.top && m_pages[i].bottom <= plot.bottom)
                return static_cast<int>(i) + 1;
        return 0;
    }

    // At 254 dpi one pixel of a printed page is one logical unit (0.1 mm).
    static constexpr int kMarginMm = 10;
    static constexpr int kMarginPx = kMarginMm * 10;
    std::vector<CPrintPage> m_pages;
    Json m_answers;
    COndalisDoc* m_pDoc = nullptr;
    CChildFrame* m_pFrame = nullptr;
    COndalisView* m_pView = nullptr;
};

}  // namespace

TEST_F(CalculatedRowShellTest, TheValuePaneShowsTheRowsAndFollowsThePhaseSets)
{
    const int analogRows = Pane()->Sheet()->GetMaxRows();
    AddRows("V1,Z-AG");
    const std::string v1 = CCalculatedRows::Rows(m_pDoc->Record())[0]->GetName();
    const std::string z = CCalculatedRows::Rows(m_pDoc->Record())[1]->GetName();
    ASSERT_EQ(Pane()->Sheet()->GetMaxRows(), analogRows + 2);
    ASSERT_EQ(RowOf(v1), analogRows + 1);
    PutCursor1(m_answers["fault"]["sample"].get<int>());
    // The model's primary positive sequence over 132000/110 V.
    const double during = m_answers["fault"]["voltage"]["positive"][0].get<double>() / 1200.0;
    EXPECT_NEAR(Volts(Pane()->Sheet()->GetText(6, RowOf(v1))), during, 0.005 * during);
    // A copy of the pane holds them too.
    EXPECT_NE(Pane()->Sheet()->TabSeparatedText().find(v1), std::string::npos);

    // The same sets again: the rows are computed again in the background, and show the same value.
    CPowerSystem system = m_pDoc->PowerSystem();
    m_pDoc->SetPowerSystem(system);
    ASSERT_EQ(CCalculatedRows::Rows(m_pDoc->Record()).size(), 2u);
    EXPECT_FALSE(CCalculatedRows::Rows(m_pDoc->Record())[0]->IsComplete());
    ASSERT_TRUE(WaitUntil([&] {
        for (const CCalculatedObj* row : CCalculatedRows::Rows(m_pDoc->Record()))
            if (!row->IsComplete())
                return false;
        return true;
    }));
    QCoreApplication::processEvents();
    EXPECT_NEAR(Volts(Pane()->Sheet()->GetText(6, RowOf(v1))), during, 0.005 * during);

    // The voltage set renamed: its V1 is gone with a message, the bay's loop stays under its name.
    CPhaseSet* voltage = nullptr;
    for (CPhaseSet& set : system.m_arrSets)
        if (set.IsVoltage())
            voltage = &set;
    ASSERT_NE(voltage, nullptr);
    const std::string old = voltage->m_strName;
    voltage->m_strName = "Renamed V";
    for (CBay& bay : system.m_arrBays)
        if (bay.m_strVoltage == old)
            bay.m_strVoltage = voltage->m_strName;
    CMessageBoxCatcher boxes;
    m_pDoc->SetPowerSystem(system);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_TRUE(boxes.Texts().front().contains(QString::fromStdString(v1))) << boxes.Texts().front().toStdString();
    ASSERT_EQ(CCalculatedRows::Rows(m_pDoc->Record()).size(), 1u);
    EXPECT_EQ(CCalculatedRows::Rows(m_pDoc->Record())[0]->GetName(), z);
    EXPECT_EQ(RowOf(v1), -1);
    EXPECT_EQ(RowOf(z), analogRows + 1);
    EXPECT_EQ(Pane()->Sheet()->GetMaxRows(), analogRows + 1);
}

TEST_F(CalculatedRowShellTest, ExportPictureDrawsTheRowInItsColourInItsBand)
{
    AddRows("V1");
    ExpectExportDrawsTheRow(*CCalculatedRows::Rows(m_pDoc->Record()).front());
}

TEST_F(CalculatedRowShellTest, ExportPictureRightAfterAddingComputesTheValuesFirst)
{
    AddRows("V1", false);
    const CCalculatedObj& row = *CCalculatedRows::Rows(m_pDoc->Record()).front();
    ASSERT_FALSE(row.IsComplete());
    ExpectExportDrawsTheRow(row);
    EXPECT_TRUE(row.IsComplete());
}

TEST_F(CalculatedRowShellTest, AllRowsPrintTheRowsLikeAnalogRowsBeforeTheirValuesAreIn)
{
    // Seven channels and two calculated rows of 30 mm each run past an A4 page.
    AddRows("V1,P", false);
    const std::vector<CCalculatedObj*> rows = CCalculatedRows::Rows(m_pDoc->Record());
    const QString pdf = Path(QStringLiteral("rows.pdf"));
    const int printed = PrintPdf(pdf);
    ASSERT_GE(printed, 2);
    const QString text = Run(QStringLiteral("pdftotext"), {"-layout", pdf, "-"});
    // No row waits for its values on paper.
    EXPECT_FALSE(text.contains(QStringLiteral("\u2026"))) << text.toStdString();
    for (const CCalculatedObj* row : rows) {
        // The title with the axis's unit, as an analog row has it; the tool reads the spaces as anything.
        const QString title = Squeezed(QString::fromStdString(row->GetName() + "/" + row->GetScaleUnit()));
        EXPECT_TRUE(Squeezed(text).contains(title)) << title.toStdString() << " in\n" << text.toStdString();
        const int page = PageOf(*row);
        ASSERT_GT(page, 0) << row->GetName();
        const QImage image = PrintedPage(pdf, page);
        ASSERT_FALSE(image.isNull());
        const CPrintPage& band = m_pages[static_cast<size_t>(page - 1)];
        const int top = kMarginPx + band.top - row->GetPlotRect().top;
        const int bottom = kMarginPx + band.top - row->GetPlotRect().bottom;
        const auto [inside, outside] = ColourInBand(image, ColourOf(*row), top, bottom);
        // The plot is 250 mm wide at 0.1 mm a pixel: the trace crosses most of it.
        EXPECT_GT(inside, 1500) << row->GetName() << " on page " << page << ", band " << top << "-" << bottom;
        EXPECT_EQ(outside, 0) << row->GetName() << " on page " << page << ", band " << top << "-" << bottom;
    }
    // They went to different pages: the one that did not fit starts the second.
    EXPECT_NE(PageOf(*rows[0]), PageOf(*rows[1]));
}

TEST_F(CalculatedRowShellTest, AClickOnARowsValuesSelectsAndShowsItInTheDiagrams)
{
    AddRows("V1,Z-AG");
    CCalculatedObj& row = *CCalculatedRows::Rows(m_pDoc->Record())[1];
    m_pView->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    const int client = m_pView->viewport()->height();
    const int dpi = m_pView->viewport()->logicalDpiY();
    const auto inView = [&] {
        const int scroll = m_pView->verticalScrollBar()->value();
        const int top = CUnitMapping::ToDevice(-row.GetLabelRect().top, dpi) - scroll;
        const int bottom = CUnitMapping::ToDevice(-row.GetLabelRect().bottom, dpi) - scroll;
        return top >= 0 && bottom <= client;
    };
    ASSERT_FALSE(inView()) << "the window shows the last row from the start";
    ASSERT_FALSE(row.IsSelected());
    const int at = RowOf(row.GetName());
    ASSERT_GT(at, 0);
    // Cursor 1's value of the row (column 6, from 1).
    emit Pane()->Sheet()->cellClicked(at - 1, 5);
    QCoreApplication::processEvents();
    EXPECT_TRUE(row.IsSelected());
    EXPECT_TRUE(inView()) << "scroll " << m_pView->verticalScrollBar()->value();
    // Nothing else stays selected.
    int selected = 0;
    m_pDoc->Record().ForEachRow([&selected](CObjectEx& r) { selected += r.IsSelected() ? 1 : 0; });
    EXPECT_EQ(selected, 1);
}
