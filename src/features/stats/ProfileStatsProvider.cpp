/*
 * Fetches the current profile's statistics with the response cache off and parses them as a whole,
 * so a malformed reply fails the load instead of giving partial numbers.
 */
#include "features/stats/ProfileStatsProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileClient.h"

namespace velto {

namespace {

// Below "/profiles/{p}".
constexpr auto kStatsPath = "/stats";

}  // namespace

const FutureProvider<ProfileStats> profileStatsProvider(
    QStringLiteral("profileStatsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<ProfileStats> {
        const HttpResponse reply = co_await profileGet(ref, kStatsPath, {}, ContentCache::Off, ReplyDecoding::Json);
        co_return ProfileStats::fromJson(JsonReader::of(reply.json, "ProfileStats").object());
    });

}  // namespace velto
