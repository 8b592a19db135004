// What an engineer measuring with the cursors reaches for: the status bar's readout of both cursors,
// Esc from a pane back to the diagrams, a click on a channel in the value pane, and Find Channel.
#include "ShellTestSupport.h"

#include "diagram/Obj.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/FindChannelDlg.h"
#include "shell/KeyIndicators.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/SheetPane.h"
#include "shell/SpreadSheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// 1999, 50 Hz, 1000 samples a second (20 a cycle), samples 1 to 200, the trigger 20 ms after the first
// sample; one analog channel per name, in that order, each a cosine, and one status channel.
QString WriteRecord(const QString& base, const std::vector<std::string>& names)
{
    const int n = static_cast<int>(names.size());
    std::string cfg = "Measuring test,1,1999\r\n" + std::to_string(n + 1) + "," + std::to_string(n) + "A,1D\r\n";
    for (int i = 0; i < n; ++i)
        cfg += std::to_string(i + 1) + "," + names[static_cast<std::size_t>(i)] +
               ",A,Bay,V,0.01,0,0,-32768,32767,1,1,P\r\n";
    cfg += "1,Trip,,,0\r\n50\r\n1\r\n1000,200\r\n01/01/2020,00:00:00.000000\r\n01/01/"
           "2020,00:00:00.020000\r\nASCII\r\n1\r\n";
    std::string dat;
    for (int s = 0; s < 200; ++s) {
        dat += std::to_string(s + 1) + "," + std::to_string(s * 1000);
        for (int i = 0; i < n; ++i)
            dat += "," + std::to_string(std::lround(10000 * std::cos(2 * std::numbers::pi * 50 * s / 1000.0 + i)));
        dat += ",0\r\n";
    }
    WriteBytes(base + ".dat", QByteArray::fromStdString(dat));
    WriteBytes(base + ".cfg", QByteArray::fromStdString(cfg));
    return base + ".cfg";
}

class MeasuringTest : public CShellTest {
protected:
    COndalisView* OpenRecord(const QString& base, const std::vector<std::string>& names)
    {
        if (Open(WriteRecord(Path(base), names)) == nullptr)
            return nullptr;
        COndalisView* view = ActiveView();
        if (view == nullptr || !WaitUntil([&] { return view->IsInitialUpdateDone(); }))
            return nullptr;
        return view;
    }
    CComtradeAssay& Record() const { return ActiveView()->GetDocument()->Record(); }
    // The diagram rows, top first, and the names of the selected ones.
    std::vector<CObjectEx*> Rows() const
    {
        std::vector<CObjectEx*> rows;
        Record().ForEachRow([&](CObjectEx& row) { rows.push_back(&row); });
        return rows;
    }
    CObjectEx* Named(const std::string& name) const
    {
        for (CObjectEx* row : Rows())
            if (auto* channel = dynamic_cast<CObj*>(row); channel != nullptr && channel->m_strName == name)
                return row;
        return nullptr;
    }
    QStringList SelectedNames() const
    {
        QStringList names;
        for (CObjectEx* row : Rows())
            if (auto* channel = dynamic_cast<CObj*>(row); channel != nullptr && row->IsSelected()) {
                names.append(QString::fromStdString(channel->m_strName));
                // Drawn as selected, as a click on the row leaves it.
                EXPECT_EQ(channel->m_crBack, CObjectEx::kBackSelected) << channel->m_strName;
            } else if (channel != nullptr) {
                EXPECT_EQ(channel->m_crBack, CObjectEx::kBackNormal) << channel->m_strName;
            }
        return names;
    }
    // Whether the row's label lies whole inside the window's band of the document (y grows upward).
    static bool InView(const COndalisView& view, const CObjectEx& row)
    {
        const int top = view.GetScrollPosition().y;
        return row.m_rcLabel.top <= top && row.m_rcLabel.bottom >= top - view.ClientHeight();
    }
    CSpreadSheet* ValueSheet(CChildFrame* frame) const
    {
        const QString title = CChildFrame::PaneTitle(CChildFrame::kPaneAnalog);
        for (QTabBar* bar : frame->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == title)
                    bar->setCurrentIndex(i);
        if (!WaitUntil([&] { return frame->GetPaneViewWidget(CChildFrame::kPaneAnalog) != nullptr; }))
            return nullptr;
        auto* pane = qobject_cast<CSheetPane*>(frame->GetPaneViewWidget(CChildFrame::kPaneAnalog));
        return pane != nullptr ? pane->Sheet() : nullptr;
    }
    static void ClickCell(CSpreadSheet& sheet, int col, int row)
    {
        // Sheet columns and rows from 1; the table's from 0.
        const QModelIndex index = sheet.model()->index(row - 1, col - 1);
        sheet.scrollTo(index);
        QTest::mouseClick(sheet.viewport(), Qt::LeftButton, Qt::NoModifier, sheet.visualRect(index).center());
    }
};

}  // namespace

