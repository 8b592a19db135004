// The analysis panes of a record's frame: their views made when first shown, the pane commands, what the
// grids and the vector view show and how a cursor move refreshes them, the header pane, and the grid
// widget itself.
#include "ShellTestSupport.h"

#include "model/AnalogObj.h"
#include "panes/AnalogValueGrid.h"
#include "panes/GridContent.h"
#include "panes/HarmonicListGrid.h"
#include "panes/HarmonicValGrid.h"
#include "panes/HeaderText.h"
#include "panes/VectorDiagrams.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/CursorPane.h"
#include "shell/DlgChProperty.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/PaneADVal.h"
#include "shell/PaneHarmonicList.h"
#include "shell/PaneHarmonicVal.h"
#include "shell/PaneHeader.h"
#include "shell/PaneVectorView.h"
#include "shell/SpreadSheet.h"

#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using CCells = std::vector<std::string>;

// Every text of a grid, heading row included, row by row.
CCells Cells(const CSheet& sheet)
{
    // Heading texts come first, then the rows, each from column 1 to the last, so the text at
    // (col, row) has index row * GetMaxCols() + col - 1. In a grid of 3 columns, column 2 of row 1
    // is element 4.
    CCells cells;
    for (int row = 0; row <= sheet.GetMaxRows(); ++row)
        for (int col = 1; col <= sheet.GetMaxCols(); ++col)
            cells.push_back(sheet.GetText(col, row));
    return cells;
}

// The texts of some columns from row 1 down.
CCells Columns(const CSheet& sheet, std::initializer_list<int> cols)
{
    // Leaves the headings out, so a difference between two results comes from the values alone.
    // The order is by row, then by the columns as listed: {4, 5, 6, 7} over 4 rows gives 16 texts,
    // the first four from row 1.
    CCells cells;
    for (int row = 1; row <= sheet.GetMaxRows(); ++row)
        for (int col : cols)
            cells.push_back(sheet.GetText(col, row));
    return cells;
}

// A COLORREF keeps red in its lowest byte and a QRgb keeps blue there, so the number can't be
// handed to QColor as it is. RGB(255, 0, 0) is 0x0000FF, which QColor would read as pure blue.
QColor ToQColor(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// What the widget shows against what the grid wrote into a plain recording of it: texts (through the
// widget's own items and headings), colours, joined blocks and widths.
void ExpectSheetShows(const CSpreadSheet& sheet, const CGridContent& expected)
{
    // The size is checked twice, by the sheet's own count and by the table's, because the loops
    // below index both. A mismatch ends only this helper; the calling test goes on with its next
    // step.
    ASSERT_EQ(sheet.GetMaxCols(), expected.GetMaxCols());
    ASSERT_EQ(sheet.GetMaxRows(), expected.GetMaxRows());
    ASSERT_EQ(sheet.columnCount(), expected.GetMaxCols());
    ASSERT_EQ(sheet.rowCount(), expected.GetMaxRows());
    for (int col = 1; col <= expected.GetMaxCols(); ++col) {
        SCOPED_TRACE(col);
        // A heading or cell that was never written may have no item at all. It counts as empty
        // text here, which is what the recording returns for it as well.
        const QTableWidgetItem* heading = sheet.horizontalHeaderItem(col - 1);
        EXPECT_EQ(heading != nullptr ? heading->text() : QString(), QString::fromStdString(expected.GetText(col, 0)));
        // Widths are kept in character widths and turned into pixels only at the end. With a unit
        // of 7 pixels, a width of 15 must give a column of 105 pixels; a column the grid set no
        // width for takes the default.
        const double width = expected.GetColWidth(col).value_or(CSpreadSheet::kDefaultColWidth);
        EXPECT_EQ(sheet.columnWidth(col - 1), std::lround(width * sheet.CharWidth()));
        for (int row = 1; row <= expected.GetMaxRows(); ++row) {
            SCOPED_TRACE(row);
            const QTableWidgetItem* cell = sheet.item(row - 1, col - 1);
            EXPECT_EQ(cell != nullptr ? cell->text() : QString(), QString::fromStdString(expected.GetText(col, row)));
            // A colour is compared only where the grid wrote one. The colour is held by the
            // table's item, so the item must exist even if the cell has no text.
            if (const auto fore = expected.GetForeColor(col, row)) {
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->foreground().color(), ToQColor(*fore));
            }
            if (const auto back = expected.GetBackColor(col, row)) {
                ASSERT_NE(cell, nullptr);
                EXPECT_EQ(cell->background().color(), ToQColor(*back));
            }
            // The table tells every cell of a block the block's size.
            const CGridContent::CSpan* span = expected.FindSpan(col, row);
            // For a block 1 column wide and 4 rows high at column 1, row 1, the table reports a
            // row span of 4 at each of rows 1 to 4, while GetCellSpan reports 1 by 4 at row 1 only
            // and 1 by 1 at rows 2 to 4.
            EXPECT_EQ(sheet.columnSpan(row - 1, col - 1), span != nullptr ? span->m_nCols : 1);
            EXPECT_EQ(sheet.rowSpan(row - 1, col - 1), span != nullptr ? span->m_nRows : 1);
            const bool first = span != nullptr && span->m_nCol == col && span->m_nRow == row;
            EXPECT_EQ(sheet.GetCellSpan(col, row), first ? QSize(span->m_nCols, span->m_nRows) : QSize(1, 1));
        }
    }
}

