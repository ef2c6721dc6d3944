/*
 * Turns the first acquire and the last release into one request to the power manager or logind;
 * the calls in between only change the count. The count follows the holders, not the system's
 * answer, so isHeld() is also true where the request failed. On Linux the answer arrives later, so
 * its handler looks at the count again before it keeps the lock. The members have no locking of
 * their own, so acquire and release belong on one thread.
 */
#include "platform/SystemWakeLock.h"

#include <QDebug>
#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#endif

namespace velto {

#if defined(Q_OS_WIN)

struct SystemWakeLock::Platform {
    HANDLE request = nullptr;
};

void SystemWakeLock::inhibit()
{
    if (!m_platform)
        m_platform = new Platform;
    // The request is created once and kept; later holds only set and clear it.
    if (!m_platform->request) {
        REASON_CONTEXT reason{};
        reason.Version = POWER_REQUEST_CONTEXT_VERSION;
        reason.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
        // The Windows structure takes a pointer to writable text, so a string literal cannot be
        // assigned directly.
        static wchar_t text[] = L"Synchronising a source";
        reason.Reason.SimpleReasonString = text;
        m_platform->request = PowerCreateRequest(&reason);
        // PowerCreateRequest reports failure with this value, not with null. Mapping it to null
        // lets the other checks test for null alone, and the next inhibit() tries again.
        if (m_platform->request == INVALID_HANDLE_VALUE)
            m_platform->request = nullptr;
    }
    if (!m_platform->request || !PowerSetRequest(m_platform->request, PowerRequestSystemRequired)) {
        if (!m_unavailableLogged)
            qDebug().noquote() << "[SYNC] the system may sleep during a synchronisation";
        m_unavailableLogged = true;
    }
}

void SystemWakeLock::uninhibit()
{
    if (m_platform && m_platform->request)
        PowerClearRequest(m_platform->request, PowerRequestSystemRequired);
}

#elif defined(Q_OS_LINUX)

namespace {
constexpr auto kLogindService = "org.freedesktop.login1";
constexpr auto kLogindPath = "/org/freedesktop/login1";
constexpr auto kLogindInterface = "org.freedesktop.login1.Manager";
}  // namespace

struct SystemWakeLock::Platform {
    // The inhibitor lock: held while this descriptor is open.
    QDBusUnixFileDescriptor lock;
    // True from the sending of the call until its reply, while the lock itself is still empty.
    bool requestPending = false;
};

void SystemWakeLock::inhibit()
{
    if (!m_platform)
        m_platform = new Platform;
    // After acquire, release, acquire within one round trip, the second inhibit() returns here;
    // the single reply then finds one holder and keeps the lock.
    if (m_platform->requestPending || m_platform->lock.isValid())
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        if (!m_unavailableLogged)
            qDebug().noquote() << "[SYNC] the system may sleep during a synchronisation: no system bus";
        m_unavailableLogged = true;
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kLogindService), QString::fromLatin1(kLogindPath),
                                                       QString::fromLatin1(kLogindInterface), QStringLiteral("Inhibit"));
    // The arguments are, in logind's order, what to inhibit, who asks, why, and the mode; "block"
    // holds until the descriptor closes, where "delay" would only postpone the sleep.
    call << QStringLiteral("sleep:idle") << QGuiApplication::applicationDisplayName() << QStringLiteral("Synchronising a source")
         << QStringLiteral("block");
    m_platform->requestPending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        // Reset before the error check, so that a failed request does not stop a later inhibit()
        // from asking again.
        m_platform->requestPending = false;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
        if (reply.isError()) {
            if (!m_unavailableLogged)
                qDebug().noquote() << "[SYNC] the system may sleep during a synchronisation:" << reply.error().message();
            m_unavailableLogged = true;
            return;
        }
        if (m_holders > 0)
            m_platform->lock = reply.value();
        // Released while the request was on its way: the reply's descriptor closes with it.
    });
}

void SystemWakeLock::uninhibit()
{
    // While a request is still pending the lock is empty and this changes nothing; the reply
    // handler then sees no holders and keeps none.
    if (m_platform)
        m_platform->lock = QDBusUnixFileDescriptor();  // closing the descriptor lets go
}

#else

struct SystemWakeLock::Platform {};
void SystemWakeLock::inhibit() {}
void SystemWakeLock::uninhibit() {}

#endif

SystemWakeLock& SystemWakeLock::instance()
{
    // Never destroyed: its D-Bus replies must not outlive the application object at exit.
    static auto* lock = new SystemWakeLock;
    return *lock;
}

void SystemWakeLock::acquire()
{
    // The old count decides: 0 becomes 1 and goes on to the request, 1 becomes 2 and returns.
    if (m_holders++ > 0)
        return;
    inhibit();
    emit heldChanged(true);
}

void SystemWakeLock::release()
{
    // A release without a holder is ignored, so the count never falls below zero; 2 becomes 1 and
    // returns, 1 becomes 0 and lets go.
    if (m_holders == 0 || --m_holders > 0)
        return;
    uninhibit();
    emit heldChanged(false);
}

}  // namespace velto
