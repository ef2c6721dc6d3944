// The login and registration page's logic: the form checks, the hand-over to the sign-in state,
// and the move to the profile selection once signed in.
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

// The form values live here, while the error is a copy of the one in the sign-in state. Setters
// emit only on a real change, which keeps two-way QML bindings from looping.
class LoginController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(bool registrationMode READ registrationMode NOTIFY registrationModeChanged)
    Q_PROPERTY(bool passwordHidden READ passwordHidden NOTIFY passwordHiddenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    explicit LoginController(QObject* parent = nullptr) : QObject(parent) {}

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    QString email() const { return m_email; }
    void setEmail(const QString& email);
    QString password() const { return m_password; }
    void setPassword(const QString& password);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString& confirmation);
    bool registrationMode() const { return m_registrationMode; }
    bool passwordHidden() const { return m_passwordHidden; }
    bool loading() const { return m_loading; }
    // The sign-in state's error: a form check or the backend's answer.
    QString error() const { return m_error; }

    // Ignored while a request is running, so a double press sends one request.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void togglePasswordHidden();

    void classBegin() override {}
    // QML calls this after the initial properties are set, so the route is normally known before
    // the first look at the sign-in state.
    void componentComplete() override;

signals:
    void routeChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void registrationModeChanged();
    void passwordHiddenChanged();
    void loadingChanged();
    void errorChanged();

private:
    QCoro::Task<> submitAsync();
    void onAuthChanged();
    void handlePostAuthNavigation();
    void setLoading(bool loading);

    // Null until componentComplete() has found a container; without one submit() does nothing.
    QPointer<Container> m_container;
    // The page's own entry, compared with the router's current one before navigating. When none is
    // set, that comparison is skipped.
    QPointer<RouteEntry> m_route;
    // The listener captures this controller, so the subscription is held as a member and must not
    // outlive it.
    Subscription m_auth;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    // Kept so that errorChanged is emitted only when the text differs; empty means no error.
    QString m_error;
    bool m_registrationMode = false;
    bool m_passwordHidden = true;
    // Covers only a request started by this page, not the Loading status of the sign-in state.
    bool m_loading = false;
    // The previous sign-in status, needed to tell a new sign-in from a state that was already
    // authenticated.
    bool m_wasAuthenticated = false;
};

}  // namespace velto
