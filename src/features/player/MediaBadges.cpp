/*
 * Gathers the latest track, audio and size values from the engine and rebuilds the badge list once
 * they have been quiet for the debounce time. Each signal stores its value and calls schedule(),
 * whose timer runs refresh(). That publishes a changed list and, when the picture size is known,
 * drops the subscriptions; close() drops them earlier.
 */
#include "features/player/MediaBadges.h"

#include "features/player/PlayerMediaInfo.h"

namespace velto {

MediaBadges::MediaBadges(UnifiedPlayer& player, std::chrono::milliseconds debounce, QStringList fallback, QObject* parent)
    : QObject(parent), m_debounce(debounce), m_fallback(std::move(fallback)), m_badges(m_fallback)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &MediaBadges::refresh);
    m_subscriptions = {
        connect(&player, &UnifiedPlayer::activeTrackStream, this,
                [this](const UnifiedActiveTrack& track) {
                    m_videoTrack = track.video();
                    m_audioTrack = track.audio();
                    schedule();
                }),
        connect(&player, &UnifiedPlayer::audioParamsStream, this,
                [this](const UnifiedAudioParams& params) {
                    m_audioParams = params;
                    schedule();
                }),
        connect(&player, &UnifiedPlayer::widthStream, this,
                [this](std::optional<int> width) {
                    m_width = width;
                    schedule();
                }),
        connect(&player, &UnifiedPlayer::heightStream, this,
                [this](std::optional<int> height) {
                    m_height = height;
                    schedule();
                }),
    };
}

void MediaBadges::schedule()
{
    if (m_settled)
        return;
    // Each new value restarts the wait: with a debounce of 200 ms, signals at 0 and 100 ms give
    // one refresh at 300 ms.
    m_timer.start(m_debounce);
}

void MediaBadges::refresh()
{
    if (m_settled || m_closed)
        return;
    const QStringList badges = buildUnifiedPlayerMediaInfo(m_audioParams, m_audioTrack, m_height, m_videoTrack, m_width, m_fallback);
    if (badges != m_badges) {
        m_badges = badges;
        emit changed();
    }
    // An unset size counts as 0, so a width of 1920 without a height does not settle the badges.
    // The list built from the full size has already been published above.
    if (m_width.value_or(0) >= 1 && m_height.value_or(0) >= 1) {
        // The picture size is known: the badges stay as they are.
        m_settled = true;
        unfollow();
    }
}

void MediaBadges::close()
{
    m_closed = true;
    m_timer.stop();
    unfollow();
}

void MediaBadges::unfollow()
{
    for (const auto& c : std::as_const(m_subscriptions))
        disconnect(c);
    m_subscriptions.clear();
}

}  // namespace velto
