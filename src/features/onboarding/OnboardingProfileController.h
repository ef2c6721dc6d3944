// The first-profile page's logic: the form (name, avatar, optional four-digit PIN, kids profile
// and age), the creation of the profile, the link of the source just created, the profile in use
// and the saved default, and the way on to the home page.
#pragma once

#include "nav/Router.h"
#include "records/Profile.h"
#include "state/Container.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velto {

class OrderedJsonObject;

class OnboardingProfileController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    // The source created by the first-source page; empty when the route names none.
    Q_PROPERTY(QString source READ source NOTIFY routeChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString pin READ pin WRITE setPin NOTIFY formChanged)
    Q_PROPERTY(bool isKids READ isKids WRITE setIsKids NOTIFY formChanged)
    Q_PROPERTY(int kidsAge READ kidsAge NOTIFY formChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl WRITE setAvatarUrl NOTIFY formChanged)
    Q_PROPERTY(bool pinEnabled READ pinEnabled WRITE setPinEnabled NOTIFY formChanged)
    Q_PROPERTY(bool canLowerAge READ canLowerAge NOTIFY formChanged)
    Q_PROPERTY(bool canRaiseAge READ canRaiseAge NOTIFY formChanged)
    Q_PROPERTY(bool isSubmitting READ isSubmitting NOTIFY submittingChanged)

public:
    static constexpr int kMinKidsAge = 3;
    static constexpr int kMaxKidsAge = 17;
    static constexpr int kDefaultKidsAge = 7;

    explicit OnboardingProfileController(QObject* parent = nullptr) : QObject(parent) {}

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    QString source() const { return m_source.value_or(QString()); }
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString pin() const { return m_pin; }
    void setPin(const QString& pin);
    bool isKids() const { return m_isKids; }
    void setIsKids(bool kids);
    int kidsAge() const { return m_kidsAge; }
    QString avatarUrl() const { return m_avatarUrl; }
    void setAvatarUrl(const QString& value);
    bool pinEnabled() const { return m_pinEnabled; }
    // Turning it off also empties the PIN.
    void setPinEnabled(bool enabled);
    bool canLowerAge() const { return m_kidsAge > kMinKidsAge; }
    bool canRaiseAge() const { return m_kidsAge < kMaxKidsAge; }
    bool isSubmitting() const { return m_isSubmitting; }

    Q_INVOKABLE void lowerAge();
    Q_INVOKABLE void raiseAge();
    Q_INVOKABLE void submit();

    void classBegin() override {}
    void componentComplete() override;

    // Exactly four characters that read as an integer.
    static bool isValidProfilePin(const QString& pin);
    // The body of POST "/profiles", all five members in order.
    static OrderedJsonObject profileBody(const QString& name, const QString& avatarUrl, bool isKids, int kidsAge,
                                         bool pinEnabled, const QString& pin);
    // The id of the created profile that a creation reply names ({"profile": {"id": ...}}).
    static std::optional<QString> createdProfileId(const QJsonValue& reply);

signals:
    void routeChanged();
    void formChanged();
    void submittingChanged();

private:
    QCoro::Task<> submitAsync();
    void setSubmitting(bool submitting);

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    std::optional<QString> m_source;
    QString m_name;
    QString m_pin;
    bool m_isKids = false;
    int m_kidsAge = kDefaultKidsAge;
    QString m_avatarUrl = QStringLiteral("dicebear:lorelei:Felix");
    bool m_pinEnabled = false;
    bool m_isSubmitting = false;
};

}  // namespace velto
