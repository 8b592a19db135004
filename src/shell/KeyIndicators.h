#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

class QLabel;
class QStatusBar;

// The status bar's "CAP", "NUM" and "SCRL" indicators. Each shows its text while its lock key is
// on; where the platform cannot tell the lock state, the indicators stay blank.
class CKeyIndicators : public QObject {
    Q_OBJECT
public:
    struct CLockState {
        bool m_bCaps = false;
        bool m_bNum = false;
        bool m_bScroll = false;
        bool operator==(const CLockState&) const = default;
    };
    using Source = std::function<std::optional<CLockState>()>;

    // Adds the three indicators to the status bar, right of everything else.
    explicit CKeyIndicators(QStatusBar* statusBar);

    // The lock state of the display's keyboard, or nothing when the platform gives none.
    static std::optional<CLockState> QueryPlatform();
    // Tests put their own source in.
    void SetSource(Source source);
    void Refresh();

    QLabel* CapsLabel() const { return m_pCaps; }
    QLabel* NumLabel() const { return m_pNum; }
    QLabel* ScrollLabel() const { return m_pScroll; }

    static constexpr int kPollMs = 250;

private:
    QLabel* m_pCaps;
    QLabel* m_pNum;
    QLabel* m_pScroll;
    Source m_source;
    QTimer m_timer;
};
