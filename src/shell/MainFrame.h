#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class CChildFrame;
class CCommandBars;
class CCustomizeSheet;
class CExpandableMenu;
class CFindChannelDlg;
class CKeyIndicators;
class COndalisApp;
class COndalisDoc;
class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;
struct CCmdUI;

// The main window: the record frames in an MDI area, the menu bar (one set of menus while no record
// is open, another while one is), the "Standard" toolbar, the status bar with its key indicators,
// and the saved state of all of them.
class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    // Version of the saved toolbar and window state; another version is not applied.
    static constexpr int kStateVersion = 1;

    explicit CMainFrame(COndalisApp* app = nullptr);
    ~CMainFrame() override;

    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CCommandBars* CommandBars() const { return m_pBars; }
    QToolBar* ToolBar() const { return m_pToolBar; }
    CKeyIndicators* KeyIndicators() const { return m_pIndicators; }
    QLabel* MessagePane() const { return m_pReady; }
    // Both cursors' samples and times from the trigger and Δt of the active record window.
    QLabel* CursorReadout() const { return m_pCursorReadout; }
    // View > Find Channel...'s box, made the first time it is asked for.
    CFindChannelDlg* FindChannelDialog();
    // Closes the active record window (Ctrl+F4, Ctrl+W), asking to save as its close box does.
    QAction* CloseWindowAction() const { return m_pCloseWindow; }

    CChildFrame* ActiveChild() const;
    QList<CChildFrame*> ChildFrames() const;
    // A frame for the document, maximised, with its view's initial update done.
    CChildFrame* CreateChildFrame(COndalisDoc* document);
    // Brings the document's first frame to the front; false when it has none.
    bool ActivateDocument(COndalisDoc* document);

    // The menus of the menu bar as shown now; true while the open-record menus are up.
    QList<CExpandableMenu*> CurrentMenus() const;
    bool IsRecordMenuShown() const { return m_bRecordMenus; }
    // A menu of the current menu bar by its title without mnemonics ("Window").
    CExpandableMenu* FindMenu(const QString& plainTitle) const;

    void OnCommand(int id);
    void UpdateCommandUI();
    // The customisation dialog on this frame's command bars; OnCustomize runs it modally.
    CCustomizeSheet* CreateCustomizeSheet();
    void OnCustomize();

    // "CommandBars" and "NormalLayout".
    void SaveBarState();
    void LoadBarState();
    bool HasSavedGeometry() const { return m_bSavedGeometry; }

    // "Ondalis - NAME" for the active record's file name, "Ondalis" while none is open.
    QString FrameTitle() const;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void ShowMenus(bool record);
    void RebuildToolbar();
    QMenu* BuiltInMenu(const QString& name) const;
    QList<QAction*> RecentFileEntries(QMenu* parent);
    // "Find Automatically", then every encoding offered; the active record's is checked.
    QList<QAction*> EncodingEntries(QMenu* parent);
    QList<QAction*> WindowListEntries(QMenu* parent);
    bool OnFrameCommand(int id);
    bool OnUpdateFrameCommand(int id, CCmdUI& ui) const;
    void OnWindowNew();
    void ArrangeIcons();
    QWidget* EditTarget(const char* slot) const;
    void RenumberFrames(COndalisDoc* document);
    void OnSubWindowsChanged();
    void UpdateFrameTitle();
    CExpandableMenu* NewMenu(const QString& title);
    void ApplyCloseWindowKeys();
    void CloseActiveWindow();
    void UpdateCursorReadout();
    void FollowActiveView();

    QPointer<COndalisApp> m_pApp;
    QMdiArea* m_pMdiArea = nullptr;
    CCommandBars* m_pBars = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QAction* m_pCloseWindow = nullptr;
    QLabel* m_pReady = nullptr;
    QLabel* m_pCursorReadout = nullptr;
    QPointer<CFindChannelDlg> m_pFindDlg;
    QMetaObject::Connection m_cursorConnection;
    CKeyIndicators* m_pIndicators = nullptr;
    QList<CExpandableMenu*> m_lstMenusIdle;    // no record open
    QList<CExpandableMenu*> m_lstMenusRecord;  // a record open
    bool m_bRecordMenus = false;
    bool m_bClosing = false;
    bool m_bSavedGeometry = false;
    QString m_strTitle;
    bool m_bSettingTitle = false;
    QMetaObject::Connection m_focusConnection;
};
