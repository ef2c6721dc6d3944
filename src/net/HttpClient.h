// Our HTTP client over QNetworkAccessManager: a base URL, interceptors, per-request options,
// cancel tokens, connect / send / receive time-outs, and JSON, byte or streamed replies.
//
// Time-outs: the connect time-out runs until the connection is up and the request starts to go
// out; from then on only the send time-out (while the body goes out, reset by progress) and the
// receive time-out (an idle limit between received bytes) apply, so a large upload or an event
// stream that keeps sending is never cut by them.
//
// Failures are HttpExceptions. A reply with an unaccepted status is a `BadResponse` failure that
// carries the reply; a failure without a reply carries none. Every cancellation that this client
// makes itself (a cancel token, a time-out) is known to it: a time-out is never reported as a
// cancel.
#pragma once

#include "base/Errors.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace velto {

using Milliseconds = std::chrono::milliseconds;

// Cancels the requests that carry it; shared by the caller and the requests.
class CancelToken : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<CancelToken> create() { return std::make_shared<CancelToken>(); }
    void cancel();
    bool isCancelled() const { return m_cancelled; }

signals:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Waits `delay`, but returns at once when `token` (if any) is or becomes cancelled.
QCoro::Task<> pause(Milliseconds delay, std::shared_ptr<CancelToken> token);

enum class ResponseType { Json, Bytes, Text, Stream };

struct HttpRequest {
    QByteArray method = "GET";
    // Relative to the client's base URL ("/auth/login"), or a whole "http(s)://" address.
    QString path;
    // Query items, percent-encoded by the client as URI components.
    std::vector<std::pair<QString, QString>> query;
    QHash<QByteArray, QByteArray> headers;
    // A JSON body (sent with "Content-Type: application/json") or raw bytes.
    std::optional<QJsonValue> json;
    std::optional<QByteArray> body;
    ResponseType responseType = ResponseType::Json;
    // Every status counts as a reply (no BadResponse failure).
    bool acceptAllStatuses = false;
    // Asks for the bytes as stored ("Accept-Encoding: identity"): lengths and ranges mean file bytes.
    bool identityEncoding = false;
    std::optional<Milliseconds> connectTimeout;
    std::optional<Milliseconds> sendTimeout;
    std::optional<Milliseconds> receiveTimeout;
    // Reads at most this many bytes of the body, then aborts the transfer (probes).
    std::optional<qint64> maxBodyBytes;
    std::shared_ptr<CancelToken> cancelToken;
    // Options for interceptors (cache settings, "this is a repetition"...).
    QHash<QString, QVariant> extra;
};

class HttpStream;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    QJsonValue json;
    // Header names in lower case.
    QHash<QByteArray, QByteArray> headers;
    QUrl url;
    // The body of a Stream reply, read chunk by chunk.
    std::shared_ptr<HttpStream> stream;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    bool isSuccess() const { return status >= 200 && status <= 299; }
};

class HttpException : public AppException {
public:
    // The kinds of transport failure.
    enum class Type { ConnectionTimeout, SendTimeout, ReceiveTimeout, BadCertificate, BadResponse, Cancel, ConnectionError, Unknown };
    // What lies under a connection error.
    enum class Cause { None, ConnectionRefused, HostNotFound, Socket };

    HttpException(Type type, QUrl url, QString message, Cause cause = Cause::None, std::optional<HttpResponse> response = std::nullopt);

    Type type() const { return m_type; }
    Cause cause() const { return m_cause; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    bool hasResponse() const { return m_response.has_value(); }
    int status() const { return m_response ? m_response->status : 0; }
    // The address of the request, without its query and credentials.
    const QUrl& url() const { return m_url; }
    // The transport's own message (no address in it).
    const QString& transportMessage() const { return m_transportMessage; }
    // The reply body's "error" member when the reply is a JSON object that carries a text there.
    std::optional<QString> backendError() const;

    static HttpException cancelled(const QUrl& url);

private:
    Type m_type;
    Cause m_cause;
    QUrl m_url;
    QString m_transportMessage;
    std::optional<HttpResponse> m_response;
};

class HttpClient;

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

struct HttpClientOptions {
    QUrl baseUrl;
    Milliseconds connectTimeout{10'000};
    Milliseconds receiveTimeout{600'000};
    std::optional<Milliseconds> sendTimeout;
    QHash<QByteArray, QByteArray> headers;
    int maxRedirects = 5;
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

    QNetworkAccessManager* network() const { return m_network; }

private:
    QCoro::Task<HttpResponse> send(HttpRequest request);

    HttpClientOptions m_options;
    QNetworkAccessManager* m_network;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    std::vector<QPointer<QObject>> m_transfers;
};

// The body of a streamed reply. next() yields the bytes that arrived since the last call (waiting
// for some), none at the clean end, and throws the transfer's failure (time-out, dropped
// connection, cancel).
class HttpStream : public QObject {
    Q_OBJECT
public:
    ~HttpStream() override;
    QCoro::Task<std::optional<QByteArray>> next();
    // Stops the transfer; later next() calls yield none.
    void close();

signals:
    void progressed();

private:
    friend class HttpTransfer;
    friend class HttpClient;
    HttpStream() = default;
    QByteArray m_buffer;
    bool m_finished = false;
    std::optional<HttpException> m_error;
    QPointer<QObject> m_transfer;
};

// An address as it may be shown or logged: no user info, no query, no fragment, no credentials
// in the path segments of provider stream addresses, and no television sign-in code.
QUrl redactedUrl(const QUrl& url);
QString redactedUrlText(const QUrl& url);

// The text with every written form of the address replaced by its shown form.
QString withoutAddress(QString text, const QUrl& url);

// A value as a URI component: its UTF-8 bytes, with everything but letters, digits and
// "-_.!~*'()" percent-encoded (a blank is %20).
QString encodeUriComponent(const QString& value);

}  // namespace velto
