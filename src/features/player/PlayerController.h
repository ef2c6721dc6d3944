// The full-screen player behind "/player": one on-demand item (a film, an episode, a recorded
// programme) or a bare live stream. It owns the page's engine and composes the parts that each
// keep one concern: the registration with the backend's stream registry (StreamRegistration), the
// progress reports and resume (PlaybackProgress), the next-item countdown (NextEpisodeCountdown),
// the media badges (MediaBadges) and the preferred languages (PreferredTracks). Itself it runs the
// start (profile, registration, buffer preset, open), tells a stream that will not start, steps
// the buffers down, keeps replays and live recovery going, ends or moves on at the end of the item,
// and cleans up when it closes.
//
// The page closes when its route leaves the router's stack (or the page goes): from then on no
// step of the start opens anything. A downloaded file (a local path or file address) plays
// without registration and progress reports when the profile cannot be read.
#pragma once

#include "features/player/controls/PlayerControlsHost.h"
#include "features/player/engine/UnifiedPlayer.h"
#include "features/player/LiveRecovery.h"
#include "features/player/MediaBadges.h"
#include "features/player/NextEpisodeCountdown.h"
#include "features/player/PlaybackProgress.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerConfig.h"
#include "features/player/PreferredTracks.h"
#include "features/player/StreamRegistration.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velto {

// Also the host of the controls overlay: isClosed, isLive, hasNextEpisode, the effective position
// and length, seekToPosition, togglePlayback, exit, navigateToNextEpisode and cancelAutoPlay
// implement PlayerControlsHost.
class PlayerController : public QObject, public QQmlParserStatus, public PlayerControlsHost {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus velto::PlayerControlsHost)
    QML_ELEMENT
    Q_PROPERTY(velto::RouteEntry* route READ route WRITE setRoute NOTIFY routeChanged)
    Q_PROPERTY(velto::UnifiedPlayer* player READ player NOTIFY playerChanged)
    Q_PROPERTY(QString title READ title NOTIFY routeChanged)
    Q_PROPERTY(bool live READ isLive NOTIFY routeChanged)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY routeChanged)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ isBuffering NOTIFY playbackChanged)
    Q_PROPERTY(bool streamOpened READ streamOpened NOTIFY playbackChanged)
    // The effective position and length in milliseconds (0 while the length is unknown),
    // told on every tick.
    Q_PROPERTY(qint64 position READ positionMs NOTIFY progressChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY progressChanged)
    Q_PROPERTY(QStringList mediaInfo READ mediaInfo NOTIFY mediaInfoChanged)
    Q_PROPERTY(bool autoPlayCountdownActive READ autoPlayCountdownActive NOTIFY autoPlayChanged)
    Q_PROPERTY(int autoPlayCountdown READ autoPlayCountdown NOTIFY autoPlayChanged)
    Q_PROPERTY(bool nextEpisodePopupVisible READ isNextEpisodePopupVisible NOTIFY autoPlayChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)
    // A replay of a past programme: its seek bar previews while dragged and seeks on release.
    Q_PROPERTY(bool replay READ isXtreamReplay NOTIFY playbackChanged)
    // A live stream that keeps failing while it is being restarted.
    Q_PROPERTY(bool streamUnavailable READ streamUnavailable NOTIFY liveRecoveryChanged)

public:
    using Duration = UnifiedPlayer::Duration;

    explicit PlayerController(QObject* parent = nullptr);
    ~PlayerController() override;

    RouteEntry* route() const { return m_route; }
    void setRoute(RouteEntry* route);
    UnifiedPlayer* player() const { return m_player.get(); }
    QString title() const { return m_arguments.title; }
    bool isLive() const { return m_arguments.isLive; }
    bool hasNextEpisode() const { return m_arguments.nextEpisode != nullptr; }
    bool isPlaying() const { return m_isPlaying; }
    bool isBuffering() const { return m_isBuffering; }
    bool streamOpened() const { return m_streamOpened; }
    qint64 positionMs() const;
    qint64 durationMs() const;
    QStringList mediaInfo() const { return m_badges ? m_badges->badges() : QStringList(); }
    bool autoPlayCountdownActive() const { return m_countdown.isActive(); }
    int autoPlayCountdown() const { return m_countdown.remaining(); }
    // The countdown runs, was not cancelled, and there is a next item.
    bool isNextEpisodePopupVisible() const override { return m_countdown.isPopupVisible(); }
    bool isClosed() const { return m_closed; }

    // The length as the page counts it: the engine's, or the caller's announced length (the
    // smaller of the two once the engine knows one). Zero while unknown.
    Duration effectiveDuration() const;
    // The engine's position, capped at the effective length when that is known.
    Duration effectivePosition() const;
    // The alternative source's URL when the registry switched the stream, else the route's.
    QString activeStreamUrl() const { return m_registration ? m_registration->activeStreamUrl() : m_arguments.streamUrl; }
    QualityLevel qualityLevel() const { return m_qualityLevel; }
    StreamConcurrencyService::Token streamToken() const { return m_registration ? m_registration->token() : 0; }

    // Leaves the page: progress (completed at 90 % or more of an on-demand item), the end of the
    // registration, the engine stopped, then the route popped.
    Q_INVOKABLE void exit();
    // Pauses or resumes; a pause of an on-demand item reports the position.
    Q_INVOKABLE void togglePlayback();
    // Stops the next-item countdown for the rest of the page (the switch at the very end stays).
    Q_INVOKABLE void cancelAutoPlay();
    // Moves on to the next item: reports this one, stops the engine and replaces the page.
    Q_INVOKABLE void navigateToNextEpisode(bool markCurrentEpisodeCompleted = false);
    // Pops the page (after the refusal dialog).
    Q_INVOKABLE void leave();

    // Seeks to the target, capped to 0 and the effective length: the engine seeks, or a replay
    // is opened anew from the target.
    QCoro::Task<> seekToPosition(Duration target);
    bool isXtreamReplay() const;
    bool streamUnavailable() const { return m_liveRecovery && m_liveRecovery->streamUnavailable(); }
    // The programme time at which the replay address now playing starts.
    Duration replayOffset() const { return m_replayOffset; }
    LiveRecovery* liveRecovery() const { return m_liveRecovery.get(); }

    // An absolute path, a Windows drive or network path, or a "file:" address.
    static bool isLocalFileAddress(const QString& address);
    // The file of a completed download: the only local address the engine is let open (a
    // provider's address may name a local file too).
    bool isDownloadedFile(const QString& address) const;

    void classBegin() override {}
    void componentComplete() override;

