/*
 * Mirrors one content type's browseProvider entry into properties and a list model for a QML grid.
 * Setters only record values until componentComplete has found the container; from then on changes
 * go to the shared filter, and the provider's listener brings the outcome back through update().
 * The grid's own m_filter is therefore a copy, written only there. Continue-watching entries come
 * from a second subscription and are recomputed when the history changes or the grid turns
 * filtered or unfiltered.
 */
#include "features/browse/BrowseController.h"

#include "features/library/WatchHistoryProvider.h"
#include "nav/LiveTvNavigation.h"
#include "nav/Router.h"
#include "nav/Routes.h"

#include <algorithm>

namespace velto {

namespace {

QString statusName(AsyncStatus status)
{
    switch (status) {
    case AsyncStatus::Loading:
        return QStringLiteral("loading");
    case AsyncStatus::Error:
        return QStringLiteral("error");
    case AsyncStatus::Data:
        return QStringLiteral("data");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

}  // namespace

QList<WatchHistoryItem> browseContinueWatching(const QList<WatchHistoryItem>& history, const QString& channelType, bool filtered)
{
    QList<WatchHistoryItem> out;
    if (filtered || channelType == QLatin1String("live"))
        return out;
    for (const WatchHistoryItem& item : history) {
        // A series in progress, or a title started (past 10 s) and not finished.
        if (item.channel().type() == channelType && item.shouldAppearInContinueWatching())
            out.append(item);
    }
    return out;
}

BrowseController::BrowseController(QObject* parent) : QObject(parent) {}

void BrowseController::setChannelType(const QString& type)
{
    if (m_channelType == type)
        return;
    m_channelType = type;
    emit channelTypeChanged();
    follow();
}

QVariant BrowseController::genre() const
{
    // A null pointer value reaches QML as null, where an invalid QVariant would be undefined.
    return m_genre ? QVariant(*m_genre) : QVariant::fromValue(nullptr);
}

void BrowseController::setGenre(const QVariant& genre)
{
    std::optional<QString> next;
    // Undefined, null and an empty text all mean no genre, so switching between them emits
    // nothing.
    if (genre.isValid() && !genre.isNull() && !genre.toString().isEmpty())
        next = genre.toString();
    if (next == m_genre)
        return;
    m_genre = next;
    emit genreChanged();
    applyGenre();
}

void BrowseController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // The sort label is worded in this language and is notified through filterChanged, so it has
    // to be read again although the filter is the same.
    emit filterChanged();
}

QString BrowseController::status() const
{
    return statusName(m_status);
}

QVariant BrowseController::filterGenre() const
{
    return m_filter.genre ? QVariant(*m_filter.genre) : QVariant::fromValue(nullptr);
}

QVariantList BrowseController::continueWatching() const
{
    QVariantList out;
    out.reserve(m_continueWatching.size());
    for (const WatchHistoryItem& item : m_continueWatching)
        out << QVariant::fromValue(item);
    return out;
}

void BrowseController::componentComplete()
{
    m_container = Container::of(this);
    // Opens the way for follow() and applyGenre(), which do nothing earlier. This keeps properties
    // set one by one during creation from each starting work.
    m_complete = true;
    if (!m_container)
        return;
    m_history = m_container->listen(watchHistoryProvider, [this] { updateContinueWatching(); });
    // Built with a genre (a chip chosen in the category view): the first page asked is the genre's.
    if (m_genre)
        applyGenre();
    follow();
    updateContinueWatching();
}

BrowseNotifier* BrowseController::notifier() const
{
    // An empty type is treated as not set yet, and callers must handle the null.
    if (!m_container || m_channelType.isEmpty())
        return nullptr;
    return &m_container->notifier(browseProvider(m_channelType));
}

void BrowseController::follow()
{
    if (!m_complete || !m_container)
        return;
    m_browse = m_container->listen(browseProvider(m_channelType), [this] { update(); });
    // Takes over whatever state the entry has now; the listener covers the later ones.
    update();
}

// Copies the entry's state into the members, and signals only for the parts that moved. While
// loading or after an error the model and m_hasMore keep their last values.
void BrowseController::update()
{
    BrowseNotifier* n = notifier();
    if (!n)
        return;
    const AsyncValue<BrowseResult>& value = n->state();
    const AsyncStatus status = value.status();
    const BrowseFilter filter = n->filter();
    bool moved = status != m_status;
    m_status = status;
    if (status == AsyncStatus::Data) {
        const QList<Channel>& items = value.value().items;
        const auto& shown = m_model.items();
        // A further page keeps the rows above it: only its own are inserted.
        const bool appended = !shown.empty() && qsizetype(shown.size()) < items.size() &&
                              items[qsizetype(shown.size()) - 1].id() == shown.back().id() && items.front().id() == shown.front().id();
        // With 30 rows shown and 60 loaded, matching ids at rows 0 and 29 mean a further page, and
        // only items 30 to 59 are inserted. Otherwise the rows are replaced, unless both lists
        // hold the same ids in the same order. A replacement would make the view rebuild its rows.
        if (appended)
            m_model.appendItems(std::vector<Channel>(items.cbegin() + qsizetype(shown.size()), items.cend()));
        else if (qsizetype(shown.size()) != items.size() || !std::equal(shown.begin(), shown.end(), items.cbegin(),
                                                                         [](const Channel& a, const Channel& b) { return a.id() == b.id(); }))
            m_model.setChannels(items);
        // Data counts as a change even when the status was Data before, since a further page
        // alters the count and perhaps hasMore.
        moved = true;
        m_hasMore = value.value().hasMore;
    }
    if (!(filter == m_filter)) {
        const bool wasFiltered = m_filter.isFiltered();
        // Stored before the signal and the call below, as both the property getters and
        // updateContinueWatching() read m_filter.
        m_filter = filter;
        emit filterChanged();
        // Only the step between filtered and unfiltered matters here: a new sort order, or one
        // genre in place of another, leaves the entries alone.
        if (wasFiltered != m_filter.isFiltered())
            updateContinueWatching();
    }
    if (moved)
        emit changed();
}

void BrowseController::updateContinueWatching()
{
    if (!m_container)
        return;
    const auto history = m_container->read(watchHistoryProvider);
    // A history that has no value yet, or failed without one, counts as empty.
    const QList<WatchHistoryItem> next =
        browseContinueWatching(history.hasValue() ? history.value() : QList<WatchHistoryItem>(), m_channelType, m_filter.isFiltered());
    // The same entries at the same progress: nothing to redraw.
    const auto same = [](const WatchHistoryItem& a, const WatchHistoryItem& b) {
        return a.channel() == b.channel() && a.progressSeconds() == b.progressSeconds() && a.durationSeconds() == b.durationSeconds() &&
               a.watchedAt() == b.watchedAt();
    };
    // Both ranges are passed with their ends, so lists of different length compare as unequal
    // instead of being read past the end.
    if (std::equal(next.cbegin(), next.cend(), m_continueWatching.cbegin(), m_continueWatching.cend(), same))
        return;
    m_continueWatching = next;
    emit continueWatchingChanged();
}

void BrowseController::applyGenre()
{
    if (!m_complete || !m_container || m_channelType.isEmpty())
        return;
    // Starts from the shared filter rather than m_filter, so the sort order and platform chosen so
    // far are kept.
    const BrowseFilter current = currentBrowseFilter(*m_container, m_channelType);
    changeBrowseFilter(*m_container, m_channelType, current.withGenre(m_genre));
}

void BrowseController::changeFilter(const BrowseFilterChanges& changes)
{
    if (m_container && !m_channelType.isEmpty())
        changeBrowseFilter(*m_container, m_channelType, currentBrowseFilter(*m_container, m_channelType).copyWith(changes));
}

void BrowseController::chooseSort(const QString& key)
{
    // Fields left out stay unset, which copyWith reads as no change.
    changeFilter({.sort = key});
}

void BrowseController::clearGenre()
{
    // Both changes go in one step, so the entry is rebuilt for a single new filter. Platform and
    // country stay.
    changeFilter({.sort = QString::fromLatin1(BrowseFilter::kDefaultSort), .clearGenre = true});
    emit genreCleared();
}

void BrowseController::scrollEnded(qreal distanceToEnd)
{
    BrowseNotifier* n = notifier();
    // The limit itself is excluded: 299 asks for a page, 300 does not.
    if (!n || std::max<qreal>(0, distanceToEnd) >= kLoadMoreDistance || !m_hasMore)
        return;
    n->loadMore();
}

void BrowseController::viewMoved(qreal distanceToEnd, qreal viewportHeight)
{
    BrowseNotifier* n = notifier();
    // A viewport 1000 high asks from nearer than 2000, while one 100 high would give 200 and so
    // falls back to 300.
    const qreal ahead = std::max(kLoadMoreDistance, kLoadAheadScreens * viewportHeight);
    if (!n || std::max<qreal>(0, distanceToEnd) >= ahead || !m_hasMore)
        return;
    n->loadMore();
}

void BrowseController::retry()
{
    // The returned task is not awaited; the outcome arrives through the listener as the entry's
    // new state.
    if (BrowseNotifier* n = notifier())
        n->refresh();
}

void BrowseController::refresh()
{
    if (!m_container)
        return;
    // Invalidated before page 1 is asked again, and even when no type is set, in which case
    // retry() does nothing.
    m_container->invalidate(watchHistoryProvider);
    m_container->invalidate(continueWatchingProvider);
    retry();
}

void BrowseController::open(int index)
{
    const auto& items = m_model.items();
    // The index comes from QML and is checked against the model's present rows before use.
    if (!m_container || index < 0 || index >= int(items.size()))
        return;
    const Channel& channel = items[std::size_t(index)];
    if (!channel.isLive()) {
        m_container->read(routerProvider)->push(routes::channel(channel.id()));
        return;
    }
    // Gathers the live channels in grid order, the chosen one among them, as the list handed to
    // the player.
    QList<Channel> live;
    for (const Channel& c : items)
        if (c.isLive())
            live.append(c);
    navigateToLiveTv(*m_container->read(routerProvider), *m_container, channel, live, channel.localizedTitle(m_languageCode));
}

bool BrowseController::isLastInRow(int index, int columns, int count)
{
    // With 5 columns and 12 cards, indexes 4, 9 and 11 qualify. Testing columns first avoids a
    // division by zero before the grid has a layout.
    return (columns > 0 && index % columns == columns - 1) || index == count - 1;
}

}  // namespace velto
