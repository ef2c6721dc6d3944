/*
 * Keeps the display on from the first holder to the last. acquire and release do the counting and
 * call inhibit and uninhibit only when the count leaves or reaches zero. On Linux the answer
 * arrives later, so m_requestPending and m_cookie carry the state in between.
 */
#include "platform/DisplayWakeLock.h"

#include <QDebug>
#include <QGuiApplication>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace velto {

namespace {
#if defined(Q_OS_LINUX)
constexpr auto kScreenSaverPath = "/org/freedesktop/ScreenSaver";
constexpr auto kScreenSaverInterface = "org.freedesktop.ScreenSaver";
#endif
}  // namespace

DisplayWakeLock& DisplayWakeLock::instance()
{
    // Never destroyed: its D-Bus replies must not outlive the application object at exit.
    static auto* lock = new DisplayWakeLock;
    return *lock;
}

void DisplayWakeLock::acquire()
{
    if (m_holders++ > 0)
        return;
    inhibit();
    emit heldChanged(true);
}

void DisplayWakeLock::release()
{
    // The zero test comes first so that a surplus release can't take the count below zero.
    if (m_holders == 0 || --m_holders > 0)
        return;
    uninhibit();
    emit heldChanged(false);
}

#if defined(Q_OS_WIN)

void DisplayWakeLock::inhibit()
{
    // ES_CONTINUOUS makes the setting last until the next such call. It belongs to the calling
    // thread, so uninhibit has to run on the same one.
    SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
}

void DisplayWakeLock::uninhibit()
{
    SetThreadExecutionState(ES_CONTINUOUS);
}

#elif defined(Q_OS_LINUX)

void DisplayWakeLock::inhibit()
{
    // A release and new acquire during a pending request rely on that request's reply; a second
    // one would bring a cookie that overwrites the first.
    if (m_requestPending || m_cookie != 0)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                                                       QString::fromLatin1(kScreenSaverInterface), QStringLiteral("Inhibit"));
    call << QGuiApplication::applicationDisplayName() << QStringLiteral("Playing a video");
    m_requestPending = true;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_requestPending = false;
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError()) {
            if (!m_unavailableLogged)
                qDebug().noquote() << "[Player] the display may sleep during playback:" << reply.error().message();
            m_unavailableLogged = true;
            // The cookie stays 0 and nothing is pending, so the next first holder asks again.
            return;
        }
        m_cookie = reply.value();
        if (m_holders == 0)  // released while the request was on its way
            uninhibit();
    });
}

void DisplayWakeLock::uninhibit()
{
    if (m_cookie == 0)
        return;  // nothing held; a pending request lets go when it arrives
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromLatin1(kScreenSaverService), QString::fromLatin1(kScreenSaverPath),
                                                       QString::fromLatin1(kScreenSaverInterface), QStringLiteral("UnInhibit"));
    call << m_cookie;
    // Cleared at once, without waiting for a reply, so that a following inhibit sends a new
    // request.
    m_cookie = 0;
    QDBusConnection::sessionBus().asyncCall(call);
}

#else

void DisplayWakeLock::inhibit() {}
void DisplayWakeLock::uninhibit() {}

#endif

}  // namespace velto
