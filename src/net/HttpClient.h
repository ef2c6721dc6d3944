// Our HTTP client over libcurl (net/CurlSession.h): a base URL, interceptors, per-request options,
// cancel tokens, connect / send / receive time-outs, and JSON, byte or streamed replies. Users
// include this header alone: it brings the requests and replies, the failures, the cancel token,
// the stream and the address helpers with it.
//
// Time-outs: the connect time-out runs until the connection is up and the request starts to go
// out; from then on only the send time-out (while the body goes out, reset by progress) and the
// receive time-out (an idle limit between received bytes) apply, so a large upload or an event
// stream that keeps sending is never cut by them.
//
// Bodies read whole have a limit (the client's, or the request's own): one that passes it fails at
// once, before the rest arrives, and a minimum rate once their headers are in. Streamed bodies have
// neither (their events may be minutes apart); their buffer is bounded instead.
//
// Failures are HttpExceptions. Every cancellation that this client makes itself (a cancel token,
// a time-out) is known to it: a time-out is never reported as a cancel.
#pragma once

#include "net/Addresses.h"
#include "net/BodyDecoding.h"
#include "net/CancelToken.h"
#include "net/HttpException.h"
#include "net/HttpMessages.h"
#include "net/HttpStream.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

namespace velto {

class CurlSession;

// A step around every request of one client, in the order added.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;
    // Before sending; may change the request, or throw to fail it.
    virtual QCoro::Task<> onRequest(HttpRequest& request)
    {
        Q_UNUSED(request);
        co_return;
    }
    // After an accepted reply.
    virtual QCoro::Task<> onResponse(const HttpRequest& request, HttpResponse& response)
    {
        Q_UNUSED(request);
        Q_UNUSED(response);
        co_return;
    }
    // After a failure: a reply to deliver instead (the caller sees a success), or none to pass it on.
    virtual QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error)
    {
        Q_UNUSED(request);
        Q_UNUSED(error);
        co_return std::nullopt;
    }
};

// Playlists and guide files read whole from a provider are the largest bodies a client holds by
// default; a larger one fails rather than filling memory.
inline constexpr qint64 kDefaultBodyLimit = qint64(256) << 20;

// The least a body read whole must bring in each window, or the request fails.
struct BodyRate {
    qint64 bytes = 1024;
    Milliseconds window{30'000};
};

struct HttpClientOptions {
    QUrl baseUrl;
    Milliseconds connectTimeout{10'000};
    Milliseconds receiveTimeout{600'000};
    std::optional<Milliseconds> sendTimeout;
    QHash<QByteArray, QByteArray> headers;
    int maxRedirects = 5;
    // The limit of every body this client holds whole (HttpRequest::bodyLimit).
    qint64 bodyLimit = kDefaultBodyLimit;
    BodyRate minimumBodyRate;
};

class HttpClient : public QObject {
    Q_OBJECT
public:
    explicit HttpClient(HttpClientOptions options = {}, QObject* parent = nullptr);
    ~HttpClient() override;

    const HttpClientOptions& options() const { return m_options; }
    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);

    // The request through every interceptor.
    QCoro::Task<HttpResponse> fetch(HttpRequest request);

    QCoro::Task<HttpResponse> get(QString path, std::vector<std::pair<QString, QString>> query = {});
    QCoro::Task<HttpResponse> post(QString path, std::optional<QJsonValue> json = std::nullopt);
    QCoro::Task<HttpResponse> put(QString path, std::optional<QJsonValue> json = std::nullopt);
    QCoro::Task<HttpResponse> patch(QString path, std::optional<QJsonValue> json = std::nullopt);
    QCoro::Task<HttpResponse> del(QString path, std::optional<QJsonValue> json = std::nullopt);

    // The full address of a request (query encoded).
    QUrl urlFor(const HttpRequest& request) const;

private:
    QCoro::Task<HttpResponse> send(HttpRequest request);

    HttpClientOptions m_options;
    CurlSession* m_session;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    std::vector<QPointer<QObject>> m_transfers;
};

// Bytes read as JSON by the client's own rule: a body up to http::kLargeJsonBytes where the caller
// is, a longer one on a worker, so the caller's thread never parses more than that in one piece. The bytes come back with the value, and the reason they are not
// JSON when they are not (http::readJson).
QCoro::Task<http::DecodedBody> readJsonBody(QByteArray body, http::JsonReading reading);

// A header's date ("Sun, 06 Nov 1994 08:49:37 GMT" and HTTP's two older forms) in milliseconds
// since the epoch; none when it is no date.
std::optional<qint64> httpDateMs(const QByteArray& value);

}  // namespace velto
