// The first-source page's logic: the set-up form (Xtream server or M3U playlist, name, automatic
// synchronisation), its checks, the check against the provider itself, the creation of the
// account's source, the first synchronisation started in the background, and the move on to the
// first profile at once.
#pragma once

#include "l10n/Localization.h"
#include "nav/Router.h"
#include "net/HttpClient.h"
#include "records/Source.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class OrderedJsonObject;

class OnboardingController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool isXtream READ isXtream NOTIFY formChanged)
    Q_PROPERTY(bool autoSyncEnabled READ autoSyncEnabled NOTIFY formChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString m3uUrl READ m3uUrl WRITE setM3uUrl NOTIFY formChanged)
    Q_PROPERTY(QString serverUrl READ serverUrl WRITE setServerUrl NOTIFY formChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY formChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY formChanged)
    Q_PROPERTY(QString autoSyncDays READ autoSyncDays WRITE setAutoSyncDays NOTIFY formChanged)
    Q_PROPERTY(bool obscurePassword READ obscurePassword NOTIFY formChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY stateChanged)

public:
    explicit OnboardingController(QObject* parent = nullptr);

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);

    bool isXtream() const { return m_isXtream; }
    bool autoSyncEnabled() const { return m_autoSyncEnabled; }
    QString name() const { return m_name; }
    void setName(const QString& v) { setField(m_name, v); }
    QString m3uUrl() const { return m_m3uUrl; }
    void setM3uUrl(const QString& v) { setField(m_m3uUrl, v); }
    QString serverUrl() const { return m_serverUrl; }
    void setServerUrl(const QString& v) { setField(m_serverUrl, v); }
    QString username() const { return m_username; }
    void setUsername(const QString& v) { setField(m_username, v); }
    QString password() const { return m_password; }
    void setPassword(const QString& v) { setField(m_password, v); }
    QString autoSyncDays() const { return m_autoSyncDays; }
    void setAutoSyncDays(const QString& v) { setField(m_autoSyncDays, v); }
    bool obscurePassword() const { return m_obscurePassword; }
    bool isSubmitting() const { return m_isSubmitting; }
    QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    QString statusMessage() const { return m_statusMessage.value_or(QString()); }

    // The segments: the kind of source; clears a shown error.
    Q_INVOKABLE void chooseXtream(bool xtream);
    // Turning it on puts "7" into a blank days field.
    Q_INVOKABLE void setAutoSyncEnabled(bool enabled);
    Q_INVOKABLE void toggleObscurePassword();
    Q_INVOKABLE void submit();

    void classBegin() override {}
    void componentComplete() override;

    // The days of the automatic synchronisation, or the message that refuses the field.
    struct Days {
        std::optional<int> value;
        QString error;
    };
    static Days parseAutoSyncEveryDays(bool enabled, const QString& field, const AppLocalizations& t);
    // The body of POST "/users/me/sources".
    static OrderedJsonObject sourceBody(const QString& name, const QString& url, std::optional<int> autoSyncEveryDays,
                                        const std::optional<QString>& host, const std::optional<QString>& username,
                                        const std::optional<QString>& password);

signals:
    void routeChanged();
    void formChanged();
    void stateChanged();

private:
    void setField(QString& field, const QString& value);
    void setError(const QString& message);
    QCoro::Task<> handleSubmit();

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    bool m_isXtream = true;
    bool m_autoSyncEnabled = false;
    QString m_name;
    QString m_m3uUrl;
    QString m_serverUrl;
    QString m_username;
    QString m_password;
    QString m_autoSyncDays;
    bool m_obscurePassword = true;
    bool m_isSubmitting = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_statusMessage;
};

}  // namespace velto
