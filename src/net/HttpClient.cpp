#include "net/HttpClient.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

namespace velto {

// --- cancel token ---------------------------------------------------------------------------------

void CancelToken::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    emit cancelled();
}

QCoro::Task<> pause(Milliseconds delay, std::shared_ptr<CancelToken> token)
{
    QTimer timer;
    timer.setSingleShot(true);
    if (token) {
        if (token->isCancelled())
            co_return;
        QObject::connect(token.get(), &CancelToken::cancelled, &timer, [&timer] { timer.start(0); });
    }
    timer.start(delay);
    co_await qCoro(timer).waitForTimeout();
}

// --- exception ------------------------------------------------------------------------------------

namespace {

QString describe(HttpException::Type type, const QUrl& url, const QString& transport, int status)
{
    const QString where = redactedUrlText(url);
    switch (type) {
    case HttpException::Type::ConnectionTimeout:
        return QStringLiteral("Connection to %1 timed out").arg(where);
    case HttpException::Type::SendTimeout:
        return QStringLiteral("Sending to %1 timed out").arg(where);
    case HttpException::Type::ReceiveTimeout:
        return QStringLiteral("Receiving from %1 timed out").arg(where);
    case HttpException::Type::BadCertificate:
        return QStringLiteral("TLS failure with %1: %2").arg(where, transport);
    case HttpException::Type::BadResponse:
        return QStringLiteral("HTTP %1 from %2").arg(status).arg(where);
    case HttpException::Type::Cancel:
        return QStringLiteral("Request to %1 was cancelled").arg(where);
    case HttpException::Type::ConnectionError:
    case HttpException::Type::Unknown:
        break;
    }
    return QStringLiteral("Request to %1 failed: %2").arg(where, transport);
}

}  // namespace

// Qt names the address in some of its messages ("Error transferring <address> - server
// replied: ..."), query and all: put the shown form of the address in its place.
QString withoutAddress(QString text, const QUrl& url)
{
    if (text.isEmpty() || url.isEmpty())
        return text;
    const QString shown = redactedUrlText(url);
    for (const QString& form : {url.toString(), url.toString(QUrl::FullyEncoded), url.toDisplayString(),
                                url.toString(QUrl::RemoveUserInfo | QUrl::FullyEncoded)})
        if (!form.isEmpty())
            text.replace(form, shown);
    return text;
}

HttpException::HttpException(Type type, QUrl url, QString message, Cause cause, std::optional<HttpResponse> response)
    : AppException(describe(type, url, withoutAddress(message, url), response ? response->status : 0)), m_type(type), m_cause(cause),
      m_url(redactedUrl(url)), m_transportMessage(withoutAddress(std::move(message), url)), m_response(std::move(response))
{
}

HttpException HttpException::cancelled(const QUrl& url)
{
    return HttpException(Type::Cancel, url, QStringLiteral("cancelled"));
}

std::optional<QString> HttpException::backendError() const
{
    if (!m_response || !m_response->json.isObject())
        return std::nullopt;
    const QJsonValue error = m_response->json.toObject().value(QStringLiteral("error"));
    if (!error.isString())
        return std::nullopt;
    return error.toString();
}

// --- addresses ------------------------------------------------------------------------------------

QUrl redactedUrl(const QUrl& url)
{
    QUrl out = url;
    out.setUserInfo(QString());
    out.setQuery(QString());
    out.setFragment(QString());
    // Provider stream addresses carry the user name and password as the two segments after the kind.
    QStringList segments = out.path(QUrl::FullyEncoded).split(QLatin1Char('/'));
    static const QStringList kinds{QStringLiteral("live"), QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("timeshift")};
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (kinds.contains(segments[i])) {
            for (qsizetype j = i + 1; j <= i + 2 && j < segments.size() - 1; ++j)
                segments[j] = QStringLiteral("***");
            break;
        }
    }
    // A television sign-in code buys the account's tokens once confirmed.
    for (qsizetype i = 1; i + 2 < segments.size(); ++i) {
        if (segments[i] == QLatin1String("device") && (segments[i + 1] == QLatin1String("poll") || segments[i + 1] == QLatin1String("confirm")))
            segments[i + 2] = QStringLiteral("***");
    }
    out.setPath(segments.join(QLatin1Char('/')), QUrl::StrictMode);
    return out;
}

