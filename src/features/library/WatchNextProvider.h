// Keeps the platform's row of titles to watch next in line with the watch history: whenever the
// history holds a list (also while it reloads, or after a failure with an earlier list kept) and
// no player page shows, a synchronisation of the row is requested (which the desktop's row-less
// platform ignores). It follows the history only while a user is signed in. The application
// registers it with the root, which keeps it built while no player page shows.
#pragma once

#include "state/Container.h"

#include <variant>

namespace velto {

// A provider without a value; reading it starts following the history.
extern const Provider<std::monostate> watchNextSyncProvider;

// The following itself, over a given history provider, until the calling cell recomputes.
void followWatchHistory(const Ref& ref, const ProviderBase& history);

}  // namespace velto
