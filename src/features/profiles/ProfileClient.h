// How a computation asks the backend for something of the profile in use: the profile and the
// shared backend client, watched by the computation that asks (another profile or client
// computes it again), or only read (a further page of a list keeps the entry it belongs to).
// Every call names whether the content cache may answer and how the reply is decoded.
#pragma once

#include "net/HttpClient.h"
#include "records/Profile.h"
#include "state/Container.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velto {

class CacheService;

struct ProfileAndClient {
    Profile profile;
    std::shared_ptr<HttpClient> client;
    std::shared_ptr<CacheService> cache;
};

enum class ProfileDependency { Watch, Read };

// Whether a GET goes with the content cache's settings (CacheService::contentCache()), so that a
// reply stored earlier answers when the backend cannot.
enum class ContentCache {
    Off,
    // Always; the cache must have begun to open (CacheService::init), or the GET fails.
    On,
    // Once the cache is open; before that, as Off.
    IfOpen,
};

// How the reply's body is decoded.
enum class ReplyDecoding {
    // JSON: parsed on the UI thread when small, on a worker past http::kLargeJsonBytes (the
    // client's rule for every JSON reply).
    Json,
    // JSON, parsed on a worker whatever its size: a reply known to be large.
    JsonOffThread,
    // Inflated on a worker and handed over as bytes, for the caller to read off the UI thread.
    BytesOffThread,
};

using QueryItems = std::vector<std::pair<QString, QString>>;

// A path of the profile in use, made once its id is known.
class ProfilePath {
public:
    // "/profiles/{p}" + rest (api::kLists...).
    ProfilePath(const char* rest);
    // A path of the profile and one id (api::channelPath, api::similarPath...).
    ProfilePath(QString (*path)(const QString& profileId, const QString& id), QString id);
    // Any other path of the profile.
    explicit ProfilePath(std::function<QString(const QString& profileId)> path);

    QString of(const QString& profileId) const { return m_path(profileId); }

private:
    std::function<QString(const QString&)> m_path;
};

QCoro::Task<ProfileAndClient> profileAndClient(Ref ref, ProfileDependency dependency);

// A GET through the client, for a computation that holds the profile and the client already; the
// response cache is needed only when the content cache applies.
QCoro::Task<HttpResponse> backendGet(std::shared_ptr<HttpClient> client, std::shared_ptr<CacheService> responses, QString path,
                                     QueryItems query, ContentCache cache, ReplyDecoding decoding,
                                     std::shared_ptr<CancelToken> cancel = nullptr);

// A GET of the profile in use: the profile first, then the client, then the request. A
// computation superseded meanwhile (an invalidation, another profile) cancels its request: a
// catalogue of a large provider is hundreds of megabytes nobody would read.
QCoro::Task<HttpResponse> profileGet(Ref ref, ProfilePath path, QueryItems query, ContentCache cache, ReplyDecoding decoding,
                                     ProfileDependency dependency = ProfileDependency::Watch);

}  // namespace velto