QString redactedUrlText(const QUrl& url)
{
    return redactedUrl(url).toString(QUrl::FullyEncoded);
}

QString encodeUriComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!*'()")));
}

// --- one transfer ---------------------------------------------------------------------------------

// How much of a streamed body may wait for its reader. Beyond it the reply stops reading the
// socket, so a slow reader (a rate-capped download) holds the sender back instead of filling memory.
constexpr qint64 kStreamBufferBytes = 1 << 20;
// The most one next() hands out: Qt may deliver more than its read buffer in one go.
constexpr qsizetype kStreamChunkBytes = 512 << 10;

// Runs one QNetworkReply: its time-outs, its cancel token, its body, and what its end means.
class HttpTransfer : public QObject {
    Q_OBJECT
public:
    HttpTransfer(const HttpRequest& request, const QUrl& url, const HttpClientOptions& options)
        : m_request(request), m_url(url)
    {
        m_connectTimeout = request.connectTimeout.value_or(options.connectTimeout);
        m_receiveTimeout = request.receiveTimeout.value_or(options.receiveTimeout);
        m_sendTimeout = request.sendTimeout ? request.sendTimeout : options.sendTimeout;
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &HttpTransfer::onTimer);
    }
    ~HttpTransfer() override
    {
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            m_reply->deleteLater();
        }
    }

    // The client is going away: end the transfer as cancelled (its waiter resumes later).
    void cancelForClient() { abortWith(HttpException::Type::Cancel); }

    void start(QNetworkAccessManager* network, const QNetworkRequest& qreq, const QByteArray& body)
    {
        if (m_request.cancelToken) {
            if (m_request.cancelToken->isCancelled()) {
                fail(HttpException::cancelled(m_url));
                return;
            }
            connect(m_request.cancelToken.get(), &CancelToken::cancelled, this, [this] { abortWith(HttpException::Type::Cancel); });
        }
        if (m_request.method == "HEAD")
            m_reply = network->head(qreq);
        else if (m_request.method == "GET" && body.isEmpty())
            m_reply = network->get(qreq);
        else
            m_reply = network->sendCustomRequest(qreq, m_request.method, body);
        if (m_request.responseType == ResponseType::Stream)
            m_reply->setReadBufferSize(kStreamBufferBytes);
        connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpTransfer::onUploadProgress);
        connect(m_reply, &QNetworkReply::requestSent, this, &HttpTransfer::enterReceiving);
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaData);
        connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
        connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
        m_phase = Phase::Connecting;
        m_timer.start(m_connectTimeout);
    }

    bool isSettled() const { return m_settled; }
    const std::optional<HttpException>& error() const { return m_error; }
    HttpResponse takeResponse() { return std::move(m_response); }
    void attachStream(HttpStream* stream)
    {
        m_stream = stream;
        stream->m_transfer = this;
        stream->m_buffer = std::move(m_response.body);
        m_response.body.clear();
        if (m_done) {
            if (m_streamError)
                stream->m_error = m_streamError;
            finishStream();
        }
    }
    void closeStream()
    {
        if (m_reply && !m_done)
            abortWith(HttpException::Type::Cancel);
    }
    // The stream's reader took its bytes: read on where the transfer was held back.
    void resumeReading()
    {
        if (!m_heldBack || !m_reply || m_done)
            return;
        m_heldBack = false;
        m_timer.start(m_receiveTimeout);
        if (m_reply->bytesAvailable() > 0)
            readAvailable(false);
    }

signals:
    void settled();

