/*
 * Builds one list of episode tiles for an Xtream or a playlist series and carries out the tiles'
 * actions. Once componentComplete has found the container, resubscribe chooses the providers to
 * listen to and update rebuilds the rows from their current values; a listened change runs update
 * again. A new kind or channel id goes through restart, which first forgets the season choice,
 * while playlist episodes arrive through readPlaylist whenever the seasons controller changes.
 * Actions resolve a row against the seasons or playlist kept by the last update, then pass it to
 * the router, the seasons controller, the watched notifier, the history service or the download.
 */
#include "features/detail/EpisodeListController.h"

#include "base/Errors.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/detail/DetailActionsController.h"
#include "features/detail/PlayTargets.h"
#include "features/library/WatchHistoryProvider.h"
#include "nav/ArgumentMap.h"
#include "nav/Router.h"
#include "nav/Routes.h"

#include <QDebug>
#include <algorithm>

namespace velto {

namespace {

// An episode without an entry is unwatched. The duration check keeps a zero out of the division,
// and the casts keep the fraction: 1350 of 1500 seconds gives 0.9, where whole-number division
// would give 0. Reaching the finished ratio exactly counts as watched.
bool isWatchedEntry(const BatchProgressMap& progress, const QString& id)
{
    const auto it = progress.constFind(id);
    return it != progress.constEnd() && it->durationSeconds >= 1 && double(it->progressSeconds) / double(it->durationSeconds) >= play::kFinishedRatio;
}

QList<WatchedEpisodeMark> marksOf(const QList<EpisodeDetail>& episodes)
{
    QList<WatchedEpisodeMark> out;
    for (const EpisodeDetail& e : episodes)
        out << WatchedEpisodeMark{e.id(), e.season(), e.episodeNum()};
    return out;
}

}  // namespace

// Rows are plain maps, so the model is told to take a row's key from its "id" entry.
EpisodeListController::EpisodeListController(QObject* parent)
    : QObject(parent), m_rows([](const QVariantMap& row) { return row.value(QStringLiteral("id")).toString(); }, this)
{
}

void EpisodeListController::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    m_kind = kind;
    emit inputsChanged();
    restart();
}

void EpisodeListController::setChannelId(const QString& id)
{
    if (id == m_channelId)
        return;
    m_channelId = id;
    emit inputsChanged();
    // Another variant of the series chooses its season again.
    restart();
}

void EpisodeListController::setPlaylist(PlaylistSeasonsController* seasons)
{
    if (seasons == m_playlistSeasons)
        return;
    // The former seasons object must stop calling readPlaylist, or its changes would go on
    // refreshing a list that no longer belongs to it. The guarded pointer is null if that object
    // has already been destroyed.
    if (m_playlistSeasons)
        disconnect(m_playlistSeasons, nullptr, this, nullptr);
    m_playlistSeasons = seasons;
    if (seasons)
        connect(seasons, &PlaylistSeasonsController::changed, this, &EpisodeListController::readPlaylist);
    emit inputsChanged();
    readPlaylist();
}

void EpisodeListController::readPlaylist()
{
    QList<Channel> next = m_playlistSeasons ? m_playlistSeasons->episodes() : QList<Channel>();
    if (next == m_playlist) {
        // The season numbers or the choice may have moved.
        emit changed();
        return;
    }
    // The batch progress key is made from the episode ids, so the subscriptions are renewed before
    // update reads under the new key. Before completion both calls return at once and the stored
    // list waits for componentComplete.
    m_playlist = std::move(next);
    resubscribe();
    update();
}

void EpisodeListController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit inputsChanged();
    // No subscription depends on the language; only the texts and images of playlist rows are
    // chosen again.
    update();
}

void EpisodeListController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    restart();
}

// Resets what belongs to the previous series. The playlist episodes are left alone because
// readPlaylist keeps them in step with the seasons controller.
void EpisodeListController::restart()
{
    m_selectedSeasonIndex.reset();
    // Must be cleared before resubscribe, which listens to the channel progress only while the
    // initial season is still open.
    m_initialSeasonResolved = false;
    m_seasons.clear();
    m_watchedKeys.clear();
    resubscribe();
    update();
}

