// Keeps the display from dimming or locking while something is shown that the user watches
// without touching anything (a playing video). Holders are counted: the display may sleep again
// when the last one lets go. Windows asks the system directly; Linux asks the desktop's screen
// saver over D-Bus (a desktop without one leaves the display as it is).
#pragma once

#include <QObject>
#include <QString>

namespace velto {

class DisplayWakeLock : public QObject {
    Q_OBJECT

public:
    static DisplayWakeLock& instance();

    void acquire();
    void release();
    bool isHeld() const { return m_holders > 0; }

    // The D-Bus service asked on Linux (on the session bus).
    static constexpr auto kScreenSaverService = "org.freedesktop.ScreenSaver";

signals:
    void heldChanged(bool held);

private:
    DisplayWakeLock() = default;
    void inhibit();
    void uninhibit();

    int m_holders = 0;
    // The screen saver's cookie for our inhibition; 0 while none is held or one is being asked.
    uint m_cookie = 0;
    bool m_requestPending = false;
    bool m_unavailableLogged = false;
};

// One holder of the display wake lock, switched on and off by its owner.
class DisplayWakeLockHolder {
public:
    DisplayWakeLockHolder() = default;
    ~DisplayWakeLockHolder() { set(false); }
    DisplayWakeLockHolder(const DisplayWakeLockHolder&) = delete;
    DisplayWakeLockHolder& operator=(const DisplayWakeLockHolder&) = delete;

    void set(bool held)
    {
        if (held == m_held)
            return;
        m_held = held;
        held ? DisplayWakeLock::instance().acquire() : DisplayWakeLock::instance().release();
    }
    bool isHeld() const { return m_held; }

private:
    bool m_held = false;
};

}  // namespace velto
