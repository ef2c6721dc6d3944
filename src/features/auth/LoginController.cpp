/*
 * Checks the login form, hands the credentials to the AuthNotifier and follows its state back to
 * the page. Form errors take the same way as backend errors: submitAsync() sets them on the
 * notifier, and onAuthChanged() copies them into this controller. Navigation also hangs on that
 * state, not on the end of the request, so a sign-in that came from elsewhere moves the page on
 * too.
 */
#include "features/auth/LoginController.h"

#include "features/auth/AuthProvider.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"

#include <QRegularExpression>

namespace velto {

namespace {

const QRegularExpression& emailPattern()
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-zA-Z0-9._%+\-]+@[a-zA-Z0-9.\-]+\.[a-zA-Z]{2,}$)"));
    return pattern;
}

// Checked for registration only; a login with a shorter password is still sent.
constexpr int kMinimumPasswordLength = 8;

}  // namespace

void LoginController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    // Recorded before listening, so a page that opens with the user already signed in does not
    // count that as a fresh sign-in.
    m_wasAuthenticated = m_container->read(authProvider).authenticated();
    m_auth = m_container->listen(authProvider, [this] { onAuthChanged(); });
    // Called once by hand to pick up an error that the state already holds.
    onAuthChanged();
}

void LoginController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
}

void LoginController::setEmail(const QString& email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
}

void LoginController::setPassword(const QString& password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
}

void LoginController::setConfirmation(const QString& confirmation)
{
    if (m_confirmation == confirmation)
        return;
    m_confirmation = confirmation;
    emit confirmationChanged();
}

void LoginController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void LoginController::onAuthChanged()
{
    if (!m_container)
        return;
    const AuthState state = m_container->read(authProvider);
    if (state.errorText() != m_error) {
        m_error = state.errorText();
        emit errorChanged();
    }
    const bool authenticated = state.authenticated();
    // Only the step into Authenticated navigates: Unauthenticated, Loading, Authenticated gives
    // one move, and a later change that stays Authenticated gives none.
    if (authenticated && !m_wasAuthenticated)
        handlePostAuthNavigation();
    m_wasAuthenticated = authenticated;
}

void LoginController::handlePostAuthNavigation()
{
    if (!m_container)
        return;
    auto router = m_container->read(routerProvider);
    // Only while this page is the one shown (the redirect may have moved on already).
    if (m_route && router->current() != m_route)
        return;
    router->go(QString::fromLatin1(routes::kProfiles));
}

void LoginController::submit()
{
    if (!m_loading)
        submitAsync();
}

QCoro::Task<> LoginController::submitAsync()
{
    if (!m_container)
        co_return;
    const QString email = m_email.trimmed();
    const QString password = m_password;  // as typed: blanks are part of it
    if (email.isEmpty() || password.isEmpty())
        co_return;
    auto& auth = m_container->notifier(authProvider);
    const AppLocalizations t = pageLocalizations();
    if (!emailPattern().match(email).hasMatch()) {
        auth.setError(t.loginInvalidEmail());
        co_return;
    }
    if (m_registrationMode) {
        if (password.size() < kMinimumPasswordLength) {
            auth.setError(t.loginPasswordTooShort());
            co_return;
        }
        if (m_confirmation != password) {
            auth.setError(t.loginPasswordsDoNotMatch());
            co_return;
        }
    }
    // Both objects can go away during the request, so the loading flag is reset only if the page
    // still exists.
    QPointer<LoginController> self(this);
    QPointer<AuthNotifier> notifier(&auth);
    setLoading(true);
    if (m_registrationMode)
        co_await notifier->registerAccount(email, password);
    else
        co_await notifier->login(email, password);
    if (self)
        setLoading(false);
}

void LoginController::toggleMode()
{
    m_registrationMode = !m_registrationMode;
    // A repeated password belongs to one registration attempt; email and password are kept across
    // the switch.
    setConfirmation(QString());
    emit registrationModeChanged();
    if (m_container)
        m_container->notifier(authProvider).clearError();
}

void LoginController::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    emit passwordHiddenChanged();
}

}  // namespace velto
