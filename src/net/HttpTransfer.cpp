#include "net/HttpTransfer.h"

#include "base/JsonElements.h"
#include "net/BodyDecoding.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <cstring>
#include <limits>

namespace velto {

namespace {

// How much of a streamed body may wait for its reader. Beyond it the transfer pauses and curl
// stops reading the socket, so a slow reader (a rate-capped download) holds the sender back
// instead of filling memory.
constexpr qint64 kStreamBufferBytes = 1 << 20;
// A body without a declared length that grows past this takes room up to its limit at once:
// growing by doubling copies it each time, holding twice the body meanwhile. The room is only
// reserved; what the body does not fill is never touched.
constexpr qint64 kReserveAfterBytes = 1 << 20;
// The most one turn of the event loop inflates: a small piece of a "bomb" inflates to megabytes.
constexpr qint64 kInflateBudget = 1 << 20;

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

QString durationText(Milliseconds window)
{
    const qint64 ms = window.count();
    return ms % 1000 == 0 ? QStringLiteral("%1 s").arg(ms / 1000) : QStringLiteral("%1 ms").arg(ms);
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

HttpTransfer::HttpTransfer(const HttpRequest& request, const QUrl& url, const HttpClientOptions& options)
    : m_request(request), m_url(url), m_rate(options.minimumBodyRate)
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
    connect(&m_rateTimer, &QTimer::timeout, this, &HttpTransfer::checkRate);
    m_deadline.setSingleShot(true);
    // A deadline: never before its time, as a coarse timer may be.
    m_deadline.setTimerType(Qt::PreciseTimer);
    connect(&m_deadline, &QTimer::timeout, this, &HttpTransfer::onDeadline);

    m_easy = curl_easy_init();
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, static_cast<CurlTransfer*>(this));
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_curlError);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    // As Qt did: no proxy from the environment.
    curl_easy_setopt(m_easy, CURLOPT_PROXY, "");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, long(options.maxRedirects));
    // Redirects never lead to a less safe scheme.
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, url.scheme() == QLatin1String("https") ? "https" : "http,https");
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeader);
    curl_easy_setopt(m_easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::onBody);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress);
    curl_easy_setopt(m_easy, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(m_easy, CURLOPT_PREREQFUNCTION, &HttpTransfer::onRequestReady);
    curl_easy_setopt(m_easy, CURLOPT_PREREQDATA, this);
    // Our own timers govern every phase; curl's connect limit only backs them.
    curl_easy_setopt(m_easy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<qint64>(m_connectTimeout.count(), 1) * 2));
}

HttpTransfer::~HttpTransfer()
{
    if (m_decoding)
        m_decoding->disconnect(this);
    if (m_onWire && m_session)
        m_session->remove(this);
    curl_easy_cleanup(m_easy);
    curl_slist_free_all(m_headerList);
}

void HttpTransfer::cancelForClient()
{
    abortWith(HttpException::cancelled(m_url));
}

void HttpTransfer::start(CurlSession* session, TransferStart what)
{
    if (m_request.cancelToken) {
        if (m_request.cancelToken->isCancelled()) {
            fail(HttpException::cancelled(m_url));
            return;
        }
        connect(m_request.cancelToken.get(), &CancelToken::cancelled, this, [this] { abortWith(HttpException::cancelled(m_url)); });
    }
    m_session = session;
    curl_easy_setopt(m_easy, CURLOPT_URL, m_url.toEncoded().constData());
    // Curl asks for "100 Continue" before a large body; servers answer slowly or not at all.
    what.headers << QByteArrayLiteral("Expect:");
    for (const QByteArray& line : std::as_const(what.headers))
        m_headerList = curl_slist_append(m_headerList, line.constData());
    curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headerList);
    m_inflates = what.inflates;
    m_upload = std::move(what.body);
    const QByteArray& method = m_request.method;
    if (method == "HEAD") {
        curl_easy_setopt(m_easy, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && m_upload.isEmpty()) {
        curl_easy_setopt(m_easy, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_upload.size()));
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, m_upload.constData());
        if (method != "POST")
            curl_easy_setopt(m_easy, CURLOPT_CUSTOMREQUEST, method.constData());
    }
    m_onWire = true;
    session->add(this, m_url.scheme() + QLatin1Char(':') + m_url.host() + QLatin1Char(':') + QString::number(m_url.port()),
                 m_request.urgent);
}

