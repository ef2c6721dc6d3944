#include "features/player/PlayerController.h"

#include "features/catalogue/EpisodesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/player/engine/PlayerFactory.h"
#include "features/player/PlayerMediaInfo.h"
#include "features/player/replay/XtreamReplay.h"
#include "features/profiles/ProfileProviders.h"
#include "nav/ArgumentMap.h"
#include "nav/Routes.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRegularExpression>

#include <qcoro/qcorotimer.h>

namespace velto {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr qint64 kMinimumReportSeconds = 30;
constexpr qint64 kCountdownSeconds = 10;
constexpr qint64 kCountdownMinimumSeconds = 30;
constexpr auto kEndTolerance = std::chrono::microseconds(1'000'000);

qint64 wholeSeconds(std::chrono::microseconds d)
{
    return duration_cast<seconds>(d).count();
}

// At least 90 % of the length, in whole seconds.
bool nearlyWatched(qint64 positionSeconds, qint64 durationSeconds)
{
    return durationSeconds >= 1 && positionSeconds * 10 >= durationSeconds * 9;
}

}  // namespace

struct PlayerController::Report {
    QString channelId;
    qint64 progress;
    qint64 duration;
    ProgressEpisode episode;
};

PlayerController::PlayerController(QObject* parent) : QObject(parent)
{
    m_mediaInfoTimer.setSingleShot(true);
    connect(&m_mediaInfoTimer, &QTimer::timeout, this, &PlayerController::refreshMediaInfo);
    m_playbackErrorTimer.setSingleShot(true);
    connect(&m_playbackErrorTimer, &QTimer::timeout, this, &PlayerController::showStartFailure);
    connect(&m_progressTimer, &QTimer::timeout, this, &PlayerController::tick);
    connect(&m_progressSaveTimer, &QTimer::timeout, this, [this] {
        if (m_isPlaying)
            saveProgress();
    });
    connect(&m_autoPlayTimer, &QTimer::timeout, this, &PlayerController::onAutoPlayStep);
}

PlayerController::~PlayerController()
{
    close();
}

void PlayerController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
    start();
}

void PlayerController::componentComplete()
{
    m_container = Container::of(this);
    start();
}

// --- opening ---

void PlayerController::readArguments()
{
    m_arguments = PlayerArguments::ofRoute(*m_route);
    emit routeChanged();
}

void PlayerController::start()
{
    if (m_started || m_closed || !m_container || !m_route)
        return;
    m_started = true;
    readArguments();
    m_router = m_container->read(routerProvider);
    m_timings = m_container->read(playbackTimingsProvider);

    m_lifecycle.append(connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PlayerController::onApplicationState));
    m_lifecycle.append(connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { onApplicationState(Qt::ApplicationSuspended); }));
    AppLifecycleTracker::instance().setPlayerActive(true);
    m_registeredActive = true;

    // The page is done with as soon as its route leaves the stack, whatever its view still shows.
    connect(m_router.get(), &Router::locationChanged, this, [this] {
        if (!routeInStack())
            close();
    });
    connect(m_route, &QObject::destroyed, this, [this] { close(); });

    // Every start takes its token at once: a page that closes after this one opened no longer
    // ends this one's stream.
    m_streams = m_container->read(streamConcurrencyProvider);
    m_streamToken = m_streams->issueToken();

    try {
        m_player = m_container->read(playerFactoryProvider).create();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] the media engine cannot start:" << e.what();
        ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(QString::fromUtf8(e.what())));
        leave();
        return;
    }
    const auto downgrade = [this](QualityLevel level) { onQualityDowngrade(level); };
    m_bufferMonitor = std::make_unique<AdaptiveBufferMonitor>(downgrade);
    m_videoMonitor = std::make_unique<AdaptiveVideoMonitor>(downgrade);
    emit playerChanged();

    subscribe();
    loadNextEpisodeTriggerPercent();
    checkConcurrencyAndPlay();
    startProgressTracking();
}

