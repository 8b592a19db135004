#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CCommandBars;

// A menu that leaves out its hidden commands until the user expands it. The expanding entry sits at
// the bottom with a chevron and says what it does; a click, Enter or resting on the open menu shows
// the full menu in place, and every menu opened in the same menu session stays expanded. Growing in
// place never moves the entry under the pointer nor changes the entry the keyboard is on: the
// expanding entry stays (doing nothing more), under the pointer when the pointer is on it, else at the
// bottom; an entry under the pointer keeps its place on the screen, and a delayed expansion that could
// not keep it waits until the pointer leaves that entry.
class CExpandableMenu : public QMenu {
    Q_OBJECT
public:
    // Entries made afresh each time the menu opens (recent files, the window list).
    using Provider = std::function<QList<QAction*>(QMenu* parent)>;

    CExpandableMenu(const QString& title, CCommandBars* bars, QWidget* parent = nullptr);
    ~CExpandableMenu() override;

    void AddCommand(QAction* action);
    void AddSeparatorEntry();
    void AddSubMenu(QMenu* menu);
    // commandId names the command the entries stand for, for the customisation's lists.
    void AddDynamic(Provider provider, int commandId = 0);
    // The commands of the menu and its submenus, in menu order.
    QList<int> CommandIds() const;

    // Fills the menu from its entries; done before every showing.
    void Rebuild();
    // Shows the hidden commands, in place when the menu is open; false when a delayed expansion waits
    // because it would move the entry under the pointer.
    bool Expand(bool delayed = false);
    bool HasHiddenEntries() const;
    QAction* ExpandAction() const { return m_pExpand.get(); }
    // The title without mnemonics ("File" for "&File").
    QString PlainTitle() const;

    static constexpr int kExpandDelayMs = 2000;
    static constexpr int kHoverExpandMs = 500;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct Entry {
        enum Kind { kAction, kSeparator, kSubMenu, kDynamic } m_kind = kAction;
        QPointer<QAction> m_pAction;
        QPointer<QMenu> m_pMenu;
        Provider m_provider;
        int m_nCommandId = 0;
    };
    bool IsHidden(const QAction* action) const;
    // The entry under the pointer, null off the menu: where the last mouse event over the menu put it,
    // else where the pointer is.
    QAction* PointerEntry() const;
    // After an in-place expansion with the expanding entry under the pointer: that entry moved back
    // to the row the pointer is on. Returns how far the menu must move down to keep it exactly there.
    int KeepExpandEntryAt(int oldTop);
    void TryDelayedExpand();

    CCommandBars* m_pBars;
    std::vector<Entry> m_arrEntries;
    std::unique_ptr<QAction> m_pExpand;
    QTimer m_timerExpand;
    // Set while the menu shows its full list after growing in place, until it hides.
    bool m_bGrownInPlace = false;
    bool m_bExpandWaiting = false;
    std::optional<QPoint> m_ptPointer;  // global, while the pointer is over the menu
};
