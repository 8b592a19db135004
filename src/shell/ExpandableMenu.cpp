/*
 * Keeps a menu as a list of entries and fills the real QMenu from it before each showing, leaving
 * out hidden commands unless the command bars say that menus are expanded. That flag lives in the
 * command bars, so one expansion carries over to the next menu opened from them. Click, key and
 * timer all lead to Expand, which refills the open menu and moves it so that the entry under the
 * pointer stays put. A delayed expansion that cannot manage this is undone and tried again on a
 * later hover or when the pointer leaves.
 */
#include "shell/ExpandableMenu.h"

#include "shell/CommandBars.h"
#include "shell/CommandTable.h"
#include "shell/Icons.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

CExpandableMenu::CExpandableMenu(const QString& title, CCommandBars* bars, QWidget* parent)
    : QMenu(title, parent), m_pBars(bars)
{
    // Not owned by the menu, so that clear() keeps it.
    m_pExpand = std::make_unique<QAction>(CIcons::ExpandMenu(), QStringLiteral("Show All Commands"));
    m_pExpand->setObjectName(QStringLiteral("ExpandMenu"));
    m_pExpand->setStatusTip(QStringLiteral("Show the commands this menu leaves out"));
    m_pExpand->setToolTip(QStringLiteral("Show all commands of this menu"));
    m_timerExpand.setSingleShot(true);
    connect(&m_timerExpand, &QTimer::timeout, this, [this] {
        if (isVisible())
            Expand(true);
    });
    connect(this, &QMenu::aboutToShow, this, [this] {
        m_bGrownInPlace = false;
        m_bExpandWaiting = false;
        m_ptPointer.reset();
        Rebuild();
        if (HasHiddenEntries() && !m_pBars->AreMenusExpanded() && m_pBars->Options().m_bShowFullMenusAfterDelay)
            m_timerExpand.start(kExpandDelayMs);
    });
    connect(this, &QMenu::aboutToHide, this, [this] {
        m_timerExpand.stop();
        m_bExpandWaiting = false;
        m_bGrownInPlace = false;
        // The session ends when no menu is open any more; the next one starts collapsed.
        QTimer::singleShot(0, m_pBars, [bars = QPointer<CCommandBars>(m_pBars)] {
            if (bars && QApplication::activePopupWidget() == nullptr)
                bars->SetMenusExpanded(false);
        });
    });
    connect(this, &QMenu::hovered, this, [this](QAction* action) {
        if (m_bExpandWaiting)
            TryDelayedExpand();
        // Resting on the expanding entry can shorten the wait but not lengthen it: with 1500 ms
        // left the timer drops to 500, with 300 left it stays at 300.
        if (action == m_pExpand.get() && !m_bGrownInPlace && m_pBars->Options().m_bShowFullMenusAfterDelay)
            m_timerExpand.start(std::min(kHoverExpandMs, m_timerExpand.isActive() ? m_timerExpand.remainingTime() : kHoverExpandMs));
    });
}

CExpandableMenu::~CExpandableMenu()
{
    // Out of the menu before the action goes, so that the menu never holds a dangling entry.
    removeAction(m_pExpand.get());
}

QString CExpandableMenu::PlainTitle() const
{
    QString name = title();
    // Doubled ampersands are parked as a control character while the single ones are removed, then
    // come back as one: "&Save && Close" becomes "Save & Close".
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return name;
}

void CExpandableMenu::AddCommand(QAction* action)
{
    Entry entry;
    entry.m_kind = Entry::kAction;
    entry.m_pAction = action;
    m_arrEntries.push_back(entry);
}

void CExpandableMenu::AddSeparatorEntry()
{
    Entry entry;
    entry.m_kind = Entry::kSeparator;
    m_arrEntries.push_back(entry);
}

void CExpandableMenu::AddSubMenu(QMenu* menu)
{
    Entry entry;
    entry.m_kind = Entry::kSubMenu;
    entry.m_pMenu = menu;
    m_arrEntries.push_back(entry);
}

void CExpandableMenu::AddDynamic(Provider provider, int commandId)
{
    Entry entry;
    entry.m_kind = Entry::kDynamic;
    entry.m_provider = std::move(provider);
    entry.m_nCommandId = commandId;
    m_arrEntries.push_back(entry);
}

QList<int> CExpandableMenu::CommandIds() const
{
    QList<int> ids;
    for (const Entry& entry : m_arrEntries) {
        if (entry.m_kind == Entry::kAction && entry.m_pAction)
            ids.append(entry.m_pAction->data().toInt());
        else if (entry.m_kind == Entry::kDynamic && entry.m_nCommandId != 0)
            ids.append(entry.m_nCommandId);
        else if (entry.m_kind == Entry::kSubMenu)
            if (const auto* sub = qobject_cast<const CExpandableMenu*>(entry.m_pMenu.data()))
                ids.append(sub->CommandIds());
    }
    return ids;
}

bool CExpandableMenu::IsHidden(const QAction* action) const
{
    return action != nullptr && CCommandTable::IsHiddenCommand(action->data().toInt());
}

bool CExpandableMenu::HasHiddenEntries() const
{
    // Looks at this menu's own commands; hidden ones inside a submenu do not count, since that
    // submenu has its own expanding entry.
    for (const Entry& entry : m_arrEntries)
        if (entry.m_kind == Entry::kAction && IsHidden(entry.m_pAction))
            return true;
    return false;
}