void PlayerController::subscribe()
{
    UnifiedPlayer* p = m_player.get();
    m_subscriptions = {
        connect(p, &UnifiedPlayer::positionStream, this, &PlayerController::onPosition),
        connect(p, &UnifiedPlayer::durationStream, this, &PlayerController::onDuration),
        connect(p, &UnifiedPlayer::playingStream, this, &PlayerController::onPlaying),
        connect(p, &UnifiedPlayer::bufferingStream, this, &PlayerController::onBuffering),
        connect(p, &UnifiedPlayer::tracksStream, this, &PlayerController::onTracks),
        connect(p, &UnifiedPlayer::errorStream, this, &PlayerController::onError),
    };
    m_mediaInfoSubscriptions = {
        connect(p, &UnifiedPlayer::activeTrackStream, this,
                [this](const UnifiedActiveTrack& track) {
                    m_activeVideoTrack = track.video();
                    m_activeAudioTrack = track.audio();
                    m_activeSubtitleTrack = track.subtitle();
                    debouncedMediaInfo();
                }),
        connect(p, &UnifiedPlayer::audioParamsStream, this,
                [this](const UnifiedAudioParams& params) {
                    m_audioParams = params;
                    debouncedMediaInfo();
                }),
        connect(p, &UnifiedPlayer::widthStream, this,
                [this](std::optional<int> width) {
                    m_videoWidth = width;
                    debouncedMediaInfo();
                }),
        connect(p, &UnifiedPlayer::heightStream, this,
                [this](std::optional<int> height) {
                    m_videoHeight = height;
                    debouncedMediaInfo();
                }),
    };
}

QCoro::Task<> PlayerController::checkConcurrencyAndPlay()
{
    QPointer<PlayerController> self(this);
    QPointer<Container> container(m_container);
    const auto streams = m_streams;

    std::optional<Profile> profile;
    QString profileError;
    try {
        profile = co_await container->future(currentProfileProvider);
    } catch (const std::exception& e) {
        profileError = errorMessage(std::current_exception());
    }
    if (!self || m_closed)
        co_return;
    if (!profile) {
        if (isLocalFileAddress(m_arguments.streamUrl)) {
            // A download plays without the backend: no registration, no reports.
            qDebug().noquote() << "[Player] no profile (" << profileError << "): playing the downloaded file offline";
            m_reportsProgress = false;
            co_await initPlayer();
            co_return;
        }
        qDebug().noquote() << "[Player] no profile, nothing opened:" << profileError;
        ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(profileError));
        leave();
        co_return;
    }

    const QString deviceName = co_await getDeviceName();
    if (!self || m_closed)
        co_return;

    StreamStartResult result = StreamStartResult::defaultResult();
    try {
        result = co_await streams->startStream(m_streamToken, m_arguments.channelId, deviceName, profile->id());
    } catch (const std::exception& e) {
        // A registry whose answer cannot be read does not stop the user.
        qDebug().noquote() << "[Player] stream registration failed, playing unregistered:" << e.what();
    }
    if (!self || m_closed)
        co_return;

    if (!result.allowed) {
        const AppLocalizations l10n(pageLanguage(systemLanguages()));
        emit streamBlocked(streamBlockedMessage(l10n, result.activeDeviceName, result.activeProfileName, result.noSourceFree));
        co_return;
    }
    if (result.switched) {
        const std::optional<QString> url = co_await resolveAlternativeStreamUrl(result.channelId, result.streamUrl);
        if (!self || m_closed)
            co_return;
        if (url && !url->isEmpty())
            m_alternativeStreamUrl = *url;
        else
            qDebug() << "[Player] Auto-source-switch: no playable alternative stream resolved";
    }
    co_await initPlayer();
}

