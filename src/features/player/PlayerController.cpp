/*
 * Runs one player page from the arrival of its route to its close. Once route and container are
 * both there, start builds the helpers and the engine, then a coroutine finds the profile,
 * registers the stream, applies the buffer settings and opens the address. Engine signals are
 * cached in members, and for on-demand items a tick drives resume, countdown and completion from
 * them. Leaving reports first, then stops the registration and the engine and pops the route;
 * close runs once, whichever path reaches it. Coroutines may outlive the page, so they test a
 * QPointer before they touch it after a wait.
 */
#include "features/player/PlayerController.h"

#include "features/downloads/DownloadProvider.h"
#include "features/player/engine/PlayerFactory.h"
#include "features/player/replay/XtreamReplay.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "nav/ArgumentMap.h"
#include "nav/Routes.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QDebug>
#include <QGuiApplication>
#include <QRegularExpression>
#include <algorithm>

namespace velto {

namespace {

using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::seconds;

}  // namespace

PlayerController::PlayerController(QObject* parent) : QObject(parent), m_countdown(*this)
{
    // Single shot: a run of errors leads to one notice, and each new error can restart the wait.
    m_playbackErrorTimer.setSingleShot(true);
    connect(&m_playbackErrorTimer, &QTimer::timeout, this, &PlayerController::showStartFailure);
    connect(&m_tickTimer, &QTimer::timeout, this, &PlayerController::tick);
    connect(&m_countdown, &NextEpisodeCountdown::changed, this, &PlayerController::autoPlayChanged);
}

PlayerController::~PlayerController()
{
    // Covers a page destroyed without leaving through its route; after an earlier close this does
    // nothing.
    close();
}

void PlayerController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
    // Has no effect until componentComplete has found the container. Whichever of the two calls
    // comes last does the work.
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
    // setRoute signalled before the arguments were read, so listeners must be told again.
    emit routeChanged();
}

void PlayerController::start()
{
    if (m_started || m_closed || !m_container || !m_route)
        return;
    // Set before anything can fail, so a start that ends without an engine is not tried again by a
    // later call.
    m_started = true;
    readArguments();
    m_router = m_container->read(routerProvider);
    m_timings = m_container->read(playbackTimingsProvider);

    m_lifecycle.append(connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PlayerController::onApplicationState));
    // Quitting is handled as a suspension, so the position of an on-demand item is reported then
    // as well.
    m_lifecycle.append(connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { onApplicationState(Qt::ApplicationSuspended); }));
    AppLifecycleTracker::instance().setPlayerActive(true);
    // Remembers that the tracker was told, so that close takes it back exactly once, and only if
    // start got this far.
    m_registeredActive = true;

    // The page is done with as soon as its route leaves the stack, whatever its view still shows.
    connect(m_router.get(), &Router::locationChanged, this, [this] {
        if (!routeInStack())
            close();
    });
    connect(m_route, &QObject::destroyed, this, [this] { close(); });

    m_registration = std::make_unique<StreamRegistration>(*m_container, m_arguments);
    m_progress = std::make_unique<PlaybackProgress>(*m_container, *this, m_arguments, m_timings);
    m_countdown.setStep(m_timings.countdownStep);

    try {
        // If this throws, m_player stays null; close then sends no last report and has no engine
        // to dispose of.
        m_player = m_container->read(playerFactoryProvider).create();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] the media engine cannot start:" << e.what();
        ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(errorMessage(std::current_exception())));
        leave();
        return;
    }
    // Both monitors share one handler, which checks the level asked for and then syncs the two of
    // them.
    const auto downgrade = [this](QualityLevel level) { onQualityDowngrade(level); };
    m_bufferMonitor = std::make_unique<AdaptiveBufferMonitor>(downgrade);
    m_videoMonitor = std::make_unique<AdaptiveVideoMonitor>(downgrade);
    emit playerChanged();

    // Must exist before subscribe, whose handler for tracks uses it without a check.
    m_preferredTracks = std::make_unique<PreferredTracks>(*m_player, m_container->read(tokenStorageProvider));
    subscribe();
    m_badges = std::make_unique<MediaBadges>(*m_player, m_timings.badgeDebounce);
    connect(m_badges.get(), &MediaBadges::changed, this, &PlayerController::mediaInfoChanged);
    m_countdown.loadTriggerPercent(m_container->read(tokenStorageProvider));
    // Not awaited: it runs up to its first wait and returns here, so the tick may already run
    // while the profile or the registration is pending.
    checkConcurrencyAndPlay();
    startProgressTracking();
}