void CExpandableMenu::Rebuild()
{
    const bool full = m_pBars->AreMenusExpanded();
    // Entries made by providers belong to the menu and go with clear().
    clear();
    // A separator is held back until an entry follows it. None can therefore open or close the
    // list or stand doubled, even when all the commands between two separators are left out.
    bool pendingSeparator = false;
    bool leftOut = false;
    auto add = [&](QAction* action) {
        if (pendingSeparator && !actions().isEmpty())
            addSeparator();
        pendingSeparator = false;
        addAction(action);
    };
    for (const Entry& entry : m_arrEntries) {
        switch (entry.m_kind) {
        case Entry::kSeparator:
            pendingSeparator = true;
            break;
        case Entry::kAction:
            if (!entry.m_pAction)
                break;
            if (!full && IsHidden(entry.m_pAction)) {
                leftOut = true;
                break;
            }
            add(entry.m_pAction);
            break;
        case Entry::kSubMenu:
            if (entry.m_pMenu)
                add(entry.m_pMenu->menuAction());
            break;
        case Entry::kDynamic:
            for (QAction* action : entry.m_provider(this))
                add(action);
            break;
        }
    }
    // After growing in place nothing is left out, yet the entry stays, so that it does not vanish
    // from under the pointer.
    if (leftOut || m_bGrownInPlace)
        addAction(m_pExpand.get());
}

QAction* CExpandableMenu::PointerEntry() const
{
    const QPoint local = mapFromGlobal(m_ptPointer.value_or(QCursor::pos()));
    return rect().contains(local) ? actionAt(local) : nullptr;
}

int CExpandableMenu::KeepExpandEntryAt(int oldTop)
{
    // The entry takes the place of the last one that starts at or above its old top, so that the menu
    // moves down by less than a row (moving down always fits where the menu already grew).
    removeAction(m_pExpand.get());
    QAction* before = nullptr;
    for (QAction* action : actions()) {
        if (action->isVisible() && actionGeometry(action).top() > oldTop)
            break;
        before = action;
    }
    if (before == nullptr)
        addAction(m_pExpand.get());
    else
        insertAction(before, m_pExpand.get());
    // With rows starting at 40 and 62 and an old top of 50, the entry lands at 40 and the menu has
    // to move down by 10.
    return oldTop - actionGeometry(m_pExpand.get()).top();
}

bool CExpandableMenu::Expand(bool delayed)
{
    m_timerExpand.stop();
    // A closed menu has no place on the screen to keep; it just takes the flag and is filled with
    // the full list.
    if (!isVisible()) {
        m_pBars->SetMenusExpanded(true);
        Rebuild();
        return true;
    }
    if (m_bGrownInPlace || m_pBars->AreMenusExpanded())
        return true;
    QAction* active = activeAction();
    QAction* under = PointerEntry();
    // Taken in screen coordinates before Rebuild, which lays the rows out afresh and loses the old
    // positions.
    const QRect underBefore = under != nullptr ? actionGeometry(under).translated(pos()) : QRect();
    const QPoint menuBefore = pos();

    m_pBars->SetMenusExpanded(true);
    // Must be set before Rebuild, which reads it to decide whether the expanding entry is added.
    m_bGrownInPlace = true;
    m_bExpandWaiting = false;
    Rebuild();
    QPoint target = menuBefore;
    if (under == m_pExpand.get())
        target.ry() += KeepExpandEntryAt(underBefore.top() - menuBefore.y());
    else if (under != nullptr)
        target.ry() += underBefore.top() - (menuBefore.y() + actionGeometry(under).top());
    const QScreen* shown = screen();
    const QRect room = shown != nullptr ? shown->availableGeometry() : QRect();
    // A click or key expands even if the entry has to shift; the timer's expansion gives way
    // instead, as the user did not ask for it at that moment.
    if (delayed && under != nullptr && under != m_pExpand.get() && room.isValid() && target.y() < room.top()) {
        // The entry under the pointer would have to leave the screen to stay: wait for the pointer.
        m_pBars->SetMenusExpanded(false);
        m_bGrownInPlace = false;
        Rebuild();
        m_bExpandWaiting = true;
        if (active != nullptr && actions().contains(active))
            setActiveAction(active);
        return false;
    }
    if (target != menuBefore)
        move(target);
    // Refilling drops the highlighted entry, so it is set again, provided the new list still has
    // it.
    if (active != nullptr && actions().contains(active))
        setActiveAction(active);
    return true;
}

void CExpandableMenu::TryDelayedExpand()
{
    // Once the pointer has left the entry that held the expansion back, it may grow.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && m_bExpandWaiting)
            Expand(true);
    });
}

void CExpandableMenu::mouseMoveEvent(QMouseEvent* event)
{
    m_ptPointer = event->globalPosition().toPoint();
    QMenu::mouseMoveEvent(event);
}

void CExpandableMenu::leaveEvent(QEvent* event)
{
    m_ptPointer.reset();
    QMenu::leaveEvent(event);
    if (m_bExpandWaiting)
        TryDelayedExpand();
}

void CExpandableMenu::mouseReleaseEvent(QMouseEvent* event)
{
    m_ptPointer = event->globalPosition().toPoint();
    // Handled here and not passed on, because QMenu would trigger the entry and close the menu.
    if (event->button() == Qt::LeftButton && actionAt(event->position().toPoint()) == m_pExpand.get() && m_pExpand->isVisible()) {
        Expand();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void CExpandableMenu::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Same for the keyboard: the base class would close the menu on the chosen entry.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && activeAction() == m_pExpand.get()) {
        Expand();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}
