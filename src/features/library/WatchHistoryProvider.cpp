/*
 * Loads a profile's watch history in several forms and sends the writes that change it. The full
 * list feeds the map by title id; the continue-watching list, a title's progress, the batch
 * progress and the watched-episode sets come from requests of their own. A write has two halves: a
 * send function makes the request alone, and a HistoryRereads value names the providers to
 * invalidate and the watch-next steps to run. The service and the episode notifier join them,
 * applying the second half after the request, once for a whole sequence.
 */
#include "features/library/WatchHistoryProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/JsonRequest.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/WatchNextService.h"

#include <QJsonArray>
#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

// A revision counter: one bump makes every loaded title progress and watched-episode set fetch
// again.
class WatchedRevision : public Notifier<int> {
    Q_OBJECT
public:
    int build() override { return 0; }
    void bump() { setState(state() + 1); }
};

// Watched by channelProgressProvider and by WatchedEpisodesNotifier::build(), so a write can reach
// all their loaded entries without knowing the ids.
const NotifierProvider<WatchedRevision> watchedEpisodesRevision(QStringLiteral("watchedEpisodesRevision"));

// A progress ratio from which a title no longer continues on the platform's row: strictly above
// it (90 % itself still continues, unlike the completion rules).
constexpr double kWatchNextFinished = 0.9;
// Progress up to and including this many seconds does not count as started: 10 is not, 11 is.
constexpr qint64 kStartedSeconds = 10;

WatchHistoryList parseItems(const QJsonValue& reply)
{
    const QJsonValue items = reply.toObject().value(QStringLiteral("items"));
    // A reply without the list is an error, so it cannot pass for an empty history. One malformed
    // item likewise fails the whole list.
    if (!items.isArray())
        throw FormatError(QStringLiteral("The history list is missing from the reply"));
    WatchHistoryList list;
    for (const QJsonValue& item : items.toArray())
        list.append(WatchHistoryItem::fromJson(JsonReader::of(item, "WatchHistoryItem").object()));
    return list;
}

// Query items are built outside the coroutines: g++ 12 miscompiles braced lists of literals there.
std::vector<std::pair<QString, QString>> queryItem(const char* name, const QString& value)
{
    return {{QString::fromLatin1(name), value}};
}

std::vector<std::pair<QString, QString>> episodeQuery(qint64 season, qint64 episode)
{
    return {{QStringLiteral("season"), QString::number(season)}, {QStringLiteral("episode_num"), QString::number(episode)}};
}

QCoro::Task<WatchHistoryList> fetchHistory(Ref ref, QueryItems query)
{
    const ProfilePath history([](const QString& profileId) { return api::historyPath(profileId); });
    const HttpResponse reply = co_await profileGet(ref, history, std::move(query), ContentCache::Off, ReplyDecoding::Json);
    co_return parseItems(reply.json);
}

// --- the batch progress ---

// The key in pieces whose addresses stay within kMaxAddressLength, split between whole ids; the
// whole key when it fits. Parts of empty pieces only are left out.
QStringList batchParts(const HttpClient& client, const QString& path, const QString& key)
{
    HttpRequest probe;
    probe.path = path;
    probe.query = queryItem("ids", key);
    // The limit applies to the full address in encoded form, so that is what is measured, not the
    // length of the key.
    if (client.urlFor(probe).toString(QUrl::FullyEncoded).size() <= kMaxAddressLength)
        return {key};
    // With empty ids the address shows its fixed cost; what remains up to the limit is the room
    // for ids and separators.
    probe.query = queryItem("ids", QString());
    const qsizetype room = kMaxAddressLength - client.urlFor(probe).toString(QUrl::FullyEncoded).size();
    // The comma is counted as it appears in the address, where encoding makes it longer than one
    // character.
    const qsizetype separator = encodeUriComponent(QStringLiteral(",")).size();
    QStringList parts;
    QStringList current;
    qsizetype used = 0;
    const auto close = [&] {
        // Pieces that are all empty, as from a key of commas, would make a request that asks for
        // nothing.
        if (std::any_of(current.begin(), current.end(), [](const QString& id) { return !id.isEmpty(); }))
            parts << current.join(QLatin1Char(','));
        current.clear();
        used = 0;
    };
    for (const QString& id : key.split(QLatin1Char(','))) {
        const qsizetype length = encodeUriComponent(id).size();
        // With room for 20, a separator of 3 and ids of 8, two ids take 19 and a third would need
        // 30, so it starts the next part. An id longer than the room still gets a part of its own,
        // because a part is closed only when it holds something.
        if (!current.isEmpty() && used + separator + length > room)
            close();
        used += (current.isEmpty() ? 0 : separator) + length;
        current << id;
    }
    close();
    return parts;
}

