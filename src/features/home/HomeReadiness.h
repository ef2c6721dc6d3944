// The periods of the home page: its automatic reloads, the waiting page's poll and patience, the
// turns of the waiting card's messages. What the sources are synchronising is SourceSyncStatus's.
#pragma once

#include "state/Container.h"

#include <chrono>
#include <optional>

namespace velto {

// The periods of the home page; one provider, so tests can shorten them.
struct HomeTimings {
    using ms = std::chrono::milliseconds;
    // The first automatic reload after a failure; each further one waits twice as long, up to the cap.
    ms retryBase{2'000};
    ms retryCap{30'000};
    int retries = 5;
    // The waiting page re-reads the sources this often, and offers to go on after its patience.
    ms waitingPoll{2'000};
    ms waitingPatience{30'000};
    // The waiting card's messages take turns this often.
    ms messageRotation{2'000};
};
extern const Provider<HomeTimings> homeTimingsProvider;

// The delay of the automatic reload after `count` of them; none once the retries are used up.
std::optional<std::chrono::milliseconds> retryDelay(const HomeTimings& timings, int count);

}  // namespace velto