TEST_F(MeasuringTest, StatusBarReadsBothCursorsFromTheTrigger)
{
    COndalisView* view = OpenRecord(QStringLiteral("readout"), {"Va", "Vb"});
    ASSERT_NE(view, nullptr);
    // From the first placement of the cursors on.
    QLabel* readout = Frame()->CursorReadout();
    EXPECT_TRUE(readout->text().startsWith(QStringLiteral("Cursor 1: sample "))) << readout->text().toStdString();
    // Samples 41 and 66 are positions 40 and 65: 20 and 45 ms after the trigger at position 20.
    view->PutCursorAt(1, 41);
    view->PutCursorAt(2, 66);
    const QString expected = QString::fromUtf8(
        "Cursor 1: sample 41, 20.000 ms from trigger   Cursor 2: sample 66, 45.000 ms "
        "from trigger   \u0394t: 25.000 ms, 1.250 cycles, 25 samples");
    EXPECT_TRUE(WaitUntil([&] { return readout->text() == expected; })) << readout->text().toStdString();
    // Cursor 2 before the trigger: a negative time, and Δt counts cursor 2 less cursor 1.
    view->PutCursorAt(2, 11);
    const QString before = QString::fromUtf8(
        "Cursor 1: sample 41, 20.000 ms from trigger   Cursor 2: sample 11, -10.000 ms "
        "from trigger   \u0394t: -30.000 ms, -1.500 cycles, -30 samples");
    EXPECT_TRUE(WaitUntil([&] { return readout->text() == before; })) << readout->text().toStdString();
    // It stands between the message pane and the key indicators, and goes with the last record window.
    EXPECT_TRUE(readout->isVisible());
    EXPECT_GT(readout->x(), Frame()->MessagePane()->x());
    EXPECT_LT(readout->x(), Frame()->KeyIndicators()->CapsLabel()->x());
    Command(cmd::kFileClose);
    EXPECT_TRUE(WaitUntil([&] { return readout->text().isEmpty(); }));
}

TEST_F(MeasuringTest, EscInAPaneGivesTheKeysBackToTheDiagrams)
{
    COndalisView* view = OpenRecord(QStringLiteral("escape"), {"Va", "Vb", "Vc"});
    ASSERT_NE(view, nullptr);
    CSpreadSheet* sheet = ValueSheet(ActiveChild());
    ASSERT_NE(sheet, nullptr);
    const int sample = Record().FirstChannelRow()->GetCursorSample(1);
    ClickCell(*sheet, 3, 1);
    ASSERT_TRUE(WaitUntil([&] { return sheet->hasFocus(); }));
    // The pane keeps its own arrow keys: the current cell moves, the cursor stays.
    const int row = sheet->currentRow();
    QTest::keyClick(sheet, Qt::Key_Down);
    EXPECT_EQ(sheet->currentRow(), row + 1);
    EXPECT_EQ(Record().FirstChannelRow()->GetCursorSample(1), sample);
    QTest::keyClick(sheet, Qt::Key_Escape);
    ASSERT_TRUE(WaitUntil([&] { return view->hasFocus(); }));
    // Back in the diagrams, Right moves the cursor dragged last (cursor 1) by one sample.
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_TRUE(WaitUntil([&] { return Record().FirstChannelRow()->GetCursorSample(1) == sample + 1; }))
        << Record().FirstChannelRow()->GetCursorSample(1);
}