// When failure is set, the map may hold the entries read before the error and is not a full
// answer.
struct BatchPart {
    BatchProgressMap map;
    std::exception_ptr failure;
};

// One part's reply, or its failure: the parts run side by side and fail together.
QCoro::Task<BatchPart> fetchBatchPart(std::shared_ptr<HttpClient> client, QString path, QString ids)
{
    // Client, path and ids are taken by value, because this coroutine outlives the loop that
    // starts it and the list of parts that loop walks.
    BatchPart part;
    try {
        const HttpResponse reply = co_await backendGet(client, nullptr, path, queryItem("ids", ids), ContentCache::Off, ReplyDecoding::Json);
        const QJsonValue progress = reply.json.toObject().value(QStringLiteral("progress"));
        if (!progress.isObject())
            throw FormatError(QStringLiteral("The batch progress is missing from the reply"));
        const QJsonObject entries = progress.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            part.map.insert(it.key(), BatchProgressEntry::fromJson(JsonReader::of(it.value(), "BatchProgressEntry").object()));
    } catch (...) {
        // Kept instead of thrown, so the caller can wait for the other parts before it fails.
        part.failure = std::current_exception();
    }
    co_return part;
}

// --- writes: the requests alone ---

QCoro::Task<> sendProgress(Ref ref, QString channelId, qint64 progressSeconds, qint64 durationSeconds, ProgressEpisode episode)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    OrderedJsonObject body;
    body.insert(QStringLiteral("progress_seconds"), QJsonValue(progressSeconds));
    body.insert(QStringLiteral("duration_seconds"), QJsonValue(durationSeconds));
    // Episode members that are unset are left out of the body rather than sent as null; a film
    // sends the two times alone.
    if (episode.episodeId)
        body.insert(QStringLiteral("episode_id"), QJsonValue(*episode.episodeId));
    if (episode.episodeSeason)
        body.insert(QStringLiteral("episode_season"), QJsonValue(*episode.episodeSeason));
    if (episode.episodeNumber)
        body.insert(QStringLiteral("episode_number"), QJsonValue(*episode.episodeNumber));
    if (episode.episodeTitle)
        body.insert(QStringLiteral("episode_title"), QJsonValue(*episode.episodeTitle));
    if (episode.episodeStreamUrl)
        body.insert(QStringLiteral("episode_stream_url"), QJsonValue(*episode.episodeStreamUrl));
    // A failed request throws through to the caller, which then skips the re-reads that follow it.
    co_await client->fetch(jsonRequest("POST", api::historyPath(profile.id(), channelId), body));
}

QCoro::Task<> sendMarkWatched(Ref ref, QString channelId)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    co_await client->fetch(jsonRequest("POST", api::historyMarkWatchedPath(profile.id(), channelId)));
}

QCoro::Task<> sendDeleteHistory(Ref ref, QString channelId)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    co_await client->fetch(jsonRequest("DELETE", api::historyPath(profile.id(), channelId)));
}

QCoro::Task<> sendEpisodeMark(Ref ref, QString seriesId, QString episodeId, qint64 season, qint64 episode, bool watched)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    const QString path = api::episodeMarkWatchedPath(profile.id(), seriesId, episodeId);
    // Removing a mark names the season and episode in the query, while setting one sends them in
    // the body.
    if (!watched) {
        HttpRequest request = jsonRequest("DELETE", path);
        request.query = episodeQuery(season, episode);
        co_await client->fetch(std::move(request));
        co_return;
    }
    OrderedJsonObject body;
    body.insert(QStringLiteral("season"), QJsonValue(season));
    body.insert(QStringLiteral("episode_num"), QJsonValue(episode));
    co_await client->fetch(jsonRequest("POST", path, body));
}

QCoro::Task<> sendEpisodeBatch(Ref ref, QString seriesId, QList<WatchedEpisodeMark> episodes)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    std::vector<OrderedJsonObject> items;
    items.reserve(std::size_t(episodes.size()));
    for (const WatchedEpisodeMark& e : episodes)
        items.push_back(e.toJson());
    OrderedJsonObject body;
    body.insert(QStringLiteral("episodes"), std::move(items));
    co_await client->fetch(jsonRequest("POST", api::episodesMarkWatchedBatchPath(profile.id(), seriesId), body));
}

