#pragma once

#include "shell/CommandBars.h"

#include <QDialog>
#include <QList>
#include <QString>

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

    // categories: the menus of the open-record menu bar with their commands; "All Commands" and
    // the built-in menus are added here.
    CCustomizeSheet(CCommandBars& bars, const QList<CCategory>& categories, const QStringList& builtInMenus,
                    QWidget* parent = nullptr);

    // The edits, also reachable through the dialog's buttons.
    void AddToolbarItem(const QString& item, int row = -1);
    void RemoveToolbarItem(int row);
    void MoveToolbarItem(int row, int delta);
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

private:
    QWidget* MakeCommandsPage();
    QWidget* MakeKeyboardPage();
    QWidget* MakeOptionsPage();
    void ShowCategory(int row);
    void ShowKeyCategory(int index);
    void ShowCurrentKeys();
    void ShowToolbar(int selectRow);
    void ShowKeyOwner();
    void ShowOptions();
    int SelectedKeyCommand() const;
    QString ItemText(const QString& item) const;

    CCommandBars& m_bars;
    QList<CCategory> m_lstCategories;
    QStringList m_lstBuiltInMenus;
    QStringList m_lstToolbar;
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
