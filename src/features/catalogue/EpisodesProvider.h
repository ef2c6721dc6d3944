// The seasons and episodes of a series, by the series' channel id, as the backend's catalogue
// answers them.
#pragma once

#include "records/EpisodeSeason.h"
#include "state/Container.h"

namespace velto {

// GET "/profiles/{p}/channels/{id}/episodes", reply member "seasons", in reply order. Any
// failure (the request, a season or episode that does not parse) fails the whole list.
extern const FutureFamily<EpisodeSeasonList, QString> episodesProvider;

}  // namespace velto
