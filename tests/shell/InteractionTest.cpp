// The mouse and keyboard on the waveform view: zoom clicks, cursor drags and their limits, row moves
// with the insertion line, the hover pointer, and the panes refreshed in their order.
#include "ShellTestSupport.h"

#include "diagram/ObjectKind.h"
#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "render/RecordRenderer.h"
#include "shell/ChildFrame.h"
#include "shell/CommandTable.h"
#include "shell/CursorPane.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/ViewPicture.h"
#include "platform/DC.h"
#include "platform/UnitMapping.h"

#include <QFile>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Notes every pane request in one shared log, so that the order across panes shows.
class CRecordingPane : public CCursorPane {
public:
    CRecordingPane(std::string name, std::vector<std::string>& log) : m_strName(std::move(name)), m_log(log) {}
    void UpdateCursorColumns(int cursor) override { m_log.push_back(m_strName + ".columns" + std::to_string(cursor)); }
    void FillValues() override { m_log.push_back(m_strName + ".fill"); }
    void RefreshVectors() override { m_log.push_back(m_strName + ".vectors"); }

private:
    std::string m_strName;
    std::vector<std::string>& m_log;
};

class InteractionTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        m_cfg = MakeRecord(QStringLiteral("drag"), 3, 2);
        m_pDoc = Open(m_cfg);
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ActiveView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_GT(m_pView->ClientWidth(), 1000);
        SettleWindow();
    }
    // Lets the new window reach its final size and lays the rows out for it, as the renderer does.
    void SettleWindow()
    {
        QSize size;
        for (int i = 0; i < 50 && size != m_pView->viewport()->size(); ++i) {
            size = m_pView->viewport()->size();
            QTest::qWait(20);
        }
        m_pView->OnInitialUpdate();
        m_pView->viewport()->repaint();
    }
    CComtradeAssay& Record() { return m_pDoc->Record(); }
    // The analog channels from the top: A, B, C.
    CAnalogObj* Analog(int i) { return Record().AnalogChannels().at(static_cast<size_t>(i)); }
    QPoint Px(int x, int y) const { return {m_pView->LogicalToDeviceX(x), m_pView->LogicalToDeviceY(-y)}; }
    // A mouse message at a window point in logical units (y <= 0 below the top).
    void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, int x, int y,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF at(Px(x, y));
        QMouseEvent event(type, at, m_pView->viewport()->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(m_pView->viewport(), &event);
    }
    void Press(int x, int y, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y, modifiers);
    }
    void DragTo(int x, int y) { Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, x, y); }
    void Hover(int x, int y) { Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, x, y); }
    void Release(int x, int y) { Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y); }
    // The middle of a row's plot, in window units.
    int MiddleY(const CObjectEx& row) const { return (row.GetPlotRect().top + row.GetPlotRect().bottom) / 2; }
    const CViewController& View() const { return *m_pView->Controller(); }
    // Waits for the 1 ms timer that shows the insertion line.
    bool LineShown() const
    {
        return WaitUntil([&] { return !View().GetShownDragLines().empty(); }, 2000);
    }

    QString m_cfg;
    COndalisDoc* m_pDoc = nullptr;
    COndalisView* m_pView = nullptr;
};

