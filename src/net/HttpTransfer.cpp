#include "net/HttpTransfer.h"

#include "net/BodyDecoding.h"

#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>

namespace velto {

namespace {

// How much of a streamed body may wait for its reader. Beyond it the reply stops reading the
// socket, so a slow reader (a rate-capped download) holds the sender back instead of filling memory.
constexpr qint64 kStreamBufferBytes = 1 << 20;
// How far Qt may read ahead of us. Without a bound it reads a fast sender's body into memory as fast
// as it comes, whatever we took, past any body limit.
constexpr qint64 kReadAheadBytes = 1 << 20;

// The body of a request as Qt reads it. Qt sends a request again when its connection closes
// before it saw the reply begin; at times the reply had begun (when it came at once), and Qt then
// ends that reply as complete however much of it the close cut off. Asked to start over, the
// body asks the transfer first, which refuses once its reply began: nothing is sent twice, and
// the transfer knows its reply was cut. Not a QBuffer: Qt reads a QBuffer's bytes directly and
// never asks it to start over.
class RequestBody : public QIODevice {
public:
    RequestBody(QByteArray bytes, std::function<bool()> mayStartOver)
        : m_bytes(std::move(bytes)), m_mayStartOver(std::move(mayStartOver))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_bytes.size(); }
    bool reset() override { return m_mayStartOver() && QIODevice::reset(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 count = std::min(maxSize, m_bytes.size() - pos());
        std::memcpy(data, m_bytes.constData() + pos(), size_t(count));
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    std::function<bool()> m_mayStartOver;
};

QString reasonText(HttpException::Type reason)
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

// Qt reports 4xx and 5xx replies as errors too; those are replies, not transport failures.
bool isStatusError(QNetworkReply::NetworkError error, bool hasStatus)
{
    const int code = int(error);
    return hasStatus && ((code >= 201 && code <= 299) || (code >= 401 && code <= 499) ||
                         error == QNetworkReply::ProtocolInvalidOperationError);
}

}  // namespace

HttpTransfer::HttpTransfer(const HttpRequest& request, const QUrl& url, const HttpClientOptions& options)
    : m_request(request), m_url(url)
{
    m_connectTimeout = request.connectTimeout.value_or(options.connectTimeout);
    m_receiveTimeout = request.receiveTimeout.value_or(options.receiveTimeout);
    m_sendTimeout = request.sendTimeout ? request.sendTimeout : options.sendTimeout;
    const qint64 limit = request.bodyLimit.value_or(options.bodyLimit);
    // A probe stops reading at its own size: a limit above it is never reached.
    if (!request.maxBodyBytes || *request.maxBodyBytes > limit)
        m_bodyLimit = limit;
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HttpTransfer::onTimer);
}

HttpTransfer::~HttpTransfer()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpTransfer::cancelForClient()
{
    abortWith(HttpException::Type::Cancel);
}

void HttpTransfer::start(QNetworkAccessManager* network, const QNetworkRequest& qreq, const QByteArray& body)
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
        sendWithBody(network, qreq, body);
    m_reply->setReadBufferSize(m_request.responseType == ResponseType::Stream ? kStreamBufferBytes : kReadAheadBytes);
    connect(m_reply, &QNetworkReply::uploadProgress, this, &HttpTransfer::onUploadProgress);
    connect(m_reply, &QNetworkReply::requestSent, this, &HttpTransfer::enterReceiving);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
    m_phase = Phase::Connecting;
    m_timer.start(m_connectTimeout);
}

void HttpTransfer::sendWithBody(QNetworkAccessManager* network, const QNetworkRequest& qreq, const QByteArray& body)
{
    auto* device = new RequestBody(body, [self = QPointer<HttpTransfer>(this)] { return self && self->mayStartOver(); });
    m_reply = network->sendCustomRequest(qreq, m_request.method, device);
    device->setParent(m_reply);
}

bool HttpTransfer::mayStartOver()
{
    const int status = m_response.status;
    if (status == 0 || (status >= 300 && status <= 399))
        return true;
    // A body that only the close ends (no chunks, no length, nothing to decode) ended with it.
    const auto& h = m_response.headers;
    m_replyCut = h.value("transfer-encoding").toLower().contains("chunked") || h.contains("content-length") ||
                 h.contains("content-encoding");
    return false;
}

