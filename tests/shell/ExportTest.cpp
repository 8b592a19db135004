// File > Export Picture..., File > Export Samples... and Ctrl+C in the waveform view.
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/ShellTestSupport.h"
#include "shell/ViewExport.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "view/SampleExport.h"

#include <QApplication>
#include <QLocale>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QScrollBar>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Drives the picture export, the sample export and the copy key on a real view, then compares the
// file or clipboard with what the view shows or with the text the sample writer gives for the same
// options. Commands ask for their target through static callbacks in CViewExport, so a test
// installs a lambda with the answer before it sends the command. The fixture opens a fresh record
// for each test, keeps the callbacks it found and puts them back at the end. Picture failures are
// checked by calling WritePicture directly, a sample failure through its message box.
class ExportTest : public CShellTest {
protected:
    // A fatal assertion in SetUp keeps GoogleTest from running the test body, so the tests use
    // m_pView without checking it for null.
    void SetUp() override
    {
        CShellTest::SetUp();
        ASSERT_NE(Open(MakeRecord(QStringLiteral("rec"))), nullptr);
        m_pView = ActiveView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return m_pView->IsInitialUpdateDone(); }));
    }
    void TearDown() override
    {
        // The installed lambdas capture locals of the test body by reference. Those are gone by
        // now, so a callback left in place would read dead variables at the next export.
        CViewExport::s_fnAskPicture = m_askPicture;
        CViewExport::s_fnAskSamples = m_askSamples;
        CShellTest::TearDown();
    }
    // Takes the viewport alone, without the scroll bars. QImage compares the pixel format too, so
    // both sides of a comparison have to be brought to RGB32.
    QImage Grab() const { return m_pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    COndalisView* m_pView = nullptr;
    // Initialised when the fixture is constructed, before a test can replace the callbacks, so
    // these hold the originals.
    decltype(CViewExport::s_fnAskPicture) m_askPicture = CViewExport::s_fnAskPicture;
    decltype(CViewExport::s_fnAskSamples) m_askSamples = CViewExport::s_fnAskSamples;
};

}  // namespace

TEST_F(ExportTest, PictureCommandWritesThePngTheViewShows)
{
    // Zoomed and scrolled, in RMS on the primary side: the picture follows the view's state.
    Command(cmd::kRms);
    Command(cmd::kPrimary);
    m_pView->ZoomIn(QPoint(m_pView->viewport()->width() / 2, 50));
    m_pView->horizontalScrollBar()->setValue(m_pView->horizontalScrollBar()->maximum() / 2);
    m_pView->verticalScrollBar()->setValue(m_pView->verticalScrollBar()->maximum());
    // Without a real horizontal offset, a picture drawn from the record's start would pass as
    // well.
    ASSERT_GT(m_pView->horizontalScrollBar()->value(), 0);
    QCoreApplication::processEvents();
    // The shown RMS traces come in from the background; the file is drawn at once.
    COndalisDoc* doc = m_pView->GetDocument();
    // Each poll paints before it asks, so work started by that very paint counts as pending.
    ASSERT_TRUE(WaitUntil([&] {
        m_pView->viewport()->repaint();
        return !doc->IsRmsWorkPending();
    }));
    m_pView->viewport()->repaint();
    const QString path = Path(QStringLiteral("view.png"));
    // Resolution 0 has to give the viewport's own pixel size, which the exact comparison below
    // relies on.
    CViewExport::s_fnAskPicture = [&](QWidget*, int) { return CViewExport::PictureChoice{path, 0}; };
    Command(cmd::kExportPicture);
    QImage written;
    ASSERT_TRUE(written.load(path));
    const QImage shown = Grab();
    ASSERT_EQ(written.size(), shown.size());
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == shown);

    // Twice the resolution: twice the pixels, and the resolution recorded in the file.
    const QString fine = Path(QStringLiteral("fine.png"));
    CViewExport::s_fnAskPicture = [&](QWidget*, int screen) { return CViewExport::PictureChoice{fine, 2 * screen}; };
    Command(cmd::kExportPicture);
    QImage big;
    ASSERT_TRUE(big.load(fine));
    // An 800 pixel wide view should give about 1600; one pixel is left for rounding.
    EXPECT_NEAR(big.width(), 2 * shown.width(), 1);
    // PNG stores whole dots per metre. At 96 dpi on screen the file should hold 192 dpi, stored as
    // 7559, which reads back as 191.999, hence the tolerance.
    EXPECT_NEAR(big.dotsPerMeterX() * 0.0254, 2 * m_pView->viewport()->logicalDpiX(), 1);
}

