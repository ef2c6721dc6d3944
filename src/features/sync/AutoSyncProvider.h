// Automatic synchronisation: while the application is open and no video plays, the current
// profile's sources that were never synchronised, or whose interval in days has run out, are
// synchronised one at a time in the background. A player that becomes active cancels the sweep
// at once. After a sweep that was not cancelled, the response cache is emptied and the sources,
// the catalogue and the feeds are loaded again.
//
// A source whose automatic synchronisation failed waits before it is tried again in this run:
// 1 minute, doubling with each further failure up to 1 hour, until one succeeds; when the pause
// ends the sweep is evaluated again. Cancellation by playback is no failure. An interval of 0
// days means no periodic synchronisation. A source that the user is synchronising
// (SourceSyncRegistry) is left out.
#pragma once

#include "records/Source.h"
#include "state/Container.h"

#include <QDateTime>
#include <QList>
#include <chrono>
#include <map>

namespace velto {

// Watched by the application root while no player shows; its value says whether this evaluation
// started a sweep (it never waits for one).
extern const FutureProvider<bool> autoSyncProvider;

namespace auto_sync_detail {
// The pause after the first failure, doubled with each further one up to the longest.
struct RetryPauses {
    std::chrono::milliseconds first{60'000};
    std::chrono::milliseconds longest{3'600'000};
};
// The due sources of the list, in its order, at `now` (failure pauses aside).
QList<Source> sourcesDueForSync(const QList<Source>& sources, const QDateTime& now);
// The pause after `failures` failures in a row.
std::chrono::milliseconds retryPause(int failures, const RetryPauses& pauses = {});
}  // namespace auto_sync_detail

// What the automatic synchronisation remembers in one container: whether a sweep runs (its
// state), the pause of each source that failed, and when the pending re-evaluation wakes. Nothing
// watches or invalidates it, so it lasts as long as its container.
class AutoSyncNotifier : public Notifier<bool> {
    Q_OBJECT
public:
    // Tests give shorter pauses through an override.
    explicit AutoSyncNotifier(auto_sync_detail::RetryPauses pauses = {}) : m_retryPauses(pauses) {}
    bool build() override { return false; }

    bool sweepRunning() const { return state(); }
    void setSweepRunning(bool running) { setState(running); }
    // The sources of `due` that are not in a pause; the sweep is evaluated again when the first
    // of those pauses ends.
    QList<Source> withoutPaused(const QList<Source>& due, const QDateTime& now);
    // A success ends the source's pauses; a failure starts its next one.
    void recordOutcome(const Source& source, bool succeeded);

private:
    struct Pause {
        int failures = 0;
        QDateTime until;
    };
    auto_sync_detail::RetryPauses m_retryPauses;
    std::map<QString, Pause> m_pauses;
    // When the pending re-evaluation runs; invalid while none is pending.
    QDateTime m_wakeAt;
};
extern const NotifierProvider<AutoSyncNotifier> autoSyncStateProvider;

}  // namespace velto
