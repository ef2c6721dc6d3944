// The application root's logic: which router to follow, whether the first page is known yet,
// whether a player page is showing, whether the device is online, which theme is in effect.
// RootView.qml lays it out.
#pragma once

#include "features/auth/AuthProvider.h"
#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <vector>

namespace velto {

struct RootDecision {
    bool playerActive;
    bool online;
    bool operator==(const RootDecision&) const = default;
};

// A player shows on "/player" and "/live-tv" locations, else as the player activity says (the
// tracker's flag before its first value); the device counts as online while a player shows,
// while no connectivity value is known, and after a connectivity error.
RootDecision decideRoot(const QString& path, const AsyncValue<bool>& playerActivity, bool trackerFlag,
                        const AsyncValue<bool>& connectivity);

// The first page is known once the notice's acceptance is read (a failed read counts as not
// accepted, as the redirect has it) and, unless the notice comes first, the sign-in state.
bool isFirstPageKnown(const AsyncValue<bool>& disclaimerAccepted, AuthStatus auth);

// Whether the start holds the background work back: from Application::start until the first
// page is on screen, so what that page does not show (the automatic synchronisation, the
// watch-next hook) does not compete with it for the keyring, the backend and the UI thread.
// Never held without Application (pages tested alone).
class StartupHold : public Notifier<bool> {
    Q_OBJECT
public:
    bool build() override { return false; }
    bool held() const { return state(); }
    void setHeld(bool held) { setState(held); }
};
extern const NotifierProvider<StartupHold> startupHoldProvider;

class AppRoot : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::Router* router READ router NOTIFY routerChanged)
    // Until then no page shows: the one the redirect is about to replace would only flash.
    Q_PROPERTY(bool firstPageKnown READ firstPageKnown NOTIFY stateChanged)
    Q_PROPERTY(bool playerActive READ playerActive NOTIFY stateChanged)
    Q_PROPERTY(bool online READ online NOTIFY stateChanged)
    Q_PROPERTY(bool offlineBannerShown READ offlineBannerShown NOTIFY stateChanged)
    Q_PROPERTY(bool darkTheme READ darkTheme NOTIFY stateChanged)

public:
    explicit AppRoot(QObject* parent = nullptr);
    ~AppRoot() override;

    Router* router() const { return m_router.get(); }
    bool firstPageKnown() const { return m_firstPageKnown; }
    bool playerActive() const { return m_playerActive; }
    bool online() const { return m_online; }
    bool offlineBannerShown() const { return !m_online && !m_playerActive; }
    bool darkTheme() const { return m_darkTheme; }

    // Providers the root keeps built while no player page shows (automatic synchronisation, the
    // watch-next hook), once the start no longer holds them. Features register theirs before the
    // root starts.
    static void keepAliveWhileNoPlayer(const ProviderBase& provider);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routerChanged();
    void stateChanged();
    // The window came back to the foreground.
    void resumed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void onApplicationStateChanged(Qt::ApplicationState state);

    QPointer<Container> m_container;
    std::shared_ptr<Router> m_router;
    std::vector<Subscription> m_subscriptions;
    std::vector<Subscription> m_background;
    bool m_backgroundWatched = false;
    bool m_firstPageKnown = false;
    bool m_playerActive = false;
    bool m_online = true;
    bool m_darkTheme = true;
};

}  // namespace velto
