// The current profile's watch history: the full list, the titles to continue, a map by title
// id, the progress of one title and of many ids at once, the watched episodes of a series, and
// the progress reports of the player (WatchHistoryService). Every request is scoped to the
// profile in use; after a write exactly the providers that it changed are invalidated.
#pragma once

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
// GET "/profiles/{p}/history/{id}"; fails when the title has no history.
extern const FutureFamily<ChannelProgress, QString> channelProgressProvider;
// GET "/profiles/{p}/history/batch?ids=<key>" (see batchProgressKey); an empty key, or one of
// empty pieces only, gives an empty map without a request.
extern const FutureFamily<BatchProgressMap, QString> batchProgressProvider;

// The watched-episode keys ("season:episode") of one series.
class WatchedEpisodesNotifier : public AsyncNotifier<QSet<QString>> {
    Q_OBJECT
public:
    explicit WatchedEpisodesNotifier(QString seriesId) : m_seriesId(std::move(seriesId)) {}
    QCoro::Task<QSet<QString>> build() override;
    const QString& seriesId() const { return m_seriesId; }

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

class WatchHistoryService {
public:
    explicit WatchHistoryService(Ref ref) : m_ref(std::move(ref)) {}

    // POST "/profiles/{p}/history/{channelId}" with "progress_seconds", "duration_seconds" and the
    // episode members that are given, in that order. Afterwards, only while no player is active,
    // the history, its map, the title's progress and every batch are invalidated (a player
    // invalidates them itself when it closes). A failed request fails the call.
    QCoro::Task<> updateProgress(QString channelId, qint64 progressSeconds, qint64 durationSeconds, ProgressEpisode episode = {}) const;

private:
    Ref m_ref;
};

extern const Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider;

}  // namespace velto