// Fixture for tests on a whole frame: a record with four analog channels is open and its analog
// value pane has a view before the test body starts. The helpers bring further panes to the front,
// fetch their grids and move the cursors through real mouse events.
class PaneTest : public CShellTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use m_pDoc, m_pFrame and the analog grid without checking them again.
        CShellTest::SetUp();
        m_pDoc = Open(MakeRecord(QStringLiteral("panes"), 4, 2, 0.3));
        ASSERT_NE(m_pDoc, nullptr);
        m_pFrame = ActiveChild();
        ASSERT_NE(m_pFrame, nullptr);
        ASSERT_TRUE(WaitForView(m_pFrame, CChildFrame::kPaneAnalog));
    }
    static bool WaitForView(CChildFrame* frame, int paneId)
    {
        // The frame returns null for a pane until its view has been made, so a non-null widget is
        // the sign that the pane is ready. The caller must check the result, as a timeout only
        // returns false.
        return WaitUntil([&] { return frame->GetPaneViewWidget(paneId) != nullptr; }, 5000);
    }
    // Brings a pane's tab to the front as a click on it does.
    static void SelectTab(CChildFrame* frame, int paneId)
    {
        // Tabs are found by their title in whichever tab bar under the frame holds them, so the
        // helper needs no knowledge of how the docks are grouped. It relies on pane titles being
        // distinct, since the first match wins.
        const QString title = CChildFrame::PaneTitle(paneId);
        for (QTabBar* bar : frame->findChildren<QTabBar*>())
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == title) {
                    bar->setCurrentIndex(i);
                    return;
                }
        // ADD_FAILURE records the failure without stopping the caller, which then usually fails at
        // its wait for the view.
        ADD_FAILURE() << "no tab for " << title.toStdString();
    }
    // Every pane's view made.
    static void ShowAllPanes(CChildFrame* frame)
    {
        // Each view is waited for before the next tab is selected, because a view is made only
        // when its pane comes to the front. A view stays once made, so all four exist at the end
        // although later tabs may cover earlier ones.
        for (int id : {CChildFrame::kPaneVector, CChildFrame::kPaneHarmonicList, CChildFrame::kPaneAnalog,
                       CChildFrame::kPaneHarmonicVal}) {
            SelectTab(frame, id);
            ASSERT_TRUE(WaitForView(frame, id)) << id;
        }
    }
    template <class TView>
    static TView* View(CChildFrame* frame, int paneId)
    {
        // Gives null both for a pane that has no view yet and for a view of another class, so
        // callers that dereference the result check it first.
        return qobject_cast<TView*>(frame->GetPaneViewWidget(paneId));
    }
    static CSpreadSheet& Sheet(CChildFrame* frame, int paneId)
    {
        auto* pane = View<CSheetPane>(frame, paneId);
        // GoogleTest's ASSERT macros work only in functions returning void, and a reference has no
        // null to return. The exception is caught by GoogleTest and reported as a failure of the
        // running test.
        if (pane == nullptr)
            throw std::logic_error("pane " + std::to_string(paneId) + " has no grid");
        return *pane->Sheet();
    }

    // Drags cursor 1 or 2 of the frame's view by dx logical units, as the mouse does on the first row.
    static void DragCursor(CChildFrame* frame, int cursor, int dx)
    {
        // Sends a press, two moves and a release straight to the viewport. sendEvent returns only
        // after the event has been handled, so the new cursor position can be read from the row
        // right afterwards.
        COndalisView* view = frame->GetActiveView();
        const CAnalogObj* row = frame->GetDocument()->Record().AnalogChannels().front();
        // The middle of the plot's height keeps the press clear of the row's edges.
        const int y = (row->GetPlotRect().top + row->GetPlotRect().bottom) / 2;
        // The start is read once, before the press. The later points are all offsets from it, so
        // they don't shift while the cursor follows the mouse.
        const int x = cursor == 1 ? row->GetCursor1X() : row->GetCursor2X();
        auto send = [view, y](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int at) {
            // The view's logical y has the opposite sign to the y of the plot rectangle, hence -y.
            // The double click in the last test converts its point in the same way.
            const QPointF point(view->LogicalToDeviceX(at), view->LogicalToDeviceY(-y));
            QMouseEvent event(type, point, view->viewport()->mapToGlobal(point), button, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(view->viewport(), &event);
        };
        // Qt names the button that caused an event apart from the buttons held after it: a move is
        // caused by none while the left one is held, and a release is caused by the left one with
        // none held any more.
        send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x);
        // For dx = -300 from x = 1000 the pointer goes to 850, then to 700, and is released at
        // 700. The halfway stop makes it a drag of more than one step.
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x + dx / 2);
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x + dx);
        // The check after the release allows 3 logical units for the way to device pixels and
        // back. A cursor that stops short of x + dx, for instance at the end of the plot, fails
        // there, so callers must choose a dx that leaves room.
        send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x + dx);
        // The pointer lands on whole pixels.
        ASSERT_NEAR(cursor == 1 ? row->GetCursor1X() : row->GetCursor2X(), x + dx, 3)
            << "cursor " << cursor << " did not move";
    }

    // Set in SetUp and not null in a test body. It stays the document of the \"panes\" record even
    // when a test opens further ones.
    COndalisDoc* m_pDoc = nullptr;
    // The frame of m_pDoc. After another record is opened, ActiveChild() is the new frame and this
    // one is inactive.
    CChildFrame* m_pFrame = nullptr;
};

// Ties together the ways to reach one pane: its id, the command that shows it, the class its view
// must have and the frame's accessor for it. The accessor is a pointer to a const member function,
// called as (frame->*c.accessor)().
struct CPaneCase {
    int paneId;
    int command;
    const char* viewClass;
    CCursorPane* (CChildFrame::*accessor)() const;
    bool shownAtStart;  // in front of its tab, or without a tab
};

// The three panes marked true have their views when SetUp is done; the four marked false get
// theirs when their tab is selected or their command runs. A new pane needs a row here to be
// covered by the tests that loop over the table.
const CPaneCase kPanes[] = {
    {CChildFrame::kPaneAnalog, cmd::kPaneAnalog, "CPaneADVal", &CChildFrame::GetAnalogValueView, true},
    {CChildFrame::kPaneHarmonicList, cmd::kPaneHarmonicList, "CPaneHarmonicList", &CChildFrame::GetHarmonicListView,
     false},
    {CChildFrame::kPaneVector, cmd::kPaneVector, "CPaneVectorView", &CChildFrame::GetVectorView, false},
    {CChildFrame::kPaneHeader, cmd::kPaneHeader, "CPaneHeader", &CChildFrame::GetHeaderView, true},
    {CChildFrame::kPaneHarmonicVal, cmd::kPaneHarmonicVal, "CPaneHarmonicVal", &CChildFrame::GetHarmonicValView, true},
    {CChildFrame::kPanePowerSystem, cmd::kPanePowerSystem, "CPanePowerSystem", &CChildFrame::GetPowerSystemView, false},
    {CChildFrame::kPaneImpedance, cmd::kPaneImpedance, "CPaneImpedance", &CChildFrame::GetImpedanceView, false},
};

// The view in the pane's window, of its class, and the one the frame refreshes.
void ExpectPaneView(CChildFrame* frame, const CPaneCase& c)
{
    QWidget* view = frame->GetPaneViewWidget(c.paneId);
    ASSERT_NE(view, nullptr);
    // className() gives the innermost class that carries Q_OBJECT, so a pane class without that
    // macro would report its base class here.
    EXPECT_STREQ(view->metaObject()->className(), c.viewClass);
    EXPECT_TRUE(frame->GetPane(c.paneId)->isAncestorOf(view));
    // The cast goes sideways from QWidget to CCursorPane and works because the object is both. The
    // two pointers may differ in address, so the accessor's result has to be compared after the
    // cast.
    EXPECT_EQ((frame->*c.accessor)(), dynamic_cast<CCursorPane*>(view));
}

TEST_F(PaneTest, AViewComesTheFirstTimeItsPaneIsShown)
{
    for (const CPaneCase& c : kPanes) {
        SCOPED_TRACE(c.viewClass);
        if (c.shownAtStart) {
            ExpectPaneView(m_pFrame, c);
        } else {
            // Both routes to the view must agree that there is none: the pane's window and the
            // accessor.
            EXPECT_EQ(m_pFrame->GetPaneViewWidget(c.paneId), nullptr) << "a tab behind another has no view yet";
            EXPECT_EQ((m_pFrame->*c.accessor)(), nullptr);
        }
    }
    // Behind its tab the pane stays without a view, however long; selecting the tab makes it.
    QTest::qWait(50);
    // The null check comes right before each selection, so it also shows that selecting the tabs
    // earlier in the loop made no view for this one.
    for (const CPaneCase& c : kPanes) {
        if (c.shownAtStart)
            continue;
        SCOPED_TRACE(c.viewClass);
        EXPECT_EQ(m_pFrame->GetPaneViewWidget(c.paneId), nullptr);
        SelectTab(m_pFrame, c.paneId);
        ASSERT_TRUE(WaitForView(m_pFrame, c.paneId));
        ExpectPaneView(m_pFrame, c);
        EXPECT_TRUE(m_pFrame->GetPaneViewWidget(c.paneId)->isVisible());
    }
}

