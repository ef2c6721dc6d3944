// The catalogue built from the sources: categories, movies, series and live channels (one table
// each), the programme guide of the channels, and the categories a profile hides. Filled by an
// import (the synchronisation) or by tests through "/__control/catalogue"; served per profile
// (ProfileView) from the profile's linked, active sources, to a kids profile only what suits its
// age, and listed without its hidden categories. A search index (SQLite FTS5, trigrams) over the
// titles' names follows the tables through triggers.
#pragma once

#include "Server.h"

#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <unordered_set>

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

void addCatalogueSchema(Server& server);

// What the replies know of a title without reading its row: where it is, its name, and the TMDB
// facts its reply carries (the stored keys winning over the fixture's).
struct TitleFacts {
    const CatalogueKind* kind = nullptr;
    std::int64_t rowid = 0;  // the stored order
    std::int64_t position = 0;
    std::string id;
    std::string sourceId;
    std::string categoryId;  // empty: none
    std::string createdAt;
    std::string nameLower;
    bool matched = false;
    std::optional<double> rating;
    std::optional<std::int64_t> year;
    std::vector<std::int64_t> genres;
    std::string certification;
};

// Whether a title suits a kids profile of that age: TMDB data with a certification whose age is at
// or under it (G 0, PG 8, PG-13 13, R 18; TV-Y 0, TV-Y7 7, TV-G 0, TV-PG 8, TV-14 14, TV-MA 18;
// any other none) and no genre of Horror, Crime, Thriller, War, War & Politics. A kids profile
// without an age counts as 8.
bool suitsKids(const TitleFacts& title, std::int64_t age);
inline constexpr std::int64_t kDefaultKidsAge = 8;

struct CatalogueSnapshot;

// The catalogue of one profile as every reply that lists titles or opens one serves it; made once
// per change of the catalogue (an import, a hidden category, a profile edit, a link, ...), shared
// by the readers, with the replies built from it kept until then.
class ProfileView {
public:
    // The titles of a kind it serves, in the stored order, hidden or not.
    const std::vector<const TitleFacts*>& served(const CatalogueKind& kind) const;
    // Those not in a hidden category; with matchedOnly, those with TMDB data.
    std::vector<const TitleFacts*> listed(const CatalogueKind& kind, bool matchedOnly) const;
    // A title it serves (the first kind that has the id); null for none.
    const TitleFacts* find(const std::string& id) const;
    // A title it serves by its place in the search index; null for none.
    const TitleFacts* atSearchRow(std::int64_t searchRowid) const;
    bool hidden(const TitleFacts& title) const { return hiddenCategories.count(title.categoryId) > 0; }
    // The people in the casts of its listed films and series (made on first use).
    const std::set<std::int64_t>& castIds() const;

    // A reply built from this view, while the clock is before its end.
    std::shared_ptr<const PreparedJson> reply(const std::string& key, std::int64_t now) const;
    void keep(const std::string& key, std::shared_ptr<const PreparedJson> reply) const;

    std::uint64_t version = 0;  // Server::catalogueVersion() when it was made
    std::string imagesUrl;
    std::string profileId;
    bool kids = false;
    std::int64_t kidsAge = kDefaultKidsAge;
    std::vector<std::string> sources;  // linked and active
    std::unordered_set<std::string> hiddenCategories;
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    std::vector<const TitleFacts*> byKind[3];
    std::unordered_map<std::string, const TitleFacts*> byId;
    std::vector<const TitleFacts*> bySearchRow;  // indexed by the search row; null where it serves none

private:
    mutable std::once_flag m_castMade;
    mutable std::set<std::int64_t> m_cast;
    mutable std::mutex m_repliesLock;
    mutable std::unordered_map<std::string, std::shared_ptr<const PreparedJson>> m_replies;
};

// The profile's view as the catalogue stands now.
std::shared_ptr<const ProfileView> profileView(Server& server, const std::string& profileId);
// The titles as the catalogue replies carry them, in the given order (their rows read at once).
std::vector<Json> titlesJson(Server& server, const std::vector<const TitleFacts*>& titles);
// The place of a kind in catalogueKinds().
std::size_t kindIndex(const CatalogueKind& kind);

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

// The titles of a kind that a profile's view lists (without its hidden categories), as the
// catalogue replies carry them, in the order they were stored; with matchedOnly, only those that
// carry TMDB data.
std::vector<Json> visibleTitles(Server& server, const std::string& profileId, const CatalogueKind& kind, bool matchedOnly);
// A title the profile's view serves (hidden or not) as the catalogue replies carry it; none when
// it serves no such title. A title opens (detail, playback, marks) through this.
std::optional<Json> visibleTitle(Server& server, const std::string& profileId, const std::string& id);
// The same for a reply that lists titles (favourites, history, lists): none in a hidden category
// too.
std::optional<Json> listedTitle(Server& server, const std::string& profileId, const std::string& id);
// Whether a title the profile's view serves carries TMDB data; none when it serves no such title.
std::optional<bool> titleMatched(Server& server, const std::string& profileId, const std::string& id);

// The number of episodes the backend knows of a series: its stored playlist episodes, else those
// of the series information last posted for it (DetailRoutes); 0 when it knows none.
std::int64_t knownEpisodeCount(Server& server, const std::string& profileId, const std::string& seriesId);

// {"total", "movies", "series", "live"}: the titles of a source.
Json sourceStatsJson(Server& server, const std::string& sourceId);

}  // namespace standin