void PlayerController::subscribe()
{
    UnifiedPlayer* p = m_player.get();
    // The connections are kept so that they can be cut before the engine is disposed of, both in
    // close and on the way to the next episode.
    m_subscriptions = {
        connect(p, &UnifiedPlayer::positionStream, this, &PlayerController::onPosition),
        connect(p, &UnifiedPlayer::durationStream, this, &PlayerController::onDuration),
        connect(p, &UnifiedPlayer::playingStream, this, &PlayerController::onPlaying),
        connect(p, &UnifiedPlayer::bufferingStream, this, &PlayerController::onBuffering),
        connect(p, &UnifiedPlayer::tracksStream, this, [this](const UnifiedTracks& tracks) { m_preferredTracks->apply(tracks); }),
        connect(p, &UnifiedPlayer::errorStream, this, &PlayerController::onError),
    };
}

QCoro::Task<> PlayerController::checkConcurrencyAndPlay()
{
    QPointer<PlayerController> self(this);
    QPointer<Container> container(m_container);

    std::optional<Profile> profile;
    QString profileError;
    try {
        profile = co_await container->future(currentProfileProvider);
    } catch (const std::exception& e) {
        profileError = errorMessage(std::current_exception());
    }
    // The page may have closed or been destroyed during the wait. The pointer is tested first,
    // because m_closed is itself a member of the page.
    if (!self || m_closed)
        co_return;
    // Reached both when the lookup threw and when it gave no profile; in the second case
    // profileError is empty.
    if (!profile) {
        if (isLocalFileAddress(m_arguments.streamUrl)) {
            // A download plays without the backend: no registration, no reports.
            qDebug().noquote() << "[Player] no profile (" << profileError << "): playing the downloaded file offline";
            m_progress->setOffline();
            co_await initPlayer();
            co_return;
        }
        qDebug().noquote() << "[Player] no profile, nothing opened:" << profileError;
        ScaffoldMessenger::key().showSnackBar(contextlessLocalizations().playerCannotStart(profileError));
        leave();
        co_return;
    }

    // Registration comes before the open, so a refused stream is never opened. The page then stays
    // up and the refusal goes out with streamBlocked.
    const std::optional<QString> refusal = co_await m_registration->start(profile->id());
    if (!self || m_closed)
        co_return;
    if (refusal) {
        emit streamBlocked(*refusal);
        co_return;
    }
    m_progress->setStreamUrl(activeStreamUrl());
    co_await initPlayer();
}

QCoro::Task<> PlayerController::initPlayer()
{
    QPointer<PlayerController> self(this);
    m_deviceType = DeviceType::desktop;
    // Each opening begins at the largest buffers, with both monitors cleared of earlier stalls.
    m_qualityLevel = PlayerConfig::initialQualityLevel(m_deviceType);
    m_bufferMonitor->reset(m_qualityLevel);
    m_videoMonitor->reset(m_qualityLevel);
    if (isLive())
        startLiveRecovery();
    // Live playback has one preset per device; the level matters only for on-demand items. The
    // reference is to a static table and outlasts the wait below.
    const PlayerPreset& preset = isLive() ? PlayerConfig::livePreset(m_deviceType) : PlayerConfig::preset(m_deviceType, m_qualityLevel);
    try {
        co_await PlayerConfig::applyPresetToPlayer(*m_player, preset);
    } catch (const std::exception& e) {
        // A failed preset does not stop playback: the stream still opens, with whatever settings
        // the engine has.
        qDebug().noquote() << "[Player] the buffer preset was not applied:" << e.what();
    }
    // The engine can be disposed of while the page is still open, during the move to the next
    // episode, so m_closed alone is not enough.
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
    // The address about to be opened starts at its own beginning, so an offset left by an earlier
    // replay seek would shift the shown position.
    m_replayOffset = Duration::zero();
    // A new opening gets its own grace time and may show the notice again.
    m_playbackErrorTimer.stop();
    m_playbackErrorShown = false;
    OpenOptions options;
    options.live = isLive();
    options.downloadedFile = isDownloadedFile(activeStreamUrl());
    if (replay)
        options.httpHeaders = replayHttpHeaders();
    m_player->open(activeStreamUrl(), options);
    // Says that the open was asked for, not that anything plays yet, since the call above is not
    // awaited.
    m_streamOpened = true;
    emit playbackChanged();
}

// --- engine events ---

void PlayerController::onPosition(Duration position)
{
    // Only stored: the tick emits progressChanged, so the view is not updated at every engine
    // event.
    m_position = position;
}

