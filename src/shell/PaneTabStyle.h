#pragma once

#include <QProxyStyle>

// The application's style. The tabs of docked panes show their titles as they are: a pane title such
// as "Harmonic List(Magnitute & Phase)" keeps its ampersand instead of turning it into a mnemonic.
// Pane captions and pane tabs carry the pane's icon. A disabled menu item can be hovered, so that its
// prompt shows in the status bar as for any other item.
class CPaneTabStyle : public QProxyStyle {
    Q_OBJECT
public:
    CPaneTabStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    void polish(QWidget* widget) override;
    using QProxyStyle::polish;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    // True for the tab bar a main window makes for tabbed docks.
    static bool IsDockTabBar(const QWidget* widget);
    // The icon of the pane whose tab shows title on that tab bar; null when it has none.
    static QIcon DockTabIcon(const QWidget* tabBar, const QString& title);
    // Space between a pane's icon and its title.
    static constexpr int kIconSpacing = 4;
};
