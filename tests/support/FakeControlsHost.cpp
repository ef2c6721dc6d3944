/*
 * Joins a player to the controls: four of its signals become one notification, and times, seeks
 * and toggles go through to it while it exists and is not disposed. Without a usable player the
 * times read zero, yet seeks and toggles are still logged.
 */
#include "support/FakeControlsHost.h"

namespace velto::test {

FakeControlsHost::FakeControlsHost(UnifiedPlayer* player, QObject* parent) : QObject(parent), m_player(player)
{
    // Playing, buffering, position and duration share one notify signal, so QML reads all four
    // again whichever of them changed.
    connect(player, &UnifiedPlayer::positionChanged, this, &FakeControlsHost::playbackChanged);
    connect(player, &UnifiedPlayer::playingStream, this, &FakeControlsHost::playbackChanged);
    connect(player, &UnifiedPlayer::bufferingStream, this, &FakeControlsHost::playbackChanged);
    connect(player, &UnifiedPlayer::durationStream, this, &FakeControlsHost::playbackChanged);
}

qint64 FakeControlsHost::positionMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(effectivePosition()).count();
}

qint64 FakeControlsHost::durationMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(effectiveDuration()).count();
}

PlayerControlsHost::Duration FakeControlsHost::effectivePosition() const
{
    return m_player && !m_player->isDisposed() ? m_player->position() : Duration::zero();
}

PlayerControlsHost::Duration FakeControlsHost::effectiveDuration() const
{
    return m_player && !m_player->isDisposed() ? m_player->duration() : Duration::zero();
}

QCoro::Task<> FakeControlsHost::seekToPosition(Duration target)
{
    // Logged before the player is awaited, so the line is there even when the seek fails.
    calls << QStringLiteral("seek %1").arg(std::chrono::duration_cast<std::chrono::milliseconds>(target).count());
    if (m_player && !m_player->isDisposed())
        co_await m_player->seek(target);
}

void FakeControlsHost::togglePlayback()
{
    calls << QStringLiteral("toggle");
    if (m_player && !m_player->isDisposed())
        m_player->playOrPause();
}

}  // namespace velto::test
