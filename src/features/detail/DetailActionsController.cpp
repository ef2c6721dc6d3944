/*
 * Turns provider state into the favourite, download and watched marks of one title, and sends
 * presses back to the notifiers and the history service. A new title or episode list goes through
 * subscribe(), which renews the listeners and ends in update(); the listeners call update() too,
 * so the marks are derived in that one place. Presses don't set the marks themselves: these move
 * when the providers report a change. Nothing is listened to before componentComplete() has found
 * the container.
 */
#include "features/detail/DetailActionsController.h"

#include "features/catalogue/EpisodesProvider.h"
#include "features/downloads/DownloadProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"

#include <QDebug>
#include <algorithm>

namespace velto {

namespace {

// The presses are not awaited by anyone: their failures end here.
QCoro::Task<> toggleQuietly(QCoro::Task<bool> toggle)
{
    try {
        // The task is a by-value parameter, so it lives in this coroutine's frame until it ends,
        // though the caller drops the returned task. The bool result is dropped too, since the
        // mark follows the favourite set.
        co_await std::move(toggle);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the favourite did not change:" << e.what();
    }
}

QCoro::Task<> startQuietly(QCoro::Task<> start)
{
    try {
        co_await std::move(start);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the download did not start:" << e.what();
    }
}

}  // namespace

void startDownloadQuietly(Container& container, QString channelId, QString title, QString streamUrl, std::optional<QString> posterUrl,
                          QString type)
{
    startQuietly(container.notifier(downloadProvider)
                     .startDownload(std::move(channelId), std::move(title), std::move(streamUrl), std::move(posterUrl), std::move(type)));
}

DetailActionsController::DetailActionsController(QObject* parent) : QObject(parent) {}

void DetailActionsController::setChannel(const QVariant& value)
{
    std::optional<Channel> next;
    if (value.canConvert<Channel>())
        next = value.value<Channel>();
    // Two empty values are equal too, so clearing a page that has no title emits nothing.
    if (next == m_channel)
        return;
    // The providers are looked up by the title's id, so a re-fetched record with the same id keeps
    // its listeners and only the stored copy changes.
    const bool sameId = next && m_channel && next->id() == m_channel->id();
    m_channel = std::move(next);
    emit inputsChanged();
    if (!sameId)
        subscribe();
}

void DetailActionsController::setEpisodeIds(const QStringList& ids)
{
    if (ids == m_episodeIds)
        return;
    m_episodeIds = ids;
    emit inputsChanged();
    // The ids form the key of the batch progress and help to choose the branch, so a changed list
    // needs new listeners.
    subscribe();
}

// The language is read only when a download starts, so no listener depends on it.
void DetailActionsController::setLanguageCode(const QString& code)
{
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    emit inputsChanged();
}

void DetailActionsController::componentComplete()
{
    m_complete = true;
    m_container = Container::of(this);
    subscribe();
}

void DetailActionsController::subscribe()
{
    // Inputs set before completion are only stored; componentComplete() then subscribes once with
    // the values it finds.
    if (!m_complete || !m_container)
        return;
    // The branch may differ from the last one, so its listeners are dropped as a group before the
    // new ones are added.
    m_watchSubscriptions.clear();
    if (!m_channel) {
        m_favoritesSubscription = Subscription();
        m_downloadsSubscription = Subscription();
    } else {
        const auto onChange = [this] { update(); };
        m_favoritesSubscription = m_container->listen(favoriteIdsProvider, onChange);
        m_downloadsSubscription = m_container->listen(downloadProvider, onChange);
        const QString& id = m_channel->id();
        switch (watchBranch()) {
        case WatchBranch::XtreamSeries:
            m_watchSubscriptions.push_back(m_container->listen(episodesProvider(id), onChange));
            m_watchSubscriptions.push_back(m_container->listen(watchedEpisodesProvider(id), onChange));
            // The title's own progress is needed here as well, because computeWatched() falls back
            // to it until both seasons and keys have values.
            m_watchSubscriptions.push_back(m_container->listen(channelProgressProvider(id), onChange));
            break;
        case WatchBranch::PlaylistSeries:
            m_watchSubscriptions.push_back(m_container->listen(batchProgressProvider(batchProgressKey(m_episodeIds)), onChange));
            break;
        case WatchBranch::Title:
            m_watchSubscriptions.push_back(m_container->listen(channelProgressProvider(id), onChange));
            break;
        }
    }
    // The new inputs show at once, without waiting for a provider to change; with no title this
    // resets the marks to their defaults.
    update();
}

void DetailActionsController::update()
{
    bool favorite = false;
    Download download = NotDownloaded;
    double progress = 0;
    if (m_container && m_channel) {
        const QString& id = m_channel->id();
        const auto ids = m_container->read(favoriteIdsProvider);
        favorite = ids.hasValue() && ids.value().contains(id);
        const DownloadState downloads = m_container->read(downloadProvider);
        const auto& items = downloads.items();
        const auto ofTitle = [&](DownloadStatus status) {
            return std::find_if(items.begin(), items.end(), [&](const DownloadItem& i) { return i.channelId() == id && i.status() == status; });
        };
        // A completed entry wins over a running one of the same title. An entry in another state
        // leaves the button at NotDownloaded.
        if (ofTitle(DownloadStatus::Completed) != items.end()) {
            download = Downloaded;
        } else if (const auto running = ofTitle(DownloadStatus::Downloading); running != items.end()) {
            download = Downloading;
            // Guards the division while the total is unknown. 30 of 120 bytes gives 0.25, and a
            // count that overshoots, such as 130 of 120, is held at 1.0.
            if (running->totalBytes() >= 1)
                progress = std::clamp(double(running->downloadedBytes()) / double(running->totalBytes()), 0.0, 1.0);
        }
    }
    const bool watched = computeWatched();
    // The download list may report changes of other titles, so changed() is emitted only when a
    // value of this one differs.
    if (favorite == m_favorite && download == m_download && progress == m_downloadProgress && watched == m_watched)
        return;
    m_watched = watched;
    m_favorite = favorite;
    m_download = download;
    m_downloadProgress = progress;
    emit changed();
}

void DetailActionsController::toggleFavorite()
{
    if (!m_container || !m_channel)
        return;
    toggleQuietly(m_container->notifier(favoriteIdsProvider).toggle(m_channel->id()));
}

void DetailActionsController::startDownload()
{
    if (!m_container || !m_channel || m_download == Downloaded)
        return;
    const Channel& c = *m_channel;
    startDownloadQuietly(*m_container, c.id(), c.localizedTitle(m_languageCode), c.streamUrl(), c.localizedPosterImage(m_languageCode), c.type());
}

void DetailActionsController::cancelDownload()
{
    if (m_container && m_channel)
        m_container->notifier(downloadProvider).cancelDownload(m_channel->id());
}

// The order matters: an Xtream id decides before the episode ids are looked at. A series with
// neither counts as a plain title until setEpisodeIds() brings some.
DetailActionsController::WatchBranch DetailActionsController::watchBranch() const
{
    if (!m_channel || m_channel->type() != QLatin1String("series"))
        return WatchBranch::Title;
    if (m_channel->xtreamId())
        return WatchBranch::XtreamSeries;
    return m_episodeIds.isEmpty() ? WatchBranch::Title : WatchBranch::PlaylistSeries;
}

bool DetailActionsController::computeWatched() const
{
    if (!m_container || !m_channel)
        return false;
    const QString& id = m_channel->id();
    const auto titleCompleted = [&] {
        const auto progress = m_container->read(channelProgressProvider(id));
        // A value that comes together with an error does not count as completed.
        return progress.hasValue() && !progress.hasError() && progress.value().isCompleted();
    };
    switch (watchBranch()) {
    case WatchBranch::XtreamSeries: {
        const auto seasons = m_container->read(episodesProvider(id));
        const auto keys = m_container->read(watchedEpisodesProvider(id));
        if (seasons.hasValue() && keys.hasValue())
            return isXtreamSeriesWatched(seasons.value(), keys.value());
        return titleCompleted();
    }
    case WatchBranch::PlaylistSeries: {
        // The key is built as in subscribe(), so the progress read here is the one being listened
        // to.
        const auto progress = m_container->read(batchProgressProvider(batchProgressKey(m_episodeIds)));
        return isPlaylistSeriesWatched(m_episodeIds, progress.hasValue() ? progress.value() : BatchProgressMap());
    }
    case WatchBranch::Title:
        break;
    }
    return titleCompleted();
}

void DetailActionsController::toggleWatched()
{
    if (!m_container || !m_channel)
        return;
    // Only the series branches are held back while busy; a plain title's press never sets the
    // flag.
    if (watchBranch() != WatchBranch::Title && m_watchBusy)
        return;
    runToggleWatched();
}

// Expects a container and a title, which toggleWatched() has checked. What is needed later is
// copied into locals first, because the page may change its title, or go away, while the service
// works.
QCoro::Task<> DetailActionsController::runToggleWatched()
{
    QPointer<DetailActionsController> self(this);
    const bool wasWatched = m_watched;
    const QString id = m_channel->id();
    const WatchBranch branch = watchBranch();
    const auto service = m_container->read(watchHistoryServiceProvider);
    // The seasons and keys of the state the button shows.
    EpisodeSeasonList seasons;
    QSet<QString> keys;
    if (branch == WatchBranch::XtreamSeries) {
        const auto loadedSeasons = m_container->read(episodesProvider(id));
        const auto loadedKeys = m_container->read(watchedEpisodesProvider(id));
        // The mark may be showing the title's own progress at this point, but marking a series
        // needs both lists, so the press ends as failed before the busy flag is set.
        if (!loadedSeasons.hasValue() || !loadedKeys.hasValue()) {
            qDebug().noquote() << "[DETAIL] the watched mark of" << id << "waits for its episodes";
            emit watchedFailed(wasWatched);
            co_return;
        }
        seasons = loadedSeasons.value();
        keys = loadedKeys.value();
    }
    const QStringList episodeIds = m_episodeIds;
    const bool sequence = branch != WatchBranch::Title;
    if (sequence) {
        // Set before the first co_await, so a second press already finds it.
        m_watchBusy = true;
        emit changed();
    }
    bool ok = true;
    try {
        // The title call toggles by itself, while the series calls are told the target state, the
        // opposite of what the button showed at the press.
        if (branch == WatchBranch::Title)
            co_await service->toggleMarkAsWatched(id);
        else if (branch == WatchBranch::PlaylistSeries)
            co_await service->setPlaylistSeriesWatched(episodeIds, !wasWatched);
        else
            co_await service->setXtreamSeriesWatched(id, seasons, keys, !wasWatched);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[DETAIL] the watched mark of" << id << "did not change:" << e.what();
        ok = false;
    }
    // The controller may have been destroyed during the wait; from here on members and signals are
    // touched only if it still exists.
    if (!self)
        co_return;
    // Tests the local taken at the start, not the current branch, so the flag is released even if
    // the title changed meanwhile. It is also reached after a failure, since the exception was
    // caught above.
    if (sequence) {
        m_watchBusy = false;
        emit changed();
    }
    if (!ok)
        emit watchedFailed(wasWatched);
    else
        emit watchedDone(wasWatched);
}

}  // namespace velto