// The title's progress for a toggle; none when the backend keeps no history of it.
QCoro::Task<std::optional<ChannelProgress>> readProgress(Ref ref, QString channelId)
{
    try {
        co_return co_await ref.readFuture(channelProgressProvider(channelId));
    } catch (const HttpException& e) {
        // Only a 404 means there is no history. Other errors go on, so a toggle does not take an
        // unknown state for an unwatched one.
        if (e.status() != 404)
            throw;
    }
    co_return std::nullopt;
}

// --- the platform's watch-next row ---

void updateWatchNext(const Ref& ref, const QString& channelId, qint64 progressSeconds, qint64 durationSeconds, const ProgressEpisode& episode)
{
    const WatchHistoryMap map = ref.read(watchHistoryMapProvider);
    const auto found = map.constFind(channelId);
    // Points into the local map above, so it must not be kept beyond this call.
    const WatchHistoryItem* item = found != map.constEnd() ? &*found : nullptr;
    WatchNextEntry entry;
    entry.id = channelId;
    if (item) {
        const Channel& c = item->channel();
        entry.title = c.tmdbTitle().value_or(c.name());
        // The first address present wins: the TMDB poster, then the cover, then the logo.
        entry.posterUrl = c.tmdbPosterUrl() ? c.tmdbPosterUrl() : c.coverUrl() ? c.coverUrl() : c.logoUrl();
        entry.description = c.tmdbOverview() ? c.tmdbOverview() : c.plot();
    } else {
        // The map lacks a title that is new to the history, and is empty while no history is
        // loaded; the row then shows the episode's title, or the id as a last resort.
        entry.title = episode.episodeTitle.value_or(channelId);
    }
    // A duration under one second never counts as finished, which also keeps the division away
    // from zero. Of 6000 seconds, 5400 still continues and 5401 is finished.
    const bool finished = durationSeconds >= 1 && double(progressSeconds) / double(durationSeconds) > kWatchNextFinished;
    if (!episode.episodeId) {
        // Without an episode id the title is treated as a film: it leaves the row when finished or
        // barely started. A reset to 0 of 0 also ends here.
        if (finished || progressSeconds <= kStartedSeconds) {
            WatchNextService::remove(channelId);
            return;
        }
        entry.kind = QStringLiteral("movie");
        entry.watchNextType = QStringLiteral("continue");
        entry.positionMs = progressSeconds * 1000;
        entry.durationMs = durationSeconds * 1000;
        WatchNextService::upsert(std::move(entry));
        return;
    }
    entry.kind = QStringLiteral("series");
    // A finished episode offers the one after it: season 2, episode 5 becomes season 2, episode 6.
    // Position and episode title stay unset, as they belong to the episode just seen.
    if (finished) {
        entry.watchNextType = QStringLiteral("next");
        if (episode.episodeSeason)
            entry.seasonNumber = QString::number(*episode.episodeSeason);
        if (episode.episodeNumber)
            entry.episodeNumber = QString::number(*episode.episodeNumber + 1);
        WatchNextService::upsert(std::move(entry));
    } else if (progressSeconds > kStartedSeconds) {
        // An episode at 10 seconds or less reaches neither branch and leaves the row as it is,
        // where a film would be removed.
        entry.watchNextType = QStringLiteral("continue");
        entry.positionMs = progressSeconds * 1000;
        entry.durationMs = durationSeconds * 1000;
        if (episode.episodeSeason)
            entry.seasonNumber = QString::number(*episode.episodeSeason);
        if (episode.episodeNumber)
            entry.episodeNumber = QString::number(*episode.episodeNumber);
        entry.episodeTitle = episode.episodeTitle;
        WatchNextService::upsert(std::move(entry));
    }
}

// --- what the writes re-read ---

// What writes leave to re-read: applied at once after a single write, at the end of a sequence.
// Invalidations of one turn of the event loop rebuild each provider once.
struct HistoryRereads {
    bool history = false;  // the full history and its map
    bool continueWatching = false;
    bool batch = false;
    bool revision = false;
    // Titles whose own progress is to be fetched again; add() keeps the ids free of repeats.
    QStringList progressIds;
    // Run after the invalidations, in order.
    std::vector<std::function<void(const Ref&)>> watchNext;

