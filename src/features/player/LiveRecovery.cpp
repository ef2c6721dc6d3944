/*
 * Turns engine signals into restarts of one live address. Errors, a buffering timeout and the
 * stall watch meet in scheduleLivePlaybackRecovery(), whose single-shot timer runs
 * restartLivePlayback(): stop, then open. recoveryAllowed() is asked both when a restart is
 * scheduled and when it begins, and a reason that comes during a pause or hold waits in
 * m_heldReason until resumeAfterHold() schedules it. A moving position ends the cycle through
 * onPlaysAgain(), which clears the attempt count that picks the delay.
 */
#include "features/player/LiveRecovery.h"

#include <QDebug>

namespace velto {

namespace {

constexpr auto kPlayerError = "player-error";
constexpr auto kBufferingTimeout = "buffering-timeout";
constexpr auto kStalledPosition = "stalled-position";
constexpr auto kRestartFailed = "restart-failed";

}  // namespace

const Provider<LiveRecoveryTimings> liveRecoveryTimingsProvider(QStringLiteral("liveRecoveryTimingsProvider"),
                                                                [](Ref) { return LiveRecoveryTimings{}; });

LiveRecovery::LiveRecovery(UnifiedPlayer& player, QString url, OpenOptions options, Timings timings, QObject* parent)
    : QObject(parent), m_player(&player), m_url(std::move(url)), m_options(std::move(options)), m_timings(timings)
{
    // Set whatever the caller passed, because restarts open the address with these options.
    m_options.live = true;
    m_liveRecoveryTimer.setSingleShot(true);
    m_liveBufferingTimer.setSingleShot(true);
    m_liveBufferingTimer.setInterval(m_timings.bufferingTimeout);
    m_watchdog.setInterval(m_timings.watchdogInterval);
    connect(&m_liveRecoveryTimer, &QTimer::timeout, this, [this] { restartLivePlayback(m_pendingReason); });
    connect(&m_liveBufferingTimer, &QTimer::timeout, this,
            [this] { scheduleLivePlaybackRecovery(QString::fromLatin1(kBufferingTimeout), milliseconds(0)); });
    connect(&m_watchdog, &QTimer::timeout, this, &LiveRecovery::onWatchdog);

    connect(&player, &UnifiedPlayer::positionStream, this, &LiveRecovery::onPosition);
    connect(&player, &UnifiedPlayer::bufferingStream, this, &LiveRecovery::onBuffering);
    connect(&player, &UnifiedPlayer::errorStream, this, &LiveRecovery::onError);
    connect(&player, &UnifiedPlayer::disposed, this, &LiveRecovery::setPlayerDisposed);
    m_watchdog.start();
}

LiveRecovery::~LiveRecovery() = default;

// A hold, an exit and a disposed engine outlast the reset, and after the last two the watchdog
// stays off.
void LiveRecovery::reset()
{
    cancelLiveRecoveryTimers();
    m_liveUserPaused = false;
    m_liveRestarting = false;
    m_liveRecoveryAttempts = 0;
    m_lastLivePosition = UnifiedPlayer::Duration(0);
    m_lastLiveProgressAt.reset();
    m_heldReason.reset();
    setStreamUnavailable(false);
    if (!m_isExiting && !m_isPlayerDisposed)
        m_watchdog.start();
}

void LiveRecovery::setUserPaused(bool paused)
{
    if (paused) {
        m_liveUserPaused = true;
        holdPending();
        // Nothing retries while paused.
        setStreamUnavailable(false);
        return;
    }
    m_liveUserPaused = false;
    resumeAfterHold();
}

void LiveRecovery::setHeld(bool held)
{
    if (held == m_held)
        return;
    if (held) {
        m_held = true;
        holdPending();
        return;
    }
    m_held = false;
    resumeAfterHold();
}

bool LiveRecovery::heldForNow() const
{
    // Leaving and disposal are ruled out because they do not end: a reason kept then would wait
    // for a resume that schedules nothing.
    return (m_liveUserPaused || m_held) && !m_isExiting && !m_isPlayerDisposed;
}

void LiveRecovery::holdPending()
{
    // The reason is copied before the timers stop, since only a running timer shows that
    // m_pendingReason is still due. A running buffering wait is not kept; resumeAfterHold() asks
    // the engine again instead.
    if (m_liveRecoveryTimer.isActive())
        m_heldReason = m_pendingReason;
    cancelLiveRecoveryTimers();
}

void LiveRecovery::resumeAfterHold()
{
    if (m_liveUserPaused || m_held)
        return;
    // The position stood still meanwhile: the stall watch starts afresh.
    if (m_lastLiveProgressAt)
        m_lastLiveProgressAt = std::chrono::steady_clock::now();
    // The exchange empties the slot before scheduling, so a kept reason is taken up once. It gets
    // the usual backoff delay, while a stream found buffering gets a full new buffering timeout.
    if (const auto held = std::exchange(m_heldReason, std::nullopt))
        scheduleLivePlaybackRecovery(*held);
    else if (m_player && m_player->isBuffering())
        scheduleLiveBufferingRecovery();
}

void LiveRecovery::setExiting()
{
    m_isExiting = true;
    cancelLiveRecoveryTimers();
    m_watchdog.stop();
}

void LiveRecovery::setPlayerDisposed()
{
    m_isPlayerDisposed = true;
    cancelLiveRecoveryTimers();
    m_watchdog.stop();
}

void LiveRecovery::cancelLiveRecoveryTimers()
{
    m_liveRecoveryTimer.stop();
    m_liveBufferingTimer.stop();
}

bool LiveRecovery::recoveryAllowed() const
{
    // The pointer is tested before it is used, so callers may use m_player once this returns true.
    // While a restart runs the answer is false: an error signalled then is dropped unless the
    // stream is paused or held, and the restart reports its own failed open.
    return m_player && !m_player->isDisposed() && !m_isPlayerDisposed && !m_isExiting && !m_liveUserPaused && !m_held &&
           !m_liveRestarting;
}

LiveRecovery::milliseconds LiveRecovery::liveRecoveryDelay() const
{
    // The attempt count is the index, held within the table: with the default values 0 attempts
    // give 1000 ms, 2 give 4000 ms, and 7 fall back to index 3 with 8000 ms.
    const auto last = m_timings.backoff.size() - 1;
    return m_timings.backoff[std::min<std::size_t>(std::size_t(std::max(m_liveRecoveryAttempts, 0)), last)];
}

void LiveRecovery::scheduleLivePlaybackRecovery(const QString& reason, std::optional<milliseconds> delay)
{
    if (!recoveryAllowed()) {
        if (heldForNow())
            m_heldReason = reason;
        return;
    }
    m_liveRecoveryTimer.stop();
    // Errors and failed restarts come without a delay and take the backoff. The buffering timeout
    // and the stall watch pass 0, as they have already waited for their own limit.
    const milliseconds wait = delay.value_or(liveRecoveryDelay());
    // The count rises when a restart begins and is cleared by playback. After a first error,
    // restarts 1 to 3 may fail unnoticed; when the fourth fails the count is 4, the flag is set,
    // and the next restart is still scheduled.
    if (m_liveRecoveryAttempts >= kUnavailableAfterFailedRestarts)
        setStreamUnavailable(true);
    m_pendingReason = reason;
    m_liveRecoveryTimer.start(wait);
    qDebug().noquote() << "[Player] Live recovery (" + reason + ") in" << wait.count() << "ms, after" << m_liveRecoveryAttempts
                       << "restarts";
    emit recoveryScheduled(reason, wait);
}

void LiveRecovery::scheduleLiveBufferingRecovery()
{
    if (!recoveryAllowed())
        return;
    // Starting a running QTimer begins its interval again, so a repeated buffering signal extends
    // the wait.
    m_liveBufferingTimer.start();
}

// The reason is taken by value so that the coroutine owns it: m_pendingReason may change while the
// engine stops or opens.
QCoro::Task<> LiveRecovery::restartLivePlayback(QString reason)
{
    if (!recoveryAllowed())
        co_return;
    QPointer<LiveRecovery> self(this);
    m_liveRestarting = true;
    cancelLiveRecoveryTimers();
    ++m_liveRecoveryAttempts;
    // Forgetting the old progress keeps the watchdog quiet until the reopened stream has moved
    // once, so time spent on the restart does not count as a stall.
    m_lastLivePosition = UnifiedPlayer::Duration(0);
    m_lastLiveProgressAt.reset();
    emit restartStarted(reason, m_liveRecoveryAttempts);
    // A listener of restartStarted may have deleted this object, so the check is needed even
    // before the first suspension.
    if (!self)
        co_return;

    QPointer<UnifiedPlayer> player = m_player;
    try {
        co_await player->stop();
    } catch (...) {
        // A failed stop does not keep the stream from being opened again.
    }
    if (!self)
        co_return;
    // Reads members through this, so it may only be called after self has been checked.
    const auto leaving = [&] { return m_isPlayerDisposed || m_isExiting || !m_player || m_player->isDisposed(); };
    if (leaving() || m_held) {
        // Held meanwhile: the restart is taken up again once the hold ends.
        if (m_held && !leaving())
            m_heldReason = reason;
        m_liveRestarting = false;
        co_return;
    }

    std::exception_ptr failure;
    try {
        co_await m_player->open(m_url, m_options);
    } catch (...) {
        // The exception is stored so that the check of self comes before any member is touched, on
        // success and failure alike.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        m_liveUserPaused = false;
        if (!leaving())
            m_liveRestarting = false;
        co_return;
    }
    qDebug().noquote() << "[Player] Live recovery failed (" + reason + "): " + errorMessage(failure);
    if (!leaving()) {
        // Held meanwhile, the schedule keeps it until the hold ends.
        m_liveRestarting = false;
        // The restarting flag has to be down by now; otherwise recoveryAllowed() would refuse and
        // the chain of retries would end here.
        scheduleLivePlaybackRecovery(QString::fromLatin1(kRestartFailed));
    }
}

void LiveRecovery::setStreamUnavailable(bool unavailable)
{
    if (unavailable == m_streamUnavailable)
        return;
    m_streamUnavailable = unavailable;
    emit streamUnavailableChanged();
}

void LiveRecovery::onPosition(UnifiedPlayer::Duration position)
{
    // A repeated position must not renew the progress time, or the watchdog could not see a frozen
    // stream. Any other value counts as progress, a smaller one too.
    if (position == m_lastLivePosition)
        return;
    m_lastLivePosition = position;
    m_lastLiveProgressAt = std::chrono::steady_clock::now();
    // The engine's playing flag only says it is not paused (it is set as soon as an address
    // opens): the stream plays once its position moves while nothing is waited for.
    if (m_player && m_player->isPlaying() && !m_player->isBuffering() && position > UnifiedPlayer::Duration(0))
        onPlaysAgain();
}

void LiveRecovery::onPlaysAgain()
{
    m_heldReason.reset();
    // Runs for position changes during normal playback as well, so it returns early when there is
    // no count, timer or flag to clear.
    if (m_liveRecoveryAttempts == 0 && !m_liveRecoveryTimer.isActive() && !m_liveBufferingTimer.isActive() &&
        !m_streamUnavailable)
        return;
    m_liveRecoveryAttempts = 0;
    cancelLiveRecoveryTimers();
    setStreamUnavailable(false);
}

void LiveRecovery::onBuffering(bool buffering)
{
    if (buffering)
        scheduleLiveBufferingRecovery();
    else
        m_liveBufferingTimer.stop();
}

void LiveRecovery::onError(const QString&)
{
    scheduleLivePlaybackRecovery(QString::fromLatin1(kPlayerError));
}

void LiveRecovery::onWatchdog()
{
    // Without a first movement there is no progress time, and the stall watch does not judge the
    // stream. With the defaults, a position that last moved at 0 s passes the checks at 8 s and 16
    // s and is caught at 24 s.
    if (!recoveryAllowed() || !m_player->isPlaying() || m_player->isBuffering() || !m_lastLiveProgressAt)
        return;
    if (std::chrono::steady_clock::now() - *m_lastLiveProgressAt >= m_timings.stallThreshold)
        scheduleLivePlaybackRecovery(QString::fromLatin1(kStalledPosition), milliseconds(0));
}

}  // namespace velto
