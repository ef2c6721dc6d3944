/*
 * Moves a source's data from its provider to the backend through chains of coroutines. The public
 * methods only build the paths and choose the variant; runXtream and runM3U do the work inside
 * withWakelock and both end in postUpload, whose reply is handed back with its stream open. For
 * Xtream, fetchAndCompress starts the login and the six list requests together, waits for them and
 * has a worker build the document. The guide methods are a separate pair that takes no wake lock
 * here. State passes between the steps by value or shared pointer, so no step refers back to the
 * service.
 */
#include "features/sync/ClientSyncService.h"

#include "base/JsonReader.h"
#include "features/sync/UploadPipeline.h"
#include "net/ApiPaths.h"
#include "net/SyncFailure.h"
#include "platform/SystemWakeLock.h"

#include <QDebug>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

const QByteArray kEventStream = QByteArrayLiteral("text/event-stream");
const QByteArray kOctetStream = QByteArrayLiteral("application/octet-stream");

// The action runs with the system wake lock held; it lets go when the action ends, whichever way.
template <class Action>
auto withWakelock(Action action) -> decltype(action())
{
    // A local of the coroutine, so it lives across the suspensions of the action. Awaiting here is
    // what keeps it: handing back the action's task from a plain function would release the lock
    // at the first suspension. The action is a by-value parameter for the same reason, as its
    // captures must last while it runs.
    const SystemWakeLockHolder hold;
    co_return co_await action();
}

// Aggregate initialisation depends on this order: host, username, password.
struct Credentials {
    QString host;
    QString username;
    QString password;
};

// The caller's path decides whether a profile's source or an account's source is asked for; the
// reply is read the same way for both.
QCoro::Task<Credentials> readCredentials(std::shared_ptr<HttpClient> backend, QString path, std::shared_ptr<CancelToken> token)
{
    HttpRequest request;
    request.path = path;
    request.cancelToken = token;
    const HttpResponse reply = co_await backend->fetch(std::move(request));
    const JsonReader r = JsonReader::of(reply.json, "source credentials");
    co_return Credentials{r.requiredText("xtream_host"), r.requiredText("xtream_username"), r.requiredText("xtream_password")};
}

// Whether the account offers HLS output; a failed login says no.
QCoro::Task<bool> offersHls(XtreamClient client)
{
    try {
        const QJsonObject login = co_await client.authenticate();
        // A missing or differently typed step in this chain gives an empty object or an undefined
        // value, so an odd reply ends as false rather than as an error. The match is exact:
        // ["m3u8", "ts"] says yes, ["ts"] says no.
        const QJsonValue formats = login.value(QLatin1String("user_info")).toObject().value(QLatin1String("allowed_output_formats"));
        co_return formats.isArray() && formats.toArray().contains(QStringLiteral("m3u8"));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[SYNC] the provider login failed; uploading without HLS:" << e.what();
    }
    co_return false;
}

// Outcome of one list request: either the body or the error is set. The error is kept as a pointer
// so that fetchAndCompress can rethrow it with its own type.
struct Fetched {
    QByteArray body;
    std::exception_ptr error;
    quint64 failedAt = 0;  // the order in which the failures came
};

// Failures are caught here so that awaiting this task does not throw. That lets fetchAndCompress
// wait for all six lists before it picks the error to report.
QCoro::Task<Fetched> fetchList(XtreamClient client, QString action, std::shared_ptr<quint64> failures)
{
    Fetched out;
    try {
        out.body = co_await client.getListBody(action);
    } catch (...) {
        out.error = std::current_exception();
        // The counter is shared by the six requests and incremented first, so the earliest failure
        // gets 1 and 0 is left for a list that arrived.
        out.failedAt = ++*failures;
    }
    co_return out;
}

// Carries a failure out of the worker as text. QtConcurrent would turn an exception not derived
// from QException into QUnhandledException and its type would be lost, so the two kinds travel in
// separate fields and are thrown anew by fetchAndCompress.
struct Compressed {
    QByteArray bytes;
    std::optional<QString> formatError;
    std::optional<QString> otherError;
};

