// One upload of a source to the backend, which imports it and answers with its progress as
// server-sent events. For an Xtream source: the credentials from the backend, the provider's six
// lists side by side, the grouped and compressed document (off the UI thread, UploadPipeline),
// then the upload; for an M3U source: the playlist's bytes as downloaded. Either way the reply
// comes back as soon as its headers are in, its body an open stream. Beside it, the source's
// programme-guide file is fetched and uploaded separately (profile sources only).
//
// Everything up to the reply's headers runs under the system wake lock. Made for one
// synchronisation; a running call keeps what it needs, so the service may be dropped at any time.
#pragma once

#include "net/HttpClient.h"
#include "net/xtream/XtreamClient.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

namespace velto {

struct ClientSyncOptions {
    // Threads of the upload pipeline; 0: one per core.
    int pipelineThreads = 0;
    Milliseconds uploadSendTimeout{300'000};
    Milliseconds downloadConnectTimeout{30'000};
    Milliseconds playlistReceiveTimeout{300'000};
    Milliseconds guideReceiveTimeout{600'000};
    XtreamClientOptions xtream;
};

class ClientSyncService {
public:
    static inline const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");

    explicit ClientSyncService(std::shared_ptr<HttpClient> backend);
    ClientSyncService(std::shared_ptr<HttpClient> backend, ClientSyncOptions options);

    // The options every service made without its own starts from (tests shorten them).
    static ClientSyncOptions& defaultOptions();

    QCoro::Task<HttpResponse> syncXtreamSource(QString profileId, QString sourceId, std::shared_ptr<CancelToken> cancelToken = {}) const;
    QCoro::Task<HttpResponse> syncM3USource(QString playlistUrl, QString profileId, QString sourceId,
                                            std::shared_ptr<CancelToken> cancelToken = {}) const;
    // A source of the account rather than of a profile; the credentials are read from the
    // backend unless all three are given. No cancellation, no guide file.
    QCoro::Task<HttpResponse> syncXtreamSourceForUser(QString sourceId, std::optional<QString> host = std::nullopt,
                                                      std::optional<QString> password = std::nullopt,
                                                      std::optional<QString> username = std::nullopt) const;
    QCoro::Task<HttpResponse> syncM3USourceForUser(QString playlistUrl, QString sourceId) const;

    // The source's guide file; none when it has no guide address.
    QCoro::Task<std::optional<QByteArray>> fetchEPGData(QString profileId, QString sourceId,
                                                        std::shared_ptr<CancelToken> cancelToken = {}) const;
    // Completes when the backend has answered.
    QCoro::Task<> uploadEPGData(QByteArray bytes, QString profileId, QString sourceId, std::shared_ptr<CancelToken> cancelToken = {}) const;

private:
    std::shared_ptr<HttpClient> m_backend;
    ClientSyncOptions m_options;
};

}  // namespace velto