    // Merges two sets of re-reads: a flag set in either stays set, and the other's watch-next
    // steps run after those already here, so for the same title the later step has the last word.
    HistoryRereads& add(const HistoryRereads& other)
    {
        history = history || other.history;
        continueWatching = continueWatching || other.continueWatching;
        batch = batch || other.batch;
        revision = revision || other.revision;
        for (const QString& id : other.progressIds)
            if (!progressIds.contains(id))
                progressIds << id;
        watchNext.insert(watchNext.end(), other.watchNext.begin(), other.watchNext.end());
        return *this;
    }

    void apply(const Ref& ref) const
    {
        if (history) {
            ref.invalidate(watchHistoryProvider);
            // The map is derived from the history, and the watch-next steps below read it.
            ref.invalidate(watchHistoryMapProvider);
        }
        if (continueWatching)
            ref.invalidate(continueWatchingProvider);
        for (const QString& id : progressIds)
            ref.invalidate(channelProgressProvider(id));
        if (batch)
            ref.invalidate(batchProgressProvider);
        if (revision)
            ref.notifier(watchedEpisodesRevision).bump();
        // The steps come last because updateWatchNext() reads the history map, which must already
        // be marked stale by then.
        for (const auto& step : watchNext)
            step(ref);
    }
};

// What a progress report leaves to re-read. The continue-watching list is not among it, unlike
// after a mark.
HistoryRereads progressRereads(const QString& channelId, qint64 progressSeconds, qint64 durationSeconds, const ProgressEpisode& episode)
{
    HistoryRereads r;
    r.history = true;
    r.batch = true;
    r.progressIds << channelId;
    // Captures copies, since the step may run long after the caller's arguments are gone, at the
    // end of a sequence.
    r.watchNext.push_back([=](const Ref& ref) { updateWatchNext(ref, channelId, progressSeconds, durationSeconds, episode); });
    return r;
}

HistoryRereads watchNextRemoval(const QString& channelId)
{
    HistoryRereads r;
    r.watchNext.push_back([channelId](const Ref&) { WatchNextService::remove(channelId); });
    return r;
}

// A title marked as watched has nothing left to continue, so it also leaves the platform's row.
HistoryRereads markRereads(const QString& channelId)
{
    HistoryRereads r = watchNextRemoval(channelId);
    r.history = true;
    r.continueWatching = true;
    r.progressIds << channelId;
    return r;
}

// toggleMarkAsWatched's own, after its inner write's; deleteHistory's too.
HistoryRereads titleRereads(const QString& channelId)
{
    HistoryRereads r = markRereads(channelId);
    r.batch = true;
    return r;
}

// Episode marks change the series' own progress as well as its watched set. The platform's row is
// left alone, as no watch-next step is added.
HistoryRereads episodeRereads(const QString& seriesId)
{
    HistoryRereads r;
    r.history = true;
    r.continueWatching = true;
    r.batch = true;
    r.revision = true;
    r.progressIds << seriesId;
    return r;
}

// The inner write of a title's toggle; what it leaves to re-read besides titleRereads.
QCoro::Task<HistoryRereads> toggleTitle(Ref ref, QString channelId, bool completed)
{
    // A completed title is reset by reporting 0 of 0 seconds, and any other is marked as watched.
    // Outside a player, the reset's re-reads take the title off the platform's row, since 0
    // seconds is not a start.
    if (completed) {
        co_await sendProgress(ref, channelId, 0, 0, ProgressEpisode());
        // The reset is a progress report: it too stays quiet while a player shows.
        co_return AppLifecycleTracker::isPlayerActive() ? HistoryRereads() : progressRereads(channelId, 0, 0, ProgressEpisode());
    }
    co_await sendMarkWatched(ref, channelId);
    co_return markRereads(channelId);
}

WatchedEpisodeMark markOf(const EpisodeDetail& episode)
{
    return WatchedEpisodeMark{episode.id(), episode.season(), episode.episodeNum()};
}

// The set a notifier shows at once, before the backend's replaces it.
void publishWatchedKeys(WatchedEpisodesNotifier* notifier, const QStringList& removed, const QStringList& added)
{
    // No notifier means that nobody has built this set or that it is gone; the next build fetches
    // it from the backend anyway.
    if (!notifier)
        return;
    QSet<QString> keys = notifier->state().valueOrNone().value_or(QSet<QString>());
    for (const QString& key : removed)
        keys.remove(key);
    for (const QString& key : added)
        keys.insert(key);
    notifier->setState(AsyncValue<QSet<QString>>::data(std::move(keys)));
}

}  // namespace

