/*
 * Builds the program's main window: an area of record windows, two sets of menus, a toolbar, a
 * status bar and the routing that ties them together. A command from a menu, button or key arrives
 * as an id and is offered to the active record window, then to this frame, then to the
 * application; whether an action is enabled and checked is asked along the same path. When record
 * windows open, close or change places, the menus, action states, title and cursor readout are
 * worked out anew from the area's current state. The bars' layout and the window's place are read
 * from the settings at the end of construction and written back on close.
 */
#include "shell/MainFrame.h"

#include "record/TextEncoding.h"
#include "shell/ChildFrame.h"
#include "shell/CmdUI.h"
#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/CustomizeSheet.h"
#include "shell/ExpandableMenu.h"
#include "shell/FindChannelDlg.h"
#include "shell/Icons.h"
#include "shell/KeyIndicators.h"
#include "shell/OndalisApp.h"
#include "shell/OndalisDoc.h"
#include "shell/OndalisView.h"
#include "shell/RecentFileList.h"
#include "shell/ViewPrinter.h"
#include "view/CursorMeasure.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

namespace {

// Windows listed by number; from the tenth on they are reached through "More Windows...". Nine
// keeps the number a single digit, because a mnemonic underlines one character and "&10" would
// claim the same key as "&1".
constexpr int kMaxListedWindows = 9;

// The platform's convention for closing the active record window, and the key most desktops use.
const QList<QKeySequence> kCloseWindowKeys = {QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_W)};

// The local paths among the dragged URLs, in their order. Other URLs are skipped, so a mix of two
// files and a web link gives two paths. An empty list, also for null data, means there is nothing
// to take, and the drag handlers rely on that.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (data == nullptr || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    return files;
}

}  // namespace

// The order of the steps matters. The command bars own the actions the menus are filled with, the
// toolbar looks up menus by name and so needs them built, and the saved layout can be restored
// only once the toolbar exists under its object name.
CMainFrame::CMainFrame(COndalisApp* app) : QMainWindow(nullptr), m_pApp(app)
{
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(QStringLiteral("Ondalis"));
    setWindowIcon(CIcons::Application());
    setAcceptDrops(true);

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    // The signal also comes with a null window when none is active any more, and the last two
    // calls must run then too. A new frame can be activated before CreateChildFrame has run its
    // view's initial update; the test leaves its panes alone until then.
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The frame in front shows its panes at its cursors' samples.
        if (auto* frame = sub != nullptr ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr)
            if (frame->GetActiveView() != nullptr && frame->GetActiveView()->IsInitialUpdateDone())
                frame->RefreshAllPanes();
        OnSubWindowsChanged();
        FollowActiveView();
    });

    // Status bar: the message pane, then the key indicators.
    m_pReady = new QLabel(QStringLiteral("Ready"), statusBar());
    m_pReady->setObjectName(QStringLiteral("MessagePane"));
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(m_pReady, 1);
    m_pIndicators = new CKeyIndicators(statusBar());
    // Beside the indicators, so that a message on the status bar leaves it in view.
    m_pCursorReadout = new QLabel(statusBar());
    m_pCursorReadout->setObjectName(QStringLiteral("CursorReadout"));
    // The index counts the message pane as 0, so 1 puts the readout right after it and left of the
    // indicators already added.
    statusBar()->insertPermanentWidget(1, m_pCursorReadout);

    m_pBars = new CCommandBars(this);
    // An action carries its command id in data(). Menus, toolbar and shortcuts share the one
    // action, so this single connection serves them all.
    for (QAction* action : m_pBars->Actions()) {
        const int id = action->data().toInt();
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    CreateMenus();
    m_pToolBar = new QToolBar(QStringLiteral("Standard"), this);
    m_pToolBar->setObjectName(QStringLiteral("Standard"));
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    // Needs the record menus from CreateMenus, since a toolbar button may open one of them.
    RebuildToolbar();
    m_pCloseWindow = new QAction(QStringLiteral("Close Window"), this);
    m_pCloseWindow->setObjectName(QStringLiteral("CloseWindow"));
    m_pCloseWindow->setShortcutContext(Qt::WindowShortcut);
    // Without this, holding the key down would close one record window after another.
    m_pCloseWindow->setAutoRepeat(false);
    // The action is in no menu or toolbar; its shortcuts work only because it is added to the
    // frame itself.
    addAction(m_pCloseWindow);
    connect(m_pCloseWindow, &QAction::triggered, this, &CMainFrame::CloseActiveWindow);
    // The user may have changed buttons and keys alike. A key just given to a command must be
    // taken from the close action, and one given up goes back to it.
    connect(m_pBars, &CCommandBars::changed, this, [this] {
        RebuildToolbar();
        ApplyCloseWindowKeys();
        UpdateCommandUI();
    });
    connect(m_pBars, &CCommandBars::menuAboutToShow, this, &CMainFrame::UpdateCommandUI);
    // Some commands depend on where the keyboard focus is (the arrow keys move a cursor only from the view).
    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if ((from != nullptr && from->window() == this) || (to != nullptr && to->window() == this))
            UpdateCommandUI();
    });

    // restoreState finds toolbars by object name, so this comes after the toolbar is made and
    // named. It also comes before UpdateCommandUI, which reads the bars' visibility for their
    // check marks.
    LoadBarState();
    ApplyCloseWindowKeys();
    ShowMenus(false);
    UpdateCommandUI();
    UpdateFrameTitle();
}

