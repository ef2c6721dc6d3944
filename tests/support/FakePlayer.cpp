/*
 * Keeps the state a player would report and logs what is asked of it. The publishing methods
 * compare a value with the stored one, store it and only then emit, so a slot that reads the
 * player back sees the new value. Apart from dispose(), the operations refuse a disposed player
 * first, then log, then publish what follows from the call. Opening and seeking leave the position
 * alone: it moves when the test publishes it.
 */
#include "support/FakePlayer.h"

#include <QQuickItem>

namespace velto::test {

// In the coroutines the exception is held by the task and surfaces when that is awaited;
// buildVideoWidget() throws straight at its caller.
void FakePlayer::ensureUsable() const
{
    if (m_disposed)
        throw PlayerDisposedError();
}

void FakePlayer::publishPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingStream(playing);
}

void FakePlayer::publishBuffering(bool buffering)
{
    if (buffering == m_buffering)
        return;
    m_buffering = buffering;
    emit bufferingStream(buffering);
}

void FakePlayer::publishPosition(Duration position)
{
    if (position == m_position)
        return;
    m_position = position;
    emit positionStream(position);
    emit positionChanged();
}

void FakePlayer::publishDuration(Duration duration)
{
    if (duration == m_duration)
        return;
    m_duration = duration;
    emit durationStream(duration);
}

void FakePlayer::publishTracks(const UnifiedTracks& tracks)
{
    if (tracks == m_tracks)
        return;
    m_tracks = tracks;
    emit tracksStream(tracks);
}

void FakePlayer::publishSize(std::optional<int> width, std::optional<int> height)
{
    // Each side is compared and told by itself: going from 1280x720 to 1280x800 emits the height
    // only. When both change, a slot on the width still reads the old height.
    if (width != m_width) {
        m_width = width;
        emit widthStream(width);
    }
    if (height != m_height) {
        m_height = height;
        emit heightStream(height);
    }
}

void FakePlayer::publishActiveTrack(const UnifiedActiveTrack& track)
{
    if (track == m_activeTrack)
        return;
    m_activeTrack = track;
    emit activeTrackStream(track);
}

QCoro::Task<> FakePlayer::open(QString url, OpenOptions options)
{
    ensureUsable();
    QString call = QStringLiteral("open ") + url;
    if (options.live)
        call += QStringLiteral(" live");
    if (options.httpHeaders) {
        call += QStringLiteral(" headers");
        for (const auto& [name, value] : *options.httpHeaders)
            call += QLatin1Char(' ') + name + QLatin1Char('=') + value;
    }
    record(call);
    publishPlaying(true);
    co_return;
}

QCoro::Task<> FakePlayer::play()
{
    ensureUsable();
    record(QStringLiteral("play"));
    publishPlaying(true);
    co_return;
}

QCoro::Task<> FakePlayer::pause()
{
    ensureUsable();
    record(QStringLiteral("pause"));
    publishPlaying(false);
    co_return;
}

QCoro::Task<> FakePlayer::playOrPause()
{
    ensureUsable();
    record(QStringLiteral("playOrPause"));
    publishPlaying(!m_playing);
    co_return;
}

QCoro::Task<> FakePlayer::stop()
{
    ensureUsable();
    record(QStringLiteral("stop"));
    publishPlaying(false);
    publishBuffering(false);
    publishActiveTrack({});
    co_return;
}

QCoro::Task<> FakePlayer::seek(Duration position)
{
    ensureUsable();
    record(QStringLiteral("seek %1").arg(std::chrono::duration_cast<std::chrono::milliseconds>(position).count()));
    co_return;
}

QCoro::Task<> FakePlayer::setRate(double rate)
{
    ensureUsable();
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rate > 0))
        throw PlayerError(QStringLiteral("The playback rate must be above 0"));
    record(QStringLiteral("rate %1").arg(rate));
    co_return;
}

QCoro::Task<> FakePlayer::setAudioTrack(UnifiedAudioTrack track)
{
    ensureUsable();
    // Matched by id, and the published entry is used, not the argument. An unknown id changes
    // nothing and leaves no line in the log.
    for (const auto& t : m_tracks.audio()) {
        if (t.id() == track.id()) {
            record(QStringLiteral("aid ") + t.id());
            publishActiveTrack({m_activeTrack.video(), t, m_activeTrack.subtitle()});
            break;
        }
    }
    co_return;
}

QCoro::Task<> FakePlayer::setSubtitleTrack(UnifiedSubtitleTrack track)
{
    ensureUsable();
    UnifiedSubtitleTrack chosen = track;
    // These two ids are choices rather than tracks, so they pass without being in the list; any
    // other id must be found there.
    if (track.id() != QLatin1String(kNoTrackId) && track.id() != QLatin1String(kAutoTrackId)) {
        const auto& list = m_tracks.subtitle();
        const auto found = std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.id() == track.id(); });
        if (found == list.end())
            co_return;
        chosen = *found;
    }
    record(QStringLiteral("sid ") + chosen.id());
    publishActiveTrack({m_activeTrack.video(), m_activeTrack.audio(), chosen});
    co_return;
}

QCoro::Task<> FakePlayer::applyConfiguration(PropertyMap properties)
{
    ensureUsable();
    // Kept even when the map is empty, in which case no line is logged.
    configurations << properties;
    for (const auto& [name, value] : properties)
        record(QStringLiteral("set ") + name + QLatin1Char('=') + value);
    co_return;
}

QQuickItem* FakePlayer::buildVideoWidget(QQuickItem* parent, const QString& key)
{
    ensureUsable();
    // The parent owns the item; with a null parent that falls to the caller.
    auto* item = new QQuickItem(parent);
    item->setObjectName(key);
    return item;
}

QCoro::Task<> FakePlayer::dispose()
{
    if (m_disposed)
        co_return;
    // Set before the log and the signal, so listeners already find the player disposed. A second
    // call returns above and logs nothing.
    m_disposed = true;
    record(QStringLiteral("dispose"));
    emit disposed();
    co_return;
}

}  // namespace velto::test
