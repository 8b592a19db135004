// The main frame: menus, hidden commands, toolbar, accelerators, status bar, dropped files, the
// Window menu, the title, the keys that close a record window or move a cursor, the child frame's
// panes with their icons and sizes, the About box and the one place that reports exceptions.
#include "ShellTestSupport.h"

#include "cli/RecordGenerator.h"
#include "platform/InvalidArgException.h"
#include "model/AnalogObj.h"
#include "shell/AboutDlg.h"
#include "shell/ChildFrame.h"
#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/CustomizeSheet.h"
#include "shell/ExpandableMenu.h"
#include "shell/Icons.h"
#include "shell/KeyIndicators.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QHeaderView>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Drives the real main window through commands, keys, mouse clicks and events, and compares what
// it then shows with fixed texts, states and positions. A test typically makes a record file,
// opens it, fetches the active child or view, acts on it and checks the frame, the documents or a
// screenshot. Opening and closing finish in the event loop, so such results are waited for rather
// than read at once. File questions are answered through static hooks and message boxes by a
// catcher, so no dialog holds a test up. Two helpers do the heavier comparing: one turns a menu
// into a flat list of texts, the other looks for an icon's pixels in a grabbed picture.
class MainFrameTest : public CShellTest {};

// A menu as text: items by their text, "-" for a separator, a submenu as "Title>" followed by its
// items and "<".
QStringList Describe(QMenu* menu)
{
    // An expandable menu is rebuilt first, so that the entries read below match the present state
    // of the frame and not that of the last time it was shown. A plain QMenu is read as it stands.
    if (auto* expandable = qobject_cast<CExpandableMenu*>(menu))
        expandable->Rebuild();
    QStringList lines;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            lines.append(QStringLiteral("-"));
        } else if (action->menu() != nullptr) {
            // The submenu's lines go into the same flat list, so one comparison covers nested
            // menus too. The toolbar submenu, for example, becomes "&Toolbars>", "&Toolbar", "-",
            // "&Customize...", "<".
            lines.append(action->text() + QStringLiteral(">"));
            lines.append(Describe(action->menu()));
            lines.append(QStringLiteral("<"));
        } else {
            lines.append(action->text());
        }
    }
    return lines;
}

// True when the icon's 16 x 16 picture shows at one place inside area: each pixel that the picture
// covers well is the picture's colour laid over the background just left of it, within rounding.
bool ShowsIcon(const QImage& image, const QRect& area, const QIcon& icon)
{
    // ARGB32 keeps colour and alpha apart (not premultiplied), which the blending below relies on.
    // The shot is taken as RGB32, since what is on the screen has no transparency left.
    const QImage picture = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage shot = image.convertToFormat(QImage::Format_RGB32);
    // Pixels with an alpha below 96 of 255 are left out: they hardly differ from the background
    // and would say little about whether the icon is there.
    std::vector<QPoint> covered;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) >= 96)
                covered.emplace_back(x, y);
    // With hardly any covered pixels the search would match nearly anywhere, and with none
    // std::all_of is true at the first place tried. Such a picture counts as not shown.
    if (covered.size() < 12)
        return false;
    // Lays one colour channel of top over back by top's alpha, in whole numbers. The channel is
    // the shift within the pixel: 0 blue, 8 green, 16 red. A value of 200 with alpha 128 over 100
    // gives (200 * 128 + 100 * 127) / 255 = 150.
    auto over = [](QRgb top, QRgb back, int channel) {
        const int a = qAlpha(top);
        const int t = (top >> channel) & 0xff;
        const int b = (back >> channel) & 0xff;
        return (t * a + b * (255 - a)) / 255;
    };
    // Clipping to the picture keeps each pixel read below inside it. QRect::bottom() and right()
    // are the last row and column inside, hence the + 1: in an area 20 rows high from 0, a picture
    // of 16 rows is tried at tops 0 to 4.
    const QRect r = area.intersected(shot.rect());
    for (int top = r.top(); top + picture.height() <= r.bottom() + 1; ++top) {
        // The column left of the candidate place is read as background, so the search starts at
        // column 1 at the earliest. That background column may lie just outside the area, but not
        // outside the picture.
        for (int left = std::max(r.left(), 1); left + picture.width() <= r.right() + 1; ++left) {
            const bool all = std::all_of(covered.begin(), covered.end(), [&](const QPoint& p) {
                // The background is taken anew for each row, so a caption with a vertical gradient
                // still matches; a background that changes from left to right under the icon would
                // not. Each channel may be off by 3 levels, as the painter can round differently
                // from the sum above.
                const QRgb back = shot.pixel(left - 1, top + p.y());
                const QRgb seen = shot.pixel(left + p.x(), top + p.y());
                const QRgb want = picture.pixel(p);
                for (int channel : {0, 8, 16})
                    if (std::abs(static_cast<int>((seen >> channel) & 0xff) - over(want, back, channel)) > 3)
                        return false;
                return true;
            });
            if (all)
                return true;
        }
    }
    return false;
}