// Must run again whenever command keys change. Qt fires neither of two actions that share a key in
// the same window, so a key can't be left with both. If a command has Ctrl+W, for example, only
// Ctrl+F4 still closes the window; if both keys are taken, the action is left without one.
void CMainFrame::ApplyCloseWindowKeys()
{
    // A key the user gave to a command stays the command's.
    QList<QKeySequence> keys;
    for (const QKeySequence& key : kCloseWindowKeys)
        if (m_pBars->CommandOfKey(key) == 0)
            keys.append(key);
    m_pCloseWindow->setShortcuts(keys);
}

// Closes the QMdiSubWindow around the frame, which is the frame's parent since setWidget. The
// sub-window asks its widget to close first, so a frame that refuses keeps both open. Does nothing
// without a record window.
void CMainFrame::CloseActiveWindow()
{
    CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
    if (auto* sub = child != nullptr ? qobject_cast<QMdiSubWindow*>(child->parentWidget()) : nullptr)
        sub->close();
}

CMainFrame::~CMainFrame()
{
    // Set before anything else goes: ShowMenus, OnSubWindowsChanged and UpdateCommandUI return at
    // once while it is set.
    m_bClosing = true;
    // The focus moves and the record windows change state while the children go; by then this frame
    // is no longer a main frame and must answer none of them.
    disconnect(m_focusConnection);
    // The base class deletes the children after this body has run. The search takes in all
    // descendants, and cutting their signals to this frame includes the lambdas connected with it
    // as context.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

// The frame is the menu's parent and so owns it. States are refreshed just before the menu shows,
// as they can change without a signal to this frame.
CExpandableMenu* CMainFrame::NewMenu(const QString& title)
{
    auto* menu = new CExpandableMenu(title, m_pBars, this);
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    return menu;
}

// Builds both menu sets once; ShowMenus later swaps them on the menu bar. Entries that depend on
// the moment, such as recent files, encodings and windows, are added as functions that make their
// actions when asked. The rest are the shared actions of the command bars, so one state shows in
// both sets and on the toolbar.
void CMainFrame::CreateMenus()
{
    using namespace cmd;
    auto act = [this](int id) { return m_pBars->Action(id); };
    auto recent = [this](QMenu* parent) { return RecentFileEntries(parent); };
    // Makes a new menu at each call, so that each of the two View menus has a submenu of its own.
    auto toolbars = [&] {
        CExpandableMenu* menu = NewMenu(QStringLiteral("&Toolbars"));
        menu->AddCommand(act(kViewToolbar));
        menu->AddSeparatorEntry();
        menu->AddCommand(act(kCustomize));
        return menu;
    };

    // While no record is open.
    CExpandableMenu* file = NewMenu(QStringLiteral("&File"));
    file->AddCommand(act(kFileOpen));
    file->AddCommand(act(kFileArchive));
    file->AddSeparatorEntry();
    file->AddCommand(act(kFilePrintSetup));
    file->AddSeparatorEntry();
    file->AddDynamic(recent, kFileMru);
    file->AddSeparatorEntry();
    file->AddCommand(act(kFileClose));
    file->AddCommand(act(kAppExit));
    CExpandableMenu* view = NewMenu(QStringLiteral("&View"));
    view->AddSubMenu(toolbars());
    view->AddCommand(act(kViewStatusBar));
    CExpandableMenu* help = NewMenu(QStringLiteral("&Help"));
    help->AddCommand(act(kAppAbout));
    m_lstMenusIdle = {file, view, help};

    // While a record is open.
    file = NewMenu(QStringLiteral("&File"));
    file->AddCommand(act(kFileOpen));
    file->AddCommand(act(kFileArchive));
    file->AddCommand(act(kFileClose));
    file->AddCommand(act(kSaveRangeAs));
    file->AddCommand(act(kExportPicture));
    file->AddCommand(act(kExportSamples));
    file->AddCommand(act(kFaultReport));
    CExpandableMenu* encodings = NewMenu(QStringLiteral("Reopen with &Encoding"));
    encodings->setObjectName(QStringLiteral("ReopenWithEncoding"));
    encodings->AddDynamic([this](QMenu* parent) { return EncodingEntries(parent); });
    file->AddSubMenu(encodings);
    file->AddSeparatorEntry();
    file->AddDynamic(recent, kFileMru);
    file->AddSeparatorEntry();
    file->AddCommand(act(kFilePrintSetup));
    file->AddCommand(act(kFilePrintPreview));
    file->AddCommand(act(kFilePrint));
    file->AddSeparatorEntry();
    file->AddCommand(act(kAppExit));
    view = NewMenu(QStringLiteral("&View"));
    for (int id : {kPaneVector, kPaneHarmonicList, kPaneHarmonicVal, kPaneAnalog, kPaneHeader, kPaneCloseAll})
        view->AddCommand(act(id));
    view->AddCommand(act(kPanePowerSystem));
    view->AddCommand(act(kPhaseSets));
    view->AddCommand(act(kAddCalculatedRow));
    view->AddCommand(act(kPaneSummary));
    view->AddCommand(act(kGoToInception));
    view->AddCommand(act(kGoToClearing));
    view->AddCommand(act(kPaneImpedance));
    view->AddCommand(act(kPhasorsBySet));
    view->AddSeparatorEntry();
    view->AddCommand(act(kFindChannel));
    view->AddCommand(act(kRecordCheck));
    view->AddSeparatorEntry();
    view->AddCommand(act(kViewStatusBar));
    view->AddSubMenu(toolbars());
    CExpandableMenu* window = NewMenu(QStringLiteral("&Window"));
    window->AddCommand(act(kGroupMode));
    window->AddSeparatorEntry();
    window->AddCommand(act(kInstantaneous));
    window->AddCommand(act(kRms));
    window->AddSeparatorEntry();
    CExpandableMenu* zoom = NewMenu(QStringLiteral("&Zoom"));
    zoom->AddCommand(act(kZoom));
    zoom->AddCommand(act(kOptimize));
    window->AddSubMenu(zoom);
    window->AddSeparatorEntry();
    window->AddCommand(act(kSampleAxis));
    window->AddCommand(act(kTimeAxis));
    window->AddSeparatorEntry();
    window->AddCommand(act(kPrimary));
    window->AddCommand(act(kSecondary));
    window->AddSeparatorEntry();
    window->AddDynamic([this](QMenu* parent) { return WindowListEntries(parent); }, kWindowList);
    window->AddSeparatorEntry();
    for (int id : {kWindowNew, kWindowCascade, kWindowTile, kWindowArrange})
        window->AddCommand(act(id));
    help = NewMenu(QStringLiteral("&Help"));
    help->AddCommand(act(kAppAbout));
    // This set also feeds BuiltInMenu and the customize sheet, so a menu added here turns up there
    // under its plain title.
    m_lstMenusRecord = {file, view, window, help};
}

// Puts the record menus or the idle ones on the menu bar. OnSubWindowsChanged calls this often,
// mostly without a change of set.
void CMainFrame::ShowMenus(bool record)
{
    if (m_bClosing)
        return;
    // The same set is left in place instead of being cleared and filled again. The test for an
    // empty bar lets the constructor's first call through, which would otherwise return early if
    // the flag already said idle.
    if (record == m_bRecordMenus && !menuBar()->actions().isEmpty())
        return;
    m_bRecordMenus = record;
    // Takes the entries off the bar but doesn't delete the menus, which the frame owns and which
    // come back at the next switch.
    menuBar()->clear();
    for (CExpandableMenu* menu : record ? m_lstMenusRecord : m_lstMenusIdle) {
        menu->Rebuild();
        menuBar()->addMenu(menu);
    }
}

QList<CExpandableMenu*> CMainFrame::CurrentMenus() const
{
    return m_bRecordMenus ? m_lstMenusRecord : m_lstMenusIdle;
}

// Looks only in the set now on the menu bar, so "Window" gives null while no record is open.
// BuiltInMenu differs in this.
CExpandableMenu* CMainFrame::FindMenu(const QString& plainTitle) const
{
    for (CExpandableMenu* menu : CurrentMenus())
        if (menu->PlainTitle() == plainTitle)
            return menu;
    return nullptr;
}

// Searches the record set whichever set is showing, so a toolbar button for a record menu finds it
// even when no record is open, as during construction.
QMenu* CMainFrame::BuiltInMenu(const QString& name) const
{
    for (CExpandableMenu* menu : m_lstMenusRecord)
        if (menu->PlainTitle() == name)
            return menu;
    return nullptr;
}

void CMainFrame::RebuildToolbar()
{
    m_pBars->PopulateToolbar(m_pToolBar, [this](const QString& name) { return BuiltInMenu(name); });
}

// One new action per recent file, owned by the given menu. With no files, or no application, the
// shared kFileMru action stands in as the single entry, so the place in the menu is never blank.
QList<QAction*> CMainFrame::RecentFileEntries(QMenu* parent)
{
    QList<QAction*> entries;
    if (!m_pApp || m_pApp->RecentFiles().IsEmpty()) {
        entries.append(m_pBars->Action(cmd::kFileMru));
        return entries;
    }
    const CRecentFileList& list = m_pApp->RecentFiles();
    for (int i = 0; i < list.Files().size(); ++i) {
        auto* action = new QAction(list.MenuText(i), parent);
        action->setObjectName(QStringLiteral("RecentFile%1").arg(i + 1));
        action->setStatusTip(CCommandTable::Find(cmd::kFileMru)->StatusText());
        // Copied into the lambda instead of the index, because the list may be reordered between
        // building the menu and the click.
        const QString path = list.Files()[i];
        connect(action, &QAction::triggered, this, [app = m_pApp, path] {
            if (app)
                app->Guard([&] { app->OpenDocumentFile(path); });
        });
        entries.append(action);
    }
    return entries;
}

// The entries for reopening the active record with another encoding. The first finds it
// automatically and can't be checked; of the named ones, the one equal to the record's present
// encoding carries the mark. Without a document the entries are still made, but disabled.
QList<QAction*> CMainFrame::EncodingEntries(QMenu* parent)
{
    QList<QAction*> entries;
    CChildFrame* child = ActiveChild();
    COndalisDoc* document = child != nullptr ? child->GetDocument() : nullptr;
    const std::string used = document != nullptr ? document->Record().TextEncoding() : std::string();
    // Starts with one empty name, not as an empty list. The empty name stands for automatic
    // detection in the loop below and is passed as such to ReopenWithEncoding.
    QStringList names{QString()};
    for (const std::string& name : CTextEncoding::Offered())
        names.append(QString::fromStdString(name));
    for (const QString& name : names) {
        const QString text = name.isEmpty() ? QStringLiteral("Find Automatically")
                                            : QString::fromStdString(CTextEncoding::DisplayName(name.toStdString()));
        auto* action = new QAction(text, parent);
        action->setObjectName(QStringLiteral("Encoding%1").arg(name.isEmpty() ? QStringLiteral("Auto") : name));
        action->setCheckable(!name.isEmpty());
        action->setChecked(!name.isEmpty() && name.toStdString() == used);
        action->setEnabled(document != nullptr);
        // The document may be gone by the time the entry is chosen; the QPointer is null then and
        // the click does nothing.
        connect(action, &QAction::triggered, this, [app = m_pApp, document = QPointer<COndalisDoc>(document), name] {
            if (app && document)
                app->Guard([&] { app->ReopenWithEncoding(document, name); });
        });
        entries.append(action);
    }
    return entries;
}

// Lists up to kMaxListedWindows windows in the order they were created, so that numbers don't jump
// as the user switches between them. The actions belong to the given menu. Ten windows give nine
// numbered entries and "More Windows...".
QList<QAction*> CMainFrame::WindowListEntries(QMenu* parent)
{
    QList<QAction*> entries;
    const QList<QMdiSubWindow*> windows = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow* current = m_pMdiArea->currentSubWindow();
    for (int i = 0; i < windows.size() && i < kMaxListedWindows; ++i) {
        QString title = windows[i]->windowTitle();
        // A single "&" would be taken for a mnemonic: "A&B" must become "A&&B" to show as written.
        // Done on the title alone, before the entry's own "&" is put in front of the number.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The title goes in last, so a "%1" inside it is not replaced.
        auto* action = new QAction(QStringLiteral("&%1 %2").arg(i + 1).arg(title), parent);
        action->setObjectName(QStringLiteral("Window%1").arg(i + 1));
        action->setCheckable(true);
        action->setChecked(windows[i] == current);
        // A window can close while the menu entry still exists; the guarded pointer then makes the
        // click do nothing.
        QPointer<QMdiSubWindow> target = windows[i];
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                m_pMdiArea->setActiveSubWindow(target);
        });
        entries.append(action);
    }
    if (windows.size() > kMaxListedWindows) {
        auto* more = new QAction(QStringLiteral("&More Windows..."), parent);
        connect(more, &QAction::triggered, this, [this] {
            // Fetched when the entry is chosen, as windows may have come or gone since the menu
            // was built.
            const QList<QMdiSubWindow*> all = m_pMdiArea->subWindowList(QMdiArea::CreationOrder);
            QStringList titles;
            for (QMdiSubWindow* w : all)
                titles.append(w->windowTitle());
            bool ok = false;
            const QString chosen = QInputDialog::getItem(this, QStringLiteral("Select Window"), QStringLiteral("Windows:"),
                                                         titles, 0, false, &ok);
            const int index = titles.indexOf(chosen);
            if (ok && index >= 0)
                m_pMdiArea->setActiveSubWindow(all[index]);
        });
        entries.append(more);
    }
    return entries;
}