QCoro::Task<std::optional<QString>> PlayerController::resolveAlternativeStreamUrl(std::optional<QString> channelId,
                                                                                   std::optional<QString> streamUrl)
{
    if (streamUrl && !streamUrl->isEmpty())
        co_return streamUrl;
    if (!m_arguments.episodeId || !m_arguments.episodeSeason || !m_arguments.episodeNumber || !channelId || !m_container)
        co_return streamUrl;
    const qint64 season = *m_arguments.episodeSeason;
    const qint64 number = *m_arguments.episodeNumber;
    QPointer<Container> container(m_container);
    try {
        const EpisodeSeasonList seasons = co_await container->future(episodesProvider(*channelId));
        for (const EpisodeSeason& s : seasons) {
            if (s.seasonNumber() != season)
                continue;
            for (const EpisodeDetail& e : s.episodes())
                if (e.episodeNum() == number && !e.streamUrl().isEmpty())
                    co_return e.streamUrl();
        }
        qDebug().noquote() << QStringLiteral("[Player] Auto-source-switch: no matching alternative episode for channel %1 S%2 E%3")
                                  .arg(*channelId)
                                  .arg(season)
                                  .arg(number);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] Auto-source-switch: failed to resolve alternative episode for channel" << *channelId << ":"
                           << e.what();
    }
    co_return streamUrl;
}

QCoro::Task<> PlayerController::initPlayer()
{
    QPointer<PlayerController> self(this);
    m_deviceType = DeviceType::desktop;
    m_qualityLevel = PlayerConfig::initialQualityLevel(m_deviceType);
    m_bufferMonitor->reset(m_qualityLevel);
    m_videoMonitor->reset(m_qualityLevel);
    if (m_arguments.isLive)
        startLiveRecovery();
    const PlayerPreset& preset = m_arguments.isLive ? PlayerConfig::livePreset(m_deviceType) : PlayerConfig::preset(m_deviceType, m_qualityLevel);
    try {
        co_await PlayerConfig::applyPresetToPlayer(*m_player, preset);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] the buffer preset was not applied:" << e.what();
    }
    if (!self || m_closed || m_isPlayerDisposed)
        co_return;
    const bool replay = isXtreamReplay();
    if (replay) {
        try {
            co_await m_player->applyConfiguration(PlayerConfig::replayProbeProperties());
        } catch (const std::exception& e) {
            qDebug().noquote() << "[Player] the replay probe was not applied:" << e.what();
        }
        if (!self || m_closed || m_isPlayerDisposed)
            co_return;
    }
    m_replayOffset = Duration::zero();
    m_playbackErrorTimer.stop();
    m_playbackErrorShown = false;
    OpenOptions options;
    options.live = m_arguments.isLive;
    if (replay)
        options.httpHeaders = replayHttpHeaders();
    m_player->open(activeStreamUrl(), options);
    m_streamOpened = true;
    emit playbackChanged();
}

// --- engine events ---

void PlayerController::onPosition(Duration position)
{
    m_position = position;
}

void PlayerController::onDuration(Duration duration)
{
    m_duration = duration;
}

void PlayerController::onPlaying(bool playing)
{
    if (playing == m_isPlaying)
        return;
    const bool wasPlaying = m_isPlaying;
    m_isPlaying = playing;
    if (playing)
        m_playbackErrorTimer.stop();
    emit playbackChanged();
    if (!m_arguments.isLive && wasPlaying && !playing)
        saveProgress();
}

void PlayerController::onBuffering(bool buffering)
{
    if (!m_arguments.isLive && buffering && !m_isBuffering)
        m_bufferMonitor->onBufferingStart();
    if (buffering == m_isBuffering)
        return;
    m_isBuffering = buffering;
    emit playbackChanged();
}

void PlayerController::onTracks(const UnifiedTracks& tracks)
{
    m_audioTracks = tracks.audio();
    m_subtitleTracks = tracks.subtitle();
    applyTrackPreferences(tracks);
}

void PlayerController::onError(const QString& error)
{
    qDebug().noquote() << "Player error: " + error;
    // Live streams do not show the notice: they are restarted instead.
    if (m_arguments.isLive || m_playbackErrorShown)
        return;
    m_playbackErrorTimer.start(m_timings.startFailureGrace);
}

