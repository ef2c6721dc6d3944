// Whether a user is signed in to the backend, and every change of that.
#pragma once

#include "state/Container.h"

#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

// The order is visible to QML: statusValue() gives 0 for Loading, 1 for Authenticated and 2 for
// Unauthenticated. A value inserted in between would shift the numbers.
enum class AuthStatus { Loading, Authenticated, Unauthenticated };

// A value without setters: a change is made by replacing the whole state, which is why the
// properties can be CONSTANT.
class AuthState {
    Q_GADGET
    Q_PROPERTY(int status READ statusValue CONSTANT)
    Q_PROPERTY(bool authenticated READ authenticated CONSTANT)
    Q_PROPERTY(bool loading READ loading CONSTANT)
    Q_PROPERTY(QString error READ errorText CONSTANT)
    Q_PROPERTY(bool hasError READ hasError CONSTANT)

public:
    AuthState() = default;
    explicit AuthState(AuthStatus status, std::optional<QString> error = std::nullopt)
        : m_status(status), m_error(std::move(error)) {}

    AuthStatus status() const { return m_status; }
    const std::optional<QString>& error() const { return m_error; }
    // A new state with that status; the error is the given one or none.
    AuthState copyWith(AuthStatus status, std::optional<QString> error = std::nullopt) const
    {
        AuthState s = *this;
        s.m_status = status;
        s.m_error = std::move(error);
        return s;
    }

    int statusValue() const { return int(m_status); }
    bool authenticated() const { return m_status == AuthStatus::Authenticated; }
    bool loading() const { return m_status == AuthStatus::Loading; }
    // No error and an empty error both read as empty text here; hasError() tells them apart.
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    // Compares status and error, so two Unauthenticated states with different messages are
    // different.
    bool operator==(const AuthState&) const = default;

private:
    AuthStatus m_status = AuthStatus::Loading;
    std::optional<QString> m_error;
};

class AuthNotifier : public Notifier<AuthState> {
    Q_OBJECT
public:
    // Returns Loading without waiting for the token check it starts.
    AuthState build() override;

    // Also sets the status to Unauthenticated, whatever it was before.
    Q_INVOKABLE void setError(const QString& message);
    Q_INVOKABLE void clearError();
    Q_INVOKABLE void setAuthenticated();

private:
    // May outlast the notifier.
    QCoro::Task<> checkAuth();
};

extern const NotifierProvider<AuthNotifier> authProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::AuthState)
