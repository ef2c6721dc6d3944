/*
 * Snack-bar requests leave here as signals: a show call takes a new id, keeps any action under it
 * and emits the request, and the id comes back through triggerAction to run that action. With no
 * host attached, both show calls return before an id is taken or an action stored. C++ callers and
 * the QML engine share the one instance from key().
 */
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QQmlEngine>

namespace velto {

ScaffoldMessenger& ScaffoldMessenger::key()
{
    static ScaffoldMessenger* messenger = new ScaffoldMessenger;  // lives until the process ends
    return *messenger;
}

ScaffoldMessenger* ScaffoldMessenger::create(QQmlEngine*, QJSEngine*)
{
    auto* m = &key();
    // The engine would otherwise take ownership of the singleton and could delete the object that
    // key() still hands out.
    QQmlEngine::setObjectOwnership(m, QQmlEngine::CppOwnership);
    return m;
}

void ScaffoldMessenger::attachHost(QObject* host)
{
    m_host = host;
    emit hostChanged();
}

void ScaffoldMessenger::detachHost(QObject* host)
{
    // A view that detaches after another has attached must not clear the newer host.
    if (m_host == host) {
        m_host = nullptr;
        emit hostChanged();
    }
}

void ScaffoldMessenger::showSnackBar(const QString& text, int durationMs, const QString& actionLabel,
                                     std::function<void()> action)
{
    if (!hasMessenger())
        return;
    const int id = m_nextId++;
    if (action)
        m_actions.insert(id, std::move(action));
    emit snackBarRequested(id, text, durationMs, actionLabel);
}

void ScaffoldMessenger::showSnackBar(SnackBar bar)
{
    if (!hasMessenger())
        return;
    const int id = m_nextId++;
    if (bar.action)
        m_actions.insert(id, std::move(bar.action));
    emit styledSnackBarRequested(id, QVariantMap{
                                         {QStringLiteral("text"), bar.text},
                                         {QStringLiteral("title"), bar.title},
                                         {QStringLiteral("icon"), bar.icon},
                                         {QStringLiteral("iconColor"), bar.iconColor.isValid() ? QVariant(bar.iconColor) : QVariant()},
                                         {QStringLiteral("duration"), bar.durationMs},
                                         {QStringLiteral("margin"), bar.margin},
                                         {QStringLiteral("action"), bar.actionLabel},
                                     });
}

void ScaffoldMessenger::hideCurrentSnackBar()
{
    emit hideRequested();
}

void ScaffoldMessenger::triggerAction(int id)
{
    // The entry is removed before the call, so a second press with the same id gets an empty
    // function and does nothing.
    if (auto action = m_actions.take(id))
        action();
}

}  // namespace velto