TEST_F(MeasuringTest, ClickOnAChannelInTheValuePaneSelectsAndShowsItsRow)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 24; ++i)
        names.push_back("Ch" + std::to_string(i));
    COndalisView* view = OpenRecord(QStringLiteral("click"), names);
    ASSERT_NE(view, nullptr);
    CSpreadSheet* sheet = ValueSheet(ActiveChild());
    ASSERT_NE(sheet, nullptr);
    CObjectEx* last = Named("Ch24");
    ASSERT_NE(last, nullptr);
    ASSERT_FALSE(InView(*view, *last)) << "the test needs a row below the window";
    // Cursor 2's name column (10) of grid row 24.
    ClickCell(*sheet, 10, 24);
    EXPECT_EQ(SelectedNames(), QStringList{"Ch24"});
    EXPECT_TRUE(InView(*view, *last));
    // A value cell of cursor 1 leads to its row as well; the group column does not.
    ClickCell(*sheet, 5, 2);
    EXPECT_EQ(SelectedNames(), QStringList{"Ch2"});
    EXPECT_TRUE(InView(*view, *Named("Ch2")));
    ClickCell(*sheet, 2, 24);
    EXPECT_EQ(SelectedNames(), QStringList{"Ch2"});
}

TEST_F(MeasuringTest, FindChannelSelectsTheNextMatchGoingRoundAndSaysNotFound)
{
    std::vector<std::string> names = {"Va", "Ib", "Ic", "Bus VA"};
    for (int i = 1; i <= 16; ++i)
        names.push_back("Spare" + std::to_string(i));
    names.push_back("Line va2");
    COndalisView* view = OpenRecord(QStringLiteral("find"), names);
    ASSERT_NE(view, nullptr);
    const std::vector<CObjectEx*> rows = Rows();
    std::vector<int> heights;
    for (CObjectEx* row : rows)
        heights.push_back(row->GetHeight());
    Command(cmd::kFindChannel);
    CFindChannelDlg* dialog = Frame()->FindChannelDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("FindNext"));
    ASSERT_NE(next, nullptr);
    dialog->TextEdit()->setText(QStringLiteral("vA"));
    // Whatever the case, in row order, then round to the first again.
    const QStringList expected = {"Va", "Bus VA", "Line va2", "Va"};
    for (const QString& name : expected) {
        QTest::mouseClick(next, Qt::LeftButton);
        EXPECT_EQ(SelectedNames(), QStringList{name});
        EXPECT_EQ(dialog->StatusLabel()->text(), QString());
    }
    // "Line va2" lies below the window when the first rows are in view: the find scrolled to it.
    QTest::mouseClick(next, Qt::LeftButton);
    QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(SelectedNames(), QStringList{"Line va2"});
    EXPECT_TRUE(InView(*view, *Named("Line va2")));
    // Enter in the box is Find Next too.
    dialog->TextEdit()->setText(QStringLiteral("spare1"));
    QTest::keyClick(dialog->TextEdit(), Qt::Key_Return);
    EXPECT_EQ(SelectedNames(), QStringList{"Spare1"});
    // No match: the selection stays and the box says so.
    dialog->TextEdit()->setText(QStringLiteral("xyz"));
    QTest::mouseClick(next, Qt::LeftButton);
    EXPECT_EQ(dialog->StatusLabel()->text(), QStringLiteral("not found"));
    EXPECT_EQ(SelectedNames(), QStringList{"Spare1"});
    // No row was hidden or resized by the search.
    ASSERT_EQ(Rows().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(Rows()[i]->GetHeight(), heights[i]) << i;
}