// The titles keep their ampersands, so comparing them checks the mnemonic letters as well as the
// words.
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
              (QStringList{"&Open...\tCtrl+O", "&Archive...", "-", "P&rint Setup...", "-", "Recent File", "-", "&Close", "E&xit"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("View")),
              (QStringList{"&Toolbars>", "&Toolbar", "-", "&Customize...", "<", "&Status Bar"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("Help")), (QStringList{"&About Ondalis..."}));
    Frame()->UpdateCommandUI();
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFilePrintSetup)->isEnabled()) << "a page can be set up without a record";
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kFileMru)->isEnabled()) << "the empty list's placeholder is grey";
    EXPECT_FALSE(Frame()->CommandBars()->Action(cmd::kFileClose)->isEnabled());
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileOpen)->isEnabled());
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileArchive)->isEnabled()) << "an index is searched without a record";

    ASSERT_NE(Open(MakeRecord("menus")), nullptr);
    EXPECT_TRUE(Frame()->IsRecordMenuShown());
    EXPECT_EQ(MenuBarTitles(Frame()), (QStringList{"&File", "&View", "&Window", "&Help"}));
    const QString recent = QStringLiteral("&1 ") + QDir::toNativeSeparators(Path("menus.cfg"));
    // Print Preview and Print wait behind "Show All Commands".
    EXPECT_EQ(Describe(Frame()->FindMenu("File")),
              (QStringList{"&Open...\tCtrl+O", "&Archive...", "&Close", "Save &Range As...", "Export &Picture...", "Export Sa&mples...",
                           "Fault &Report...", "Reopen with &Encoding>", "Find Automatically", "UTF-8", "CP949", "GB18030", "BIG5", "SHIFT_JIS",
                           "WINDOWS-1251", "KOI8-R", "WINDOWS-1252", "Latin-1", "<", "-", recent, "-", "P&rint Setup...", "-",
                           "E&xit", "Show All Commands"}));
    EXPECT_EQ(Describe(Frame()->FindMenu("View")),
              (QStringList{"Vector View", "Harmonic List(%)", "Harmonic List(Mag)", "Analog Value", "Inform. View",
                           "Close All Viewer", "Power System", "Phase &Sets...", "Add &Calculated Row...", "Summary",
                           "Go to &Inception", "Go to C&learing", "Impedance", "Phasors by Phase Set", "-",
                           "&Find Channel...\tCtrl+F", "Record C&heck...", "-", "&Status Bar", "&Toolbars>", "&Toolbar", "-",
                           "&Customize...", "<"}));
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
    // The entry stays under the pointer that clicked it.
    EXPECT_TRUE(window->actions().contains(expand));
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

// Growing in place keeps what the pointer and the keyboard are on: the File menu with a record open
// holds Print Preview and Print behind the expanding entry, just above Exit.
TEST_F(MainFrameTest, ExpansionMovesNeitherThePointersEntryNorTheKeyboards)
{
    ASSERT_NE(Open(MakeRecord("grow")), nullptr);
    CExpandableMenu* file = Frame()->FindMenu("File");
    QAction* expand = file->ExpandAction();
    QAction* exit = Frame()->CommandBars()->Action(cmd::kAppExit);
    QAction* print = Frame()->CommandBars()->Action(cmd::kFilePrint);
    int exits = 0;
    QObject::connect(exit, &QAction::triggered, file, [&exits] { ++exits; });
    auto entryAt = [&](const QPoint& global) { return file->actionAt(file->mapFromGlobal(global)); };
    auto open = [&](const QPoint& at) {
        file->popup(at);
        return WaitUntil([&] { return file->isVisible() && !file->geometry().isEmpty(); });
    };
    auto closeMenu = [&] {
        file->close();
        return WaitUntil([&] { return !file->isVisible() && !Frame()->CommandBars()->AreMenusExpanded(); });
    };

    // The pointer rests on "Show All Commands": after half a second the menu grows and the entry is still
    // the one under the pointer, not Print.
    ASSERT_TRUE(open(QPoint(40, 60)));
    ASSERT_FALSE(file->actions().contains(print));
    const QPoint onExpand = file->mapToGlobal(file->actionGeometry(expand).center());
    QTest::mouseMove(file, file->mapFromGlobal(onExpand));
    // The menu takes a hover only after the pointer has travelled some way; the entry is hovered as a move would.
    file->setActiveAction(expand);
    ASSERT_TRUE(WaitUntil([&] { return file->actions().contains(print); }, 3000));
    ASSERT_EQ(entryAt(onExpand), expand);
    EXPECT_NE(entryAt(onExpand), print);
    // A click there does nothing more: no dialog, the menu stays open.
    QTest::mouseClick(file, Qt::LeftButton, Qt::NoModifier, file->mapFromGlobal(onExpand));
    EXPECT_TRUE(file->isVisible());
    ASSERT_TRUE(closeMenu());

    // The pointer on Exit when the delay runs out: Exit stays under it (the menu moves up by the two rows).
    ASSERT_TRUE(open(QPoint(40, 200)));
    const QPoint onExit = file->mapToGlobal(file->actionGeometry(exit).center());
    QTest::mouseMove(file, file->mapFromGlobal(onExit));
    ASSERT_EQ(entryAt(onExit), exit);
    EXPECT_TRUE(file->Expand(true));
    EXPECT_TRUE(file->actions().contains(print));
    EXPECT_EQ(entryAt(onExit), exit);
    EXPECT_EQ(file->activeAction(), exit);
    ASSERT_TRUE(closeMenu());

    // No room above for that move at the screen's top: the delayed expansion waits while the pointer
    // stays on Exit, and grows once it has left the menu.
    ASSERT_TRUE(open(QPoint(40, 0)));
    const QPoint onExitTop = file->mapToGlobal(file->actionGeometry(exit).center());
    QTest::mouseMove(file, file->mapFromGlobal(onExitTop));
    EXPECT_FALSE(file->Expand(true));
    EXPECT_FALSE(file->actions().contains(print));
    EXPECT_EQ(entryAt(onExitTop), exit);
    QCursor::setPos(file->geometry().bottomRight() + QPoint(50, 50));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(file, &leave);
    EXPECT_TRUE(WaitUntil([&] { return file->actions().contains(print); }, 3000));
    ASSERT_TRUE(closeMenu());

    // The keyboard: opened on its first entry, the menu grows, then Up goes round to where it would have
    // gone without the growth, "Show All Commands", and Return there ends nothing.
    ASSERT_TRUE(open(QPoint(40, 60)));
    QAction* first = file->actions().front();
    file->setActiveAction(first);
    EXPECT_TRUE(file->Expand(true));
    ASSERT_TRUE(file->actions().contains(print));
    EXPECT_EQ(file->activeAction(), first);
    QTest::keyClick(file, Qt::Key_Up);
    ASSERT_EQ(file->activeAction(), expand) << file->activeAction()->text().toStdString();
    QTest::keyClick(file, Qt::Key_Return);
    EXPECT_TRUE(file->isVisible());
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(closeMenu());
}

