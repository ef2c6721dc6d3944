/*
 * Gathers the live catalogue, the favourites and the browse selection into the state the Live tab
 * shows. Changes in those sources or in the page feed schedule update(), which rebuilds that state
 * in one pass and emits changed(). Choosing a category only writes to the browse provider; the new
 * selection comes back through the same path. Reordering works on a private copy of the live
 * favourites, which update() takes and endReordering() saves or drops.
 */
#include "features/livetv/LiveCatalogueController.h"

#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/library/FavoritesProvider.h"
#include "features/livetv/LiveTvProvider.h"
#include "l10n/Localization.h"
#include "nav/LiveTvNavigation.h"
#include "nav/Routes.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QLocale>
#include <cmath>

namespace velto {

namespace {

const QString kFavorites = QString::fromLatin1(kLiveFavoritesId);

}  // namespace

QStringList liveChipIds(const QList<CategoryWithChannels>& categories)
{
    QStringList ids{kFavorites};
    for (const CategoryWithChannels& category : categories)
        ids << category.id();
    return ids;
}

std::optional<QString> adjacentChip(const QStringList& chipIds, const QString& currentId, bool next)
{
    // An id that is not a chip gives -1. Without the check below, a step to the next chip would
    // turn that into 0 and pick the favourites.
    const qsizetype at = chipIds.indexOf(currentId);
    if (at < 0)
        return std::nullopt;
    const qsizetype target = next ? at + 1 : at - 1;
    if (target < 0 || target >= chipIds.size())
        return std::nullopt;
    return chipIds.at(target);
}

QList<Channel> moveChannel(QList<Channel> channels, int from, int to)
{
    // Taking the channel out shifts those behind it down by one. In A, B, C a drag from 0 to 2
    // becomes a move to 1 and gives B, A, C; a drag to 3, past the last row, becomes 2 and gives
    // B, C, A.
    if (from < to)
        --to;
    if (from < 0 || from >= channels.size() || to < 0 || to >= channels.size())
        return channels;
    channels.move(from, to);
    return channels;
}

// Joins three lists and skips ids already taken. With c, a as working order, favourites a, m, c
// where m is not live, and stored order a, m, c, x, the result is c, a, m, x. A live favourite
// missing from the working order is passed over by the second loop and gets its place from the
// stored order.
QStringList favoritesOrder(const QList<Channel>& workingOrder, const QList<Channel>& favorites, const QStringList& storedOrder)
{
    QStringList ids;
    for (const Channel& channel : workingOrder)
        ids << channel.id();
    for (const Channel& channel : favorites)
        if (channel.type() != kLiveChannelType && !ids.contains(channel.id()))
            ids << channel.id();
    for (const QString& id : storedOrder)
        if (!ids.contains(id))
            ids << id;
    return ids;
}

LiveCatalogueController::LiveCatalogueController(QObject* parent)
    : QObject(parent), m_channels(this), m_reorderChannels(this)
{
}

void LiveCatalogueController::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // Before completion only the flag is kept; componentComplete() then makes the first refresh
    // itself.
    if (m_complete && active)
        refreshIfNeeded(false);
}

void LiveCatalogueController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
}

void LiveCatalogueController::setMode(int mode)
{
    if (m_mode == mode || (mode != LiveMode && mode != ReplayMode))
        return;
    m_mode = mode;
    emit modeChanged();
}

bool LiveCatalogueController::favoritesShown() const
{
    return m_shownId == kFavorites;
}

void LiveCatalogueController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    if (!m_container)
        return;
    // Before the first read, so that the first activation's refresh asks only once.
    if (m_active)
        refreshIfNeeded(true);
    const ProviderBase* sources[] = {&liveCatalogueProvider, &favoritesListProvider, &liveBrowseProvider};
    for (const ProviderBase* source : sources)
        m_subscriptions.push_back(m_container->listen(*source, [this] { m_update.schedule(); }));
    // Called directly rather than scheduled, so the properties are filled by the time completion
    // returns.
    update();
}