OrderedJsonObject WatchedEpisodeMark::toJson() const
{
    OrderedJsonObject json;
    json.insert(QStringLiteral("episode_id"), episodeId);
    json.insert(QStringLiteral("season"), QJsonValue(season));
    json.insert(QStringLiteral("episode_num"), QJsonValue(episodeNum));
    return json;
}

const FutureProvider<WatchHistoryList> watchHistoryProvider(
    QStringLiteral("watchHistoryProvider"), Tag::Account | Tag::Library, [](Ref ref) {
        return fetchHistory(ref, {});
    });

const FutureProvider<WatchHistoryList> continueWatchingProvider(
    QStringLiteral("continueWatchingProvider"), Tag::Account | Tag::Library,
    [](Ref ref) -> QCoro::Task<WatchHistoryList> {
        WatchHistoryList items = co_await fetchHistory(ref, queryItem("filter", QStringLiteral("continue_watching")));
        // The backend has filtered already; the item's own rule is applied on top, so a title must
        // pass both.
        items.removeIf([](const WatchHistoryItem& item) { return !item.shouldAppearInContinueWatching(); });
        co_return items;
    });

const Provider<WatchHistoryMap> watchHistoryMapProvider(QStringLiteral("watchHistoryMapProvider"), [](Ref ref) {
    const AsyncValue<WatchHistoryList> history = ref.watch(watchHistoryProvider);
    WatchHistoryMap map;
    // The map stays empty while the history has no value, so readers see missing entries rather
    // than an error.
    if (history.hasValue()) {
        for (const WatchHistoryItem& item : history.value())
            map.insert(item.channel().id(), item);
    }
    return map;
});

const FutureFamily<ChannelProgress, QString> channelProgressProvider(
    QStringLiteral("channelProgressProvider"), [](Ref ref, QString channelId) -> QCoro::Task<ChannelProgress> {
        // Ties this title's progress to the shared counter, so an episode write fetches it again.
        ref.watch(watchedEpisodesRevision);
        const HttpResponse reply =
            co_await profileGet(ref, ProfilePath(api::historyPath, std::move(channelId)), {}, ContentCache::Off, ReplyDecoding::Json);
        co_return ChannelProgress::fromJson(JsonReader::of(reply.json, "ChannelProgress").object());
    });

const FutureFamily<BatchProgressMap, QString> batchProgressProvider(
    QStringLiteral("batchProgressProvider"), [](Ref ref, QString key) -> QCoro::Task<BatchProgressMap> {
        const QStringList pieces = key.split(QLatin1Char(','));
        // A key without a single id, such as an empty text or commas alone, is answered with an
        // empty map and no request.
        if (std::none_of(pieces.begin(), pieces.end(), [](const QString& p) { return !p.isEmpty(); }))
            co_return BatchProgressMap{};
        const ProfileAndClient scope = co_await profileAndClient(ref, ProfileDependency::Watch);
        const QString path = api::historyBatchPath(scope.profile.id());
        std::vector<QCoro::Task<BatchPart>> requests;
        for (const QString& part : batchParts(*scope.client, path, key))
            requests.push_back(fetchBatchPart(scope.client, path, part));
        BatchProgressMap map;
        std::exception_ptr failure;
        for (auto& request : requests) {
            BatchPart part = co_await std::move(request);
            // The other parts are still awaited after a failure. The first failure in the order of
            // the parts is the one reported, and the partial map is dropped.
            if (part.failure && !failure)
                failure = part.failure;
            map.insert(part.map);
        }
        if (failure)
            std::rethrow_exception(failure);
        co_return map;
    });

QCoro::Task<QSet<QString>> WatchedEpisodesNotifier::build()
{
    const Ref r = ref();
    // Copied along with the ref before the request suspends, so that nothing after it depends on
    // the notifier's members.
    const QString seriesId = m_seriesId;
    r.watch(watchedEpisodesRevision);
    const HttpResponse reply =
        co_await profileGet(r, ProfilePath(api::watchedEpisodesPath, seriesId), {}, ContentCache::Off, ReplyDecoding::Json);
    const QJsonValue keys = reply.json.toObject().value(QStringLiteral("episode_keys"));
    // A missing list is an error, since an empty set would show the whole series as unwatched.
    if (!keys.isArray())
        throw FormatError(QStringLiteral("The watched episodes are missing from the reply"));
    QSet<QString> set;
    for (const QJsonValue& key : keys.toArray()) {
        if (!key.isString())
            throw FormatError(QStringLiteral("A watched-episode key is not a text"));
        set.insert(key.toString());
    }
    co_return set;
}