// Describes the wanted subscriptions as a list of keys and replaces the current ones only when
// that list differs. With no list to show, or an Xtream series without an id, the list is empty
// and the old subscriptions are dropped.
void EpisodeListController::resubscribe()
{
    if (!m_complete || !m_container)
        return;
    QStringList keys;
    // Creation is put off until the keys have been compared, so a call that changes nothing does
    // not start listening.
    std::vector<std::function<Subscription()>> makers;
    const auto add = [&](const QString& key, const ProviderBase& provider) {
        keys << key;
        makers.push_back([this, &provider] { return m_container->listen(provider, [this] { update(); }); });
    };
    if (m_kind == Xtream && !m_channelId.isEmpty()) {
        add(QStringLiteral("episodes:") + m_channelId, episodesProvider(m_channelId));
        add(QStringLiteral("watched:") + m_channelId, watchedEpisodesProvider(m_channelId));
        // Only the initial choice of the season reads the progress.
        if (!m_initialSeasonResolved)
            add(QStringLiteral("progress:") + m_channelId, channelProgressProvider(m_channelId));
    } else if (m_kind == Playlist) {
        QStringList ids;
        for (const Channel& e : m_playlist)
            ids << e.id();
        const QString key = batchProgressKey(ids);
        add(QStringLiteral("batch:") + key, batchProgressProvider(key));
    }
    // For series 5 the keys are "episodes:5", "watched:5" and "progress:5" at first. Once the
    // initial season is settled the last one is absent, the lists differ, and the subscriptions
    // are made anew without it.
    if (keys == m_subscribedKeys)
        return;
    m_subscribedKeys = keys;
    std::vector<Subscription> next;
    for (const auto& make : makers)
        next.push_back(make());
    // The new subscriptions already exist when the old ones are dropped, so a provider found in
    // both sets is not left without a listener in between.
    m_subscriptions = std::move(next);
}

void EpisodeListController::update()
{
    if (!m_complete || !m_container)
        return;
    // Every kind but Xtream goes to updatePlaylist, which also empties the rows when there is
    // nothing to list.
    if (m_kind == Xtream)
        updateXtream();
    else
        updatePlaylist();
    // Sent after the rows and seasons are in place, because the properties it announces are read
    // from them.
    emit changed();
}

void EpisodeListController::updateXtream()
{
    // An empty id must not reach the provider; the default value stands in for it.
    const auto seasons = m_channelId.isEmpty() ? AsyncValue<EpisodeSeasonList>() : m_container->read(episodesProvider(m_channelId));
    // Tested before the value, so a failed reload shows the error even if older seasons are still
    // held.
    if (seasons.hasError()) {
        m_status = Error;
        m_errorText = seasons.errorMessage();
        m_rows.setRecords({});
        return;
    }
    if (!seasons.hasValue()) {
        m_status = Loading;
        m_rows.setRecords({});
        return;
    }
    m_status = Ready;
    m_seasons = seasons.value();
    const auto watched = m_container->read(watchedEpisodesProvider(m_channelId));
    // Marks that are loading or have failed count as none, and the episodes are listed all the
    // same.
    m_watchedKeys = watched.hasValue() && !watched.hasError() ? watched.value() : QSet<QString>();

    if (!m_initialSeasonResolved && !m_seasons.isEmpty()) {
        const auto progress = m_container->read(channelProgressProvider(m_channelId));
        // The choice needs both the progress and the marks settled, whether they succeeded or
        // failed. Until then the list shows the first season unless one was selected.
        if (!progress.isLoading() && !watched.isLoading()) {
            // Set once for each restart, so later progress or marks do not move the user away from
            // the season on screen.
            m_initialSeasonResolved = true;
            const std::optional<ChannelProgress> known =
                progress.hasValue() && !progress.hasError() ? std::optional<ChannelProgress>(progress.value()) : std::nullopt;
            // Without a result the selection stays as it was, and an unset one becomes the first
            // season below.
            if (const auto index = play::initialSeasonIndex(m_seasons, known, m_watchedKeys))
                m_selectedSeasonIndex = index;
            // Deferred: the subscription that called this one is among those dropped.
            QMetaObject::invokeMethod(this, [this] { resubscribe(); }, Qt::QueuedConnection);
        }
    }
    // A reload may bring fewer seasons than before: a selection of 4 among three seasons becomes
    // 2. The empty list is handled apart because the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    m_seasonIndex = m_seasons.isEmpty() ? 0 : std::clamp(m_selectedSeasonIndex.value_or(0), 0, int(m_seasons.size()) - 1);

    QList<QVariantMap> rows;
    if (!m_seasons.isEmpty()) {
        // Marks are matched by season and episode number through watchedEpisodeKey, not by the
        // episode's id.
        for (const EpisodeDetail& e : m_seasons.at(m_seasonIndex).episodes())
            rows << QVariantMap{{QStringLiteral("id"), e.id()},
                                {QStringLiteral("title"), e.title()},
                                {QStringLiteral("number"), e.episodeNum()},
                                {QStringLiteral("thumbnailUrl"), e.coverUrl().value_or(QString())},
                                {QStringLiteral("duration"), e.duration().value_or(QString())},
                                {QStringLiteral("plot"), e.plot().value_or(QString())},
                                {QStringLiteral("rating"), e.rating().value_or(0.0)},
                                {QStringLiteral("watched"), m_watchedKeys.contains(watchedEpisodeKey(e.season(), e.episodeNum()))},
                                {QStringLiteral("canDownload"), !e.streamUrl().isEmpty()}};
    }
    m_rows.setRecords(rows);
}