void LiveCatalogueController::refreshIfNeeded(bool force)
{
    if (!m_container)
        return;
    // secsTo() counts whole seconds: 44.9 s after the last refresh gives 44 and is skipped, 45 s
    // goes through. The time is noted only here, so a retry or a pull-down does not put off the
    // next activation's refresh.
    const QDateTime now = clock::now();
    if (!force && m_lastRefresh && m_lastRefresh->secsTo(now) < kRefreshIntervalSeconds)
        return;
    m_lastRefresh = now;
    m_container->invalidate(liveCatalogueProvider);
    m_container->invalidate(categoryPageProvider);
}

QList<Channel> LiveCatalogueController::liveFavorites() const
{
    QList<Channel> live;
    if (!m_container)
        return live;
    for (const Channel& channel : m_container->read(favoritesListProvider).valueOrNone().value_or(QList<Channel>()))
        if (channel.type() == kLiveChannelType)
            live << channel;
    return live;
}

// Rebuilds everything shown from the providers and the feed. The order matters: categories first,
// then the selection, which may end a reordering, then the channels, and last the two models and
// the signal.
void LiveCatalogueController::update()
{
    if (!m_container)
        return;
    const auto catalogue = m_container->read(liveCatalogueProvider);
    m_categories = catalogue.valueOrNone().value_or(QList<CategoryWithChannels>());
    m_catalogueStatus = viewStatusOf(catalogue);
    if (m_catalogueStatus == QLatin1String("data") && m_categories.isEmpty())
        m_catalogueStatus = QStringLiteral("empty");

    QVariantList chips;
    chips.reserve(m_categories.size());
    for (const CategoryWithChannels& category : m_categories)
        chips.append(QVariantMap{{QStringLiteral("id"), category.id()}, {QStringLiteral("name"), category.name()}});
    // Compared first, so a refresh that brings the same categories does not make the view rebuild
    // its chips.
    if (chips != m_chips) {
        m_chips = chips;
        emit chipsChanged();
    }

    const std::optional<QString> selected = m_container->read(liveBrowseProvider).selectedCategoryId();
    if (selected != m_selectedId) {
        m_selectedId = selected;
        // The selection moved elsewhere, so the working order is dropped unsaved; only
        // setReordering(false) saves it.
        endReordering(false);
    }
    const CategoryWithChannels* shown = nullptr;
    // No selection, or a selected id the catalogue no longer holds, falls back to the first
    // category. The stored selection is left alone, so that category is shown again if it returns.
    // The pointer refers into m_categories, which must not change before the end of this method.
    if (selected != kFavorites) {
        for (const CategoryWithChannels& category : m_categories)
            if (selected && category.id() == *selected)
                shown = &category;
        if (!shown && !m_categories.isEmpty())
            shown = &m_categories.first();
    }

    if (selected == kFavorites) {
        m_feed.stop();
        m_shownId = kFavorites;
        m_shownName.clear();
        const auto favorites = m_container->read(favoritesListProvider);
        m_feedStatus = viewStatusOf(favorites);
        m_shownChannels = liveFavorites();
        m_hasMore = false;
        // Without a live favourite the empty state shows, in reorder mode too, and there is no
        // order to save.
        if (m_reordering && !m_workingOrder && favorites.hasValue() && !m_shownChannels.isEmpty())
            m_workingOrder = m_shownChannels;
    } else if (shown) {
        const CategoryPageKey key{shown->id(), kLiveChannelType};
        // This method also runs when the feed reports a change, so the feed is pointed at a
        // category only when the key differs.
        if (m_feed.key() != key)
            m_feed.follow(m_container, key, [this] { m_update.schedule(); });
        m_shownId = shown->id();
        m_shownName = shown->name();
        const auto status = m_feed.status();
        m_feedStatus = status == CategoryPageFeed::Status::Error ? QStringLiteral("error") : QStringLiteral("data");
        const CategoryPage page = m_feed.page();
        // The catalogue's first channels stand in while page 1 first loads.
        m_shownChannels = status == CategoryPageFeed::Status::Loading ? shown->channels() : page.items;
        m_hasMore = status == CategoryPageFeed::Status::Data && page.hasMore;
    } else {
        m_feed.stop();
        m_shownId.clear();
        m_shownName.clear();
        m_feedStatus = QStringLiteral("data");
        m_shownChannels.clear();
        m_hasMore = false;
    }
    m_channels.setChannels(m_shownChannels);
    m_reorderChannels.setChannels(m_workingOrder.value_or(QList<Channel>()));
    emit changed();
}