TEST_F(MainFrameTest, ToolbarHasTheNineteenButtonsInOrder)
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
    EXPECT_EQ(icons, 19);
    EXPECT_EQ(items.join(' '), QStringLiteral("57601 | 32779 32777 32778 | 32773 32774 | 32783 32784 | 32792 32791 | "
                                              "32798 32799 32800 32796 32797 32801 32802 32803 32804"));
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
    // The order of the keys counts, as lists are compared element by element. Qt treats the first
    // as the action's primary shortcut, so Ctrl+C has to come before Ctrl+Ins.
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
        {cmd::kCursorPrevSample, {QKeySequence("Left")}},
        {cmd::kCursorNextSample, {QKeySequence("Right")}},
        {cmd::kCursorPrevCycle, {QKeySequence("Shift+Left")}},
        {cmd::kCursorNextCycle, {QKeySequence("Shift+Right")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame()->CommandBars()->Action(c.id)->shortcuts(), c.keys) << c.id;

    int asked = 0;
    // The hook stands in for the file dialog, so the key stroke returns without waiting for a
    // user. The count then shows that one key press asks exactly once.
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
    // Which pane gets the focus is left open; the check is that the view loses it. Shift+F6 then
    // has to undo that one step, which shows that the two keys go in opposite directions.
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
    // The indicators sit right of the message pane, in their order (the cursors' readout, empty without a
    // record, is left out here).
    const QList<QLabel*> labels = Frame()->statusBar()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    QList<QLabel*> ordered = labels;
    std::sort(ordered.begin(), ordered.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QStringList names;
    for (QLabel* label : ordered)
        if (label != Frame()->CursorReadout())
            names.append(label->objectName());
    EXPECT_EQ(names, (QStringList{"MessagePane", "CAP", "NUM", "SCRL"}));
    EXPECT_EQ(Frame()->CursorReadout()->text(), QString());
}

TEST_F(MainFrameTest, DroppedFilesOpenEachAsADocument)
{
    const QString a = MakeRecord("dropA");
    const QString b = MakeRecord("dropB");
    // The events point to the mime data without owning it. It has to live until both have been
    // handled, and the test deletes it itself.
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)});
    const QPoint at = Frame()->rect().center();
    // A real drag enters the window before it drops, so both events are sent in that order, and
    // the frame has to accept each of them. They are delivered synchronously, while the records
    // they name load afterwards.
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Frame(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Both conditions are needed: two documents present, and no load still on its way that could
    // change the frame during the checks.
    ASSERT_TRUE(WaitUntil([&] { return m_pApp->Documents().size() == 2 && !m_pApp->IsOpening(); }));
    EXPECT_NE(m_pApp->FindDocument(a), nullptr);
    EXPECT_NE(m_pApp->FindDocument(b), nullptr);
    EXPECT_EQ(Frame()->ChildFrames().size(), 2);
    delete data;

    // Something that is not a file is refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent refuse(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // The event starts out ignored, so only the frame could turn it into an accepted one.
    refuse.ignore();
    QCoreApplication::sendEvent(Frame(), &refuse);
    EXPECT_FALSE(refuse.isAccepted());
}