void PlayerController::showStartFailure()
{
    if (m_closed || m_playbackErrorShown || (m_player && m_player->isPlaying()))
        return;
    m_playbackErrorShown = true;
    auto& messenger = ScaffoldMessenger::key();
    messenger.hideCurrentSnackBar();
    // Raised outside the page: the platform's language.
    messenger.showSnackBar(contextlessLocalizations().playerStartFailed());
}

void PlayerController::onQualityDowngrade(QualityLevel level)
{
    if (levelIndex(m_qualityLevel) >= levelIndex(level))
        return;
    const PlayerPreset& preset = m_arguments.isLive ? PlayerConfig::livePreset(m_deviceType) : PlayerConfig::preset(m_deviceType, level);
    m_qualityLevel = level;
    m_bufferMonitor->syncToLevel(level);
    m_videoMonitor->syncToLevel(level);
    if (m_player && !m_isPlayerDisposed) {
        // Written during playback; the stream is not reopened.
        [](UnifiedPlayer* player, PlayerPreset p) -> QCoro::Task<> {
            try {
                co_await PlayerConfig::applyPresetToPlayer(*player, p);
            } catch (const std::exception&) {
            }
        }(m_player.get(), preset);
    }
    qDebug().noquote() << "[Player] Adaptive fallback -> " + textForm(level) + " on " + textForm(m_deviceType);
}