// The record frame that commands, title and readout refer to; null when there is no window or its
// widget is not a CChildFrame.
CChildFrame* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* sub = m_pMdiArea->currentSubWindow();
    if (sub == nullptr) {
        // The area forgets its current window while the program is inactive; the newest stands in.
        const QList<QMdiSubWindow*> list = m_pMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
        // The activation history runs from the oldest to the latest, so the last one was in front
        // most recently.
        sub = list.isEmpty() ? nullptr : list.back();
    }
    return sub != nullptr ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
}

// The open record frames in creation order, which RenumberFrames relies on for steady numbers.
// Minimised windows count as open, since they are not hidden.
QList<CChildFrame*> CMainFrame::ChildFrames() const
{
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        // A closed frame waits for its deletion; it is no longer one of ours.
        if (sub->isHidden())
            continue;
        if (auto* frame = qobject_cast<CChildFrame*>(sub->widget()))
            frames.append(frame);
    }
    return frames;
}

// Opens a window on a document, which may already have others. The area takes the sub-window and
// the sub-window takes the frame, so closing the window deletes both. The view's initial update
// must wait until the window has its final size and the layout has settled; numbering and menus
// come last, when the frame is in the area's list.
CChildFrame* CMainFrame::CreateChildFrame(COndalisDoc* document)
{
    auto* frame = new CChildFrame(document);
    auto* sub = new QMdiSubWindow;
    sub->setWidget(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setWindowIcon(CIcons::Document());
    // The window's own menu binds the platform's close keys, which would make this frame's ambiguous.
    if (QMenu* system = sub->systemMenu()) {
        // Only the keys this frame uses for closing are removed; other shortcuts of the system
        // menu stay.
        for (QAction* action : system->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            keys.removeIf([](const QKeySequence& key) { return kCloseWindowKeys.contains(key); });
            action->setShortcuts(keys);
        }
    }
    m_pMdiArea->addSubWindow(sub);
    connect(frame->GetActiveView(), &COndalisView::commandStateChanged, this, &CMainFrame::UpdateCommandUI);
    connect(sub, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateFrameTitle);
    // Once a frame has gone from the list (closed, or destroyed), the others are numbered anew.
    auto refresh = [this, doc = QPointer<COndalisDoc>(document)] {
        // Put off to the event loop, because the window may still be in the area's list while the
        // signal is being sent. The document may be gone by then; the menus and title still have
        // to be brought up to date.
        QTimer::singleShot(0, this, [this, doc] {
            if (doc)
                RenumberFrames(doc);
            OnSubWindowsChanged();
        });
    };
    // Both signals can come for the same window. That does no harm, since the numbers and menus
    // are worked out from scratch each time.
    connect(frame, &CChildFrame::frameClosed, this, refresh);
    connect(sub, &QObject::destroyed, this, refresh);
    // Brought down from maximised while another window is in front, the frame keeps the area's size:
    // squeezed, its panes would come back squeezed.
    sub->setGeometry(QRect(QPoint(0, 0), m_pMdiArea->viewport()->size()));
    sub->showMaximized();
    // The panes take their sizes and the view lays its rows out for the size it really has.
    frame->layout()->activate();
    frame->ApplyDefaultPaneSizes();
    // Delivers the waiting layout requests now instead of at the next turn of the event loop, so
    // that OnInitialUpdate finds the real sizes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    frame->GetActiveView()->OnInitialUpdate();
    // Showing the window may already have activated it, and then no new activation signal comes.
    // The two calls below therefore run in any case.
    m_pMdiArea->setActiveSubWindow(sub);
    RenumberFrames(document);
    OnSubWindowsChanged();
    return frame;
}

// Brings the document's oldest window to the front. False means no window shows the document, and
// nothing has changed.
bool CMainFrame::ActivateDocument(COndalisDoc* document)
{
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        auto* frame = qobject_cast<CChildFrame*>(sub->widget());
        if (frame != nullptr && frame->GetDocument() == document) {
            m_pMdiArea->setActiveSubWindow(sub);
            return true;
        }
    }
    return false;
}

