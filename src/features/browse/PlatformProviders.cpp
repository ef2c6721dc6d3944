#include "features/browse/PlatformProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

namespace {

QCoro::Task<PlatformProviderList> platforms(Ref ref, PlatformProvidersKey key)
{
    const Profile profile = co_await ref.watchFuture(currentProfileProvider);
    const auto client = ref.watch(dioProvider);
    HttpRequest request;
    request.path = api::profilePath(profile.id(), api::kStreamingPlatforms);
    request.query.emplace_back(QStringLiteral("country"), key.country);
    request.query.emplace_back(QStringLiteral("type"), key.channelType);
    ref.watch(cacheServiceProvider)->contentCache().applyTo(request);
    const HttpResponse reply = co_await client->fetch(std::move(request));
    co_return replyList<PlatformProvider>(reply.json, QStringLiteral("providers"), "PlatformProvider");
}

}  // namespace

QString platformCountryFor(const QString& languageCode)
{
    return languageCode == QLatin1String("fr") ? QStringLiteral("FR") : QStringLiteral("US");
}

const FutureFamily<PlatformProviderList, PlatformProvidersKey> platformProvidersProvider(QStringLiteral("platformProvidersProvider"),
                                                                                          Tag::Account, platforms);

}  // namespace velto
