/*
 * Builds and sends GET requests for the profile in use. profileGet() ties the steps together:
 * profileAndClient() awaits the profile and collects client and cache, ProfilePath turns the
 * profile's id into a path, and backendGet() fills in the request and fetches it. A failure on the
 * way passes to the awaiting computation, as nothing is caught here.
 */
#include "features/profiles/ProfileClient.h"

#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"

namespace velto {

// Keeps the pointer, not a copy of the text, so `rest` must outlive the path, as a string constant
// does.
ProfilePath::ProfilePath(const char* rest) : m_path([rest](const QString& profileId) { return api::profilePath(profileId, rest); }) {}

ProfilePath::ProfilePath(QString (*path)(const QString&, const QString&), QString id)
    : m_path([path, id = std::move(id)](const QString& profileId) { return path(profileId, id); })
{
}

ProfilePath::ProfilePath(std::function<QString(const QString&)> path) : m_path(std::move(path)) {}

QCoro::Task<ProfileAndClient> profileAndClient(Ref ref, ProfileDependency dependency)
{
    // Filled member by member: g++ 12 miscompiles braced lists inside coroutines.
    ProfileAndClient out;
    if (dependency == ProfileDependency::Watch) {
        out.profile = co_await ref.watchFuture(currentProfileProvider);
        out.client = ref.watch(dioProvider);
        out.cache = ref.watch(cacheServiceProvider);
    } else {
        out.profile = co_await ref.readFuture(currentProfileProvider);
        out.client = ref.read(dioProvider);
        out.cache = ref.read(cacheServiceProvider);
    }
    co_return out;
}

QCoro::Task<HttpResponse> backendGet(std::shared_ptr<HttpClient> client, std::shared_ptr<CacheService> responses, QString path,
                                     QueryItems query, ContentCache cache, ReplyDecoding decoding, std::shared_ptr<CancelToken> cancel)
{
    HttpRequest request;
    request.path = std::move(path);
    request.cancelToken = std::move(cancel);
    request.query = std::move(query);
    if (decoding == ReplyDecoding::BytesOffThread)
        request.responseType = ResponseType::Bytes;
    // Both off-thread kinds set this; BytesOffThread alone also changes the response type.
    request.decodeOffThread = decoding != ReplyDecoding::Json;
    Q_ASSERT(cache == ContentCache::Off || responses);
    // The cache pointer is tested again here, so with asserts compiled out a request without one
    // simply goes without the content cache.
    if (responses && (cache == ContentCache::On || (cache == ContentCache::IfOpen && responses->isInitialised())))
        responses->contentCache().applyTo(request);
    co_return co_await client->fetch(std::move(request));
}

QCoro::Task<HttpResponse> profileGet(Ref ref, ProfilePath path, QueryItems query, ContentCache cache, ReplyDecoding decoding,
                                     ProfileDependency dependency)
{
    const ProfileAndClient scope = co_await profileAndClient(ref, dependency);
    auto cancel = CancelToken::create();
    // Registered before the request starts, so a disposal during the fetch reaches the token,
    // which the lambda shares.
    ref.onDispose([cancel] { cancel->cancel(); });
    co_return co_await backendGet(scope.client, scope.cache, path.of(scope.profile.id()), std::move(query), cache, decoding, cancel);
}

}  // namespace velto