// A document's only frame gets 0, meaning no number; several are counted from 1 in creation order.
// When the first of three closes, the former 2 and 3 become 1 and 2; when one more goes, the last
// gets 0.
void CMainFrame::RenumberFrames(COndalisDoc* document)
{
    QList<CChildFrame*> frames;
    for (CChildFrame* frame : ChildFrames())
        if (frame->GetDocument() == document)
            frames.append(frame);
    for (int i = 0; i < frames.size(); ++i)
        frames[i]->SetWindowNumber(frames.size() > 1 ? i + 1 : 0);
}

// Made at the first call and then reused while it exists. Its search function returns whether a
// row was found, and false when no record window is open.
CFindChannelDlg* CMainFrame::FindChannelDialog()
{
    if (!m_pFindDlg)
        m_pFindDlg = new CFindChannelDlg(
            [this](const QString& text) {
                // Always the record window in front, which may have changed since the box opened.
                CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
                COndalisView* view = child != nullptr ? child->GetActiveView() : nullptr;
                return view != nullptr && view->FindRow(text);
            },
            this);
    return m_pFindDlg;
}

void CMainFrame::FollowActiveView()
{
    // At most one view drives the readout. Without dropping the old connection, cursor moves in a
    // window behind would go on updating it, and coming back to a view would connect it twice.
    disconnect(m_cursorConnection);
    CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
    if (COndalisView* view = child != nullptr ? child->GetActiveView() : nullptr)
        m_cursorConnection = connect(view, &COndalisView::cursorsMoved, this, &CMainFrame::UpdateCursorReadout);
    UpdateCursorReadout();
}