// Uses two windows on one document, so that numbering, activation and layout can be checked
// between them. The steps build on each other: the last part needs the second window that the
// first command makes.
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
    // The window list is put together when the menu is rebuilt, so this has to come after the
    // second window exists. The entries are found by text, as their actions belong to windows and
    // not to fixed commands.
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
    // subWindowList() gives the order of creation by default, so index 0 stays the first window
    // even though activation moves between them. The list is a copy and remains usable through the
    // steps below.
    const QList<QMdiSubWindow*> subs = Frame()->MdiArea()->subWindowList();
    EXPECT_FALSE(subs[0]->isMaximized());
    EXPECT_NE(subs[0]->geometry(), subs[1]->geometry());
    // Tiled windows may not overlap and cascaded ones must, so the same test on the two rectangles
    // tells the two layouts apart without fixing sizes.
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
    Command(cmd::kWindowCascade);
    EXPECT_TRUE(subs[0]->geometry().intersects(subs[1]->geometry()));

    // Arrange Icons deals with minimised windows, so both are minimised first. They should stand
    // in a row on the bottom edge, from the left: the first at x 0, the second where the first
    // ends.
    subs[0]->showMinimized();
    subs[1]->showMinimized();
    Command(cmd::kWindowArrange);
    // QRect::bottom() is the last row inside: in a viewport 600 high a window on the bottom edge
    // has bottom 599, and 599 + 1 = 600.
    const int bottom = Frame()->MdiArea()->viewport()->height();
    EXPECT_EQ(subs[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[1]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[0]->x(), 0);
    EXPECT_EQ(subs[1]->x(), subs[0]->width());

    // One frame closed: the other keeps the document and loses its number.
    subs[1]->close();
    ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().size() == 1; }));
    // The title is waited for separately, as it may be set anew a little after the window has left
    // the list. If that does not happen in time, the message shows the title that was there.
    EXPECT_TRUE(WaitUntil([&] { return Frame()->ChildFrames()[0]->windowTitle() == QStringLiteral("win.cfg"); }, 2000))
        << Frame()->ChildFrames()[0]->windowTitle().toStdString();
    EXPECT_EQ(m_pApp->Documents().size(), 1);
}

