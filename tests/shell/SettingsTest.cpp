// What survives a restart: the recent files, the command bars (toolbar place and buttons, keys,
// options) and the main window's layout; and the customisation dialog that changes them.
#include "ShellTestSupport.h"

#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/CustomizeSheet.h"
#include "shell/ExpandableMenu.h"
#include "shell/MainFrame.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// Tests that change the shell's state through its own window, menus and customisation dialog, then
// check the result in the running application and, where it has to last, again after a restart.
// Dialog edits are made on a sheet from the main window, applied by clicking its OK button, after
// which the test deletes the sheet and looks at the window's command bars. The two helpers turn
// the toolbar and the File menu into string lists, so that contents and order can be compared
// directly. Widgets and actions are looked up again after each restart, because the earlier
// pointers belong to the previous run.
class SettingsTest : public CShellTest {
protected:
    QStringList ToolbarIds() const
    {
        // Ids are kept as decimal strings to match QString::number of a command id. An action
        // without valid data is skipped, since toInt would turn it into a misleading "0".
        QStringList ids;
        for (QAction* action : Frame()->ToolBar()->actions())
            if (!action->isSeparator() && action->data().isValid())
                ids.append(QString::number(action->data().toInt()));
        return ids;
    }
    QStringList RecentEntries() const
    {
        // The menu is rebuilt before it is read, so the entries reflect the recent list as it is
        // now; their order is the menu's order.
        CExpandableMenu* file = Frame()->FindMenu("File");
        file->Rebuild();
        QStringList texts;
        for (QAction* action : file->actions())
            if (action->objectName().startsWith(QStringLiteral("RecentFile")))
                texts.append(action->text());
        return texts;
    }
};

// Goes through the life of a recent entry: pushed out by newer files, restored by a restart, moved
// up when chosen, and dropped when its file is missing.
TEST_F(SettingsTest, RecentFilesKeepTheFourNewestAndComeBackAfterARestart)
{
    QStringList files;
    for (const char* name : {"r1", "r2", "r3", "r4", "r5"}) {
        files.append(MakeRecord(name));
        ASSERT_NE(Open(files.back()), nullptr);
    }
    // Five files are opened for four places: r5, r4, r3, r2 remain, newest first, and r1 has
    // fallen out.
    const QStringList newest = {files[4], files[3], files[2], files[1]};
    EXPECT_EQ(m_pApp->RecentFiles().Files(), newest);

    Restart();
    EXPECT_EQ(m_pApp->RecentFiles().Files(), newest);
    const QStringList entries = RecentEntries();
    ASSERT_EQ(entries.size(), 4);
    // The first arg fills %1 with the position counted from 1, the second fills %2 with the path
    // in the platform's separators. The ampersand makes the digit the entry's access key.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(entries[i], QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(newest[i])));
    // They are kept under the names of the usual profile section.
    EXPECT_EQ(COndalisApp::Settings()->value("Recent File List/File1").toString(), files[4]);

    // An entry opens its record and moves to the top.
    CExpandableMenu* file = Frame()->FindMenu("File");
    file->Rebuild();
    // Entry 3 of r5, r4, r3, r2 is r3, which is files[2]. Choosing it should give r3, r5, r4, r2.
    QAction* third = file->findChild<QAction*>(QStringLiteral("RecentFile3"));
    ASSERT_NE(third, nullptr);
    third->trigger();
    ASSERT_TRUE(WaitUntil([&] { return m_pApp->FindDocument(files[2]) != nullptr; }));
    EXPECT_EQ(m_pApp->RecentFiles().Files().front(), files[2]);

    // A record that has gone is reported and leaves the list.
    ASSERT_TRUE(QFile::remove(files[1]));
    // The catcher has to exist before the entry is triggered, because the report comes up as a
    // message box.
    CMessageBoxCatcher boxes;
    file->Rebuild();
    QAction* gone = nullptr;
    // The entry is found by its file name rather than its number, so the search does not depend on
    // the reordering above.
    for (QAction* action : file->actions())
        if (action->text().endsWith(QStringLiteral("r2.cfg")))
            gone = action;
    ASSERT_NE(gone, nullptr);
    gone->trigger();
    ASSERT_TRUE(boxes.WaitForCount(1));
    EXPECT_FALSE(m_pApp->RecentFiles().Files().contains(files[1]));
}

