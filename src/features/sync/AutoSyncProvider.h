// Automatic synchronisation: while the application is open and no video plays, the current
// profile's sources that were never synchronised, or whose interval in days has run out, are
// synchronised one at a time in the background. A player that becomes active cancels the sweep
// at once. After a sweep that was not cancelled, the response cache is emptied and the sources,
// the catalogue and the feeds are loaded again.
//
// A source whose automatic synchronisation failed waits before it is tried again in this run:
// 1 minute, doubling with each further failure up to 1 hour, until one succeeds; when the pause
// ends the sweep is evaluated again. Cancellation by playback is no failure. An interval of 0
// days means no periodic synchronisation.
#pragma once

#include "records/Source.h"
#include "state/Container.h"

#include <QDateTime>
#include <QList>
#include <chrono>

namespace velto {

// Watched by the application root while no player shows; its value says whether this evaluation
// started a sweep (it never waits for one).
extern const FutureProvider<bool> autoSyncProvider;

namespace auto_sync_detail {
// The due sources of the list, in its order, at `now` (failure pauses aside).
QList<Source> sourcesDueForSync(const QList<Source>& sources, const QDateTime& now);
// The pause after `failures` failures in a row.
std::chrono::milliseconds retryPause(int failures);
bool sweepRunning();
// Tests: shorter pauses; and the start state (no sweep, no pauses).
void setRetryPausesForTesting(std::chrono::milliseconds first, std::chrono::milliseconds longest);
void resetForTesting();
}  // namespace auto_sync_detail

}  // namespace velto
