/*
 * Ties one engine to one live address. The constructor builds the engine and passes badge,
 * recovery and playing changes on as this object's own signals; start() then writes the preset and
 * opens the address. Pause, hold and exit requests go to the recovery object, which decides
 * whether the stream may be opened again. release() ends all of it once, and m_released turns
 * later pause and hold calls into no-ops.
 */
#include "features/player/LivePlayback.h"

#include "features/player/engine/PlayerFactory.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerConfig.h"

#include <QDebug>
#include <QPointer>

namespace velto {

namespace {

OpenOptions liveOptions()
{
    OpenOptions options;
    options.live = true;
    return options;
}

}  // namespace

LivePlayback::LivePlayback(Container& container, QString url, QStringList badges, QObject* parent)
    : QObject(parent), m_url(std::move(url)), m_player(container.read(playerFactoryProvider).create())
{
    m_badges = std::make_unique<MediaBadges>(*m_player, container.read(playbackTimingsProvider).badgeDebounce, std::move(badges));
    connect(m_badges.get(), &MediaBadges::changed, this, &LivePlayback::mediaInfoChanged);
    m_recovery = std::make_unique<LiveRecovery>(*m_player, m_url, liveOptions(), container.read(liveRecoveryTimingsProvider));
    connect(m_recovery.get(), &LiveRecovery::streamUnavailableChanged, this, &LivePlayback::streamUnavailableChanged);
    connect(m_player.get(), &UnifiedPlayer::playingStream, this, [this](bool playing) {
        if (playing == m_isPlaying)
            return;
        m_isPlaying = playing;
        emit playingChanged();
    });
}

LivePlayback::~LivePlayback()
{
    release();
}

QCoro::Task<> LivePlayback::start()
{
    // This object may be deleted while the coroutine is suspended. The guard is tested before
    // m_released because members may only be read while it is still set.
    QPointer<LivePlayback> self(this);
    try {
        co_await PlayerConfig::applyPresetToPlayer(*m_player, PlayerConfig::livePreset(DeviceType::desktop));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[LiveTv] the live preset was not applied:" << e.what();
    }
    if (!self || m_released)
        co_return;
    try {
        co_await m_player->open(m_url, liveOptions());
    } catch (const std::exception& e) {
        // The engine tells load failures on its error stream, which the recovery follows.
        qDebug().noquote() << "[LiveTv] the stream did not open:" << e.what();
    }
}

void LivePlayback::togglePause()
{
    if (m_released)
        return;
    if (m_isPlaying) {
        // The recovery hears of the pause first, so a restart already due is stopped before the
        // engine pauses.
        m_recovery->setUserPaused(true);
        m_player->pause();
    } else {
        m_recovery->setUserPaused(false);
        m_player->play();
    }
}

void LivePlayback::setHeld(bool held)
{
    if (!m_released)
        m_recovery->setHeld(held);
}

void LivePlayback::setExiting()
{
    if (m_recovery)
        m_recovery->setExiting();
}

void LivePlayback::release()
{
    if (m_released)
        return;
    // Set before the teardown, so a second call returns at once, such as the destructor's after
    // discard().
    m_released = true;
    m_recovery->setExiting();
    m_badges->close();
    disconnect(m_player.get(), nullptr, this, nullptr);
    m_player->dispose();
}

void LivePlayback::discard(std::unique_ptr<LivePlayback> playback)
{
    if (!playback)
        return;
    // This tears the playback down; the smart pointer's own release() afterwards gives up
    // ownership, which leaves the deletion to deleteLater() alone.
    playback->release();
    // Whatever still runs on the engine's release finishes on this turn of the event loop.
    playback.release()->deleteLater();
}

}  // namespace velto