signals:
    void routeChanged();
    void playerChanged();
    void playbackChanged();
    void progressChanged();
    void mediaInfoChanged();
    void autoPlayChanged();
    void closedChanged();
    void liveRecoveryChanged();
    // The registry refused the playback: the page shows the message and then calls leave().
    void streamBlocked(const QString& message);

private:
    void start();
    void readArguments();
    void subscribe();
    void close();
    bool routeInStack() const;
    void popRoute();
    void disconnectAll(QList<QMetaObject::Connection>& connections);

    QCoro::Task<> checkConcurrencyAndPlay();
    QCoro::Task<> initPlayer();
    QCoro::Task<> exitAsync();
    QCoro::Task<> exitWithCompletedProgress();
    // The end of both ways out, once the progress is reported: the registration, the engine, the route.
    QCoro::Task<> leaveAfterReport();
    QCoro::Task<> togglePlaybackAsync();
    QCoro::Task<> navigateToNextEpisodeAsync(bool markCurrentEpisodeCompleted);
    QCoro::Task<> stopEngine();
    void startLiveRecovery();

    void onPosition(Duration position);
    void onDuration(Duration duration);
    void onPlaying(bool playing);
    void onBuffering(bool buffering);
    void onError(const QString& error);
    void onQualityDowngrade(QualityLevel level);
    void showStartFailure();
    void startProgressTracking();
    void tick();
    void checkPlaybackCompletion();
    void onApplicationState(Qt::ApplicationState state);

    QPointer<Container> m_container;
    QPointer<RouteEntry> m_route;
    std::shared_ptr<Router> m_router;
    PlaybackTimings m_timings;
    bool m_started = false;
    bool m_closed = false;
    bool m_registeredActive = false;
    PlayerArguments m_arguments;

    // Engine and presets.
    std::unique_ptr<UnifiedPlayer> m_player;
    std::unique_ptr<AdaptiveBufferMonitor> m_bufferMonitor;
    std::unique_ptr<AdaptiveVideoMonitor> m_videoMonitor;
    DeviceType m_deviceType = DeviceType::mobile;
    QualityLevel m_qualityLevel = QualityLevel::high;
    bool m_streamOpened = false;

    // What the engine last reported.
    bool m_isPlaying = false;
    bool m_isBuffering = false;
    Duration m_position{0};
    Duration m_duration{0};

    // The parts, made when the page starts (the badges and track preferences with the engine);
    // they go before the engine.
    std::unique_ptr<StreamRegistration> m_registration;
    std::unique_ptr<PlaybackProgress> m_progress;
    NextEpisodeCountdown m_countdown;
    std::unique_ptr<MediaBadges> m_badges;
    std::unique_ptr<PreferredTracks> m_preferredTracks;

    QList<QMetaObject::Connection> m_subscriptions;
    QList<QMetaObject::Connection> m_lifecycle;

    // The page's tick (resume, the countdown, the end of the item) and how it ends.
    QTimer m_tickTimer;
    bool m_isNavigatingToNext = false;
    bool m_isExiting = false;
    bool m_isPlayerDisposed = false;

    // The start-failure notice.
    bool m_playbackErrorShown = false;
    QTimer m_playbackErrorTimer;

    // Replays and live recovery (made when the stream opens; goes before the engine).
    Duration m_replayOffset{0};
    std::unique_ptr<LiveRecovery> m_liveRecovery;
};

}  // namespace velto
