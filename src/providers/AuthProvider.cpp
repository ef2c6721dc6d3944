/*
 * Starts in Loading, looks for stored tokens and settles on signed in or signed out; afterwards
 * the setters move the state.
 */
#include "providers/AuthProvider.h"

#include "core/TokenStorage.h"

#include <QDebug>
#include <QPointer>

namespace velto {

const NotifierProvider<AuthNotifier> authProvider(QStringLiteral("authProvider"));

AuthState AuthNotifier::build()
{
    checkAuth();
    return AuthState(AuthStatus::Loading);
}

QCoro::Task<> AuthNotifier::checkAuth()
{
    // The notifier may be destroyed during the wait; the pointer then reads null and the result is
    // dropped.
    QPointer<AuthNotifier> self(this);
    bool signedIn = false;
    try {
        signedIn = co_await TokenStorage::hasTokens();
    } catch (const std::exception& e) {
        // A failed read leaves signedIn false, so the state still leaves Loading.
        qDebug().noquote() << "[AUTH] reading the stored tokens failed:" << e.what();
    }
    if (self)
        setState(AuthState(signedIn ? AuthStatus::Authenticated : AuthStatus::Unauthenticated));
}

void AuthNotifier::setError(const QString& message)
{
    setState(state().copyWith(AuthStatus::Unauthenticated, message));
}

void AuthNotifier::clearError()
{
    // Clearing also sets Unauthenticated, so without this check it would sign out a session that
    // has no error.
    if (state().error())
        setState(state().copyWith(AuthStatus::Unauthenticated));
}

void AuthNotifier::setAuthenticated()
{
    setState(state().copyWith(AuthStatus::Authenticated));
}

}  // namespace velto
