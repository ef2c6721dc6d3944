// Keeps the machine from going to sleep while work runs that the user does not watch (a source's
// synchronisation: reading, fetching, compressing and uploading). Holders are counted: the system
// may sleep again when the last one lets go. Windows asks the power manager for a system-required
// request; Linux asks logind for a "sleep:idle" inhibitor lock over D-Bus, held as long as its
// file descriptor is open (a system without logind sleeps as it would).
#pragma once

#include <QObject>

namespace velto {

class SystemWakeLock : public QObject {
    Q_OBJECT

public:
    static SystemWakeLock& instance();

    void acquire();
    void release();
    bool isHeld() const { return m_holders > 0; }

signals:
    void heldChanged(bool held);

private:
    SystemWakeLock() = default;
    void inhibit();
    void uninhibit();

    int m_holders = 0;
    struct Platform;
    Platform* m_platform = nullptr;
    bool m_unavailableLogged = false;
};

// One holder of the wake lock for as long as it lives.
class SystemWakeLockHolder {
public:
    SystemWakeLockHolder() { SystemWakeLock::instance().acquire(); }
    ~SystemWakeLockHolder() { SystemWakeLock::instance().release(); }
    SystemWakeLockHolder(const SystemWakeLockHolder&) = delete;
    SystemWakeLockHolder& operator=(const SystemWakeLockHolder&) = delete;
};

}  // namespace velto
