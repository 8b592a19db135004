// The main frame: menus, hidden commands, toolbar, accelerators, status bar, dropped files, the
// Window menu, the child frame's panes, the About box and the one place that reports exceptions.
#include "ShellTestSupport.h"

#include "platform/InvalidArgException.h"
#include "shell/AboutDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/ExpandableMenu.h"
#include "shell/KeyIndicators.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QAction>
#include <QDockWidget>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>

namespace {

class MainFrameTest : public CShellTest {};

// A menu as text: items by their text, "-" for a separator, a submenu as "Title>" followed by its
// items and "<".
QStringList Describe(QMenu* menu)
{
    if (auto* expandable = qobject_cast<CExpandableMenu*>(menu))
        expandable->Rebuild();
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
        } else if (action->menu() != nullptr) {
            lines.append(action->text() + QStringLiteral(">"));
            lines.append(Describe(action->menu()));
            lines.append(QStringLiteral("<"));
        } else {
            lines.append(action->text());
        }
    }
    return lines;
}

QStringList MenuBarTitles(CMainFrame* frame)
{
    QStringList titles;
    for (QAction* action : frame->menuBar()->actions())
        titles.append(action->text());
    return titles;
}

TEST_F(MainFrameTest, MenusWithoutAndWithARecord)
{
    EXPECT_FALSE(Frame()->IsRecordMenuShown());
    EXPECT_EQ(MenuBarTitles(Frame()), (QStringList{"&File", "&View", "&Help"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("File")),
              (QStringList{"&Open...\tCtrl+O", "-", "P&rint Setup...", "-", "Recent File", "-", "&Close", "E&xit"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("View")),
              (QStringList{"&Toolbars>", "&Toolbar", "-", "&Customize...", "<", "&Status Bar"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("Help")), (QStringList{"&About Ondalis..."}));
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kFilePrintSetup)->isEnabled());
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kFileMru)->isEnabled()) << "the empty list's placeholder is grey";
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kFileClose)->isEnabled());
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileOpen)->isEnabled());

    ASSERT_NE(Open(MakeRecord("menus")), nullptr);
    EXPECT_TRUE(Frame()->IsRecordMenuShown());
    EXPECT_EQ(MenuBarTitles(Frame()), (QStringList{"&File", "&View", "&Window", "&Help"}));
    const QString recent = QStringLiteral("&1 ") + QDir::toNativeSeparators(Path("menus.cfg"));
    EXPECT_EQ(Describe(Frame()->FindMenu("File")), (QStringList{"&Open...\tCtrl+O", "&Close", "-", recent, "-", "E&xit"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("View")),
              (QStringList{"Vector View", "Harmonic List(%)", "Harmonic List(Mag)", "Analog Value", "Inform. View",
                           "Close All Viewer", "-", "&Status Bar", "&Toolbars>", "&Toolbar", "-", "&Customize...", "<"}));
    // Cascade waits behind the expanding entry; the window list shows the one frame, checked.
    EXPECT_EQ(Describe(Frame()->FindMenu("Window")),
              (QStringList{"One Signal Group per Diagram", "-", "Instaneous Values", "R.M.S. Values", "-", "&Zoom>",
                           "&Zoom", "&Optimize \t Ctrl+Shift+O", "<", "-", "X axis-Sample", "X axis-Time", "-", "Primary",
                           "Secondary", "-", "&1 menus.cfg", "-", "&New Window", "&Tile", "&Arrange Icons",
                           "Show All Commands"}));
    for (QAction* action : Frame()->FindMenu("Window")->actions()) {
        if (action->text() == QStringLiteral("&1 menus.cfg")) {
            EXPECT_TRUE(action->isChecked());
        }
    }
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileClose)->isEnabled());

    // Closing the last record brings the first menus back.
    Command(cmd::kFileClose);
    EXPECT_TRUE(WaitUntil([&] { return !Frame()->IsRecordMenuShown(); }));
}