void PlayerController::onDuration(Duration duration)
{
    m_duration = duration;
}

void PlayerController::onPlaying(bool playing)
{
    // Repeated states stop here, so progress hears only of real changes between playing and
    // paused.
    if (playing == m_isPlaying)
        return;
    m_isPlaying = playing;
    // Playing proves that the start worked, so a notice still waiting for its grace time is
    // dropped.
    if (playing)
        m_playbackErrorTimer.stop();
    emit playbackChanged();
    m_progress->onPlaying(playing);
}

void PlayerController::onBuffering(bool buffering)
{
    // Must run before m_isBuffering is updated, as it needs the old value: only the step from
    // false to true counts as a stall, and a repeated true does not.
    if (!isLive() && buffering && !m_isBuffering)
        m_bufferMonitor->onBufferingStart();
    if (buffering == m_isBuffering)
        return;
    m_isBuffering = buffering;
    emit playbackChanged();
}

void PlayerController::onError(const QString& error)
{
    qDebug().noquote() << "Player error: " + error;
    // Live streams do not show the notice: they are restarted instead.
    if (isLive() || m_playbackErrorShown)
        return;
    // Starting a running timer restarts it, so the grace counts from the last error: with 4 s,
    // errors at 0 and 3 s give a notice at 7 s.
    m_playbackErrorTimer.start(m_timings.startFailureGrace);
}

void PlayerController::showStartFailure()
{
    // Asked again at the timeout, and of the engine itself: an error during playback that carries
    // on raises no notice.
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
    // Levels only go down here. At medium (1) a request for high (0) or medium is dropped, while
    // low (2) passes.
    if (levelIndex(m_qualityLevel) >= levelIndex(level))
        return;
    const PlayerPreset& preset = isLive() ? PlayerConfig::livePreset(m_deviceType) : PlayerConfig::preset(m_deviceType, level);
    m_qualityLevel = level;
    // The monitor that did not ask is moved as well, and the quiet period starts anew in both.
    m_bufferMonitor->syncToLevel(level);
    m_videoMonitor->syncToLevel(level);
    // The lambda captures nothing, because it is gone after this statement while its coroutine may
    // still be waiting. The pointer and the preset are parameters, which the coroutine keeps as
    // copies.
    if (m_player && !m_isPlayerDisposed) {
        // Written during playback; the stream is not reopened.
        [](UnifiedPlayer* player, PlayerPreset p) -> QCoro::Task<> {
            // Nobody awaits this task, so a failure ends here and the old buffer settings stay in
            // use.
            try {
                co_await PlayerConfig::applyPresetToPlayer(*player, p);
            } catch (const std::exception&) {
            }
        }(m_player.get(), preset);
    }
    qDebug().noquote() << "[Player] Adaptive fallback -> " + textForm(level) + " on " + textForm(m_deviceType);
}

// --- derived values ---

UnifiedPlayer::Duration PlayerController::effectiveDuration() const
{
    const auto& expectedSeconds = m_arguments.expectedDurationSeconds;
    // Without a usable expected length the engine's own counts, which is zero until it is known.
    if (!expectedSeconds || *expectedSeconds <= 0)
        return m_duration;
    const Duration expected = seconds(*expectedSeconds);
    // A replay's address covers only the rest of the programme: its length is the programme's.
    if (isXtreamReplay())
        return expected;
    // The shorter length wins: expected 3600 s and measured 3500 s give 3500 s, measured 3700 s
    // gives 3600 s. While the engine reports zero, the expected length stands in.
    if (m_duration > Duration::zero())
        return std::min(expected, m_duration);
    return expected;
}

UnifiedPlayer::Duration PlayerController::effectivePosition() const
{
    const Duration length = effectiveDuration();
    // The engine counts a reopened replay from zero: with an offset of 1200 s, 30 s of play is
    // shown as 1230 s.
    const Duration position = isXtreamReplay() ? m_replayOffset + m_position : m_position;
    // A zero length means unknown, and clamping to it would pin the position at the start.
    if (length > Duration::zero())
        return std::min(position, length);
    return position;
}

qint64 PlayerController::positionMs() const
{
    return duration_cast<milliseconds>(effectivePosition()).count();
}

qint64 PlayerController::durationMs() const
{
    return duration_cast<milliseconds>(effectiveDuration()).count();
}

// --- the tick and the end of the item ---

void PlayerController::startProgressTracking()
{
    // Live streams have no tick here and no saves.
    if (isLive())
        return;
    // Runs from the start of the page, not from the first picture, so what the tick calls must
    // cope with a length that is still zero.
    m_tickTimer.start(m_timings.tick);
    m_progress->start();
}

