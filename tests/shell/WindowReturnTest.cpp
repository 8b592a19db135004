// A record window brought back in front, from the Window menu or by closing the one before it: its
// cursors on the samples they had, drawn where they were, and its panes at the sizes they had.
#include "ShellTestSupport.h"

#include "model/AnalogObj.h"
#include "record/ComtradeAssay.h"
#include "shell/ChildFrame.h"
#include "shell/MainFrame.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace {

class WindowReturnTest : public CShellTest {};

struct SWindowState {
    int sample1 = 0;
    int sample2 = 0;
    int x1 = 0;
    int x2 = 0;
    QSize values;
    QSize lists;
    QSize header;
};

SWindowState StateOf(CChildFrame* frame)
{
    const CAnalogObj* row = frame->GetDocument()->Record().AnalogChannels().front();
    return {row->GetCursorSample(1),
            row->GetCursorSample(2),
            row->GetCursor1X(),
            row->GetCursor2X(),
            frame->GetPane(CChildFrame::kPaneAnalog)->size(),
            frame->GetPane(CChildFrame::kPaneHarmonicList)->size(),
            frame->GetPane(CChildFrame::kPaneHeader)->size()};
}

void ExpectSame(const SWindowState& now, const SWindowState& before)
{
    EXPECT_EQ(now.sample1, before.sample1);
    EXPECT_EQ(now.sample2, before.sample2);
    EXPECT_EQ(now.x1, before.x1);
    EXPECT_EQ(now.x2, before.x2);
    EXPECT_NE(now.x1, now.x2) << "both lines at one place";
    EXPECT_EQ(now.values, before.values);
    EXPECT_EQ(now.lists, before.lists);
    EXPECT_EQ(now.header, before.header);
}

TEST_F(WindowReturnTest, AWindowBroughtBackKeepsItsCursorsAndItsPaneSizes)
{
    COndalisDoc* first = Open(MakeRecord(QStringLiteral("first"), 4, 2, 0.5));
    ASSERT_NE(first, nullptr);
    CChildFrame* frame = ActiveChild();
    ASSERT_EQ(frame->GetDocument(), first);
    QTest::qWait(50);
    const SWindowState before = StateOf(frame);
    ASSERT_NE(before.x1, before.x2);

    // Another record in front, then the first brought back as the Window menu does.
    COndalisDoc* second = Open(MakeRecord(QStringLiteral("second"), 3, 1, 0.3));
    ASSERT_NE(second, nullptr);
    ASSERT_NE(ActiveChild(), frame);
    QTest::qWait(50);
    QMdiArea* area = Frame()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frame->parentWidget()));
    QTest::qWait(50);
    ASSERT_EQ(ActiveChild(), frame);
    {
        SCOPED_TRACE("from the Window menu");
        ExpectSame(StateOf(frame), before);
    }

    // The second in front again, then closed: the first comes back.
    CChildFrame* other = nullptr;
    for (CChildFrame* f : Frame()->ChildFrames())
        if (f != frame)
            other = f;
    ASSERT_NE(other, nullptr);
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
    QTest::qWait(50);
    other->CloseWithoutAsking();
    ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().size() == 1 && ActiveChild() == frame; }));
    QTest::qWait(50);
    {
        SCOPED_TRACE("after closing the one in front");
        ExpectSame(StateOf(frame), before);
    }
}

}  // namespace
