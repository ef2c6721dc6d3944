/*
 * Fetches an account's data from its provider over HTTP and works out which replay address form
 * the server answers. The asynchronous public methods hand their work to free coroutines, which
 * get the shared State by pointer. Login, list, series and programme table requests go through
 * getWithRetry and differ afterwards in where the reply is parsed and in whether a malformed one
 * becomes an empty result or an exception. Replay probes take another path: each builds a client
 * of its own, is sent once and answers only yes or no. The code here only reads State once it is
 * constructed.
 */
#include "net/xtream/XtreamClient.h"

#include "base/JsonReader.h"
#include "net/Addresses.h"
#include "net/SyncFailure.h"
#include "net/xtream/CatchupProbe.h"

#include <QDebug>
#include <QJsonDocument>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

// Goes out with each request made through State's client; replay probes send kProbeUserAgent
// instead.
const QByteArray kUserAgent = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
const QByteArray kProbeUserAgent = QByteArrayLiteral("TiviMate/5.1.0");

const QString kUnexpectedReply = QStringLiteral("Unexpected response from provider.");
const QString kAuthenticationFailed = QStringLiteral("Authentication failed. Check your username and password.");

}  // namespace

// Held by the client, its copies and each running request coroutine. The member order matters:
// urls is built from host, username and password, so it must be declared after them.
struct XtreamClient::State {
    QString host;
    QString username;
    QString password;
    XtreamUrls urls;
    std::shared_ptr<CancelToken> cancelToken;
    XtreamClientOptions options;
    std::unique_ptr<HttpClient> http;

    State(QString h, QString u, QString p, std::shared_ptr<CancelToken> token, XtreamClientOptions o)
        : host(std::move(h)), username(std::move(u)), password(std::move(p)), urls(host, username, password),
          cancelToken(std::move(token)), options(o)
    {
        // The local options object hides the member of the same name, hence the "this->" below.
        // The body limit set here, 128 << 20 or 134,217,728 bytes, applies to each request of this
        // client and not just to the lists.
        HttpClientOptions http;
        http.connectTimeout = options.connectTimeout;
        http.receiveTimeout = options.receiveTimeout;
        http.bodyLimit = kListBodyLimit;
        http.headers.insert("User-Agent", kUserAgent);
        this->http = std::make_unique<HttpClient>(std::move(http));
    }
};

namespace {

using StatePtr = std::shared_ptr<XtreamClient::State>;

bool isCancelled(const StatePtr& s)
{
    // Without a token an operation can't be cancelled, so it counts as not cancelled.
    return s->cancelToken && s->cancelToken->isCancelled();
}

// The body of a 200 reply after up to `attempts` tries; failures as the provider's.
QCoro::Task<QByteArray> getWithRetry(StatePtr s, QString url, QString label, int attempts = XtreamClient::kDefaultAttempts)
{
    const QUrl address(url, QUrl::TolerantMode);
    std::optional<SyncFailure> failure;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (isCancelled(s))
            throw HttpException::cancelled(address);
        if (attempt > 0) {
            co_await pause(XtreamClient::retryDelay(attempt, s->options.retryBaseDelay), s->cancelToken);
            // Checked again because the cancellation may have come during the pause; without this
            // another request would still be started.
            if (isCancelled(s))
                throw HttpException::cancelled(address);
        }
        HttpRequest request;
        request.path = url;
        // Error statuses have to come back as responses, since the code below chooses between
        // retrying and giving up by the status number.
        request.acceptAllStatuses = true;
        request.responseType = ResponseType::Bytes;
        request.cancelToken = s->cancelToken;
        try {
            HttpResponse response = co_await s->http->fetch(std::move(request));
            if (response.status == 200)
                co_return std::move(response.body);
            failure = providerHttpFailure(response.status, QStringLiteral("Provider returned HTTP %1").arg(response.status));
            qDebug().noquote() << "[Xtream]" << label << "answered HTTP" << response.status << "by"
                               << redactedUrlText(address) << QStringLiteral("(attempt %1 of %2)").arg(attempt + 1).arg(attempts);
            // Only a status of 500 or more is worth another try. A 404 ends the loop after one
            // request, while a steady 503 is asked for three times by default, with pauses of 1 s
            // and 2 s between. Success is 200 alone, so a 204 also ends here as a failure.
            if (response.status < 500)
                break;
        } catch (const HttpException& e) {
            // A cancellation must leave unchanged and at once; mapped like the others it would be
            // retried and reported as a provider failure.
            if (e.type() == HttpException::Type::Cancel)
                throw;
            failure = mapProviderDioException(e);
            qDebug().noquote() << "[Xtream]" << label << "failed:" << e.message()
                               << QStringLiteral("(attempt %1 of %2)").arg(attempt + 1).arg(attempts);
        }
    }
    // Each pass that neither returns nor throws has set the failure, and a later one replaces an
    // earlier one, so the caller sees the last. This needs at least one attempt: with none there
    // would be no value to throw.
    throw *failure;
}

