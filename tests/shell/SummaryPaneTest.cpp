// The Summary pane, View > Go to Inception / Go to Clearing and File > Fault Report... on a record of the
// two-source model, whose times the generator writes beside it: what a user sees and where the cursors go.
#include "ShellTestSupport.h"

#include "cli/ModelRecord.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "report/FaultReport.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneSummary.h"
#include "shell/ReportExport.h"
#include "shell/SpreadSheet.h"

#include <QCoreApplication>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <string>

using Json = nlohmann::json;

namespace {

class SummaryPaneTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        QDir(Path(QString())).mkpath(QStringLiteral("a"));
        CGenerateSettings settings;
        settings.m_dRate = 4000.0;
        settings.m_nLineFreq = 50;
        CFaultModelSettings model;
        model.m_strFault = "BG";
        model.m_bDcOffset = true;
        model.m_recloseMs = 300.0;
        const std::string base = QFile::encodeName(Path(QStringLiteral("a/m"))).toStdString();
        ASSERT_TRUE(CModelRecord(settings, model).WriteFiles(base));
        std::ifstream in(base + ".json");
        m_answers = Json::parse(in, nullptr, false);
        m_pDoc = Open(Path(QStringLiteral("a/m.cfg")));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
    }
    void TearDown() override
    {
        CReportExport::s_fnAskComment = m_askComment;
        CReportExport::s_fnPreview = m_preview;
        CReportExport::s_fnAskPath = m_askPath;
        CShellTest::TearDown();
    }
    CPaneSummary* Pane() const
    {
        return qobject_cast<CPaneSummary*>(m_pFrame->GetPaneViewWidget(CChildFrame::kPaneSummary));
    }
    int Time(const char* name) const { return m_answers["times"][name].get<int>(); }
    // The record position of one of the model's sample numbers.
    int PositionOf(int sample) const { return m_pDoc->Record().Timeline().FindFirst(sample); }
    int CursorSample(int cursor) const { return m_pDoc->Record().AnalogChannels().front()->GetCursorSample(cursor); }

    Json m_answers;
    COndalisDoc* m_pDoc = nullptr;
    CChildFrame* m_pFrame = nullptr;
    decltype(CReportExport::s_fnAskComment) m_askComment = CReportExport::s_fnAskComment;
    decltype(CReportExport::s_fnPreview) m_preview = CReportExport::s_fnPreview;
    decltype(CReportExport::s_fnAskPath) m_askPath = CReportExport::s_fnAskPath;
};

}  // namespace

TEST_F(SummaryPaneTest, PaneShowsTheFaultAndAClickOnAnEventPutsCursorOneThere)
{
    Command(cmd::kPaneSummary);
    ASSERT_TRUE(WaitUntil([&] { return Pane() != nullptr; }));
    EXPECT_TRUE(m_pFrame->GetPane(CChildFrame::kPaneSummary)->isVisible());
    const CSpreadSheet& sheet = *Pane()->Sheet();
    EXPECT_EQ(sheet.GetText(1, 1), "Inception");
    EXPECT_LE(std::abs(std::atoi(sheet.GetText(3, 1).c_str()) - Time("faultSample")), 4);  // 1 ms
    EXPECT_EQ(sheet.GetText(2, 2), "BG");

    // The second event in time order is the breaker's opening; a click on its row, as a user clicks.
    const std::optional<int> first = Pane()->Grid().FirstEventRow();
    ASSERT_TRUE(first);
    const int row = *first + 1;
    ASSERT_EQ(sheet.GetText(1, row), "CB 52a");
    ASSERT_EQ(std::atoi(sheet.GetText(3, row).c_str()), Time("openSample"));
    QTableWidget& table = *Pane()->Sheet();
    // The widget's row k is the sheet's row k + 1, below the heading row.
    table.scrollToItem(table.item(row - 1, 0));
    QCoreApplication::processEvents();
    const QRect cell = table.visualItemRect(table.item(row - 1, 0));
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(CursorSample(1), PositionOf(Time("openSample")))
        << cell.x() << "," << cell.y() << " " << cell.width() << "x" << cell.height() << " in "
        << table.viewport()->width() << "x" << table.viewport()->height() << " visible " << table.isVisible();
    // Cursor 2 stays where it was.
    const int before = CursorSample(2);
    table.scrollToItem(table.item(*first - 2, 0));
    QCoreApplication::processEvents();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier,
                      table.visualItemRect(table.item(*first - 2, 0)).center());
    EXPECT_EQ(CursorSample(1), PositionOf(Time("openSample")));  // the events' heading row is no event
    EXPECT_EQ(CursorSample(2), before);
}

TEST_F(SummaryPaneTest, GoToInceptionAndClearingPutTheCursorsOnTheFaultEvenWhenZoomedAway)
{
    // Zoomed in eight times and at the record's start, the fault lies outside the window.
    ActiveView()->OnCommand(cmd::kZoom);
    ActiveView()->ZoomIn(QPoint(ActiveView()->viewport()->width() / 10, 50));
    ActiveView()->ZoomIn(QPoint(ActiveView()->viewport()->width() / 10, 50));
    ActiveView()->ZoomIn(QPoint(ActiveView()->viewport()->width() / 10, 50));
    ActiveView()->OnCommand(cmd::kZoom);
    Command(cmd::kGoToInception);
    EXPECT_LE(std::abs(CursorSample(1) - PositionOf(Time("faultSample"))), 4);
    Command(cmd::kGoToClearing);
    EXPECT_LE(std::abs(CursorSample(2) - PositionOf(Time("clearedSample"))), 40);  // 10 ms
    // Both stand on the record's own summary positions, and the waveform shows cursor 2.
    const CDisturbanceSummary::SResult& summary = m_pDoc->Summary();
    EXPECT_EQ(CursorSample(2), summary.clearing->position);
    const CAnalogObj& row = *m_pDoc->Record().AnalogChannels().front();
    const int shownX = row.GetCursor2X() - ActiveView()->GetScrollPosition().x;
    EXPECT_GT(shownX, row.GetLabelRect().right);
    EXPECT_LT(shownX, row.GetMarginRect().left);
}

TEST_F(SummaryPaneTest, FaultReportIsPreviewedThenSavedAsAPdfWithTheComment)
{
    int previewPages = 0;
    CReportExport::s_fnAskComment = [](QWidget*, QString& comment) {
        comment = QStringLiteral("Checked by the test");
        return true;
    };
    CReportExport::s_fnPreview = [&previewPages](QPrintPreviewDialog& preview) {
        auto* widget = preview.findChild<QPrintPreviewWidget*>();
        if (widget == nullptr)
            return false;
        widget->updatePreview();
        previewPages = widget->pageCount();
        return true;
    };
    const QString pdf = Path(QStringLiteral("a/report.pdf"));
    CReportExport::s_fnAskPath = [pdf](QWidget*) { return pdf; };
    const int cursor1 = CursorSample(1);
    Command(cmd::kFaultReport);
    EXPECT_GE(previewPages, 2);
    ASSERT_TRUE(QFile::exists(pdf));
    // The window's cursors are the user's still: the report read the record for itself.
    EXPECT_EQ(CursorSample(1), cursor1);
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler-utils is not installed";
    const std::string text = QFile::encodeName(Path(QStringLiteral("a/report.txt"))).toStdString();
    ASSERT_EQ(std::system(("pdftotext " + QFile::encodeName(pdf).toStdString() + " " + text).c_str()), 0);
    std::ifstream in(text);
    const std::string pages((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(pages.find("Checked by the test"), std::string::npos);
    EXPECT_NE(pages.find("BG"), std::string::npos);
}