TEST_F(MainFrameTest, HiddenCommandsShowWhenTheMenuIsExpanded)
{
    ASSERT_NE(Open(MakeRecord("hidden")), nullptr);
    CExpandableMenu* window = Frame()->FindMenu("Window");
    QAction* cascade = Frame()->CommandBars()->Action(cmd::kWindowCascade);
    window->popup(QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
    EXPECT_FALSE(window->actions().contains(cascade));
    QAction* expand = window->ExpandAction();
    ASSERT_TRUE(window->actions().contains(expand));
    // A click on the entry expands the open menu in place.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, window->actionGeometry(expand).center());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->actions().contains(cascade));
    EXPECT_FALSE(window->actions().contains(expand));
    const int at = window->actions().indexOf(cascade);
    EXPECT_EQ(window->actions().at(at - 1)->text(), QStringLiteral("&New Window"));
    EXPECT_EQ(window->actions().at(at + 1)->text(), QStringLiteral("&Tile"));
    // The next menu session starts collapsed again.
    window->close();
    ASSERT_TRUE(WaitUntil([&] { return !Frame()->CommandBars()->AreMenusExpanded(); }));
    window->Rebuild();
    EXPECT_FALSE(window->actions().contains(cascade));

    // The Enter key on the entry does the same.
    window->popup(QPoint(10, 10));
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }));
    window->setActiveAction(expand);
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_TRUE(window->actions().contains(cascade));
    window->close();

    // With "Always show full menus" nothing is left out.
    CCommandBarOptions options = Frame()->CommandBars()->Options();
    options.m_bAlwaysShowFullMenus = true;
    Frame()->CommandBars()->SetOptions(options);
    window->Rebuild();
    EXPECT_TRUE(window->actions().contains(cascade));
    EXPECT_FALSE(window->actions().contains(expand));
}

TEST_F(MainFrameTest, ToolbarHasTheSixteenButtonsInOrder)
{
    QToolBar* bar = Frame()->ToolBar();
    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(Frame()->toolBarArea(bar), Qt::TopToolBarArea);
    QStringList items;
    int icons = 0;
    for (QAction* action : bar->actions()) {
        if (action->isSeparator()) {
            items.append("|");
            continue;
        }
        items.append(QString::number(action->data().toInt()));
        EXPECT_FALSE(action->icon().isNull()) << action->data().toInt();
        ++icons;
    }
    EXPECT_EQ(icons, 16);
    EXPECT_EQ(items.join(' '), QStringLiteral("57601 | 32779 32777 32778 | 32773 32774 | 32783 32784 | 32792 32791 | "
                                              "32798 32799 32800 32796 32797 32801"));
    const auto tip = [&](int id) { return Frame()->CommandBars()->Action(id)->toolTip(); };
    EXPECT_EQ(tip(cmd::kFileOpen), QStringLiteral("Open (Ctrl+O)"));
    EXPECT_EQ(tip(cmd::kRms), QStringLiteral("RMS"));
    EXPECT_EQ(tip(cmd::kPaneAnalog), QStringLiteral("Analogl Value"));
    EXPECT_EQ(tip(cmd::kPaneHarmonicVal), QStringLiteral("Harmonic List(Mag & Phase)"));
    // Without a record the view's buttons are grey.
    Frame()->UpdateCommandUI();
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kZoom)->isEnabled());
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kPaneCloseAll)->isEnabled());
}

TEST_F(MainFrameTest, AcceleratorsAreBoundAndOpenAsksForAFile)
{
    struct Case {
        int id;
        QList<QKeySequence> keys;
    };
    const std::vector<Case> cases = {
        {cmd::kFileOpen, {QKeySequence("Ctrl+O")}},
        {cmd::kFileSave, {QKeySequence("Ctrl+S")}},
        {cmd::kEditCopy, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}},
        {cmd::kEditCut, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}},
        {cmd::kEditPaste, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}},
        {cmd::kEditUndo, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}},
        {cmd::kNextPane, {QKeySequence("F6")}},
        {cmd::kPrevPane, {QKeySequence("Shift+F6")}},
        {cmd::kOptimize, {QKeySequence("Ctrl+Shift+O")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame()->CommandBars()->Action(c.id)->shortcuts(), c.keys) << c.id;

    int asked = 0;
    COndalisApp::s_fnAskOpenPath = [&](QWidget*) {
        ++asked;
        return QString();
    };
    QTest::keyClick(Frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(asked, 1);

    // F6 moves the focus from the view to the next shown pane and back around.
    ASSERT_NE(Open(MakeRecord("keys")), nullptr);
    ActiveView()->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return ActiveView()->hasFocus(); }));
    QTest::keyClick(Frame(), Qt::Key_F6);
    EXPECT_FALSE(ActiveView()->hasFocus());
    QTest::keyClick(Frame(), Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_TRUE(ActiveView()->hasFocus());
}

