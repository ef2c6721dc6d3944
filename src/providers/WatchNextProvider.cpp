/*
 * Requests a synchronisation of the row when the watch history changes, provided it holds a value
 * and no player is active.
 */
#include "providers/WatchNextProvider.h"

#include "app/AppRoot.h"
#include "core/AppLifecycleTracker.h"
#include "core/WatchNextService.h"

namespace velto {

namespace {

constexpr auto kWatchHistoryProvider = "watchHistoryProvider";

}  // namespace

void followWatchHistory(const Ref& ref, const ProviderBase& history)
{
    // The history is held by reference, so it must outlive the listener.
    const auto check = [ref, &history] {
        if (!ref.mounted() || AppLifecycleTracker::isPlayerActive())
            return;
        const auto cell = ref.container().cell(history);
        if (cell && cell->hasValue())
            WatchNextService::requestSync();
    };
    ref.listen(history, check);
    // Covers a history that already has its value before the first change.
    check();
}

const Provider<std::monostate> watchNextSyncProvider(QStringLiteral("watchNextSyncProvider"), [](Ref ref) {
    // The watch history comes with the library's providers; found by its name.
    if (const ProviderBase* history = ProviderBase::find(QString::fromLatin1(kWatchHistoryProvider)))
        followWatchHistory(ref, *history);
    return std::monostate{};
});

namespace {

// Registers the provider during static initialisation; the comma expression only supplies a value
// to store. It must stay below watchNextSyncProvider, since objects in one source file are
// initialised in order.
const bool kept = (AppRoot::keepAliveWhileNoPlayer(watchNextSyncProvider), true);

}  // namespace

}  // namespace velto
