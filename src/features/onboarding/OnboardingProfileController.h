// The first-profile page's logic: the form (name, avatar, optional four-digit PIN, kids profile
// and age), the creation of the profile (or the one onboarding created before, brought up to the
// form), the link of the source just created, the profile in use and the saved default, and the
// way on to the home page; back to the first-source page when that source has gone meanwhile.
#pragma once

#include "features/onboarding/FirstProfileProvider.h"
#include "features/profiles/ProfileFormController.h"
#include "nav/Router.h"
#include "net/HttpClient.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

namespace velto {

class OnboardingProfileController : public ProfileFormController, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    // The source created by the first-source page; empty when the route names none.
    Q_PROPERTY(QString source READ source NOTIFY routeChanged)

public:
    explicit OnboardingProfileController(QObject* parent = nullptr) : ProfileFormController(parent) {}

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    QString source() const { return m_source.value_or(QString()); }

    Q_INVOKABLE void submit();

    void classBegin() override {}
    // The form starts from the profile onboarding created before, when there is one.
    void componentComplete() override;

signals:
    void routeChanged();

private:
    QCoro::Task<> submitAsync();
    // The profile the form describes: the one onboarding created before (updated when the form
    // changed since), else a new one. None when the application closed meanwhile.
    static QCoro::Task<std::optional<QString>> saveProfile(std::shared_ptr<HttpClient> client, QPointer<Container> container,
                                                           ProfileForm form);

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    std::optional<QString> m_source;
};

}  // namespace velto
