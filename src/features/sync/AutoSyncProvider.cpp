/*
 * Decides which sources are due for synchronisation and takes them through the backend in one
 * background sweep. An evaluation of autoSyncProvider filters the list by interval, by failure
 * pause and by what the user is already synchronising, then starts runAutoSync without waiting for
 * it. The sweep calls syncOne for one source after another and reports outcomes to
 * AutoSyncNotifier, which holds the running flag and the pauses. A new evaluation comes about
 * through the reload of sourcesProvider after a sweep, or through the timer set in withoutPaused.
 */
#include "features/sync/AutoSyncProvider.h"

#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceActions.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/SourceSyncRegistry.h"
#include "features/sync/SyncSequence.h"
#include "net/BackendClient.h"
#include "net/CacheService.h"
#include "platform/AppLifecycleTracker.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace velto {

namespace {

using std::chrono::milliseconds;

constexpr qint64 kDayMs = 86'400'000;

// Cancelled is kept apart from Failed because it ends the whole sweep and is not recorded, so
// playback adds no retry pause to a source.
enum class Outcome { Succeeded, Failed, Cancelled };

// One source's synchronisation: its items until the first result or error.
QCoro::Task<Outcome> syncOne(SourceActions actions, Source source, std::shared_ptr<CancelToken> token)
{
    bool succeeded = false;
    std::exception_ptr failure;
    try {
        auto sequence = actions.syncWithProgress(source.id(), source, token);
        auto it = co_await sequence.begin();
        while (it != sequence.end()) {
            if (token->isCancelled())
                co_return Outcome::Cancelled;
            const SyncProgress& item = *it;
            if (item.error())
                qDebug().noquote() << QStringLiteral("auto_sync: sync error for %1: %2").arg(source.quotedName(), *item.error());
            // A result counts as success even when the same item also carries an error. A sequence
            // that ends with neither leaves this false and yields Failed.
            if (item.result())
                succeeded = true;
            if (item.result() || item.error())
                break;  // leaving the sequence closes the backend's stream
            co_await ++it;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (endsSilently(failure, token))
            co_return Outcome::Cancelled;
        qDebug().noquote() << QStringLiteral("auto_sync: exception for %1: %2").arg(source.quotedName(), errorMessage(failure));
    }
    // A token cancelled after the result arrived still wins: the sweep stops and no outcome is
    // stored for this source.
    if (token->isCancelled())
        co_return Outcome::Cancelled;
    co_return succeeded ? Outcome::Succeeded : Outcome::Failed;
}

QCoro::Task<> runAutoSync(SourceActions actions, QList<Source> due, QPointer<AutoSyncNotifier> memory, QPointer<SourceSyncRegistry> registry,
                          QPointer<Container> container)
{
    // Set before the first suspension, so an evaluation that runs while this sweep waits sees the
    // flag and starts no second one.
    memory->setSweepRunning(true);
    // One token serves the whole sweep. It is also the context object of the connection below,
    // whose lambda holds it by raw pointer so that the connection does not keep it alive.
    const auto token = CancelToken::create();
    // Playback has priority: the request in flight is aborted at once.
    QObject::connect(&AppLifecycleTracker::instance(), &AppLifecycleTracker::playerActiveChanged, token.get(), [t = token.get()](bool active) {
        if (active && !t->isCancelled()) {
            qDebug().noquote() << "auto_sync: cancelled for playback (playback_active)";
            t->cancel();
        }
    });
    try {
        for (const Source& source : due) {
            if (token->isCancelled() || AppLifecycleTracker::isPlayerActive())
                break;
            // The user started this one meanwhile.
            if (registry && registry->isSyncing(source.id()))
                continue;
            qDebug().noquote() << QStringLiteral("auto_sync: starting sync for %1 (%2)").arg(source.quotedName(), source.id());
            const Outcome outcome = co_await syncOne(actions, source, token);
            if (outcome == Outcome::Cancelled)
                break;
            qDebug().noquote() << QStringLiteral("auto_sync: finished sync for %1").arg(source.quotedName());
            if (memory)
                memory->recordOutcome(source, outcome == Outcome::Succeeded);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "auto_sync: the sweep failed:" << e.what();
    }
    QObject::disconnect(&AppLifecycleTracker::instance(), nullptr, token.get(), nullptr);
    // The flag falls before sourcesProvider is invalidated; the evaluation triggered by that
    // reload would otherwise find a sweep running and return false.
    if (memory)
        memory->setSweepRunning(false);
    if (token->isCancelled() || !container)
        co_return;
    // Emptied before the invalidations, so that the reload is not answered with responses cached
    // before the sweep. The container may go away during this wait, hence the second check.
    co_await container->read(cacheServiceProvider)->clear();
    if (!container)
        co_return;
    container->invalidate(sourcesProvider);
    reloadCatalogueAndFeeds(*container);
    qDebug().noquote() << "auto_sync: the sweep is over; the sources are read again";
}

}  // namespace

namespace auto_sync_detail {

QList<Source> sourcesDueForSync(const QList<Source>& sources, const QDateTime& now)
{
    QList<Source> due;
    for (const Source& s : sources) {
        if (!s.isActive() || s.contentSyncInProgress() || s.liveSyncInProgress())
            continue;
        if (!s.lastSyncedAt()) {
            due.append(s);
            continue;
        }
        const auto interval = s.autoSyncEveryDays();
        if (!interval || *interval <= 0)
            continue;  // no periodic synchronisation
        // Synchronised 47 hours ago, a source counts 1 day and is not due at an interval of 2; at
        // 48 hours it is. A last synchronisation later than `now` gives zero or less, which is
        // below any interval that gets here.
        const qint64 days = s.lastSyncedAt()->msecsTo(now) / kDayMs;  // whole days, toward zero
        if (days >= *interval)
            due.append(s);
    }
    return due;
}

milliseconds retryPause(int failures, const RetryPauses& pauses)
{
    milliseconds pause = pauses.first;
    // With the default pauses, failure 1 gives 60 s, failure 2 gives 120 s and failure 6 gives
    // 1920 s; failure 7 reaches 3840 s and is cut to 3600 s. Stopping at the longest pause also
    // keeps a large count from overflowing the value.
    for (int i = 1; i < failures && pause < pauses.longest; ++i)
        pause *= 2;
    return std::min(pause, pauses.longest);
}

}  // namespace auto_sync_detail

QList<Source> AutoSyncNotifier::withoutPaused(const QList<Source>& due, const QDateTime& now)
{
    QList<Source> out;
    QDateTime earliest;
    for (const Source& s : due) {
        const auto it = m_pauses.find(s.id());
        // An entry whose time has passed stays in the map with its count, so the next failure goes
        // on doubling instead of starting again at the first pause.
        if (it != m_pauses.end() && it->second.until > now) {
            if (!earliest.isValid() || it->second.until < earliest)
                earliest = it->second.until;
            continue;
        }
        out.append(s);
    }
    // One wake-up is enough: a new timer is set only when it would fire before the pending one.
    if (earliest.isValid() && (!m_wakeAt.isValid() || earliest < m_wakeAt)) {
        m_wakeAt = earliest;
        // The extra millisecond puts the wake-up past the end, since a pause holds as long as
        // `until` is later than `now`.
        const qint64 wait = std::max<qint64>(0, now.msecsTo(earliest)) + 1;
        QTimer::singleShot(milliseconds(wait), this, [this, at = earliest] {
            // A timer overtaken by an earlier one still fires, but must not clear a wake time that
            // belongs to another timer.
            if (m_wakeAt == at)
                m_wakeAt = QDateTime();
            if (ref().mounted())
                ref().invalidate(autoSyncProvider);
        });
    }
    return out;
}

void AutoSyncNotifier::recordOutcome(const Source& source, bool succeeded)
{
    if (succeeded) {
        m_pauses.erase(source.id());
        return;
    }
    Pause& p = m_pauses[source.id()];
    ++p.failures;
    const milliseconds pause = auto_sync_detail::retryPause(p.failures, m_retryPauses);
    // The pause counts from the end of the failed attempt, not from its start.
    p.until = clock::now().addMSecs(pause.count());
    qDebug().noquote() << QStringLiteral("auto_sync: %1 is tried again in %2 s").arg(source.quotedName()).arg(pause.count() / 1000.0);
}

const NotifierProvider<AutoSyncNotifier> autoSyncStateProvider(QStringLiteral("autoSyncStateProvider"));

const FutureProvider<bool> autoSyncProvider(QStringLiteral("autoSyncProvider"), [](Ref ref) -> QCoro::Task<bool> {
    if (ref.notifier(autoSyncStateProvider).sweepRunning() || AppLifecycleTracker::isPlayerActive()) {
        // Still follow the list: its reload at the end of the sweep evaluates this again.
        ref.watch(sourcesProvider);
        co_return false;
    }
    const QList<Source> sources = co_await ref.watchFuture(sourcesProvider);
    const QDateTime now = clock::now();
    auto& registry = ref.notifier(sourceSyncRegistryProvider);
    // Pauses are applied to due sources only, so a paused source that is no longer due sets no
    // timer.
    QList<Source> due = ref.notifier(autoSyncStateProvider).withoutPaused(auto_sync_detail::sourcesDueForSync(sources, now), now);
    // A source the user is synchronising is left to that synchronisation.
    due.removeIf([&registry](const Source& s) { return registry.isSyncing(s.id()); });
    if (due.isEmpty())
        co_return false;
    qDebug().noquote() << QStringLiteral("auto_sync: %1 source(s) due for sync").arg(due.size());
    const Profile profile = co_await ref.readFuture(currentProfileProvider);
    // Another evaluation may have started a sweep, or playback begun, meanwhile.
    if (!ref.mounted() || ref.notifier(autoSyncStateProvider).sweepRunning() || AppLifecycleTracker::isPlayerActive())
        co_return false;
    auto& memory = ref.notifier(autoSyncStateProvider);
    // Not awaited: a QCoro task starts at once and runs on after its handle is dropped. The
    // notifiers and the container are handed over as QPointers because they may go away while the
    // sweep waits.
    runAutoSync(SourceActions(ref.read(dioProvider), profile.id()), due, &memory, &ref.notifier(sourceSyncRegistryProvider), &ref.container());
    co_return true;
});

}  // namespace velto
