#include "features/search/ActorProfileProvider.h"

#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

namespace velto {

namespace {

QCoro::Task<ActorProfile> load(Ref ref, ActorProfileParams params)
{
    const Profile profile = co_await ref.watchFuture(currentProfileProvider);
    const auto client = ref.watch(dioProvider);
    HttpRequest request;
    request.path = api::actorPath(profile.id(), params.personId);
    request.query.emplace_back(QStringLiteral("lang"), params.languageCode);
    const HttpResponse reply = co_await client->fetch(std::move(request));
    co_return ActorProfile::fromJson(reply.json);
}

}  // namespace

const FutureFamily<ActorProfile, ActorProfileParams> actorProfileProvider(QStringLiteral("actorProfileProvider"), Tag::Account, load);

}  // namespace velto
