/*
 * Sends the Trakt requests for the profile in use and keeps the status provider up to date. An
 * operation first resolves its path from the current profile, then awaits the request, and only
 * then invalidates the status. A failure thrown on the way skips the invalidation, so the status
 * is not read again. A history synchronisation returns its count and leaves the status alone.
 */
#include "features/settings/TraktService.h"

#include "base/JsonReader.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"

#include "SettingsBuildConfig.h"

namespace velto {

namespace {

// Below "/profiles/{p}".
constexpr auto kStatusPath = "/trakt/status";
constexpr auto kConnectPath = "/trakt/connect";
constexpr auto kAutoSyncPath = "/trakt/auto-sync";
constexpr auto kDisconnectPath = "/trakt/disconnect";
constexpr auto kSyncPath = "/trakt/sync";

// The path below the profile in use, read now and not watched.
QCoro::Task<QString> pathOf(Ref ref, const char* rest)
{
    // Awaited before any request is made, so a failure to get the profile ends the operation with
    // nothing sent.
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    co_return api::profilePath(profile.id(), rest);
}

}  // namespace

QString TraktService::authorizationUrl(const QString& clientId)
{
    return QStringLiteral("https://") + QLatin1String(VELTO_TRAKT_HOST) + QStringLiteral("/oauth/authorize?response_type=code&client_id=") +
           clientId + QStringLiteral("&redirect_uri=") + QLatin1String(kRedirectUri);
}

QCoro::Task<> TraktService::connect(QString code) const
{
    // Copied into the coroutine's frame, so that nothing after a co_await needs the service object
    // itself.
    const Ref ref = m_ref;
    const QString path = co_await pathOf(ref, kConnectPath);
    QJsonObject body;
    body.insert(QStringLiteral("code"), code);
    // Must be the redirect that authorizationUrl() puts in the address, because OAuth ties a code
    // to the redirect it was issued for.
    body.insert(QStringLiteral("redirect_uri"), QLatin1String(kRedirectUri));
    co_await ref.read(dioProvider)->post(path, body);
    ref.invalidate(traktStatusProvider);
}

QCoro::Task<> TraktService::toggleAutoSync(bool value) const
{
    const Ref ref = m_ref;
    const QString path = co_await pathOf(ref, kAutoSyncPath);
    QJsonObject body;
    body.insert(QStringLiteral("auto_sync"), value);
    co_await ref.read(dioProvider)->put(path, body);
    ref.invalidate(traktStatusProvider);
}

QCoro::Task<> TraktService::disconnect() const
{
    const Ref ref = m_ref;
    const QString path = co_await pathOf(ref, kDisconnectPath);
    co_await ref.read(dioProvider)->del(path);
    ref.invalidate(traktStatusProvider);
}

QCoro::Task<qint64> TraktService::syncHistory() const
{
    const Ref ref = m_ref;
    const QString path = co_await pathOf(ref, kSyncPath);
    const HttpResponse reply = co_await ref.read(dioProvider)->post(path);
    // A reply that is not an object counts as 0 instead of failing; {"synced": 12} gives 12.
    co_return reply.json.isObject() ? JsonReader(reply.json.toObject(), "TraktSync").integer("synced", 0) : 0;
}

const FutureProvider<TraktStatus> traktStatusProvider(
    QStringLiteral("traktStatusProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<TraktStatus> {
        // The cache is off so that the read after an invalidation asks the backend again.
        const HttpResponse reply = co_await profileGet(ref, kStatusPath, {}, ContentCache::Off, ReplyDecoding::Json);
        co_return TraktStatus::fromJson(JsonReader::of(reply.json, "TraktStatus").object());
    });

const Provider<std::shared_ptr<TraktService>> traktServiceProvider(
    QStringLiteral("traktServiceProvider"), [](Ref ref) { return std::make_shared<TraktService>(ref); });

}  // namespace velto
