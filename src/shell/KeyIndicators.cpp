/*
 * Three status bar labels follow the keyboard's lock keys by polling: a timer calls Refresh, which
 * asks the current source for the state and sets or clears the texts. The source is QueryPlatform
 * until SetSource replaces it. A source that gives no state blanks all three labels, just as keys
 * that are off do.
 */
#include "shell/KeyIndicators.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QStatusBar>

#if defined(ONDALIS_HAVE_X11)
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {

QLabel* MakeIndicator(QStatusBar* bar, const QString& text)
{
    auto* label = new QLabel(bar);
    label->setObjectName(text);
    label->setAlignment(Qt::AlignCenter);
    // The width is fixed for the full text, so a label that goes blank keeps its place and its
    // neighbours do not move.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text) + 12);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(label);
    return label;
}

}  // namespace

CKeyIndicators::CKeyIndicators(QStatusBar* statusBar) : QObject(statusBar)
{
    m_pCaps = MakeIndicator(statusBar, QStringLiteral("CAP"));
    m_pNum = MakeIndicator(statusBar, QStringLiteral("NUM"));
    m_pScroll = MakeIndicator(statusBar, QStringLiteral("SCRL"));
    m_source = &CKeyIndicators::QueryPlatform;
    m_timer.setInterval(kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &CKeyIndicators::Refresh);
    m_timer.start();
    // Without this call the labels would stay blank until the first tick, 250 ms later.
    Refresh();
}

void CKeyIndicators::SetSource(Source source)
{
    m_source = std::move(source);
    Refresh();
}

void CKeyIndicators::Refresh()
{
    // An empty std::function would throw when called, so it counts as a source without an answer.
    const std::optional<CLockState> state = m_source ? m_source() : std::nullopt;
    m_pCaps->setText(state && state->m_bCaps ? QStringLiteral("CAP") : QString());
    m_pNum->setText(state && state->m_bNum ? QStringLiteral("NUM") : QString());
    m_pScroll->setText(state && state->m_bScroll ? QStringLiteral("SCRL") : QString());
}

std::optional<CKeyIndicators::CLockState> CKeyIndicators::QueryPlatform()
{
#if defined(ONDALIS_HAVE_X11)
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return std::nullopt;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 != nullptr ? x11->display() : nullptr;
    if (display == nullptr)
        return std::nullopt;
    // The indicator names are asked for once per display: each question is a round trip.
    static Display* known = nullptr;
    static Atom atoms[3] = {None, None, None};
    if (known != display) {
        known = display;
        // True asks for existing atoms only: a name the server does not know gives None, which
        // lit() reports as off.
        atoms[0] = XInternAtom(display, "Caps Lock", True);
        atoms[1] = XInternAtom(display, "Num Lock", True);
        atoms[2] = XInternAtom(display, "Scroll Lock", True);
    }
    auto lit = [display](Atom atom) {
        Bool on = False;
        if (atom == None || !XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr))
            return false;
        return on == True;
    };
    CLockState state;
    state.m_bCaps = lit(atoms[0]);
    state.m_bNum = lit(atoms[1]);
    state.m_bScroll = lit(atoms[2]);
    return state;
#else
    return std::nullopt;
#endif
}
