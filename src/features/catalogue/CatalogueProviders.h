// The catalogue of the profile in use as the backend serves it: the whole catalogue and the
// movie, series and live catalogues by category, and the 20 titles added last of each kind. All
// go through the response cache, so a stored reply stands in when the backend cannot answer.
#pragma once

#include "records/CategoryWithChannels.h"
#include "records/Channel.h"
#include "state/Container.h"

#include <QList>

namespace velto {

using CategoryList = QList<CategoryWithChannels>;
using ChannelList = QList<Channel>;

// GET "/profiles/{p}/catalogue" and its "/movies", "/series" and "/live" parts: "categories".
extern const FutureProvider<CategoryList> catalogueProvider;
extern const FutureProvider<CategoryList> moviesCatalogueProvider;
extern const FutureProvider<CategoryList> seriesCatalogueProvider;
extern const FutureProvider<CategoryList> liveCatalogueProvider;
// GET "/profiles/{p}/browse" sorted by "recent", 20 movies or series: "channels".
extern const FutureProvider<ChannelList> recentlyAddedMoviesProvider;
extern const FutureProvider<ChannelList> recentlyAddedSeriesProvider;

// Once an import is over: the catalogue and the home feeds (the providers tagged Tag::Catalogue or
// Tag::Feed) are read again, in the order of their names.
void reloadCatalogueAndFeeds(Container& container);

}  // namespace velto