QCoro::Task<> PlayerController::applyTrackPreferences(UnifiedTracks tracks)
{
    if (m_trackPreferencesApplied)
        co_return;
    QList<UnifiedAudioTrack> audio;
    for (const auto& t : tracks.audio())
        if (t.id() != QLatin1String(kAutoTrackId) && t.id() != QLatin1String(kNoTrackId))
            audio.append(t);
    if (audio.isEmpty())
        co_return;  // a later track list tries again
    m_trackPreferencesApplied = true;
    QPointer<PlayerController> self(this);
    try {
        const std::optional<QString> audioLanguage = co_await TokenStorage::getAudioLanguage();
        if (!self || m_closed || m_isPlayerDisposed)
            co_return;
        if (audioLanguage) {
            for (const auto& t : audio) {
                if (t.language() == *audioLanguage) {
                    m_player->setAudioTrack(t);
                    break;
                }
            }
        }
        const std::optional<QString> subtitleLanguage = co_await TokenStorage::getSubtitleLanguage();
        if (!self || m_closed || m_isPlayerDisposed)
            co_return;
        if (subtitleLanguage == QLatin1String(kNoTrackId)) {
            m_player->setSubtitleTrack(UnifiedSubtitleTrack::off());
        } else if (subtitleLanguage) {
            for (const auto& t : tracks.subtitle()) {
                if (t.id() != QLatin1String(kAutoTrackId) && t.id() != QLatin1String(kNoTrackId) && t.language() == *subtitleLanguage) {
                    m_player->setSubtitleTrack(t);
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] the preferred languages were not applied:" << e.what();
    }
}

void PlayerController::debouncedMediaInfo()
{
    if (m_mediaInfoSettled)
        return;
    m_mediaInfoTimer.start(m_timings.badgeDebounce);
}

void PlayerController::refreshMediaInfo()
{
    if (m_mediaInfoSettled || m_closed)
        return;
    const QStringList info = buildUnifiedPlayerMediaInfo(m_audioParams, m_activeAudioTrack, m_videoHeight, m_activeVideoTrack, m_videoWidth);
    if (info != m_mediaInfo) {
        m_mediaInfo = info;
        emit mediaInfoChanged();
    }
    if (m_videoWidth.value_or(0) >= 1 && m_videoHeight.value_or(0) >= 1) {
        // The picture size is known: the badges stay as they are.
        m_mediaInfoSettled = true;
        disconnectAll(m_mediaInfoSubscriptions);
    }
}

// --- derived values ---

UnifiedPlayer::Duration PlayerController::effectiveDuration() const
{
    if (!m_arguments.expectedDurationSeconds || *m_arguments.expectedDurationSeconds <= 0)
        return m_duration;
    const Duration expected = seconds(*m_arguments.expectedDurationSeconds);
    // A replay's address covers only the rest of the programme: its length is the programme's.
    if (isXtreamReplay())
        return expected;
    if (m_duration > Duration::zero())
        return std::min(expected, m_duration);
    return expected;
}

UnifiedPlayer::Duration PlayerController::effectivePosition() const
{
    const Duration length = effectiveDuration();
    const Duration position = isXtreamReplay() ? m_replayOffset + m_position : m_position;
    if (length > Duration::zero())
        return std::min(position, length);
    return position;
}

bool PlayerController::hasReachedPlaybackEnd() const
{
    const Duration length = effectiveDuration();
    return length > Duration::zero() && effectivePosition() >= length - kEndTolerance;
}

QString PlayerController::activeStreamUrl() const
{
    return m_alternativeStreamUrl.value_or(m_arguments.streamUrl);
}

qint64 PlayerController::positionMs() const
{
    return duration_cast<milliseconds>(effectivePosition()).count();
}

qint64 PlayerController::durationMs() const
{
    return duration_cast<milliseconds>(effectiveDuration()).count();
}

// --- progress, resume and the end of the item ---

void PlayerController::startProgressTracking()
{
    // Live streams have no tick here and no saves.
    if (m_arguments.isLive)
        return;
    m_progressTimer.start(m_timings.tick);
    if (m_arguments.channelId)
        m_progressSaveTimer.start(m_timings.progressSave);
}

void PlayerController::tick()
{
    if (m_closed)
        return;
    if (!m_arguments.isLive && !m_resumeAttempted)
        tryRestorePosition();
    checkAutoPlayNext();
    checkPlaybackCompletion();
    emit progressChanged();
}

std::optional<PlayerController::Report> PlayerController::progressReport(bool completed) const
{
    if (!m_arguments.channelId || !m_reportsProgress)
        return std::nullopt;
    const qint64 position = wholeSeconds(effectivePosition());
    const qint64 duration = wholeSeconds(effectiveDuration());
    Report report{*m_arguments.channelId, 0, duration, {}};
    if (completed) {
        if (duration <= 0)
            return std::nullopt;
        report.progress = duration;
    } else {
        if (position < kMinimumReportSeconds)
            return std::nullopt;
        report.progress = !m_arguments.isLive && nearlyWatched(position, duration) ? duration : position;
    }
    report.episode.episodeSeason = m_arguments.episodeSeason;
    report.episode.episodeNumber = m_arguments.episodeNumber;
    if (m_arguments.episodeId) {
        report.episode.episodeId = m_arguments.episodeId;
        report.episode.episodeTitle = m_arguments.title;
        report.episode.episodeStreamUrl = activeStreamUrl();
    }
    return report;
}

namespace {

QCoro::Task<> sendReport(std::shared_ptr<WatchHistoryService> service, QString channelId, qint64 progress, qint64 duration,
                         ProgressEpisode episode)
{
    try {
        co_await service->updateProgress(channelId, progress, duration, episode);
    } catch (const std::exception& e) {
        // Dropped: the next trigger sends a fresh report.
        qDebug().noquote() << "[Player] progress report failed:" << e.what();
    }
}

}  // namespace

QCoro::Task<> PlayerController::saveProgress()
{
    const auto report = progressReport(false);
    if (!report || !m_container)
        co_return;
    // Nothing of the page is used after this point: the report may outlive it.
    co_await sendReport(m_container->read(watchHistoryServiceProvider), report->channelId, report->progress, report->duration,
                        report->episode);
}

QCoro::Task<> PlayerController::saveCompletedProgress()
{
    const auto report = progressReport(true);
    if (!report || !m_container)
        co_return;
    co_await sendReport(m_container->read(watchHistoryServiceProvider), report->channelId, report->progress, report->duration,
                        report->episode);
}

QCoro::Task<> PlayerController::tryRestorePosition()
{
    if (m_resumeAttempted || !m_arguments.channelId || !m_reportsProgress || !m_container)
        co_return;
    if (m_arguments.skipResumeRestore) {
        m_resumeAttempted = true;
        co_return;
    }
    const qint64 duration = wholeSeconds(effectiveDuration());
    if (duration <= 4)
        co_return;  // the tick asks again once the engine knows the length
    m_resumeAttempted = true;
    QPointer<PlayerController> self(this);
    QPointer<Container> container(m_container);
    ChannelProgress saved;
    try {
        saved = co_await container->future(channelProgressProvider(*m_arguments.channelId));
    } catch (const std::exception&) {
        co_return;  // no history, or it cannot be read: the item starts at the beginning
    }
    if (!self || m_closed)
        co_return;
    // The saved position belongs to another episode.
    if (m_arguments.episodeNumber && (saved.lastSeason() != m_arguments.episodeSeason || saved.lastEpisode() != m_arguments.episodeNumber))
        co_return;
    const qint64 position = saved.progressSeconds();
    if (position <= 5 || position >= duration - 10)
        co_return;
    co_await QCoro::sleepFor(m_timings.resumeDelay);
    if (!self || m_closed)
        co_return;
    qDebug().noquote() << "[Player] resuming at" << position << "s";
    co_await seekToPosition(seconds(position));
}

QCoro::Task<> PlayerController::seekToPosition(Duration target)
{
    if (target < Duration::zero())
        target = Duration::zero();
    const Duration length = effectiveDuration();
    if (length > Duration::zero() && target > length)
        target = length;
    if (!m_player || m_isPlayerDisposed)
        co_return;
    if (isXtreamReplay() && m_arguments.expectedDurationSeconds && *m_arguments.expectedDurationSeconds > 0) {
        // The server serves a replay only from the start its address names: open it anew from
        // the target, for the rest of the programme.
        if (const auto seek = planReplaySeek(activeStreamUrl(), seconds(*m_arguments.expectedDurationSeconds), duration_cast<milliseconds>(target))) {
            m_replayOffset = seek->offset;
            m_position = Duration::zero();
            emit progressChanged();
            m_playbackErrorTimer.stop();
            m_playbackErrorShown = false;
            OpenOptions options;
            options.httpHeaders = replayHttpHeaders();
            try {
                co_await m_player->open(seek->url, options);
            } catch (const std::exception& e) {
                qDebug().noquote() << "[Player] the replay did not reopen:" << e.what();
            }
            co_return;
        }
    }
    try {
        co_await m_player->seek(target);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] seek failed:" << e.what();
    }
}

bool PlayerController::isXtreamReplay() const
{
    return velto::isXtreamReplay(activeStreamUrl(), m_arguments.isLive);
}

void PlayerController::startLiveRecovery()
{
    OpenOptions options;
    options.live = true;
    if (m_liveRecovery) {
        m_liveRecovery->reset();
        return;
    }
    m_liveRecovery = std::make_unique<LiveRecovery>(*m_player, activeStreamUrl(), options, m_container->read(liveRecoveryTimingsProvider));
    connect(m_liveRecovery.get(), &LiveRecovery::streamUnavailableChanged, this, &PlayerController::liveRecoveryChanged);
}

QCoro::Task<> PlayerController::loadNextEpisodeTriggerPercent()
{
    QPointer<PlayerController> self(this);
    int percent = 0;
    try {
        percent = co_await TokenStorage::getNextEpisodeTriggerPercent();
    } catch (const std::exception&) {
        co_return;
    }
    if (self && !m_closed)
        m_nextEpisodeTriggerPercent = percent;
}

void PlayerController::checkAutoPlayNext()
{
    if (!m_arguments.nextEpisode)
        return;
    if (hasReachedPlaybackEnd()) {
        navigateToNextEpisode(true);
        return;
    }
    if (m_nextEpisodeTriggerPercent <= 0 || m_autoPlayCountdownActive || m_autoPlayCancelled)
        return;
    const qint64 durationMs = duration_cast<milliseconds>(effectiveDuration()).count();
    if (durationMs < kCountdownMinimumSeconds * 1000)
        return;
    const qint64 threshold = std::clamp<qint64>(durationMs * m_nextEpisodeTriggerPercent / 100, 0, durationMs);
    if (duration_cast<milliseconds>(effectivePosition()).count() < threshold)
        return;
    m_autoPlayCountdownActive = true;
    m_autoPlayCountdown = kCountdownSeconds;
    emit autoPlayChanged();
    m_autoPlayTimer.start(m_timings.countdownStep);
}

void PlayerController::onAutoPlayStep()
{
    if (m_closed) {
        m_autoPlayTimer.stop();
        return;
    }
    --m_autoPlayCountdown;
    emit autoPlayChanged();
    if (m_autoPlayCountdown < 1) {
        m_autoPlayTimer.stop();
        navigateToNextEpisode(true);
    }
}

void PlayerController::cancelAutoPlay()
{
    m_autoPlayTimer.stop();
    m_autoPlayCancelled = true;
    m_autoPlayCountdownActive = false;
    emit autoPlayChanged();
}

void PlayerController::checkPlaybackCompletion()
{
    if (!m_arguments.isLive && !m_arguments.nextEpisode && !m_isExiting && hasReachedPlaybackEnd())
        exitWithCompletedProgress();
}

QCoro::Task<> PlayerController::exitWithCompletedProgress()
{
    if (m_isExiting)
        co_return;
    m_isExiting = true;
    QPointer<PlayerController> self(this);
    co_await saveCompletedProgress();
    if (!self)
        co_return;
    if (m_streams)
        co_await m_streams->stopStream(m_streamToken);
    if (!self)
        co_return;
    co_await stopEngine();
    if (self && !m_closed)
        popRoute();
}

// --- leaving ---

void PlayerController::exit()
{
    exitAsync();
}

QCoro::Task<> PlayerController::exitAsync()
{
    if (m_isExiting || !m_started)
        co_return;
    m_isExiting = true;
    if (m_liveRecovery)
        m_liveRecovery->setExiting();
    QPointer<PlayerController> self(this);
    if (!m_arguments.isLive && nearlyWatched(wholeSeconds(effectivePosition()), wholeSeconds(effectiveDuration())))
        co_await saveCompletedProgress();
    else
        co_await saveProgress();
    if (!self)
        co_return;
    if (m_streams)
        co_await m_streams->stopStream(m_streamToken);
    if (!self)
        co_return;
    co_await stopEngine();
    if (self && !m_closed)
        popRoute();
}

QCoro::Task<> PlayerController::stopEngine()
{
    if (!m_player || m_isPlayerDisposed)
        co_return;
    try {
        co_await m_player->stop();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] stop failed:" << e.what();
    }
}