// A reply read as JSON (a large one on a worker); a body that is not JSON reads as its text, an
// empty one as null.
QCoro::Task<QJsonValue> getJson(StatePtr s, QString url, QString label, int attempts = XtreamClient::kDefaultAttempts)
{
    QByteArray body = co_await getWithRetry(s, std::move(url), std::move(label), attempts);
    if (body.trimmed().isEmpty())
        co_return QJsonValue();
    const http::DecodedBody read = co_await readJsonBody(std::move(body), http::JsonReading::Strict);
    // The text of a non-JSON body comes back as a string value, so callers that test for an object
    // or array treat an HTML error page like any other unexpected reply.
    co_return read.error.isEmpty() ? read.json : QJsonValue(QString::fromUtf8(read.body));
}

// A reply that is no array, including one that is not JSON at all, gives an empty list here; only
// a failed request throws. getListInBackground is stricter and throws on invalid JSON.
QCoro::Task<QJsonArray> getList(StatePtr s, QString action)
{
    const QJsonValue reply = co_await getJson(s, s->urls.playerApi(action), action);
    co_return reply.isArray() ? reply.toArray() : QJsonArray();
}

struct ParsedList {
    QJsonArray items;
    std::optional<QString> error;
};

// Runs on a worker thread: exceptions stay there, the result says what went wrong.
ParsedList parseJsonList(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return {QJsonArray(), QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset)};
    // Valid JSON of another shape is no error: a reply of "{}" gives an empty list and no error
    // text.
    return {doc.isArray() ? doc.array() : QJsonArray(), std::nullopt};
}

// The large stream lists are fetched as bytes and decoded off the UI thread, one worker each.
QCoro::Task<QJsonArray> getListInBackground(StatePtr s, QString action)
{
    QByteArray body = co_await getWithRetry(s, s->urls.playerApi(action), action);
    if (body.trimmed().isEmpty())
        co_return QJsonArray();
    // The worker gets the body by move, which spares a copy of what can be tens of megabytes. Its
    // error comes back as a value and is turned into an exception only after the await.
    const ParsedList parsed = co_await QtConcurrent::run(parseJsonList, std::move(body));
    if (parsed.error)
        throw FormatError(QStringLiteral("The provider's %1 reply is not valid JSON: %2").arg(action, *parsed.error));
    co_return parsed.items;
}

QCoro::Task<QJsonObject> runAuthenticate(StatePtr s)
{
    // One attempt only, so a login against a failing server reports at once instead of after the
    // retry pauses.
    const QJsonValue reply = co_await getJson(s, s->urls.playerApi(), QStringLiteral("login"), 1);
    if (!reply.isObject())
        throw SyncFailure(SyncFailure::kProvider, kUnexpectedReply);
    const QJsonObject object = reply.toObject();
    const QJsonValue userInfo = object.value(QLatin1String("user_info"));
    // A reply without account details is passed on as it is; the checks below need "user_info" and
    // refuse an account only on what it says.
    if (!userInfo.isObject())
        co_return object;
    const QJsonValue auth = userInfo.toObject().value(QLatin1String("auth"));
    // The refusal is recognised both as the number 0 and as the text "0".
    if (jsonInteger(auth) == 0 || (auth.isString() && auth.toString() == QLatin1String("0")))
        throw SyncFailure(SyncFailure::kProvider, kAuthenticationFailed);
    const QJsonValue statusValue = userInfo.toObject().value(QLatin1String("status"));
    if (statusValue.isString()) {
        // Lower-casing makes the comparison ignore case: "Banned" fails with "Account is banned on
        // the provider." A status outside these three, or one that is not text, lets the login
        // through.
        const QString status = statusValue.toString().toLower();
        if (status == QLatin1String("disabled") || status == QLatin1String("banned") || status == QLatin1String("expired"))
            throw SyncFailure(SyncFailure::kProvider, QStringLiteral("Account is %1 on the provider.").arg(status));
    }
    co_return object;
}