// Changes the layout, keys, toolbar and options in one session, checks them live, then in the
// settings file, then in a new run.
TEST_F(SettingsTest, CommandBarsAndLayoutSurviveARestart)
{
    // The size the window comes back to when it is no longer maximised.
    Frame()->showNormal();
    Frame()->setGeometry(120, 90, 900, 700);
    // The window system may apply the new geometry later, so the size is awaited before anything
    // else relies on it.
    ASSERT_TRUE(WaitUntil([&] { return Frame()->size() == QSize(900, 700); }));
    // For a toolbar the window already has, addToolBar moves it to the given area instead of
    // adding a second one.
    Frame()->addToolBar(Qt::LeftToolBarArea, Frame()->ToolBar());
    Command(cmd::kViewStatusBar);
    // isHidden tells whether the bar itself was hidden, whatever the visibility of its parent
    // window.
    EXPECT_TRUE(Frame()->statusBar()->isHidden());

    CCustomizeSheet* sheet = Frame()->CreateCustomizeSheet();
    sheet->AssignKey(cmd::kZoom, QKeySequence("Ctrl+Alt+Z"));
    // A key taken from another command leaves that one without it.
    sheet->AssignKey(cmd::kRms, QKeySequence("Ctrl+O"));
    // The position is searched for in the edited list and must be found, since it is then passed
    // on as the row to remove.
    const int closeAll = sheet->EditedToolbar().indexOf(QString::number(cmd::kPaneCloseAll));
    ASSERT_GE(closeAll, 0);
    sheet->RemoveToolbarItem(closeAll);
    sheet->AddToolbarItem(CCommandBars::kMenuPrefix + QStringLiteral("Window"));
    // The options are copied, changed and set as a whole, so the fields not named here keep their
    // values.
    CCommandBarOptions options = sheet->EditedOptions();
    options.m_bLargeIcons = true;
    options.m_bAlwaysShowFullMenus = true;
    sheet->SetOptions(options);
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    delete sheet;

    // Comparing the whole list shows that the command has this key and no other.
    EXPECT_EQ(Frame()->CommandBars()->Action(cmd::kZoom)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Alt+Z")});
    EXPECT_EQ(Frame()->CommandBars()->Action(cmd::kRms)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileOpen)->shortcuts().isEmpty());
    // The menu no longer names a key that does not open.
    EXPECT_EQ(Frame()->CommandBars()->Action(cmd::kFileOpen)->text(), QStringLiteral("&Open..."));
    EXPECT_FALSE(ToolbarIds().contains(QString::number(cmd::kPaneCloseAll)));

    Frame()->close();
    // Under the company key and the application name, in the sections of the command bars and the layout.
    const QString file = m_settingsDir.filePath(QStringLiteral("Halvorn Vuduvode Inc/Ondalis.conf"));
    // The file is checked after the window closes but before ExitInstance, so closing alone must
    // have put both groups on disk.
    ASSERT_TRUE(QFile::exists(file));
    QSettings stored(file, QSettings::IniFormat);
    EXPECT_TRUE(stored.childGroups().contains(QStringLiteral("CommandBars")));
    EXPECT_TRUE(stored.childGroups().contains(QStringLiteral("NormalLayout")));

    m_pApp->ExitInstance();
    Start();
    EXPECT_EQ(Frame()->toolBarArea(Frame()->ToolBar()), Qt::LeftToolBarArea);
    EXPECT_TRUE(Frame()->statusBar()->isHidden());
    EXPECT_TRUE(Frame()->isMaximized()) << "the program always starts maximised";
    // normalGeometry gives the size for the unmaximised state; size() would give that of the
    // maximised window.
    EXPECT_EQ(Frame()->normalGeometry().size(), QSize(900, 700));
    EXPECT_EQ(Frame()->CommandBars()->Action(cmd::kZoom)->shortcuts(), QList<QKeySequence>{QKeySequence("Ctrl+Alt+Z")});
    EXPECT_TRUE(Frame()->CommandBars()->Action(cmd::kFileOpen)->shortcuts().isEmpty());
    EXPECT_FALSE(ToolbarIds().contains(QString::number(cmd::kPaneCloseAll)));
    EXPECT_TRUE(ToolbarIds().contains(QString::number(cmd::kFileOpen)));
    // This finds just the first tool button of the toolbar. The loop below looks for the one that
    // has a menu and the text Window.
    auto* windowButton = Frame()->ToolBar()->findChild<QToolButton*>();
    bool menuButton = false;
    for (QToolButton* button : Frame()->ToolBar()->findChildren<QToolButton*>())
        menuButton = menuButton || (button->menu() != nullptr && button->text() == QStringLiteral("Window"));
    EXPECT_NE(windowButton, nullptr);
    EXPECT_TRUE(menuButton);
    EXPECT_EQ(Frame()->ToolBar()->iconSize(), QSize(32, 32));
    EXPECT_TRUE(Frame()->CommandBars()->Options().m_bAlwaysShowFullMenus);
}