// In the window's own units, so that the thresholds are exact; a press through the screen lands on
// whole pixels (2.6 units each at 96 dpi).
TEST_F(InteractionTest, PressesNearACursorDragItElseMoveTheSelectedRow)
{
    CGraphObj reference;
    ASSERT_EQ(reference.m_record.Load(QFile::encodeName(m_cfg).toStdString()), 0);
    CRecordRenderer::Options options;
    CRecordRenderer renderer(reference, options);
    CViewController& view = renderer.Controller();
    const CAnalogObj* a = reference.m_record.AnalogChannels().at(0);
    const int c1 = a->GetCursor1X();
    const int c2 = a->GetCursor2X();
    ASSERT_GT(c2 - c1, 100);
    struct Case {
        int x;
        EDragState expected;
    };
    const Case cases[] = {
        {c2 + 25, EDragState::Cursor2}, {c2 + 30, EDragState::Cursor2}, {c2 + 31, EDragState::Row},
        {c1 - 30, EDragState::Cursor1}, {c1 + 20, EDragState::Cursor1}, {(c1 + c2) / 2, EDragState::Row},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        view.OnLeftButtonDown(CGraphObj::kMouseLeft, c.x, MiddleY(*a));
        EXPECT_TRUE(a->IsSelected()) << "the press selects the row under it";
        EXPECT_EQ(view.GetDragState(), c.expected);
        view.OnLeftButtonUp(0, c.x, MiddleY(*a));
        EXPECT_EQ(view.GetDragState(), EDragState::None);
    }
    // Through the window: a press near a cursor line takes it, one farther away the row.
    CAnalogObj* shown = Analog(0);
    Press(shown->GetCursor2X() + 20, MiddleY(*shown));
    EXPECT_EQ(View().GetDragState(), EDragState::Cursor2);
    Release(shown->GetCursor2X() + 20, MiddleY(*shown));
    Press(shown->GetCursor2X() + 45, MiddleY(*shown));
    EXPECT_EQ(View().GetDragState(), EDragState::Row);
    Release(shown->GetCursor2X() + 45, MiddleY(*shown));
}

TEST_F(InteractionTest, DraggedCursorsFollowThePointerInsideTheVisiblePlot)
{
    CAnalogObj* a = Analog(0);
    const int y = MiddleY(*a);
    const int width = a->GetPlotRect().right - a->GetPlotRect().left;
    // The same record loaded apart: its channels evaluated at a sample tell what a cursor there shows.
    CGraphObj reference;
    ASSERT_EQ(reference.m_record.Load(QFile::encodeName(m_cfg).toStdString()), 0);
    auto expectValuesAt = [&](int sample) {
        const std::vector<CAnalogObj*> channels = Record().AnalogChannels();
        const std::vector<CAnalogObj*> expected = reference.m_record.AnalogChannels();
        for (size_t i = 0; i < channels.size(); ++i) {
            EXPECT_EQ(channels[i]->GetCursorSample(1), sample);
            expected[i]->SetCursorSample(1, sample);
            expected[i]->UpdateCursorValues(1);
            EXPECT_EQ(channels[i]->GetCursorValue(1).m_dInst, expected[i]->GetCursorValue(1).m_dInst);
            EXPECT_EQ(channels[i]->GetCursorValue(1).m_dRmsWindow, expected[i]->GetCursorValue(1).m_dRmsWindow);
            EXPECT_EQ(channels[i]->GetCursorValue(1).m_strInstText, expected[i]->GetCursorValue(1).m_strInstText);
        }
    };
    const int redraws = m_pView->PictureRedrawCount();
    Press(a->GetCursor1X(), y);
    ASSERT_EQ(View().GetDragState(), EDragState::Cursor1);
    const int target = 500 + width / 5;
    DragTo(target, y);
    for (CAnalogObj* channel : Record().AnalogChannels())
        EXPECT_EQ(channel->GetCursor1X(), target);
    expectValuesAt(static_cast<int>(std::trunc(static_cast<double>(target - 500) / width * a->GetValueCount())));
    // Left of the label column the cursor stops 7 units right of it, and the values are that sample's.
    DragTo(100, y);
    EXPECT_EQ(a->GetCursor1X(), 507);
    expectValuesAt(static_cast<int>(std::trunc(7.0 / width * a->GetValueCount())));
    // Beyond the margin strip it stops 3 units left of it.
    DragTo(m_pView->ClientWidth() + 50, y);
    EXPECT_EQ(a->GetCursor1X(), a->GetMarginRect().left - 3);
    Release(a->GetCursor1X(), y);
    EXPECT_EQ(m_pView->PictureRedrawCount(), redraws) << "a drag composes the frame, it never redraws the traces";
    // What the window shows is what a full repaint of the same state shows.
    CRecordRenderer::Options options;
    options.widthPx = m_pView->viewport()->width();
    options.heightPx = m_pView->viewport()->height();
    CRecordRenderer renderer(reference, options);
    renderer.Controller().OnLeftButtonDown(CGraphObj::kMouseLeft, a->GetCursor2X(), y);
    reference.MoveCursor1(a->GetCursor1X(), y, 0, 0);
    renderer.Controller().OnLeftButtonUp(0, a->GetCursor1X(), y);
    EXPECT_TRUE(m_pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32) ==
                renderer.RenderImage().convertToFormat(QImage::Format_RGB32));
}

