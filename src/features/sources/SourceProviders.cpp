/*
 * Loads the current profile's source list and derives from it the name map and the several-active
 * flag, which are recomputed as sourcesProvider changes state. A second chain starts at the
 * profile: sourceActionsProvider binds the actions to it, and xtreamAccountInfoProvider awaits
 * those actions for credentials before logging in to the provider itself. Failures are rethrown,
 * so they surface in the awaiting provider's state.
 */
#include "features/sources/SourceProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileClient.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/xtream/XtreamClient.h"

#include <QDebug>
#include <algorithm>

namespace velto {

namespace {

// While the first load runs or after a failed one: nothing; while reloading: the last list.
const SourceList* knownSources(const AsyncValue<SourceList>& sources)
{
    // An error wins over a value: a state that carries both still yields null.
    if (sources.hasError() || !sources.hasValue())
        return nullptr;
    // The pointer leads into the caller's AsyncValue, so it must not outlive it.
    return &sources.value();
}

QCoro::Task<SourceList> fetchProfileSources(Ref ref)
{
    try {
        qDebug().noquote() << "[SOURCES] Resolving currentProfileProvider...";
        const ProfileAndClient scope = co_await profileAndClient(ref, ProfileDependency::Watch);
        qDebug().noquote() << "[SOURCES] Got profile:" << scope.profile.id();
        // The response cache stays off so that a repeated load, such as one from SourcesPoll, sees
        // the sources' present sync flags.
        const HttpResponse reply =
            co_await backendGet(scope.client, scope.cache, api::profilePath(scope.profile.id(), api::kSources), {}, ContentCache::Off, ReplyDecoding::Json);
        qDebug().noquote() << "[SOURCES] API returned" << reply.status;
        SourceList sources = sourcesOf(reply.json);
        qDebug().noquote() << "[SOURCES] Parsed" << sources.size() << "sources";
        co_return sources;
    } catch (const ContainerDisposed&) {
        // Passed on ahead of the general handler, so a disposed container is not logged as a
        // failed load.
        throw;
    } catch (...) {
        qDebug().noquote() << "[SOURCES] ERROR:" << errorMessage(std::current_exception());
        // Rethrown after logging: swallowing it would turn a failed load into a normal result, and
        // knownSources() could no longer tell the two apart.
        throw;
    }
}

}  // namespace

SourceList sourcesOf(const QJsonValue& reply)
{
    return replyList<Source>(reply, QStringLiteral("sources"), "Source");
}

SourceNameMap sourceNameMap(const AsyncValue<SourceList>& sources)
{
    SourceNameMap names;
    // With unknown sources the loop is skipped and the map stays empty. Should two sources share
    // an id, the later one's name replaces the earlier.
    if (const SourceList* list = knownSources(sources))
        for (const Source& s : *list)
            names.insert(s.id(), s.name());
    return names;
}

bool hasMultipleActiveSources(const AsyncValue<SourceList>& sources)
{
    const SourceList* list = knownSources(sources);
    if (!list)
        return false;
    // Inactive sources do not count: one active source beside three inactive ones gives 1 > 1, so
    // false.
    return std::count_if(list->begin(), list->end(), [](const Source& s) { return s.isActive(); }) > 1;
}

const FutureProvider<SourceList> sourcesProvider(
    QStringLiteral("sourcesProvider"), Tag::Account | Tag::Sources, [](Ref ref) -> QCoro::Task<SourceList> {
        co_return co_await fetchProfileSources(ref);
    });

const FutureProvider<SourceActions> sourceActionsProvider(
    QStringLiteral("sourceActionsProvider"), Tag::Account, [](Ref ref) -> QCoro::Task<SourceActions> {
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        // Read once: the actions follow the profile in use, not a renewed client.
        co_return SourceActions(ref.read(dioProvider), profile.id());
    });

const Provider<SourceNameMap> sourceNameMapProvider(QStringLiteral("sourceNameMapProvider"), [](Ref ref) {
    return sourceNameMap(ref.watch(sourcesProvider));
});

const Provider<bool> hasMultipleSourcesProvider(QStringLiteral("hasMultipleSourcesProvider"), [](Ref ref) {
    return hasMultipleActiveSources(ref.watch(sourcesProvider));
});

// The counts follow the catalogue: a finished synchronisation reads them again.
const FutureFamily<SourceStats, QString> sourceStatsProvider(
    QStringLiteral("sourceStatsProvider"), Tag::Account | Tag::Catalogue, [](Ref ref, QString sourceId) -> QCoro::Task<SourceStats> {
        // The profile id is handed in when the path is built, so the lambda keeps its own copy of
        // sourceId instead of referring to the coroutine's parameter.
        const ProfilePath stats([sourceId](const QString& profileId) { return api::profileSourcePath(profileId, sourceId, api::kSourceStats); });
        const HttpResponse reply = co_await profileGet(ref, stats, {}, ContentCache::On, ReplyDecoding::Json);
        co_return SourceStats::fromJson(JsonReader::of(reply.json, "SourceStats").object());
    });

const FutureFamily<XtreamAccountInfo, QString> xtreamAccountInfoProvider(
    QStringLiteral("xtreamAccountInfoProvider"), Tag::Account, [](Ref ref, QString sourceId) -> QCoro::Task<XtreamAccountInfo> {
        const SourceActions actions = co_await ref.watchFuture(sourceActionsProvider);
        // The login depends on these credentials, so a failure here ends the load before the
        // provider is contacted.
        const XtreamCredentials credentials = co_await actions.getXtreamCredentials(sourceId);
        const XtreamClient client(credentials.host(), credentials.username(), credentials.password());
        const QJsonObject login = co_await client.authenticate();
        co_return XtreamAccountInfo::fromJson(login);
    });

}  // namespace velto