TEST_F(PaneTest, CommandsShowTheirPanesAndCloseAllClosesEvery)
{
    // A QPointer turns null when its widget is deleted. A view that was destroyed and made anew
    // would therefore not match its entry, even if the new one got the same address. Panes without
    // a view yet give null entries.
    std::vector<QPointer<QWidget>> before;
    for (const CPaneCase& c : kPanes)
        before.emplace_back(m_pFrame->GetPaneViewWidget(c.paneId));
    Command(cmd::kPaneCloseAll);
    for (const CPaneCase& c : kPanes)
        EXPECT_TRUE(m_pFrame->GetPane(c.paneId)->isHidden()) << c.paneId;
    // Again with every pane closed: nothing happens, and no view is made.
    Command(cmd::kPaneCloseAll);
    // The comparison covers both kinds of entry: null must still be null, and an existing view
    // must still be the same object although its pane is hidden.
    for (size_t i = 0; i < std::size(kPanes); ++i) {
        EXPECT_TRUE(m_pFrame->GetPane(kPanes[i].paneId)->isHidden());
        EXPECT_EQ(m_pFrame->GetPaneViewWidget(kPanes[i].paneId), before[i].data());
    }
    for (size_t i = 0; i < std::size(kPanes); ++i) {
        const CPaneCase& c = kPanes[i];
        SCOPED_TRACE(c.viewClass);
        // For the panes that had no view the command has to make one as well as show the pane; for
        // the others it must bring back the old one.
        Command(c.command);
        QDockWidget* pane = m_pFrame->GetPane(c.paneId);
        ASSERT_TRUE(WaitUntil([&] { return pane->isVisible(); }));
        ExpectPaneView(m_pFrame, c);
        QWidget* view = m_pFrame->GetPaneViewWidget(c.paneId);
        // For the panes without an earlier view there is nothing to compare, and ExpectPaneView
        // has already checked the new one.
        if (before[i]) {
            EXPECT_EQ(view, before[i].data()) << "a pane that had a view keeps it";
        }
        EXPECT_TRUE(WaitUntil([&] { return view->isVisible(); }));
        // Focus may sit on the view itself or on a widget inside it, so both count. The wait is
        // needed because focus arrives through the event loop.
        EXPECT_TRUE(WaitUntil([&] { return view->hasFocus() || view->isAncestorOf(QApplication::focusWidget()); }));
        // Closed and brought back: the same view.
        pane->close();
        ASSERT_TRUE(pane->isHidden());
        Command(c.command);
        EXPECT_FALSE(pane->isHidden());
        EXPECT_EQ(m_pFrame->GetPaneViewWidget(c.paneId), view);
        EXPECT_EQ((m_pFrame->*c.accessor)(), dynamic_cast<CCursorPane*>(view));
    }
}

// The layout classes write into a CGridContent just as they write into the widget. The expected
// content is built afresh from the record each time, so a grid that missed a refresh after a drag
// differs from it.
TEST_F(PaneTest, TheGridsShowWhatTheirLayoutsWrite)
{
    // The harmonic list has no view at the start, and Sheet() throws for a pane without one.
    ShowAllPanes(m_pFrame);
    struct Case {
        int paneId;
        std::function<void(CGridContent&, CComtradeAssay&)> build;
    };
    const Case cases[] = {
        {CChildFrame::kPaneAnalog, [](CGridContent& g, CComtradeAssay& r) { CAnalogValueGrid(g).BuildGrid(r); }},
        {CChildFrame::kPaneHarmonicList, [](CGridContent& g, CComtradeAssay& r) { CHarmonicListGrid(g).BuildGrid(r); }},
        {CChildFrame::kPaneHarmonicVal, [](CGridContent& g, CComtradeAssay& r) { CHarmonicValGrid(g).BuildGrid(r); }},
    };
    // As built, and after both cursors have moved.
    for (int moved = 0; moved < 2; ++moved) {
        // The first pass compares the grids as they were filled on creation, the second what the
        // refresh after a cursor move wrote into them.
        if (moved == 1) {
            DragCursor(m_pFrame, 1, -300);
            DragCursor(m_pFrame, 2, 200);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "pane " << c.paneId << (moved ? " after the drags" : " as built"));
            CGridContent expected;
            c.build(expected, m_pDoc->Record());
            // Two empty grids would compare equal, so at least one row is required before the
            // comparison counts.
            ASSERT_GT(expected.GetMaxRows(), 0);
            ExpectSheetShows(Sheet(m_pFrame, c.paneId), expected);
        }
    }
}

// Takes copies of what the panes show before and after each drag and compares them group by group.
// What must stay the same is checked along with what must change.
TEST_F(PaneTest, Cursor1MovesEveryGridAndTheVectorsCursor2OnlyItsValueColumns)
{
    ShowAllPanes(m_pFrame);
    const CSpreadSheet& values = Sheet(m_pFrame, CChildFrame::kPaneAnalog);
    const CSpreadSheet& percent = Sheet(m_pFrame, CChildFrame::kPaneHarmonicList);
    const CSpreadSheet& magnitude = Sheet(m_pFrame, CChildFrame::kPaneHarmonicVal);
    const CPaneVectorView* vectors = View<CPaneVectorView>(m_pFrame, CChildFrame::kPaneVector);
    ASSERT_NE(vectors, nullptr);
    // Puts the arrow tips of all diagrams into one list in drawing order, so one comparison covers
    // every direction and length.
    auto tips = [vectors] {
        std::vector<CPoint> all;
        for (const CVectorDiagram& diagram : vectors->Diagrams().GetDiagrams())
            for (const CVectorArrow& arrow : diagram.GetArrows())
                all.push_back(arrow.GetTip());
        return all;
    };
    // Holds copies, not references to the grids, because the next drag overwrites the texts in
    // place.
    struct Snapshot {
        CCells cursor1, cursor2, delta, percent, magnitude;
        std::vector<CPoint> tips;
    };
    auto take = [&] {
        // In the value grid columns 4 to 7 hold the values at cursor 1, columns 11 to 14 those at
        // cursor 2, and column 16 the difference. Only rows are read, so a heading can't hide or
        // fake a change.
        return Snapshot{Columns(values, {4, 5, 6, 7}),
                        Columns(values, {11, 12, 13, 14}),
                        Columns(values, {16}),
                        Cells(percent),
                        Cells(magnitude),
                        tips()};
    };

    // Cursor 1 from before the fault into it.
    DragCursor(m_pFrame, 1, -400);
    // Taken after the first drag, which only sets the starting place, so the comparison sees the
    // second drag alone.
    const Snapshot start = take();
    // After 400 to the left this ends about 100 to the right of where the cursor stood at first.
    DragCursor(m_pFrame, 1, 500);
    const Snapshot one = take();
    EXPECT_NE(one.cursor1, start.cursor1);
    EXPECT_EQ(one.cursor2, start.cursor2);
    EXPECT_NE(one.delta, start.delta);
    EXPECT_NE(one.percent, start.percent);
    EXPECT_NE(one.magnitude, start.magnitude);
    EXPECT_NE(one.tips, start.tips);

    // From here on the snapshot before is \"one\", not \"start\", so the effect of cursor 1 is no
    // longer part of the difference.
    DragCursor(m_pFrame, 2, -500);
    const Snapshot two = take();
    EXPECT_EQ(two.cursor1, one.cursor1);
    EXPECT_NE(two.cursor2, one.cursor2);
    EXPECT_NE(two.delta, one.delta);
    EXPECT_EQ(two.percent, one.percent) << "cursor 2 never changes the harmonic lists";
    EXPECT_EQ(two.magnitude, one.magnitude);
    EXPECT_EQ(two.tips, one.tips) << "nor the vectors";
}