// Measures the active view's record afresh. Without a view that is ready the measure is left
// unread, so its status text replaces that of a record no longer in front, and the tooltip goes
// unless the measure is valid.
void CMainFrame::UpdateCursorReadout()
{
    CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
    COndalisView* view = child != nullptr ? child->GetActiveView() : nullptr;
    CCursorMeasure measure;
    if (view != nullptr && view->GetDocument() != nullptr && view->IsInitialUpdateDone())
        measure.Read(view->GetDocument()->Record());
    m_pCursorReadout->setText(QString::fromStdString(measure.StatusText()));
    m_pCursorReadout->setToolTip(measure.m_bValid ? QStringLiteral("Times from the trigger; \u0394t is cursor 2 less cursor 1") : QString());
}

// Brings menus, action states and title in line with the area. Safe to call repeatedly, as it
// looks at the present window list and not at what changed.
void CMainFrame::OnSubWindowsChanged()
{
    if (m_bClosing)
        return;
    ShowMenus(!m_pMdiArea->subWindowList().isEmpty());
    UpdateCommandUI();
    UpdateFrameTitle();
}

QString CMainFrame::FrameTitle() const
{
    CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
    if (child == nullptr || child->GetDocument() == nullptr)
        return QStringLiteral("Ondalis");
    return QStringLiteral("Ondalis - %1").arg(child->GetDocument()->GetTitle());
}