void HttpTransfer::curlStarted()
{
    m_phase = Phase::Connecting;
    m_timer.start(m_connectTimeout);
}

int HttpTransfer::onRequestReady(void* self, char*, char*, int, int)
{
    auto* t = static_cast<HttpTransfer*>(self);
    if (t->m_phase == Phase::Connecting) {
        if (t->m_upload.isEmpty()) {
            t->enterReceiving();
        } else {
            t->m_phase = Phase::Sending;
            if (t->m_sendTimeout)
                t->m_timer.start(*t->m_sendTimeout);
            else
                t->m_timer.stop();
        }
    }
    return CURL_PREREQFUNC_OK;
}

int HttpTransfer::onProgress(void* self, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    auto* t = static_cast<HttpTransfer*>(self);
    if (t->m_phase == Phase::Sending) {
        if (uploaded > t->m_uploaded && t->m_sendTimeout)
            t->m_timer.start(*t->m_sendTimeout);
        if (uploadTotal > 0 && uploaded >= uploadTotal)
            t->enterReceiving();
    }
    t->m_uploaded = std::max<qint64>(t->m_uploaded, uploaded);
    return 0;
}

size_t HttpTransfer::onHeader(char* data, size_t size, size_t count, void* self)
{
    return static_cast<HttpTransfer*>(self)->headerLine(QByteArray(data, qsizetype(size * count)));
}

size_t HttpTransfer::headerLine(QByteArray line)
{
    const size_t taken = size_t(line.size());
    enterReceiving();
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        // A new block: a 1xx, a redirect curl follows, or the reply itself.
        m_response.headers.clear();
        const QList<QByteArray> parts = line.split(' ');
        m_response.status = parts.size() > 1 ? parts.at(1).toInt() : 0;
        m_reason = parts.size() > 2 ? line.mid(parts.at(0).size() + parts.at(1).size() + 2) : QByteArray();
        return taken;
    }
    if (!line.isEmpty()) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) {
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            auto it = m_response.headers.find(name);
            if (it == m_response.headers.end())
                m_response.headers.insert(name, value);
            else
                *it += QByteArrayLiteral(", ") + value;
        }
        return taken;
    }
    return headersEnded() ? taken : 0;
}

bool HttpTransfer::headersEnded()
{
    const int status = m_response.status;
    if (status < 200 || (isRedirect(status) && m_response.headers.contains("location")))
        return true;
    m_headersEnded = true;
    const bool streamed = m_request.responseType == ResponseType::Stream && isAccepted(status);
    if (!streamed && m_bodyLimit && expectsBody() && declaredLength() > *m_bodyLimit) {
        m_stopFailure = HttpException(HttpException::Type::Unknown, m_url,
                                      QStringLiteral("the reply declares %1 bytes, more than its limit of %2")
                                          .arg(declaredLength())
                                          .arg(http::sizeText(*m_bodyLimit)));
        return false;
    }
    const QByteArray encoding = m_response.headers.value("content-encoding").trimmed().toLower();
    if (m_inflates && !encoding.isEmpty() && encoding != "identity" && expectsBody()) {
        if (!http::Inflater::reads(encoding)) {
            m_stopFailure = HttpException(HttpException::Type::Unknown, m_url,
                                          QStringLiteral("the reply is encoded as \"%1\", which was not asked for").arg(QString::fromLatin1(encoding)));
            return false;
        }
        m_inflater = std::make_unique<http::Inflater>(encoding);
    }
    if (streamed) {
        // A stream reply is handed over once its headers are in (errors are read whole); its
        // events may be minutes apart, so only its idle limit applies.
        m_streamSettled = true;
        m_deadline.stop();
        settle();
    } else if (expectsBody() && m_rate.bytes > 0) {
        m_rateMark = m_received;
        m_rateTimer.start(m_rate.window);
    }
    // A declared length sizes the body at once, within its limit, instead of growing it by doubling.
    const qint64 length = declaredLength();
    if (!streamed && !m_inflater && length > 0 && (!m_bodyLimit || length <= *m_bodyLimit))
        m_response.body.reserve(qsizetype(m_request.maxBodyBytes ? std::min(length, *m_request.maxBodyBytes) : length) + json_elements::kReadPadding);
    return true;
}

size_t HttpTransfer::onBody(char* data, size_t size, size_t count, void* self)
{
    return static_cast<HttpTransfer*>(self)->bodyBytes(data, size * count);
}

