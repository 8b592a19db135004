#pragma once

#include <QProxyStyle>

// The tabs of docked panes show their titles as they are: a pane title such as
// "Harmonic List(Magnitute & Phase)" keeps its ampersand instead of turning it into a mnemonic.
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

    // True for the tab bar a main window makes for tabbed docks.
    static bool IsDockTabBar(const QWidget* widget);
};
