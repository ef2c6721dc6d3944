// Whether a player page is registered (AppLifecycleTracker), as a stream of booleans.
#pragma once

#include "state/Container.h"

namespace velto {

extern const StreamProvider<bool> playerActivityProvider;

}  // namespace velto
