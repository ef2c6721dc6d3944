// What the home page reads from the profile's sources besides its choice of page: what is
// synchronising now (for the waiting cards and the pill), whether a source is new and never
// synchronised, and the periods of its reloads.
#pragma once

#include "features/sources/SourceProviders.h"
#include "state/Container.h"

#include <QDateTime>
#include <chrono>

namespace velto {

// The sources in use, in list order.
SourceList activeSources(const SourceList& sources);

// Some source of the list never completed a synchronisation and was made less than 60 s before
// now (one made "in the future" counts as recent).
bool hasRecentUnsyncedSource(const SourceList& sources, const QDateTime& now);

// What the active sources are doing.
struct SyncActivity {
    bool catalogueSyncing = false;  // some active source's content synchronisation runs
    bool liveSyncing = false;
    bool tmdbSyncing = false;
    bool recentUnsynced = false;  // hasRecentUnsyncedSource over the active ones
    friend bool operator==(const SyncActivity&, const SyncActivity&) = default;
};
SyncActivity syncActivityOf(const SourceList& sources, const QDateTime& now);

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