void CMainFrame::UpdateFrameTitle()
{
    // Stored before the title is set, because setWindowTitle calls changeEvent, which compares the
    // two and would put the old title back.
    m_strTitle = FrameTitle();
    if (windowTitle() != m_strTitle)
        setWindowTitle(m_strTitle);
}

// Puts the title back when Qt alters it. Before the first UpdateFrameTitle the stored title is
// empty, and changes pass untouched.
void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // A maximised record frame appends " - [its title]" to this window's title; the title names the
    // active record once, maximised or not.
    if (event->type() == QEvent::WindowTitleChange && !m_bSettingTitle && !m_strTitle.isEmpty() &&
        windowTitle() != m_strTitle) {
        // Setting the title sends this same event again; the flag stops the inner call from
        // setting it once more.
        const QScopedValueRollback<bool> guard(m_bSettingTitle, true);
        setWindowTitle(m_strTitle);
    }
}

// Offers the command to the active record frame, then to this frame, then to the application, and
// stops at the first that returns true. With an application, the whole route runs inside its
// Guard. The states are refreshed afterwards because a command may change what others allow.
void CMainFrame::OnCommand(int id)
{
    auto route = [this, id] {
        if (CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild())
            if (child->OnCmdMsg(id))
                return;
        if (OnFrameCommand(id))
            return;
        if (m_pApp)
            m_pApp->OnCmdMsg(id);
    };
    if (m_pApp)
        m_pApp->Guard(route);
    else
        route();
    UpdateCommandUI();
}