size_t HttpTransfer::bodyBytes(const char* data, size_t size)
{
    if (!holdsBody() && unreadStreamBytes() >= kStreamBufferBytes) {
        // The reader is behind, not the server: no idle limit until it catches up.
        m_heldBack = true;
        m_timer.stop();
        return CURL_WRITEFUNC_PAUSE;
    }
    // Curl hands a paused piece over again from its start: what was read of it is passed over.
    const qsizetype skip = std::min<qsizetype>(m_inflatedOfPiece, qsizetype(size));
    const QByteArrayView piece = QByteArrayView(data, qsizetype(size)).sliced(skip);
    m_inflatedOfPiece = 0;
    m_lastBytes.start();
    if (skip == 0)
        m_received += qint64(size);
    if (!m_inflater)
        return take(piece) ? size : 0;
    // Curl may hand over many pieces in one turn of the event loop (it reads on while the socket
    // has bytes): the budget is the turn's, not the piece's.
    if (m_inflatedThisTurn >= kInflateBudget) {
        m_inflatedOfPiece = skip;
        return pauseForTheTurn();
    }
    bool more = true;
    qsizetype consumed = 0;
    const QString error = m_inflater->feedSome(piece, [&](QByteArrayView plain) {
        m_inflatedThisTurn += plain.size();
        return more = take(plain);
    }, kInflateBudget - m_inflatedThisTurn, consumed);
    if (!error.isEmpty()) {
        m_stopFailure = HttpException(HttpException::Type::Unknown, m_url, error);
        return 0;
    }
    if (!more)
        return 0;
    if (consumed < piece.size()) {
        m_inflatedOfPiece = skip + consumed;
        return pauseForTheTurn();
    }
    if (!m_turnEndQueued) {
        m_turnEndQueued = true;
        QMetaObject::invokeMethod(this, [this] {
            m_turnEndQueued = false;
            m_inflatedThisTurn = 0;
        }, Qt::QueuedConnection);
    }
    return size;
}

size_t HttpTransfer::pauseForTheTurn()
{
    // The event loop gets its turn before the rest is inflated; curl hands the piece over again.
    m_inflatePaused = true;
    QMetaObject::invokeMethod(this, [this] {
        m_inflatedThisTurn = 0;
        if (m_inflatePaused && !m_done) {
            m_inflatePaused = false;
            goOn();
        }
    }, Qt::QueuedConnection);
    return CURL_WRITEFUNC_PAUSE;
}

bool HttpTransfer::take(QByteArrayView bytes)
{
    if (m_stream) {
        m_stream->m_buffer.append(bytes);
        queueStreamProgress();
        return true;
    }
    if (holdsBody() && m_bodyLimit && m_response.body.size() + bytes.size() > *m_bodyLimit) {
        m_stopFailure = HttpException(HttpException::Type::Unknown, m_url, http::overLimitText(*m_bodyLimit));
        return false;
    }
    if (m_request.maxBodyBytes && m_response.body.size() + bytes.size() >= *m_request.maxBodyBytes) {
        m_response.body.append(bytes.first(*m_request.maxBodyBytes - m_response.body.size()));
        m_truncated = true;
        return false;
    }
    if (m_bodyLimit && m_response.body.capacity() < *m_bodyLimit && m_response.body.size() + bytes.size() > kReserveAfterBytes &&
        m_response.body.size() <= kReserveAfterBytes)
        m_response.body.reserve(qsizetype(*m_bodyLimit));
    m_response.body.append(bytes);
    return true;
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
    if (!m_done)
        abortWith(HttpException::cancelled(m_url));
}

void HttpTransfer::resumeReading()
{
    if (!m_heldBack || m_done)
        return;
    m_heldBack = false;
    m_lastBytes.start();
    m_timer.start(m_receiveTimeout);
    goOn();
}

void HttpTransfer::goOn()
{
    // Curl hands over the bytes it held at once, and reads the socket again. A callback that
    // refuses them there ends nothing by itself: the transfer is ended here.
    if (curl_easy_pause(m_easy, CURLPAUSE_CONT) != CURLE_OK && !m_done)
        abortWith(m_stopFailure.value_or(HttpException(HttpException::Type::Unknown, m_url, QStringLiteral("the transfer could not go on"))));
}

