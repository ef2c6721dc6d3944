// Whether a player page is showing: the automatic synchronisation, the watch-next hook and the
// history reports skip their work while one is.
#pragma once

#include <QObject>

namespace velto {

class AppLifecycleTracker : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool playerActive READ playerActive NOTIFY playerActiveChanged)

public:
    static AppLifecycleTracker& instance();

    // The class-wide flag, read synchronously; it changes before `playerActive` is told.
    static bool isPlayerActive() { return s_isPlayerActive; }

    bool playerActive() const { return m_playerActive; }
    int activePlayerCount() const { return m_activePlayerCount; }

    // Called with true when a player page opens and with false when it closes.
    Q_INVOKABLE void setPlayerActive(bool active);

    // Back to the start state (tests).
    void reset();

signals:
    void playerActiveChanged(bool active);

private:
    AppLifecycleTracker() = default;

    static inline bool s_isPlayerActive = false;
    bool m_playerActive = false;
    int m_activePlayerCount = 0;
};

}  // namespace velto
