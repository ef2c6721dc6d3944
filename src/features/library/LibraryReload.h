// Reads the profile's whole library again (favourites, watch history with its progress and
// watched episodes, custom lists), for a change made outside the library's own writes: an
// import of the profile's data.
#pragma once

#include "state/Container.h"

namespace velto {

void reloadLibrary(Container& container);

}  // namespace velto
