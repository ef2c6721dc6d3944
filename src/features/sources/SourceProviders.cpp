#include "features/sources/SourceProviders.h"

#include "base/ReplyList.h"
#include "features/profiles/ProfileProviders.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "net/xtream/XtreamClient.h"

#include <QDebug>
#include <algorithm>

namespace velto {

namespace {

// While the first load runs or after a failed one: nothing; while reloading: the last list.
const SourceList* knownSources(const AsyncValue<SourceList>& sources)
{
    if (sources.hasError() || !sources.hasValue())
        return nullptr;
    return &sources.value();
}

QCoro::Task<SourceList> fetchProfileSources(Ref ref)
{
    try {
        qDebug().noquote() << "[SOURCES] Resolving currentProfileProvider...";
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        qDebug().noquote() << "[SOURCES] Got profile:" << profile.id();
        const auto client = ref.watch(dioProvider);
        const HttpResponse reply = co_await client->get(api::profilePath(profile.id(), api::kSources));
        qDebug().noquote() << "[SOURCES] API returned" << reply.status;
        SourceList sources = sourcesOf(reply.json);
        qDebug().noquote() << "[SOURCES] Parsed" << sources.size() << "sources";
        co_return sources;
    } catch (const ContainerDisposed&) {
        throw;
    } catch (...) {
        qDebug().noquote() << "[SOURCES] ERROR:" << errorMessage(std::current_exception());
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
        const Profile profile = co_await ref.watchFuture(currentProfileProvider);
        const auto client = ref.watch(dioProvider);
        HttpRequest request;
        request.path = api::profileSourcePath(profile.id(), sourceId, api::kSourceStats);
        ref.watch(cacheServiceProvider)->contentCache().applyTo(request);
        const HttpResponse reply = co_await client->fetch(std::move(request));
        co_return SourceStats::fromJson(JsonReader::of(reply.json, "SourceStats").object());
    });

const FutureFamily<XtreamAccountInfo, QString> xtreamAccountInfoProvider(
    QStringLiteral("xtreamAccountInfoProvider"), Tag::Account, [](Ref ref, QString sourceId) -> QCoro::Task<XtreamAccountInfo> {
        const SourceActions actions = co_await ref.watchFuture(sourceActionsProvider);
        const XtreamCredentials credentials = co_await actions.getXtreamCredentials(sourceId);
        const XtreamClient client(credentials.host(), credentials.username(), credentials.password());
        const QJsonObject login = co_await client.authenticate();
        co_return XtreamAccountInfo::fromJson(login);
    });

}  // namespace velto