private:
    enum class Phase { Connecting, Sending, Receiving, Done };

    void onTimer()
    {
        switch (m_phase) {
        case Phase::Connecting:
            abortWith(HttpException::Type::ConnectionTimeout);
            break;
        case Phase::Sending:
            abortWith(HttpException::Type::SendTimeout);
            break;
        case Phase::Receiving:
            abortWith(HttpException::Type::ReceiveTimeout);
            break;
        case Phase::Done:
            break;
        }
    }

    void onUploadProgress(qint64 sent, qint64)
    {
        if (m_phase == Phase::Connecting && sent > 0) {
            m_phase = Phase::Sending;
            m_timer.stop();
        }
        if (m_phase == Phase::Sending && m_sendTimeout)
            m_timer.start(*m_sendTimeout);
    }

    void enterReceiving()
    {
        if (m_phase == Phase::Receiving || m_phase == Phase::Done)
            return;
        m_phase = Phase::Receiving;
        m_timer.start(m_receiveTimeout);
    }

    void onMetaData()
    {
        enterReceiving();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (!status.isValid())
            return;
        m_response.status = status.toInt();
        m_response.headers.clear();
        for (const auto& [name, value] : m_reply->rawHeaderPairs())
            m_response.headers.insert(name.toLower(), value);
        // A stream reply is handed over once its headers are in (errors are read whole).
        if (m_request.responseType == ResponseType::Stream && isAccepted(m_response.status) && !m_settled) {
            m_streamSettled = true;
            settle();
        }
    }

    void onReadyRead() { readAvailable(false); }

    // Bytes of a streamed body that its reader has not taken yet.
    qint64 unreadStreamBytes() const { return m_stream ? m_stream->m_buffer.size() : m_response.body.size(); }

    void readAvailable(bool all)
    {
        enterReceiving();
        if (!all && m_request.responseType == ResponseType::Stream && unreadStreamBytes() >= kStreamBufferBytes) {
            // The reader is behind, not the server: no idle limit until it catches up.
            m_heldBack = true;
            m_timer.stop();
            return;
        }
        m_timer.start(m_receiveTimeout);
        QByteArray chunk = m_reply->readAll();
        m_received += chunk.size();
        if (m_stream) {
            m_stream->m_buffer += chunk;
            queueStreamProgress();
            return;
        }
        m_response.body += chunk;
        if (m_request.maxBodyBytes && m_response.body.size() >= *m_request.maxBodyBytes) {
            m_response.body.truncate(*m_request.maxBodyBytes);
            m_truncated = true;
            m_reply->abort();
        }
    }

    void abortWith(HttpException::Type reason)
    {
        if (m_phase == Phase::Done || m_abortReason)
            return;
        m_abortReason = reason;
        if (m_reply)
            m_reply->abort();
        else
            fail(HttpException(reason, m_url, reasonText(reason)));
    }

    static QString reasonText(HttpException::Type reason)
    {
        switch (reason) {
        case HttpException::Type::ConnectionTimeout:
            return QStringLiteral("connection timed out");
        case HttpException::Type::SendTimeout:
            return QStringLiteral("send timed out");
        case HttpException::Type::ReceiveTimeout:
            return QStringLiteral("receive timed out");
        case HttpException::Type::Cancel:
            return QStringLiteral("cancelled");
        default:
            return QString();
        }
    }

    bool isAccepted(int status) const { return m_request.acceptAllStatuses || (status >= 200 && status <= 299); }

    void onFinished()
    {
        m_timer.stop();
        m_phase = Phase::Done;
        m_done = true;
        if (m_reply->bytesAvailable() > 0)
            readAvailable(true);
        const auto error = m_reply->error();
        const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid())
            m_response.status = status.toInt();
        m_response.url = m_reply->url();
        if (m_response.headers.isEmpty())
            for (const auto& [name, value] : m_reply->rawHeaderPairs())
                m_response.headers.insert(name.toLower(), value);

        std::optional<HttpException> failure;
        if (m_abortReason && !m_truncated) {
            failure = HttpException(*m_abortReason, m_url, reasonText(*m_abortReason));
        } else if (!m_truncated && error != QNetworkReply::NoError && !isStatusError(error, status.isValid())) {
            failure = transportFailure(error);
        } else if (!m_truncated && endedEarly()) {
            // Qt at times ends a reply whose connection closed mid-body as a success.
            failure = HttpException(HttpException::Type::ConnectionError, m_url,
                                    QStringLiteral("the connection closed after %1 of %2 bytes").arg(m_received).arg(declaredLength()),
                                    HttpException::Cause::Socket);
        } else if (!isAccepted(m_response.status)) {
            decodeBody(false);
            failure = HttpException(HttpException::Type::BadResponse, m_url, withoutAddress(m_reply->errorString(), m_reply->url()),
                                    HttpException::Cause::None, m_response);
        } else if (!m_stream) {
            try {
                decodeBody(true);
            } catch (const HttpException& e) {
                failure = e;
            }
        }
        if (m_stream) {
            if (failure)
                m_stream->m_error = failure;
            finishStream();
            return;
        }
        if (m_streamSettled) {
            // The reply was handed over with its headers: a failure of its body belongs to the
            // stream its reader is about to take.
            m_streamError = failure;
            return;
        }
        if (failure)
            fail(*failure);
        else
            settle();
    }

    // The body's length as the reply declares it; none when it does not (chunked, or a body Qt
    // decompresses, whose declared length Qt drops).
    qint64 declaredLength() const
    {
        bool ok = false;
        const qint64 length = m_response.headers.value("content-length").trimmed().toLongLong(&ok);
        return ok ? length : -1;
    }

    bool endedEarly() const
    {
        if (m_request.method == "HEAD" || m_response.status == 204 || m_response.status == 304)
            return false;
        const qint64 length = declaredLength();
        return length >= 0 && m_received < length;
    }

    // Qt reports 4xx and 5xx replies as errors too; those are replies, not transport failures.
    static bool isStatusError(QNetworkReply::NetworkError error, bool hasStatus)
    {
        const int code = int(error);
        return hasStatus && ((code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
                             error == QNetworkReply::ProtocolInvalidOperationError);
    }

    HttpException transportFailure(QNetworkReply::NetworkError error) const
    {
        using T = HttpException::Type;
        using C = HttpException::Cause;
        const QString text = withoutAddress(m_reply->errorString(), m_reply->url());
        switch (error) {
        case QNetworkReply::ConnectionRefusedError:
            return HttpException(T::ConnectionError, m_url, text, C::ConnectionRefused);
        case QNetworkReply::HostNotFoundError:
            return HttpException(T::ConnectionError, m_url, text, C::HostNotFound);
        case QNetworkReply::TimeoutError:
            return HttpException(T::ConnectionTimeout, m_url, text);
        case QNetworkReply::SslHandshakeFailedError:
            return HttpException(T::BadCertificate, m_url, text);
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::BackgroundRequestNotAllowedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyConnectionClosedError:
        case QNetworkReply::ProxyNotFoundError:
        case QNetworkReply::ProxyTimeoutError:
            return HttpException(T::ConnectionError, m_url, text, C::Socket);
        case QNetworkReply::OperationCanceledError:
            // Not ours (ours carry their reason): the transfer was stopped underneath us.
            return HttpException(T::ConnectionError, m_url, text, C::Socket);
        default:
            return HttpException(T::Unknown, m_url, text);
        }
    }

    void decodeBody(bool strict)
    {
        if (m_request.responseType != ResponseType::Json || m_response.body.isEmpty())
            return;
        QJsonParseError parse{};
        const QJsonDocument doc = QJsonDocument::fromJson(m_response.body, &parse);
        if (parse.error != QJsonParseError::NoError) {
            if (strict)
                throw HttpException(HttpException::Type::Unknown, m_url,
                                    QStringLiteral("the reply is not valid JSON (%1)").arg(parse.errorString()));
            return;
        }
        m_response.json = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    void finishStream()
    {
        m_stream->m_finished = true;
        queueStreamProgress();
    }

    // The reader resumes on a later turn of the event loop, never inside the reply's signals.
    void queueStreamProgress()
    {
        if (m_progressQueued || !m_stream)
            return;
        m_progressQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_progressQueued = false;
            if (m_stream)
                emit m_stream->progressed();
        }, Qt::QueuedConnection);
    }

    void fail(HttpException error)
    {
        m_phase = Phase::Done;
        m_error = std::move(error);
        settle();
    }

    // Always told on a later turn of the event loop, so the waiter never resumes inside a
    // signal of the reply (or inside the client's destructor).
    void settle()
    {
        if (m_settled)
            return;
        m_settled = true;
        QMetaObject::invokeMethod(this, &HttpTransfer::settled, Qt::QueuedConnection);
    }

    HttpRequest m_request;
    QUrl m_url;
    Milliseconds m_connectTimeout{};
    Milliseconds m_receiveTimeout{};
    std::optional<Milliseconds> m_sendTimeout;
    QTimer m_timer;
    QPointer<QNetworkReply> m_reply;
    Phase m_phase = Phase::Connecting;
    std::optional<HttpException::Type> m_abortReason;
    bool m_truncated = false;
    bool m_heldBack = false;
    qint64 m_received = 0;
    bool m_done = false;
    bool m_settled = false;
    bool m_progressQueued = false;
    std::optional<HttpException> m_error;
    HttpResponse m_response;
    QPointer<HttpStream> m_stream;
    bool m_streamSettled = false;
    std::optional<HttpException> m_streamError;
};