void HttpTransfer::attachStream(HttpStream* stream)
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

void HttpTransfer::closeStream()
{
    if (m_reply && !m_done)
        abortWith(HttpException::Type::Cancel);
}

void HttpTransfer::resumeReading()
{
    if (!m_heldBack || !m_reply || m_done)
        return;
    m_heldBack = false;
    m_timer.start(m_receiveTimeout);
    if (m_reply->bytesAvailable() > 0)
        readAvailable(false);
}

void HttpTransfer::onTimer()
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

void HttpTransfer::onUploadProgress(qint64 sent, qint64)
{
    if (m_phase == Phase::Connecting && sent > 0) {
        m_phase = Phase::Sending;
        m_timer.stop();
    }
    if (m_phase == Phase::Sending && m_sendTimeout)
        m_timer.start(*m_sendTimeout);
}

void HttpTransfer::enterReceiving()
{
    if (m_phase == Phase::Receiving || m_phase == Phase::Done)
        return;
    m_phase = Phase::Receiving;
    m_timer.start(m_receiveTimeout);
}

void HttpTransfer::onMetaData()
{
    enterReceiving();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    m_response.status = status.toInt();
    m_response.headers.clear();
    for (const auto& [name, value] : m_reply->rawHeaderPairs())
        m_response.headers.insert(name.toLower(), value);
    const bool streamed = m_request.responseType == ResponseType::Stream && isAccepted(m_response.status);
    if (!streamed && m_bodyLimit && expectsBody() && declaredLength() > *m_bodyLimit) {
        failOverLimit(QStringLiteral("the reply declares %1 bytes, more than its limit of %2")
                          .arg(declaredLength())
                          .arg(http::sizeText(*m_bodyLimit)));
        return;
    }
    // A stream reply is handed over once its headers are in (errors are read whole).
    if (streamed && !m_settled) {
        m_streamSettled = true;
        settle();
    }
}

void HttpTransfer::onReadyRead()
{
    readAvailable(false);
}

qint64 HttpTransfer::unreadStreamBytes() const
{
    return m_stream ? m_stream->m_buffer.size() : m_response.body.size();
}

void HttpTransfer::readAvailable(bool all)
{
    enterReceiving();
    if (!all && !holdsBody() && unreadStreamBytes() >= kStreamBufferBytes) {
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
    if (holdsBody() && m_bodyLimit && m_response.body.size() + chunk.size() > *m_bodyLimit) {
        failOverLimit(http::overLimitText(*m_bodyLimit));
        return;
    }
    m_response.body += chunk;
    if (m_request.maxBodyBytes && m_response.body.size() >= *m_request.maxBodyBytes) {
        m_response.body.truncate(*m_request.maxBodyBytes);
        m_truncated = true;
        m_reply->abort();
    }
}

void HttpTransfer::abortWith(HttpException::Type reason)
{
    if (m_decoding) {
        // The reply is in and its body on a worker: what that makes of it is no longer wanted.
        m_decoding->disconnect(this);
        m_decoding->deleteLater();
        m_decoding = nullptr;
        fail(HttpException(reason, m_url, reasonText(reason)));
        return;
    }
    if (m_phase == Phase::Done || m_abortFailure)
        return;
    m_abortFailure = HttpException(reason, m_url, reasonText(reason));
    if (m_reply)
        m_reply->abort();
    else
        fail(*m_abortFailure);
}

void HttpTransfer::failOverLimit(const QString& why)
{
    m_abortFailure = HttpException(HttpException::Type::Unknown, m_url, why);
    // While the reply ends (its last bytes being read) the failure is all that is left to set.
    if (!m_done)
        m_reply->abort();
}

bool HttpTransfer::isAccepted(int status) const
{
    return m_request.acceptAllStatuses || (status >= 200 && status <= 299);
}

void HttpTransfer::onFinished()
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
    if (m_abortFailure && !m_truncated) {
        failure = m_abortFailure;
    } else if (m_replyCut && !m_truncated) {
        failure = HttpException(HttpException::Type::ConnectionError, m_url,
                                QStringLiteral("the connection closed before the reply ended, after %1 bytes").arg(m_received),
                                HttpException::Cause::Socket);
    } else if (!m_truncated && error != QNetworkReply::NoError && !isStatusError(error, status.isValid())) {
        failure = transportFailure(error);
    } else if (!m_truncated && endedEarly()) {
        // Qt at times ends a reply whose connection closed mid-body as a success.
        failure = HttpException(HttpException::Type::ConnectionError, m_url,
                                QStringLiteral("the connection closed after %1 of %2 bytes").arg(m_received).arg(declaredLength()),
                                HttpException::Cause::Socket);
    }
    if (!failure && !m_stream && !m_streamSettled && m_request.decodesOffThread()) {
        decodeOffThread();
        return;
    }
    if (!failure) {
        if (!isAccepted(m_response.status)) {
            decodeBody(false);
            failure = badResponse();
        } else if (!m_stream) {
            try {
                decodeBody(true);
            } catch (const HttpException& e) {
                failure = e;
            }
        }
    }
    conclude(failure);
}

