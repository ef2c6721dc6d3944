/*
 * Works out what a title's quick actions show and runs the three that change something: favourite,
 * watched mark and history removal. Setting the title or completing the component leads to
 * subscribe(), which listens to the providers that kind of title needs; their changes lead to
 * update(), which recomputes the whole state and signals only a difference. Progress comes from
 * the title's own read or, while that is out, from the profile's history, and the watched state of
 * a series from its episodes when they are known. Each action has its own busy flag, so one
 * running does not block the others.
 */
#include "features/library/ContentQuickActionsController.h"

#include "base/Errors.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"

#include <QDebug>
#include <cmath>

namespace velto {

namespace {

QStringList episodeIdsOf(const EpisodeSeasonList& seasons)
{
    QStringList ids;
    for (const EpisodeSeason& season : seasons)
        for (const EpisodeDetail& episode : season.episodes())
            ids << episode.id();
    return ids;
}

template <typename T>
bool usable(const AsyncValue<T>& value)
{
    // A value kept beside an error does not count, so a failed reload is treated like having no
    // value.
    return value.hasValue() && !value.hasError();
}

}  // namespace

ContentQuickActionsController::ContentQuickActionsController(QObject* parent) : QObject(parent) {}

void ContentQuickActionsController::setChannel(const QVariant& value)
{
    // A value that is not a channel leaves this empty and so clears the title.
    std::optional<Channel> next;
    if (value.canConvert<Channel>())
        next = value.value<Channel>();
    if (next == m_channel)
        return;
    m_channel = std::move(next);
    emit inputsChanged();
    subscribe();
}

void ContentQuickActionsController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

ContentQuickActionsController::Kind ContentQuickActionsController::kind() const
{
    if (!m_channel || m_channel->type() != QLatin1String("series"))
        return Kind::Title;
    // A series with an xtream id is judged by its watched episode keys, one without by the batch
    // progress of its episode ids.
    return m_channel->xtreamId() ? Kind::XtreamSeries : Kind::PlaylistSeries;
}

void ContentQuickActionsController::subscribe()
{
    if (!m_complete || !m_container)
        return;
    // The former title's subscriptions go first, so that its changes no longer trigger updates for
    // the new one.
    m_subscriptions.clear();
    m_batchSubscription = Subscription();
    // An empty key makes the next update() listen to the batch again, even if the new title gives
    // the same key.
    m_batchKey.clear();
    if (m_channel) {
        const auto onChange = [this] { update(); };
        const QString& id = m_channel->id();
        m_subscriptions.push_back(m_container->listen(favoriteIdsProvider, onChange));
        m_subscriptions.push_back(m_container->listen(channelProgressProvider(id), onChange));
        m_subscriptions.push_back(m_container->listen(watchHistoryProvider, onChange));
        // Episodes matter only for series, whose watched state is counted from them; other titles
        // skip the read.
        if (kind() != Kind::Title)
            m_subscriptions.push_back(m_container->listen(episodesProvider(id), onChange));
        if (kind() == Kind::XtreamSeries)
            m_subscriptions.push_back(m_container->listen(watchedEpisodesProvider(id), onChange));
    }
    update();
}

void ContentQuickActionsController::update()
{
    if (!m_container || !m_channel)
        return;
    const QString& id = m_channel->id();

    // A playlist series' batch progress is asked for once its seasons name at least one episode.
    if (kind() == Kind::PlaylistSeries) {
        const auto seasons = m_container->read(episodesProvider(id));
        // Seasons that are loading or failed give no ids, hence an empty key and no batch request.
        const QStringList ids = usable(seasons) ? episodeIdsOf(seasons.value()) : QStringList();
        const QString key = ids.isEmpty() ? QString() : batchProgressKey(ids);
        // update() runs at every provider change; comparing keys keeps the same batch from being
        // subscribed to again each time.
        if (key != m_batchKey) {
            m_batchKey = key;
            // Listening may deliver at once: the key is set first so that it is not asked twice.
            m_batchSubscription = key.isEmpty() ? Subscription() : m_container->listen(batchProgressProvider(key), [this] { update(); });
        }
    }

    const auto ids = m_container->read(favoriteIdsProvider);
    const bool favorite = usable(ids) && ids.value().contains(id);
    const bool favoriteLoading = ids.isLoading();
    const KnownProgress known = knownProgress();
    const bool progressLoading = known.loading;
    const double ratio = velto::progressRatio(known.progressSeconds, known.durationSeconds);
    const bool watched = computeWatched(known.completed);
    // Positions up to 10 seconds do not count as history: 10 gives false, 11 gives true. A watched
    // title has history whatever its position.
    const bool hasHistory = watched || known.progressSeconds > 10;
    // Several providers may report without altering anything shown; all six values must be equal
    // for the signal to be left out. A new value shown by the page has to join this comparison, or
    // its change alone would go unannounced.
    if (favorite == m_favorite && favoriteLoading == m_favoriteLoading && progressLoading == m_progressLoading && ratio == m_progressRatio
        && watched == m_watched && hasHistory == m_hasHistory)
        return;
    m_favorite = favorite;
    m_favoriteLoading = favoriteLoading;
    m_progressLoading = progressLoading;
    m_progressRatio = ratio;
    m_watched = watched;
    m_hasHistory = hasHistory;
    emit changed();
}

ContentQuickActionsController::KnownProgress ContentQuickActionsController::knownProgress() const
{
    const QString& id = m_channel->id();
    const auto progress = m_container->read(channelProgressProvider(id));
    // Once the title's own read has answered, it decides alone. A failure means no progress and no
    // longer loading, and the history below is not consulted.
    if (progress.hasValue() || progress.hasError()) {
        if (!usable(progress))
            return {};
        const ChannelProgress& p = progress.value();
        return {false, p.progressSeconds(), p.durationSeconds(), p.isCompleted()};
    }
    // The title's own read is still out (a title without history may take long to be answered
    // 404): the profile's history, once loaded, already tells what there is.
    const auto history = m_container->read(watchHistoryProvider);
    // Neither source has an answer yet: the first field marks the progress as loading, and the
    // others keep their defaults.
    if (!usable(history))
        return {true};
    const WatchHistoryMap map = m_container->read(watchHistoryMapProvider);
    const auto found = map.constFind(id);
    // The loaded history does not know the title, so there is no progress and nothing to wait for,
    // even though the title's own read is still out.
    if (found == map.constEnd())
        return {};
    return {false, found->progressSeconds(), found->durationSeconds(), found->isCompleted()};
}

bool ContentQuickActionsController::computeWatched(bool titleCompleted) const
{
    const QString& id = m_channel->id();
    // For a film or channel the completed flag is the whole answer; for a series it is only the
    // fallback when its episodes cannot tell.
    if (kind() == Kind::Title)
        return titleCompleted;
    const auto seasons = m_container->read(episodesProvider(id));
    const EpisodeSeasonList loaded = usable(seasons) ? seasons.value() : EpisodeSeasonList();
    if (kind() == Kind::XtreamSeries) {
        qsizetype total = 0;
        for (const EpisodeSeason& season : loaded)
            total += season.episodes().size();
        const auto keys = m_container->read(watchedEpisodesProvider(id));
        // Seasons of 8 and 6 episodes make a total of 14: 14 keys mean watched, 13 do not. A total
        // of 0 must not get here, since no keys at all would then pass as watched.
        if (total > 0 && usable(keys))
            return keys.value().size() >= total;
        return titleCompleted;
    }
    const QStringList episodeIds = episodeIdsOf(loaded);
    // The key is the one update() stored, so this must run after the key has been refreshed there;
    // otherwise the progress of an earlier set of episodes would be read.
    if (!episodeIds.isEmpty() && !m_batchKey.isEmpty()) {
        const auto batch = m_container->read(batchProgressProvider(m_batchKey));
        // An empty batch tells nothing about the episodes, so the title's own flag decides below.
        if (usable(batch) && !batch.value().isEmpty())
            return isPlaylistSeriesWatched(episodeIds, batch.value());
    }
    return titleCompleted;
}

int ContentQuickActionsController::progressPercent() const
{
    // Rounded to the nearest whole: a ratio of 0.256 gives 26, where a plain cast would give 25.
    return int(std::lround(m_progressRatio * 100));
}

bool ContentQuickActionsController::offersReplay() const
{
    return m_channel && m_channel->isLive() && m_channel->tvArchive();
}

bool ContentQuickActionsController::offersWatched() const
{
    // A series is left out here, although its watched state is still computed for display and for
    // the history test.
    return m_channel && !m_channel->isLive() && m_channel->type() != QLatin1String("series") && !m_channel->isComingSoon();
}

bool ContentQuickActionsController::offersHistoryRemoval() const
{
    // Unlike the watched mark, this is open to series as well, since only live channels are
    // excluded.
    return m_channel && !m_channel->isLive() && m_hasHistory;
}

int ContentQuickActionsController::gridColumns(qreal contentWidth)
{
    // The wider limit is tested first: 760 gives four columns, 759 gives two and 519 gives one.
    // Three never occurs.
    if (contentWidth >= 760)
        return 4;
    if (contentWidth >= 520)
        return 2;
    return 1;
}

void ContentQuickActionsController::toggleFavorite()
{
    // The busy flag is set before the coroutine first waits, so a second press during the request
    // ends here.
    if (!m_container || !m_channel || m_favoriteBusy)
        return;
    runToggleFavorite();
}

QCoro::Task<> ContentQuickActionsController::runToggleFavorite()
{
    // The controller may be gone when the request returns; this pointer is checked before members
    // are used again.
    QPointer<ContentQuickActionsController> self(this);
    m_favoriteBusy = true;
    emit changed();
    QString failure;
    try {
        co_await m_container->notifier(favoriteIdsProvider).toggle(m_channel->id());
    } catch (const std::exception&) {
        failure = errorMessage(std::current_exception());
    }
    if (!self)
        co_return;
    m_favoriteBusy = false;
    emit changed();
    if (!failure.isEmpty())
        emit favoriteFailed(failure);
}

void ContentQuickActionsController::toggleWatched()
{
    if (!m_container || !m_channel || m_watchedBusy)
        return;
    // The state before the toggle is handed over by value, because updates during the request may
    // already change m_watched.
    runToggleWatched(m_watched);
}

QCoro::Task<> ContentQuickActionsController::runToggleWatched(bool wasWatched)
{
    QPointer<ContentQuickActionsController> self(this);
    m_watchedBusy = true;
    emit changed();
    const auto service = m_container->read(watchHistoryServiceProvider);
    bool ok = true;
    try {
        co_await service->toggleMarkAsWatched(m_channel->id());
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LIBRARY] the watched mark did not change:" << e.what();
        // The exception's text goes to the log only; the receiver learns from this flag that the
        // mark did not change.
        ok = false;
    }
    if (!self)
        co_return;
    m_watchedBusy = false;
    emit changed();
    // Sent after the busy flag is cleared, with the earlier state, from which the receiver can
    // tell whether the title was being marked or unmarked.
    emit watchedEnded(wasWatched, ok);
}

void ContentQuickActionsController::removeFromHistory()
{
    if (!m_container || !m_channel || m_removingHistory)
        return;
    runRemoveFromHistory();
}

QCoro::Task<> ContentQuickActionsController::runRemoveFromHistory()
{
    QPointer<ContentQuickActionsController> self(this);
    m_removingHistory = true;
    emit changed();
    // Fetched before the wait and held in the coroutine, so the call does not depend on a member
    // of the controller.
    const auto service = m_container->read(watchHistoryServiceProvider);
    bool ok = true;
    try {
        co_await service->deleteHistory(m_channel->id());
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LIBRARY] the history was not removed:" << e.what();
        ok = false;
    }
    if (!self)
        co_return;
    // Cleared after success and failure alike, so that a failed removal can be tried again.
    m_removingHistory = false;
    emit changed();
    emit historyRemovalEnded(ok);
}

}  // namespace velto
