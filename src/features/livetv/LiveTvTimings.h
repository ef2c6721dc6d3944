// The periods of the live-TV player: how long the channel banner shows, the wait after the last
// typed digit, the delay that gathers switch requests, the settling time of a switch, and how long
// leaving or switching waits for the end of a registration. One provider, so tests shorten them.
#pragma once

#include "state/Container.h"

#include <chrono>

namespace velto {

struct LiveTvTimings {
    using ms = std::chrono::milliseconds;
    ms banner{4'000};
    // After the last digit, the typed number is taken.
    ms digitCommit{900};
    // Requests closer together than this make one switch, to the last one asked for.
    ms switchDelay{250};
    // After a switch has its new player, before the next switch may start.
    ms switchSettle{350};
    // A backend that does not answer the end of a registration holds no key longer than this.
    ms stopLimit{2'000};
};

extern const Provider<LiveTvTimings> liveTvTimingsProvider;

}  // namespace velto