void PlayerController::tick()
{
    if (m_closed)
        return;
    m_progress->tick();
    m_countdown.check();
    checkPlaybackCompletion();
    emit progressChanged();
}

QCoro::Task<> PlayerController::seekToPosition(Duration target)
{
    // The target is held within the item: for a length of 3600 s, -5 s becomes 0 and 4000 s
    // becomes 3600 s. With an unknown length only the lower bound applies.
    if (target < Duration::zero())
        target = Duration::zero();
    const Duration length = effectiveDuration();
    if (length > Duration::zero() && target > length)
        target = length;
    if (!m_player || m_isPlayerDisposed)
        co_return;
    const auto& expectedSeconds = m_arguments.expectedDurationSeconds;
    if (isXtreamReplay() && expectedSeconds && *expectedSeconds > 0) {
        // The server serves a replay only from the start its address names: open it anew from
        // the target, for the rest of the programme.
        if (const auto seek = planReplaySeek(activeStreamUrl(), seconds(*expectedSeconds), duration_cast<milliseconds>(target))) {
            // Offset and position change together before the reopening, so the page shows the new
            // place at once instead of adding the old engine position to the new offset.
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
    // Ordinary items seek inside the open stream, and so does a replay for which no seek could be
    // planned.
    try {
        co_await m_player->seek(target);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[Player] seek failed:" << e.what();
    }
}

bool PlayerController::isXtreamReplay() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return velto::isXtreamReplay(activeStreamUrl(), isLive());
}

void PlayerController::startLiveRecovery()
{
    OpenOptions options;
    options.live = true;
    // A recovery object that already exists is reset and kept, so its signal is not connected
    // twice.
    if (m_liveRecovery) {
        m_liveRecovery->reset();
        return;
    }
    m_liveRecovery = std::make_unique<LiveRecovery>(*m_player, activeStreamUrl(), options, m_container->read(liveRecoveryTimingsProvider));
    connect(m_liveRecovery.get(), &LiveRecovery::streamUnavailableChanged, this, &PlayerController::liveRecoveryChanged);
}

void PlayerController::cancelAutoPlay()
{
    m_countdown.cancel();
}

void PlayerController::checkPlaybackCompletion()
{
    // With a next episode the end is left to the countdown. m_isExiting keeps later ticks from
    // starting a second exit while the first one waits.
    if (!isLive() && !hasNextEpisode() && !m_isExiting && hasReachedPlaybackEnd())
        exitWithCompletedProgress();
}

QCoro::Task<> PlayerController::exitWithCompletedProgress()
{
    if (m_isExiting)
        co_return;
    // Set before the first wait and shared with exitAsync, so whichever way out comes first is the
    // one that runs.
    m_isExiting = true;
    QPointer<PlayerController> self(this);
    co_await m_progress->saveCompleted();
    if (self)
        co_await leaveAfterReport();
}

// --- leaving ---

void PlayerController::exit()
{
    // Starts the task and returns at once; the page leaves later, when the reports and stops are
    // through.
    exitAsync();
}

QCoro::Task<> PlayerController::exitAsync()
{
    // Before start there is neither a progress nor a registration object to call.
    if (m_isExiting || !m_started)
        co_return;
    m_isExiting = true;
    // Told first, so that recovery does not take the coming stop for a failure and restart the
    // stream.
    if (m_liveRecovery)
        m_liveRecovery->setExiting();
    QPointer<PlayerController> self(this);
    co_await m_progress->saveOnLeaving();
    if (self)
        co_await leaveAfterReport();
}

QCoro::Task<> PlayerController::leaveAfterReport()
{
    QPointer<PlayerController> self(this);
    // The route is popped last, because its removal triggers close, which disposes of the engine.
    co_await m_registration->stop();
    if (!self)
        co_return;
    co_await stopEngine();
    // The route may have left the stack by other means during the waits; close has then run and
    // there is nothing to pop.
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
        // Logged and dropped, so that a failing stop cannot keep the user on the page.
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
    // Read before the toggle, which may change m_isPlaying through the playing signal; it tells
    // whether this press is a pause.
    const bool wasPlaying = m_isPlaying;
    // The user's pause holds live recovery back; playing again lets it go on.
    if (isLive() && m_liveRecovery)
        m_liveRecovery->setUserPaused(wasPlaying);
    m_player->playOrPause();
    if (wasPlaying && !isLive())
        co_await m_progress->save();
}

void PlayerController::navigateToNextEpisode(bool markCurrentEpisodeCompleted)
{
    navigateToNextEpisodeAsync(markCurrentEpisodeCompleted);
}

QCoro::Task<> PlayerController::navigateToNextEpisodeAsync(bool markCurrentEpisodeCompleted)
{
    // A button press and the end of the countdown may both ask; the second request ends here.
    if (m_isNavigatingToNext)
        co_return;
    m_countdown.stop();
    if (!hasNextEpisode() || m_closed)
        co_return;
    // Set only once a next episode is certain, so a call without one does not block later calls.
    m_isNavigatingToNext = true;
    QPointer<PlayerController> self(this);
    if (markCurrentEpisodeCompleted)
        co_await m_progress->saveCompleted();
    else
        co_await m_progress->save();
    if (!self)
        co_return;
    // Cut before the stop, or the end of playback could reach onPlaying and onError as if it had
    // happened by itself.
    disconnectAll(m_subscriptions);
    if (m_player && !m_isPlayerDisposed) {
        co_await stopEngine();
        if (!self)
            co_return;
        // Set before the wait, so that a close in the meantime neither disposes of the engine
        // again nor sends another report.
        m_isPlayerDisposed = true;
        co_await m_player->dispose();
        if (!self)
            co_return;
    }
    // Checked again because the page can close and the next item can disappear during the waits
    // above.
    if (m_closed || !hasNextEpisode() || !m_router)
        co_return;
    // The next item starts at its beginning; the page is replaced, so it keeps its registration.
    QPointer<ArgumentMap> next = m_arguments.nextEpisode;
    PlayerArguments::setSkipResumeRestore(*next);
    // Only while this page is on top; otherwise the replacement would hit whatever page is shown
    // over it.
    if (routeInStack() && m_router->current() == m_route)
        m_router->replace(routes::player(*next));
}

// The short way out for a failed start: no report and no stop, since nothing was opened. Popping
// the route brings on close.
void PlayerController::leave()
{
    if (!m_closed)
        popRoute();
}

bool PlayerController::routeInStack() const
{
    return m_router && m_router->holds(m_route);
}

void PlayerController::popRoute()
{
    if (m_router)
        m_router->popIfCurrent(m_route);
}

void PlayerController::onApplicationState(Qt::ApplicationState state)
{
    // Live streams have no position to save, and after disposal the page is already moving on or
    // closed.
    if (state == Qt::ApplicationSuspended && !isLive() && !m_isPlayerDisposed && !m_closed)
        m_progress->save();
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
    // Set first: calls below may lead back here, and coroutines that wake later must see it.
    m_closed = true;
    if (m_liveRecovery)
        m_liveRecovery->setExiting();
    disconnectAll(m_lifecycle);
    // The last report has to go out before the engine is disposed of and before
    // m_progress->close() ends the saves.
    if (m_started && !isLive() && m_player && !m_isPlayerDisposed)
        m_progress->save();
    if (m_registeredActive) {
        m_registeredActive = false;
        AppLifecycleTracker::instance().setPlayerActive(false);
    }
    m_playbackErrorTimer.stop();
    m_tickTimer.stop();
    m_countdown.close();
    if (m_badges)
        m_badges->close();
    disconnectAll(m_subscriptions);
    if (m_registration)
        m_registration->close();
    if (m_player && !m_isPlayerDisposed) {
        // The flag goes up before the call, so coroutines still waiting leave the engine alone.
        m_isPlayerDisposed = true;
        m_player->dispose();
    }
    // The saves stop; the history lists catch up.
    if (m_progress)
        m_progress->close();
    qDebug() << "[Player] closed";
    emit closedChanged();
}

bool PlayerController::isDownloadedFile(const QString& address) const
{
    if (!m_container || !isLocalFileAddress(address))
        return false;
    const DownloadState downloads = m_container->read(downloadProvider);
    // The whole address must equal the path of a finished download; other local files and
    // unfinished downloads do not count.
    return std::any_of(downloads.items().begin(), downloads.items().end(), [&](const DownloadItem& item) {
        return item.status() == DownloadStatus::Completed && item.localPath() == address;
    });
}

bool PlayerController::isLocalFileAddress(const QString& address)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[\\\\/]"));
    // Covers absolute Unix paths and network shares that begin with two backslashes.
    if (address.startsWith(QLatin1Char('/')) || address.startsWith(QLatin1String("\\\\")))
        return true;
    if (drive.match(address).hasMatch())
        return true;
    return address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

}  // namespace velto