Compressed encodeAndCompress(XtreamListBodies lists, int threads)
{
    // FormatError has to be caught first: in the general handler it would come out as a plain
    // AppException.
    try {
        return {buildXtreamUpload(std::move(lists), UploadPipelineOptions{threads}), std::nullopt, std::nullopt};
    } catch (const FormatError& e) {
        return {QByteArray(), e.message(), std::nullopt};
    } catch (const std::exception& e) {
        return {QByteArray(), std::nullopt, QString::fromUtf8(e.what())};
    }
}

// The six lists side by side, then the document compressed on a worker.
QCoro::Task<QByteArray> fetchAndCompress(Credentials credentials, std::shared_ptr<CancelToken> token, ClientSyncOptions options)
{
    const XtreamClient client(credentials.host, credentials.username, credentials.password, token, options.xtream);
    // QCoro tasks run as soon as they are called, so the login and the six lists below are all
    // under way before the first co_await. Awaiting each call where it is made would put them one
    // after another.
    auto login = offersHls(client);
    auto failures = std::make_shared<quint64>(0);
    auto vodCategories = fetchList(client, XtreamClient::kVodCategories, failures);
    auto vodStreams = fetchList(client, XtreamClient::kVodStreams, failures);
    auto seriesCategories = fetchList(client, XtreamClient::kSeriesCategories, failures);
    auto series = fetchList(client, XtreamClient::kSeries, failures);
    auto liveCategories = fetchList(client, XtreamClient::kLiveCategories, failures);
    auto liveStreams = fetchList(client, XtreamClient::kLiveStreams, failures);
    Fetched lists[6];
    // The order of these awaits does not matter for speed: the total wait is that of the slowest
    // list. It does fix the indexes that are used when the bodies are handed over below.
    lists[0] = co_await std::move(vodCategories);
    lists[1] = co_await std::move(vodStreams);
    lists[2] = co_await std::move(seriesCategories);
    lists[3] = co_await std::move(series);
    lists[4] = co_await std::move(liveCategories);
    lists[5] = co_await std::move(liveStreams);
    // The failure that came first in time is reported, not the first in the array. If liveStreams
    // fails first (failedAt 1) and vodCategories after it (failedAt 2), the error of lists[5] is
    // thrown although lists[0] failed too.
    const Fetched* first = nullptr;
    for (const Fetched& f : lists)
        if (f.error && (!first || f.failedAt < first->failedAt))
            first = &f;
    if (first)
        std::rethrow_exception(first->error);  // the login ends by itself
    // Awaited only once all the lists are in, and without a handler, since offersHls turns a
    // failed login into false.
    const bool hls = co_await std::move(login);

    XtreamListBodies bodies;
    bodies.vodCategories = std::move(lists[0].body);
    bodies.vodStreams = std::move(lists[1].body);
    bodies.seriesCategories = std::move(lists[2].body);
    bodies.seriesList = std::move(lists[3].body);
    bodies.liveCategories = std::move(lists[4].body);
    bodies.liveStreams = std::move(lists[5].body);
    bodies.supportsHls = hls;
    // The lists are moved into the worker, so `bodies` must not be read after this line. The
    // coroutine is suspended meanwhile and its thread stays free.
    const Compressed compressed = co_await QtConcurrent::run(encodeAndCompress, std::move(bodies), options.pipelineThreads);
    if (compressed.formatError)
        throw FormatError(*compressed.formatError);
    if (compressed.otherError)
        throw AppException(*compressed.otherError);
    co_return compressed.bytes;
}

// The upload whose reply is the event stream; its transport failures as the backend's.
QCoro::Task<HttpResponse> postUpload(std::shared_ptr<HttpClient> backend, QString path, QByteArray body, bool gzipHeader,
                                     std::optional<Milliseconds> sendTimeout, std::shared_ptr<CancelToken> token)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.headers.insert("Accept", kEventStream);
    request.headers.insert("Content-Type", kOctetStream);
    // Taken before the body is moved into the request; afterwards `body` would no longer have its
    // size.
    request.headers.insert("Content-Length", QByteArray::number(body.size()));
    // Both Xtream variants send the same compressed bytes, but only the account's variant passes
    // true here; the profile's variant and the playlists go without the header.
    if (gzipHeader)
        request.headers.insert("Content-Encoding", "gzip");
    request.body = std::move(body);
    request.sendTimeout = sendTimeout;
    request.responseType = ResponseType::Stream;
    request.cancelToken = token;
    // The await has to stand inside the try block, as the exception surfaces there. Exceptions of
    // other types pass through unchanged.
    try {
        co_return co_await backend->fetch(std::move(request));
    } catch (const HttpException& e) {
        throw mapBackendDioException(e);
    }
}

