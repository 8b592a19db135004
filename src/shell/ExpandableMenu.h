#pragma once

#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class CCommandBars;

// A menu that leaves out its hidden commands until the user expands it. The expanding entry sits at
// the bottom with a chevron and says what it does; a click, Enter or resting on the open menu shows
// the full menu in place, and every menu opened in the same menu session stays expanded.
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
    // Shows the hidden commands, in place when the menu is open.
    void Expand();
    bool HasHiddenEntries() const;
    QAction* ExpandAction() const { return m_pExpand.get(); }
    // The title without mnemonics ("File" for "&File").
    QString PlainTitle() const;

    static constexpr int kExpandDelayMs = 2000;
    static constexpr int kHoverExpandMs = 500;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Entry {
        enum Kind { kAction, kSeparator, kSubMenu, kDynamic } m_kind = kAction;
        QPointer<QAction> m_pAction;
        QPointer<QMenu> m_pMenu;
        Provider m_provider;
        int m_nCommandId = 0;
    };
    bool IsHidden(const QAction* action) const;

    CCommandBars* m_pBars;
    std::vector<Entry> m_arrEntries;
    std::unique_ptr<QAction> m_pExpand;
    QTimer m_timerExpand;
};