TEST_F(MainFrameTest, StatusBarShowsPromptsAndKeyIndicators)
{
    QLabel* ready = Frame()->MessagePane();
    EXPECT_EQ(ready->text(), QStringLiteral("Ready"));
    QAction* open = Frame()->CommandBars()->Action(cmd::kFileOpen);
    QWidget* button = Frame()->ToolBar()->widgetForAction(open);
    ASSERT_NE(button, nullptr);
    QStatusTipEvent tip(open->statusTip());
    QCoreApplication::sendEvent(button, &tip);
    EXPECT_EQ(Frame()->statusBar()->currentMessage(), QStringLiteral("Open an existing document"));
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(button, &none);
    EXPECT_TRUE(Frame()->statusBar()->currentMessage().isEmpty());
    EXPECT_TRUE(ready->isVisible());

    CKeyIndicators* keys = Frame()->KeyIndicators();
    keys->SetSource([] { return CKeyIndicators::CLockState{true, false, true}; });
    EXPECT_EQ(keys->CapsLabel()->text(), QStringLiteral("CAP"));
    EXPECT_EQ(keys->NumLabel()->text(), QString());
    EXPECT_EQ(keys->ScrollLabel()->text(), QStringLiteral("SCRL"));
    keys->SetSource([] { return CKeyIndicators::CLockState{false, true, false}; });
    EXPECT_EQ(keys->CapsLabel()->text(), QString());
    EXPECT_EQ(keys->NumLabel()->text(), QStringLiteral("NUM"));
    // A platform that cannot tell: blank.
    keys->SetSource([] { return std::optional<CKeyIndicators::CLockState>(); });
    EXPECT_EQ(keys->NumLabel()->text(), QString());
    // The indicators sit right of the message pane, in their order.
    const QList<QLabel*> labels = Frame()->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QLabel*> ordered = labels;
    std::sort(ordered.begin(), ordered.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QStringList names;
    for (QLabel* label : ordered)
        names.append(label->objectName());
    EXPECT_EQ(names, (QStringList{"MessagePane", "CAP", "NUM", "SCRL"}));
}

TEST_F(MainFrameTest, DroppedFilesOpenEachAsADocument)
{
    const QString a = MakeRecord("dropA");
    const QString b = MakeRecord("dropB");
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    const QPoint at = Frame()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_TRUE(WaitUntil([&] { return m_pApp->Documents().size() == 2 && !m_pApp->IsOpening(); }));
    EXPECT_NE(m_pApp->FindDocument(a), nullptr);
    EXPECT_NE(m_pApp->FindDocument(b), nullptr);
    EXPECT_EQ(Frame()->ChildFrames().size(), 2);
    delete data;

    // Something that is not a file is refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refuse(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    refuse.ignore();
    QCoreApplication::sendEvent(Frame(), &refuse);
    EXPECT_FALSE(refuse.isAccepted());
}

TEST_F(MainFrameTest, WindowMenuCommands)
{
    COndalisDoc* doc = Open(MakeRecord("win"));
    ASSERT_NE(doc, nullptr);
    Command(cmd::kWindowNew);
    ASSERT_EQ(Frame()->ChildFrames().size(), 2);
    EXPECT_EQ(doc->Views().size(), 2);
    EXPECT_EQ(Frame()->ChildFrames()[0]->windowTitle(), QStringLiteral("win.cfg:1"));
    EXPECT_EQ(Frame()->ChildFrames()[1]->windowTitle(), QStringLiteral("win.cfg:2"));
    EXPECT_EQ(ActiveChild(), Frame()->ChildFrames()[1]);
    // The window list names both and checks the active one; choosing the first activates it.
    CExpandableMenu* window = Frame()->FindMenu("Window");
    window->Rebuild();
    QAction* one = nullptr;
    QAction* two = nullptr;
    for (QAction* action : window->actions()) {
        if (action->text() == QStringLiteral("&1 win.cfg:1"))
            one = action;
        if (action->text() == QStringLiteral("&2 win.cfg:2"))
            two = action;
    }
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(window->actions().indexOf(two), window->actions().indexOf(one) + 1);
    EXPECT_FALSE(one->isChecked());
    EXPECT_TRUE(two->isChecked());
    one->trigger();
    EXPECT_EQ(ActiveChild(), Frame()->ChildFrames()[0]);

    Command(cmd::kWindowTile);
    const QList<QMdiSubWindow*> subs = Frame()->MdiArea()->subWindowList();
    EXPECT_FALSE(subs[0]->isMaximized());
    EXPECT_NE(subs[0]->geometry(), subs[1]->geometry());
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
    Command(cmd::kWindowCascade);
    EXPECT_TRUE(subs[0]->geometry().intersects(subs[1]->geometry()));

    subs[0]->showMinimized();
    subs[1]->showMinimized();
    Command(cmd::kWindowArrange);
    const int bottom = Frame()->MdiArea()->viewport()->height();
    EXPECT_EQ(subs[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[1]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[0]->x(), 0);
    EXPECT_EQ(subs[1]->x(), subs[0]->width());

    // One frame closed: the other keeps the document and loses its number.
    subs[1]->close();
    ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().size() == 1; }));
    EXPECT_TRUE(WaitUntil([&] { return Frame()->ChildFrames()[0]->windowTitle() == QStringLiteral("win.cfg"); }, 2000))
        << Frame()->ChildFrames()[0]->windowTitle().toStdString();
    EXPECT_EQ(m_pApp->Documents().size(), 1);
}