TEST_F(PaneTest, OnlyTheActiveFramesPanesFollowItsCursor)
{
    // Opening a second record makes its frame the active one, while m_pFrame stays open behind it
    // with its own set of panes.
    COndalisDoc* other = Open(MakeRecord(QStringLiteral("other"), 6, 1, 0.3));
    ASSERT_NE(other, nullptr);
    CChildFrame* second = ActiveChild();
    ASSERT_NE(second, m_pFrame);
    ASSERT_TRUE(WaitForView(second, CChildFrame::kPaneAnalog));
    for (CChildFrame* frame : {m_pFrame, second})
        ShowAllPanes(frame);
    // Each frame's panes show its own record.
    EXPECT_EQ(Sheet(m_pFrame, CChildFrame::kPaneAnalog).GetMaxRows(), 4);
    // The row counts, 4 and 6, match the analog channels of the two records, so a pane filled from
    // the other frame's document would show at once.
    EXPECT_EQ(Sheet(second, CChildFrame::kPaneAnalog).GetMaxRows(), 6);
    EXPECT_EQ(Sheet(second, CChildFrame::kPaneHarmonicVal).GetMaxRows(), 6);
    EXPECT_NE(View<CPaneADVal>(m_pFrame, CChildFrame::kPaneAnalog), View<CPaneADVal>(second, CChildFrame::kPaneAnalog));

    struct Case {
        CChildFrame* moved;
        CChildFrame* still;
    };
    // The second frame is active already, so the first case tests the state after opening and the
    // second a switch back to the older frame.
    const Case cases[] = {{second, m_pFrame}, {m_pFrame, second}};
    for (const Case& c : cases) {
        // The MDI area knows the sub-window around the frame, not the frame itself. The cast gives
        // null if the parent is something else, and the check of ActiveChild() then stops the test
        // before any drag.
        Frame()->MdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c.moved->parentWidget()));
        ASSERT_EQ(ActiveChild(), c.moved);
        // Both frames are recorded after the activation and before the drag, so a refresh caused
        // by switching windows isn't taken for the cursor's work.
        std::vector<CCells> moved;
        std::vector<CCells> still;
        for (int id : {CChildFrame::kPaneAnalog, CChildFrame::kPaneHarmonicList, CChildFrame::kPaneHarmonicVal}) {
            moved.push_back(Cells(Sheet(c.moved, id)));
            still.push_back(Cells(Sheet(c.still, id)));
        }
        DragCursor(c.moved, 1, -350);
        for (size_t i = 0; i < moved.size(); ++i) {
            SCOPED_TRACE(i);
            // The ids must stand in the same order as in the loop that filled the two vectors,
            // since index i picks the recorded grid and the pane it is compared with.
            const int id = std::array{CChildFrame::kPaneAnalog, CChildFrame::kPaneHarmonicList,
                                      CChildFrame::kPaneHarmonicVal}[i];
            EXPECT_NE(Cells(Sheet(c.moved, id)), moved[i]);
            EXPECT_EQ(Cells(Sheet(c.still, id)), still[i]);
        }
    }
}

TEST_F(PaneTest, TheHeaderPaneShowsTheHeaderReadOnlyAndCopies)
{
    const QString cfg = MakeRecord(QStringLiteral("header"), 3, 1);
    // The literal is split after \\xBC because a hex escape takes in every hex digit that follows,
    // and the \"d\" of \"Süd\" is one. The bytes C3 BC are \"ü\" in UTF-8. The last line has no
    // line end, so no empty fifth line is expected.
    const QByteArray header = "Relay R-17\r\nStation S\xC3\xBC"
                              "d, Bay 2\r\n\r\n  Trip: phase A";
    // The header file shares the record's base name and must be on disk before Open reads the
    // record.
    WriteBytes(Path(QStringLiteral("header.hdr")), header);
    COndalisDoc* document = Open(cfg);
    ASSERT_NE(document, nullptr);
    CChildFrame* frame = ActiveChild();
    ASSERT_TRUE(WaitForView(frame, CChildFrame::kPaneHeader));
    auto* view = View<CPaneHeader>(frame, CChildFrame::kPaneHeader);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isReadOnly());
    // One line per text line, each as written.
    const QStringList lines = {QStringLiteral("Relay R-17"), QStringLiteral("Station Süd, Bay 2"), QString(),
                               QStringLiteral("  Trip: phase A")};
    // The empty third line counts as a block of its own, so four blocks are expected. The count is
    // asserted before the loop relies on it.
    ASSERT_EQ(view->blockCount(), lines.size());
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(view->document()->findBlockByNumber(i).text(), lines[i]);
    // The decoded header separates lines with CR LF while toPlainText() joins its blocks with a
    // plain LF, so the line ends are made equal before the comparison.
    EXPECT_EQ(view->toPlainText(),
              QString::fromStdString(CHeaderText::Decode(document->Record()).GetText()).replace("\r\n", "\n"));

    // Typing, pasting and deleting change nothing.
    view->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return view->hasFocus(); }));
    const QString text = view->toPlainText();
    // Without text on the clipboard the paste below could change nothing in an editable view
    // either, and the check would prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClicks(view, QStringLiteral("typed"));
    QTest::keyClick(view, Qt::Key_Delete);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(view->toPlainText(), text);

    // The blocks count from 0 and both ends belong to the selection.
    struct Case {
        const char* name;
        int firstBlock, lastBlock;
        QKeyCombination keys;
    };
    const Case cases[] = {
        {"Ctrl+C, all", 0, 3, Qt::ControlModifier | Qt::Key_C},
        {"Ctrl+Insert, the second line", 1, 1, Qt::ControlModifier | Qt::Key_Insert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextCursor selection(view->document()->findBlockByNumber(c.firstBlock));
        const QTextBlock last = view->document()->findBlockByNumber(c.lastBlock);
        // A block's length includes its separator, so the 1 taken off puts the end right behind
        // the last character. \"Relay R-17\" starts at 0 with length 11, which gives position 10.
        selection.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        view->setTextCursor(selection);
        // Emptied for each case, so text left by the case before can't pass for a fresh copy.
        QApplication::clipboard()->clear();
        QTest::keyClick(view, c.keys.key(), c.keys.keyboardModifiers());
        // For blocks 0 to 3, mid() takes 4 lines, and for 1 to 1 it takes a single one, which then
        // has no line end.
        EXPECT_EQ(QApplication::clipboard()->text(),
                  lines.mid(c.firstBlock, c.lastBlock - c.firstBlock + 1).join('\n'));
    }
}