QCoro::Task<HttpResponse> runXtream(std::shared_ptr<HttpClient> backend, QString credentialsPath, std::optional<Credentials> given,
                                    QString uploadPath, bool gzipHeader, std::shared_ptr<CancelToken> token, ClientSyncOptions options)
{
    Credentials credentials;
    // Given credentials save the request to the backend; credentialsPath is then unused.
    if (given)
        credentials = *given;
    else
        credentials = co_await readCredentials(backend, credentialsPath, token);
    QByteArray compressed = co_await fetchAndCompress(credentials, token, options);
    qDebug().noquote() << "[SYNC] uploading" << compressed.size() << "compressed bytes to" << uploadPath;
    co_return co_await postUpload(backend, uploadPath, std::move(compressed), gzipHeader, options.uploadSendTimeout, token);
}

// A file from the provider with a client made for this one request; every status is a reply.
QCoro::Task<HttpResponse> download(QString url, Milliseconds connectTimeout, Milliseconds receiveTimeout, std::shared_ptr<CancelToken> token)
{
    HttpClientOptions options;
    options.connectTimeout = connectTimeout;
    options.receiveTimeout = receiveTimeout;
    options.headers.insert("User-Agent", ClientSyncService::kUserAgent);
    // The client is a local of this coroutine and lives until the fetch is over. The response type
    // is Bytes, so the whole file is in memory by then and nothing is read from the client later.
    HttpClient client(std::move(options));
    HttpRequest request;
    request.path = url;
    request.responseType = ResponseType::Bytes;
    // A 404 comes back as a reply, not as an exception, so that each caller can build a provider
    // failure with its own wording.
    request.acceptAllStatuses = true;
    request.cancelToken = token;
    co_return co_await client.fetch(std::move(request));
}

QCoro::Task<HttpResponse> runM3U(std::shared_ptr<HttpClient> backend, QString playlistUrl, QString uploadPath,
                                 std::shared_ptr<CancelToken> token, ClientSyncOptions options)
{
    HttpResponse playlist = co_await download(playlistUrl, options.downloadConnectTimeout, options.playlistReceiveTimeout, token);
    // Anything but 200 fails, other 2xx statuses included, so the backend does not receive an
    // error page as a playlist.
    if (playlist.status != 200)
        throw providerHttpFailure(playlist.status, QStringLiteral("Provider returned HTTP %1").arg(playlist.status));
    qDebug().noquote() << "[SYNC] uploading a playlist of" << playlist.body.size() << "bytes to" << uploadPath;
    // No send timeout is given here, whereas runXtream passes options.uploadSendTimeout.
    co_return co_await postUpload(backend, uploadPath, std::move(playlist.body), false, std::nullopt, token);
}

QCoro::Task<std::optional<QByteArray>> runFetchGuide(std::shared_ptr<HttpClient> backend, QString path, std::shared_ptr<CancelToken> token,
                                                     ClientSyncOptions options)
{
    HttpRequest request;
    request.path = path;
    request.cancelToken = token;
    const HttpResponse reply = co_await backend->fetch(std::move(request));
    const std::optional<QString> url = JsonReader::of(reply.json, "guide address").text("epg_url");
    // A missing and an empty address both mean that there is no guide, and nothing is downloaded.
    // A guide that downloads as an empty file is different: it returns a value holding no bytes.
    if (!url || url->isEmpty())
        co_return std::nullopt;
    HttpResponse guide = co_await download(*url, options.downloadConnectTimeout, options.guideReceiveTimeout, token);
    if (guide.status != 200)
        throw providerHttpFailure(guide.status, QStringLiteral("EPG provider returned HTTP %1").arg(guide.status));
    co_return std::move(guide.body);
}