TEST_F(MainFrameTest, ChildFrameHasTheFivePanePlaces)
{
    ASSERT_NE(Open(MakeRecord("panes")), nullptr);
    CChildFrame* child = ActiveChild();
    const std::vector<std::pair<int, QString>> titles = {
        {130, "Analog Value"},
        {131, "Harmonic List(%)"},
        {132, "Vector"},
        {134, "Protection Relay Inform."},
        {135, "Harmonic List(Magnitute & Phase)"},
    };
    for (const auto& [id, title] : titles) {
        QDockWidget* pane = child->GetPane(id);
        ASSERT_NE(pane, nullptr) << id;
        EXPECT_EQ(pane->windowTitle(), title);
        EXPECT_FALSE(pane->windowIcon().isNull());
        EXPECT_NE(pane->widget(), nullptr);
    }
    EXPECT_EQ(child->GetPane(133), nullptr);
    EXPECT_EQ(child->findChildren<QDockWidget*>().size(), 5);
    auto* analog = child->GetPane(130);
    auto* vector = child->GetPane(132);
    auto* list = child->GetPane(131);
    auto* magnitude = child->GetPane(135);
    auto* header = child->GetPane(134);
    EXPECT_EQ(child->dockWidgetArea(analog), Qt::TopDockWidgetArea);
    EXPECT_EQ(child->tabifiedDockWidgets(analog), QList<QDockWidget*>{vector});
    EXPECT_EQ(child->dockWidgetArea(list), Qt::BottomDockWidgetArea);
    EXPECT_EQ(child->tabifiedDockWidgets(list), QList<QDockWidget*>{magnitude});
    EXPECT_EQ(child->dockWidgetArea(header), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(child->tabifiedDockWidgets(header).isEmpty());
    // The information pane stands right of the harmonic lists.
    EXPECT_GT(header->geometry().left(), magnitude->geometry().left());
    EXPECT_NEAR(header->geometry().top(), magnitude->geometry().top(), 40);
    // The view is between the top and the bottom panes.
    EXPECT_GT(child->GetActiveView()->geometry().top(), analog->geometry().top());
    EXPECT_LT(child->GetActiveView()->geometry().bottom(), magnitude->geometry().top());
    EXPECT_EQ(magnitude->geometry().top(), header->geometry().top());

    // A tab shows its pane's whole title, the ampersand included.
    QTabBar* tabs = nullptr;
    for (QTabBar* bar : child->findChildren<QTabBar*>())
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabText(i) == titles.back().second)
                tabs = bar;
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->elideMode(), Qt::ElideNone);
    for (int i = 0; i < tabs->count(); ++i) {
        if (tabs->tabText(i) == titles.back().second) {
            EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(titles.back().second));
        }
    }

    // Close All Viewer closes every pane, and each pane command brings its pane back.
    Command(cmd::kPaneCloseAll);
    for (const auto& [id, title] : titles)
        EXPECT_TRUE(child->GetPane(id)->isHidden()) << id;
    Command(cmd::kPaneHeader);
    EXPECT_FALSE(header->isHidden());
    EXPECT_TRUE(analog->isHidden());
}

