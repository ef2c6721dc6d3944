/*
 * Reports how far an item has been watched and seeks back to the saved place when it is opened
 * again. The save timer, a pause and the leaving page each take a Report of the current position,
 * which send() passes to the history service. tick() keeps asking for the restore until the length
 * is known, after which it is tried once. close() stops the timer and any restore still waiting,
 * then invalidates the history providers.
 */
#include "features/player/PlaybackProgress.h"

#include "features/library/WatchHistoryProvider.h"

#include <QDebug>

#include <qcoro/qcorotimer.h>

namespace velto {

namespace {

using std::chrono::duration_cast;
using std::chrono::seconds;

constexpr qint64 kMinimumReportSeconds = 30;

qint64 wholeSeconds(std::chrono::microseconds d)
{
    // The cast cuts fractions off, so 29.9 s counts as 29 and stays below the reporting minimum.
    return duration_cast<seconds>(d).count();
}

// At least 90 % of the length, in whole seconds.
bool nearlyWatched(qint64 positionSeconds, qint64 durationSeconds)
{
    // Multiplying keeps the test in whole numbers: of 3600 s, 3240 passes (32400 against 32400)
    // and 3239 does not. An unknown length of 0 does not count as watched.
    return durationSeconds >= 1 && positionSeconds * 10 >= durationSeconds * 9;
}

}  // namespace

// Holds its own copies of all that is sent, so it stays valid when the page goes away during the
// request.
struct PlaybackProgress::Report {
    QString channelId;
    qint64 progress;
    qint64 duration;
    ProgressEpisode episode;
};

PlaybackProgress::PlaybackProgress(Container& container, PlayerControlsHost& page, PlayerArguments arguments, PlaybackTimings timings,
                                   QObject* parent)
    : QObject(parent), m_container(&container), m_page(page), m_arguments(std::move(arguments)), m_timings(timings),
      m_streamUrl(m_arguments.streamUrl)
{
    // The timer keeps running through a pause; the check keeps it from sending the same position
    // again.
    connect(&m_saveTimer, &QTimer::timeout, this, [this] {
        if (m_playing)
            save();
    });
}

void PlaybackProgress::start()
{
    // Live streams have no saves.
    if (!m_arguments.isLive && m_arguments.channelId)
        m_saveTimer.start(m_timings.progressSave);
}

void PlaybackProgress::onPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    const bool wasPlaying = m_playing;
    m_playing = playing;
    if (!m_arguments.isLive && wasPlaying && !playing)
        save();
}

void PlaybackProgress::tick()
{
    if (!m_arguments.isLive && !m_resumeAttempted)
        tryRestorePosition();
}

std::optional<PlaybackProgress::Report> PlaybackProgress::report(bool completed) const
{
    if (!m_arguments.channelId || !m_reportsProgress)
        return std::nullopt;
    const qint64 position = wholeSeconds(m_page.effectivePosition());
    const qint64 duration = wholeSeconds(m_page.effectiveDuration());
    Report report{*m_arguments.channelId, 0, duration, {}};
    if (completed) {
        // A completed report gives the length as the progress, so without a known length there is
        // nothing to send.
        if (duration <= 0)
            return std::nullopt;
        report.progress = duration;
    } else {
        if (position < kMinimumReportSeconds)
            return std::nullopt;
        // Past the 90 % mark the full length is reported: 3300 of 3600 s is sent as 3600. Live
        // items keep their real position.
        report.progress = !m_arguments.isLive && nearlyWatched(position, duration) ? duration : position;
    }
    report.episode.episodeSeason = m_arguments.episodeSeason;
    report.episode.episodeNumber = m_arguments.episodeNumber;
    if (m_arguments.episodeId) {
        report.episode.episodeId = m_arguments.episodeId;
        report.episode.episodeTitle = m_arguments.title;
        report.episode.episodeStreamUrl = m_streamUrl;
    }
    return report;
}

QCoro::Task<> PlaybackProgress::send(std::optional<Report> report)
{
    if (!report || !m_container)
        co_return;
    // Nothing of the page is used after this point: the report may outlive it.
    const auto service = m_container->read(watchHistoryServiceProvider);
    try {
        co_await service->updateProgress(report->channelId, report->progress, report->duration, report->episode);
    } catch (const std::exception& e) {
        // Dropped: the next trigger sends a fresh report.
        qDebug().noquote() << "[Player] progress report failed:" << e.what();
    }
}

QCoro::Task<> PlaybackProgress::save()
{
    // Not a coroutine itself: report() reads the page right here, before send() can suspend.
    return send(report(false));
}

QCoro::Task<> PlaybackProgress::saveCompleted()
{
    return send(report(true));
}

QCoro::Task<> PlaybackProgress::saveOnLeaving()
{
    // The completed report has no 30 s minimum, so an item of 20 s left at 18 s is still reported
    // as watched, which save() would skip.
    if (!m_arguments.isLive && nearlyWatched(wholeSeconds(m_page.effectivePosition()), wholeSeconds(m_page.effectiveDuration())))
        return saveCompleted();
    return save();
}

QCoro::Task<> PlaybackProgress::tryRestorePosition()
{
    if (m_resumeAttempted || !m_arguments.channelId || !m_reportsProgress || !m_container)
        co_return;
    if (m_arguments.skipResumeRestore) {
        m_resumeAttempted = true;
        co_return;
    }
    const qint64 duration = wholeSeconds(m_page.effectiveDuration());
    if (duration <= 4)
        co_return;  // the tick asks again once the engine knows the length
    // Set before the first suspension, so ticks that come while the history is being read do not
    // start a second restore.
    m_resumeAttempted = true;
    QPointer<PlaybackProgress> self(this);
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
    // With a length of 3600 s, saved positions from 6 to 3589 are resumed. An item reported as
    // completed was saved at its full length and so starts from the beginning.
    if (position <= 5 || position >= duration - 10)
        co_return;
    co_await QCoro::sleepFor(m_timings.resumeDelay);
    // The page may have closed during the delay, and m_page is a plain reference that cannot tell,
    // so both checks are repeated before the seek.
    if (!self || m_closed)
        co_return;
    qDebug().noquote() << "[Player] resuming at" << position << "s";
    co_await m_page.seekToPosition(seconds(position));
}

void PlaybackProgress::close()
{
    // Makes a restore that is waiting for the history or the delay give up before it seeks; a
    // report already on its way is not affected.
    m_closed = true;
    m_saveTimer.stop();
    // The history service leaves the lists alone while a player shows: they catch up here.
    if (m_arguments.channelId && m_container) {
        const QString& channelId = *m_arguments.channelId;
        m_container->invalidate(channelProgressProvider(channelId));
        m_container->invalidate(watchHistoryProvider);
        m_container->invalidate(continueWatchingProvider);
        m_container->invalidate(watchHistoryMapProvider);
        m_container->invalidate(batchProgressProvider);
        m_container->invalidate(watchedEpisodesProvider(channelId));
    }
}

}  // namespace velto