void PlayerController::togglePlayback()
{
    togglePlaybackAsync();
}

QCoro::Task<> PlayerController::togglePlaybackAsync()
{
    if (!m_player || m_isPlayerDisposed)
        co_return;
    const bool wasPlaying = m_isPlaying;
    // The user's pause holds live recovery back; playing again lets it go on.
    if (m_arguments.isLive && m_liveRecovery)
        m_liveRecovery->setUserPaused(wasPlaying);
    m_player->playOrPause();
    if (wasPlaying && !m_arguments.isLive)
        co_await saveProgress();
}

void PlayerController::navigateToNextEpisode(bool markCurrentEpisodeCompleted)
{
    navigateToNextEpisodeAsync(markCurrentEpisodeCompleted);
}

QCoro::Task<> PlayerController::navigateToNextEpisodeAsync(bool markCurrentEpisodeCompleted)
{
    if (m_isNavigatingToNext)
        co_return;
    m_autoPlayTimer.stop();
    if (!m_arguments.nextEpisode || m_closed)
        co_return;
    m_isNavigatingToNext = true;
    QPointer<PlayerController> self(this);
    if (markCurrentEpisodeCompleted)
        co_await saveCompletedProgress();
    else
        co_await saveProgress();
    if (!self)
        co_return;
    disconnectAll(m_subscriptions);
    if (m_player && !m_isPlayerDisposed) {
        co_await stopEngine();
        if (!self)
            co_return;
        m_isPlayerDisposed = true;
        co_await m_player->dispose();
        if (!self)
            co_return;
    }
    if (m_closed || !m_arguments.nextEpisode || !m_router)
        co_return;
    // The next item starts at its beginning; the page is replaced, so it keeps its registration.
    QPointer<ArgumentMap> next = m_arguments.nextEpisode;
    PlayerArguments::setSkipResumeRestore(*next);
    if (routeInStack() && m_router->current() == m_route)
        m_router->replace(QString::fromLatin1(routes::kPlayer), QVariant::fromValue(static_cast<QObject*>(next.data())));
}

