// The current profile's viewing statistics, fetched once and kept until invalidated (a refresh,
// a retry, another profile, a logout).
#pragma once

#include "features/stats/ProfileStats.h"
#include "state/Container.h"

namespace velto {

// GET "/profiles/{p}/stats": the reply must be an object that ProfileStats reads whole.
extern const FutureProvider<ProfileStats> profileStatsProvider;

}  // namespace velto
