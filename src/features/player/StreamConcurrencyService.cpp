#include "features/player/StreamConcurrencyService.h"

#include "base/JsonReader.h"
#include "base/OrderedJson.h"
#include "base/SignalWait.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QJsonObject>

#include <qcoro/qcorosignal.h>

namespace velto {

namespace {

// A reply body of the registry: empty, or a JSON object (read as the client reads JSON).
QCoro::Task<QJsonObject> replyObject(QByteArray body)
{
    if (body.trimmed().isEmpty())
        co_return QJsonObject();
    const http::DecodedBody read = co_await readJsonBody(std::move(body), http::JsonReading::Strict);
    if (!read.error.isEmpty() || !read.json.isObject())
        throw FormatError(QStringLiteral("The stream registry's reply is not a JSON object"));
    co_return read.json.toObject();
}

// A member that is text or absent (null counts as absent).
std::optional<QString> optionalText(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw FormatError(QStringLiteral("The stream registry's \"%1\" is not a text").arg(QLatin1String(key)));
    return value.toString();
}

HttpRequest registryRequest(const char* method, const char* path, const OrderedJsonObject& body)
{
    HttpRequest request;
    request.method = method;
    request.path = QString::fromLatin1(path);
    request.body = body.toJson();
    request.headers.insert("Content-Type", "application/json");
    // Read here: the registry's bodies have rules of their own (empty, or an object).
    request.responseType = ResponseType::Bytes;
    return request;
}

OrderedJsonObject deviceBody(const QString& deviceId)
{
    OrderedJsonObject body;
    body.insert(QStringLiteral("device_id"), QJsonValue(deviceId));
    return body;
}

QCoro::Task<> sendHeartbeat(std::shared_ptr<HttpClient> client, QString deviceId)
{
    try {
        co_await client->fetch(registryRequest("POST", api::kStreamHeartbeat, deviceBody(deviceId)));
    } catch (const std::exception&) {
        // A missed heartbeat changes nothing; the next tick sends another.
    }
}

}  // namespace

QString streamBlockedMessage(const AppLocalizations& l10n, const StreamStartResult& refusal)
{
    const auto& device = refusal.activeDeviceName;
    const auto& profile = refusal.activeProfileName;
    if (refusal.noSourceFree)
        return l10n.playerNoSourceFree();
    if (profile && device && !device->isEmpty())
        return l10n.playerSourceInUseOnDevice(*profile, *device);
    if (!profile)
        return l10n.playerContentPlayingElsewhere();
    return l10n.playerSourceInUseElsewhere(*profile);
}

const StreamStartResult& StreamStartResult::defaultResult()
{
    static const StreamStartResult result;
    return result;
}

StreamConcurrencyService::StreamConcurrencyService(std::shared_ptr<HttpClient> client, std::shared_ptr<TokenStorage> storage,
                                                   PlaybackTimings timings)
    : m_client(std::move(client)), m_storage(std::move(storage)), m_timings(timings)
{
    m_heartbeatTimer.setInterval(m_timings.heartbeat);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, [this] {
        // Ticks do not wait for each other; a tick after the stop began sends nothing.
        if (m_deviceId)
            sendHeartbeat(m_client, *m_deviceId);
    });
}

StreamConcurrencyService::~StreamConcurrencyService()
{
    dispose();
}

StreamConcurrencyService::Token StreamConcurrencyService::issueToken()
{
    m_currentToken = ++m_lastToken;
    return m_currentToken;
}

void StreamConcurrencyService::startHeartbeat()
{
    // The first tick comes one period after the start, not at once.
    m_heartbeatTimer.start();
}