TEST_F(ExportTest, VectorPicturesAreWrittenAndAFailureIsReported)
{
    QString error;
    const QString svg = Path(QStringLiteral("view.svg"));
    ASSERT_TRUE(CViewExport::WritePicture(*m_pView, svg, 0, error)) << error.toStdString();
    QFile file(svg);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Well-formed XML whose root is an svg element holding drawn paths.
    QXmlStreamReader xml(&file);
    QString root;
    int paths = 0;
    // The reader is also at its end after a parse error, so the loop stops on malformed XML and
    // the error has to be checked afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (root.isEmpty())
                root = xml.name().toString();
            // The conditional applies to the whole "or", so an element of either name adds one.
            paths += xml.name() == QStringLiteral("path") || xml.name() == QStringLiteral("polyline") ? 1 : 0;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QStringLiteral("svg"));
    EXPECT_GT(paths, 10);

    const QString pdf = Path(QStringLiteral("view.pdf"));
    ASSERT_TRUE(CViewExport::WritePicture(*m_pView, pdf, 0, error)) << error.toStdString();
    EXPECT_TRUE(ReadBytes(pdf).startsWith("%PDF"));

    // The folder "missing" is never created, so the write has to fail, and the error has to name
    // the target.
    const QString bad = Path(QStringLiteral("missing/view.png"));
    EXPECT_FALSE(CViewExport::WritePicture(*m_pView, bad, 0, error));
    EXPECT_TRUE(error.contains(bad));

    // A target that cannot be replaced stays as it was, and no drawn part is left beside it.
    const QString folder = Path(QStringLiteral("taken.png"));
    // A folder with something in it cannot be replaced by a file, which makes the last step of the
    // write fail rather than the drawing.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/inside")));
    EXPECT_FALSE(CViewExport::WritePicture(*m_pView, folder, 0, error));
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/inside")).isDir());
    // The name pattern starts with a dot, and such entries are listed only with the Hidden filter.
    const QStringList left = QDir(QFileInfo(folder).path()).entryList(QStringList{QStringLiteral(".*part*")}, QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
}

TEST_F(ExportTest, SamplesCommandWritesTheCursorRangeOrTheWholeRecord)
{
    CComtradeAssay& record = m_pView->GetDocument()->Record();
    const CAnalogObj& first = *record.AnalogChannels().front();
    // Either cursor may be the left one, so the range is put in order before it is compared.
    const int c1 = std::min(first.GetCursorSample(1), first.GetCursorSample(2));
    const int c2 = std::max(first.GetCursorSample(1), first.GetCursorSample(2));
    ASSERT_LT(c1, c2);
    for (const bool whole : {false, true}) {
        const QString path = Path(whole ? QStringLiteral("whole.csv") : QStringLiteral("range.csv"));
        // The lambda refers to this pass's path, so a new answer has to be installed before the
        // next export.
        CViewExport::s_fnAskSamples = [&](QWidget*) { return CViewExport::SamplesChoice{path, whole}; };
        Command(cmd::kExportSamples);
        CSampleExport::Options options;
        // Options left at their defaults stand for the whole record; only the range pass sets both
        // ends.
        if (!whole) {
            options.fromSample = c1;
            options.toSample = c2;
        }
        EXPECT_EQ(ReadBytes(path).toStdString(), CSampleExport::Text(record, options));
    }
    // In primary the values are the primary ones.
    Command(cmd::kPrimary);
    const QString primary = Path(QStringLiteral("primary.csv"));
    CViewExport::s_fnAskSamples = [&](QWidget*) { return CViewExport::SamplesChoice{primary, true}; };
    Command(cmd::kExportSamples);
    CSampleExport::Options options;
    options.primary = true;
    EXPECT_EQ(ReadBytes(primary).toStdString(), CSampleExport::Text(record, options));

    // A failed write is said in a message box and leaves the old file.
    const QString blocked = Path(QStringLiteral("blocked.csv"));
    // A folder under the target's name makes the write fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("blocked.csv")));
    CMessageBoxCatcher boxes;
    CViewExport::s_fnAskSamples = [&](QWidget*) { return CViewExport::SamplesChoice{blocked, true}; };
    Command(cmd::kExportSamples);
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("cannot write"))) << boxes.Texts().front().toStdString();
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(ExportTest, CtrlCCopiesTheCursorsAndTheValuesTable)
{
    // Text left from earlier must not pass for the result of the key press.
    QApplication::clipboard()->clear();
    m_pView->setFocus();
    QTest::keyClick(m_pView, Qt::Key_C, Qt::ControlModifier);
    // Skipping empty parts drops the piece after a final line break, so the indexes below count
    // only lines with text.
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    CComtradeAssay& record = m_pView->GetDocument()->Record();
    // The two cursor lines and Δt, the heading, one row per analog channel.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(record.AnalogChannels().size()) + 4);
    const CObj* row = record.FirstChannelRow();
    ASSERT_NE(row, nullptr);
    for (const int cursor : {1, 2}) {
        const QStringList cells = lines[cursor - 1].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 3);
        EXPECT_EQ(cells[0], QStringLiteral("Cursor %1").arg(cursor));
        EXPECT_EQ(cells[1].toInt(), row->GetCursorSample(cursor));
    }
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("\u0394t\t")));
    for (size_t a = 0; a < record.AnalogChannels().size(); ++a) {
        // Rows follow the record's channel order after four leading lines: channel 0 is at index
        // 4, channel 1 at index 5.
        const QStringList cells = lines[static_cast<qsizetype>(a) + 4].split(QLatin1Char('\t'));
        ASSERT_EQ(cells.size(), 12);
        EXPECT_EQ(cells[0].toStdString(), record.AnalogChannels()[a]->GetName());
        // Bare numbers: every value cell reads whole as one in the C locale.
        for (int c = 2; c < 12; ++c) {
            bool ok = false;
            // The conversion fails when anything follows the number, so a cell such as "12.5 kV"
            // would be caught.
            QLocale::c().toDouble(cells[c], &ok);
            EXPECT_TRUE(ok) << "row " << a << " cell " << c << " '" << cells[c].toStdString() << "'";
        }
    }
}