TEST_F(MainFrameTest, ChildFrameHasTheEightPanePlaces)
{
    ASSERT_NE(Open(MakeRecord("panes")), nullptr);
    CChildFrame* child = ActiveChild();
    const std::vector<std::pair<int, QString>> titles = {
        {130, "Analog Value"},
        {131, "Harmonic List(%)"},
        {132, "Vector"},
        {134, "Protection Relay Inform."},
        {136, "Power System"},
        {137, "Summary"},
        {135, "Harmonic List(Magnitute & Phase)"},
        {138, "Impedance"},
    };
    for (const auto& [id, title] : titles) {
        QDockWidget* pane = child->GetPane(id);
        ASSERT_NE(pane, nullptr) << id;
        EXPECT_EQ(pane->windowTitle(), title);
        EXPECT_FALSE(pane->windowIcon().isNull());
        EXPECT_NE(pane->widget(), nullptr);
    }
    EXPECT_EQ(child->GetPane(133), nullptr);
    EXPECT_EQ(child->findChildren<QDockWidget*>().size(), 8);
    auto* analog = child->GetPane(130);
    auto* vector = child->GetPane(132);
    auto* list = child->GetPane(131);
    auto* magnitude = child->GetPane(135);
    auto* header = child->GetPane(134);
    EXPECT_EQ(child->dockWidgetArea(analog), Qt::TopDockWidgetArea);
    auto* power = child->GetPane(136);
    auto* impedance = child->GetPane(138);
    EXPECT_EQ(child->tabifiedDockWidgets(analog), (QList<QDockWidget*>{vector, power, child->GetPane(137), impedance}));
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

TEST_F(MainFrameTest, PaneCaptionsAndTabsShowThePaneIcons)
{
    // Room for every tab, as on the screen the viewer is made for.
    Frame()->resize(1600, 1000);
    ASSERT_TRUE(WaitUntil([&] { return Frame()->size() == QSize(1600, 1000); }));
    ASSERT_NE(Open(MakeRecord("icons")), nullptr);
    CChildFrame* child = ActiveChild();
    for (int id : CChildFrame::kPaneIds) {
        SCOPED_TRACE(id);
        QDockWidget* pane = child->GetPane(id);
        // A pane behind a tab shows its caption once its tab is in front.
        pane->raise();
        ASSERT_TRUE(WaitUntil([&] { return pane->isVisible() && pane->widget()->isVisible(); }));
        const QImage shot = pane->grab().toImage();
        const QRect caption(0, 0, pane->width(), pane->widget()->geometry().top());
        ASSERT_GE(caption.height(), 16);
        EXPECT_TRUE(ShowsIcon(shot, caption, CIcons::Pane(id)));
        EXPECT_FALSE(ShowsIcon(
            shot, caption,
            CIcons::Pane(id == CChildFrame::kPaneHeader ? CChildFrame::kPaneAnalog : CChildFrame::kPaneHeader)))
            << "the caption shows another pane's icon";
    }
    int tabs = 0;
    for (QTabBar* bar : child->findChildren<QTabBar*>()) {
        if (!bar->isVisible())
            continue;
        const QImage shot = bar->grab().toImage();
        for (int i = 0; i < bar->count(); ++i) {
            const QString title = bar->tabText(i);
            SCOPED_TRACE(title.toStdString());
            int id = 0;
            for (int pane : CChildFrame::kPaneIds)
                if (CChildFrame::PaneTitle(pane) == title)
                    id = pane;
            ASSERT_NE(id, 0);
            EXPECT_TRUE(ShowsIcon(shot, bar->tabRect(i), CIcons::Pane(id)));
            // The icon takes no room from the title.
            EXPECT_GE(bar->tabRect(i).width(), bar->fontMetrics().horizontalAdvance(title) + 16);
            ++tabs;
        }
    }
    EXPECT_EQ(tabs, 7);
}

TEST_F(MainFrameTest, PanesOpenInTheirPlacesAndSizes)
{
    struct Case {
        QSize window;
        const char* name;
    };
    // The screen the viewer is made for, and a small one where the waveform keeps half of the frame.
    const Case cases[] = {{QSize(1600, 1000), "large"}, {QSize(800, 600), "small"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame()->resize(c.window);
        ASSERT_TRUE(WaitUntil([&] { return Frame()->size() == c.window; }));
        ASSERT_NE(Open(MakeRecord(c.name)), nullptr);
        CChildFrame* child = ActiveChild();
        QDockWidget* analog = child->GetPane(CChildFrame::kPaneAnalog);
        QDockWidget* magnitude = child->GetPane(CChildFrame::kPaneHarmonicVal);
        QDockWidget* header = child->GetPane(CChildFrame::kPaneHeader);
        const int rowHeight = std::min(200, child->height() / 4);
        EXPECT_NEAR(header->width(), 400, 2);
        EXPECT_NEAR(header->height(), rowHeight, 2);
        EXPECT_EQ(header->geometry().right(), child->width() - 1) << "at the right of the harmonic lists";
        // A row of tabbed panes: the pane in front and the tab bar below it.
        EXPECT_NEAR(header->geometry().bottom() - magnitude->geometry().top() + 1, rowHeight, 2);
        QTabBar* topTabs = nullptr;
        for (QTabBar* bar : child->findChildren<QTabBar*>())
            if (bar->isVisible() && bar->geometry().top() < child->GetActiveView()->geometry().top())
                topTabs = bar;
        ASSERT_NE(topTabs, nullptr);
        if (c.window.height() < 1000) {
            EXPECT_NEAR(topTabs->geometry().bottom() - analog->geometry().top() + 1, rowHeight, 2);
        } else {
            // The value grid shows its heading and ten rows, the vector view its circles whole.
            const QTableWidget* grid = analog->findChild<QTableWidget*>();
            ASSERT_NE(grid, nullptr);
            EXPECT_GE(grid->viewport()->height(), 10 * grid->verticalHeader()->defaultSectionSize());
            EXPECT_GE(topTabs->geometry().top() - analog->geometry().top(), 2 * 150 + 50);
        }
        // The information pane's caption has room for its whole title.
        EXPECT_GE(header->width(), header->fontMetrics().horizontalAdvance(header->windowTitle()) + 16 + 60);
    }
}

// At the window the viewer is made for, a 21-channel record's first layout shows every heading of the
// value grid, a relay model's two extra columns included, and the vector view's diagrams whole.
TEST_F(MainFrameTest, FirstLayoutShowsEveryValueHeadingAndTheWholeDiagrams)
{
    struct Case {
        const char* name;
        int analog;
        bool relay;
        int columns;
    };
    // Eight channels leave the grid without a vertical scroll bar.
    const Case cases[] = {{"plain21", 21, false, 16}, {"relay21", 21, true, 18}, {"plain8", 8, false, 16}};
    Frame()->resize(1600, 1000);
    ASSERT_TRUE(WaitUntil([&] { return Frame()->size() == QSize(1600, 1000); }));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGenerateSettings settings;
        settings.m_nAnalog = c.analog;
        settings.m_nDigital = 2;
        settings.m_dDuration = 0.2;
        settings.m_bRelayLayout = c.relay;
        if (c.relay)
            settings.m_strStation = "M-ARC R7400";
        ASSERT_TRUE(CRecordGenerator(settings).WriteFiles(QFile::encodeName(Path(c.name)).toStdString()));
        ASSERT_NE(Open(Path(c.name) + QStringLiteral(".cfg")), nullptr);
        CChildFrame* child = ActiveChild();
        QDockWidget* analog = child->GetPane(CChildFrame::kPaneAnalog);
        ASSERT_TRUE(WaitUntil([&] { return analog->findChild<QTableWidget*>() != nullptr; }));
        QTableWidget* grid = analog->findChild<QTableWidget*>();
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->columnCount(), c.columns);
        const int last = grid->columnCount() - 1;
        EXPECT_EQ(grid->horizontalScrollBar()->value(), 0);
        EXPECT_LE(grid->columnViewportPosition(last) + grid->columnWidth(last), grid->viewport()->width())
            << "the last heading lies off to the right";
        // The fundamental's column is half as wide again as the RMS column beside it, and the headings
        // take two lines above ten rows.
        EXPECT_NEAR(grid->columnWidth(3), 1.5 * grid->columnWidth(4), 1.5);
        EXPECT_GE(grid->horizontalHeader()->height(), 2 * grid->horizontalHeader()->fontMetrics().height());
        EXPECT_GE(grid->viewport()->height(), 10 * grid->verticalHeader()->defaultSectionSize());
        QDockWidget* vector = child->GetPane(CChildFrame::kPaneVector);
        vector->raise();
        ASSERT_TRUE(WaitUntil([&] { return vector->widget()->findChild<QAbstractScrollArea*>() != nullptr; }));
        auto* diagrams = vector->widget()->findChild<QAbstractScrollArea*>();
        QCoreApplication::processEvents();
        EXPECT_EQ(diagrams->verticalScrollBar()->maximum(), 0) << "the diagrams scroll up and down";
    }
}