TEST_F(InteractionTest, RowMovesTakeTheSelectedRowToTheInsertionLine)
{
    struct Case {
        const char* name;
        int pressRow;        // the row pressed, in its upper half
        int dropRow;         // the row under the release, in its lower half; -1 for the pressed row's own top
        std::vector<int> order;  // the rows from the top afterwards
    };
    const Case cases[] = {
        {"C between A and B", 2, 0, {0, 2, 1}},
        {"A below C", 0, 2, {1, 2, 0}},
        {"onto its own top edge", 2, -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_pView->Relayout(2, true);  // rows back in list order
        std::vector<int> tops;
        for (int i = 0; i < 3; ++i)
            tops.push_back(Analog(i)->GetLabelRect().top);
        CAnalogObj* pressed = Analog(c.pressRow);
        const int x = 500 + 40;
        Press(x, MiddleY(*pressed) + 50);
        ASSERT_EQ(View().GetDragState(), EDragState::Row);
        ASSERT_TRUE(LineShown());
        EXPECT_EQ(View().GetShownDragLines().front(), pressed->GetLabelRect().top);
        const int y = c.dropRow < 0 ? MiddleY(*pressed) + 50 : MiddleY(*Analog(c.dropRow)) - 50;
        DragTo(x, y);
        Release(x, y);
        EXPECT_TRUE(View().GetShownDragLines().empty());
        for (size_t place = 0; place < c.order.size(); ++place)
            EXPECT_EQ(Analog(c.order[place])->GetLabelRect().top, tops[place]) << "row " << c.order[place];
    }
}

TEST_F(InteractionTest, ReleasesWithoutAMoveOrWithCtrlMoveNothing)
{
    std::vector<int> tops;
    for (int i = 0; i < 3; ++i)
        tops.push_back(Analog(i)->GetLabelRect().top);
    // A release whose press happened elsewhere.
    Release(540, MiddleY(*Analog(0)));
    // Ctrl held: the row is selected, but no insertion line comes and the release moves nothing.
    Press(540, MiddleY(*Analog(2)) + 50, Qt::ControlModifier);
    EXPECT_TRUE(Analog(2)->IsSelected());
    QTest::qWait(30);
    EXPECT_TRUE(View().GetShownDragLines().empty());
    DragTo(540, MiddleY(*Analog(0)) - 50);
    Release(540, MiddleY(*Analog(0)) - 50);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Analog(i)->GetLabelRect().top, tops[static_cast<size_t>(i)]);
}

TEST_F(InteractionTest, TheDocumentFindsTheSelectedRowAndTheRowAtAPoint)
{
    EXPECT_EQ(m_pDoc->FindSelected(), nullptr);
    CAnalogObj* b = Analog(1);
    Press(600, MiddleY(*b));
    Release(600, MiddleY(*b));
    EXPECT_EQ(m_pDoc->FindSelected(), b);
    EXPECT_EQ(m_pDoc->FindRowAt(600, b->GetLabelRect().top), Analog(0)) << "a boundary is found in the row above first";
    EXPECT_EQ(m_pDoc->FindRowAt(600, b->GetLabelRect().top - 1), b);
    EXPECT_EQ(m_pDoc->FindRowAt(600, MiddleY(*Analog(2))), Analog(2));
    EXPECT_EQ(m_pDoc->FindRowAt(600, -100000), nullptr);
    // In one diagram per group, the group is the row.
    Command(cmd::kGroupMode);
    const CObjGroup* group = Record().Groups().GetAt(1);
    EXPECT_EQ(m_pDoc->FindRowAt(600, MiddleY(*group)), group);
    // A press outside every plot deselects all.
    Press(100, MiddleY(*group));
    EXPECT_EQ(m_pDoc->FindSelected(), nullptr);
}