// Judges one address by the start of its reply. It uses its own client because the time-outs and
// the user agent differ from those of State's client.
QCoro::Task<bool> probe(QString url, Milliseconds timeout)
{
    HttpClientOptions options;
    options.connectTimeout = timeout;
    options.receiveTimeout = timeout;
    options.headers.insert("User-Agent", kProbeUserAgent);
    HttpClient client(std::move(options));
    HttpRequest request;
    request.path = url;
    // Range ends are inclusive, so 1024 bytes are asked for as "bytes=0-1023".
    request.headers.insert("Range", "bytes=0-" + QByteArray::number(XtreamClient::kProbeBytes - 1));
    request.acceptAllStatuses = true;
    request.responseType = ResponseType::Bytes;
    // Servers that ignore the range would send the whole programme: stop after the first bytes.
    request.maxBodyBytes = XtreamClient::kProbeBytes;
    request.identityEncoding = true;
    HttpResponse response;
    try {
        response = co_await client.fetch(std::move(request));
    } catch (const std::exception&) {
        // A failed request counts as "no media", so that the detection can go on to its next
        // address.
        co_return false;
    }
    co_return probeAnswersWithMedia(response.status, response.header("content-type").toLower(), response.body);
}

// The series' reply with its JSON; "{}" when it is not an object.
QCoro::Task<http::DecodedBody> readSeriesInfo(StatePtr s, QString seriesId)
{
    const QString action = QStringLiteral("get_series_info");
    QByteArray body = co_await getWithRetry(s, s->urls.playerApi(action) + QStringLiteral("&series_id=") + seriesId, action);
    http::DecodedBody read = co_await readJsonBody(std::move(body), http::JsonReading::Strict);
    if (!read.error.isEmpty() || !read.json.isObject()) {
        // Bytes and JSON are replaced together, so that runGetSeriesInfoBody and runGetSeriesInfo
        // give the same answer for the same reply.
        read.body = QByteArrayLiteral("{}");
        read.json = QJsonObject();
    }
    co_return read;
}

QCoro::Task<QByteArray> runGetSeriesInfoBody(StatePtr s, QString seriesId)
{
    co_return (co_await readSeriesInfo(std::move(s), std::move(seriesId))).body;
}

QCoro::Task<QJsonObject> runGetSeriesInfo(StatePtr s, QString seriesId)
{
    co_return (co_await readSeriesInfo(std::move(s), std::move(seriesId))).json.toObject();
}

QCoro::Task<QJsonArray> runGetSimpleDataTable(StatePtr s, QString streamId)
{
    const QString action = QStringLiteral("get_simple_data_table");
    const QJsonValue reply = co_await getJson(s, s->urls.playerApi(action) + QStringLiteral("&stream_id=") + encodeUriComponent(streamId), action);
    // toObject() gives an empty object for any other kind of value, so a null or text reply ends
    // up as an empty list without a check of its own.
    const QJsonValue listings = reply.toObject().value(QLatin1String("epg_listings"));
    co_return listings.isArray() ? listings.toArray() : QJsonArray();
}

// Probes one address at a time and stops at the first that answers. With the three targets a plan
// may hold, that is at most six requests, each under the probe time-outs.
QCoro::Task<QString> runDetectCatchupURLMode(StatePtr s, QString streamId, CatchupProbePlan plan)
{
    for (const CatchupProbeTarget& target : plan.targets) {
        // The path form is tried first for each target, so it wins when the server answers both.
        if (co_await probe(s->urls.timeshiftPath(streamId, target.minutes, target.start), s->options.probeTimeout))
            co_return XtreamClient::kXtreamPath;
        if (co_await probe(s->urls.timeshiftScript(streamId, target.minutes, QDateTime::fromSecsSinceEpoch(target.start)),
                           s->options.probeTimeout))
            co_return XtreamClient::kStreamingPhp;
    }
    // The fault counts only now, after the targets found before it went unanswered. Without a
    // fault, an empty or unanswered plan falls back to the path form.
    if (plan.fault)
        throw FormatError(*plan.fault);
    co_return XtreamClient::kXtreamPath;
}

}  // namespace

