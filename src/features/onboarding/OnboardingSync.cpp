#include "features/onboarding/OnboardingSync.h"

#include "features/catalogue/CatalogueProviders.h"

#include "features/sync/ClientSyncService.h"
#include "features/sync/SourceSyncRegistry.h"
#include "features/sync/SyncEventReader.h"
#include "net/ApiPaths.h"

#include <QDebug>
#include <QScopeGuard>

namespace velto {

namespace {

void invalidateTagged(Container* container, Tags tags)
{
    if (container)
        container->invalidate(tags);
}

QCoro::Task<> deleteUserSource(std::shared_ptr<HttpClient> client, QString sourceId)
{
    try {
        co_await client->del(api::userSourcePath(sourceId));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[ONBOARDING] deleting the source after a failed first sync failed:" << e.what();
    }
}

}  // namespace

QCoro::Task<> bringFirstGuide(std::shared_ptr<HttpClient> client, QString profileId, QString sourceId, QPointer<Container> container)
{
    const ClientSyncService service(client);
    try {
        std::optional<QByteArray> guide = co_await service.fetchEPGData(profileId, sourceId);
        if (!guide)
            co_return;
        co_await service.uploadEPGData(std::move(*guide), profileId, sourceId);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[ONBOARDING] no guide for source" << sourceId << "-" << e.what();
        co_return;
    }
    qDebug().noquote() << "[ONBOARDING] the guide of source" << sourceId << "is uploaded";
    if (container)
        container->invalidate(liveCatalogueProvider);
}

Tags onboardingResultInvalidations()
{
    return Tag::Sources | Tag::Library | Tag::Catalogue | Tag::Feed;
}

Tags onboardingFailureInvalidations()
{
    return Tag::Sources;
}

QCoro::Task<> syncSourceInBackground(std::shared_ptr<HttpClient> client, Source source, QPointer<Container> container,
                                     std::optional<QString> host, std::optional<QString> password, std::optional<QString> username)
{
    if (!container)
        co_return;
    // Held for the whole synchronisation, whichever way it ends; the registry is the account's,
    // so a sign-out meanwhile drops it with its holds.
    QPointer<SourceSyncRegistry> registry(&container->notifier(sourceSyncRegistryProvider));
    registry->hold(source.id());
    const auto release = qScopeGuard([registry, id = source.id()] {
        if (registry)
            registry->release(id);
    });
    ClientSyncService service(client);
    std::optional<HttpResponse> reply;
    try {
        if (source.isXtream())
            reply = co_await service.syncXtreamSourceForUser(source.id(), host, password, username);
        else
            reply = co_await service.syncM3USourceForUser(source.url(), source.id());
    } catch (const std::exception& e) {
        qDebug().noquote() << "[ONBOARDING] the first sync did not start:" << e.what();
    }
    // The application has closed meanwhile: nothing is left to tell.
    if (!container)
        co_return;
    if (!reply) {
        co_await deleteUserSource(client, source.id());
        invalidateTagged(container, onboardingFailureInvalidations());
        co_return;
    }
    co_await followFirstSync(std::move(client), source.id(), std::move(container), std::move(*reply));
}

QCoro::Task<> followFirstSync(std::shared_ptr<HttpClient> client, QString sourceId, QPointer<Container> container, HttpResponse reply)
{
    const std::shared_ptr<HttpStream> stream = reply.stream;
    if (!stream || !container)
        co_return;
    // The application closing ends the reading, instead of an idle stream's time-out.
    QObject::connect(container.data(), &QObject::destroyed, stream.get(), [raw = stream.get()] { raw->close(); });
    // Only the names count: the data of an event is never read, so no data can end the reading.
    SyncEventReader reader;
    try {
        while (const std::optional<QByteArray> chunk = co_await stream->next()) {
            if (!container) {
                stream->close();
                co_return;
            }
            reader.feed(*chunk);
            while (const std::optional<SyncEvent> event = reader.nextEvent()) {
                if (event->name == QLatin1String("result")) {
                    qDebug().noquote() << "[ONBOARDING] the first sync finished";
                    stream->close();
                    invalidateTagged(container, onboardingResultInvalidations());
                    co_return;
                }
                if (event->name == QLatin1String("error")) {
                    qDebug().noquote() << "[ONBOARDING] the first sync failed on the server; the source goes again";
                    stream->close();
                    co_await deleteUserSource(client, sourceId);
                    invalidateTagged(container, onboardingFailureInvalidations());
                    co_return;
                }
            }
        }
        qDebug().noquote() << "[ONBOARDING] the first sync's event stream ended without a result";
    } catch (const std::exception& e) {
        stream->close();
        qDebug().noquote() << "[ONBOARDING] reading the first sync's events failed:" << e.what();
    }
}

}  // namespace velto
