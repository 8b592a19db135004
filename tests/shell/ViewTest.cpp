// The waveform view: layout after open and resize, zoom, Optimize, group mode, display commands,
// scrolling and the repaint.
#include "ShellTestSupport.h"

#include "diagram/ObjectKind.h"
#include "record/ComtradeAssay.h"
#include "render/RecordRenderer.h"
#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QAction>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>

namespace {

class ViewTest : public CShellTest {
protected:
    void SetUp() override
    {
        CShellTest::SetUp();
        m_cfg = MakeRecord(QStringLiteral("view"), 3, 2);
        m_pDoc = Open(m_cfg);
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ActiveView();
        ASSERT_NE(m_pView, nullptr);
        ASSERT_GT(m_pView->ClientWidth(), 1000) << "the view needs room for the diagrams";
    }
    CComtradeAssay& Record() { return m_pDoc->Record(); }
    std::vector<CObj*> Objects()
    {
        std::vector<CObj*> all;
        for (CObjGroup* group : Record().Groups())
            for (CObj* object : group->m_lstObjects)
                all.push_back(object);
        return all;
    }
    // A press of the left or right button at a window point given in logical units.
    void Click(Qt::MouseButton button, int x, int y)
    {
        QTest::mouseClick(m_pView->viewport(), button, Qt::NoModifier,
                          QPoint(m_pView->LogicalToDeviceX(x), m_pView->LogicalToDeviceY(-y)));
    }
    // A record taller than the window, shown instead of the small one.
    void OpenTall()
    {
        m_cfg = MakeRecord(QStringLiteral("tall"), 8, 8);
        m_pDoc = Open(m_cfg);
        ASSERT_NE(m_pDoc, nullptr);
        m_pView = ActiveView();
        ASSERT_EQ(m_pView->GetDocument(), m_pDoc);
    }
    int PlotMiddleX() const { return 500 + (m_pView->ClientWidth() - 530) / 2; }
    bool Checked(int id) const { return Frame()->CommandBars()->Action(id)->isChecked(); }

