#include "shell/PaneTabStyle.h"

#include <QMainWindow>
#include <QStyleOptionTab>
#include <QTabBar>

CPaneTabStyle::CPaneTabStyle() : QProxyStyle() {}

bool CPaneTabStyle::IsDockTabBar(const QWidget* widget)
{
    return qobject_cast<const QTabBar*>(widget) != nullptr && qobject_cast<const QMainWindow*>(widget->parentWidget()) != nullptr;
}

void CPaneTabStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (element == CE_TabBarTabLabel && IsDockTabBar(widget)) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab literal(*tab);
            literal.text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QProxyStyle::drawControl(element, &literal, painter, widget);
            return;
        }
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void CPaneTabStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The tab bar would shorten a title measured without its ampersands; the tab is made wide enough instead.
    if (IsDockTabBar(widget))
        static_cast<QTabBar*>(widget)->setElideMode(Qt::ElideNone);
}

QSize CPaneTabStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                      const QWidget* widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_TabBarTab && IsDockTabBar(widget)) {
        // The tab bar measured the title with its ampersands taken as mnemonics.
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option))
            result.rwidth() += tab->fontMetrics.horizontalAdvance(QLatin1Char('&')) * tab->text.count(QLatin1Char('&'));
    }
    return result;
}