QCoro::Task<> WatchedEpisodesNotifier::toggle(QString episodeId, qint64 season, qint64 episodeNumber)
{
    // The rebuild that the bump starts replaces this notifier: nothing of it is used after.
    const QPointer<WatchedEpisodesNotifier> self(this);
    const Ref r = ref();
    const QString seriesId = m_seriesId;
    // The direction is decided from the set as it stands before the request. A set that has not
    // loaded counts as empty, so the episode is then marked as watched.
    QSet<QString> keys = state().valueOrNone().value_or(QSet<QString>());
    const QString key = watchedEpisodeKey(season, episodeNumber);
    const bool watched = keys.contains(key);
    co_await sendEpisodeMark(r, seriesId, episodeId, season, episodeNumber, !watched);
    if (watched)
        keys.remove(key);
    else
        keys.insert(key);
    // The new set is shown before the re-reads start, so the change is visible without waiting for
    // the backend's copy.
    if (self)
        self->setState(AsyncValue<QSet<QString>>::data(std::move(keys)));
    // Uses the copied ref and series id, which stay valid when the notifier is gone.
    episodeRereads(seriesId).apply(r);
}

QCoro::Task<> WatchedEpisodesNotifier::markBatch(QList<WatchedEpisodeMark> episodes)
{
    // An empty batch changes nothing, so neither a request nor a re-read is made.
    if (episodes.isEmpty())
        co_return;
    const QPointer<WatchedEpisodesNotifier> self(this);
    const Ref r = ref();
    const QString seriesId = m_seriesId;
    co_await sendEpisodeBatch(r, seriesId, episodes);
    QStringList added;
    for (const WatchedEpisodeMark& e : episodes)
        added << watchedEpisodeKey(e.season, e.episodeNum);
    publishWatchedKeys(self, QStringList(), added);
    episodeRereads(seriesId).apply(r);
}

const AsyncNotifierFamily<WatchedEpisodesNotifier, QString> watchedEpisodesProvider(
    QStringLiteral("watchedEpisodesProvider"), [](Ref, QString seriesId) { return std::make_unique<WatchedEpisodesNotifier>(seriesId); });

bool isPlaylistSeriesWatched(const QStringList& episodeIds, const BatchProgressMap& progress)
{
    // Needed because all_of would call a series without episodes watched.
    if (episodeIds.isEmpty())
        return false;
    return std::all_of(episodeIds.begin(), episodeIds.end(), [&](const QString& id) {
        const auto it = progress.constFind(id);
        // An episode without an entry counts as unwatched. The limit is inclusive here: 90 of 100
        // seconds is watched, though the platform's row would still continue it.
        return it != progress.constEnd() && progressRatio(it->progressSeconds, it->durationSeconds) >= 0.9;
    });
}

bool isXtreamSeriesWatched(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys)
{
    qsizetype total = 0;
    for (const EpisodeSeason& season : seasons)
        total += season.episodes().size();
    // Seasons of 10 and 8 episodes need at least 18 keys. The first test keeps a series without
    // episodes from counting as watched.
    return total > 0 && watchedKeys.size() >= total;
}

QCoro::Task<> WatchHistoryService::updateProgress(QString channelId, qint64 progressSeconds, qint64 durationSeconds,
                                                  ProgressEpisode episode) const
{
    // The report runs on its own copy of the ref: it may outlive the page that sent it.
    const Ref ref = m_ref;
    co_await sendProgress(ref, channelId, progressSeconds, durationSeconds, episode);
    // Read once the report is done: a player that closed meanwhile refreshes the lists itself.
    if (AppLifecycleTracker::isPlayerActive())
        co_return;
    progressRereads(channelId, progressSeconds, durationSeconds, episode).apply(ref);
}

QCoro::Task<> WatchHistoryService::markAsWatched(QString channelId) const
{
    const Ref ref = m_ref;
    co_await sendMarkWatched(ref, channelId);
    // Reached only when the request succeeded; a failure goes to the caller and leaves the loaded
    // data as it was.
    markRereads(channelId).apply(ref);
}