// Asks for the state of the actions in the same order OnCommand routes them, so the one that
// answers is the one that would act. Each action starts with a fresh CCmdUI.
void CMainFrame::UpdateCommandUI()
{
    if (m_bClosing)
        return;
    CChildFrame* child = m_pMdiArea->subWindowList().isEmpty() ? nullptr : ActiveChild();
    for (QAction* action : m_pBars->Actions()) {
        const int id = action->data().toInt();
        CCmdUI ui;
        if (!(child != nullptr && child->OnUpdateCmdUI(id, ui)) && !OnUpdateFrameCommand(id, ui) && m_pApp)
            m_pApp->OnUpdateCmdUI(id, ui);
        // A command nobody answers for is disabled, whatever its state was before.
        action->setEnabled(ui.m_bHandled && ui.m_bEnabled);
        // Checkable is only ever switched on here. When a toggle's owner is gone, as after the
        // last record closes, the action stays checkable and loses its mark.
        if (ui.m_bCheckable)
            action->setCheckable(true);
        if (action->isCheckable())
            action->setChecked(ui.m_bHandled && ui.m_bChecked);
    }
}

// The focused widget of this window if it has the named slot, otherwise null. Asking the
// meta-object lets any widget with a copy() slot take part without its class being known here. The
// slot is given as a full signature, such as "copy()".
QWidget* CMainFrame::EditTarget(const char* slot) const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || focus->window() != this)
        return nullptr;
    return focus->metaObject()->indexOfSlot(slot) >= 0 ? focus : nullptr;
}

// Carries out the commands that belong to the window itself. True means the command was handled,
// even if there was nothing to do, and ends the routing; false passes it on to the application.
// The ids here must match those in OnUpdateFrameCommand, or an action is disabled or answered for
// by another.
bool CMainFrame::OnFrameCommand(int id)
{
    using namespace cmd;
    switch (id) {
    case kViewToolbar:
        // isHidden tells whether the bar itself was hidden, whereas isVisible is also false when
        // only the frame is not showing. A hidden bar gives true and is shown.
        m_pToolBar->setVisible(m_pToolBar->isHidden());
        return true;
    case kViewStatusBar:
        statusBar()->setVisible(statusBar()->isHidden());
        return true;
    case kFilePrintSetup:
        CViewPrinter::PrintSetup(this);
        return true;
    case kFindChannel:
        if (CFindChannelDlg* dialog = FindChannelDialog()) {
            dialog->show();
            dialog->raise();
            dialog->activateWindow();
            dialog->TextEdit()->selectAll();
            dialog->TextEdit()->setFocus();
        }
        return true;
    case kCustomize:
        OnCustomize();
        return true;
    case kWindowNew:
        OnWindowNew();
        return true;
    case kWindowCascade:
        m_pMdiArea->cascadeSubWindows();
        return true;
    case kWindowTile:
        m_pMdiArea->tileSubWindows();
        return true;
    case kWindowArrange:
        ArrangeIcons();
        return true;
    case kWindowList: {
        // On a toolbar button the list comes up where the pointer is.
        QMenu menu(this);
        // The actions belong to the local menu and go with it once exec has returned.
        const QList<QAction*> entries = WindowListEntries(&menu);
        if (entries.isEmpty())
            return true;
        menu.addActions(entries);
        menu.exec(QCursor::pos());
        return true;
    }
    case kEditCopy:
    case kEditCut:
    case kEditPaste:
    case kEditUndo: {
        const char* slot = id == kEditCopy ? "copy()" : id == kEditCut ? "cut()" : id == kEditPaste ? "paste()" : "undo()";
        // The look-up needs the signature but invokeMethod the bare name, so the last two
        // characters are cut: "copy()" becomes "copy".
        if (QWidget* target = EditTarget(slot))
            QMetaObject::invokeMethod(target, QByteArray(slot).chopped(2).constData());
        return true;
    }
    default:
        return false;
    }
}

// The counterpart of OnFrameCommand for states. True means this frame answers for the command,
// also when it leaves it disabled; false lets the application answer.
bool CMainFrame::OnUpdateFrameCommand(int id, CCmdUI& ui) const
{
    using namespace cmd;
    const bool children = !m_pMdiArea->subWindowList().isEmpty();
    switch (id) {
    case kViewToolbar:
        ui.SetCheck(!m_pToolBar->isHidden());
        return true;
    case kFindChannel:
        ui.Enable(children);
        return true;
    case kViewStatusBar:
        ui.SetCheck(!statusBar()->isHidden());
        return true;
    case kFilePrintSetup:
    case kCustomize:
        ui.Enable();
        return true;
    case kWindowNew:
    case kWindowCascade:
    case kWindowTile:
    case kWindowArrange:
    case kWindowList:
        ui.Enable(children);
        return true;
    case kEditCopy:
        ui.Enable(EditTarget("copy()") != nullptr);
        return true;
    case kEditCut:
        ui.Enable(EditTarget("cut()") != nullptr);
        return true;
    case kEditPaste:
        ui.Enable(EditTarget("paste()") != nullptr);
        return true;
    case kEditUndo:
        ui.Enable(EditTarget("undo()") != nullptr);
        return true;
    default:
        return false;
    }
}

