/*
 * Emits the tracker's present player flag first and then each change, so a new listener starts
 * with a value.
 */
#include "platform/PlayerActivityProvider.h"

#include "platform/AppLifecycleTracker.h"

namespace velto {

const StreamProvider<bool> playerActivityProvider(QStringLiteral("playerActivityProvider"), [](StreamRef<bool> ref) {
    auto& tracker = AppLifecycleTracker::instance();
    ref.emitValue(tracker.playerActive());
    auto conn = QObject::connect(&tracker, &AppLifecycleTracker::playerActiveChanged, [ref](bool active) { ref.emitValue(active); });
    // The connection has no receiver object that would end it, so it is cut here.
    ref.onDispose([conn] { QObject::disconnect(conn); });
});

}  // namespace velto