// Always ready, since the episodes come from the seasons controller; progress that is loading or
// has failed only leaves the tiles unmarked.
void EpisodeListController::updatePlaylist()
{
    m_status = Ready;
    m_seasons.clear();
    if (m_kind != Playlist) {
        m_rows.setRecords({});
        return;
    }
    QStringList ids;
    for (const Channel& e : m_playlist)
        ids << e.id();
    // The ids are joined in the same order as in resubscribe, so this reads the provider that is
    // listened to.
    const auto batch = m_container->read(batchProgressProvider(batchProgressKey(ids)));
    const BatchProgressMap progress = batch.hasValue() && !batch.hasError() ? batch.value() : BatchProgressMap();
    QList<QVariantMap> rows;
    for (int i = 0; i < m_playlist.size(); ++i) {
        const Channel& e = m_playlist.at(i);
        // An episode without its own number takes its place in the list, so the third one shows 3.
        // The picture is the cover, then the backdrop in the chosen language, then none.
        rows << QVariantMap{{QStringLiteral("id"), e.id()},
                            {QStringLiteral("title"), e.localizedTitle(m_languageCode)},
                            {QStringLiteral("number"), e.episodeNumber().value_or(i + 1)},
                            {QStringLiteral("thumbnailUrl"), e.coverUrl().value_or(e.localizedBackdropImage(m_languageCode).value_or(QString()))},
                            {QStringLiteral("duration"), QString()},
                            {QStringLiteral("plot"), e.localizedDescription(m_languageCode).value_or(QString())},
                            {QStringLiteral("rating"), e.tmdbRating().value_or(0.0)},
                            {QStringLiteral("watched"), isWatchedEntry(progress, e.id())},
                            {QStringLiteral("canDownload"), !e.streamUrl().isEmpty()}};
    }
    m_rows.setRecords(rows);
}

QVariantList EpisodeListController::seasonNumbers() const
{
    if (m_kind != Xtream)
        return m_playlistSeasons ? m_playlistSeasons->seasonNumbers() : QVariantList();
    QVariantList out;
    for (const EpisodeSeason& s : m_seasons)
        out << s.seasonNumber();
    return out;
}

int EpisodeListController::seasonIndex() const
{
    if (m_kind != Xtream)
        return m_playlistSeasons ? m_playlistSeasons->selectedIndex() : -1;
    return m_seasonIndex;
}

// Takes a place in the list and not a season number. For a playlist series with seasons 1 and 3,
// index 1 is translated to season 3 before it is passed on.
void EpisodeListController::selectSeason(int index)
{
    if (m_kind != Xtream) {
        const QVariantList numbers = seasonNumbers();
        if (m_playlistSeasons && index >= 0 && index < numbers.size())
            m_playlistSeasons->selectSeason(numbers.at(index).toInt());
        // No update is made here; the seasons controller's changed signal leads to readPlaylist.
        return;
    }
    if (index < 0 || index >= m_seasons.size())
        return;
    // The seasons were all loaded together, so another choice needs new rows but no new
    // subscription.
    m_selectedSeasonIndex = index;
    update();
}

void EpisodeListController::retry()
{
    // The list is not touched here: the episodes provider is listened to, and its change runs
    // update.
    if (m_container && !m_channelId.isEmpty())
        m_container->invalidate(episodesProvider(m_channelId));
}

// The pointer leads into m_seasons and holds only until that list is next replaced or cleared, so
// it must not be kept across a wait.
const EpisodeDetail* EpisodeListController::xtreamEpisode(int row) const
{
    if (m_kind != Xtream || m_seasons.isEmpty() || row < 0)
        return nullptr;
    // In range because updateXtream sets this index against the same list whenever it stores one.
    const auto& episodes = m_seasons.at(m_seasonIndex).episodes();
    return row < episodes.size() ? &episodes.at(row) : nullptr;
}

// Points into m_playlist and is valid until readPlaylist replaces it.
const Channel* EpisodeListController::playlistEpisode(int row) const
{
    if (m_kind != Playlist || row < 0 || row >= m_playlist.size())
        return nullptr;
    return &m_playlist.at(row);
}