// Opens another window on the active record's document, not a second copy of the record. From then
// on, both windows carry numbers.
void CMainFrame::OnWindowNew()
{
    CChildFrame* child = ActiveChild();
    if (child != nullptr && child->GetDocument() != nullptr)
        CreateChildFrame(child->GetDocument());
}

// Lines the minimised windows up along the bottom edge from the left, in creation order. In an
// area 600 high, icons of 160 by 30 land at (0, 570), (160, 570) and so on.
void CMainFrame::ArrangeIcons()
{
    int x = 0;
    const int bottom = m_pMdiArea->viewport()->height();
    for (QMdiSubWindow* sub : m_pMdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (!sub->isMinimized())
            continue;
        sub->move(x, bottom - sub->height());
        x += sub->width();
    }
}

// Offers the record menus as command categories, even while the idle set is showing. The menu
// names are the plain titles that BuiltInMenu compares with, so a menu the user puts on the
// toolbar can be found again.
CCustomizeSheet* CMainFrame::CreateCustomizeSheet()
{
    QList<CCustomizeSheet::CCategory> categories;
    for (CExpandableMenu* menu : m_lstMenusRecord)
        categories.append({menu->PlainTitle(), menu->CommandIds()});
    QStringList menus;
    for (CExpandableMenu* menu : m_lstMenusRecord)
        menus.append(menu->PlainTitle());
    return new CCustomizeSheet(*m_pBars, categories, menus, this);
}

void CMainFrame::OnCustomize()
{
    CCustomizeSheet* sheet = CreateCustomizeSheet();
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Saved at once as well as on close, so that a crash loses nothing the user set up.
    connect(sheet, &QDialog::accepted, this, &CMainFrame::SaveBarState);
    // With WA_DeleteOnClose set, the sheet is deleted by the time exec returns; the pointer must
    // not be used after this.
    sheet->exec();
}

void CMainFrame::SaveBarState()
{
    const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
    m_pBars->Save(*settings);
    // Written with kStateVersion; restoreState refuses a layout of another version, so the number
    // ties this line to LoadBarState.
    settings->setValue(QStringLiteral("CommandBars/Layout"), saveState(kStateVersion));
    settings->setValue(QStringLiteral("CommandBars/StatusBar"), !statusBar()->isHidden());
    // The place of the window when it is not maximised; it always starts maximised.
    settings->setValue(QStringLiteral("NormalLayout/Geometry"), normalGeometry());
    settings->sync();
}

// Reads what SaveBarState wrote, under the same keys. On a first start there is no layout, the
// status bar is shown by default and the geometry is an empty rectangle, so the window keeps its
// default place.
void CMainFrame::LoadBarState()
{
    const std::unique_ptr<QSettings> settings = COndalisApp::Settings();
    m_pBars->Load(*settings);
    const QByteArray layout = settings->value(QStringLiteral("CommandBars/Layout")).toByteArray();
    if (!layout.isEmpty())
        restoreState(layout, kStateVersion);
    // saveState covers toolbars and dock widgets but not the status bar, which therefore has a key
    // of its own.
    statusBar()->setVisible(settings->value(QStringLiteral("CommandBars/StatusBar"), true).toBool());
    const QRect geometry = settings->value(QStringLiteral("NormalLayout/Geometry")).toRect();
    // A place on a screen that has gone since is not used.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(geometry);
    // Some overlap with one screen is enough. A window saved at x = 2000 on a second screen is
    // dropped once only a screen from 0 to 1919 is left. An empty rectangle, as when nothing was
    // saved, fails the validity test.
    m_bSavedGeometry = geometry.isValid() && onScreen;
    if (m_bSavedGeometry)
        setGeometry(geometry);
}

// The bars are saved first, so their state is kept even if the user then decides to stay.
// SaveAllModified can still refuse the close, so nothing is cancelled or closed before it agrees.
// The frames are then closed without a second question, from a list of their own that closing
// doesn't disturb.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    SaveBarState();
    if (m_pApp && !m_pApp->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (m_pApp)
        m_pApp->CancelOpening();
    for (CChildFrame* frame : ChildFrames())
        frame->CloseWithoutAsking();
    event->accept();
}

// Without local files the drag is not accepted here, so no drop will follow.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Applies the same test as on entry, so the answer stays the same while the pointer moves.
void CMainFrame::dragMoveEvent(QDragMoveEvent* event)
{
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

// Opens the dropped files one by one in the order of the drag. The frame is activated first, as
// the program the files were dragged from usually still has the focus.
void CMainFrame::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    if (files.isEmpty())
        return;
    event->acceptProposedAction();
    activateWindow();
    for (const QString& file : files)
        if (m_pApp)
            m_pApp->OpenDocumentFile(file);
}