    QString m_cfg;
    COndalisDoc* m_pDoc = nullptr;
    COndalisView* m_pView = nullptr;
};

TEST_F(ViewTest, OpensWithDefaultLayoutAndFollowsTheWindowWidth)
{
    m_pView->OnInitialUpdate();
    const int c = m_pView->ClientWidth();
    // One default row per channel plus the trigger window: 3 x 300 + (2 + 5) x 40.
    EXPECT_EQ(m_pView->GetTotalWidth(), c - 40);
    EXPECT_EQ(m_pView->GetTotalHeight(), 1180);
    int top = 0;
    for (CObj* object : Objects()) {
        const int height = object->GetType() == kKindTrigger ? 200 : object->GetType() == kKindDigital ? 40 : 300;
        EXPECT_EQ(object->GetHeight(), height);
        EXPECT_EQ(object->GetLabelRect(), (CRect{0, top, 500, top - height}));
        EXPECT_EQ(object->GetPlotRect().left, 500);
        EXPECT_EQ(object->GetPlotRect().right, c - 70);
        EXPECT_EQ(object->GetMarginRect(), (CRect{c - 29, top, c, top - height}));
        top -= height;
    }
    // Both cursors at a third and two thirds of the plotting width.
    const CRect plot = Record().Groups().GetAt(1)->m_lstObjects.GetHead()->GetPlotRect();
    EXPECT_EQ(Record().Groups().GetAt(1)->m_lstObjects.GetHead()->GetCursor1X(), 500 + (plot.right - 500) / 3);

    // Before the first repaint the document is tied to the window's width and has its bottom strip;
    // the repaint itself changes nothing.
    EXPECT_EQ(Record().m_nTotalWidth, c);
    EXPECT_EQ(Record().m_nTotalHeight, 1180 + 160);
    m_pView->viewport()->repaint();
    EXPECT_EQ(Record().m_nTotalWidth, c);
    EXPECT_EQ(Record().m_nTotalHeight, 1180 + 160);
    EXPECT_EQ(m_pView->GetTotalHeight(), 1180);

    // A resize moves every right edge with the window and keeps the rows where they are.
    Frame()->resize(Frame()->width() - 200, Frame()->height());
    ASSERT_TRUE(WaitUntil([&] { return m_pView->ClientWidth() < c; }));
    const int c2 = m_pView->ClientWidth();
    EXPECT_EQ(Record().m_nTotalWidth, c2);
    EXPECT_EQ(m_pView->GetTotalWidth(), c2);
    EXPECT_EQ(m_pView->GetTotalHeight(), 1340);
    top = 0;
    for (CObj* object : Objects()) {
        EXPECT_EQ(object->GetPlotRect().right, c2 - 30);
        EXPECT_EQ(object->GetMarginRect(), (CRect{c2 - 31, top, c2, top - object->GetHeight()}));
        top -= object->GetHeight();
    }
    EXPECT_EQ(m_pView->horizontalScrollBar()->maximum(), 0);
}

TEST_F(ViewTest, StartsWithInstantaneousSecondaryTimeAxisAndFactorOne)
{
    EXPECT_EQ(m_pView->Settings().m_nZoom, 1);
    EXPECT_TRUE(Checked(cmd::kInstantaneous));
    EXPECT_FALSE(Checked(cmd::kRms));
    EXPECT_TRUE(Checked(cmd::kSecondary));
    EXPECT_FALSE(Checked(cmd::kPrimary));
    EXPECT_TRUE(Checked(cmd::kTimeAxis));
    EXPECT_FALSE(Checked(cmd::kSampleAxis));
    EXPECT_FALSE(Checked(cmd::kZoom));
    EXPECT_FALSE(Checked(cmd::kGroupMode));
}

TEST_F(ViewTest, DisplayCommandsCheckTheirItemAndUncheckTheirPartner)
{
    struct Case {
        int id;
        int partner;
    };
    const std::vector<Case> cases = {
        {cmd::kRms, cmd::kInstantaneous},      {cmd::kInstantaneous, cmd::kRms},
        {cmd::kSampleAxis, cmd::kTimeAxis},    {cmd::kTimeAxis, cmd::kSampleAxis},
        {cmd::kPrimary, cmd::kSecondary},      {cmd::kSecondary, cmd::kPrimary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Command(c.id);
        EXPECT_TRUE(Checked(c.id));
        EXPECT_FALSE(Checked(c.partner));
        // Clicking a checked item again keeps it checked: it is a choice, not a toggle.
        Command(c.id);
        EXPECT_TRUE(Checked(c.id));
    }
    Command(cmd::kRms);
    EXPECT_EQ(m_pView->Settings().m_nValueMode, EValueMode::Rms);
    for (CObj* object : Objects()) {
        if (object->GetType() != kKindDigital && object->GetType() != kKindTrigger) {
            EXPECT_FALSE(object->IsInstantaneous());
        }
    }
    Command(cmd::kPrimary);
    EXPECT_EQ(m_pView->Settings().m_nScaleSide, EScaleSide::Primary);
    for (CObj* object : Objects()) {
        if (object->GetType() != kKindDigital && object->GetType() != kKindTrigger) {
            EXPECT_TRUE(object->IsShowPrimary());
        }
    }
    Command(cmd::kSecondary);
    for (CObj* object : Objects()) {
        if (object->GetType() != kKindDigital && object->GetType() != kKindTrigger) {
            EXPECT_FALSE(object->IsShowPrimary());
        }
    }

    Command(cmd::kGroupMode);
    EXPECT_TRUE(Checked(cmd::kGroupMode));
    Command(cmd::kGroupMode);
    EXPECT_FALSE(Checked(cmd::kGroupMode));
}

TEST_F(ViewTest, ZoomClicksDoubleAroundThePointAndOptimizeRestoresTheWidth)
{
    m_pView->OnInitialUpdate();
    m_pView->viewport()->repaint();
    const int c = m_pView->ClientWidth();
    std::vector<int> heights;
    for (CObj* object : Objects())
        heights.push_back(object->GetPlotRect().top);
    double q1 = 0.0;
    double q2 = 0.0;
    ASSERT_TRUE(m_pView->Controller()->SaveCursorFractions(q1, q2));

    Command(cmd::kZoom);
    EXPECT_TRUE(m_pView->IsZoomMode());
    EXPECT_TRUE(Checked(cmd::kZoom));
    Click(Qt::LeftButton, PlotMiddleX(), -300);
    ASSERT_EQ(m_pView->Settings().m_nZoom, 2);
    const int w = 2 * (c - 530);
    EXPECT_EQ(Record().m_nTotalWidth, w + 530);
    EXPECT_EQ(m_pView->GetTotalWidth(), w + 530);
    // The clicked point (the middle of the plot) is in the middle of the visible plotting area again.
    const int expected = w / 2 - (c - 530) / 2;
    EXPECT_NEAR(m_pView->GetScrollPosition().x, expected, 3);
    const QPoint middle(m_pView->LogicalToDeviceX(PlotMiddleX()), 10);
    EXPECT_NEAR(m_pView->PointToFraction(middle), 0.5, 8.0 / w);
    // The cursors keep their fractions of the plotting width; the rows keep their heights.
    double r1 = 0.0;
    double r2 = 0.0;
    ASSERT_TRUE(m_pView->Controller()->SaveCursorFractions(r1, r2));
    EXPECT_NEAR(r1, q1, 1.0 / w);
    EXPECT_NEAR(r2, q2, 1.0 / w);
    for (size_t i = 0; i < Objects().size(); ++i)
        EXPECT_EQ(Objects()[i]->GetPlotRect().top, heights[i]);

    // Doubling up to 2048 and no further.
    for (int i = 0; i < 12; ++i)
        Click(Qt::LeftButton, PlotMiddleX(), -300);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 2048);
    EXPECT_EQ(Record().m_nTotalWidth, (c - 530) * 2048 + 530);
    // The scroll range needs more than 16 bits, and it is all reachable.
    QScrollBar* bar = m_pView->horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 65535);
    bar->setValue(bar->maximum());
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_NEAR(m_pView->GetScrollPosition().x, Record().m_nTotalWidth - c, 3);
    m_pView->viewport()->repaint();

