// The media badges of the player page (PlayerMediaInfo: resolution, channels, sample rate, ...),
// computed again a short quiet time after the engine tells other active tracks, another audio
// format or another picture size; once the picture's size is known they stay as they are. The
// caller's own badges (a live channel's, guessed from its name) show until the engine tells
// anything, and follow the engine's.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <optional>

namespace velto {

class MediaBadges : public QObject {
    Q_OBJECT

public:
    // Follows the engine's tracks, audio format and size; `debounce` is the quiet time.
    MediaBadges(UnifiedPlayer& player, std::chrono::milliseconds debounce, QStringList fallback = {}, QObject* parent = nullptr);

    QStringList badges() const { return m_badges; }
    // The page closed: the badges stay as they are.
    void close();

signals:
    void changed();

private:
    void schedule();
    void refresh();
    void unfollow();

    const std::chrono::milliseconds m_debounce;
    const QStringList m_fallback;
    QList<QMetaObject::Connection> m_subscriptions;
    QTimer m_timer;
    UnifiedAudioParams m_audioParams;
    std::optional<UnifiedVideoTrack> m_videoTrack;
    std::optional<UnifiedAudioTrack> m_audioTrack;
    std::optional<int> m_width;
    std::optional<int> m_height;
    QStringList m_badges;
    bool m_settled = false;
    bool m_closed = false;
};

}  // namespace velto
