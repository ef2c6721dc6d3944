// The short discovery lists of the profile in use: popular movies and series, recommendations
// (and those of one kind), coming-soon titles, the genre names of a content type and the videos
// of one title. Each is one GET; every failure, one bad element included, is the feed's error.
#pragma once

#include "features/catalogue/CatalogueProviders.h"
#include "records/TmdbVideo.h"
#include "state/Container.h"

#include <QList>
#include <QStringList>
#include <tuple>

namespace velto {

using TmdbVideoList = QList<TmdbVideo>;

struct GenresKey {
    QString channelType;  // "movie" or "series"
    QString lang;         // the page's language code
    friend bool operator==(const GenresKey&, const GenresKey&) = default;
    friend bool operator<(const GenresKey& a, const GenresKey& b) { return std::tie(a.channelType, a.lang) < std::tie(b.channelType, b.lang); }
};

struct VideosParams {
    QString channelId;
    QString lang;
    friend bool operator==(const VideosParams&, const VideosParams&) = default;
    friend bool operator<(const VideosParams& a, const VideosParams& b) { return std::tie(a.channelId, a.lang) < std::tie(b.channelId, b.lang); }
};

// GET "/profiles/{p}/popular" (type, limit 10), through the response cache: "channels".
extern const FutureProvider<ChannelList> popularMoviesProvider;
extern const FutureProvider<ChannelList> popularSeriesProvider;
// GET "/profiles/{p}/recommendations" (limit 40), through the response cache: "channels".
extern const FutureProvider<ChannelList> recommendationsProvider;
// The recommendations whose type is the key, in order; no request of its own.
extern const FutureFamily<ChannelList, QString> recommendationsForTypeProvider;
// GET "/profiles/{p}/coming-soon" (limit 20), through the response cache: "channels".
extern const FutureProvider<ChannelList> comingSoonProvider;
// GET "/profiles/{p}/genres" (type, lang), through the response cache: "genres", texts.
extern const FutureFamily<QStringList, GenresKey> genresProvider;
// GET "/profiles/{p}/channels/{id}/videos" (lang): "videos".
extern const FutureFamily<TmdbVideoList, VideosParams> videosProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::GenresKey)
Q_DECLARE_METATYPE(velto::VideosParams)
