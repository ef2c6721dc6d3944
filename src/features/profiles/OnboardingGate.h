// Sends an account without any source to onboarding: placed on a page (the profile choice), it
// watches hasSourcesProvider and, once it yields false, replaces that page with "/onboarding"
// after the frame, while the page is still the one shown; a page that was covered then is checked
// again when it is back on top. It asks only once signed in.
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace velto {

class OnboardingGate : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)

public:
    explicit OnboardingGate(QObject* parent = nullptr) : QObject(parent) {}

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();

private:
    void check();

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    Subscription m_auth;
    Subscription m_sources;
    bool m_left = false;
};

}  // namespace velto
