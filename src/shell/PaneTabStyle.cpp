#include "shell/PaneTabStyle.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QPainter>
#include <QStyleOptionDockWidget>
#include <QStyleOptionTab>
#include <QTabBar>

#include <algorithm>

CPaneTabStyle::CPaneTabStyle() : QProxyStyle() {}

bool CPaneTabStyle::IsDockTabBar(const QWidget* widget)
{
    return qobject_cast<const QTabBar*>(widget) != nullptr && qobject_cast<const QMainWindow*>(widget->parentWidget()) != nullptr;
}

QIcon CPaneTabStyle::DockTabIcon(const QWidget* tabBar, const QString& title)
{
    if (!IsDockTabBar(tabBar))
        return QIcon();
    // The main window's tab bar gives its tabs no icons; the pane of the same title has one.
    for (const QDockWidget* dock :
         tabBar->parentWidget()->findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (dock->windowTitle() == title && dock->testAttribute(Qt::WA_SetWindowIcon))
            return dock->windowIcon();
    return QIcon();
}

void CPaneTabStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const
{
    if (element == CE_TabBarTabLabel && IsDockTabBar(widget)) {
        if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
            QStyleOptionTab literal(*tab);
            if (literal.icon.isNull())
                literal.icon = DockTabIcon(widget, tab->text);
            literal.text.replace(QLatin1Char('&'), QStringLiteral("&&"));
            QProxyStyle::drawControl(element, &literal, painter, widget);
            return;
        }
    }
    const auto* dock = qobject_cast<const QDockWidget*>(widget);
    if (element == CE_DockWidgetTitle && dock != nullptr && dock->testAttribute(Qt::WA_SetWindowIcon)) {
        const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option);
        if (title != nullptr && !title->verticalTitleBar) {
            // The caption's background as the style draws it, then the icon and the title after it.
            QStyleOptionDockWidget plain(*title);
            plain.title.clear();
            QProxyStyle::drawControl(element, &plain, painter, widget);
            const QRect text = subElementRect(SE_DockWidgetTitleBarText, title, widget);
            const int size = pixelMetric(PM_SmallIconSize, title, widget);
            const QRect icon(text.left(), text.top() + (text.height() - size) / 2, size, size);
            dock->windowIcon().paint(painter, icon, Qt::AlignCenter,
                                     (title->state & State_Enabled) ? QIcon::Normal : QIcon::Disabled);
            const QRect rest = text.adjusted(size + kIconSpacing, 0, 0, 0);
            const QString shown = title->fontMetrics.elidedText(title->title, Qt::ElideRight, rest.width());
            drawItemText(painter, rest, Qt::AlignLeft | Qt::AlignVCenter, title->palette, title->state & State_Enabled,
                         shown, QPalette::WindowText);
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
    QSize contents = size;
    const auto* tab = type == CT_TabBarTab && IsDockTabBar(widget) ? qstyleoption_cast<const QStyleOptionTab*>(option)
                                                                   : nullptr;
    if (tab != nullptr) {
        // The tab bar measured the title with its ampersands taken as mnemonics, and without the icon drawn here.
        contents.rwidth() += tab->fontMetrics.horizontalAdvance(QLatin1Char('&')) * tab->text.count(QLatin1Char('&'));
        if (tab->icon.isNull() && !DockTabIcon(widget, tab->text).isNull()) {
            contents.rwidth() += tab->iconSize.width() + kIconSpacing;
            contents.setHeight(
                std::max(contents.height(), tab->iconSize.height() + pixelMetric(PM_TabBarTabVSpace, option, widget)));
        }
    }
    return QProxyStyle::sizeFromContents(type, option, contents, widget);
}

int CPaneTabStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                             QStyleHintReturn* returnData) const
{
    // The pointer on a disabled item makes it current, and so its prompt reaches the status bar.
    if (hint == SH_Menu_AllowActiveAndDisabled)
        return 1;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}