TEST_F(PaneTest, CtrlCAndCopyPutTheSelectedCellsOfAPaneGridOnTheClipboard)
{
    CSpreadSheet& sheet = Sheet(m_pFrame, CChildFrame::kPaneAnalog);
    // The values are read from a separate build of the grid, so the clipboard is compared with
    // what the layout writes and not with the widget's own texts.
    CGridContent expected;
    CAnalogValueGrid(expected).BuildGrid(m_pDoc->Record());
    // Rows 1 and 2, columns 3 to 5: channel names and their first two values at cursor 1, under the
    // columns' headings.
    std::string text = "Channel ID\t1st(Fundamental Wave)\tRMS/Status\n";
    for (int row = 1; row <= 2; ++row) {
        // Empty values would let a copy that loses its cells match the expected text.
        ASSERT_NE(expected.GetText(4, row), "");
        // The heading line already ends in a line feed, so only row 2 puts one in front. The whole
        // is three lines with none at the end, as the copy must give it.
        text += (row > 1 ? "\n" : "") + expected.GetText(3, row) + "\t" + expected.GetText(4, row) + "\t" +
                expected.GetText(5, row);
    }
    // The same selection is copied once by the key sent to the sheet and once by the menu command.
    // The command names no widget, which is why the loop gives the sheet the focus first.
    const std::function<void()> copies[] = {
        [&] { QTest::keyClick(&sheet, Qt::Key_C, Qt::ControlModifier); },
        [&] { Command(cmd::kEditCopy); },
    };
    for (const auto& copy : copies) {
        sheet.setFocus();
        ASSERT_TRUE(WaitUntil([&] { return sheet.hasFocus(); }));
        sheet.clearSelection();
        // The range is given as top, left, bottom, right and counts from 0, so (0, 2, 1, 4) is the
        // sheet's rows 1 and 2, columns 3 to 5.
        sheet.setRangeSelected(QTableWidgetSelectionRange(0, 2, 1, 4), true);
        QApplication::clipboard()->clear();
        copy();
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromStdString(text));
    }
}

// A vector view of its own, tall enough for whole diagrams.
TEST_F(PaneTest, TheVectorViewDrawsTheDiagramsOfItsRecord)
{
    SelectTab(m_pFrame, CChildFrame::kPaneVector);
    ASSERT_TRUE(WaitForView(m_pFrame, CChildFrame::kPaneVector));
    const CPaneVectorView* docked = View<CPaneVectorView>(m_pFrame, CChildFrame::kPaneVector);
    // No cursor moves in this test, so the diagrams as built are what both the docked view and the
    // separate one have to show.
    CVectorDiagrams expected;
    expected.BuildDiagrams(m_pDoc->Record());
    ASSERT_GE(expected.GetCount(), 2);
    ASSERT_EQ(docked->Diagrams().GetCount(), expected.GetCount());
    const CVectorDiagrams::CExtent extent = expected.GetScrollSize();
    // A scroll bar's range is the part that doesn't fit: an extent of 500 in a viewport of 300
    // leaves 200, and an extent that fits leaves 0 rather than a negative range.
    EXPECT_EQ(docked->horizontalScrollBar()->maximum(), std::max(0, extent.cx - docked->viewport()->width()));
    EXPECT_EQ(docked->verticalScrollBar()->maximum(), std::max(0, extent.cy - docked->viewport()->height()));

    // A window without a parent, on the same document as the docked view. As a local it is
    // destroyed before the fixture's TearDown runs, and so before the document is closed there.
    CPaneVectorView view(m_pDoc);
    // The 40 spare pixels leave room for the window's frame. With nothing to scroll, a diagram's
    // coordinates are also those of the grabbed image, which the pixel checks below depend on.
    view.resize(extent.cx + 40, extent.cy + 40);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
    const QImage shot = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int arrows = 0;
    for (int i = 0; i < expected.GetCount(); ++i) {
        const CVectorDiagram& diagram = expected.GetAt(i);
        const CPoint centre = diagram.GetCentre();
        ASSERT_EQ(view.Diagrams().GetAt(i).GetCentre(), centre);
        // The left half of the horizontal axis, unless an arrow covers it: the axis colour over white.
        bool covered = false;
        // The axis is probed half a radius left of the centre. An arrow counts as covering it when
        // it points within 15 degrees of 180 and is longer than a third of the radius: with a
        // radius of 90 the probe is 45 out and arrows over 30 matter.
        for (const CVectorArrow& arrow : diagram.GetArrows())
            covered = covered || (std::abs(arrow.GetAngle() - 180) < 15 && arrow.GetLength() > diagram.GetRadius() / 3);
        if (!covered) {
            const QColor axis = shot.pixelColor(centre.x - diagram.GetRadius() / 2, centre.y);
            EXPECT_NE(axis, QColor(Qt::white)) << "diagram " << i;
            // The exact colour is left open because smoothing may blend it with the background;
            // more blue than red is enough to tell the axis from grey or black.
            EXPECT_GT(axis.blue(), axis.red());
        }
        for (int k = 0; k < diagram.GetCount(); ++k) {
            const CVectorArrow& arrow = diagram.GetAt(k);
            EXPECT_EQ(view.Diagrams().GetAt(i).GetAt(k).GetTip(), arrow.GetTip());
            // On a short arrow the middle lies too close to the centre and to the arrow head for
            // its pixel to be surely the line's own colour.
            if (diagram.GetLengths().at(k) < 40)
                continue;
            // Halfway along the line, the arrow's own colour.
            const QPoint half(static_cast<int>(std::floor(centre.x + arrow.GetTip().x / 2.0)),
                              static_cast<int>(std::floor(centre.y + arrow.GetTip().y / 2.0)));
            const QColor mid = shot.pixelColor(half);
            const QColor colour = QColor::fromRgba(arrow.GetArrowColor());
            // Each channel may be off by 8, which leaves room for smoothing but not for another
            // arrow's colour unless the two are nearly alike.
            EXPECT_NEAR(mid.red(), colour.red(), 8) << arrow.GetLabel();
            EXPECT_NEAR(mid.green(), colour.green(), 8) << arrow.GetLabel();
            EXPECT_NEAR(mid.blue(), colour.blue(), 8) << arrow.GetLabel();
            ++arrows;
        }
    }
    // Guards the loop above: were nearly all arrows too short to probe, the colours would pass
    // without having been looked at.
    EXPECT_GT(arrows, 2);
}

// The grid widget alone.
class PaneSheetTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each starts with a sheet of default
    // size, font and widths.
    CSpreadSheet m_sheet;
};