// Builds a menu in the dialog by row numbers, so each step depends on the rows left by the one
// before.
TEST_F(SettingsTest, NewMenuCategoryPutsMenusOfTheUsersOwnOnTheToolbar)
{
    CCustomizeSheet* sheet = Frame()->CreateCustomizeSheet();
    auto* categories = sheet->findChild<QListWidget*>(QStringLiteral("Categories"));
    auto* commands = sheet->findChild<QListWidget*>(QStringLiteral("Commands"));
    auto* toolbar = sheet->findChild<QListWidget*>(QStringLiteral("ToolbarItems"));
    ASSERT_TRUE(categories && commands && toolbar);
    QStringList names;
    for (int i = 0; i < categories->count(); ++i)
        names.append(categories->item(i)->text());
    EXPECT_EQ(names, (QStringList{"File", "View", "Window", "Help", "All Commands", "Built-in Menus", "New Menu"}));
    categories->setCurrentRow(static_cast<int>(names.indexOf(QStringLiteral("New Menu"))));
    ASSERT_EQ(commands->count(), 1);
    EXPECT_EQ(commands->item(0)->text(), QStringLiteral("New Menu"));
    // The text is for display; the string under UserRole is what AddToolbarItem takes.
    const QString newMenu = commands->item(0)->data(Qt::UserRole).toString();

    // Twice at the end of the toolbar: two menus, each with a name of its own.
    sheet->AddToolbarItem(newMenu);
    sheet->AddToolbarItem(newMenu);
    // The two menus are the last two rows, so the first is at count - 2 and the second just below
    // it.
    const int menuRow = toolbar->count() - 2;
    EXPECT_EQ(toolbar->item(menuRow)->text(), QStringLiteral("New Menu (new menu)"));
    EXPECT_EQ(toolbar->item(menuRow + 1)->text(), QStringLiteral("New Menu 2 (new menu)"));
    // What goes in just below a menu or one of its commands goes into the menu, in order.
    sheet->AddToolbarItem(QString::number(cmd::kFileOpen), menuRow + 1);
    // From menuRow the rows become: menu, Open, Zoom, second menu. The separator at +2 pushes Zoom
    // to +3, and moving Zoom up by one gives Open, Zoom, separator.
    sheet->AddToolbarItem(QString::number(cmd::kZoom), menuRow + 2);
    sheet->AddToolbarItem(CCommandBars::kSeparator, menuRow + 2);
    sheet->MoveToolbarItem(menuRow + 3, -1);
    // Adding a command the menu holds moves it instead.
    sheet->AddToolbarItem(QString::number(cmd::kFileOpen), menuRow + 1);
    // Rows are trimmed so that any indentation of a menu's commands does not affect the
    // comparison.
    QStringList rows;
    for (int i = menuRow; i < toolbar->count(); ++i)
        rows.append(toolbar->item(i)->text().trimmed());
    EXPECT_EQ(rows, (QStringList{"New Menu (new menu)", "Open...", "Zoom", "----- Separator -----",
                                 "New Menu 2 (new menu)"}));
    // Row +2 is Zoom, a command inside the first menu: renaming from there renames the menu that
    // holds it. Row +4 is the second menu, which is then removed.
    sheet->RenameToolbarMenu(menuRow + 2, QStringLiteral("Mine"));
    sheet->RemoveToolbarItem(menuRow + 4);
    // With no row chosen a command goes to the toolbar itself, after the menu.
    sheet->AddToolbarItem(QString::number(cmd::kWindowTile));
    EXPECT_EQ(toolbar->item(toolbar->count() - 1)->text(), QStringLiteral("Tile"));
    EXPECT_EQ(toolbar->item(menuRow)->text(), QStringLiteral("Mine (new menu)"));
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    delete sheet;

    // On the toolbar, after a restart as well: a button with the menu, and its commands work.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        QToolButton* button = nullptr;
        for (QToolButton* b : Frame()->ToolBar()->findChildren<QToolButton*>())
            if (b->text() == QStringLiteral("Mine") && b->menu() != nullptr)
                button = b;
        ASSERT_NE(button, nullptr);
        const QList<QAction*> entries = button->menu()->actions();
        ASSERT_EQ(entries.size(), 3);
        // The pointers are compared, so the menu must hold the command bars' own action and not a
        // copy with the same text.
        EXPECT_EQ(entries[0], Frame()->CommandBars()->Action(cmd::kFileOpen));
        EXPECT_EQ(entries[1], Frame()->CommandBars()->Action(cmd::kZoom));
        EXPECT_TRUE(entries[2]->isSeparator());
        EXPECT_EQ(ToolbarIds().back(), QString::number(cmd::kWindowTile));
        int asked = 0;
        // Takes the place of asking the user for a path, so the trigger does not wait for input.
        // The count starts at zero in each pass, so 1 means the command ran once.
        COndalisApp::s_fnAskOpenPath = [&](QWidget*) {
            ++asked;
            return QString();
        };
        entries[0]->trigger();
        EXPECT_EQ(asked, 1);
        if (pass == 0)
            Restart();
    }
}

