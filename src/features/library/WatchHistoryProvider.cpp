#include "features/library/WatchHistoryProvider.h"

#include "base/JsonReader.h"
#include "base/OrderedJson.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"

#include <QJsonArray>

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

const NotifierProvider<WatchedRevision> watchedEpisodesRevision(QStringLiteral("watchedEpisodesRevision"));

WatchHistoryList parseItems(const QJsonValue& reply)
{
    const QJsonValue items = reply.toObject().value(QStringLiteral("items"));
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

QCoro::Task<WatchHistoryList> fetchHistory(Ref ref, std::vector<std::pair<QString, QString>> query)
{
    const Profile profile = co_await ref.watchFuture(currentProfileProvider);
    const auto client = ref.watch(dioProvider);
    const HttpResponse reply = co_await client->get(api::historyPath(profile.id()), std::move(query));
    co_return parseItems(reply.json);
}

QCoro::Task<> sendProgress(Ref ref, QString channelId, qint64 progressSeconds, qint64 durationSeconds, ProgressEpisode episode)
{
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    const auto client = ref.read(dioProvider);
    OrderedJsonObject body;
    body.insert(QStringLiteral("progress_seconds"), QJsonValue(progressSeconds));
    body.insert(QStringLiteral("duration_seconds"), QJsonValue(durationSeconds));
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
    HttpRequest request;
    request.method = "POST";
    request.path = api::historyPath(profile.id(), channelId);
    request.body = body.toJson();
    request.headers.insert("Content-Type", "application/json");
    co_await client->fetch(std::move(request));
    // Read once the report is done: a player that closed meanwhile refreshes the lists itself.
    if (AppLifecycleTracker::isPlayerActive())
        co_return;
    ref.invalidate(watchHistoryProvider);
    ref.invalidate(watchHistoryMapProvider);
    ref.invalidate(channelProgressProvider(channelId));
    ref.invalidate(batchProgressProvider);
}

}  // namespace

const FutureProvider<WatchHistoryList> watchHistoryProvider(
    QStringLiteral("watchHistoryProvider"), Tag::Account | Tag::Library, [](Ref ref) {
        return fetchHistory(ref, {});
    });

const FutureProvider<WatchHistoryList> continueWatchingProvider(
    QStringLiteral("continueWatchingProvider"), Tag::Account | Tag::Library,
    [](Ref ref) -> QCoro::Task<WatchHistoryList> {
        WatchHistoryList items = co_await fetchHistory(ref, queryItem("filter", QStringLiteral("continue_watching")));
        items.removeIf([](const WatchHistoryItem& item) { return !item.shouldAppearInContinueWatching(); });
        co_return items;
    });

const Provider<WatchHistoryMap> watchHistoryMapProvider(QStringLiteral("watchHistoryMapProvider"), [](Ref ref) {
    const AsyncValue<WatchHistoryList> history = ref.watch(watchHistoryProvider);
    WatchHistoryMap map;
    if (history.hasValue()) {
        for (const WatchHistoryItem& item : history.value())
            map.insert(item.channel().id(), item);
    }
    return map;
});

const FutureFamily<ChannelProgress, QString> channelProgressProvider(
    QStringLiteral("channelProgressProvider"), [](Ref ref, QString channelId) -> QCoro::Task<ChannelProgress> {
        ref.watch(watchedEpisodesRevision);
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::historyPath(profile.id(), channelId));
        co_return ChannelProgress::fromJson(JsonReader::of(reply.json, "ChannelProgress").object());
    });

const FutureFamily<BatchProgressMap, QString> batchProgressProvider(
    QStringLiteral("batchProgressProvider"), [](Ref ref, QString key) -> QCoro::Task<BatchProgressMap> {
        const QStringList pieces = key.split(QLatin1Char(','));
        if (std::none_of(pieces.begin(), pieces.end(), [](const QString& p) { return !p.isEmpty(); }))
            co_return BatchProgressMap{};
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::historyBatchPath(profile.id()), queryItem("ids", key));
        const QJsonValue progress = reply.json.toObject().value(QStringLiteral("progress"));
        if (!progress.isObject())
            throw FormatError(QStringLiteral("The batch progress is missing from the reply"));
        BatchProgressMap map;
        const QJsonObject entries = progress.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            map.insert(it.key(), BatchProgressEntry::fromJson(JsonReader::of(it.value(), "BatchProgressEntry").object()));
        co_return map;
    });

QCoro::Task<QSet<QString>> WatchedEpisodesNotifier::build()
{
    const Ref r = ref();
    const QString seriesId = m_seriesId;
    r.watch(watchedEpisodesRevision);
    const Profile profile = co_await r.watchFuture(currentProfileProvider);
    const auto client = r.watch(dioProvider);
    const HttpResponse reply = co_await client->get(api::watchedEpisodesPath(profile.id(), seriesId));
    const QJsonValue keys = reply.json.toObject().value(QStringLiteral("episode_keys"));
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

const AsyncNotifierFamily<WatchedEpisodesNotifier, QString> watchedEpisodesProvider(
    QStringLiteral("watchedEpisodesProvider"), [](Ref, QString seriesId) { return std::make_unique<WatchedEpisodesNotifier>(seriesId); });

QCoro::Task<> WatchHistoryService::updateProgress(QString channelId, qint64 progressSeconds, qint64 durationSeconds,
                                                  ProgressEpisode episode) const
{
    // The report runs on its own copy of the ref: it may outlive the page that sent it.
    return sendProgress(m_ref, std::move(channelId), progressSeconds, durationSeconds, std::move(episode));
}

const Provider<std::shared_ptr<WatchHistoryService>> watchHistoryServiceProvider(
    QStringLiteral("watchHistoryServiceProvider"), [](Ref ref) { return std::make_shared<WatchHistoryService>(ref); });

}  // namespace velto

#include "WatchHistoryProvider.moc"