    Click(Qt::RightButton, PlotMiddleX(), -300);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 1024);

    // The drawing keeps a cursor inside the window, so compare with where they are now.
    double b1 = 0.0;
    double b2 = 0.0;
    ASSERT_TRUE(m_pView->Controller()->SaveCursorFractions(b1, b2));
    Command(cmd::kOptimize);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 1);
    EXPECT_EQ(Record().m_nTotalWidth, c);
    EXPECT_TRUE(m_pView->IsZoomMode()) << "Optimize leaves zoom mode as it was";
    for (size_t i = 0; i < Objects().size(); ++i)
        EXPECT_EQ(Objects()[i]->GetPlotRect().top, heights[i]);
    // The cursors keep their share of the plot, so they stay inside it.
    ASSERT_TRUE(m_pView->Controller()->SaveCursorFractions(r1, r2));
    EXPECT_NEAR(r1, b1, 2.0 / (c - 530));
    EXPECT_NEAR(r2, b2, 2.0 / (c - 530));
    EXPECT_EQ(m_pView->GetScrollPosition().x, 0);
    // Zooming out at factor 1 does nothing.
    Click(Qt::RightButton, PlotMiddleX(), -300);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 1);
}

TEST_F(ViewTest, ClicksOutsideZoomModeDoNotZoom)
{
    Click(Qt::LeftButton, PlotMiddleX(), -300);
    Click(Qt::RightButton, PlotMiddleX(), -300);
    EXPECT_EQ(m_pView->Settings().m_nZoom, 1);
}

TEST_F(ViewTest, EscapeLeavesZoomModeAndTheZoomPointerGoes)
{
    Command(cmd::kZoom);
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::Zoom);
    EXPECT_EQ(m_pView->viewport()->cursor().shape(), Qt::BitmapCursor);
    m_pView->setFocus();
    QTest::keyClick(m_pView, Qt::Key_Escape);
    EXPECT_FALSE(m_pView->IsZoomMode());
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::Arrow);
    EXPECT_EQ(m_pView->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(Checked(cmd::kZoom)) << "the toolbar button follows";
    // The command turns it off too.
    Command(cmd::kZoom);
    Command(cmd::kZoom);
    EXPECT_FALSE(m_pView->IsZoomMode());
    EXPECT_EQ(m_pView->GetPointerMode(), EPointerMode::Arrow);
}

TEST_F(ViewTest, GroupModeToggledTwiceRestoresEveryDefaultHeight)
{
    // The channel dialog's apply: a changed height, re-stacked.
    CObj* analog = Record().Groups().GetAt(1)->m_lstObjects.GetHead();
    ASSERT_NE(analog->GetType(), kKindDigital);
    analog->SetHeight(555);
    m_pView->Relayout(0, true);
    EXPECT_EQ(Record().m_nTotalHeight, 1340 + 255);

    Command(cmd::kGroupMode);
    ASSERT_EQ(Record().m_nGroupMode, 1);
    int expected = 0;
    for (CObjGroup* group : Record().Groups())
        expected += group->m_nKind == kKindTrigger ? 200 : group->m_nKind == kKindDigital ? 40 * group->m_lstObjects.GetCount() : 400;
    EXPECT_EQ(m_pView->GetTotalHeight(), expected);
    EXPECT_EQ(Record().m_nTotalHeight, expected + 160);
    m_pView->viewport()->repaint();
    EXPECT_EQ(Record().m_nTotalHeight, expected + 160);

    Command(cmd::kGroupMode);
    ASSERT_EQ(Record().m_nGroupMode, 0);
    for (CObj* object : Objects()) {
        const int height = object->GetType() == kKindTrigger ? 200 : object->GetType() == kKindDigital ? 40 : 300;
        EXPECT_EQ(object->GetHeight(), height);
    }
    EXPECT_EQ(m_pView->GetTotalHeight(), 1180);
}

