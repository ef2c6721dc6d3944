#include "features/detail/DetailProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

#include <QSet>

namespace velto {

namespace {

constexpr int kSimilarLimit = 12;

using PathOf = QString (*)(const QString& profileId, const QString& channelId);
using Query = std::vector<std::pair<QString, QString>>;

enum class Cached { No, Yes };

QCoro::Task<HttpResponse> fetchTitle(Ref ref, PathOf path, QString channelId, Query query, Cached cached = Cached::Yes)
{
    const Profile profile = co_await ref.watchFuture(currentProfileProvider);
    const auto client = ref.watch(dioProvider);
    HttpRequest request;
    request.path = path(profile.id(), channelId);
    request.query = std::move(query);
    if (cached == Cached::Yes && ref.watch(cacheServiceProvider)->isInitialised())
        ref.watch(cacheServiceProvider)->contentCache().applyTo(request);
    co_return co_await client->fetch(std::move(request));
}

}  // namespace

QList<CastMember> readCredits(const QJsonValue& reply)
{
    const JsonReader r = JsonReader::of(reply, "Credits");
    QList<CastMember> people;
    QSet<qint64> directing;
    for (const QJsonValue& entry : r.list("directors").value_or(QJsonArray())) {
        people.append(CastMember::director(JsonReader::of(entry, "CastMember").object()));
        directing.insert(people.constLast().id());
    }
    for (const QJsonValue& entry : r.requiredList("cast")) {
        CastMember actor = CastMember::fromJson(JsonReader::of(entry, "CastMember").object());
        if (!directing.contains(actor.id()))
            people.append(std::move(actor));
    }
    return people;
}

const FutureFamily<QList<Channel>, QString> similarChannelsProvider(
    QStringLiteral("similarChannelsProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<QList<Channel>> {
        Query query;
        query.emplace_back(QString::fromLatin1("limit"), QString::number(kSimilarLimit));
        const HttpResponse reply = co_await fetchTitle(ref, api::similarPath, std::move(channelId), std::move(query));
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

const FutureFamily<QList<CastMember>, QString> creditsProvider(
    QStringLiteral("creditsProvider"), Tag::Account, [](Ref ref, QString channelId) -> QCoro::Task<QList<CastMember>> {
        const HttpResponse reply = co_await fetchTitle(ref, api::creditsPath, std::move(channelId), {}, Cached::No);
        co_return readCredits(reply.json);
    });

}  // namespace velto
