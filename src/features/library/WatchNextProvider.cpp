/*
 * Requests a sync of the watch-next row once when following starts and again on changes of the
 * history, provided it holds a value and no player is active.
 */
#include "features/library/WatchNextProvider.h"

#include "features/auth/AuthProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/WatchNextService.h"

namespace velto {

void followWatchHistory(const Ref& ref, const ProviderBase& history)
{
    const auto check = [ref, &history] {
        if (!ref.mounted() || AppLifecycleTracker::isPlayerActive())
            return;
        const auto cell = ref.container().cell(history);
        if (cell && cell->hasValue())
            WatchNextService::requestSync();
    };
    ref.listen(history, check);
    // The direct call covers a history that already holds a value when the following starts,
    // without waiting for its next change.
    check();
}

const Provider<std::monostate> watchNextSyncProvider(QStringLiteral("watchNextSyncProvider"), [](Ref ref) {
    // Signed out there is no history to follow (and asking for it would only be refused).
    if (ref.watch(authProvider).status() != AuthStatus::Authenticated)
        return std::monostate{};
    followWatchHistory(ref, watchHistoryProvider);
    return std::monostate{};
});

}  // namespace velto
