#include "features/profiles/OnboardingGate.h"

#include "features/auth/AuthProvider.h"
#include "features/profiles/AccountSources.h"
#include "nav/Routes.h"

#include <QTimer>

namespace velto {

void OnboardingGate::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
}

void OnboardingGate::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_auth = m_container->listen(authProvider, [this] { check(); });
    auto router = m_container->read(routerProvider);
    connect(router.get(), &Router::locationChanged, this, [this, router = router.get()] {
        if (m_route && router->current() == m_route)
            check();
    });
    check();
}

void OnboardingGate::check()
{
    if (!m_container || m_left)
        return;
    // Signed out (or not known yet, at start): asking would only fail, and that failure would be
    // what the next page of the signed-in account reads.
    if (!m_container->read(authProvider).authenticated())
        return;
    if (!m_sources.active())
        m_sources = m_container->listen(hasSourcesProvider, [this] { check(); });
    const AsyncValue<bool> has = m_container->read(hasSourcesProvider);
    if (has.isLoading() || has.hasError() || has.value())
        return;
    // After the frame: the page that holds the gate is still being built.
    QTimer::singleShot(0, this, [this] {
        if (!m_container || m_left)
            return;
        auto router = m_container->read(routerProvider);
        if (m_route && router->current() != m_route)
            return;
        m_left = true;
        router->replace(QString::fromLatin1(routes::kOnboarding));
    });
}

}  // namespace velto
