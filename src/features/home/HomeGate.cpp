#include "features/home/HomeGate.h"

#include "base/Clock.h"
#include "features/auth/AuthProvider.h"
#include "features/sources/SourceSyncStatus.h"
#include "nav/Routes.h"

#include <algorithm>

namespace velto {

HomeGate::Decision HomeGate::decideFromSources(const SourceList& sources, bool refreshing, bool continueChosen, const QDateTime& now)
{
    if (sources.isEmpty())
        return {refreshing ? Page::Skeleton : Page::Onboarding, false};
    const SourceList active = activeSources(sources);
    const auto any = [&active](auto test) { return std::any_of(active.begin(), active.end(), test); };
    const bool matched = any([](const Source& s) { return s.tmdbInitialMatchDone(); });
    const bool pending = any([](const Source& s) { return s.contentSyncInProgress() || (s.tmdbSyncInProgress() && !s.tmdbInitialMatchDone()); });
    if (continueChosen || matched || (!pending && !hasRecentUnsyncedSource(active, now)))
        return {Page::Shell, false};
    return {Page::Waiting, any([](const Source& s) { return !s.contentSyncInProgress() && s.lastSyncedAt().has_value(); })};
}

HomeGate::HomeGate(QObject* parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] {
        // A page on its way out (its route replaced) no longer asks: under load its exit can
        // last, and its reloads would add to those of the page that took its place.
        if (!onCurrentPage())
            return;
        ++m_retryCount;
        reloadSources();
    });
}

bool HomeGate::onCurrentPage() const
{
    if (!m_hadRoute)
        return true;
    return m_route && m_container && m_container->read(routerProvider)->current() == m_route;
}

void HomeGate::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    m_hadRoute = m_hadRoute || route;
    emit routeChanged();
}

void HomeGate::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_sources = m_container->listen(sourcesProvider, [this] { update(); });
    // The hand-over to onboarding waits for the sign-in to be known.
    m_auth = m_container->listen(authProvider, [this] {
        if (m_decision.page == Page::Onboarding)
            handOverToOnboarding();
    });
    update();
}

void HomeGate::update()
{
    const Decision decision = decide();
    const bool changed = decision.page != m_decision.page || decision.contentReady != m_decision.contentReady;
    m_decision = decision;
    if (changed)
        emit decisionChanged();
    // Every decision for onboarding asks again; the hand-over itself happens once.
    if (decision.page == Page::Onboarding)
        handOverToOnboarding();
}

HomeGate::Decision HomeGate::decide()
{
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    if (sources.hasValue() && !sources.value().isEmpty()) {
        m_lastKnown = sources.value();
        m_retryCount = 0;
        m_retry.stop();
    }
    const QDateTime now = clock::now();
    if (sources.hasError()) {
        scheduleRetry();
        if (m_lastKnown)
            return decideFromSources(*m_lastKnown, false, m_continueChosen, now);
        m_failureShown = true;
        return {Page::Failure, false};
    }
    if (sources.isLoading()) {
        // A reload keeps what the held list or failure showed: the polls never flash the loading
        // page. After a failure the list a reload still holds is older than that failure (an empty
        // one would send the user to onboarding).
        if (m_failureShown)
            return {Page::Failure, false};
        if (sources.hasValue())
            return decideFromSources(sources.value(), true, m_continueChosen, now);
        return {Page::Loading, false};
    }
    m_failureShown = false;
    return decideFromSources(sources.value(), false, m_continueChosen, now);
}

void HomeGate::scheduleRetry()
{
    m_retry.stop();
    const auto delay = retryDelay(m_container->read(homeTimingsProvider), m_retryCount);
    if (delay)
        m_retry.start(*delay);
}

void HomeGate::reloadSources()
{
    if (m_container)
        m_container->invalidate(sourcesProvider);
}

void HomeGate::retry()
{
    m_retryCount = 0;
    m_retry.stop();
    reloadSources();
}

void HomeGate::continueWithoutWaiting()
{
    m_continueChosen = true;
    update();
}

void HomeGate::handOverToOnboarding()
{
    if (!m_container || !m_container->read(authProvider).authenticated())
        return;
    // After the frame: the page is still being built.
    QTimer::singleShot(0, this, [this] {
        if (!m_container || m_decision.page != Page::Onboarding)
            return;
        const auto router = m_container->read(routerProvider);
        if (m_route && router->current() != m_route)
            return;
        router->replace(QString::fromLatin1(routes::kOnboarding));
    });
}

PreparingContentState::PreparingContentState(QObject* parent) : QObject(parent)
{
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        emit timedOutChanged();
    });
}

void PreparingContentState::componentComplete()
{
    Container* container = Container::of(this);
    if (!container)
        return;
    const HomeTimings timings = container->read(homeTimingsProvider);
    m_poll.setContainer(container);
    m_poll.setInterval(int(timings.waitingPoll.count()));
    m_poll.setActive(true);
    m_patience.start(timings.waitingPatience);
}

}  // namespace velto