// The methods below pass m_state by value into the coroutines, whose frames then hold a reference
// of their own. A coroutine that reached State through "this" would break once the caller dropped
// the client.
XtreamClient::XtreamClient(QString host, QString username, QString password, std::shared_ptr<CancelToken> cancelToken,
                           XtreamClientOptions options)
    : m_state(std::make_shared<State>(std::move(host), std::move(username), std::move(password), std::move(cancelToken), options))
{
}

const QString& XtreamClient::host() const { return m_state->host; }
const QString& XtreamClient::username() const { return m_state->username; }
const QString& XtreamClient::password() const { return m_state->password; }
const std::shared_ptr<CancelToken>& XtreamClient::cancelToken() const { return m_state->cancelToken; }

Milliseconds XtreamClient::retryDelay(int attempt, Milliseconds base)
{
    if (attempt <= 0)
        return Milliseconds(0);
    // Doubles with each attempt: a base of 1000 ms gives 1000 for attempt 1, 2000 for attempt 2
    // and 4000 for attempt 3. The shift is done in 64 bits.
    return base * (qint64(1) << (attempt - 1));
}

QCoro::Task<QJsonObject> XtreamClient::authenticate() const
{
    return runAuthenticate(m_state);
}

QCoro::Task<QJsonArray> XtreamClient::getVODCategories() const
{
    return getList(m_state, kVodCategories);
}

QCoro::Task<QJsonArray> XtreamClient::getAllVODStreams() const
{
    return getListInBackground(m_state, kVodStreams);
}

QCoro::Task<QJsonArray> XtreamClient::getSeriesCategories() const
{
    return getList(m_state, kSeriesCategories);
}

QCoro::Task<QJsonArray> XtreamClient::getAllSeries() const
{
    return getListInBackground(m_state, kSeries);
}

QCoro::Task<QJsonArray> XtreamClient::getLiveCategories() const
{
    return getList(m_state, kLiveCategories);
}

QCoro::Task<QJsonArray> XtreamClient::getAllLiveStreams() const
{
    return getListInBackground(m_state, kLiveStreams);
}

QCoro::Task<QByteArray> XtreamClient::getListBody(QString action) const
{
    // Nothing is parsed here, so an empty or non-JSON body of a 200 reply reaches the caller, who
    // has to check it.
    return getWithRetry(m_state, m_state->urls.playerApi(action), action);
}

QCoro::Task<QJsonObject> XtreamClient::getSeriesInfo(QString seriesId) const
{
    return runGetSeriesInfo(m_state, std::move(seriesId));
}

QCoro::Task<QByteArray> XtreamClient::getSeriesInfoBody(QString seriesId) const
{
    return runGetSeriesInfoBody(m_state, std::move(seriesId));
}

QCoro::Task<QJsonArray> XtreamClient::getSimpleDataTable(QString streamId) const
{
    return runGetSimpleDataTable(m_state, std::move(streamId));
}

QString XtreamClient::seriesStreamURL(const QString& episodeId, const QString& extension) const
{
    return m_state->urls.seriesStream(episodeId, extension);
}

QString XtreamClient::timeshiftURL(const QString& streamId, qint64 durationMinutes, qint64 startSeconds) const
{
    return m_state->urls.timeshiftPath(streamId, durationMinutes, startSeconds);
}

QString XtreamClient::streamingTimeshiftURL(const QString& streamId, qint64 durationMinutes, const QDateTime& start) const
{
    return m_state->urls.timeshiftScript(streamId, durationMinutes, start);
}

QCoro::Task<QString> XtreamClient::detectCatchupURLMode(QString streamId, CatchupProbePlan plan) const
{
    return runDetectCatchupURLMode(m_state, std::move(streamId), std::move(plan));
}

QCoro::Task<bool> XtreamClient::probeCatchupURL(QString url) const
{
    return probe(std::move(url), m_state->options.probeTimeout);
}

}  // namespace velto