void HttpTransfer::onTimer()
{
    switch (m_phase) {
    case Phase::Connecting:
        abortWith(HttpException(HttpException::Type::ConnectionTimeout, m_url, reasonText(HttpException::Type::ConnectionTimeout)));
        break;
    case Phase::Sending:
        abortWith(HttpException(HttpException::Type::SendTimeout, m_url, reasonText(HttpException::Type::SendTimeout)));
        break;
    case Phase::Receiving: {
        // An idle limit: the timer is not restarted for every block, only checked when it fires.
        const qint64 idle = m_lastBytes.isValid() ? m_lastBytes.elapsed() : m_receiveTimeout.count();
        if (idle < m_receiveTimeout.count()) {
            m_timer.start(Milliseconds(m_receiveTimeout.count() - idle));
            break;
        }
        abortWith(HttpException(HttpException::Type::ReceiveTimeout, m_url, reasonText(HttpException::Type::ReceiveTimeout)));
        break;
    }
    case Phase::Waiting:
    case Phase::Done:
        break;
    }
}

void HttpTransfer::checkRate()
{
    // Each window must bring its share: the idle limit alone lets a body that drips live for ever.
    if (m_phase == Phase::Done || m_streamSettled)
        return;
    if (m_received - m_rateMark < m_rate.bytes) {
        abortWith(HttpException(HttpException::Type::ReceiveTimeout, m_url,
                                QStringLiteral("the reply's body came slower than %1 in %2")
                                    .arg(http::sizeText(m_rate.bytes), durationText(m_rate.window))));
        return;
    }
    m_rateMark = m_received;
}

void HttpTransfer::onDeadline()
{
    if (m_phase == Phase::Done || m_streamSettled)
        return;
    // Not a body byte in all that time: the idle limit's failure, which falls due with it.
    if (m_received == 0) {
        abortWith(HttpException(HttpException::Type::ReceiveTimeout, m_url, reasonText(HttpException::Type::ReceiveTimeout)));
        return;
    }
    abortWith(HttpException(HttpException::Type::ReceiveTimeout, m_url,
                            QStringLiteral("the reply did not end within %1").arg(durationText(m_receiveTimeout))));
}

void HttpTransfer::enterReceiving()
{
    if (m_phase == Phase::Receiving || m_phase == Phase::Done)
        return;
    m_phase = Phase::Receiving;
    // The headers count as no progress: a reply whose headers never end fails at the idle limit.
    m_lastBytes.start();
    m_timer.start(m_receiveTimeout);
    // A reply read whole ends within its receive limit, however steadily it comes: a body that
    // keeps just above the rate would otherwise never end. A stream drops it with its headers.
    m_deadline.start(m_receiveTimeout);
}

qint64 HttpTransfer::unreadStreamBytes() const
{
    return m_stream ? m_stream->m_buffer.size() : m_response.body.size();
}

void HttpTransfer::abortWith(HttpException failure)
{
    if (m_decoding) {
        // The reply is in and its body on a worker: what that makes of it is no longer wanted.
        m_decoding->disconnect(this);
        m_decoding->deleteLater();
        m_decoding = nullptr;
        fail(std::move(failure));
        return;
    }
    if (m_phase == Phase::Done || m_done)
        return;
    if (!m_onWire && m_phase == Phase::Waiting && !m_session) {
        fail(std::move(failure));
        return;
    }
    if (m_onWire && m_session)
        m_session->remove(this);
    m_onWire = false;
    m_timer.stop();
    m_rateTimer.stop();
    m_deadline.stop();
    m_phase = Phase::Done;
    m_done = true;
    conclude(failure);
}

bool HttpTransfer::isAccepted(int status) const
{
    return m_request.acceptAllStatuses || (status >= 200 && status <= 299);
}