void PlayerController::leave()
{
    if (!m_closed)
        popRoute();
}

bool PlayerController::routeInStack() const
{
    if (!m_router || !m_route)
        return false;
    const auto& stack = m_router->stack();
    return std::find(stack.begin(), stack.end(), m_route.data()) != stack.end();
}

void PlayerController::popRoute()
{
    if (m_router && m_route && m_router->current() == m_route)
        m_router->pop();
}

void PlayerController::onApplicationState(Qt::ApplicationState state)
{
    if (state == Qt::ApplicationSuspended && !m_arguments.isLive && !m_isPlayerDisposed && !m_closed)
        saveProgress();
}

void PlayerController::stopTimers()
{
    m_playbackErrorTimer.stop();
    m_progressSaveTimer.stop();
    m_progressTimer.stop();
    m_autoPlayTimer.stop();
    m_mediaInfoTimer.stop();
}

void PlayerController::disconnectAll(QList<QMetaObject::Connection>& connections)
{
    for (const auto& c : std::as_const(connections))
        disconnect(c);
    connections.clear();
}

void PlayerController::close()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_liveRecovery)
        m_liveRecovery->setExiting();
    disconnectAll(m_lifecycle);
    if (m_started && !m_arguments.isLive && m_player && !m_isPlayerDisposed)
        saveProgress();
    if (m_registeredActive) {
        m_registeredActive = false;
        AppLifecycleTracker::instance().setPlayerActive(false);
    }
    stopTimers();
    disconnectAll(m_subscriptions);
    disconnectAll(m_mediaInfoSubscriptions);
    if (m_streams && m_streamToken)
        m_streams->stopStream(m_streamToken);
    if (m_player && !m_isPlayerDisposed) {
        m_isPlayerDisposed = true;
        m_player->dispose();
    }
    // The history service leaves the lists alone while a player shows: they catch up here.
    if (m_arguments.channelId && m_container) {
        m_container->invalidate(channelProgressProvider(*m_arguments.channelId));
        m_container->invalidate(watchHistoryProvider);
        m_container->invalidate(continueWatchingProvider);
        m_container->invalidate(watchHistoryMapProvider);
        m_container->invalidate(batchProgressProvider);
        m_container->invalidate(watchedEpisodesProvider(*m_arguments.channelId));
    }
    qDebug() << "[Player] closed";
    emit closedChanged();
}

// --- texts ---

QString PlayerController::streamBlockedMessage(const AppLocalizations& l10n, const std::optional<QString>& activeDeviceName,
                                               const std::optional<QString>& activeProfileName, bool noSourceFree)
{
    if (noSourceFree)
        return l10n.playerNoSourceFree();
    if (activeProfileName && activeDeviceName && !activeDeviceName->isEmpty())
        return l10n.playerSourceInUseOnDevice(*activeProfileName, *activeDeviceName);
    if (!activeProfileName)
        return l10n.playerContentPlayingElsewhere();
    return l10n.playerSourceInUseElsewhere(*activeProfileName);
}

bool PlayerController::isLocalFileAddress(const QString& address)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    if (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1String("\\\\")))
        return true;
    if (drive.match(address).hasMatch())
        return true;
    return address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

}  // namespace velto
