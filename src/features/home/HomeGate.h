// The readiness gate of the home page: from the profile's sources it chooses the loading page,
// the failure page (with its automatic reloads), the hand-over to onboarding, the waiting page or
// the main shell. HomeScreen.qml shows what it chose; PreparingContentState is the waiting page's
// own poll and patience.
#pragma once

#include "features/home/HomeReadiness.h"
#include "features/sources/SourceProviders.h"
#include "features/sources/SourcesPoll.h"
#include "nav/Router.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velto {

class HomeGate : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(Page page READ page NOTIFY decisionChanged)
    Q_PROPERTY(bool contentReady READ contentReady NOTIFY decisionChanged)

public:
    enum class Page { Loading, Failure, Onboarding, Skeleton, Waiting, Shell };
    Q_ENUM(Page)
    struct Decision {
        Page page = Page::Loading;
        // On the waiting page: some active source is not synchronising its content and has done so once.
        bool contentReady = false;
    };
    // The page for a list of sources (fresh, or the one held while it reloads).
    static Decision decideFromSources(const SourceList& sources, bool refreshing, bool continueChosen, const QDateTime& now);

    explicit HomeGate(QObject* parent = nullptr);

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    Page page() const { return m_decision.page; }
    bool contentReady() const { return m_decision.contentReady; }

    // The failure page's button: the automatic reloads start over.
    Q_INVOKABLE void retry();
    // The waiting page's button: the shell, for the rest of this page's life.
    Q_INVOKABLE void continueWithoutWaiting();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void decisionChanged();

private:
    void update();
    Decision decide();
    void scheduleRetry();
    void reloadSources();
    void handOverToOnboarding();
    // Whether the gate's page is the router's current one (always, for a gate given no route).
    bool onCurrentPage() const;

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    bool m_hadRoute = false;
    Subscription m_sources;
    Subscription m_auth;
    Decision m_decision;
    std::optional<SourceList> m_lastKnown;
    bool m_failureShown = false;
    bool m_continueChosen = false;
    int m_retryCount = 0;
    QTimer m_retry;
};

// The waiting page's state, made anew each time the gate shows that page: it re-reads the sources
// periodically and, after its patience, says so.
class PreparingContentState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool timedOut READ timedOut NOTIFY timedOutChanged)

public:
    explicit PreparingContentState(QObject* parent = nullptr);
    bool timedOut() const { return m_timedOut; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void timedOutChanged();

private:
    SourcesPoll m_poll;
    QTimer m_patience;
    bool m_timedOut = false;
};

}  // namespace velto
