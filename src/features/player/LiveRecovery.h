// Keeps a live stream of the full-screen player going. Provider streams freeze, stall in
// buffering or drop; instead of an error the stream is restarted: the engine is stopped and the
// same address opened again. Three watchers feed it: engine errors (the end of a live item is
// one), buffering that lasts too long, and a position that stops moving while the engine plays.
//
// After an engine error the restart waits 1, 2, 4, then 8 s, growing while restarts keep
// failing and going on every 8 s without limit; the count starts again once the stream plays
// (its position moves while the engine plays and does not buffer). From the fourth failed
// restart `streamUnavailable` is set, until the stream plays again. Nothing restarts while the
// user has paused the stream, while the screen holds it (the zapping player switching channels:
// the switch may end on this stream again), or once the screen is leaving or has released its
// engine; a failure that came during a pause or a hold is taken up again once both are over.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <optional>

namespace velto {

struct LiveRecoveryTimings {
    using milliseconds = std::chrono::milliseconds;
    // Pauses before the restart after 0, 1, 2 and 3 or more restarts without playback.
    std::array<milliseconds, 4> backoff{milliseconds(1000), milliseconds(2000), milliseconds(4000), milliseconds(8000)};
    milliseconds bufferingTimeout{20000};
    milliseconds watchdogInterval{8000};
    // A position that has not moved for this long while playing counts as frozen.
    milliseconds stallThreshold{20000};
};

// What the full-screen player recovers with; tests shorten it.
extern const Provider<LiveRecoveryTimings> liveRecoveryTimingsProvider;

class LiveRecovery : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool streamUnavailable READ streamUnavailable NOTIFY streamUnavailableChanged)

public:
    using milliseconds = std::chrono::milliseconds;

    using Timings = LiveRecoveryTimings;

    // From this many failed restarts on, the stream counts as unavailable.
    static constexpr int kUnavailableAfterFailedRestarts = 4;

    // Watches `player`, which plays `url` opened with `options` (live). The watchdog runs from now.
    LiveRecovery(UnifiedPlayer& player, QString url, OpenOptions options, Timings timings = Timings(), QObject* parent = nullptr);
    ~LiveRecovery() override;

    // A fresh start of the stream (the screen opens it): timers cancelled, counts and flags reset.
    void reset();
    // The user paused (timers cancelled, nothing restarts) or resumed the stream.
    void setUserPaused(bool paused);
    // Held (timers cancelled, nothing restarts, a restart on the way gives up) or let go again;
    // unlike leaving, a hold ends.
    void setHeld(bool held);
    // The screen is leaving, or has released the engine: nothing is scheduled or restarted again.
    void setExiting();
    void setPlayerDisposed();
    void cancelLiveRecoveryTimers();

    bool streamUnavailable() const { return m_streamUnavailable; }
    int attempts() const { return m_liveRecoveryAttempts; }
    bool isRestarting() const { return m_liveRestarting; }
    bool isUserPaused() const { return m_liveUserPaused; }
    bool isHeld() const { return m_held; }
    const QString& url() const { return m_url; }

signals:
    // A restart is due after `delay` (replacing any pending one).
    void recoveryScheduled(const QString& reason, std::chrono::milliseconds delay);
    // The engine is being stopped and the address opened again; `attempt` counts from 1.
    void restartStarted(const QString& reason, int attempt);
    void streamUnavailableChanged();

private:
    bool recoveryAllowed() const;
    // A pause or hold begins: the pending restart is kept for later.
    void holdPending();
    // Neither paused nor held: what came meanwhile is taken up.
    void resumeAfterHold();
    // Held back by the user or the screen, for now: a reason that comes is kept for later.
    bool heldForNow() const;
    void scheduleLivePlaybackRecovery(const QString& reason, std::optional<milliseconds> delay = std::nullopt);
    void scheduleLiveBufferingRecovery();
    QCoro::Task<> restartLivePlayback(QString reason);
    milliseconds liveRecoveryDelay() const;
    void setStreamUnavailable(bool unavailable);

    void onPosition(UnifiedPlayer::Duration position);
    void onBuffering(bool buffering);
    void onError(const QString& error);
    void onWatchdog();
    void onPlaysAgain();

    QPointer<UnifiedPlayer> m_player;
    QString m_url;
    OpenOptions m_options;
    Timings m_timings;

    QTimer m_liveRecoveryTimer;
    QTimer m_liveBufferingTimer;
    QTimer m_watchdog;
    QString m_pendingReason;
    // A failure that a pause kept from being restarted; taken up on resume.
    std::optional<QString> m_heldReason;

    int m_liveRecoveryAttempts = 0;
    bool m_liveRestarting = false;
    bool m_liveUserPaused = false;
    bool m_held = false;
    bool m_isExiting = false;
    bool m_isPlayerDisposed = false;
    bool m_streamUnavailable = false;
    UnifiedPlayer::Duration m_lastLivePosition{0};
    std::optional<std::chrono::steady_clock::time_point> m_lastLiveProgressAt;
};

}  // namespace velto
