// The client of the backend's stream registry, which limits how many streams an account plays at
// once and which source each one occupies. A player registers before it opens a stream
// (startStream), a heartbeat keeps the registration alive while it plays, and stopStream ends it.
// The registry may refuse (409, with who holds the stream) or move the playback to another
// source of the same content. The service holds at most one registration.
//
// Registrations never race between pages: every start takes a token first (issueToken), and
// stopStream(token) ends the registration only while that token is still the current one, so a
// page that closes late never ends the next page's stream. A start waits for a stop that is
// still in flight (at most PlaybackTimings::stopWait), so the backend sees them in order.
#pragma once

#include "features/player/PlaybackTimings.h"
#include "l10n/Localization.h"
#include "net/HttpClient.h"
#include "state/Container.h"
#include "storage/TokenStorage.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <optional>

namespace velto {

struct StreamStartResult {
    bool allowed = true;
    // The registry moved the playback to another source.
    bool switched = false;
    // Refused because every source is in use.
    bool noSourceFree = false;
    // The alternative (only when switched).
    std::optional<QString> streamUrl;
    std::optional<QString> channelId;
    std::optional<QString> sourceId;
    // Who holds the stream (only when refused).
    std::optional<QString> activeProfileName;
    std::optional<QString> activeDeviceName;

    // Allowed, not switched, nothing else.
    static const StreamStartResult& defaultResult();
    bool operator==(const StreamStartResult&) const = default;
};

// What the user reads when the registry refused: every source busy; the profile and device that
// hold the stream; another device. The players show it in their refusal dialog or snack bar.
QString streamBlockedMessage(const AppLocalizations& l10n, const StreamStartResult& refusal);

class StreamConcurrencyService : public QObject {
    Q_OBJECT

public:
    using Token = quint64;

    StreamConcurrencyService(std::shared_ptr<HttpClient> client, std::shared_ptr<TokenStorage> storage, PlaybackTimings timings);
    ~StreamConcurrencyService() override;

    // A new token, which becomes the current one: an earlier token's stop no longer ends anything.
    Token issueToken();
    Token currentToken() const { return m_currentToken; }

    // Registers a playback; see the header comment. A refusal (409) is a result; a registry that
    // cannot be reached or fails otherwise gives the default result (playback goes on
    // unregistered). A reply body that is neither empty nor a JSON object, or members of the
    // wrong type, fail with FormatError; so does a failure to read the device id.
    QCoro::Task<StreamStartResult> startStream(Token token, std::optional<QString> channelId, QString deviceName, QString profileId,
                                               std::optional<QString> sourceId = std::nullopt);
    // Ends the registration of that token (nothing when another token is current). Completes once
    // the backend answered or the request failed; never fails.
    QCoro::Task<> stopStream(Token token);
    // Ends the current registration without waiting for the backend.
    void dispose();

    bool isRegistered() const { return m_deviceId.has_value(); }
    bool heartbeatRunning() const { return m_heartbeatTimer.isActive(); }
    int pendingStops() const { return m_pendingStops; }

signals:
    // The last stop in flight has completed.
    void stopsSettled();

private:
    void startHeartbeat();
    // Sends the end of a registration, counted among the stops in flight.
    QCoro::Task<> sendStop(QString deviceId);
    void stopSettled();

    std::shared_ptr<HttpClient> m_client;
    // Where the device id is kept.
    std::shared_ptr<TokenStorage> m_storage;
    PlaybackTimings m_timings;
    QTimer m_heartbeatTimer;
    // The device id of the registration; none while nothing is registered.
    std::optional<QString> m_deviceId;
    Token m_lastToken = 0;
    Token m_currentToken = 0;  // 0: no page wants a registration
    Token m_postedToken = 0;   // the token of the last start sent
    int m_pendingStops = 0;
};

// The one service, over the shared backend client; disposed with it.
extern const Provider<std::shared_ptr<StreamConcurrencyService>> streamConcurrencyProvider;

}  // namespace velto
