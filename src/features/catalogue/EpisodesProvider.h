// The seasons and episodes of a series, by the series' channel id: for a series of an Xtream
// source from the provider server's series information through the backend, for every other
// series from the backend's catalogue.
#pragma once

#include "records/EpisodeSeason.h"
#include "state/Container.h"

#include <QByteArray>
#include <QString>

namespace velto {

class XtreamClient;

// Waits for the title's detail. A series with an Xtream id reads its source's credentials, asks
// the provider for the series information and POSTs it with the episode addresses to
// "/profiles/{p}/channels/{id}/episodes"; any other title GETs that path with the content cache.
// Reply member "seasons", in reply order. Any failure fails the whole list.
//
// It follows the detail's type, Xtream id, source and TMDB id only: a re-fetch of the detail that
// keeps them, or that fails, leaves the list as it is.
extern const FutureFamily<EpisodeSeasonList, QString> episodesProvider;

// The body of the Xtream road's POST: {"series_info": <the provider's reply, unchanged>,
// "stream_urls": {episode id: address}}, the addresses in the order the episodes stand in the
// reply. seriesInfo is the provider's reply when it is an object, else "{}".
QByteArray xtreamEpisodesBody(const QByteArray& seriesInfo, const XtreamClient& client);

}  // namespace velto