TEST_F(PaneSheetTest, TextsGoIntoCellsAndHeadingsAndAnUnchangedTextIsNotPutAgain)
{
    m_sheet.SetMaxCols(3);
    m_sheet.SetMaxRows(2);
    // The spy is attached after the sizing, so signals from setting up the table aren't counted.
    QSignalSpy changed(m_sheet.model(), &QAbstractItemModel::dataChanged);
    // The sheet takes column first, then row, both from 1, with row 0 for the headings; the table
    // takes row first and both from 0. So (2, 1) is item(0, 1) and heading 3 is
    // horizontalHeaderItem(2).
    m_sheet.SetText(2, 1, "12.5 A ∠ 30.0 °");
    m_sheet.SetText(3, 0, "THD[%]");
    EXPECT_EQ(m_sheet.item(0, 1)->text(), QStringLiteral("12.5 A ∠ 30.0 °"));
    EXPECT_EQ(m_sheet.horizontalHeaderItem(2)->text(), QStringLiteral("THD[%]"));
    EXPECT_EQ(m_sheet.GetText(2, 1), "12.5 A ∠ 30.0 °");
    EXPECT_EQ(m_sheet.GetText(3, 0), "THD[%]");
    // How often the first text signals isn't fixed, as making the item may add signals of its own,
    // so the count so far serves as the base for the exact checks below.
    const int puts = changed.count();
    EXPECT_GE(puts, 1);
    m_sheet.SetText(2, 1, "12.5 A ∠ 30.0 °");
    // An empty text for a cell that has none is no change either, and it mustn't create an item,
    // which the check for null confirms.
    m_sheet.SetText(1, 2, "");
    EXPECT_EQ(changed.count(), puts) << "the same text again repaints nothing";
    EXPECT_EQ(m_sheet.item(1, 0), nullptr);
    m_sheet.SetText(2, 1, "12.6 A ∠ 30.0 °");
    EXPECT_EQ(changed.count(), puts + 1);
    // Outside the grid nothing is kept.
    for (const auto& [col, row] : {std::pair{0, 1}, std::pair{4, 1}, std::pair{1, 3}, std::pair{1, -1}}) {
        // In a grid of 3 columns and 2 rows these are a column before the first, one past the
        // last, a row past the last and one above the headings. Row 0 is no such case, since it
        // addresses the headings.
        m_sheet.SetText(col, row, "x");
        EXPECT_EQ(m_sheet.GetText(col, row), "");
    }
    // Headings not written show nothing, not column numbers.
    EXPECT_EQ(m_sheet.model()->headerData(0, Qt::Horizontal).toString(), QString());
    // A smaller grid drops what lies beyond it; growing again shows empty cells.
    m_sheet.SetMaxCols(1);
    // Growing back must not revive the old text: the item at column 2 went with the column when
    // the grid shrank to one.
    m_sheet.SetMaxCols(3);
    EXPECT_EQ(m_sheet.GetText(2, 1), "");
    EXPECT_EQ(m_sheet.item(0, 1), nullptr);
}

TEST_F(PaneSheetTest, CellsAreReadOnly)
{
    m_sheet.SetMaxCols(2);
    m_sheet.SetMaxRows(2);
    m_sheet.SetText(1, 1, "IA");
    m_sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_sheet));
    EXPECT_FALSE(m_sheet.item(0, 0)->flags() & Qt::ItemIsEditable);
    // The first cell has an item and the second has none. An item's flags can protect only the
    // first, so the widget as a whole must refuse to edit.
    for (const QModelIndex& index : {m_sheet.model()->index(0, 0), m_sheet.model()->index(1, 1)}) {
        const QPoint at = m_sheet.visualRect(index).center();
        // A double click, F2 and plain typing are the ways a table starts editing by default, and
        // each is tried on both cells.
        QTest::mouseDClick(m_sheet.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        m_sheet.setCurrentIndex(index);
        QTest::keyClick(&m_sheet, Qt::Key_F2);
        QTest::keyClicks(&m_sheet, QStringLiteral("typed"));
        // A text cell's editor would be a QLineEdit somewhere below the sheet, and findChild
        // searches all levels.
        EXPECT_EQ(m_sheet.findChild<QLineEdit*>(), nullptr);
        EXPECT_FALSE(m_sheet.isPersistentEditorOpen(index));
    }
    EXPECT_EQ(m_sheet.GetText(1, 1), "IA");
    EXPECT_EQ(m_sheet.item(0, 0)->text(), QStringLiteral("IA"));
}

