/*
 * Works out from the source list and the current route whether a synchronisation banner shows,
 * where it sits and when the list is polled. Changes of router, path or hidden state lead to
 * update(), which listens to sourcesProvider only while the banner may show, turns the list into
 * SyncFlags and switches the poll accordingly. When syncing gives way to not syncing, update()
 * queues onSyncCompleted, which reloads the catalogue and the feeds. Until componentComplete has
 * stored a container, update() does nothing.
 */
#include "features/sync/GlobalSyncBannerController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/sources/SourceProviders.h"
#include "nav/Routes.h"
#include "ui/theme/Responsive.h"

#include <QSizeF>

namespace velto {

namespace {

constexpr qreal kOfflineBannerHeight = 56;

}  // namespace

SyncFlags syncFlagsOf(const QList<Source>& sources)
{
    SyncFlags flags;
    for (const Source& s : sources) {
        // An inactive source does not count, even if it reports a synchronisation in progress.
        if (!s.isActive())
            continue;
        flags.content = flags.content || s.contentSyncInProgress();
        flags.live = flags.live || s.liveSyncInProgress();
    }
    return flags;
}

const QStringList& GlobalSyncBannerController::hiddenLocations()
{
    static const QStringList locations = [] {
        QStringList list;
        for (const char* route : {routes::kDisclaimer, routes::kLogin, routes::kTvLogin, routes::kLinkDevice, routes::kProfiles,
                                  routes::kOnboarding, routes::kPlayer, routes::kLiveTv})
            list << QString::fromLatin1(route);
        return list;
    }();
    return locations;
}

GlobalSyncBannerController::GlobalSyncBannerController(QObject* parent) : QObject(parent) {}

GlobalSyncBannerController::~GlobalSyncBannerController() = default;

void GlobalSyncBannerController::componentComplete()
{
    m_container = Container::of(this);
    m_poll.setContainer(m_container);
    update();
}

void GlobalSyncBannerController::setRouter(Router* router)
{
    if (router == m_router)
        return;
    // The old router is let go first; otherwise its path changes would still reach onRouteChanged
    // after the switch.
    disconnect(m_routeConnection);
    m_router = router;
    if (m_router)
        m_routeConnection = connect(m_router, &Router::locationChanged, this, &GlobalSyncBannerController::onRouteChanged);
    m_currentPath = m_router ? m_router->path() : QString();
    emit routerChanged();
    emit layoutChanged();
    update();
}

void GlobalSyncBannerController::onRouteChanged()
{
    const QString path = m_router ? m_router->path() : QString();
    // A location change that leaves the path as it was needs neither a new layout nor another look
    // at the sources.
    if (path == m_currentPath)
        return;
    m_currentPath = path;
    emit layoutChanged();
    update();
}

void GlobalSyncBannerController::setOfflineBannerShown(bool shown)
{
    if (shown == m_offlineBannerShown)
        return;
    m_offlineBannerShown = shown;
    emit layoutChanged();
}

void GlobalSyncBannerController::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    emit hiddenChanged();
    update();
}

void GlobalSyncBannerController::setWindowWidth(qreal width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    emit layoutChanged();
}

void GlobalSyncBannerController::setTopInset(qreal inset)
{
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    emit layoutChanged();
}

void GlobalSyncBannerController::setPollInterval(int ms)
{
    if (m_poll.setInterval(ms))
        emit pollIntervalChanged();
}

bool GlobalSyncBannerController::shouldShowForRoute() const
{
    for (const QString& prefix : hiddenLocations())
        if (m_currentPath.startsWith(prefix))
            return false;
    return true;
}

qreal GlobalSyncBannerController::bannerLeft() const
{
    // Only the exact home path on a large screen counts as wide; paths below home use the narrow
    // margin. The height is passed as 0 because only the width is known here.
    const bool wide = m_currentPath == QLatin1String(routes::kHome) && Responsive::isLargeScreen(QSizeF(m_windowWidth, 0));
    return wide ? 104 : 12;
}

qreal GlobalSyncBannerController::bannerTop() const
{
    const bool wide = m_currentPath == QLatin1String(routes::kHome) && Responsive::isLargeScreen(QSizeF(m_windowWidth, 0));
    // With the offline banner shown and an inset of 24, the wide layout gives 14 + 56 + 24 = 94
    // and the other one 64 + 56 + 24 = 144.
    return (wide ? 14 : 64) + (m_offlineBannerShown ? kOfflineBannerHeight : 0) + m_topInset;
}

void GlobalSyncBannerController::update()
{
    if (!m_container)
        return;
    SyncFlags flags;
    if (m_hidden || !shouldShowForRoute()) {
        // Nothing shows and nothing is polled; what was seen last is kept for the next visible look.
        m_sources.cancel();
        updatePolling(false);
        if (m_shown) {
            m_shown = false;
            emit stateChanged();
        }
        return;
    }
    // The subscription is made once and made again after a hidden spell cancelled it. The list is
    // also read directly below, so this pass does not depend on a notification.
    if (!m_sources.active())
        m_sources = m_container->listen(sourcesProvider, [this] { update(); });
    // The last known list also while it reloads or after a failed reload; none before any.
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    if (sources.hasValue())
        flags = syncFlagsOf(sources.value());
    updatePolling(flags.syncing());
    // Because the hidden branch leaves m_wasSyncing alone, a synchronisation that ended out of
    // sight is noticed on the next visible pass. The call is queued so that the reload runs after
    // this listener has returned, and the flag keeps a second one from being queued meanwhile.
    if (m_wasSyncing && !flags.syncing() && !m_completionQueued) {
        m_completionQueued = true;
        QMetaObject::invokeMethod(this, &GlobalSyncBannerController::onSyncCompleted, Qt::QueuedConnection);
    }
    m_wasSyncing = flags.syncing();
    // m_shown is compared too: after a hidden spell the flags may be the same as before, yet the
    // banner has to come back.
    const bool changed = flags.content != m_flags.content || flags.live != m_flags.live || m_shown != flags.syncing();
    m_flags = flags;
    m_shown = flags.syncing();
    if (changed)
        emit stateChanged();
}

void GlobalSyncBannerController::updatePolling(bool poll)
{
    if (m_poll.setActive(poll))
        emit stateChanged();
}

void GlobalSyncBannerController::onSyncCompleted()
{
    // Cleared before the early return, so a later completion can be queued again.
    m_completionQueued = false;
    if (!m_container)
        return;
    // The reload is started before the signal, so whoever handles syncCompleted finds it already
    // requested.
    reloadCatalogueAndFeeds(*m_container);
    emit syncCompleted();
}

}  // namespace velto
