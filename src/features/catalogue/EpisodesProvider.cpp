/*
 * Loads the seasons of a series by one of two roads, chosen from the title's detail: a series with
 * an Xtream id has the provider's information posted to the backend along with stream addresses,
 * and any other title is read from the backend's catalogue. Both replies go through seasonsOf().
 * The detail is read once per run, and a listener set up before that read restarts the run when
 * the facts it used have changed.
 */
#include "features/catalogue/EpisodesProvider.h"

#include "base/JsonReader.h"
#include "base/OrderedJson.h"
#include "features/catalogue/ChannelDetailProvider.h"
#include "features/profiles/ProfileClient.h"
#include "features/sources/SourceActions.h"
#include "net/ApiPaths.h"
#include "net/xtream/XtreamClient.h"

#include <memory>
#include <optional>

#include <simdjson.h>

namespace velto {

namespace {

// What the episodes of a title hang on in its detail.
struct EpisodesKey {
    QString type;
    std::optional<qint64> xtreamId;
    QString sourceId;
    std::optional<qint64> tmdbId;

    bool operator==(const EpisodesKey&) const = default;
};

EpisodesKey keyOf(const Channel& channel)
{
    return {channel.type(), channel.xtreamId(), channel.sourceId(), channel.tmdbId()};
}

QString textOf(simdjson::dom::element value)
{
    if (value.is_string()) {
        const std::string_view text = value.get_string().value_unsafe();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    // The integer tests come before the double one, which integers satisfy too: as a double,
    // 1234567 would print as 1.23457e+06 and no longer match the episode's id.
    if (value.is_int64())
        return QString::number(value.get_int64().value_unsafe());
    if (value.is_uint64())
        return QString::number(value.get_uint64().value_unsafe());
    if (value.is_double())
        return QString::number(value.get_double().value_unsafe());
    if (value.is_bool())
        return value.get_bool().value_unsafe() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}

// A member's text form; none when it is absent or null.
std::optional<QString> memberText(simdjson::dom::object object, std::string_view key)
{
    simdjson::dom::element value;
    if (object.at_key(key).get(value) != simdjson::SUCCESS || value.is_null())
        return std::nullopt;
    return textOf(value);
}

// Maps episode ids to stream addresses across the seasons, ignoring the season keys. Parts of an
// unexpected shape are passed over, so a reply without usable episodes gives an empty object
// rather than an error.
OrderedJsonObject streamUrls(const QByteArray& seriesInfo, const XtreamClient& client)
{
    OrderedJsonObject urls;
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(seriesInfo.constData(), size_t(seriesInfo.size())).get(root) != simdjson::SUCCESS)
        return urls;
    simdjson::dom::object episodes;
    if (root.at_key("episodes").get(episodes) != simdjson::SUCCESS)
        return urls;
    for (const auto season : episodes) {
        simdjson::dom::array list;
        if (season.value.get(list) != simdjson::SUCCESS)
            continue;
        for (const simdjson::dom::element item : list) {
            simdjson::dom::object episode;
            if (item.get(episode) != simdjson::SUCCESS)
                continue;
            // A number or a string serves as the id: 812 and "812" give the same address, with the
            // extension ts when the episode's own is absent or null.
            const QString id = memberText(episode, "id").value_or(QString());
            if (id.isEmpty())
                continue;
            const QString extension = memberText(episode, "container_extension").value_or(QStringLiteral("ts"));
            urls.insert(id, client.seriesStreamURL(id, extension));
        }
    }
    return urls;
}

EpisodeSeasonList seasonsOf(const QJsonValue& reply)
{
    // toObject() gives an empty object for a reply that is not one, so such a reply ends in the
    // same error as a missing list; an empty list is a valid answer.
    const QJsonValue seasons = reply.toObject().value(QStringLiteral("seasons"));
    if (!seasons.isArray())
        throw FormatError(QStringLiteral("The seasons are missing from the reply"));
    EpisodeSeasonList list;
    for (const QJsonValue& season : seasons.toArray())
        list.append(EpisodeSeason::fromJson(JsonReader::of(season, "EpisodeSeason").object()));
    return list;
}

// The caller must have checked that the channel has an Xtream id, which is dereferenced here. The
// arguments are held by value because the coroutine can outlive the call while it waits.
QCoro::Task<EpisodeSeasonList> xtreamSeasons(std::shared_ptr<HttpClient> client, QString profileId, QString channelId, Channel channel)
{
    const XtreamCredentials credentials = co_await SourceActions(client, profileId).getXtreamCredentials(channel.sourceId());
    const XtreamClient xtream(credentials.host(), credentials.username(), credentials.password());
    const QByteArray info = co_await xtream.getSeriesInfoBody(QString::number(*channel.xtreamId()));
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = api::episodesPath(profileId, channelId);
    request.body = xtreamEpisodesBody(info, xtream);
    request.headers.insert(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    const HttpResponse reply = co_await client->fetch(std::move(request));
    co_return seasonsOf(reply.json);
}

QCoro::Task<EpisodeSeasonList> catalogueSeasons(std::shared_ptr<HttpClient> client, std::shared_ptr<CacheService> cache, QString profileId,
                                                QString channelId)
{
    const HttpResponse reply = co_await backendGet(std::move(client), std::move(cache), api::episodesPath(profileId, channelId), {}, ContentCache::IfOpen,
                                                   ReplyDecoding::Json);
    co_return seasonsOf(reply.json);
}

}  // namespace

QByteArray xtreamEpisodesBody(const QByteArray& seriesInfo, const XtreamClient& client)
{
    // The provider's bytes are spliced in as text, not parsed and written again, so its numbers
    // and member order reach the backend as they came. They must be one complete JSON value, or
    // the whole body is malformed.
    return QByteArrayLiteral("{\"series_info\":") + seriesInfo.trimmed() + QByteArrayLiteral(",\"stream_urls\":") +
           streamUrls(seriesInfo, client).toJson() + QByteArrayLiteral("}");
}

const FutureFamily<EpisodeSeasonList, QString> episodesProvider(
    QStringLiteral("episodesProvider"), [](Ref ref, QString channelId) -> QCoro::Task<EpisodeSeasonList> {
        const ProfileAndClient scope = co_await profileAndClient(ref, ProfileDependency::Watch);
        const auto* detailProvider = &channelDetailProvider(channelId);
        // The detail is read, not watched: only a change of what the episodes hang on, or a
        // detail that arrives after a failed one, reloads them.
        struct Seen {
            std::optional<EpisodesKey> key;
            bool failed = false;
        };
        // Shared with the listener, which can run after this coroutine has ended. Each run starts
        // with its own empty record.
        const auto seen = std::make_shared<Seen>();
        ref.listen(*detailProvider, [ref, detailProvider, seen] {
            const AsyncValue<ChannelDetail> now = ref.read(*detailProvider);
            // The first arrival of the detail reloads nothing, as no key is stored and no failure
            // noted yet. Later, a change of the Xtream id from 42 to 43 reloads, and a re-fetch
            // that keeps the whole key does not.
            if (now.status() == AsyncStatus::Data && (seen->failed || (seen->key && keyOf(now.value().channel()) != *seen->key)))
                ref.invalidateSelf();
        });
        std::optional<Channel> detailChannel;
        try {
            detailChannel = (co_await ref.readFuture(*detailProvider)).channel();
        } catch (...) {
            // Noted before the error goes on, so that the listener reloads the list once a detail
            // does arrive.
            seen->failed = true;
            throw;
        }
        const Channel channel = *detailChannel;
        seen->key = keyOf(channel);
        // Both conditions count: a title of another type goes to the catalogue even with an Xtream
        // id.
        if (channel.type() == QLatin1String("series") && channel.xtreamId())
            co_return co_await xtreamSeasons(scope.client, scope.profile.id(), channelId, channel);
        co_return co_await catalogueSeasons(scope.client, scope.cache, scope.profile.id(), channelId);
    });

}  // namespace velto