QCoro::Task<StreamStartResult> StreamConcurrencyService::startStream(Token token, std::optional<QString> channelId, QString deviceName,
                                                                   QString profileId, std::optional<QString> sourceId)
{
    QPointer<StreamConcurrencyService> self(this);
    const auto client = m_client;
    const auto storage = m_storage;
    if (m_pendingStops > 0) {
        // The stop of the page before must reach the backend first; it may not take long.
        co_await waitForSignal(this, &StreamConcurrencyService::stopsSettled, m_timings.stopWait);
        if (!self)
            co_return StreamStartResult::defaultResult();
    }
    const QString deviceId = co_await storage->getOrCreateDeviceId();
    // The page that asked went before its start was sent: nothing to register.
    if (!self || token != m_currentToken)
        co_return StreamStartResult::defaultResult();

    OrderedJsonObject body = deviceBody(deviceId);
    body.insert(QStringLiteral("profile_id"), QJsonValue(profileId));
    body.insert(QStringLiteral("device_name"), QJsonValue(deviceName));
    if (channelId)
        body.insert(QStringLiteral("channel_id"), QJsonValue(*channelId));
    if (sourceId)
        body.insert(QStringLiteral("source_id"), QJsonValue(*sourceId));
    m_postedToken = token;

    HttpResponse reply;
    std::optional<QByteArray> refused;
    try {
        reply = co_await client->fetch(registryRequest("POST", api::kStreamStart, body));
    } catch (const HttpException& e) {
        if (e.hasResponse() && e.status() == 409) {
            refused = e.response()->body;
        } else {
            // The registry never blocks playback: it goes on unregistered.
            qDebug().noquote() << "[STREAM] registration failed, playing unregistered:" << e.message();
            co_return StreamStartResult::defaultResult();
        }
    }
    if (refused) {
        const QJsonObject refusal = co_await replyObject(std::move(*refused));
        StreamStartResult result;
        result.allowed = false;
        result.noSourceFree = refusal.value(QStringLiteral("no_source_free")) == QJsonValue(true);
        result.activeProfileName = optionalText(refusal, "active_profile_name");
        result.activeDeviceName = optionalText(refusal, "active_device_name");
        qDebug().noquote() << "[STREAM] the registry refused the playback";
        co_return result;
    }

    if (self && token == m_currentToken) {
        m_deviceId = deviceId;
        startHeartbeat();
    } else if (self && m_postedToken == token) {
        // The page went while its start was on the way, and no later start followed it: the
        // backend holds a registration that nobody plays.
        sendStop(deviceId);
    }

    const QJsonObject object = co_await replyObject(std::move(reply.body));
    if (object.value(QStringLiteral("switched")) != QJsonValue(true))
        co_return StreamStartResult::defaultResult();
    StreamStartResult result;
    result.switched = true;
    const QJsonValue alternative = object.value(QStringLiteral("alternative"));
    if (!alternative.isUndefined() && !alternative.isNull()) {
        if (!alternative.isObject())
            throw FormatError(QStringLiteral("The stream registry's \"alternative\" is not an object"));
        const QJsonObject a = alternative.toObject();
        result.streamUrl = optionalText(a, "stream_url");
        result.channelId = optionalText(a, "channel_id");
        result.sourceId = optionalText(a, "source_id");
    }
    co_return result;
}

QCoro::Task<> StreamConcurrencyService::stopStream(Token token)
{
    if (token == 0 || token != m_currentToken)
        co_return;  // a later page took over: its registration is not ours to end
    m_currentToken = 0;
    m_heartbeatTimer.stop();
    if (!m_deviceId)
        co_return;  // nothing registered (a start still on the way ends itself when it is answered)
    const QString deviceId = *m_deviceId;
    m_deviceId.reset();  // before the request: a tick meanwhile sends nothing
    co_await sendStop(deviceId);
}

QCoro::Task<> StreamConcurrencyService::sendStop(QString deviceId)
{
    QPointer<StreamConcurrencyService> self(this);
    const auto client = m_client;
    ++m_pendingStops;
    try {
        co_await client->fetch(registryRequest("DELETE", api::kStreamStop, deviceBody(deviceId)));
    } catch (const std::exception&) {
        // Ignored: the registration is gone locally either way.
    }
    if (self)
        stopSettled();
}

void StreamConcurrencyService::stopSettled()
{
    if (m_pendingStops > 0 && --m_pendingStops == 0)
        emit stopsSettled();
}

void StreamConcurrencyService::dispose()
{
    m_currentToken = 0;
    m_heartbeatTimer.stop();
    if (!m_deviceId)
        return;
    const QString deviceId = *m_deviceId;
    m_deviceId.reset();
    sendStop(deviceId);
}

const Provider<std::shared_ptr<StreamConcurrencyService>> streamConcurrencyProvider(
    QStringLiteral("streamConcurrencyProvider"), [](Ref ref) {
        auto service = std::make_shared<StreamConcurrencyService>(ref.watch(dioProvider), ref.watch(tokenStorageProvider),
                                                                  ref.watch(playbackTimingsProvider));
        ref.onDispose([weak = std::weak_ptr<StreamConcurrencyService>(service)] {
            if (auto s = weak.lock())
                s->dispose();
        });
        return service;
    });

}  // namespace velto
