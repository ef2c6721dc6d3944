#include "features/sync/SyncSequence.h"

#include "features/sync/ClientSyncService.h"
#include "features/sync/SyncEventReader.h"
#include "net/SyncFailure.h"

#include <QDebug>

namespace velto {

namespace {

// The guide file, or none; its failures count as no guide.
QCoro::Task<std::optional<QByteArray>> fetchGuide(ClientSyncService service, QString profileId, QString sourceId,
                                                  std::shared_ptr<CancelToken> token)
{
    try {
        co_return co_await service.fetchEPGData(profileId, sourceId, token);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[SYNC] no guide file for source" << sourceId << "-" << e.what();
    }
    co_return std::nullopt;
}

// Runs by itself: nobody waits for the guide.
QCoro::Task<> uploadGuideWhenFetched(QCoro::Task<std::optional<QByteArray>> fetch, ClientSyncService service, QString profileId,
                                     QString sourceId, std::shared_ptr<CancelToken> token)
{
    std::optional<QByteArray> guide = co_await std::move(fetch);
    if (!guide)
        co_return;
    try {
        co_await service.uploadEPGData(std::move(*guide), profileId, sourceId, token);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[SYNC] the guide upload for source" << sourceId << "failed:" << e.what();
    }
}

}  // namespace

bool endsSilently(const std::exception_ptr& failure, const std::shared_ptr<CancelToken>& cancelToken)
{
    if (cancelToken && cancelToken->isCancelled())
        return true;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpException& e) {
        return e.type() == HttpException::Type::Cancel;
    } catch (...) {
        return false;
    }
}

QCoro::AsyncGenerator<SyncProgress> syncSourceWithProgress(std::shared_ptr<HttpClient> backend, QString profileId, QString sourceId,
                                                           Source source, std::shared_ptr<CancelToken> cancelToken)
{
    const ClientSyncService service(backend);
    if (cancelToken && cancelToken->isCancelled())
        co_return;
    co_yield SyncProgress(SyncProgress::kFetching);

    auto guide = fetchGuide(service, profileId, sourceId, cancelToken);
    std::optional<HttpResponse> reply;
    std::exception_ptr failure;
    try {
        if (source.isXtream())
            reply = co_await service.syncXtreamSource(profileId, sourceId, cancelToken);
        else
            reply = co_await service.syncM3USource(source.url(), profileId, sourceId, cancelToken);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (endsSilently(failure, cancelToken))
            co_return;
        qDebug().noquote() << "[SYNC] the upload of source" << sourceId << "failed:" << errorMessage(failure);
        co_yield SyncProgress::failed(formatSyncErrorMessage(failure));
        co_return;
    }
    uploadGuideWhenFetched(std::move(guide), service, profileId, sourceId, cancelToken);
    co_yield SyncProgress(SyncProgress::kServerProcessing);

    const std::shared_ptr<HttpStream> stream = reply->stream;
    SyncEventReader reader;
    for (;;) {
        std::optional<QByteArray> chunk;
        try {
            chunk = co_await stream->next();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            if (endsSilently(failure, cancelToken))
                co_return;
            std::rethrow_exception(failure);
        }
        if (!chunk)
            co_return;  // text after the last empty line is dropped
        if (cancelToken && cancelToken->isCancelled()) {
            stream->close();
            co_return;
        }
        reader.feed(*chunk);
        while (std::optional<SyncProgress> item = reader.next())
            co_yield *item;
    }
}

}  // namespace velto