void HttpTransfer::curlDone(CURLcode result)
{
    m_onWire = false;
    m_timer.stop();
    m_rateTimer.stop();
    m_deadline.stop();
    m_phase = Phase::Done;
    m_done = true;
    char* effective = nullptr;
    curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &effective);
    m_response.url = effective ? QUrl::fromEncoded(effective) : m_url;

    std::optional<HttpException> failure;
    if (m_truncated)
        failure.reset();
    else if (m_stopFailure)
        failure = m_stopFailure;
    else if (result != CURLE_OK)
        failure = curlFailure(result);
    if (!failure && m_inflater) {
        if (const QString error = m_inflater->finish([this](QByteArrayView plain) { return take(plain); }); !error.isEmpty()) {
            failure = HttpException(HttpException::Type::Unknown, m_url, error);
            dropConnection();
        } else if (m_stopFailure) {
            failure = m_stopFailure;
            dropConnection();
        }
        // What the headers said of the encoded body no longer holds for the plain one.
        m_response.headers.remove("content-encoding");
        m_response.headers.remove("content-length");
    }
    // The room taken up to the limit goes back (a shrink in place: nothing is copied), all but
    // what the JSON reader needs after the bytes.
    if (QByteArray& body = m_response.body; body.capacity() - body.size() > kReserveAfterBytes) {
        const qsizetype size = body.size();
        body.resize(size + json_elements::kReadPadding);
        body.squeeze();
        body.resize(size);
    }
    finish(failure);
}

void HttpTransfer::finish(std::optional<HttpException> failure)
{
    // A large JSON body is read on a worker whatever the request asked: read here, it would hold
    // the UI thread for seconds.
    const bool largeJson = m_request.responseType == ResponseType::Json && m_response.body.size() > http::kLargeJsonBytes;
    if (!failure && !m_stream && !m_streamSettled && (m_request.decodesOffThread() || largeJson)) {
        decodeOffThread();
        return;
    }
    if (!failure) {
        if (!isAccepted(m_response.status)) {
            decodeBody(false);
            failure = badResponse();
        } else if (!m_stream && !m_streamSettled) {
            try {
                decodeBody(true);
            } catch (const HttpException& e) {
                failure = e;
                dropConnection();
            }
        }
    }
    conclude(failure);
}

HttpException HttpTransfer::curlFailure(CURLcode result) const
{
    using T = HttpException::Type;
    using C = HttpException::Cause;
    const QString curlText = withoutAddress(QString::fromUtf8(m_curlError[0] ? m_curlError : curl_easy_strerror(result)), m_url);
    long osError = 0;
    curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &osError);
    switch (result) {
    case CURLE_COULDNT_CONNECT:
        if (osError == ECONNREFUSED)
            return HttpException(T::ConnectionError, m_url, QStringLiteral("Connection refused"), C::ConnectionRefused);
        return HttpException(T::ConnectionError, m_url, curlText, C::Socket);
    case CURLE_COULDNT_RESOLVE_HOST:
        return HttpException(T::ConnectionError, m_url, QStringLiteral("Host %1 not found").arg(m_url.host()), C::HostNotFound);
    case CURLE_OPERATION_TIMEDOUT:
        return HttpException(T::ConnectionTimeout, m_url, reasonText(T::ConnectionTimeout));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpException(T::BadCertificate, m_url, curlText);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_HTTP2_STREAM:
        if (m_headersEnded) {
            const qint64 length = declaredLength();
            if (length >= 0 && !m_inflater && m_received < length)
                return HttpException(T::ConnectionError, m_url, QStringLiteral("the connection closed after %1 of %2 bytes").arg(m_received).arg(length),
                                     C::Socket);
            return HttpException(T::ConnectionError, m_url,
                                 QStringLiteral("the connection closed before the reply ended, after %1 bytes").arg(m_received), C::Socket);
        }
        return HttpException(T::ConnectionError, m_url, curlText, C::Socket);
    case CURLE_GOT_NOTHING:
        return HttpException(T::ConnectionError, m_url, QStringLiteral("the server closed the connection without a reply"), C::Socket);
    case CURLE_SEND_ERROR:
        return HttpException(T::ConnectionError, m_url, curlText, C::Socket);
    default:
        return HttpException(T::Unknown, m_url, curlText);
    }
}

void HttpTransfer::dropConnection()
{
    // Curl keeps a connection whose reply was well framed; a server that sent a body we cannot
    // read is not asked again on it. Curl finds the connection dead before its next use.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_easy, CURLINFO_ACTIVESOCKET, &socket) == CURLE_OK && socket != CURL_SOCKET_BAD)
        ::shutdown(socket, SHUT_RDWR);
}

HttpException HttpTransfer::badResponse() const
{
    const QString reason = QString::fromLatin1(m_reason).trimmed();
    return HttpException(HttpException::Type::BadResponse, m_url,
                         QStringLiteral("the server replied %1%2").arg(m_response.status).arg(reason.isEmpty() ? QString() : QLatin1Char(' ') + reason),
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
