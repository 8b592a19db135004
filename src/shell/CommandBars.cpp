/*
 * Turns the command table into one QAction per command and keeps the toolbar items, shortcuts and
 * options that shape them. The setters drop unusable entries, return early when nothing differs,
 * and otherwise store the new state and emit changed. Load passes saved values through these same
 * setters, so stored data meets the same checks as a change made by the user. The toolbar widget
 * is not kept here: a caller hands one to PopulateToolbar, which rebuilds it from the item list.
 */
#include "shell/CommandBars.h"

#include "shell/CommandTable.h"
#include "shell/Icons.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

const QString CCommandBars::kSeparator = QStringLiteral("|");
const QString CCommandBars::kMenuPrefix = QStringLiteral("menu:");
const QString CCommandBars::kNewMenuPrefix = QStringLiteral("newmenu:");
const QChar CCommandBars::kNewMenuSplit = QLatin1Char(';');

namespace {

const QString kSection = QStringLiteral("CommandBars");

// Drops texts that give no key and repeated keys, but keeps the order, because the first key is
// the one shown in menus and tooltips.
QList<QKeySequence> Parse(const QStringList& texts)
{
    QList<QKeySequence> keys;
    for (const QString& text : texts) {
        const QKeySequence key = QKeySequence::fromString(text, QKeySequence::PortableText);
        if (!key.isEmpty() && !keys.contains(key))
            keys.append(key);
    }
    return keys;
}

// Writes the portable form that Parse reads, which does not depend on the platform or language.
// The native form is used only for display.
QStringList Texts(const QList<QKeySequence>& keys)
{
    QStringList texts;
    for (const QKeySequence& key : keys)
        texts.append(key.toString(QKeySequence::PortableText));
    return texts;
}

}  // namespace

CCommandBars::CCommandBars(QWidget* owner) : QObject(owner), m_pOwner(owner)
{
    for (const CCommandInfo& info : CCommandTable::All()) {
        auto* action = new QAction(owner);
        action->setObjectName(QStringLiteral("Command%1").arg(info.m_nId));
        // ApplyShortcuts and ApplyTexts read the command id back from here.
        action->setData(info.m_nId);
        action->setStatusTip(info.StatusText());
        // Without this, Qt on macOS may move an action to the application menu because of its
        // text.
        action->setMenuRole(QAction::NoRole);
        action->setShortcutContext(Qt::WindowShortcut);
        // Holding a shortcut down triggers the command once, not repeatedly.
        action->setAutoRepeat(false);
        if (info.m_bToolbarIcon)
            action->setIcon(CIcons::Command(info.m_nId));
        m_lstActions.append(action);
        m_mapActions.insert(info.m_nId, action);
    }
    // Shortcuts must work whichever menu bar is shown.
    owner->addActions(m_lstActions);
    // The defaults are assigned directly, not through the setters, so construction emits no
    // changed signal. ApplyShortcuts then sets the texts as well.
    m_lstToolbar = DefaultToolbarItems();
    m_mapKeys = DefaultShortcuts();
    ApplyShortcuts();
}

CCommandBars::~CCommandBars() = default;

QAction* CCommandBars::Action(int id) const
{
    return m_mapActions.value(id, nullptr);
}

// Splits the rest of the item at each semicolon: "newmenu:Mine;0;abc" gives the title Mine and a
// single separator, as abc is no number. A blank title returns false even though menu has been
// written to by then, so its contents count only when the result is true.
bool CCommandBars::ParseNewMenu(const QString& item, CNewMenu& menu)
{
    if (!item.startsWith(kNewMenuPrefix))
        return false;
    const QStringList parts = item.mid(kNewMenuPrefix.size()).split(kNewMenuSplit);
    menu.m_strTitle = parts.front().trimmed();
    menu.m_lstIds.clear();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool number = false;
        const int id = parts[i].toInt(&number);
        if (number && (id == 0 || CCommandTable::Find(id) != nullptr))
            menu.m_lstIds.append(id);
    }
    return !menu.m_strTitle.isEmpty();
}

QString CCommandBars::NewMenuItem(const CNewMenu& menu)
{
    QString title = menu.m_strTitle;
    // A split character left in the title would make the rest of the title read as command ids.
    // The title A;B is therefore stored as AB.
    title.remove(kNewMenuSplit);
    QString item = kNewMenuPrefix + title.trimmed();
    for (int id : menu.m_lstIds)
        item += kNewMenuSplit + QString::number(id);
    return item;
}

QStringList CCommandBars::DefaultToolbarItems()
{
    QStringList items;
    for (int id : CCommandTable::DefaultToolbar())
        items.append(id == 0 ? kSeparator : QString::number(id));
    return items;
}

