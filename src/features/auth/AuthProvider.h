// Whether a user is signed in to the backend, and every change of that: the check at start,
// e-mail login and registration, logout here or on every device, the renewal of the access
// token ahead of time when the window returns, and the reset of all account-bound state.
#pragma once

#include "net/HttpClient.h"
#include "records/User.h"
#include "state/Container.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

class TestAuthNotifier;

namespace velto {

enum class AuthStatus { Loading, Authenticated, Unauthenticated };

class AuthState {
    Q_GADGET
    Q_PROPERTY(int status READ statusValue CONSTANT)
    Q_PROPERTY(bool authenticated READ authenticated CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    Q_PROPERTY(QString error READ errorText CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)

public:
    AuthState() = default;
    explicit AuthState(AuthStatus status, std::optional<QString> error = std::nullopt, std::optional<User> user = std::nullopt)
        : m_status(status), m_user(std::move(user)), m_error(std::move(error)) {}

    AuthStatus status() const { return m_status; }
    // The account as the last login or registration reply gave it; none after a start with
    // stored tokens.
    const std::optional<User>& user() const { return m_user; }
    const std::optional<QString>& error() const { return m_error; }
    // A new state with that status; the error is the given one or none; the user is the given
    // one or the old one.
    AuthState copyWith(AuthStatus status, std::optional<QString> error = std::nullopt, std::optional<User> user = std::nullopt) const
    {
        AuthState s = *this;
        s.m_status = status;
        s.m_error = std::move(error);
        if (user)
            s.m_user = std::move(user);
        return s;
    }

    int statusValue() const { return int(m_status); }
    bool authenticated() const { return m_status == AuthStatus::Authenticated; }
    bool loading() const { return m_status == AuthStatus::Loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    bool operator==(const AuthState&) const = default;

private:
    AuthStatus m_status = AuthStatus::Loading;
    std::optional<User> m_user;
    std::optional<QString> m_error;
};

class AuthNotifier : public Notifier<AuthState> {
    Q_OBJECT
public:
    ~AuthNotifier() override;
    AuthState build() override;

    // The outcome is the new state: authenticated with the user (every account-bound provider
    // reset first), or unauthenticated with the backend's "error" text or "Login failed" /
    // "Registration failed". Nothing is thrown.
    QCoro::Task<> login(QString email, QString password);
    QCoro::Task<> registerAccount(QString email, QString password);
    // Forgets the tokens and preferences (but the disclaimer and the device id), the stored
    // replies and decoded images, and resets every account-bound provider. No request.
    QCoro::Task<> logout();
    // Tells the backend to end every session of the account, then logout() whatever its answer:
    // true when the backend confirmed, false when the request failed (the other devices may
    // still be signed in).
    QCoro::Task<bool> logoutAllDevices();
    // Renews the tokens when the access token has no expiry or expires within 300 s.
    QCoro::Task<> proactivelyRefreshIfNeeded();

    Q_INVOKABLE void setError(const QString& message);
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void setAuthenticated();

    // What sign-in and logout reset: the names of the providers and families tagged Tag::Account,
    // in the order they are invalidated; a family is reset as a whole.
    static QStringList invalidatedProviders();

    static constexpr qint64 kRenewAheadSeconds = 300;

private:
    friend class ::TestAuthNotifier;

    QCoro::Task<> checkAuth();
    QCoro::Task<> signIn(QString path, QString email, QString password, QString fallback);
    // Sign-in and sign-out: every account-bound value starts anew; nothing answered before (for
    // the account that left, or while nobody was signed in) is kept or shown.
    void resetAccountProviders();
    std::shared_ptr<HttpClient> dio() const;

    bool m_renewing = false;
};

extern const NotifierProvider<AuthNotifier> authProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::AuthState)
