// The periods and delays of playback: the stream heartbeat, the player's tick, its progress
// saves and its grace before a start-failure notice. One provider, so tests can shorten them all.
#pragma once

#include "state/Container.h"

#include <chrono>

namespace velto {

struct PlaybackTimings {
    using ms = std::chrono::milliseconds;
    // Between heartbeats of a registered stream; the first comes one period after the start.
    ms heartbeat{15'000};
    // How long a start waits at most for the stop of the page before it.
    ms stopWait{3'000};
    // The player page's tick (resume, end of the item, next-item countdown).
    ms tick{500};
    // Between progress reports while playing.
    ms progressSave{30'000};
    // Quiet time after the last error before an on-demand stream that never played is reported.
    ms startFailureGrace{4'000};
    // Quiet time before the media badges are computed again.
    ms badgeDebounce{200};
    // Between knowing the saved position and seeking to it.
    ms resumeDelay{500};
    // One step of the next-item countdown.
    ms countdownStep{1'000};
};

extern const Provider<PlaybackTimings> playbackTimingsProvider;

}  // namespace velto
