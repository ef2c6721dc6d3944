/*
 * Keeps the shell's state in members whose setters compare before they store, so that a signal
 * stands for a real change. The width passes through layoutFor to become the layout, which then
 * decides what a navigation press and Back do. Changes of the sources and of the player's activity
 * both end in update(), which reads the two afresh, reports the matching state so that its end can
 * reload the feeds, and decides whether to poll. Routes and provider reads need the container
 * found in componentComplete; without it they do nothing, while width and tab changes still work.
 */
#include "features/home/MainShellController.h"

#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HomeFeeds.h"
#include "features/home/HomeReadiness.h"
#include "features/sources/SourceProviders.h"
#include "features/sources/SourceSyncStatus.h"
#include "features/sync/GlobalSyncBannerController.h"
#include "nav/Routes.h"
#include "platform/PlayerActivityProvider.h"
#include "ui/focus/TvFocus.h"
#include "ui/theme/Responsive.h"

namespace velto {

namespace {

MainShellController::Layout layoutFor(qreal width)
{
    const QSizeF size(width, 0);
    // Television is asked first, so a width that passes both tests gets the television layout and
    // not the rail.
    if (Responsive::isTVLayout(size))
        return MainShellController::Television;
    return Responsive::isLargeScreen(size) ? MainShellController::Rail : MainShellController::Phone;
}

}  // namespace

MainShellController::MainShellController(QObject* parent) : QObject(parent) {}

MainShellController::~MainShellController() = default;

void MainShellController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    // The poll needs its container before the first update(), which may already switch it on.
    m_poll.setContainer(m_container);
    m_sources = m_container->listen(sourcesProvider, [this] { update(); });
    m_playerActivity = m_container->listen(playerActivityProvider, [this] { update(); });
    update();
}

void MainShellController::setWindowWidth(qreal width)
{
    if (width == m_windowWidth)
        return;
    m_windowWidth = width;
    emit windowWidthChanged();
    // A resize within one layout announces the width alone. The layout starts as Phone, so a first
    // width that also gives Phone sends no layoutChanged.
    const Layout layout = layoutFor(width);
    if (layout == m_layout)
        return;
    m_layout = layout;
    emit layoutChanged();
}

void MainShellController::setPollInterval(int ms)
{
    if (m_poll.setInterval(ms))
        emit pollIntervalChanged();
}

void MainShellController::setSelectedIndex(int index)
{
    if (index == m_selectedIndex)
        return;
    m_selectedIndex = index;
    emit selectedIndexChanged();
}

void MainShellController::selectNavigationIndex(int position)
{
    // PositionCount is one past the last position: 0 to 5 pass, while -1 and 6 are ignored.
    if (position < HomePosition || position >= PositionCount)
        return;
    if (m_layout == Television && position == ListsPosition)
        push(routes::kLists);
    else if (m_layout == Television && position == SearchPosition)
        push(routes::kSearch);
    else
        setSelectedIndex(position);
}

void MainShellController::openSearch()
{
    push(routes::kSearch);
}

void MainShellController::openSettings()
{
    push(routes::kSettings);
}

void MainShellController::push(const char* route)
{
    if (m_container)
        m_container->read(routerProvider)->push(QString::fromLatin1(route));
}

void MainShellController::rememberContentFocus(QQuickItem* item)
{
    // Stored under the tab selected now, so the call must come before the tab changes. A null item
    // keeps the one remembered earlier.
    if (item)
        m_contentFocus.insert(m_selectedIndex, item);
}

QQuickItem* MainShellController::contentFocusToRestore() const
{
    // Null both for a tab with nothing remembered and for an item destroyed since, because the
    // hash holds QPointers.
    QQuickItem* item = m_contentFocus.value(m_selectedIndex);
    // A card that left its list is gone or out of the window.
    if (!item || !item->window() || !TvFocus::isFocusable(item))
        return nullptr;
    return item;
}

bool MainShellController::back()
{
    if (m_layout != Phone)
        return false;
    if (m_selectedIndex != HomePosition) {
        setSelectedIndex(HomePosition);
        // False here too: going Home was the whole answer to this press, and only the next one
        // leads to the exit question.
        return false;
    }
    return true;
}

void MainShellController::invalidateAllContentProviders()
{
    if (!m_container)
        return;
    Container& c = *m_container;
    c.invalidate(genresProvider);
    // The providers have different types; pointers to their common base let one loop take them in
    // order.
    for (const ProviderBase* p : {static_cast<const ProviderBase*>(&popularMoviesProvider),
                                  static_cast<const ProviderBase*>(&popularSeriesProvider),
                                  static_cast<const ProviderBase*>(&recentlyAddedMoviesProvider),
                                  static_cast<const ProviderBase*>(&recentlyAddedSeriesProvider),
                                  static_cast<const ProviderBase*>(&recommendationsProvider),
                                  static_cast<const ProviderBase*>(&catalogueProvider),
                                  static_cast<const ProviderBase*>(&moviesCatalogueProvider),
                                  static_cast<const ProviderBase*>(&seriesCatalogueProvider)})
        c.invalidate(*p);
}

void MainShellController::update()
{
    if (!m_container)
        return;
    // The last known list also while it reloads or after a failed reload; none counts as empty.
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    const SourceList list = sources.hasValue() ? sources.value() : SourceList();
    const bool matching = syncActivityOf(list, clock::now()).tmdbSyncing;
    onTmdbSyncStateChanged(matching);
    const AsyncValue<bool> player = m_container->read(playerActivityProvider);
    // An activity that is still unknown or failed counts as not playing, so it does not hold the
    // poll back.
    const bool playerActive = player.hasValue() && !player.hasError() && player.value();
    // While an import runs the global banner polls the sources already.
    updatePolling(matching && !playerActive && !syncFlagsOf(list).syncing());
}

void MainShellController::onTmdbSyncStateChanged(bool running)
{
    // Acts only on the change from running to ended: true then false reloads once, a repeated
    // false does nothing, and neither does a first update that finds no matching.
    if (!running && m_lastTmdbState)
        invalidateAllContentProviders();
    m_lastTmdbState = running;
}

void MainShellController::updatePolling(bool poll)
{
    if (m_poll.setActive(poll))
        emit pollingChanged();
}

}  // namespace velto
