#include "features/stats/ProfileStatsProvider.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

namespace velto {

namespace {

// Below "/profiles/{p}".
constexpr auto kStatsPath = "/stats";

}  // namespace

const FutureProvider<ProfileStats> profileStatsProvider(
    QStringLiteral("profileStatsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<ProfileStats> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::profilePath(profile.id(), kStatsPath));
        co_return ProfileStats::fromJson(JsonReader::of(reply.json, "ProfileStats").object());
    });

}  // namespace velto
