// The current profile's watch history: the full list, the titles to continue, a map by title
// id, the progress of one title and of many ids at once, the watched episodes of a series, and
// the writes (WatchHistoryService, WatchedEpisodesNotifier). Every request is scoped to the
// profile in use. After a write exactly the providers that it changed are invalidated, at once
// for a single write; a sequence of writes (the series marks of a detail page) re-reads them
// once, at its end.
//
// What each write invalidates (history = watchHistoryProvider and watchHistoryMapProvider,
// continue = continueWatchingProvider, progress = channelProgressProvider of the id, batch =
// every batchProgressProvider, revision = every loaded progress and watched-episode set):
//   updateProgress, no player active   history, progress, batch; then the watch-next update
//   updateProgress, a player active    nothing (the player invalidates when it closes)
//   markAsWatched                      history, continue, progress; then the watch-next removal
//   toggleMarkAsWatched                history, continue, progress, batch; the removal
//   deleteHistory                      history, continue, progress, batch; the removal
//   toggle, markBatch (episodes)       history, continue, progress of the series, batch, revision
// A failed request invalidates nothing.
#pragma once

#include "base/OrderedJson.h"
#include "records/EpisodeSeason.h"
#include "records/WatchHistoryItem.h"
#include "state/Container.h"

#include <QSet>
#include <memory>
#include <optional>

namespace velto {

// GET "/profiles/{p}/history": every entry, in reply order.
extern const FutureProvider<WatchHistoryList> watchHistoryProvider;
// GET "/profiles/{p}/history?filter=continue_watching", kept where the row should show them.
extern const FutureProvider<WatchHistoryList> continueWatchingProvider;
// The current value of watchHistoryProvider by channel id (empty while none is known); a later
// entry with the same id replaces an earlier one.
extern const Provider<WatchHistoryMap> watchHistoryMapProvider;
// GET "/profiles/{p}/history/{id}"; fails when the title has no history (the stand-in answers
// 404). Fetched again on every revision bump.
extern const FutureFamily<ChannelProgress, QString> channelProgressProvider;
// GET "/profiles/{p}/history/batch?ids=<key>" (see batchProgressKey); an empty key, or one of
// empty pieces only, gives an empty map without a request. A key whose address would be longer
// than kMaxAddressLength goes out in several requests, split between whole ids; the value is
// their merged map, and any failed part fails it.
extern const FutureFamily<BatchProgressMap, QString> batchProgressProvider;

// The longest address (the whole encoded URL) a batch request may have: servers refuse longer
// targets (the stand-in answers 414 past 4,000 characters of path and query).
inline constexpr int kMaxAddressLength = 4000;

// One episode of an Xtream series in a batch of watched marks.
struct WatchedEpisodeMark {
    QString episodeId;
    qint64 season = 0;
    qint64 episodeNum = 0;

    // {"episode_id", "season", "episode_num"}, in that order.
    OrderedJsonObject toJson() const;
    bool operator==(const WatchedEpisodeMark&) const = default;
};

// The watched-episode keys ("season:episode", watchedEpisodeKey) of one series.
class WatchedEpisodesNotifier : public AsyncNotifier<QSet<QString>> {
    Q_OBJECT
public:
    explicit WatchedEpisodesNotifier(QString seriesId) : m_seriesId(std::move(seriesId)) {}
    QCoro::Task<QSet<QString>> build() override;
    const QString& seriesId() const { return m_seriesId; }

    // When the episode's key is in the set (as it is when called; a set that did not load counts
    // as empty): DELETE "/profiles/{p}/history/{series}/episodes/{episodeId}/mark-watched" with
    // "season" and "episode_num" in the query; otherwise POST to that path with {"season",
    // "episode_num"}. Then the set without (or with) the key, the invalidations of an episode
    // mark and the revision bump, which brings the backend's set.
    QCoro::Task<> toggle(QString episodeId, qint64 season, qint64 episodeNumber);
    // Nothing for an empty list; otherwise POST
    // "/profiles/{p}/history/{series}/episodes/mark-watched-batch" with {"episodes": [items]},
    // then the set plus every item's key, the invalidations and the bump.
    QCoro::Task<> markBatch(QList<WatchedEpisodeMark> episodes);

private:
    QString m_seriesId;
};
// GET "/profiles/{p}/history/{seriesId}/episodes/watched", reply member "episode_keys".
extern const AsyncNotifierFamily<WatchedEpisodesNotifier, QString> watchedEpisodesProvider;

// The episode a progress report is about; every member is sent only when given.
struct ProgressEpisode {
    std::optional<QString> episodeId;
    std::optional<qint64> episodeSeason;
    std::optional<qint64> episodeNumber;
    std::optional<QString> episodeTitle;
    std::optional<QString> episodeStreamUrl;
};

// Whether a playlist series counts as watched: it has episodes and each of them a batch entry
// at 90 % or more of its length (an episode without an entry is not watched).
bool isPlaylistSeriesWatched(const QStringList& episodeIds, const BatchProgressMap& progress);
// Whether an Xtream series counts as watched: it has episodes and the set holds at least as
// many keys as there are episodes.
bool isXtreamSeriesWatched(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys);

class WatchHistoryService {
public:
    explicit WatchHistoryService(Ref ref) : m_ref(std::move(ref)) {}

    // POST "/profiles/{p}/history/{channelId}" with "progress_seconds", "duration_seconds" and the
    // episode members that are given, in that order. Afterwards, only while no player is active
    // (read when the reply is in), its invalidations and the watch-next update. A failed request
    // fails the call.
    QCoro::Task<> updateProgress(QString channelId, qint64 progressSeconds, qint64 durationSeconds, ProgressEpisode episode = {}) const;
    // POST "/profiles/{p}/history/{channelId}/mark-watched", no body.
    QCoro::Task<> markAsWatched(QString channelId) const;
    // Reads the title's progress (awaiting it): a completed title is reset to 0 of 0 seconds
    // (updateProgress), anything else is marked watched. A title without history (404) counts as
    // not completed; any other failure of that read fails the call before any write.
    QCoro::Task<> toggleMarkAsWatched(QString channelId) const;
    // DELETE "/profiles/{p}/history/{channelId}".
    QCoro::Task<> deleteHistory(QString channelId) const;

    // The watched button of a series' detail page, as one sequence: the writes go one after
    // another, and at its end, also after a failure, the history, the progress of every id
    // written, the batch progress and the watched keys are re-read once. Each returns the number
    // of write requests it sent (0: nothing to change, nothing re-read); a failed write ends the
    // sequence and fails the call, and the writes before it stay done.
    //
    // A playlist series: each episode (in the order given) whose state differs from the one
    // wanted has its mark toggled as toggleMarkAsWatched does (its progress read first).
    QCoro::Task<int> setPlaylistSeriesWatched(QStringList episodeIds, bool watched) const;
    // An Xtream series, from the keys the page showed: unmarking deletes the mark of every
    // episode whose key is in watchedKeys, one request each; marking sends one batch of every
    // episode whose key is not. A series without episodes sends nothing.
    QCoro::Task<int> setXtreamSeriesWatched(QString seriesId, EpisodeSeasonList seasons, QSet<QString> watchedKeys, bool watched) const;

private:
    Ref m_ref;
};

extern const Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider;

}  // namespace velto