TEST_F(PaneSheetTest, JoinedBlocksReplaceThoseTheyOverlapAndStopAtTheEdges)
{
    // The members stand in the order of AddCellSpan's arguments, counted from 1 like the sheet's
    // cells.
    struct Span {
        int col, row, cols, rows;
    };
    struct Case {
        const char* name;
        std::vector<Span> added;
        std::vector<Span> expected;  // every block afterwards
    };
    // In \"an overlap replaces\" the second block covers rows 3 and 4 of the first, which then
    // goes whole and isn't trimmed to rows 1 and 2. In the cut case a 5 by 5 block at column 3,
    // row 4 of a 4 by 5 grid keeps columns 3 and 4 and rows 4 and 5. A single cell removes the
    // block it touches without becoming one itself.
    const Case cases[] = {
        {"one block", {{1, 1, 1, 4}}, {{1, 1, 1, 4}}},
        {"side by side", {{1, 1, 1, 4}, {2, 1, 1, 2}}, {{1, 1, 1, 4}, {2, 1, 1, 2}}},
        {"an overlap replaces", {{1, 1, 1, 4}, {1, 3, 2, 2}}, {{1, 3, 2, 2}}},
        {"cut at the last column and row", {{3, 4, 5, 5}}, {{3, 4, 2, 2}}},
        {"a single cell joins nothing", {{1, 1, 1, 4}, {1, 2, 1, 1}}, {}},
        {"the heading row is never joined", {{1, 0, 2, 2}}, {}},
        {"outside", {{5, 1, 2, 2}, {1, 6, 1, 2}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSpreadSheet sheet;
        sheet.SetMaxCols(4);
        sheet.SetMaxRows(5);
        for (const Span& s : c.added)
            sheet.AddCellSpan(s.col, s.row, s.cols, s.rows);
        // Every cell is checked, not just the blocks' corners, so a remnant of a replaced block is
        // found wherever it lies.
        for (int col = 1; col <= 4; ++col)
            for (int row = 1; row <= 5; ++row) {
                // Two answers are worked out for each cell: GetCellSpan gives the size at a
                // block's first cell only, while the table gives it at every covered cell. For the
                // block at (1, 3) of 2 by 2, cell (2, 4) must give 1 by 1 and 2 by 2.
                QSize first(1, 1);
                QSize covering(1, 1);
                for (const Span& s : c.expected) {
                    if (s.col == col && s.row == row)
                        first = QSize(s.cols, s.rows);
                    if (col >= s.col && col < s.col + s.cols && row >= s.row && row < s.row + s.rows)
                        covering = QSize(s.cols, s.rows);
                }
                EXPECT_EQ(sheet.GetCellSpan(col, row), first) << col << "," << row;
                EXPECT_EQ(sheet.columnSpan(row - 1, col - 1), covering.width()) << col << "," << row;
                EXPECT_EQ(sheet.rowSpan(row - 1, col - 1), covering.height()) << col << "," << row;
            }
    }
    // Fewer rows cut a block; a block cut to one cell is gone.
    CSpreadSheet sheet;
    sheet.SetMaxCols(2);
    sheet.SetMaxRows(5);
    // The blocks reach over rows 2 to 5 and rows 4 to 5. With 4 rows left the first keeps three of
    // its four rows, and the second is down to one cell and no longer counts as a block.
    sheet.AddCellSpan(1, 2, 1, 4);
    sheet.AddCellSpan(2, 4, 1, 2);
    sheet.SetMaxRows(4);
    EXPECT_EQ(sheet.GetCellSpan(1, 2), QSize(1, 3));
    EXPECT_EQ(sheet.rowSpan(1, 0), 3);
    EXPECT_EQ(sheet.GetCellSpan(2, 4), QSize(1, 1));
    EXPECT_EQ(sheet.rowSpan(3, 1), 1);
}

TEST_F(PaneSheetTest, ColoursAndWidthsInCharacterWidths)
{
    m_sheet.SetMaxCols(4);
    m_sheet.SetMaxRows(2);
    // No text is written in this test, so setting a colour must create the cell's item by itself.
    m_sheet.SetForeColor(1, 1, RGB(255, 0, 0));
    m_sheet.SetBackColor(1, 1, RGB(228, 228, 228));
    m_sheet.SetForeColor(2, 2, RGB(0, 0, 255));
    EXPECT_EQ(m_sheet.item(0, 0)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(m_sheet.item(0, 0)->background().color(), QColor(228, 228, 228));
    EXPECT_EQ(m_sheet.item(1, 1)->foreground().color(), QColor(0, 0, 255));
    m_sheet.SetColWidth(2, 15);
    m_sheet.SetColWidth(3, 10);
    // The grid has 4 columns, so a width for column 9 has to be ignored. Column 4 gets none and
    // must come out at the default.
    m_sheet.SetColWidth(9, 10);
    EXPECT_EQ(m_sheet.columnWidth(1), std::lround(15.0 * m_sheet.CharWidth()));
    EXPECT_EQ(m_sheet.columnWidth(2), std::lround(10.0 * m_sheet.CharWidth()));
    EXPECT_EQ(m_sheet.columnWidth(3), std::lround(CSpreadSheet::kDefaultColWidth * m_sheet.CharWidth()));
    // A larger font widens the unit and every column with it.
    const int unit = m_sheet.CharWidth();
    QFont font = m_sheet.font();
    font.setPointSizeF(font.pointSizeF() * 2);
    m_sheet.setFont(font);
    EXPECT_GT(m_sheet.CharWidth(), unit);
    EXPECT_EQ(m_sheet.columnWidth(1), std::lround(15.0 * m_sheet.CharWidth()));
    EXPECT_EQ(m_sheet.columnWidth(3), std::lround(CSpreadSheet::kDefaultColWidth * m_sheet.CharWidth()));
}

// A grid that fits its width keeps the columns as set while they fit, narrows them in their proportions
// to the viewport when they do not, never below half the font's unit, and then wraps its headings.
TEST_F(PaneSheetTest, AFittingGridNarrowsItsColumnsToTheViewport)
{
    // The widths add up to 45 units, the figure the viewport sizes of the cases are chosen around.
    const double widths[] = {10, 15, 10, 10};
    m_sheet.SetMaxCols(4);
    m_sheet.SetMaxRows(2);
    for (int col = 1; col <= 4; ++col) {
        m_sheet.SetText(col, 0, "Two words");
        m_sheet.SetColWidth(col, widths[col - 1]);
    }
    // With the row headings and both scroll bars gone, only the frame separates the widget's width
    // from the viewport's, so resize() can set the viewport to the pixel.
    m_sheet.verticalHeader()->hide();
    m_sheet.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheet.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sheet.SetFitsWidth(true);
    m_sheet.show();
    // The unit that follows from the font alone. The cases need it fixed, as the expected column
    // unit shrinks with the viewport.
    const int unit = m_sheet.FontCharWidth();
    const int frames = 2 * m_sheet.frameWidth();
    // The height of one line of heading text. A heading of at least two such lines must have been
    // wrapped.
    const int line = m_sheet.horizontalHeader()->fontMetrics().height();
    struct Case {
        const char* name;
        int viewport;
        double expectedUnit;
        bool wrapped;
    };
    // 45 units in all.
    const Case cases[] = {
        {"room to spare", 60 * unit, static_cast<double>(unit), false},
        {"exactly wide enough", 45 * unit, static_cast<double>(unit), false},
        {"two thirds", 30 * unit, 30.0 * unit / 45, true},
        {"too narrow: half the unit", 10 * unit, unit / 2.0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sheet.resize(c.viewport + frames, 200);
        // Lets the table handle the resize and lay out its headings before anything is measured.
        QCoreApplication::processEvents();
        ASSERT_EQ(m_sheet.viewport()->width(), c.viewport);
        int right = 0;
        for (int col = 1; col <= 4; ++col) {
            // Columns are whole pixels while the expected width may be a fraction, so one pixel
            // either way is allowed.
            EXPECT_NEAR(m_sheet.columnWidth(col - 1), widths[col - 1] * c.expectedUnit, 1.0) << col;
            EXPECT_EQ(m_sheet.GetColWidth(col), widths[col - 1]) << "the set width stays";
            right += m_sheet.columnWidth(col - 1);
        }
        // Below half of the full 45 units the floor on the unit wins and the columns may run past
        // the viewport, so they are required to fit only from there up.
        if (c.viewport >= 45 * unit / 2) {
            EXPECT_LE(right, c.viewport) << "every column in view";
        }
        EXPECT_EQ(m_sheet.horizontalHeader()->height() >= 2 * line, c.wrapped);
    }
    // A grid that does not fit keeps its widths whatever its viewport.
    m_sheet.SetFitsWidth(false);
    // The viewport still has the 10 units of the last case, so the full width shows that narrowing
    // has been undone and not merely that there is room.
    EXPECT_EQ(m_sheet.columnWidth(1), 15 * unit);
}

// The widest texts of the panes fit the widths the panes give their columns.
TEST_F(PaneSheetTest, ThePanesTextsFitTheirColumns)
{
    // The width is in character widths, and the heading flag decides which font and which margins
    // apply.
    struct Case {
        const char* text;
        double width;
        bool heading;
    };
    const Case cases[] = {
        {"1st(Fundamental Wave)", 15, true}, {"Diff_2nd Harmonic", 15, true},    {"Delta T(msec)", 10, true},
        {"2nd/Fund[%]", 10, true},           {"Instantaneous", 10, true},        {"|Cursor1-Cursor2|", 15, false},
        {"0.1234 kV ∠ 123.4 °", 13, false},  {"123.45 kA ∠ 359.9 °", 15, false}, {"-1234.56 mA", 10, false},
    };
    m_sheet.SetMaxCols(1);
    m_sheet.SetMaxRows(1);
    const QStyle* style = m_sheet.style();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        m_sheet.SetColWidth(1, c.width);
        // Headings and cells may be drawn in different fonts, so each text is measured with the
        // metrics of the part that draws it.
        const QFontMetrics metrics = c.heading ? m_sheet.horizontalHeader()->fontMetrics() : m_sheet.fontMetrics();
        // Both kinds leave a margin on each side that the text can't use. For cells Qt's styles
        // take the focus frame's margin plus one pixel, so the same sum is used here.
        const int margins = c.heading
                                ? 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_sheet.horizontalHeader())
                                : 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &m_sheet) + 1);
        // The texts hold characters of several bytes such as ∠ and °, so they are decoded from
        // UTF-8 before the measuring; otherwise each byte would count as a character.
        EXPECT_LE(metrics.horizontalAdvance(QString::fromUtf8(c.text)) + margins, m_sheet.columnWidth(0));
    }
}