// --- stream ---------------------------------------------------------------------------------------

HttpStream::~HttpStream()
{
    delete m_transfer.data();
}

QCoro::Task<std::optional<QByteArray>> HttpStream::next()
{
    QPointer<HttpStream> self(this);
    while (m_buffer.isEmpty() && !m_finished) {
        co_await qCoro(this, &HttpStream::progressed);
        if (!self)
            co_return std::nullopt;
    }
    if (!m_buffer.isEmpty()) {
        QByteArray chunk;
        if (m_buffer.size() > kStreamChunkBytes) {
            chunk = m_buffer.first(kStreamChunkBytes);
            m_buffer.remove(0, kStreamChunkBytes);
        } else {
            chunk = std::move(m_buffer);
            m_buffer.clear();
        }
        if (auto* t = qobject_cast<HttpTransfer*>(m_transfer.data()))
            t->resumeReading();
        co_return chunk;
    }
    if (m_error)
        throw *m_error;
    co_return std::nullopt;
}

void HttpStream::close()
{
    if (auto* t = qobject_cast<HttpTransfer*>(m_transfer.data()))
        t->closeStream();
    m_buffer.clear();
    m_error.reset();
    m_finished = true;
}

// --- client ---------------------------------------------------------------------------------------

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_network(new QNetworkAccessManager(this))
{
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    // Our own time-outs govern every transfer.
    m_network->setTransferTimeout(0);
}

