#include "features/catalogue/ChannelDetailProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

const FutureFamily<ChannelDetail, QString> channelDetailProvider(
    QStringLiteral("channelDetailProvider"), Tag::Account | Tag::Catalogue,
    [](Ref ref, QString channelId) -> QCoro::Task<ChannelDetail> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        HttpRequest request;
        request.path = api::channelPath(profile.id(), channelId);
        if (ref.watch(cacheServiceProvider)->isInitialised())
            ref.watch(cacheServiceProvider)->contentCache().applyTo(request);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        co_return ChannelDetail::fromJson(JsonReader::of(reply.json, "ChannelDetail").object());
    });

}  // namespace velto
