/*
 * Asks the backend for the platforms of one country and content type and offers the result as a
 * provider family, with an entry for each key. The country in the key comes from
 * platformCountryFor(), so languages that map to the same country share a reply.
 */
#include "features/browse/PlatformProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

namespace velto {

namespace {

// Both parameters are taken by value, as the coroutine still needs its own copies after the caller
// has returned.
QCoro::Task<PlatformProviderList> platforms(Ref ref, PlatformProvidersKey key)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("country"), key.country);
    query.emplace_back(QStringLiteral("type"), key.channelType);
    const HttpResponse reply = co_await profileGet(ref, api::kStreamingPlatforms, std::move(query), ContentCache::On, ReplyDecoding::Json);
    co_return replyList<PlatformProvider>(reply.json, QStringLiteral("providers"), "PlatformProvider");
}

}  // namespace

QString platformCountryFor(const QString& languageCode)
{
    // The match is exact and case-sensitive: "fr-CA" gives "US".
    return languageCode == QLatin1String("fr") ? QStringLiteral("FR") : QStringLiteral("US");
}

const FutureFamily<PlatformProviderList, PlatformProvidersKey> platformProvidersProvider(QStringLiteral("platformProvidersProvider"),
                                                                                          Tag::Account, platforms);

}  // namespace velto