void LiveCatalogueController::selectCategory(const QString& id)
{
    if (m_container)
        m_container->notifier(liveBrowseProvider).setCategory(id);
}

void LiveCatalogueController::fling(qreal velocityX)
{
    // A fling at exactly 300 px/s counts. The neighbour is sought from the chip shown, not the one
    // selected, so it also works on the fallback category. With 10 shown between the favourites
    // and 20, -500 goes to 20 and 500 to the favourites.
    if (std::abs(velocityX) < kFlingSpeed || m_shownId.isEmpty())
        return;
    if (const auto target = adjacentChip(liveChipIds(m_categories), m_shownId, velocityX < 0))
        selectCategory(*target);
}

void LiveCatalogueController::open(int index)
{
    if (!m_container || index < 0 || index >= m_shownChannels.size())
        return;
    const Channel channel = m_shownChannels.at(index);
    navigateToLiveTv(*m_container->read(routerProvider), *m_container, channel, m_shownChannels, channel.localizedTitle(m_languageCode));
}

void LiveCatalogueController::scrollEnded(qreal distanceToEnd)
{
    if (!favoritesShown() && m_hasMore)
        m_feed.loadMoreNear(distanceToEnd);
}

void LiveCatalogueController::retryCatalogue()
{
    if (m_container)
        m_container->invalidate(liveCatalogueProvider);
}

void LiveCatalogueController::retryFeed()
{
    if (!m_container)
        return;
    if (favoritesShown())
        m_container->invalidate(favoritesListProvider);
    else
        m_feed.reload();
}

void LiveCatalogueController::refreshShown()
{
    if (m_container && !favoritesShown())
        m_container->invalidate(liveCatalogueProvider);
    retryFeed();
}

void LiveCatalogueController::setReordering(bool reordering)
{
    if (reordering == m_reordering)
        return;
    if (!reordering) {
        // The working order is gone after this call, so the update() that follows empties the
        // reorder model.
        endReordering(true);
        update();
        return;
    }
    m_reordering = true;
    update();
}

void LiveCatalogueController::endReordering(bool save)
{
    if (!m_reordering)
        return;
    m_reordering = false;
    std::optional<QList<Channel>> working = std::move(m_workingOrder);
    // Moving from an optional leaves it holding a moved-from list. Without the reset, the next
    // reordering would find a value here and not take a new copy.
    m_workingOrder.reset();
    if (save && working)
        saveOrder(std::move(*working));
}

void LiveCatalogueController::moveFavorite(int from, int to)
{
    if (!m_workingOrder)
        return;
    m_workingOrder = moveChannel(std::move(*m_workingOrder), from, to);
    m_reorderChannels.setChannels(*m_workingOrder);
}

// Runs on after its caller has returned. The list is taken by value and the container and language
// are copied first, because the controller may be gone when an await resumes; the save does not
// depend on it.
QCoro::Task<> LiveCatalogueController::saveOrder(QList<Channel> workingOrder)
{
    const QPointer<LiveCatalogueController> self(this);
    const QPointer<Container> container = m_container;
    const QString languageCode = m_languageCode;
    if (!container)
        co_return;
    try {
        const QList<Channel> favorites = container->read(favoritesListProvider).valueOrNone().value_or(QList<Channel>());
        // The stored ids must have loaded before storedOrder() is read below, as favourites beyond
        // the list are known from there alone.
        co_await container->future(favoriteIdsProvider);
        if (!container)
            co_return;
        FavoriteIdsNotifier& notifier = container->notifier(favoriteIdsProvider);
        co_await notifier.reorder(favoritesOrder(workingOrder, favorites, notifier.storedOrder()));
        if (container)
            container->invalidate(favoritesListProvider);
    } catch (const std::exception&) {
        // The message appears only while the controller lives and still shows the favourites;
        // otherwise the failure passes silently.
        if (self && self->favoritesShown())
            ScaffoldMessenger::key().showSnackBar(lookupAppLocalizations(QLocale(languageCode)).liveReorderFailed());
    }
}

}  // namespace velto