TEST_F(SettingsTest, NoSavedStateGivesTheDefaults)
{
    EXPECT_EQ(Frame()->toolBarArea(Frame()->ToolBar()), Qt::TopToolBarArea);
    EXPECT_FALSE(Frame()->statusBar()->isHidden());
    EXPECT_EQ(Frame()->CommandBars()->ToolbarItems(), CCommandBars::DefaultToolbarItems());
    EXPECT_EQ(Frame()->CommandBars()->Options(), CCommandBarOptions{});
    // The comparison above would also pass if the struct's own default changed; this line fixes
    // the flag's default as false.
    EXPECT_FALSE(Frame()->CommandBars()->Options().m_bAlwaysShowFullMenus);
    EXPECT_TRUE(Frame()->isMaximized());
}

// Assigns a key through the dialog's widgets, as a user would, then presses it in the main window.
// A record is opened first because zoom mode is read from the active view.
TEST_F(SettingsTest, KeyAssignedInTheDialogStartsItsCommand)
{
    ASSERT_NE(Open(MakeRecord("keys")), nullptr);
    CCustomizeSheet* sheet = Frame()->CreateCustomizeSheet();
    sheet->show();
    sheet->Tabs()->setCurrentIndex(1);
    auto* category = sheet->findChild<QComboBox*>(QStringLiteral("KeyCategory"));
    auto* commands = sheet->findChild<QListWidget*>(QStringLiteral("KeyCommands"));
    auto* newKey = sheet->findChild<QKeySequenceEdit*>(QStringLiteral("NewKey"));
    auto* assign = sheet->findChild<QPushButton*>(QStringLiteral("AssignButton"));
    ASSERT_TRUE(category && commands && newKey && assign);
    // Choosing the category comes before the search, as the command is looked up in the list shown
    // for it. The exact match keeps out longer names that contain Zoom.
    category->setCurrentIndex(category->findText(QStringLiteral("Window")));
    const QList<QListWidgetItem*> zoom = commands->findItems(QStringLiteral("Zoom"), Qt::MatchExactly);
    ASSERT_EQ(zoom.size(), 1);
    commands->setCurrentItem(zoom.front());
    newKey->setFocus();
    QTest::keyClick(newKey, Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    // Assign is clicked only once the editor holds a sequence, so that it has a key to assign.
    ASSERT_TRUE(WaitUntil([&] { return !newKey->keySequence().isEmpty(); }));
    assign->click();
    auto* current = sheet->findChild<QListWidget*>(QStringLiteral("CurrentKeys"));
    ASSERT_EQ(current->count(), 1);
    sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    delete sheet;

    // Zoom mode must be off beforehand, otherwise the check after the key press would prove
    // nothing.
    EXPECT_FALSE(ActiveView()->IsZoomMode());
    ActiveView()->setFocus();
    QTest::keyClick(Frame(), Qt::Key_M, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(ActiveView()->IsZoomMode());
}

}  // namespace
