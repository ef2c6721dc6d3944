#include "features/catalogue/EpisodesProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

const FutureFamily<EpisodeSeasonList, QString> episodesProvider(
    QStringLiteral("episodesProvider"), [](Ref ref, QString channelId) -> QCoro::Task<EpisodeSeasonList> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        HttpRequest request;
        request.path = api::episodesPath(profile.id(), channelId);
        if (CacheService::isInitialised())
            CacheService::contentCache().applyTo(request);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        const QJsonValue seasons = reply.json.toObject().value(QStringLiteral("seasons"));
        if (!seasons.isArray())
            throw FormatError(QStringLiteral("The seasons are missing from the reply"));
        EpisodeSeasonList list;
        for (const QJsonValue& season : seasons.toArray())
            list.append(EpisodeSeason::fromJson(JsonReader::of(season, "EpisodeSeason").object()));
        co_return list;
    });

}  // namespace velto