TEST_F(InteractionTest, HoverOverACursorLineShowsItsPointer)
{
    CAnalogObj* a = Analog(1);
    Press(600, MiddleY(*a));
    Release(600, MiddleY(*a));
    Hover(a->GetCursor2X() + 10, MiddleY(*a));
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::CursorLine);
    EXPECT_EQ(m_pView->viewport()->cursor().shape(), Qt::BitmapCursor);
    Hover(a->GetCursor2X() + 200, MiddleY(*a));
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::Arrow);
    EXPECT_EQ(m_pView->viewport()->cursor().shape(), Qt::ArrowCursor);
    // In zoom mode the zoom pointer stays.
    Command(cmd::kZoom);
    Hover(a->GetCursor2X(), MiddleY(*a));
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::Zoom);
}

TEST_F(InteractionTest, ZoomModeCountsEveryPressOfQuickClicks)
{
    Command(cmd::kZoom);
    const int x = 500 + (m_pView->ClientWidth() - 530) / 2;
    const int y = MiddleY(*Analog(0));
    // Two quick clicks arrive as a press, a release, a double click and a release.
    for (int i = 0; i < 2; ++i) {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, x, y);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
        Send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, x, y);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, x, y);
    }
    EXPECT_EQ(m_pView->Settings().m_nZoom, 16);
    Send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, x, y);
    Send(QEvent::MouseButtonDblClick, Qt::RightButton, Qt::RightButton, x, y);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 4);
}

TEST_F(InteractionTest, PanesRefreshInTheirOrder)
{
    std::vector<std::string> log;
    CRecordingPane values("values", log);
    CRecordingPane percent("percent", log);
    CRecordingPane magnitude("magnitude", log);
    CRecordingPane vectors("vectors", log);
    CChildFrame* frame = nullptr;
    for (QWidget* w = m_pView->parentWidget(); w != nullptr && frame == nullptr; w = w->parentWidget())
        frame = qobject_cast<CChildFrame*>(w);
    ASSERT_NE(frame, nullptr);
    frame->SetPaneView(CChildFrame::kPaneAnalog, &values);
    frame->SetPaneView(CChildFrame::kPaneHarmonicList, &percent);
    frame->SetPaneView(CChildFrame::kPaneHarmonicVal, &magnitude);
    frame->SetPaneView(CChildFrame::kPaneVector, &vectors);

    // The switch: every pane that shows values at a cursor shows the new side's, cursor 1's first.
    Command(cmd::kPrimary);
    EXPECT_EQ(log, (std::vector<std::string>{"values.columns1", "percent.fill", "magnitude.fill", "vectors.vectors",
                                             "values.columns2"}));
    log.clear();
    CAnalogObj* a = Analog(0);
    Press(a->GetCursor1X(), MiddleY(*a));
    DragTo(a->GetCursor1X() + 40, MiddleY(*a));
    Release(a->GetCursor1X(), MiddleY(*a));
    EXPECT_EQ(log, (std::vector<std::string>{"values.columns1", "percent.fill", "magnitude.fill", "vectors.vectors"}));
    log.clear();
    Press(a->GetCursor2X(), MiddleY(*a));
    DragTo(a->GetCursor2X() - 40, MiddleY(*a));
    Release(a->GetCursor2X(), MiddleY(*a));
    EXPECT_EQ(log, (std::vector<std::string>{"values.columns2"}));
    for (int id : {CChildFrame::kPaneAnalog, CChildFrame::kPaneHarmonicList, CChildFrame::kPaneHarmonicVal, CChildFrame::kPaneVector})
        frame->SetPaneView(id, nullptr);
}

