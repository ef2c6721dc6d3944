/*
 * Reduces a source list to four sync flags and hands them to QML when at least one differs.
 * syncActivityOf() filters to the active sources first, so inactive ones never raise a flag. The
 * recency flag is judged against the clock at each update, and updates come from changes of
 * sourcesProvider.
 */
#include "features/sources/SourceSyncStatus.h"

#include "base/Clock.h"

#include <algorithm>

namespace velto {

namespace {

constexpr qint64 kRecentSourceMs = 60'000;

template <class Test>
bool any(const SourceList& sources, Test test)
{
    return std::any_of(sources.begin(), sources.end(), test);
}

}  // namespace

SourceList activeSources(const SourceList& sources)
{
    SourceList active;
    std::copy_if(sources.begin(), sources.end(), std::back_inserter(active), [](const Source& s) { return s.isActive(); });
    return active;
}

bool hasRecentUnsyncedSource(const SourceList& sources, const QDateTime& now)
{
    // Both conditions must hold for the same source. Created 59 s ago gives 59,000 < 60,000,
    // recent; exactly 60 s ago is not.
    return any(sources, [&](const Source& s) { return !s.lastSyncedAt() && s.createdAt().msecsTo(now) < kRecentSourceMs; });
}

SyncActivity syncActivityOf(const SourceList& sources, const QDateTime& now)
{
    const SourceList active = activeSources(sources);
    SyncActivity activity;
    activity.catalogueSyncing = any(active, [](const Source& s) { return s.contentSyncInProgress(); });
    activity.liveSyncing = any(active, [](const Source& s) { return s.liveSyncInProgress(); });
    activity.tmdbSyncing = any(active, [](const Source& s) { return s.tmdbSyncInProgress(); });
    activity.recentUnsynced = hasRecentUnsyncedSource(active, now);
    return activity;
}

void SourceSyncStatus::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_sources = m_container->listen(sourcesProvider, [this] { update(); });
    // Takes in the state already present instead of waiting for the next change.
    update();
}

void SourceSyncStatus::update()
{
    const AsyncValue<SourceList> sources = m_container->read(sourcesProvider);
    // Without a value an empty list is judged, which makes all four flags false.
    const SyncActivity activity = syncActivityOf(sources.hasValue() ? sources.value() : SourceList{}, clock::now());
    if (activity == m_activity)
        return;
    m_activity = activity;
    emit changed();
}

}  // namespace velto