TEST_F(MainFrameTest, TitleNamesTheActiveRecordMaximisedOrNot)
{
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis"));
    COndalisDoc* a = Open(MakeRecord("alpha"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - alpha.cfg"));
    // Kept to come back to the first record later, once another one has become active.
    QMdiSubWindow* first = Frame()->MdiArea()->currentSubWindow();
    ASSERT_TRUE(first->isMaximized());
    first->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - alpha.cfg"));
    ASSERT_NE(Open(MakeRecord("beta")), nullptr);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - beta.cfg"));
    Frame()->MdiArea()->setActiveSubWindow(first);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - alpha.cfg"));
    first->showMaximized();
    QCoreApplication::processEvents();
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - alpha.cfg"));
    // A second window of the record: the record's name, without the window's number.
    Command(cmd::kWindowNew);
    EXPECT_EQ(ActiveChild()->windowTitle(), QStringLiteral("alpha.cfg:2"));
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - alpha.cfg"));
    // Save As renames the record, and the title follows.
    const QString renamed = Path("gamma.cfg");
    // The hook answers the Save As question. It holds its own copy of the path, as it is a static
    // member and outlives this function's variables.
    COndalisDoc::s_fnAskSaveAsPath = [renamed](QWidget*, const QString&) { return renamed; };
    Command(cmd::kFileSaveAs);
    EXPECT_EQ(Frame()->windowTitle(), QStringLiteral("Ondalis - gamma.cfg"));
    // The loop runs over a list returned by value, so windows that leave the area while being
    // closed do not disturb it.
    for (QMdiSubWindow* sub : Frame()->MdiArea()->subWindowList())
        sub->close();
    ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().isEmpty(); }));
    EXPECT_TRUE(WaitUntil([&] { return Frame()->windowTitle() == QStringLiteral("Ondalis"); }, 2000))
        << Frame()->windowTitle().toStdString();
}

// Each key is tried with the window maximised and in normal size. A case presses it three times:
// with two windows on the record, with one window on a modified record, and with one on an
// unmodified record.
TEST_F(MainFrameTest, CtrlF4AndCtrlWCloseTheActiveRecordWindow)
{
    QAction* close = Frame()->CloseWindowAction();
    // Whatever the platform's own keys for closing are.
    EXPECT_EQ(close->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+F4"), QKeySequence("Ctrl+W")}));
    struct Case {
        Qt::Key key;
        bool maximised;
        const char* name;
    };
    const Case cases[] = {{Qt::Key_F4, true, "f4max"},
                          {Qt::Key_W, true, "wmax"},
                          {Qt::Key_F4, false, "f4normal"},
                          {Qt::Key_W, false, "wnormal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COndalisDoc* doc = Open(MakeRecord(c.name));
        ASSERT_NE(doc, nullptr);
        // With a second window the first key press can close a window without closing the record,
        // so no question comes up yet.
        Command(cmd::kWindowNew);
        ASSERT_EQ(Frame()->ChildFrames().size(), 2);
        CChildFrame* second = ActiveChild();
        // A record window opens maximised, so only the normal cases change it. The assertion after
        // this makes sure that the case really starts in the state it names.
        if (!c.maximised)
            Frame()->MdiArea()->currentSubWindow()->showNormal();
        ASSERT_EQ(Frame()->MdiArea()->currentSubWindow()->isMaximized(), c.maximised);
        ActiveView()->setFocus();
        // The active window goes; its record stays open in the other one.
        QTest::keyClick(Frame(), c.key, Qt::ControlModifier);
        ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().size() == 1; }, 2000));
        EXPECT_NE(Frame()->ChildFrames().front(), second);
        EXPECT_EQ(m_pApp->Documents().size(), 1);
        // The last window of a modified record asks first; Cancel keeps it.
        doc->SetModifiedFlag();
        {
            // The catcher answers Cancel and lives just for this block, so it has no part in the
            // last key press.
            CMessageBoxCatcher cancel(QMessageBox::Cancel);
            QTest::keyClick(Frame(), c.key, Qt::ControlModifier);
            ASSERT_TRUE(cancel.WaitForCount(1));
        }
        // Gives a close that went through despite Cancel the chance to take effect before the
        // windows are counted.
        QCoreApplication::processEvents();
        EXPECT_EQ(Frame()->ChildFrames().size(), 1);
        // Without a window manager nobody gives the window back its activation after the box.
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        // Without the flag, the last window closes without a question. The record has to be gone
        // too before the next case, which counts on starting with no windows.
        doc->SetModifiedFlag(false);
        QTest::keyClick(Frame(), c.key, Qt::ControlModifier);
        ASSERT_TRUE(WaitUntil([&] { return Frame()->ChildFrames().isEmpty() && m_pApp->Documents().isEmpty(); }, 2000));
    }
    // A key the user gives a command is the command's.
    CCommandBars::KeyMap keys = Frame()->CommandBars()->AllShortcuts();
    keys[cmd::kZoom] = {QKeySequence("Ctrl+W")};
    Frame()->CommandBars()->SetAllShortcuts(keys);
    EXPECT_EQ(close->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+F4")});
}