HttpClient::~HttpClient()
{
    for (const auto& t : m_transfers)
        if (t)
            static_cast<HttpTransfer*>(t.data())->cancelForClient();
}

void HttpClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    m_interceptors.push_back(std::move(interceptor));
}

QUrl HttpClient::urlFor(const HttpRequest& request) const
{
    QUrl url;
    if (request.path.startsWith(QLatin1String("http://")) || request.path.startsWith(QLatin1String("https://"))) {
        url = QUrl(request.path, QUrl::TolerantMode);
    } else {
        url = m_options.baseUrl;
        QString base = url.path(QUrl::FullyEncoded);
        if (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        QString path = request.path;
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        const qsizetype q = path.indexOf(QLatin1Char('?'));
        if (q >= 0) {
            url.setQuery(path.mid(q + 1), QUrl::StrictMode);
            path.truncate(q);
        }
        url.setPath(base + path, QUrl::TolerantMode);
    }
    if (!request.query.empty()) {
        QStringList items;
        const QString existing = url.query(QUrl::FullyEncoded);
        if (!existing.isEmpty())
            items << existing;
        for (const auto& [name, value] : request.query)
            items << encodeUriComponent(name) + QLatin1Char('=') + encodeUriComponent(value);
        url.setQuery(items.join(QLatin1Char('&')), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<HttpResponse> HttpClient::fetch(HttpRequest request)
{
    QPointer<HttpClient> self(this);
    const auto interceptors = m_interceptors;
    for (const auto& i : interceptors)
        co_await i->onRequest(request);
    if (!self)
        throw HttpException::cancelled(QUrl(request.path));
    std::optional<HttpException> failure;
    try {
        HttpResponse response = co_await send(request);
        for (const auto& i : interceptors)
            co_await i->onResponse(request, response);
        co_return response;
    } catch (const HttpException& e) {
        failure = e;
    }
    for (const auto& i : interceptors) {
        if (auto resolved = co_await i->onError(request, *failure))
            co_return std::move(*resolved);
    }
    throw *failure;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QUrl url = urlFor(request);
    QNetworkRequest qreq(url);
    qreq.setMaximumRedirectsAllowed(m_options.maxRedirects);
    qreq.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (auto it = m_options.headers.constBegin(); it != m_options.headers.constEnd(); ++it)
        qreq.setRawHeader(it.key(), it.value());
    QByteArray body;
    if (request.json) {
        qreq.setRawHeader("Content-Type", "application/json");
        body = request.json->isArray() ? QJsonDocument(request.json->toArray()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(request.json->toObject()).toJson(QJsonDocument::Compact);
    } else if (request.body) {
        body = *request.body;
    }
    if (request.identityEncoding)
        qreq.setRawHeader("Accept-Encoding", "identity");
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        qreq.setRawHeader(it.key(), it.value());

    auto transfer = std::make_unique<HttpTransfer>(request, url, m_options);
    QElapsedTimer clock;
    clock.start();
    std::erase_if(m_transfers, [](const QPointer<QObject>& t) { return t.isNull(); });
    m_transfers.push_back(transfer.get());
    transfer->start(m_network, qreq, body);
    co_await qCoro(transfer.get(), &HttpTransfer::settled);
    if (const auto& error = transfer->error()) {
        if (error->type() != HttpException::Type::Cancel)
            qDebug().noquote() << "[HTTP]" << request.method << redactedUrlText(url) << "failed after" << clock.elapsed()
                               << "ms:" << error->message();
        throw *error;
    }
    if (request.responseType != ResponseType::Stream)
        co_return transfer->takeResponse();
    auto stream = std::shared_ptr<HttpStream>(new HttpStream);
    transfer->attachStream(stream.get());
    HttpResponse response = transfer->takeResponse();
    response.stream = stream;
    transfer.release();  // now owned by the stream
    co_return response;
}

QCoro::Task<HttpResponse> HttpClient::get(QString path, std::vector<std::pair<QString, QString>> query)
{
    HttpRequest r;
    r.path = std::move(path);
    r.query = std::move(query);
    co_return co_await fetch(std::move(r));
}

namespace {
HttpRequest withBody(QByteArray method, QString path, std::optional<QJsonValue> json)
{
    HttpRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    r.json = std::move(json);
    return r;
}
}  // namespace

QCoro::Task<HttpResponse> HttpClient::post(QString path, std::optional<QJsonValue> json)
{
    co_return co_await fetch(withBody("POST", std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::put(QString path, std::optional<QJsonValue> json)
{
    co_return co_await fetch(withBody("PUT", std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::patch(QString path, std::optional<QJsonValue> json)
{
    co_return co_await fetch(withBody("PATCH", std::move(path), std::move(json)));
}

QCoro::Task<HttpResponse> HttpClient::del(QString path, std::optional<QJsonValue> json)
{
    co_return co_await fetch(withBody("DELETE", std::move(path), std::move(json)));
}

}  // namespace velto

#include "HttpClient.moc"