QCoro::Task<> WatchHistoryService::toggleMarkAsWatched(QString channelId) const
{
    const Ref ref = m_ref;
    const std::optional<ChannelProgress> progress = co_await readProgress(ref, channelId);
    // A title without history counts as not completed, so toggling it marks it as watched.
    HistoryRereads rereads = co_await toggleTitle(ref, channelId, progress && progress->isCompleted());
    // The title's own re-reads are applied even when the inner write left none, as happens for a
    // reset while a player shows.
    rereads.add(titleRereads(channelId)).apply(ref);
}

QCoro::Task<> WatchHistoryService::deleteHistory(QString channelId) const
{
    const Ref ref = m_ref;
    co_await sendDeleteHistory(ref, channelId);
    titleRereads(channelId).apply(ref);
}

QCoro::Task<int> WatchHistoryService::setPlaylistSeriesWatched(QStringList episodeIds, bool watched) const
{
    const Ref ref = m_ref;
    HistoryRereads rereads;
    int writes = 0;
    std::exception_ptr failure;
    try {
        for (const QString& id : episodeIds) {
            const std::optional<ChannelProgress> progress = co_await readProgress(ref, id);
            const bool completed = progress && progress->isCompleted();
            // Episodes already in the wanted state are skipped: with one of three watched, marking
            // the series makes two writes and unmarking it makes one.
            if (completed == watched)
                continue;
            ++writes;
            // Counted before the request: a write that failed may still have reached the backend.
            rereads.add(titleRereads(id));
            // The titles are written one after another, and their re-reads are gathered here so
            // that the lists reload once for the series instead of once per episode.
            rereads.add(co_await toggleTitle(ref, id, completed));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // Runs after a failure too, because episodes written before it have changed. The failure is
    // thrown again only afterwards.
    if (writes > 0)
        rereads.apply(ref);
    if (failure)
        std::rethrow_exception(failure);
    co_return writes;
}

QCoro::Task<int> WatchHistoryService::setXtreamSeriesWatched(QString seriesId, EpisodeSeasonList seasons, QSet<QString> watchedKeys,
                                                             bool watched) const
{
    const Ref ref = m_ref;
    // Counts requests, not episodes: unmarking 12 episodes takes 12, while marking 12 takes a
    // single batch and returns 1.
    int writes = 0;
    QStringList removed;
    QStringList added;
    std::exception_ptr failure;
    try {
        if (!watched) {
            for (const EpisodeSeason& season : seasons)
                for (const EpisodeDetail& e : season.episodes()) {
                    const QString key = watchedEpisodeKey(e.season(), e.episodeNum());
                    if (!watchedKeys.contains(key))
                        continue;
                    ++writes;
                    co_await sendEpisodeMark(ref, seriesId, e.id(), e.season(), e.episodeNum(), false);
                    // Recorded only once the request has succeeded, while the write is counted
                    // before it. A failed episode therefore causes a re-read but is not shown as
                    // changed.
                    removed << key;
                }
        } else {
            QList<WatchedEpisodeMark> marks;
            for (const EpisodeSeason& season : seasons)
                for (const EpisodeDetail& e : season.episodes())
                    if (!watchedKeys.contains(watchedEpisodeKey(e.season(), e.episodeNum())))
                        marks.append(markOf(e));
            // When each episode is already watched there is nothing to send, and the method
            // returns 0 without a re-read.
            if (!marks.isEmpty()) {
                ++writes;
                co_await sendEpisodeBatch(ref, seriesId, marks);
                for (const WatchedEpisodeMark& m : marks)
                    added << watchedEpisodeKey(m.season, m.episodeNum);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (writes > 0) {
        // Only a set already built shows the outcome at once; the bump then brings the backend's.
        const auto cell = ref.container().cell(watchedEpisodesProvider(seriesId));
        // The cast gives null when no notifier exists, which publishWatchedKeys() skips. The call
        // comes before the re-reads, whose bump starts the set's rebuild.
        publishWatchedKeys(qobject_cast<WatchedEpisodesNotifier*>(cell->notifierObject()), removed, added);
        episodeRereads(seriesId).apply(ref);
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return writes;
}

const Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider(
    QStringLiteral("watchHistoryServiceProvider"), [](Ref ref) { return std::make_shared<WatchHistoryService>(ref); });

}  // namespace velto

#include "WatchHistoryProvider.moc"