HttpException HttpTransfer::badResponse() const
{
    return HttpException(HttpException::Type::BadResponse, m_url, withoutAddress(m_reply->errorString(), m_reply->url()),
                         HttpException::Cause::None, m_response);
}

void HttpTransfer::decodeOffThread()
{
    const bool accepted = isAccepted(m_response.status);
    const http::JsonReading reading = m_request.responseType != ResponseType::Json ? http::JsonReading::None
                                      : accepted                                    ? http::JsonReading::Strict
                                                                                    : http::JsonReading::Lenient;
    const QByteArray encoding = m_response.headers.value("content-encoding");
    m_decoding = new QFutureWatcher<http::DecodedBody>(this);
    connect(m_decoding, &QFutureWatcherBase::finished, this, [this, accepted, encoding] {
        http::DecodedBody decoded = m_decoding->result();
        m_decoding->deleteLater();
        m_decoding = nullptr;
        m_response.body = std::move(decoded.body);
        m_response.json = std::move(decoded.json);
        if (!encoding.isEmpty()) {
            // What the headers said of the encoded body no longer holds for the plain one.
            m_response.headers.remove("content-encoding");
            m_response.headers.remove("content-length");
        }
        std::optional<HttpException> failure;
        if (!accepted)
            failure = badResponse();
        else if (!decoded.error.isEmpty())
            failure = HttpException(HttpException::Type::Unknown, m_url, decoded.error);
        conclude(failure);
    });
    m_decoding->setFuture(QtConcurrent::run(http::decodeBody, std::move(m_response.body), encoding,
                                            m_bodyLimit.value_or(std::numeric_limits<qint64>::max()), reading));
}

void HttpTransfer::conclude(const std::optional<HttpException>& failure)
{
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

qint64 HttpTransfer::declaredLength() const
{
    bool ok = false;
    const qint64 length = m_response.headers.value("content-length").trimmed().toLongLong(&ok);
    return ok ? length : -1;
}

bool HttpTransfer::expectsBody() const
{
    return m_request.method != "HEAD" && m_response.status != 204 && m_response.status != 304;
}

bool HttpTransfer::endedEarly() const
{
    const qint64 length = declaredLength();
    return expectsBody() && length >= 0 && m_received < length;
}

HttpException HttpTransfer::transportFailure(QNetworkReply::NetworkError error) const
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

void HttpTransfer::decodeBody(bool strict)
{
    if (m_request.responseType != ResponseType::Json)
        return;
    const QString error = http::readJson(m_response.body, strict ? http::JsonReading::Strict : http::JsonReading::Lenient, m_response.json);
    if (!error.isEmpty())
        throw HttpException(HttpException::Type::Unknown, m_url, error);
}

void HttpTransfer::finishStream()
{
    m_stream->m_finished = true;
    queueStreamProgress();
}

void HttpTransfer::queueStreamProgress()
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

void HttpTransfer::fail(HttpException error)
{
    m_phase = Phase::Done;
    m_error = std::move(error);
    settle();
}

void HttpTransfer::settle()
{
    if (m_settled)
        return;
    m_settled = true;
    QMetaObject::invokeMethod(this, &HttpTransfer::settled, Qt::QueuedConnection);
}

}  // namespace velto
