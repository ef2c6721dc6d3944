// The catalogue built from the sources: categories, movies, series and live channels (one table
// each), the programme guide of the channels, and the categories a profile hides. Filled by an
// import (the synchronisation) or by tests through "/__control/catalogue"; served per profile
// from the profile's linked, active sources, without its hidden categories.
#pragma once

#include "Server.h"

namespace standin {

// One kind of title: its "type" text, its table, its path under "/catalogue/", and whether TMDB
// matching gives its titles TMDB data (films and series do, live channels do not).
struct CatalogueKind {
    const char* type;
    const char* table;
    const char* path;
    bool matched;
};
// Movies, series and live channels, in the order the whole catalogue lists them.
const std::vector<CatalogueKind>& catalogueKinds();
// The kind of a "type" text ("movie", "series", "live"); null for anything else.
const CatalogueKind* catalogueKind(const std::string& type);

void addCatalogueSchema(Database& db);

// A category of a source: {"id" (optional), "provider_id" (optional), "type", "name",
// "display_order" (optional, 0)}. Returns its id, or none when the type or name is unusable.
std::optional<std::string> storeCategory(Server& server, const std::string& sourceId, const Json& category);
// A title of a source in its kind's table, shaped as the catalogue replies carry it ("id"
// optional, "name" required; the keys the replies do not compute are kept as given). Returns its
// id, or none when it has no name.
std::optional<std::string> storeItem(Server& server, const CatalogueKind& kind, const std::string& sourceId,
                                     const std::optional<std::string>& categoryId, std::int64_t position, const Json& item);
// A programme of the guide: {"id" (optional), "tvg_id", "title", "description", "start" and
// "end" (unix seconds), "category", "icon_url"}. False when it lacks its channel or times.
bool storeProgramme(Server& server, const std::string& sourceId, const Json& programme);
// Everything imported for a source.
void clearCatalogue(Server& server, const std::string& sourceId);

// TMDB matching: the films and series of a source that have no TMDB data yet get it
// (TmdbFixture.h); matchTitle matches one title of a kind (nothing for live channels).
void matchTitles(Server& server, const std::string& sourceId);
void matchTitle(Server& server, const CatalogueKind& kind, const std::string& id);

// The titles of a kind that a profile sees (of its linked, active sources, without its hidden
// categories), as the catalogue replies carry them, in the order they were stored; with
// matchedOnly, only those that carry TMDB data.
std::vector<Json> visibleTitles(Server& server, const std::string& profileId, const CatalogueKind& kind, bool matchedOnly);
// A title of the profile's linked, active sources (hidden or not) as the catalogue replies carry
// it; none when the profile has no such title. The library's entries (history, favourites,
// lists) are made of these.
std::optional<Json> visibleTitle(Server& server, const std::string& profileId, const std::string& id);
// Whether a title of the profile's linked, active sources (hidden or not) carries TMDB data; none
// when the profile has no such title.
std::optional<bool> titleMatched(Server& server, const std::string& profileId, const std::string& id);

// The number of episodes the backend knows of a series: its stored playlist episodes, else those
// of the series information last posted for it (DetailRoutes); 0 when it knows none.
std::int64_t knownEpisodeCount(Server& server, const std::string& profileId, const std::string& seriesId);

// {"total", "movies", "series", "live"}: the titles of a source.
Json sourceStatsJson(Server& server, const std::string& sourceId);

}  // namespace standin
