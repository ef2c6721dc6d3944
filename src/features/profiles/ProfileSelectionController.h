// The profile choice's logic ("/profiles"): the account's profiles and the source check, the
// automatic opening of the stored default profile (once per page, never with "?manual=1"; a
// default with a PIN asks for it first), the choice of a card (after its PIN when it has one),
// and a profile created here, which becomes the profile in use and the stored default. Each way on
// leads to "/home", after the frame, while the page is still the one shown.
#pragma once

#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velto {

class ProfileSelectionController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(bool manual READ manual NOTIFY routeChanged)
    // The source check has no answer yet: the page shows only its loading view.
    Q_PROPERTY(bool checkingSources READ checkingSources NOTIFY sourcesChanged)
    // The account has no source: the page waits for its way to onboarding.
    Q_PROPERTY(bool withoutSources READ withoutSources NOTIFY sourcesChanged)
    Q_PROPERTY(ListState listState READ listState NOTIFY listChanged)
    // The Profile values, in the backend's order.
    Q_PROPERTY(QVariantList profiles READ profiles NOTIFY listChanged)

public:
    enum ListState { Loading, Failed, Loaded };
    Q_ENUM(ListState)

    explicit ProfileSelectionController(QObject* parent = nullptr) : QObject(parent) {}

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    bool manual() const;
    bool checkingSources() const;
    bool withoutSources() const;
    ListState listState() const;
    QVariantList profiles() const;

    // A card's action: the profile at that position opens, after its PIN when it has one.
    Q_INVOKABLE void choose(int index);
    // The PIN dialog accepted the PIN of that profile.
    Q_INVOKABLE void unlocked(const QString& profileId);
    // The create dialog saved a profile; the id its reply named, or empty.
    Q_INVOKABLE void created(const QString& profileId);
    Q_INVOKABLE void retry();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void sourcesChanged();
    void listChanged();
    // The PIN dialog is to open for that Profile.
    void pinRequested(const QVariant& profile);

private:
    void update();
    QCoro::Task<> autoSelect();
    QCoro::Task<> openCreated(QString profileId);
    void open(const QString& profileId);
    bool shown() const;

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    Subscription m_profiles;
    Subscription m_sources;
    bool m_autoSelectTried = false;
};

}  // namespace velto