// Items that cannot be understood are dropped silently; the order of the others is kept.
void CCommandBars::SetToolbarItems(const QStringList& items)
{
    QStringList valid;
    for (const QString& item : items) {
        bool number = false;
        const int id = item.toInt(&number);
        CNewMenu menu;
        // The user's own menus are parsed and written out again, so the stored text has one normal
        // form without unknown commands. A named menu is checked only for having a name, since
        // whether it exists is known first when the toolbar is filled.
        if (ParseNewMenu(item, menu))
            valid.append(NewMenuItem(menu));
        else if (item == kSeparator || (item.startsWith(kMenuPrefix) && item.size() > kMenuPrefix.size()) ||
                 (number && CCommandTable::Find(id) != nullptr))
            valid.append(item);
    }
    // Setting the same list again sends no signal, which spares listeners needless work.
    if (valid == m_lstToolbar)
        return;
    m_lstToolbar = valid;
    emit changed();
}

void CCommandBars::PopulateToolbar(QToolBar* toolbar, const std::function<QMenu*(const QString&)>& menuByName) const
{
    toolbar->clear();
    const int size = m_options.m_bLargeIcons ? 32 : 16;
    toolbar->setIconSize(QSize(size, size));
    for (const QString& item : m_lstToolbar) {
        if (item == kSeparator) {
            toolbar->addSeparator();
            continue;
        }
        CNewMenu own;
        const bool isOwn = ParseNewMenu(item, own);
        if (item.startsWith(kMenuPrefix) || isOwn) {
            const QString title = isOwn ? own.m_strTitle : item.mid(kMenuPrefix.size());
            // menuByName may be empty or find nothing. The item is then left out of this filling
            // but stays in the list, so it is still saved.
            QMenu* menu = isOwn ? nullptr : (menuByName ? menuByName(title) : nullptr);
            if (!isOwn && menu == nullptr)
                continue;
            auto* button = new QToolButton(toolbar);
            if (isOwn) {
                // The button owns the menu, so that the next filling of the toolbar drops it as well.
                menu = new QMenu(title, button);
                for (int id : own.m_lstIds) {
                    if (id == 0)
                        menu->addSeparator();
                    else if (QAction* action = Action(id))
                        menu->addAction(action);
                }
                // The const_cast is needed because this function is const while connect wants a
                // receiver it can modify. Only menus built here are connected.
                connect(menu, &QMenu::aboutToShow, const_cast<CCommandBars*>(this), &CCommandBars::menuAboutToShow);
            }
            button->setText(title);
            button->setMenu(menu);
            button->setPopupMode(QToolButton::InstantPopup);
            button->setToolButtonStyle(Qt::ToolButtonTextOnly);
            toolbar->addWidget(button)->setObjectName(item);
            button->installEventFilter(const_cast<CCommandBars*>(this));
            continue;
        }
        // The conversion cannot meet other text here: SetToolbarItems lets through only numbers of
        // known commands besides the forms handled above.
        if (QAction* action = Action(item.toInt())) {
            toolbar->addAction(action);
            // The toolbar makes a new button for each added action, so the filter has to be
            // installed again at every filling.
            if (QWidget* w = toolbar->widgetForAction(action))
                w->installEventFilter(const_cast<CCommandBars*>(this));
        }
    }
}

bool CCommandBars::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the event before the button can show its tooltip. The option is read
    // for each event, so switching it works without refilling the toolbar.
    if (event->type() == QEvent::ToolTip && !m_options.m_bToolTips)
        return true;
    return QObject::eventFilter(watched, event);
}

// A command without keys gets no entry at all. SetAllShortcuts keeps to the same rule, which lets
// the two maps be compared directly.
CCommandBars::KeyMap CCommandBars::DefaultShortcuts()
{
    KeyMap keys;
    for (const CCommandInfo& info : CCommandTable::All()) {
        const QList<QKeySequence> list = Parse(CCommandTable::DefaultShortcuts(info.m_nId));
        if (!list.isEmpty())
            keys[info.m_nId] = list;
    }
    return keys;
}

QList<QKeySequence> CCommandBars::Shortcuts(int id) const
{
    const auto it = m_mapKeys.find(id);
    return it == m_mapKeys.end() ? QList<QKeySequence>() : it->second;
}

int CCommandBars::CommandOfKey(const QKeySequence& key) const
{
    // The map is ordered by id, so if two commands hold the same key, the lower id is returned.
    for (const auto& [id, keys] : m_mapKeys)
        if (keys.contains(key))
            return id;
    return 0;
}

void CCommandBars::SetAllShortcuts(const KeyMap& keys)
{
    KeyMap clean;
    // Replaces the whole map: a command missing from keys, or given an empty list, ends up with no
    // shortcut and does not fall back to its default.
    for (const auto& [id, list] : keys)
        if (CCommandTable::Find(id) != nullptr && !list.isEmpty())
            clean[id] = list;
    if (clean == m_mapKeys)
        return;
    m_mapKeys = clean;
    ApplyShortcuts();
    emit changed();
}

void CCommandBars::ApplyShortcuts()
{
    for (QAction* action : m_lstActions)
        action->setShortcuts(Shortcuts(action->data().toInt()));
    // Menu texts and tooltips name the keys, so they have to follow each change of the shortcuts.
    ApplyTexts();
}

