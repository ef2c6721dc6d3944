#include "features/home/HomeReadiness.h"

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

const Provider<HomeTimings> homeTimingsProvider(QStringLiteral("homeTimingsProvider"), [](Ref) { return HomeTimings{}; });

std::optional<std::chrono::milliseconds> retryDelay(const HomeTimings& timings, int count)
{
    if (count >= timings.retries)
        return std::nullopt;
    const std::chrono::milliseconds doubled = timings.retryBase * (qint64(1) << count);
    return std::min(doubled, timings.retryCap);
}

}  // namespace velto