void EpisodeListController::play(int row)
{
    // The seasons controller plays its own episodes, and the row is the same in both because
    // m_playlist is taken from it in order.
    if (playlistEpisode(row)) {
        if (m_playlistSeasons)
            m_playlistSeasons->playEpisode(row);
        return;
    }
    // Null for a row out of range and when there is no list.
    const EpisodeDetail* e = xtreamEpisode(row);
    if (!e || e->streamUrl().isEmpty() || !m_container)
        return;
    const auto store = ArgumentStore::create();
    ArgumentMap* map = play::episodeChain(*store, m_seasons, m_channelId, m_seasonIndex, row);
    m_container->read(routerProvider)->push(routes::player(*map));
}

void EpisodeListController::toggleWatched(int row)
{
    if (!m_container)
        return;
    if (const Channel* c = playlistEpisode(row)) {
        togglePlaylist(c->id());
        return;
    }
    const EpisodeDetail* e = xtreamEpisode(row);
    if (!e)
        return;
    // Nothing comes before this episode, so the search for earlier unwatched ones can be skipped.
    const bool first = e->season() == 1 && e->episodeNum() == 1;
    // Removing a mark does not raise the question either. With episode 1 watched and 2 not,
    // toggling 3 asks, while toggling 2 goes ahead directly.
    if (m_watchedKeys.contains(watchedEpisodeKey(e->season(), e->episodeNum())) || first ||
        play::earlierUnwatched(m_seasons, e->season(), e->episodeNum(), m_watchedKeys).isEmpty()) {
        toggleXtream(*e, std::nullopt);
        return;
    }
    emit askMarkPrevious(row, play::episodeCode(e->season(), e->episodeNum()));
}

void EpisodeListController::markWithPrevious(int row, bool all)
{
    const EpisodeDetail* e = xtreamEpisode(row);
    if (!e || !m_container)
        return;
    if (!all) {
        toggleXtream(*e, std::nullopt);
        return;
    }
    // Worked out again from the current marks, so any that changed while the question was open are
    // taken into account. The episode itself goes last.
    QList<EpisodeDetail> marked = play::earlierUnwatched(m_seasons, e->season(), e->episodeNum(), m_watchedKeys);
    marked << *e;
    toggleXtream(*e, marksOf(marked));
}

// Both arguments are taken by value: the caller's episode points into a list that may be replaced
// before the backend answers. After the wait only the coroutine's own copies are used, not the
// controller. With a batch the episodes are marked together; without one this episode is toggled.
QCoro::Task<> EpisodeListController::toggleXtream(EpisodeDetail episode, std::optional<QList<WatchedEpisodeMark>> batch)
{
    // The set changes only once the backend has answered, so a failure leaves the marks as
    // they were; it is not told.
    QPointer<Container> container = m_container;
    const QString seriesId = m_channelId;
    try {
        auto& notifier = container->notifier(watchedEpisodesProvider(seriesId));
        if (batch)
            co_await notifier.markBatch(*batch);
        else
            co_await notifier.toggle(episode.id(), episode.season(), episode.episodeNum());
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the mark of episode" << episode.id() << "did not change:" << e.what();
    }
}

// The caller has already checked the container, which is used here before the first wait.
QCoro::Task<> EpisodeListController::togglePlaylist(QString episodeId)
{
    // The controller may be destroyed during the wait, so the signal is sent only if it still
    // exists.
    QPointer<EpisodeListController> self(this);
    const auto service = m_container->read(watchHistoryServiceProvider);
    QString failure;
    try {
        co_await service->toggleMarkAsWatched(episodeId);
    } catch (const std::exception&) {
        // The message is taken inside the handler because std::current_exception gives nothing
        // once the handler has ended.
        failure = errorMessage(std::current_exception());
    }
    if (self && !failure.isEmpty())
        emit toggleFailed(failure);
}

void EpisodeListController::download(int row)
{
    if (!m_container)
        return;
    if (const EpisodeDetail* e = xtreamEpisode(row)) {
        // The same condition as the tile's canDownload, so an episode without a stream does
        // nothing.
        if (!e->streamUrl().isEmpty())
            startDownloadQuietly(*m_container, e->id(), e->title(), e->streamUrl(), e->coverUrl(), QStringLiteral("series"));
    } else if (const Channel* c = playlistEpisode(row)) {
        if (!c->streamUrl().isEmpty())
            startDownloadQuietly(*m_container, c->id(), c->localizedTitle(m_languageCode), c->streamUrl(),
                                 c->coverUrl() ? c->coverUrl() : c->localizedPosterImage(m_languageCode), QStringLiteral("series"));
    }
}

}  // namespace velto
