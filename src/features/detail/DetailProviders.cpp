#include "features/detail/DetailProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

namespace {

constexpr int kSimilarLimit = 12;

using PathOf = QString (*)(const QString& profileId, const QString& channelId);
using Query = std::vector<std::pair<QString, QString>>;

QCoro::Task<HttpResponse> fetchTitle(Ref ref, PathOf path, QString channelId, Query query)
{
    const Profile profile = co_await ref.watchFuture(currentProfileProvider);
    const auto client = ref.watch(dioProvider);
    HttpRequest request;
    request.path = path(profile.id(), channelId);
    request.query = std::move(query);
    if (CacheService::isInitialised())
        CacheService::contentCache().applyTo(request);
    co_return co_await client->fetch(std::move(request));
}

}  // namespace

const FutureFamily<ChannelDetail, QString> channelDetailProvider(
    QStringLiteral("channelDetailProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<ChannelDetail> {
        const HttpResponse reply = co_await fetchTitle(ref, api::channelPath, std::move(channelId), {});
        co_return ChannelDetail::fromJson(JsonReader::of(reply.json, "ChannelDetail").object());
    });

const FutureFamily<QList<Channel>, QString> similarChannelsProvider(
    QStringLiteral("similarChannelsProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<QList<Channel>> {
        Query query;
        query.emplace_back(QString::fromLatin1("limit"), QString::number(kSimilarLimit));
        const HttpResponse reply = co_await fetchTitle(ref, api::similarPath, std::move(channelId), std::move(query));
        co_return replyList<Channel>(reply.json, QStringLiteral("channels"), "Channel");
    });

}  // namespace velto
