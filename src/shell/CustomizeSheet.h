#pragma once

#include "shell/CommandBars.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QKeySequenceEdit;
class QLabel;
class QListWidget;
class QPushButton;
class QTabWidget;

// The customisation dialog: the toolbar's buttons, the keyboard shortcuts and the options. It works
// on a copy; OK hands the copy to the command bars, Cancel drops it.
class CCustomizeSheet : public QDialog {
    Q_OBJECT
public:
    struct CCategory {
        QString m_strName;
        QList<int> m_lstIds;
    };

    // categories: the menus of the open-record menu bar with their commands; "All Commands", the
    // built-in menus and "New Menu" are added here.
    CCustomizeSheet(CCommandBars& bars, const QList<CCategory>& categories, const QStringList& builtInMenus,
                    QWidget* parent = nullptr);

    // The edits, also reachable through the dialog's buttons. Rows are those of the toolbar's list,
    // where the commands of a menu of the user's own follow it, indented. A command or separator put
    // in just below such a menu or one of its commands goes into that menu.
    void AddToolbarItem(const QString& item, int row = -1);
    void RemoveToolbarItem(int row);
    void MoveToolbarItem(int row, int delta);
    // Gives the menu of the user's own at row, or the one holding the command at row, a new title.
    void RenameToolbarMenu(int row, const QString& title);
    void ResetToolbar();
    // Gives the key to the command, taking it from whichever command had it.
    void AssignKey(int id, const QKeySequence& key);
    void RemoveKey(int id, const QKeySequence& key);
    void ResetKeys();
    void SetOptions(const CCommandBarOptions& options);

    QStringList EditedToolbar() const { return m_lstToolbar; }
    CCommandBars::KeyMap EditedKeys() const { return m_mapKeys; }
    CCommandBarOptions EditedOptions() const { return m_options; }
    // Hands the edits to the command bars.
    void Apply();

    QTabWidget* Tabs() const { return m_pTabs; }

    static const QString kAllCommands;
    static const QString kBuiltInMenus;
    static const QString kNewMenu;

private:
    QWidget* MakeCommandsPage();
    QWidget* MakeKeyboardPage();
    QWidget* MakeOptionsPage();
    void ShowCategory(int row);
    void ShowKeyCategory(int index);
    void ShowCurrentKeys();
    // Fills the toolbar's list and selects the row of that item (and command in it), if any.
    void ShowToolbar(int selectItem, int selectChild = -1);
    void ShowKeyOwner();
    void ShowOptions();
    int SelectedKeyCommand() const;
    QString ItemText(const QString& item) const;
    // A row of the toolbar's list: the item, and the command within a menu of the user's (-1 for the item).
    struct CRow {
        int m_nItem = 0;
        int m_nChild = -1;
    };
    CRow RowAt(int row) const;
    int RowOf(int item, int child) const;
    // A title no other menu of the user's on the toolbar has.
    QString UniqueMenuTitle(const QString& title) const;

    CCommandBars& m_bars;
    QList<CCategory> m_lstCategories;
    QStringList m_lstBuiltInMenus;
    QStringList m_lstToolbar;
    std::vector<CRow> m_arrRows;
    CCommandBars::KeyMap m_mapKeys;
    CCommandBarOptions m_options;

    QTabWidget* m_pTabs = nullptr;
    QListWidget* m_pCategories = nullptr;
    QListWidget* m_pCommands = nullptr;
    QListWidget* m_pToolbarItems = nullptr;
    QComboBox* m_pKeyCategory = nullptr;
    QListWidget* m_pKeyCommands = nullptr;
    QListWidget* m_pCurrentKeys = nullptr;
    QKeySequenceEdit* m_pNewKey = nullptr;
    QLabel* m_pKeyOwner = nullptr;
    QLabel* m_pKeyDescription = nullptr;
    QCheckBox* m_pAlwaysFull = nullptr;
    QCheckBox* m_pFullAfterDelay = nullptr;
    QCheckBox* m_pToolTips = nullptr;
    QCheckBox* m_pShortcutTips = nullptr;
    QCheckBox* m_pLargeIcons = nullptr;
};
