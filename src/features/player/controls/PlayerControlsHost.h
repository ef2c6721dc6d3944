// What the player controls need of the page that hosts them: its view of the position and the
// length, and the page's own operations (seeking, play and pause with its progress report,
// leaving, the next item). The page's controller implements it; the controls hold it as a QObject,
// and the page's own parts (its progress reports, the next-item countdown) go through it too.
//
// `PlayerControls.qml` also reads these properties of the host object: `title` (text), `live`,
// `hasNextEpisode`, `playing`, `buffering`, `position` and `duration` (milliseconds, 0 while the
// length is unknown), `mediaInfo` (list of texts), `autoPlayCountdown` (integer) and
// `nextEpisodePopupVisible`, and `replay` (a replay of a past programme, whose seek bar seeks
// once on release).
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QtPlugin>

#include <qcoro/qcorotask.h>

namespace velto {

class PlayerControlsHost {
public:
    using Duration = UnifiedPlayer::Duration;

    virtual ~PlayerControlsHost() = default;

    // The page has closed: nothing may act on it any more.
    virtual bool isClosed() const = 0;
    virtual bool isLive() const = 0;
    virtual bool hasNextEpisode() const = 0;
    virtual bool isNextEpisodePopupVisible() const = 0;
    // The position and the length as the page counts them (the length is zero while unknown).
    virtual Duration effectivePosition() const = 0;
    virtual Duration effectiveDuration() const = 0;
    // The length is known and at most 1 s of it remains.
    bool hasReachedPlaybackEnd() const
    {
        const Duration length = effectiveDuration();
        return length > Duration::zero() && effectivePosition() >= length - std::chrono::seconds(1);
    }

    // Seeks to the target, kept between 0 and the length.
    virtual QCoro::Task<> seekToPosition(Duration target) = 0;
    // Pauses or resumes; a pause of an on-demand item reports the position.
    virtual void togglePlayback() = 0;
    // Leaves the page (progress, the end of the registration, then the page goes).
    virtual void exit() = 0;
    virtual void navigateToNextEpisode(bool markCurrentEpisodeCompleted) = 0;
    virtual void cancelAutoPlay() = 0;
};

}  // namespace velto

Q_DECLARE_INTERFACE(velto::PlayerControlsHost, "app.velto.PlayerControlsHost")