// The view draws exactly what the drawing layer draws for its client area and scroll position, after
// the same operations; a paint that nothing changed before reuses the kept picture.
TEST_F(ViewTest, RepaintShowsThePainterPictureAfterEachOperation)
{
    OpenTall();
    m_pView->OnInitialUpdate();
    CGraphObj reference;
    ASSERT_EQ(reference.m_record.Load(QFile::encodeName(m_cfg).toStdString()), 0);
    CRecordRenderer::Options options;
    options.widthPx = m_pView->viewport()->width();
    options.heightPx = m_pView->viewport()->height();
    CRecordRenderer renderer(reference, options);
    CViewController& drawn = renderer.Controller();
    const int middle = PlotMiddleX() - 300;

    struct Step {
        const char* name;
        std::function<void()> view;
        std::function<void()> same;
    };
    QScrollBar* bar = m_pView->verticalScrollBar();
    ASSERT_GE(bar->maximum(), 96) << "the document must be taller than the window";
    const std::vector<Step> steps = {
        {"opened", [] {}, [] {}},
        {"scrolled down", [&] { bar->setValue(96); }, [&] { renderer.SetScroll(0, 96 * 254 / 96); }},
        {"rms", [&] { Command(cmd::kRms); }, [&] { drawn.SetValueMode(EValueMode::Rms); }},
        {"zoomed in", [&] { Command(cmd::kZoom); Click(Qt::LeftButton, middle, -300); },
         [&] { drawn.ZoomIn(m_pView->DeviceToLogicalX(m_pView->LogicalToDeviceX(middle))); }},
        {"group mode", [&] { Command(cmd::kGroupMode); }, [&] { drawn.ToggleGroupMode(); }},
        {"sample axis, primary", [&] { Command(cmd::kSampleAxis); Command(cmd::kPrimary); },
         [&] { drawn.SetXAxisMode(EXAxisMode::SampleNumber); drawn.SetScaleSide(EScaleSide::Primary); }},
        {"optimized", [&] { Command(cmd::kOptimize); },
         [&] { drawn.Optimize(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.view();
        step.same();
        ASSERT_EQ(m_pView->GetScrollPosition().x, renderer.ScrollX()) << "the zoom click scrolls both alike";
        // RMS traces come in from the background: the window shows them once its blocks are in.
        ASSERT_TRUE(WaitUntil([&] {
            m_pView->viewport()->repaint();
            return !m_pDoc->IsRmsWorkPending();
        }));
        m_pView->viewport()->repaint();
        // A scroll bar that came meanwhile narrowed the window: the renderer follows as the view did.
        if (renderer.WidthPx() != m_pView->viewport()->width() || renderer.HeightPx() != m_pView->viewport()->height())
            renderer.SetClientSize(m_pView->viewport()->width(), m_pView->viewport()->height());
        const QImage shown = m_pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage expected = renderer.RenderImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(shown.size(), expected.size());
        EXPECT_TRUE(shown == expected);
        // Nothing changed since: the next paint only copies the kept picture.
        const int redraws = m_pView->PictureRedrawCount();
        m_pView->viewport()->repaint();
        EXPECT_EQ(m_pView->PictureRedrawCount(), redraws);
        EXPECT_TRUE(m_pView->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32) == expected);
    }
}

// A vertical scroll bar that comes with a tall record narrows the viewport: the rows follow it.
TEST_F(ViewTest, RowsFollowTheViewportWhenAScrollBarComes)
{
    OpenTall();
    ASSERT_TRUE(WaitUntil([&] { return m_pView->verticalScrollBar()->isVisible(); }));
    QTest::qWait(50);
    EXPECT_EQ(Record().m_nTotalWidth, m_pView->ClientWidth());
    for (CObj* object : Objects())
        EXPECT_EQ(object->GetMarginRect().right, m_pView->ClientWidth());
}

TEST_F(ViewTest, WheelScrollsDownThroughTheRows)
{
    OpenTall();
    QScrollBar* bar = m_pView->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    const QPoint at(50, 50);
    QWheelEvent wheel(at, m_pView->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_pView->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(m_pView->GetScrollPosition().y, 0) << "y grows upward, so scrolling down is negative";
}

}  // namespace