TEST_F(MainFrameTest, StatusBarShowsThePromptOfAnyHoveredItemAsPlainText)
{
    struct Case {
        bool record;
        const char* menu;
        int id;
        QString prompt;
    };
    // The order matters: the cases without a record come first, as the record opened for the third
    // case stays open to the end.
    const std::vector<Case> cases = {
        // Disabled: its prompt all the same.
        {false, "File", cmd::kFilePrintSetup, "Change the printer and printing options"},
        {false, "File", cmd::kFileClose, "Close the active document"},
        // A doubled ampersand is one.
        {true, "View", cmd::kPaneHarmonicVal, "Harmonic List(Mag & Phase)"},
        {true, "View", cmd::kPaneHeader, "Relay Inform."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        if (c.record && Frame()->ChildFrames().isEmpty()) {
            ASSERT_NE(Open(MakeRecord("prompts")), nullptr);
        }
        Frame()->UpdateCommandUI();
        // The menu is looked up in each round, since opening a record changes the menus in the
        // bar.
        CExpandableMenu* menu = Frame()->FindMenu(c.menu);
        ASSERT_NE(menu, nullptr);
        QAction* action = Frame()->CommandBars()->Action(c.id);
        // The menu is opened by a click on its title, as a user does, so that the mouse move below
        // counts as hovering in an open menu.
        QTest::mouseClick(Frame()->menuBar(), Qt::LeftButton, Qt::NoModifier,
                          Frame()->menuBar()->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(WaitUntil([&] { return menu->isVisible(); }));
        ASSERT_TRUE(menu->actions().contains(action));
        QTest::mouseMove(menu, menu->actionGeometry(action).center());
        EXPECT_TRUE(WaitUntil([&] { return Frame()->statusBar()->currentMessage() == c.prompt; }, 2000))
            << Frame()->statusBar()->currentMessage().toStdString();
        menu->close();
        // A menu that is still up would take the click on the next title, so the next round waits
        // until it has gone.
        ASSERT_TRUE(WaitUntil([&] { return !menu->isVisible(); }));
    }
    QAction* magnitude = Frame()->CommandBars()->Action(cmd::kPaneHarmonicVal);
    // The button has a status tip of its own, with a single ampersand, although the action behind
    // it keeps a different menu text.
    EXPECT_EQ(Frame()->ToolBar()->widgetForAction(magnitude)->statusTip(),
              QStringLiteral("Harmonic List(Mag & Phase)"));
    // The menu keeps its text as it is.
    EXPECT_EQ(magnitude->text(), QStringLiteral("Harmonic List(Mag)"));
}

TEST_F(MainFrameTest, ArrowKeysInTheViewMoveTheCursorThroughItsCommands)
{
    const int ids[] = {cmd::kCursorPrevSample, cmd::kCursorNextSample, cmd::kCursorPrevCycle, cmd::kCursorNextCycle};
    // On no toolbar and in no menu, with a record open or not.
    auto inNoMenu = [&] {
        for (int id : ids) {
            EXPECT_FALSE(Frame()->CommandBars()->ToolbarItems().contains(QString::number(id))) << id;
            for (CExpandableMenu* menu : Frame()->CurrentMenus())
                EXPECT_FALSE(menu->CommandIds().contains(id)) << id;
        }
    };
    inNoMenu();
    EXPECT_EQ(Frame()->CommandBars()->Action(cmd::kCursorNextSample)->statusTip(),
              QStringLiteral("Move the last dragged cursor one sample right"));
    // The keyboard page lists them with their keys, so that the keys can be changed.
    {
        // The pointer owns the sheet and deletes it at the end of the block, before the record is
        // opened and the keys are tried.
        std::unique_ptr<CCustomizeSheet> sheet(Frame()->CreateCustomizeSheet());
        auto* category = sheet->findChild<QComboBox*>(QStringLiteral("KeyCategory"));
        auto* commands = sheet->findChild<QListWidget*>(QStringLiteral("KeyCommands"));
        auto* current = sheet->findChild<QListWidget*>(QStringLiteral("CurrentKeys"));
        ASSERT_TRUE(category && commands && current);
        category->setCurrentIndex(category->findText(CCustomizeSheet::kAllCommands));
        const QList<QListWidgetItem*> found = commands->findItems(QStringLiteral("Cursor Cycle Right"),
                                                                  Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        commands->setCurrentItem(found.front());
        ASSERT_EQ(current->count(), 1);
        // The list shows keys in the platform's own spelling, so the text is read back as a key
        // sequence and compared as such.
        EXPECT_EQ(QKeySequence(current->item(0)->text(), QKeySequence::NativeText), QKeySequence("Shift+Right"));
    }

    COndalisDoc* doc = Open(MakeRecord("cursor", 3, 2));
    ASSERT_NE(doc, nullptr);
    inNoMenu();
    CAnalogObj* a = doc->Record().AnalogChannels().at(0);
    COndalisView* view = ActiveView();
    const int cursor = view->Controller()->GetLastCursor();
    const int perCycle = view->Controller()->SamplesPerCycle();
    // With one sample per cycle, the step by a cycle could not be told from the step by a sample.
    ASSERT_GT(perCycle, 1);
    view->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return view->hasFocus(); }));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int command;
        int samples;
    };
    // A step to the right comes before each step of the same size to the left, so the cursor has
    // room even if it starts near the beginning of the record.
    const Case cases[] = {
        {Qt::Key_Right, Qt::NoModifier, cmd::kCursorNextSample, 1},
        {Qt::Key_Left, Qt::NoModifier, cmd::kCursorPrevSample, -1},
        {Qt::Key_Right, Qt::ShiftModifier, cmd::kCursorNextCycle, perCycle},
        {Qt::Key_Left, Qt::ShiftModifier, cmd::kCursorPrevCycle, -perCycle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The spy shows that the key went through the command, and not past it straight to the
        // view.
        QSignalSpy triggered(Frame()->CommandBars()->Action(c.command), &QAction::triggered);
        const int before = a->GetCursorSample(cursor);
        const int scrolled = view->horizontalScrollBar()->value();
        QTest::keyClick(Frame(), c.key, c.modifiers);
        EXPECT_EQ(triggered.count(), 1);
        const int moved = a->GetCursorSample(cursor) - before;
        // The sign is taken out, so one comparison checks direction and least distance. With 32
        // samples per cycle, Shift+Left moving by -32 gives 32 >= 32, while a move by +32 gives
        // -32 and fails. A larger step in the right direction is accepted.
        EXPECT_GE(moved * (c.samples > 0 ? 1 : -1), std::abs(c.samples)) << moved;
        EXPECT_EQ(view->horizontalScrollBar()->value(), scrolled) << "the key scrolled the view instead";
    }
    // In a pane the arrow keys keep their own use.
    QWidget* pane = ActiveChild()->GetPane(CChildFrame::kPaneHeader)->widget();
    pane->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return pane->hasFocus(); }));
    QSignalSpy triggered(Frame()->CommandBars()->Action(cmd::kCursorNextSample), &QAction::triggered);
    const int before = a->GetCursorSample(cursor);
    QTest::keyClick(Frame(), Qt::Key_Right);
    EXPECT_EQ(triggered.count(), 0);
    EXPECT_EQ(a->GetCursorSample(cursor), before);
}

