/*
 * Asks for the address with HEAD, falls back to a short GET when that throws, and judges the
 * status of whichever reply came. Both requests share one client local to the coroutine, hence the
 * same time-outs and user agent.
 */
#include "net/PlaylistCheck.h"

#include "net/SyncFailure.h"

#include <QDebug>

namespace velto {

namespace {

HttpRequest checkRequest(QByteArray method, const QString& url)
{
    HttpRequest r;
    r.method = std::move(method);
    r.path = url;
    r.responseType = ResponseType::Bytes;
    // A 404 to HEAD has to arrive as a reply, not as an exception, or the catch below would answer
    // it with a needless GET.
    r.acceptAllStatuses = true;
    return r;
}

}  // namespace

QCoro::Task<int> checkPlaylistReachable(QString url, PlaylistCheckOptions options)
{
    HttpClientOptions clientOptions;
    clientOptions.connectTimeout = options.connectTimeout;
    clientOptions.receiveTimeout = options.receiveTimeout;
    clientOptions.headers.insert("User-Agent", kPlaylistCheckUserAgent);
    HttpClient client(clientOptions);

    std::optional<HttpResponse> reply;
    try {
        reply = co_await client.fetch(checkRequest("HEAD", url));
    } catch (const HttpException& e) {
        qDebug().noquote() << QStringLiteral("[ONBOARDING] HEAD of the playlist got no reply (%1), trying a ranged GET").arg(e.transportMessage());
    }
    if (!reply) {
        HttpRequest get = checkRequest("GET", url);
        get.headers.insert("Range", "bytes=0-1023");
        get.maxBodyBytes = kPlaylistCheckBytes;
        get.identityEncoding = true;
        // Outside the try: a transport failure here reaches whoever awaits the task.
        reply = co_await client.fetch(std::move(get));
    }
    const int status = reply->status;
    if (status < 200 || status > 399)
        throw providerHttpFailure(status, QStringLiteral("Provider returned HTTP %1").arg(status));
    co_return status;
}

}  // namespace velto
