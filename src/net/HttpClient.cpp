/*
 * Turns a request into a reply by way of the interceptors and one transfer on the client's curl
 * session, and throws an HttpException when that fails. The verb helpers go through fetch(), which
 * runs the interceptors around send(); send() builds the address, headers and body, starts the
 * transfer and waits until it settles. The waiting coroutine owns the transfer, until a streamed
 * reply passes it to its stream. The client itself keeps weak pointers, just to cancel what is
 * left when it is destroyed.
 */
#include "net/HttpClient.h"

#include "net/HttpTransfer.h"

#include <curl/curl.h>

#include <QDebug>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace velto {

namespace {

// VELTO_HTTP_TRACE=1 logs every request's answer and time, to see where a slow start goes.
bool traceRequests()
{
    // Read once per process, so a later change of the variable has no effect.
    static const bool on = qEnvironmentVariableIntValue("VELTO_HTTP_TRACE") != 0;
    return on;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_session(new CurlSession(this))
{
}

HttpClient::~HttpClient()
{
    // The session is a child object, deleted only after this body, so it still exists while the
    // transfers are cancelled. The cast holds because send() puts nothing but HttpTransfers in the
    // list.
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
        // The base path and the request path are joined with one slash: "/api/" and "items?x=1"
        // give the path "/api/items" and the query "x=1".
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
    // A query already in the address stays in front: "x=1" with the pair a, 2 becomes "x=1&a=2".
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
    // The client may be destroyed while an interceptor is awaited. The weak pointer shows that,
    // and the copied list keeps the interceptors alive and unchanged for this request.
    QPointer<HttpClient> self(this);
    const auto interceptors = m_interceptors;
    for (const auto& i : interceptors)
        co_await i->onRequest(request);
    if (!self)
        throw HttpException::cancelled(QUrl(request.path));
    std::optional<HttpException> failure;
    // An HttpException from onResponse is caught here too and goes on to onError; one from
    // onRequest is thrown before this block and goes straight to the caller.
    try {
        HttpResponse response = co_await send(request);
        for (const auto& i : interceptors)
            co_await i->onResponse(request, response);
        co_return response;
    } catch (const HttpException& e) {
        // Carried out of the handler, because C++ allows no co_await inside a catch block.
        failure = e;
    }
    // The first interceptor to offer a reply ends the loop: later ones do not see the failure, and
    // the reply skips onResponse.
    for (const auto& i : interceptors) {
        if (auto resolved = co_await i->onError(request, *failure))
            co_return std::move(*resolved);
    }
    throw *failure;
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request)
{
    const QUrl url = urlFor(request);
    // Header names are case-blind: a request's own header replaces the client's of that name.
    QList<std::pair<QByteArray, QByteArray>> headers;
    const auto setHeader = [&](const QByteArray& name, const QByteArray& value) {
        const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
        if (same != headers.end())
            same->second = value;
        else
            headers.push_back({name, value});
    };
    // The last setter wins, so the order matters: a client-wide Content-Type gives way to the JSON
    // one, and the request's own headers, set at the end, replace both.
    for (auto it = m_options.headers.constBegin(); it != m_options.headers.constEnd(); ++it)
        setHeader(it.key(), it.value());
    TransferStart what;
    if (request.json) {
        setHeader("Content-Type", "application/json");
        what.body = request.json->isArray() ? QJsonDocument(request.json->toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(request.json->toObject()).toJson(QJsonDocument::Compact);
    } else if (request.body) {
        what.body = *request.body;
    }
    if (request.identityEncoding) {
        setHeader("Accept-Encoding", "identity");
    } else {
        setHeader("Accept-Encoding", "gzip, deflate");
        // Inflated as it arrives, at most a MiB per turn of the event loop, within the body's
        // limit; a body decoded off the UI thread is read as JSON there.
        what.inflates = true;
    }
    for (auto it = request.headers.constBegin(); it != request.headers.constEnd(); ++it)
        setHeader(it.key(), it.value());
    // Curl sends a header with an empty value only when written "Name;", as "Name:" would remove
    // it.
    for (const auto& [name, value] : std::as_const(headers))
        what.headers << name + (value.isEmpty() ? QByteArrayLiteral(";") : QByteArrayLiteral(": ") + value);

    auto transfer = std::make_unique<HttpTransfer>(request, url, m_options);
    QElapsedTimer clock;
    clock.start();
    // Drops the entries of transfers already destroyed, so the list does not grow with every
    // request.
    std::erase_if(m_transfers, [](const QPointer<QObject>& t) { return t.isNull(); });
    m_transfers.push_back(transfer.get());
    // The wait connects to settled only after start() has returned, so a signal sent inside
    // start() would be missed.
    transfer->start(m_session, std::move(what));
    co_await qCoro(transfer.get(), &HttpTransfer::settled);
    // The client may be gone by now, since its destructor cancels the transfers; nothing from here
    // on may touch a member.
    if (const auto& error = transfer->error()) {
        if (error->type() != HttpException::Type::Cancel)
            qDebug().noquote() << "[HTTP]" << request.method << redactedUrlText(url) << "failed after" << clock.elapsed()
                               << "ms:" << error->message();
        throw *error;
    }
    if (traceRequests())
        qDebug().noquote() << "[HTTP]" << request.method << redactedUrlText(url) << "answered" << transfer->response().status << "in" << clock.elapsed()
                           << "ms," << transfer->response().body.size() << "bytes";
    if (request.responseType != ResponseType::Stream)
        co_return transfer->takeResponse();
    // The transfer has to outlive this coroutine for a stream. It is released last, so an
    // exception before that still frees it.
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

namespace {

http::DecodedBody readJsonHere(QByteArray body, http::JsonReading reading)
{
    http::DecodedBody out;
    // Must come before the move below, which empties the body.
    out.error = http::readJson(body, reading, out.json);
    out.body = std::move(body);
    return out;
}

}  // namespace

QCoro::Task<http::DecodedBody> readJsonBody(QByteArray body, http::JsonReading reading)
{
    // A body of exactly kLargeJsonBytes is still read here; with None the size does not matter.
    if (reading == http::JsonReading::None || body.size() <= http::kLargeJsonBytes)
        co_return readJsonHere(std::move(body), reading);
    co_return co_await QtConcurrent::run(readJsonHere, std::move(body), reading);
}

std::optional<qint64> httpDateMs(const QByteArray& value)
{
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Curl answers -1 for text it cannot read, so the last second before the epoch also counts as
    // no date.
    const time_t seconds = curl_getdate(text.constData(), nullptr);
    if (seconds == time_t(-1))
        return std::nullopt;
    // Widened before multiplying: 784111777 s becomes 784111777000 ms, beyond 32 bits.
    return qint64(seconds) * 1000;
}

}  // namespace velto