TEST_F(MainFrameTest, ChildLayoutComesFromTheOndalisSection)
{
    ASSERT_NE(Open(MakeRecord("first")), nullptr);
    CChildFrame* child = ActiveChild();
    child->GetPane(134)->close();
    child->GetPane(132)->close();
    {
        // The settings object goes out of scope here, and QSettings writes its changes out when it
        // is destroyed. The second record then finds the layout in place when its window is made.
        const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
        settings->setValue("Ondalis/Layout", child->SaveLayout());
    }
    ASSERT_NE(Open(MakeRecord("second")), nullptr);
    CChildFrame* second = ActiveChild();
    ASSERT_NE(second, child);
    EXPECT_TRUE(second->GetPane(134)->isHidden());
    EXPECT_TRUE(second->GetPane(132)->isHidden());
    // A pane that was left open shows that the stored layout is applied as it is, and not that
    // panes are simply missing.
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
    // The About command comes back only when its dialog is closed, so the checks are queued
    // beforehand and run inside the dialog's own event loop. The values are copied out, as the
    // dialog may be gone afterwards.
    QTimer::singleShot(0, [&] {
        WaitUntil([] { return QApplication::activeModalWidget() != nullptr; }, 5000);
        auto* dialog = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        // Without the expected dialog the texts stay empty, and the checks below fail with a clear
        // message.
        if (dialog == nullptr)
            return;
        title = dialog->windowTitle();
        name = dialog->NameLabel()->text();
        bold = dialog->MakerLabel()->font().bold();
        // This is what lets the command below return.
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
        // Only the posted user event throws. Other events a QObject receives go to the base class
        // as usual.
        if (e->type() == QEvent::User)
            ThrowInvalidArg("test list");
        return QObject::event(e);
    }
};

TEST_F(MainFrameTest, ExceptionFromAnEventIsReportedAndTheProgramGoesOn)
{
    CThrower thrower;
    CMessageBoxCatcher boxes;
    // postEvent() takes ownership of the event and delivers it from the event loop, here while
    // waiting for the box. The exception so arises in the program's event handling and not in a
    // call made by the test.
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
