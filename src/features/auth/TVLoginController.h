// The television code login: obtains a code from the backend, shows it, and polls every 3 s
// until another signed-in device confirms it (signed in, on to the profiles) or it expires.
// Closing the page stops the polling; a reply that arrives after that is ignored.
#pragma once

#include "nav/Router.h"
#include "net/HttpClient.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

namespace velto {

class TVLoginController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(QString code READ code NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY stateChanged)
    Q_PROPERTY(bool polling READ polling NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kPollInterval{3000};
    // Tests shorten the poll interval; the default is kPollInterval.
    static void setPollInterval(std::chrono::milliseconds interval);

    explicit TVLoginController(QObject* parent = nullptr);
    ~TVLoginController() override;

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    QString code() const { return m_code; }
    QString error() const { return m_error; }
    bool loading() const { return m_loading; }
    bool expired() const { return m_expired; }
    bool polling() const { return m_timer.isActive(); }

    // Obtains a new code (also "Get new code" and the error view's retry).
    Q_INVOKABLE void generateCode();
    Q_INVOKABLE void signInWithEmail();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void stateChanged();

private:
    QCoro::Task<> generateCodeAsync();
    void startPolling(const QString& code);
    void stopPolling();
    QCoro::Task<> poll(QString code, int session);
    bool isShown() const;

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    QTimer m_timer;
    // Every request of the page carries it; closing the page cancels them.
    std::shared_ptr<CancelToken> m_cancel = CancelToken::create();
    // Replies of an earlier code, or after the end of polling, are ignored.
    int m_session = 0;
    QString m_polledCode;
    QString m_code;
    QString m_error;
    bool m_loading = true;
    bool m_expired = false;
};

}  // namespace velto