void CCommandBars::ApplyTexts()
{
    const KeyMap defaults = DefaultShortcuts();
    for (QAction* action : m_lstActions) {
        const int id = action->data().toInt();
        const CCommandInfo* info = CCommandTable::Find(id);
        const QList<QKeySequence> keys = Shortcuts(id);
        const auto def = defaults.find(id);
        // The order of the keys counts in this comparison, since the first one is displayed. For a
        // command without default keys, having none now counts as unchanged.
        const bool asShipped = def == defaults.end() ? keys.isEmpty() : def->second == keys;
        QString text = info->m_strMenuText;
        // Only texts that already carry a key after a tab are rewritten. If "Open\tCtrl+O" has its
        // key changed to F5 it becomes "Open\tF5", and with no key left just "Open".
        if (text.contains(QLatin1Char('\t')) && !asShipped) {
            // The menu names the key that really starts the command.
            text = text.section(QLatin1Char('\t'), 0, 0).trimmed();
            if (!keys.isEmpty())
                text += QLatin1Char('\t') + keys.front().toString(QKeySequence::NativeText);
        }
        action->setText(text);
        QString tip = info->ToolTip();
        if (m_options.m_bShortcutsInToolTips && !keys.isEmpty())
            tip += QStringLiteral(" (%1)").arg(keys.front().toString(QKeySequence::NativeText));
        action->setToolTip(tip);
    }
}

void CCommandBars::SetOptions(const CCommandBarOptions& options)
{
    if (options == m_options)
        return;
    m_options = options;
    // Needed for the option that adds shortcuts to tooltips. The icon size is applied only when
    // PopulateToolbar next runs.
    ApplyTexts();
    emit changed();
}

void CCommandBars::Save(QSettings& settings) const
{
    settings.beginGroup(kSection);
    settings.setValue(QStringLiteral("Toolbar/Items"), m_lstToolbar);
    settings.beginGroup(QStringLiteral("Keyboard"));
    // An empty name removes everything in the current group, so entries of commands no longer in
    // the table do not linger.
    settings.remove(QString());
    // Commands without a shortcut are written too, as an empty list. Load can then tell a key the
    // user removed from a command that was never saved.
    for (const CCommandInfo& info : CCommandTable::All())
        settings.setValue(QString::number(info.m_nId), Texts(Shortcuts(info.m_nId)));
    settings.endGroup();
    settings.setValue(QStringLiteral("Options/AlwaysShowFullMenus"), m_options.m_bAlwaysShowFullMenus);
    settings.setValue(QStringLiteral("Options/ShowFullMenusAfterDelay"), m_options.m_bShowFullMenusAfterDelay);
    settings.setValue(QStringLiteral("Options/ToolTips"), m_options.m_bToolTips);
    settings.setValue(QStringLiteral("Options/ShortcutsInToolTips"), m_options.m_bShortcutsInToolTips);
    settings.setValue(QStringLiteral("Options/LargeIcons"), m_options.m_bLargeIcons);
    settings.endGroup();
}

void CCommandBars::Load(QSettings& settings)
{
    settings.beginGroup(kSection);
    // Tests for the entry itself, so a toolbar saved empty stays empty, while a missing entry
    // leaves the current buttons.
    if (settings.contains(QStringLiteral("Toolbar/Items")))
        SetToolbarItems(settings.value(QStringLiteral("Toolbar/Items")).toStringList());
    if (settings.childGroups().contains(QStringLiteral("Keyboard"))) {
        // Starts from the defaults so that a command with no saved entry gets its default keys. A
        // saved empty list overrides them, and SetAllShortcuts then drops the entry.
        KeyMap keys = DefaultShortcuts();
        settings.beginGroup(QStringLiteral("Keyboard"));
        for (const CCommandInfo& info : CCommandTable::All()) {
            const QString key = QString::number(info.m_nId);
            if (settings.contains(key))
                keys[info.m_nId] = Parse(settings.value(key).toStringList());
        }
        settings.endGroup();
        SetAllShortcuts(keys);
    }
    // A fresh object supplies the fallback for each missing value, so an absent option returns to
    // its default and not to its current setting.
    CCommandBarOptions options;
    options.m_bAlwaysShowFullMenus = settings.value(QStringLiteral("Options/AlwaysShowFullMenus"), options.m_bAlwaysShowFullMenus).toBool();
    options.m_bShowFullMenusAfterDelay =
        settings.value(QStringLiteral("Options/ShowFullMenusAfterDelay"), options.m_bShowFullMenusAfterDelay).toBool();
    options.m_bToolTips = settings.value(QStringLiteral("Options/ToolTips"), options.m_bToolTips).toBool();
    options.m_bShortcutsInToolTips =
        settings.value(QStringLiteral("Options/ShortcutsInToolTips"), options.m_bShortcutsInToolTips).toBool();
    options.m_bLargeIcons = settings.value(QStringLiteral("Options/LargeIcons"), options.m_bLargeIcons).toBool();
    settings.endGroup();
    // Each of the three setters may emit changed by itself, so one Load can send the signal up to
    // three times.
    SetOptions(options);
}