TEST_F(MainFrameTest, ChildLayoutComesFromTheOndalisSection)
{
    ASSERT_NE(Open(MakeRecord("first")), nullptr);
    CChildFrame* child = ActiveChild();
    child->GetPane(134)->close();
    child->GetPane(132)->close();
    {
        const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
        settings->setValue("Ondalis/Layout", child->SaveLayout());
    }
    ASSERT_NE(Open(MakeRecord("second")), nullptr);
    CChildFrame* second = ActiveChild();
    ASSERT_NE(second, child);
    EXPECT_TRUE(second->GetPane(134)->isHidden());
    EXPECT_TRUE(second->GetPane(132)->isHidden());
    EXPECT_FALSE(second->GetPane(130)->isHidden());
    // Nothing writes that section: closing leaves it as it was.
    const QByteArray before = COndalisApp::Settings()->value("Ondalis/Layout").toByteArray();
    second->GetPane(130)->close();
    Frame()->close();
    EXPECT_EQ(COndalisApp::Settings()->value("Ondalis/Layout").toByteArray(), before);
}

TEST_F(MainFrameTest, AboutBoxNamesTheProgramAndItsMaker)
{
    QString title;
    QString name;
    bool bold = false;
    QTimer::singleShot(0, [&] {
        WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        title = dialog->windowTitle();
        name = dialog->NameLabel()->text();
        bold = dialog->MakerLabel()->font().bold();
        dialog->accept();
    });
    Command(cmd::kAppAbout);
    EXPECT_EQ(title, QStringLiteral("About Ondalis"));
    EXPECT_EQ(name, QStringLiteral("Ondalis Application"));
    EXPECT_TRUE(bold);
}

// Throws from its event handler, as a command or a drawing walk can.
class CThrower : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            ThrowInvalidArg("test list");
        return QObject::event(e);
    }
};

TEST_F(MainFrameTest, ExceptionFromAnEventIsReportedAndTheProgramGoesOn)
{
    CThrower thrower;
    CMessageBoxCatcher boxes;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_TRUE(boxes.Texts().front().contains(QStringLiteral("improper argument"))) << boxes.Texts().front().toStdString();
    // Events still flow, and commands still work.
    bool later = false;
    QTimer::singleShot(0, [&] { later = true; });
    EXPECT_TRUE(WaitUntil([&] { return later; }));
    ASSERT_NE(Open(MakeRecord("after")), nullptr);

    // A command that throws is reported the same way.
    m_pApp->Guard([] { throw std::runtime_error("disk on fire"); });
    ASSERT_TRUE(boxes.WaitForCount(2));
    EXPECT_TRUE(boxes.Texts().at(1).contains(QStringLiteral("disk on fire")));
}

}  // namespace
