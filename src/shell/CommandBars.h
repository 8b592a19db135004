#pragma once

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <map>

class QAction;
class QMenu;
class QSettings;
class QToolBar;
class QWidget;

// What the user can change about the command bars, besides the toolbar's buttons and the keys.
struct CCommandBarOptions {
    bool m_bAlwaysShowFullMenus = false;
    bool m_bShowFullMenusAfterDelay = true;
    bool m_bToolTips = true;
    bool m_bShortcutsInToolTips = true;
    bool m_bLargeIcons = false;
    bool operator==(const CCommandBarOptions&) const = default;
};

// The commands as actions, the toolbar's buttons, the keyboard shortcuts and the options, saved in
// the section "CommandBars" and restored from it.
class CCommandBars : public QObject {
    Q_OBJECT
public:
    using KeyMap = std::map<int, QList<QKeySequence>>;
    // A toolbar item: a command id, kSeparator, kMenuPrefix and a menu name, or a menu of the user's
    // own (kNewMenuPrefix, its title, then its command ids, 0 for a separator, each after kNewMenuSplit).
    static const QString kSeparator;
    static const QString kMenuPrefix;
    static const QString kNewMenuPrefix;
    static const QChar kNewMenuSplit;
    struct CNewMenu {
        QString m_strTitle;
        QList<int> m_lstIds;
    };
    // False for an item that is no menu of the user's; unknown commands are left out.
    static bool ParseNewMenu(const QString& item, CNewMenu& menu);
    static QString NewMenuItem(const CNewMenu& menu);

    // The actions belong to owner and work as shortcuts anywhere in its window.
    explicit CCommandBars(QWidget* owner);
    ~CCommandBars() override;

    QAction* Action(int id) const;
    const QList<QAction*>& Actions() const { return m_lstActions; }

    QStringList ToolbarItems() const { return m_lstToolbar; }
    void SetToolbarItems(const QStringList& items);
    static QStringList DefaultToolbarItems();
    // Fills the toolbar from the items; menus are found by name (without mnemonics) through menuByName.
    void PopulateToolbar(QToolBar* toolbar, const std::function<QMenu*(const QString&)>& menuByName) const;

    QList<QKeySequence> Shortcuts(int id) const;
    KeyMap AllShortcuts() const { return m_mapKeys; }
    void SetAllShortcuts(const KeyMap& keys);
    static KeyMap DefaultShortcuts();
    // The command that a key starts now, or 0.
    int CommandOfKey(const QKeySequence& key) const;

    const CCommandBarOptions& Options() const { return m_options; }
    void SetOptions(const CCommandBarOptions& options);

    // The state of the menus in one menu session: expanded menus show their hidden commands.
    bool AreMenusExpanded() const { return m_bMenusExpanded || m_options.m_bAlwaysShowFullMenus; }
    void SetMenusExpanded(bool expanded) { m_bMenusExpanded = expanded; }

    // "CommandBars": the buttons, the keys and the options. Nothing saved leaves the defaults.
    void Save(QSettings& settings) const;
    void Load(QSettings& settings);

protected:
    // Keeps toolbar tooltips away when the user switched them off.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Buttons, keys or options changed.
    void changed();
    // A menu of the toolbar is about to open: its commands' states are due.
    void menuAboutToShow();

private:
    void ApplyShortcuts();
    void ApplyTexts();

    QWidget* m_pOwner;
    QList<QAction*> m_lstActions;
    QHash<int, QAction*> m_mapActions;
    QStringList m_lstToolbar;
    KeyMap m_mapKeys;
    CCommandBarOptions m_options;
    bool m_bMenusExpanded = false;
};