TEST_F(InteractionTest, ArrowKeysMoveTheLastDraggedCursorBySamplesAndCycles)
{
    CAnalogObj* a = Analog(0);
    Press(a->GetCursor2X(), MiddleY(*a));
    DragTo(a->GetCursor2X() + 5, MiddleY(*a));
    Release(a->GetCursor2X(), MiddleY(*a));
    ASSERT_EQ(View().GetLastCursor(), 2);
    const int perCycle = Record().m_nSamplesPerCycle;
    ASSERT_GT(perCycle, 1);
    struct Case {
        int command;
        int samples;
    };
    const Case cases[] = {{cmd::kCursorNextSample, 1}, {cmd::kCursorPrevSample, -1}, {cmd::kCursorNextCycle, perCycle},
                          {cmd::kCursorPrevCycle, -perCycle}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = a->GetCursorSample(2);
        const int x = a->GetCursor2X();
        m_pView->OnCommand(c.command);
        const int moved = a->GetCursorSample(2) - before;
        // The cursor stands on whole units: where a unit holds several samples, the step lands on the
        // first unit at or beyond the asked sample.
        const double perUnit = static_cast<double>(a->GetValueCount()) / (a->GetPlotRect().right - a->GetPlotRect().left);
        EXPECT_GE(moved * (c.samples > 0 ? 1 : -1), std::abs(c.samples)) << moved;
        EXPECT_LE(std::abs(moved - c.samples), std::ceil(perUnit)) << moved;
        EXPECT_NE(a->GetCursor2X(), x);
        EXPECT_EQ(a->GetCursor1X(), Analog(1)->GetCursor1X());
        EXPECT_EQ(Analog(2)->GetCursorSample(2), a->GetCursorSample(2)) << "every channel follows";
    }
}

TEST_F(InteractionTest, TheInsertionLineStaysOneLineOverScrollsAndExposures)
{
    m_cfg = MakeRecord(QStringLiteral("tall"), 8, 8);
    m_pDoc = Open(m_cfg);
    ASSERT_NE(m_pDoc, nullptr);
    m_pView = ActiveView();
    SettleWindow();
    CGraphObj reference;
    ASSERT_EQ(reference.m_record.Load(QFile::encodeName(m_cfg).toStdString()), 0);
    CRecordRenderer::Options options;
    options.widthPx = m_pView->viewport()->width();
    options.heightPx = m_pView->viewport()->height();
    CRecordRenderer renderer(reference, options);

    const int x = 560;
    const int y = MiddleY(*Analog(1)) + 50;
    Press(x, y);
    ASSERT_TRUE(LineShown());
    renderer.Controller().OnLeftButtonDown(CGraphObj::kMouseLeft, x, y);
    renderer.Controller().OnTimer(CGraphObj::kTimerDragLine);
    // The frame a window shows for the renderer's state: its picture with the lines composed over it.
    auto expected = [&] {
        const int dpi = CRecordRenderer::kScreenDpi;
        auto prepare = [&](CDC& dc) {
            dc.SetViewportOrg(-CUnitMapping::ToDevice(renderer.ScrollX(), dpi), -CUnitMapping::ToDevice(renderer.ScrollY(), dpi));
        };
        CViewPicture picture;
        const QSize size(options.widthPx, options.heightPx);
        picture.Redraw(size, dpi, dpi, [&](CDC& dc) { prepare(dc); renderer.Controller().PaintPicture(dc); });
        picture.Compose(QRect(QPoint(0, 0), size), [&](CDC& dc) { prepare(dc); renderer.Controller().PaintCursors(dc); });
        return picture.Frame().copy();
    };
    auto shown = [&] { return m_pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    EXPECT_TRUE(shown() == expected());
    // Scrolled, and exposed again: one line, where the row boundary now is.
    QScrollBar* bar = m_pView->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    renderer.SetScroll(0, m_pView->DeviceToLogicalY(40));
    EXPECT_EQ(View().GetShownDragLines().size(), 1u);
    EXPECT_TRUE(shown() == expected());
    m_pView->viewport()->update();
    EXPECT_TRUE(shown() == expected());
    Release(x, y);
    EXPECT_TRUE(View().GetShownDragLines().empty());
}

}  // namespace
