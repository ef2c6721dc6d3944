/*
 * Turns a person id and a language into an ActorProfile: load() sends the request and reads the
 * JSON reply, and the family runs load() for the params it is asked for.
 */
#include "features/search/ActorProfileProvider.h"

#include "features/profiles/ProfileClient.h"
#include "net/ApiPaths.h"

namespace velto {

namespace {

QCoro::Task<ActorProfile> load(Ref ref, ActorProfileParams params)
{
    QueryItems query;
    query.emplace_back(QStringLiteral("lang"), params.languageCode);
    // Only the person is fixed here; the profile id comes in when the path is called.
    const ProfilePath path([personId = params.personId](const QString& profileId) { return api::actorPath(profileId, personId); });
    const HttpResponse reply = co_await profileGet(ref, path, std::move(query), ContentCache::Off, ReplyDecoding::Json);
    co_return ActorProfile::fromJson(reply.json);
}

}  // namespace

const FutureFamily<ActorProfile, ActorProfileParams> actorProfileProvider(QStringLiteral("actorProfileProvider"), Tag::Account, load);

}  // namespace velto