// Unlike postUpload, this lets an HttpException reach the caller as it was thrown.
QCoro::Task<> runUploadGuide(std::shared_ptr<HttpClient> backend, QString path, QByteArray bytes, std::shared_ptr<CancelToken> token)
{
    HttpRequest request;
    request.method = "POST";
    request.path = path;
    request.headers.insert("Content-Type", kOctetStream);
    request.headers.insert("Content-Length", QByteArray::number(bytes.size()));
    request.body = std::move(bytes);
    request.responseType = ResponseType::Bytes;  // the reply's content is not used
    request.cancelToken = token;
    co_await backend->fetch(std::move(request));
}

}  // namespace

// The defaults are copied at this moment; changing them later does not affect a service that
// already exists.
ClientSyncService::ClientSyncService(std::shared_ptr<HttpClient> backend) : ClientSyncService(std::move(backend), defaultOptions()) {}

ClientSyncService::ClientSyncService(std::shared_ptr<HttpClient> backend, ClientSyncOptions options)
    : m_backend(std::move(backend)), m_options(options)
{
}

// Hands out the one static object by reference, so a write through it holds for every service
// constructed afterwards without options of its own.
ClientSyncOptions& ClientSyncService::defaultOptions()
{
    static ClientSyncOptions options;
    return options;
}

QCoro::Task<HttpResponse> ClientSyncService::syncXtreamSource(QString profileId, QString sourceId, std::shared_ptr<CancelToken> cancelToken) const
{
    // The lambda copies the client, the options and the arguments instead of capturing `this`,
    // which is what lets the service go while the task runs.
    return withWakelock([backend = m_backend, options = m_options, profileId, sourceId, cancelToken] {
        return runXtream(backend, api::profileSourcePath(profileId, sourceId, api::kSourceCredentials), std::nullopt,
                         api::profileSourcePath(profileId, sourceId, api::kSyncXtream), false, cancelToken, options);
    });
}

QCoro::Task<HttpResponse> ClientSyncService::syncM3USource(QString playlistUrl, QString profileId, QString sourceId,
                                                           std::shared_ptr<CancelToken> cancelToken) const
{
    return withWakelock([backend = m_backend, options = m_options, playlistUrl, profileId, sourceId, cancelToken] {
        return runM3U(backend, playlistUrl, api::profileSourcePath(profileId, sourceId, api::kSyncM3u), cancelToken, options);
    });
}

QCoro::Task<HttpResponse> ClientSyncService::syncXtreamSourceForUser(QString sourceId, std::optional<QString> host,
                                                                     std::optional<QString> password, std::optional<QString> username) const
{
    std::optional<Credentials> given;
    // Two out of three are treated like none, and the backend is asked. The parameters come as
    // host, password, username, but Credentials takes the username second, so the order changes
    // here.
    if (host && password && username)
        given = Credentials{*host, *username, *password};
    return withWakelock([backend = m_backend, options = m_options, sourceId, given] {
        return runXtream(backend, api::userSourcePath(sourceId, api::kSourceCredentials), given,
                         api::userSourcePath(sourceId, api::kSyncXtream), true, nullptr, options);
    });
}

QCoro::Task<HttpResponse> ClientSyncService::syncM3USourceForUser(QString playlistUrl, QString sourceId) const
{
    return withWakelock([backend = m_backend, options = m_options, playlistUrl, sourceId] {
        return runM3U(backend, playlistUrl, api::userSourcePath(sourceId, api::kSyncM3u), nullptr, options);
    });
}

QCoro::Task<std::optional<QByteArray>> ClientSyncService::fetchEPGData(QString profileId, QString sourceId,
                                                                      std::shared_ptr<CancelToken> cancelToken) const
{
    return runFetchGuide(m_backend, api::profileSourcePath(profileId, sourceId, api::kGuideUrl), std::move(cancelToken), m_options);
}

QCoro::Task<> ClientSyncService::uploadEPGData(QByteArray bytes, QString profileId, QString sourceId,
                                               std::shared_ptr<CancelToken> cancelToken) const
{
    return runUploadGuide(m_backend, api::profileSourcePath(profileId, sourceId, api::kGuideUpload), std::move(bytes), std::move(cancelToken));
}

}  // namespace velto