TEST_F(PaneSheetTest, CopyGivesTheSelectedBlockTabSeparated)
{
    m_sheet.SetMaxCols(4);
    m_sheet.SetMaxRows(3);
    // Each text names its own place, the letter for the column and the digit for the row: column 2
    // has the heading \"b0\" and \"b1\" in row 1. A cell copied from the wrong place is thus
    // visible in the result.
    for (int row = 0; row <= 3; ++row)
        for (int col = 1; col <= 4; ++col)
            m_sheet.SetText(col, row, std::string(1, static_cast<char>('a' + col - 1)) + std::to_string(row));
    struct Case {
        const char* name;
        // Each range is top, left, bottom, right from 0, so {1, 1, 1, 1} is column 2, row 2 of the
        // sheet, the cell \"b2\".
        std::vector<QTableWidgetSelectionRange> ranges;
        QKeyCombination keys;
        QString expected;
    };
    // Two separate blocks are copied as the rectangle around both. \"a1\" and \"c3\", \"d3\" span
    // columns 1 to 4 and rows 1 to 3, so all four headings appear, row 2 is three tabs with no
    // text, and row 3 starts with two empty cells.
    const Case cases[] = {
        // The columns' headings (row 0) come first.
        {"one cell", {{1, 1, 1, 1}}, Qt::ControlModifier | Qt::Key_C, "b0\nb2"},
        {"a block", {{0, 1, 1, 2}}, Qt::ControlModifier | Qt::Key_C, "b0\tc0\nb1\tc1\nb2\tc2"},
        {"two blocks: the gaps stay empty",
         {{0, 0, 0, 0}, {2, 2, 2, 3}},
         Qt::ControlModifier | Qt::Key_C,
         "a0\tb0\tc0\td0\na1\t\t\t\n\t\t\t\n\t\tc3\td3"},
        {"Ctrl+Insert", {{0, 3, 2, 3}}, Qt::ControlModifier | Qt::Key_Insert, "d0\nd1\nd2\nd3"},
    };
    m_sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_sheet));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_sheet.clearSelection();
        // Each call adds to the selection, which is how a case gets two blocks; the clearing
        // before the loop removes those of the case before.
        for (const QTableWidgetSelectionRange& range : c.ranges)
            m_sheet.setRangeSelected(range, true);
        // A copy that does nothing leaves \"before\" on the clipboard and fails, instead of
        // passing on text from an earlier case.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keyClick(&m_sheet, c.keys.key(), c.keys.keyboardModifiers());
        EXPECT_EQ(QApplication::clipboard()->text(), c.expected);
    }
    // Nothing selected: the clipboard keeps what it had.
    m_sheet.clearSelection();
    QApplication::clipboard()->setText(QStringLiteral("before"));
    m_sheet.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace

// After the primary/secondary switch, a rename in the channel dialog and zoom clicks, each grid shows
// what a grid laid out afresh from the record shows: no pane keeps another side's values, an old
// name, or samples the lines have left.
TEST_F(PaneTest, EveryGridFollowsTheSwitchARenameAndAZoom)
{
    ShowAllPanes(m_pFrame);
    COndalisView* view = m_pFrame->GetActiveView();
    CComtradeAssay& record = m_pDoc->Record();
    const CPaneVectorView* vectors = View<CPaneVectorView>(m_pFrame, CChildFrame::kPaneVector);
    ASSERT_NE(vectors, nullptr);
    // Compares all three grids and the vectors with layouts made from the record at the moment of
    // the call. The name passed in appears in any failure, since the same checks run after several
    // different actions.
    auto expectFresh = [&](const char* after) {
        SCOPED_TRACE(after);
        const std::function<void(CGridContent&)> builds[] = {
            [&](CGridContent& g) { CAnalogValueGrid(g).BuildGrid(record); },
            [&](CGridContent& g) { CHarmonicListGrid(g).BuildGrid(record); },
            [&](CGridContent& g) { CHarmonicValGrid(g).BuildGrid(record); },
        };
        // Must stay in the order of the builds above, as one index picks both the pane and the
        // layout it is compared with.
        const int panes[] = {CChildFrame::kPaneAnalog, CChildFrame::kPaneHarmonicList, CChildFrame::kPaneHarmonicVal};
        for (size_t i = 0; i < std::size(panes); ++i) {
            SCOPED_TRACE(panes[i]);
            CGridContent expected;
            builds[i](expected);
            ExpectSheetShows(Sheet(m_pFrame, panes[i]), expected);
        }
        CVectorDiagrams fresh;
        fresh.BuildDiagrams(record);
        // The arrows are scaled only once the diagrams exist, so the order of these two calls
        // matters.
        fresh.ScaleVectors(record);
        // The counts of diagrams, and below of arrows, must agree before the shown ones are
        // indexed by the loops over the fresh ones. A failure here leaves only the lambda.
        ASSERT_EQ(vectors->Diagrams().GetCount(), fresh.GetCount());
        for (int d = 0; d < fresh.GetCount(); ++d) {
            const std::vector<CVectorArrow>& shown = vectors->Diagrams().GetDiagrams()[static_cast<size_t>(d)].GetArrows();
            const std::vector<CVectorArrow>& want = fresh.GetDiagrams()[static_cast<size_t>(d)].GetArrows();
            ASSERT_EQ(shown.size(), want.size());
            for (size_t a = 0; a < want.size(); ++a)
                EXPECT_EQ(shown[a].GetTip(), want[a].GetTip()) << "diagram " << d << " arrow " << a;
        }
    };
    // Moves the cursor off its first place, so a pane that fell back to its initial values on the
    // switch would be noticed.
    DragCursor(m_pFrame, 1, -200);
    Command(cmd::kPrimary);
    expectFresh("the switch to primary");
    // Switching back is tested too: a pane that followed only the first switch would now still
    // show primary values.
    Command(cmd::kSecondary);
    expectFresh("the switch back");

    // A rename through the dialog the double click opens on the selected row.
    CAnalogObj* renamed = record.AnalogChannels().at(1);
    const int y = (renamed->GetPlotRect().top + renamed->GetPlotRect().bottom) / 2;
    // Midway between the cursors, so the press lands on the row and doesn't take hold of a cursor
    // as in DragCursor. The check that the row is selected confirms it.
    const int x = (renamed->GetCursor1X() + renamed->GetCursor2X()) / 2;
    const QPointF at(view->LogicalToDeviceX(x), view->LogicalToDeviceY(-y));
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    ASSERT_TRUE(renamed->IsSelected());
    bool edited = false;
    // Has to be set up before the double click. The dialog is modal and runs its own event loop,
    // so sendEvent doesn't return until the dialog is closed; the timer fires inside that loop,
    // fills in the name and presses OK.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgChProperty*>(QApplication::activeModalWidget());
        // With no such dialog open \"edited\" stays false, and the assertion after the double
        // click reports it.
        if (dialog == nullptr)
            return;
        dialog->NameEdit()->setText(QStringLiteral("IB-RENAMED"));
        dialog->OkButton()->click();
        edited = true;
    });
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    ASSERT_TRUE(edited) << "the channel dialog did not open";
    ASSERT_EQ(renamed->GetName(), "IB-RENAMED");
    // Column 3 holds the channel names at cursor 1. The direct look at the name makes sure the
    // comparison that follows isn't between two grids that both missed the rename.
    EXPECT_EQ(Sheet(m_pFrame, CChildFrame::kPaneAnalog).GetText(3, 2), "IB-RENAMED");
    expectFresh("the rename");

    // Zoom clicks at the middle of the plot.
    Command(cmd::kZoom);
    // Each click goes to the view directly, at half the viewport's width. Four clicks have to
    // bring the zoom to 16, which fits a doubling at each from 1: 2, 4, 8, 16.
    for (int i = 0; i < 4; ++i)
        view->ZoomIn(QPoint(view->viewport()->width() / 2, 10));
    Command(cmd::kZoom);
    ASSERT_EQ(view->Settings().m_nZoom, 16);
    // The grids must agree with the record as it stands after the zoom, so values read before the
    // clicks would fail here.
    expectFresh("the zoom clicks");
}
