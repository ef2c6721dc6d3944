// GET /api/profiles/{p}/catalogue (and /movies, /series, /live), one category's titles page by
// page (/catalogue/categories/{c}), /browse with its filters, the streaming platforms
// (/providers) and /categories, and the control routes that seed the catalogue of a source. Table
// names come only from the fixed list of kinds; every value is a bound parameter. A matched title
// carries its TMDB data, made when it is replied (so the pictures follow the image service's
// address) from its id; keys stored with the title win.
#include "Catalogue.h"
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <cctype>
#include <malloc.h>
#include <map>
#include <mutex>

namespace standin {

namespace {

// The defaults stand in for a missing "limit": 20 titles for /browse, 30 for a category page. Both
// routes share the upper bound of 200, and their error texts spell it out, so changing the bound
// means changing those two messages as well.
constexpr std::int64_t kDefaultBrowseLimit = 20;
constexpr std::int64_t kMaxBrowseLimit = 200;
constexpr std::int64_t kDefaultCategoryLimit = 30;

// The columns the replies compute; every other key of an item is kept in "details" as given.
const char* const kItemColumns = "id, source_id, name, stream_url, logo_url, group_title, tvg_id, xtream_id, container_extension, "
                                 "details, created_at, tmdb_matched_at";
// storeItem drops these keys before it fills "details". Besides the columns, the list holds
// "type", which follows from the table, "category_id", which is stored in its own column, and
// "epg", which is built from the programmes. A key added to the reply by itemJson belongs here
// too, or a seeded copy of it is stored twice.
const char* const kComputedKeys[] = {"id",    "source_id", "name",       "stream_url", "logo_url", "group_title", "tvg_id",
                                     "xtream_id", "container_extension", "created_at", "type",     "category_id", "epg"};

// The categories and titles a profile sees: of its linked, active sources, not hidden.
const char* const kVisibleSource = "source_id IN (SELECT ps.source_id FROM profile_sources ps JOIN sources s ON s.id = ps.source_id "
                                   "WHERE ps.profile_id = ?1 AND s.is_active = 1)";

std::optional<std::string> textOf(const Json& object, const char* key)
{
    return textMember(object, key);
}

// A missing text becomes SQL NULL rather than an empty string, and itemJson later writes that NULL
// as a JSON null.
DbValue textOrNull(const Json& object, const char* key)
{
    const auto t = textOf(object, key);
    return t ? DbValue(*t) : DbValue(nullptr);
}

// Reads the columns by place, so the SELECTs of epgJson and guidesOf must both list them in this
// order: id, tvg_id, title, description, start, end, category, icon, source, created_at. The times
// are stored as Unix seconds and go out as ISO text.
Json programmeJson(const Row& row)
{
    return Json{{"id", row.text(0)},
                {"tvg_id", row.text(1)},
                {"title", row.text(2)},
                {"description", row.isNull(3) ? Json(nullptr) : Json(row.text(3))},
                {"start_time", Server::isoTime(row.integer(4))},
                {"end_time", Server::isoTime(row.integer(5))},
                {"category", row.isNull(6) ? Json(nullptr) : Json(row.text(6))},
                {"icon_url", row.isNull(7) ? Json(nullptr) : Json(row.text(7))},
                {"source_id", row.text(8)},
                {"created_at", row.text(9)}};
}

// The channel's programme now on and those that follow; null without a guide.
Json epgJson(Server& server, const std::string& sourceId, const std::string& tvgId)
{
    const std::int64_t now = server.now();
    // A negative setting counts as 0. One row more than this is fetched, to leave room for the
    // programme now on: with 0 the query still reads one row, and a channel can show what is on
    // with an empty list of what follows.
    const std::int64_t futurePrograms = std::max<std::int64_t>(0, server.settings().epgFuturePrograms.load());
    const auto rows = server.db().query(
        "SELECT id, tvg_id, title, description, start_unix, end_unix, category, icon_url, source_id, created_at FROM programmes "
        "WHERE source_id = ? AND tvg_id = ? AND end_unix > ? ORDER BY start_unix LIMIT ?",
        {sourceId, tvgId, now, futurePrograms + 1});
    // No programme that is still to end means no guide. The caller then leaves "epg" out of the
    // item instead of writing an empty one.
    if (rows.empty())
        return nullptr;
    Json current = nullptr;
    Json future = Json::array();
    // The rows come by start time. With now = 1000 and two future programmes allowed, starts of
    // 900, 1100 and 1200 give the first as current and the other two as future. With starts of
    // 1100, 1200 and 1300 nothing is on: current stays null, the first two are future, and the
    // third row, fetched for the place of the current one, is dropped.
    for (const auto& row : rows) {
        if (current.is_null() && row.integer(4) <= now)
            current = programmeJson(row);
        else if (future.size() < std::size_t(futurePrograms))
            future.push_back(programmeJson(row));
    }
    return Json{{"current_program", current}, {"future_programs", future}};
}

// Turns a row read with kItemColumns into the item of a reply. The column numbers below follow
// that list, so a column may be added at its end but not in the middle. Callers that append rowid
// to the list find it at 12.
Json itemJson(Server& server, const CatalogueKind& kind, const Row& row, bool withEpg = true)
{
    // The stored keys are the base of the item. Parsing runs without exceptions: text that is not
    // JSON comes back as a discarded value, which is no object, so the item starts empty instead
    // of failing the whole reply.
    Json item = Json::parse(row.text(9), nullptr, false);
    if (!item.is_object())
        item = Json::object();
    // The columns are written after the stored keys and so replace a key of the same name in
    // "details".
    item["id"] = row.text(0);
    item["source_id"] = row.text(1);
    item["name"] = row.text(2);
    item["stream_url"] = row.text(3);
    item["logo_url"] = row.isNull(4) ? Json(nullptr) : Json(row.text(4));
    item["group_title"] = row.isNull(5) ? Json(nullptr) : Json(row.text(5));
    item["type"] = kind.type;
    item["tvg_id"] = row.isNull(6) ? Json(nullptr) : Json(row.text(6));
    item["xtream_id"] = row.isNull(7) ? Json(nullptr) : Json(row.integer(7));
    item["container_extension"] = row.isNull(8) ? Json(nullptr) : Json(row.text(8));
    item["created_at"] = row.text(10);
    // The TMDB keys only fill gaps: a key already there, even one stored as null, stays as it is.
    // That is how a test gives one title a rating or a name of its own while the rest of its data
    // is still generated.
    if (kind.matched && !row.isNull(11)) {
        const Json fields = tmdb::fieldsJson(row.text(0), kind.type, row.text(11), server.settings().imagesUrl);
        for (const auto& [key, value] : fields.items())
            if (!item.contains(key))
                item[key] = value;
    }
    // Costs one query per channel. It suits the short pages of titlesJson; writeCatalogue passes
    // false and takes the guides of a whole category from guidesOf instead.
    if (withEpg && std::string(kind.type) == "live" && !row.isNull(6)) {
        const Json epg = epgJson(server, row.text(1), row.text(6));
        if (!epg.is_null())
            item["epg"] = epg;
    }
    return item;
}

// The guide of the live channels of a category as their replies carry it (epgJson), read at once:
// (source, tvg id) to its "epg". `until` becomes the first time one of them changes.
std::map<std::pair<std::string, std::string>, Json> guidesOf(Server& server, const std::string& categoryId, std::int64_t& until)
{
    const std::int64_t now = server.now();
    const std::size_t futurePrograms = std::size_t(std::max<std::int64_t>(0, server.settings().epgFuturePrograms.load()));
    std::map<std::pair<std::string, std::string>, Json> guides;
    {
        std::pair<std::string, std::string> key;
        Json* guide = nullptr;
        std::size_t taken = 0;
        // One query covers every channel of the category. The order by source and tvg id keeps the
        // programmes of a channel together, which the loop relies on to see where one guide ends
        // and the next begins, and the order by start puts the programme now on ahead of the later
        // ones.
        for (const auto& row : server.db().query(
                 "SELECT id, tvg_id, title, description, start_unix, end_unix, category, icon_url, source_id, created_at FROM programmes "
                 "WHERE (source_id, tvg_id) IN (SELECT source_id, tvg_id FROM channels WHERE category_id = ?) AND end_unix > ? "
                 "ORDER BY source_id, tvg_id, start_unix",
                 {categoryId, now})) {
            if (!guide || row.text(8) != key.first || row.text(1) != key.second) {
                key = {row.text(8), row.text(1)};
                // The pointer saves a lookup per row. It stays valid while more guides are added,
                // as a std::map does not move its elements.
                guide = &guides[key];
                *guide = Json{{"current_program", nullptr}, {"future_programs", Json::array()}};
                taken = 0;
            }
            // Lets through as many rows per channel as the LIMIT of epgJson: with two future
            // programmes, taken is 0, 1 and 2 for the rows that count, and the fourth row is
            // skipped. Both ways of building a guide must agree here, or the same channel would
            // differ between the catalogue and the paged replies.
            if (taken++ > futurePrograms)
                continue;
            // A programme yet to start changes the guide when it starts, one already on when it
            // ends. With now = 1000, a programme from 900 to 1100 gives 1100; if the next one
            // starts at 1050, the time becomes 1050. Rows skipped above do not count, as they are
            // not in the reply.
            until = std::min(until, row.integer(4) > now ? row.integer(4) : row.integer(5));
            if ((*guide)["current_program"].is_null() && row.integer(4) <= now)
                (*guide)["current_program"] = programmeJson(row);
            else if ((*guide)["future_programs"].size() < futurePrograms)
                (*guide)["future_programs"].push_back(programmeJson(row));
        }
    }
    return guides;
}

// The categories of some kinds that the view lists, with their titles; empty ones are left out.
// Written piece by piece: the whole catalogue runs to hundreds of megabytes. `until` becomes the
// first time a guide in it changes.
void writeCatalogue(Server& server, const ProfileView& view, const std::vector<const CatalogueKind*>& kinds, PreparedJsonWriter& out,
                    std::int64_t& until)
{
    out.append(R"({"categories":[)");
    bool firstCategory = true;
    for (const CatalogueKind* kind : kinds) {
        // Guides exist for live channels alone, so for films and series no programme is read and
        // the end of validity is left untouched.
        const bool live = std::string(kind->type) == "live";
        // In the query ?1 is the profile, used both by kVisibleSource and by the hidden
        // categories, and ?2 is the kind. The numbers let one value serve twice, so the values
        // must stay in this order.
        for (const auto& category : server.db().query(std::string("SELECT id, name, type, display_order FROM categories WHERE type = ?2 AND ") +
                                                          kVisibleSource +
                                                          " AND id NOT IN (SELECT category_id FROM hidden_categories WHERE profile_id = ?1) "
                                                          "ORDER BY display_order, name, rowid",
                                                      {view.profileId, std::string(kind->type)})) {
            std::size_t count = 0;
            const auto guides = live ? guidesOf(server, category.text(0), until) : std::map<std::pair<std::string, std::string>, Json>{};
            for (const auto& row : server.db().query(std::string("SELECT ") + kItemColumns + ", rowid FROM " + kind->table +
                                                         " WHERE category_id = ? ORDER BY position, rowid",
                                                     {category.text(0)})) {
                // The category query already settles sources and hidden categories. This check
                // adds what only the view knows, such as titles a kids profile is not served. The
                // row number is the one makeView files titles under: rowid 10 of the series table
                // is 10 * 4 + 1 = 41.
                if (!view.atSearchRow(row.integer(12) * 4 + std::int64_t(kindIndex(*kind))))
                    continue;
                Json item = itemJson(server, *kind, row, false);
                if (live && !row.isNull(6))
                    if (const auto guide = guides.find({row.text(1), row.text(6)}); guide != guides.end())
                        item["epg"] = guide->second;
                // The keys in the order the other replies write them (nlohmann's: by name).
                out.append(count++ ? "," : firstCategory ? R"({"channels":[)" : R"(,{"channels":[)");
                firstCategory = false;
                out.append(item.dump());
            }
            // Closes the category only if something opened it. The count is that of the titles
            // written, after the view's filter, and not the number of rows in the table.
            if (count)
                out.append(R"(],"display_order":)" + std::to_string(category.integer(3)) + R"(,"id":)" + Json(category.text(0)).dump() +
                           R"(,"name":)" + Json(category.text(1)).dump() + R"(,"total_count":)" + std::to_string(count) + R"(,"type":)" +
                           Json(category.text(2)).dump() + "}");
        }
    }
    out.append("]}");
}

// The catalogue reply of some kinds, built once per view (and guide change).
void sendCatalogue(Server& server, const httplib::Request& req, httplib::Response& res, const ProfileView& view,
                   const std::vector<const CatalogueKind*>& kinds)
{
    // The key holds what shapes the reply but is not part of the view: the number of future
    // programmes and the kinds. With 2 programmes and all the kinds it reads
    // "catalogue:2:movie:series:live". A change of the setting thus gives a new key and not a
    // reply made with the old number.
    std::string key = "catalogue:" + std::to_string(server.settings().epgFuturePrograms.load());
    for (const CatalogueKind* kind : kinds)
        key += std::string(":") + kind->type;
    auto reply = view.reply(key, server.now());
    if (!reply) {
        // Stays at the largest value when no guide is written. Such a reply does not run out with
        // time; it goes away with its view when the catalogue changes.
        std::int64_t until = INT64_MAX;
        PreparedJsonWriter writer;
        writeCatalogue(server, view, kinds, writer, until);
        reply = std::make_shared<const PreparedJson>(writer.finish(until));
        view.keep(key, reply);
        // Writing it went through hundreds of megabytes of passing values: give them back.
        malloc_trim(0);
    }
    sendPrepared(req, res, *reply);
}

// What a browse request keeps: a genre (its TMDB id; none that matches keeps nothing), a platform
// in a country.
struct BrowseQuery {
    bool filtered = false;
    // Two layers, three cases: outer empty means no genre was asked for, inner empty means the
    // name is not in the genre lists, and a value is the genre to look for. Merging the layers
    // would make an unknown genre list everything.
    std::optional<std::optional<std::int64_t>> genre;
    std::optional<std::int64_t> provider;
    std::string country;
};

// The genre of a name of the genre lists, English or French; none when no genre has it.
std::optional<std::int64_t> genreNamed(const std::string& name)
{
    for (const auto& genre : tmdb::genres())
        if (name == genre.english || name == genre.french)
            return genre.id;
    return std::nullopt;
}

// The titles of a kind that the view lists and the query keeps.
std::vector<const TitleFacts*> browseCandidates(const ProfileView& view, const CatalogueKind& kind, const BrowseQuery& query)
{
    std::vector<const TitleFacts*> out;
    // Live channels carry no TMDB match, so a genre or platform filter leaves none of them.
    // Without a filter they are listed like the other kinds.
    if (query.filtered && !kind.matched)
        return out;
    for (const TitleFacts* title : view.listed(kind, query.filtered)) {
        // When a filter is set, listed has already dropped the unmatched titles. Without one,
        // neither genre nor provider is set and the tests below let the title through. With both
        // set, a title has to pass both.
        if (title->matched) {
            if (query.genre &&
                (!*query.genre || std::find(title->genres.begin(), title->genres.end(), **query.genre) == title->genres.end()))
                continue;
            if (query.provider) {
                const auto on = tmdb::platformsOf(title->id, kind.type, query.country);
                if (std::find(on.begin(), on.end(), *query.provider) == on.end())
                    continue;
            }
        }
        out.push_back(title);
    }
    return out;
}

// "recent": the newest first; "name": A to Z; "rating" and "year": the highest first, titles
// without one last. Ties keep the stored order.
void sortCandidates(std::vector<const TitleFacts*>& titles, const std::string& sort)
{
    // A missing value loses against a present one, and two missing values are equal. This keeps
    // the comparison a strict weak ordering, which std::stable_sort needs.
    const auto highestFirst = [](const auto& a, const auto& b) { return a && (!b || *a > *b); };
    if (sort == "recent") {
        // Of titles added at the same time, the one stored last first.
        std::reverse(titles.begin(), titles.end());
        std::stable_sort(titles.begin(), titles.end(), [](const TitleFacts* a, const TitleFacts* b) { return a->createdAt > b->createdAt; });
    } else if (sort == "name") {
        std::stable_sort(titles.begin(), titles.end(), [](const TitleFacts* a, const TitleFacts* b) { return a->nameLower < b->nameLower; });
    } else if (sort == "rating") {
        std::stable_sort(titles.begin(), titles.end(), [&](const TitleFacts* a, const TitleFacts* b) { return highestFirst(a->rating, b->rating); });
    } else {
        std::stable_sort(titles.begin(), titles.end(), [&](const TitleFacts* a, const TitleFacts* b) { return highestFirst(a->year, b->year); });
    }
}

// --- the facts of every title and the views of the profiles ---

// The minimum age of a certification; none for one no kids profile is served.
std::optional<std::int64_t> certificationAge(const std::string& certification)
{
    static const std::map<std::string, std::int64_t> ages{{"G", 0},     {"PG", 8},    {"PG-13", 13}, {"R", 18},
                                                          {"TV-Y", 0},  {"TV-Y7", 7}, {"TV-G", 0},   {"TV-PG", 8},
                                                          {"TV-14", 14}, {"TV-MA", 18}};
    // An unknown or empty certification gives no age, which suitsKids takes as a refusal and not
    // as age 0.
    const auto it = ages.find(certification);
    return it != ages.end() ? std::optional(it->second) : std::nullopt;
}

// Horror, Crime, Thriller, War, War & Politics.
constexpr std::int64_t kNotForKids[] = {27, 80, 53, 10752, 10768};

}  // namespace

// Every title of every source with its facts, made once per change of the catalogue.
struct CatalogueSnapshot {
    std::uint64_t version = 0;
    // One list per kind, at the place kindIndex gives. Views point straight into these lists, so a
    // snapshot must not change once it is made, and each view holds on to its snapshot.
    std::vector<TitleFacts> titles[3];
};

namespace {

// The effective TMDB facts of a title (the stored keys win over the fixture's).
void readFacts(TitleFacts& facts, const std::string& details)
{
    if (facts.matched) {
        const tmdb::Title title = tmdb::titleFor(facts.id, facts.kind->type);
        facts.rating = title.rating;
        facts.year = title.year;
        facts.genres = title.genres;
        facts.certification = title.certification;
    }
    // Spares most titles a JSON parse, since this runs for the whole catalogue whenever it
    // changes. The opening quote makes the test look for a key or text that begins with tmdb_.
    if (details.find("\"tmdb_") == std::string::npos)
        return;
    const Json stored = Json::parse(details, nullptr, false);
    if (!stored.is_object())
        return;
    // Stored keys are read for unmatched titles too, so a seeded channel can carry a rating or a
    // certification. A rating, year or genre list of the wrong type leaves the value found so far.
    if (const auto it = stored.find("tmdb_rating"); it != stored.end())
        facts.rating = it->is_number() ? std::optional(it->get<double>()) : facts.rating;
    if (const auto it = stored.find("tmdb_year"); it != stored.end() && it->is_number())
        facts.year = std::int64_t(it->get<double>());
    // A stored list replaces the generated genres as a whole. An empty list therefore leaves the
    // title without a genre, and entries that are not whole numbers are passed over.
    if (const auto it = stored.find("tmdb_genres"); it != stored.end() && it->is_array()) {
        facts.genres.clear();
        for (const auto& id : *it)
            if (id.is_number_integer())
                facts.genres.push_back(id.get<std::int64_t>());
    }
    // Differs from the keys above: a stored null or other non-text clears the certification. The
    // title then has no known age, and suitsKids refuses it for every kids profile.
    if (const auto it = stored.find("tmdb_certification"); it != stored.end())
        facts.certification = it->is_string() ? it->get<std::string>() : std::string();
}

std::shared_ptr<const CatalogueSnapshot> makeSnapshot(Server& server, std::uint64_t version)
{
    auto snapshot = std::make_shared<CatalogueSnapshot>();
    snapshot->version = version;
    for (const auto& kind : catalogueKinds()) {
        const std::size_t k = kindIndex(kind);
        auto& titles = snapshot->titles[k];
        // The order by rowid is the stored order that the sorts fall back on for ties.
        for (const auto& row : server.db().query(std::string("SELECT rowid, id, source_id, category_id, position, name, created_at, "
                                                             "tmdb_matched_at, details FROM ") +
                                                 kind.table + " ORDER BY rowid")) {
            TitleFacts facts;
            // Points into the static list of catalogueKinds. Later code compares kinds by address,
            // so this has to be the element itself and not a copy.
            facts.kind = &kind;
            facts.rowid = row.integer(0);
            facts.id = row.text(1);
            facts.sourceId = row.text(2);
            facts.categoryId = row.text(3);
            facts.position = row.integer(4);
            facts.nameLower = lowered(row.text(5));
            facts.createdAt = row.text(6);
            facts.matched = kind.matched && !row.isNull(7);
            readFacts(facts, row.text(8));
            titles.push_back(std::move(facts));
        }
    }
    return snapshot;
}

std::shared_ptr<const ProfileView> makeView(Server& server, const std::string& profileId, std::shared_ptr<const CatalogueSnapshot> snapshot)
{
    auto view = std::make_shared<ProfileView>();
    // The version and the image address are what profileView compares to decide whether this view
    // still holds. Both are taken here, before the data is read.
    view->version = snapshot->version;
    view->imagesUrl = server.settings().imagesUrl;
    view->profileId = profileId;
    if (const auto row = server.db().queryOne("SELECT is_kids, kids_age FROM profiles WHERE id = ?", {profileId})) {
        // A profile without a set age gets the default one. The age matters only when the profile
        // is a kids profile.
        view->kids = row->integer(0) != 0;
        view->kidsAge = row->isNull(1) ? kDefaultKidsAge : row->integer(1);
    }
    // Only linked and active sources count. The order, oldest source first, is kept in the view's
    // list; the set made from it below is just for quick lookups.
    for (const auto& row : server.db().query("SELECT ps.source_id FROM profile_sources ps JOIN sources s ON s.id = ps.source_id "
                                             "WHERE ps.profile_id = ? AND s.is_active = 1 ORDER BY s.created_at, s.rowid",
                                             {profileId}))
        view->sources.push_back(row.text(0));
    for (const auto& row : server.db().query("SELECT category_id FROM hidden_categories WHERE profile_id = ?", {profileId}))
        view->hiddenCategories.insert(row.text(0));
    const std::unordered_set<std::string> sources(view->sources.begin(), view->sources.end());
    for (std::size_t k = 0; k < 3; ++k)
        for (const TitleFacts& title : snapshot->titles[k])
            if (sources.count(title.sourceId) && (!view->kids || suitsKids(title, view->kidsAge))) {
                view->byKind[k].push_back(&title);
                view->byId.emplace(title.id, &title);
                // The same number the search index uses, which lets atSearchRow turn a search hit
                // into a title without a query. Kinds take 0 to 2, so rows of different tables
                // cannot meet: rowid 7 gives 28, 29 and 30.
                const auto row = std::size_t(title.rowid * 4 + std::int64_t(k));
                if (view->bySearchRow.size() <= row)
                    view->bySearchRow.resize(row + 1 + row / 4);
                view->bySearchRow[row] = &title;
            }
    // The lists above hold bare pointers into the snapshot. Keeping it here makes them last as
    // long as the view, even after a newer snapshot has taken its place.
    view->snapshot = std::move(snapshot);
    return view;
}

// The views made for the catalogue as it stands (one server per process).
struct Views {
    // Guards the snapshot and the map, and is held only to read or swap them, so requests with a
    // ready view do not wait while another is built. A thread that needs both locks takes "making"
    // first; the other way round could deadlock.
    std::mutex lock;
    std::mutex making;  // one is made at a time; the others wait for it
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    std::unordered_map<std::string, std::shared_ptr<const ProfileView>> byProfile;
};

Views& views()
{
    static Views v;
    return v;
}

}  // namespace

const std::vector<CatalogueKind>& catalogueKinds()
{
    // The place in this list is part of the search index: movie is 0, series 1, live 2. Changing
    // the order would make stored index rows point at the wrong tables. The last value tells
    // whether the kind takes TMDB data.
    static const std::vector<CatalogueKind> kinds{{"movie", "movies", "movies", true}, {"series", "series", "series", true},
                                                        {"live", "channels", "live", false}};
    return kinds;
}

// Compares with the type ("movie"), not with the table or the path ("movies"). An unknown type
// gives null, which the routes use to check what they are sent.
const CatalogueKind* catalogueKind(const std::string& type)
{
    for (const auto& kind : catalogueKinds())
        if (type == kind.type)
            return &kind;
    return nullptr;
}

void addCatalogueSchema(Server& server)
{
    Database& db = server.db();
    std::string sql = R"(
        CREATE TABLE categories (
            id TEXT PRIMARY KEY,
            source_id TEXT NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
            type TEXT NOT NULL,
            provider_id TEXT,
            name TEXT NOT NULL,
            display_order INTEGER NOT NULL DEFAULT 0
        );
        CREATE INDEX categories_source ON categories (source_id, type);
        CREATE TABLE programmes (
            id TEXT PRIMARY KEY,
            source_id TEXT NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
            tvg_id TEXT NOT NULL,
            title TEXT NOT NULL,
            description TEXT,
            start_unix INTEGER NOT NULL,
            end_unix INTEGER NOT NULL,
            category TEXT,
            icon_url TEXT,
            created_at TEXT NOT NULL
        );
        CREATE INDEX programmes_channel ON programmes (source_id, tvg_id, end_unix);
        CREATE TABLE hidden_categories (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            category_id TEXT NOT NULL REFERENCES categories(id) ON DELETE CASCADE,
            hidden_at TEXT NOT NULL,
            PRIMARY KEY (profile_id, category_id)
        );
    )";
    // The three title tables share one layout, so the same SELECTs and INSERTs work with just the
    // table name changed. Deleting a source deletes its titles, while deleting a category leaves
    // them without one.
    for (const auto& kind : catalogueKinds()) {
        const std::string table = kind.table;
        sql += "CREATE TABLE " + table + R"( (
            id TEXT PRIMARY KEY,
            source_id TEXT NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
            category_id TEXT REFERENCES categories(id) ON DELETE SET NULL,
            position INTEGER NOT NULL DEFAULT 0,
            name TEXT NOT NULL,
            stream_url TEXT NOT NULL DEFAULT '',
            logo_url TEXT,
            group_title TEXT,
            tvg_id TEXT,
            xtream_id INTEGER,
            container_extension TEXT,
            details TEXT NOT NULL DEFAULT '{}',
            created_at TEXT NOT NULL
        );
        CREATE INDEX )" + table + "_category ON " + table + " (category_id, position);\n" +
               "CREATE INDEX " + table + "_source ON " + table + " (source_id, created_at);\n";
    }
    // The match column comes in a step of its own after the tables. It is added to the channels as
    // well, where it stays empty under matchTitle and matchTitles, so that kItemColumns reads the
    // same columns from every kind.
    db.migrate("catalogue-1", sql);
    std::string matching;
    for (const auto& kind : catalogueKinds())
        matching += std::string("ALTER TABLE ") + kind.table + " ADD COLUMN tmdb_matched_at TEXT;\n";
    db.migrate("catalogue-tmdb-1", matching);

    // The TMDB title of a row as its reply carries it (the stored key wins): (id, type, details,
    // tmdb_matched_at, key); null when it has none.
    db.defineFunction("standin_tmdb_text", 5, [](const std::vector<DbValue>& args) -> DbValue {
        const auto text = [&](std::size_t i) { return std::holds_alternative<std::string>(args[i]) ? std::get<std::string>(args[i]) : std::string(); };
        const std::string key = text(4);
        const std::string details = text(2);
        // The text search only avoids needless parsing; the lookup after it decides. It may hit by
        // accident, as "tmdb_title" is also the beginning of "tmdb_title_fr", and then the exact
        // key is not found and the code goes on. A stored value that is not text gives null
        // instead of the generated title.
        if (details.find(key) != std::string::npos) {
            const Json stored = Json::parse(details, nullptr, false);
            if (const auto it = stored.is_object() ? stored.find(key) : stored.end(); it != stored.end())
                return it->is_string() ? DbValue(it->get<std::string>()) : DbValue(nullptr);
        }
        // A title that was not matched has no generated TMDB name, and the index then holds just
        // its own name.
        if (std::holds_alternative<std::nullptr_t>(args[3]))
            return nullptr;
        // A row asks for its two titles one after the other.
        thread_local std::pair<std::string, tmdb::Title> last;
        // The remembered key always contains a colon, so the empty one a thread starts with cannot
        // be taken for a title. Kind and id are both in it, since the same id may stand in two
        // tables.
        if (last.first != text(1) + ":" + text(0))
            last = {text(1) + ":" + text(0), tmdb::titleFor(text(0), text(1))};
        return key == "tmdb_title_fr" ? last.second.titleFr : last.second.title;
    });
    // Called by the triggers at the end of this method, so a write made through plain SQL counts
    // as a change as well and not only one made through the store functions.
    db.defineFunction("standin_catalogue_changed", 0, [&server](const std::vector<DbValue>&) -> DbValue {
        server.catalogueChanged();
        return nullptr;
    });

    // The search index: a row per title (its table's rowid * 4 + its kind's place), kept by
    // triggers, so every writer (imports, tests' seeds, deletions by cascade) keeps it true.
    std::string search = "CREATE VIRTUAL TABLE title_search USING fts5(name, tmdb_title, tmdb_title_fr, tokenize = 'trigram');\n";
    for (const auto& kind : catalogueKinds()) {
        const std::string table = kind.table;
        const std::string k = std::to_string(kindIndex(kind));
        // Writes the values of one index row for a given row name: "new" inside a trigger, the
        // table's name when the existing rows are copied. For the series table the number becomes
        // "new.rowid * 4 + 1".
        const auto values = [&](const char* row) {
            const std::string r = row;
            return "(" + r + ".rowid * 4 + " + k + ", " + r + ".name, standin_tmdb_text(" + r + ".id, '" + kind.type + "', " + r + ".details, " +
                   r + ".tmdb_matched_at, 'tmdb_title'), standin_tmdb_text(" + r + ".id, '" + kind.type + "', " + r + ".details, " + r +
                   ".tmdb_matched_at, 'tmdb_title_fr'))";
        };
        const std::string insert = "INSERT INTO title_search (rowid, name, tmdb_title, tmdb_title_fr) VALUES ";
        const std::string remove = "DELETE FROM title_search WHERE rowid = old.rowid * 4 + " + k + ";";
        search += "CREATE TRIGGER " + table + "_search_insert AFTER INSERT ON " + table + " BEGIN " + insert + values("new") + "; END;\n";
        search += "CREATE TRIGGER " + table + "_search_delete AFTER DELETE ON " + table + " BEGIN " + remove + " END;\n";
        // An update removes the index row and writes it again. It is limited to the columns the
        // indexed names depend on, so moving a title to another position costs nothing here. A
        // match counts, as it gives the title its TMDB names.
        search += "CREATE TRIGGER " + table + "_search_update AFTER UPDATE OF name, details, tmdb_matched_at ON " + table + " BEGIN " + remove +
                  " " + insert + values("new") + "; END;\n";
        // Fills the index with the titles already stored. The statement needs a SELECT in place of
        // VALUES, so the INSERT is cut before that word and the brackets around the values are
        // taken off.
        search += insert.substr(0, insert.find(" VALUES")) + " SELECT " + values(table.c_str()).substr(1, values(table.c_str()).size() - 2) +
                  " FROM " + table + ";\n";
    }
    // What the catalogue replies are made of; a change drops the views made before it. Of a source
    // and a profile only what the views read counts (a sync's flags and times do not).
    for (const char* table : {"categories", "movies", "series", "channels", "programmes", "hidden_categories", "profile_sources", "sources",
                              "profiles"})
        for (std::string event : {"INSERT", "UPDATE", "DELETE"}) {
            const std::string name = std::string(table) + "_changed_" + lowered(event);
            if (event == "UPDATE" && std::string(table) == "sources")
                event = "UPDATE OF is_active";
            else if (event == "UPDATE" && std::string(table) == "profiles")
                event = "UPDATE OF is_kids, kids_age";
            search += "CREATE TRIGGER " + name + " AFTER " + event + " ON " + table + " BEGIN SELECT standin_catalogue_changed(); END;\n";
        }
    db.migrate("catalogue-search-1", search);
}

// Stores one category and gives its id, or nothing when the type is unknown or the name is
// missing, in which case nothing is written. A missing or empty id gets a new one, and an id
// already in use replaces that category.
std::optional<std::string> storeCategory(Server& server, const std::string& sourceId, const Json& category)
{
    const auto type = textOf(category, "type");
    const auto name = textOf(category, "name");
    if (!type || !catalogueKind(*type) || !name)
        return std::nullopt;
    const auto given = textOf(category, "id");
    const std::string id = given && !given->empty() ? *given : newUuid();
    const auto order = category.find("display_order");
    // An order that is missing or not a whole number counts as 0. The replies then sort such
    // categories by name.
    server.db().run("INSERT OR REPLACE INTO categories (id, source_id, type, provider_id, name, display_order) VALUES (?, ?, ?, ?, ?, ?)",
                    {id, sourceId, *type, textOrNull(category, "provider_id"), *name,
                     order != category.end() && order->is_number_integer() ? order->get<std::int64_t>() : std::int64_t(0)});
    return id;
}

// Stores one title under the given kind and gives its id, or nothing without a name. A category is
// optional. The row is written without a match time, so replacing a title also drops its match,
// and the caller matches it again if it should have one.
std::optional<std::string> storeItem(Server& server, const CatalogueKind& kind, const std::string& sourceId,
                                     const std::optional<std::string>& categoryId, std::int64_t position, const Json& item)
{
    const auto name = textOf(item, "name");
    if (!name)
        return std::nullopt;
    const auto given = textOf(item, "id");
    const std::string id = given && !given->empty() ? *given : newUuid();
    // Keeps the keys no column holds, among them tmdb_ keys, which later win over the generated
    // data in itemJson, readFacts and the search function.
    Json details = Json::object();
    for (const auto& [key, value] : item.items())
        if (std::none_of(std::begin(kComputedKeys), std::end(kComputedKeys), [&](const char* k) { return key == k; }))
            details[key] = value;
    const auto xtreamId = item.find("xtream_id");
    const auto createdAt = textOf(item, "created_at");
    server.db().run(std::string("INSERT OR REPLACE INTO ") + kind.table +
                        " (id, source_id, category_id, position, name, stream_url, logo_url, group_title, tvg_id, xtream_id, "
                        "container_extension, details, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, sourceId, categoryId ? DbValue(*categoryId) : DbValue(nullptr), position, *name,
                     textOf(item, "stream_url").value_or(""), textOrNull(item, "logo_url"), textOrNull(item, "group_title"),
                     textOrNull(item, "tvg_id"),
                     xtreamId != item.end() && xtreamId->is_number_integer() ? DbValue(xtreamId->get<std::int64_t>()) : DbValue(nullptr),
                     textOrNull(item, "container_extension"), details.dump(), createdAt ? *createdAt : server.nowIso()});
    return id;
}

// The times are Unix seconds under "start" and "end", unlike the "start_time" and "end_time" of
// the replies. Without a tvg_id or with a time that is not a whole number nothing is stored. The
// title may be missing and is then empty.
bool storeProgramme(Server& server, const std::string& sourceId, const Json& programme)
{
    const auto tvgId = textOf(programme, "tvg_id");
    const auto start = programme.find("start");
    const auto end = programme.find("end");
    if (!tvgId || start == programme.end() || !start->is_number_integer() || end == programme.end() || !end->is_number_integer())
        return false;
    const auto given = textOf(programme, "id");
    server.db().run("INSERT OR REPLACE INTO programmes (id, source_id, tvg_id, title, description, start_unix, end_unix, category, "
                    "icon_url, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {given && !given->empty() ? *given : newUuid(), sourceId, *tvgId, textOf(programme, "title").value_or(""),
                     textOrNull(programme, "description"), start->get<std::int64_t>(), end->get<std::int64_t>(),
                     textOrNull(programme, "category"), textOrNull(programme, "icon_url"), server.nowIso()});
    return true;
}

// The titles go before the categories, so that deleting a category finds no title of this source
// whose category_id must first be set to null. The triggers take the search rows along. The source
// itself stays.
void clearCatalogue(Server& server, const std::string& sourceId)
{
    for (const auto& kind : catalogueKinds())
        server.db().run(std::string("DELETE FROM ") + kind.table + " WHERE source_id = ?", {sourceId});
    server.db().run("DELETE FROM categories WHERE source_id = ?", {sourceId});
    server.db().run("DELETE FROM programmes WHERE source_id = ?", {sourceId});
}

// Matches only titles without a match time, so those matched earlier keep theirs. matchTitle, in
// contrast, sets a new time even on a matched title.
void matchTitles(Server& server, const std::string& sourceId)
{
    for (const auto& kind : catalogueKinds())
        if (kind.matched)
            server.db().run(std::string("UPDATE ") + kind.table + " SET tmdb_matched_at = ? WHERE source_id = ? AND tmdb_matched_at IS NULL",
                            {server.nowIso(), sourceId});
}

void matchTitle(Server& server, const CatalogueKind& kind, const std::string& id)
{
    if (kind.matched)
        server.db().run(std::string("UPDATE ") + kind.table + " SET tmdb_matched_at = ? WHERE id = ?", {server.nowIso(), id});
}

// Works by address: the kind must be the very element of catalogueKinds, as catalogueKind returns
// it. A copy of it would give a meaningless number.
std::size_t kindIndex(const CatalogueKind& kind)
{
    return std::size_t(&kind - catalogueKinds().data());
}

// For an age of 12, "PG" (8) passes and "PG-13" (13) does not. A title without a known
// certification is refused, which also covers channels unless a certification is stored with them.
// One excluded genre is enough to refuse a title whatever its certification.
bool suitsKids(const TitleFacts& title, std::int64_t age)
{
    const auto minimum = certificationAge(title.certification);
    if (!minimum || *minimum > age)
        return false;
    return std::none_of(title.genres.begin(), title.genres.end(),
                        [](std::int64_t id) { return std::find(std::begin(kNotForKids), std::end(kNotForKids), id) != std::end(kNotForKids); });
}

// What the profile may open, hidden categories included. The reference is into the view, so the
// caller has to keep the view while using it.
const std::vector<const TitleFacts*>& ProfileView::served(const CatalogueKind& kind) const
{
    return byKind[kindIndex(kind)];
}

// What the profile sees in its lists: served, less the hidden titles and, if asked, less the
// unmatched ones. The list is new but its pointers still belong to the view's snapshot.
std::vector<const TitleFacts*> ProfileView::listed(const CatalogueKind& kind, bool matchedOnly) const
{
    std::vector<const TitleFacts*> out;
    for (const TitleFacts* title : served(kind))
        if (!hidden(*title) && (!matchedOnly || title->matched))
            out.push_back(title);
    return out;
}

// Finds hidden titles too. A caller that must not show them has to check hidden itself, as
// listedTitle does.
const TitleFacts* ProfileView::find(const std::string& id) const
{
    const auto it = byId.find(id);
    return it != byId.end() ? it->second : nullptr;
}

// Null stands both for a row outside the table of places and for a title this profile is not
// served. The search index covers all profiles, so this is the step that narrows a hit to one of
// them.
const TitleFacts* ProfileView::atSearchRow(std::int64_t searchRowid) const
{
    return searchRowid >= 0 && std::size_t(searchRowid) < bySearchRow.size() ? bySearchRow[std::size_t(searchRowid)] : nullptr;
}

const std::set<std::int64_t>& ProfileView::castIds() const
{
    // Gathering the cast goes over the listed, matched titles, so it waits until first asked for
    // and then runs once per view. Requests that arrive meanwhile wait for it, and later ones
    // share the same set.
    std::call_once(m_castMade, [this] {
        for (const auto& kind : catalogueKinds())
            if (kind.matched)
                for (const TitleFacts* title : listed(kind, true))
                    for (const std::int64_t id : tmdb::castOf(title->id, kind.type))
                        m_cast.insert(id);
    });
    return m_cast;
}

std::shared_ptr<const PreparedJson> ProfileView::reply(const std::string& key, std::int64_t now) const
{
    std::lock_guard lock(m_repliesLock);
    const auto it = m_replies.find(key);
    // The end of validity is exclusive: a reply valid until 1100 is no longer given at 1100, when
    // its guide changes. The caller then builds a new one and keep puts it in place of the old.
    // The shared pointer lets a reply still being sent outlive that.
    return it != m_replies.end() && now < it->second->validUntil ? it->second : nullptr;
}

void ProfileView::keep(const std::string& key, std::shared_ptr<const PreparedJson> reply) const
{
    std::lock_guard lock(m_repliesLock);
    m_replies[key] = std::move(reply);
}

// Gives the profile's view for the catalogue as it stands, building it if the kept one is out of
// date. Callers should hold the returned pointer for as long as they use titles from it.
std::shared_ptr<const ProfileView> profileView(Server& server, const std::string& profileId)
{
    Views& v = views();
    const auto current = [&]() -> std::shared_ptr<const ProfileView> {
        std::lock_guard lock(v.lock);
        const auto it = v.byProfile.find(profileId);
        // Two things make a view stale: a change of the catalogue, counted by the version, and a
        // new image address, which matters because kept replies have picture addresses written
        // into them.
        if (it != v.byProfile.end() && it->second->version == server.catalogueVersion() && it->second->imagesUrl == server.settings().imagesUrl)
            return it->second;
        return nullptr;
    };
    if (auto view = current())
        return view;
    std::lock_guard making(v.making);
    // Asked again after the wait, since the thread that held the lock may just have built this
    // very view. Without this, requests arriving together would each build it in turn.
    if (auto view = current())
        return view;
    // Nothing writes while a view is made: readers hold the shared state lock, writers the whole.
    const std::uint64_t version = server.catalogueVersion();
    std::shared_ptr<const CatalogueSnapshot> snapshot;
    {
        std::lock_guard lock(v.lock);
        snapshot = v.snapshot;
    }
    // The snapshot does not depend on the profile. After a change the first profile pays for
    // reading the whole catalogue, and the next ones reuse it and build only their own view.
    if (!snapshot || snapshot->version != version)
        snapshot = makeSnapshot(server, version);
    auto view = makeView(server, profileId, snapshot);
    std::lock_guard lock(v.lock);
    v.snapshot = snapshot;
    // Drops the views of an older catalogue for every profile, not just this one, so that they do
    // not keep old snapshots in memory. A request still working with such a view holds its own
    // pointer to it.
    for (auto it = v.byProfile.begin(); it != v.byProfile.end();)
        it = it->second->version != version ? v.byProfile.erase(it) : std::next(it);
    v.byProfile[profileId] = view;
    return view;
}

// Gives the items in the order of the titles handed in, whatever their kinds. A title whose row is
// not found is left out, so the result can be shorter than the input.
std::vector<Json> titlesJson(Server& server, const std::vector<const TitleFacts*>& titles)
{
    // Limits the bound parameters of one query. 1200 titles are read in three rounds: 0 to 499,
    // 500 to 999 and 1000 to 1199.
    constexpr std::size_t kBatch = 500;
    std::vector<Json> out;
    out.reserve(titles.size());
    std::unordered_map<std::int64_t, Row> rows;
    for (std::size_t first = 0; first < titles.size(); first += kBatch) {
        const std::size_t end = std::min(titles.size(), first + kBatch);
        rows.clear();
        // The batch's rows, kind by kind.
        for (const auto& kind : catalogueKinds()) {
            std::vector<DbValue> ids;
            for (std::size_t i = first; i < end; ++i)
                if (titles[i]->kind == &kind)
                    ids.emplace_back(titles[i]->rowid);
            if (ids.empty())
                continue;
            std::string marks;
            for (std::size_t i = 0; i < ids.size(); ++i)
                marks += i ? ",?" : "?";
            for (auto& row : server.db().query(std::string("SELECT ") + kItemColumns + ", rowid FROM " + kind.table + " WHERE rowid IN (" + marks + ")", ids))
                rows.emplace(row.integer(12) * 4 + std::int64_t(kindIndex(kind)), std::move(row));
        }
        for (std::size_t i = first; i < end; ++i)
            if (const auto row = rows.find(titles[i]->rowid * 4 + std::int64_t(kindIndex(*titles[i]->kind))); row != rows.end())
                out.push_back(itemJson(server, *titles[i]->kind, row->second));
    }
    return out;
}

std::vector<Json> visibleTitles(Server& server, const std::string& profileId, const CatalogueKind& kind, bool matchedOnly)
{
    const auto view = profileView(server, profileId);
    return titlesJson(server, view->listed(kind, matchedOnly));
}

// Gives a title by its id even if its category is hidden, and nothing if the profile is not served
// it. listedTitle is the stricter form that refuses hidden titles as well.
std::optional<Json> visibleTitle(Server& server, const std::string& profileId, const std::string& id)
{
    const auto view = profileView(server, profileId);
    const TitleFacts* title = view->find(id);
    if (!title)
        return std::nullopt;
    auto found = titlesJson(server, {title});
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

std::optional<Json> listedTitle(Server& server, const std::string& profileId, const std::string& id)
{
    const auto view = profileView(server, profileId);
    const TitleFacts* title = view->find(id);
    if (!title || view->hidden(*title))
        return std::nullopt;
    auto found = titlesJson(server, {title});
    return found.empty() ? std::nullopt : std::optional(std::move(found.front()));
}

// Nothing when the profile is not served the title, otherwise whether it is matched; callers have
// to tell the empty result from false.
std::optional<bool> titleMatched(Server& server, const std::string& profileId, const std::string& id)
{
    const TitleFacts* title = profileView(server, profileId)->find(id);
    if (!title)
        return std::nullopt;
    return title->matched;
}

Json sourceStatsJson(Server& server, const std::string& sourceId)
{
    Json stats = Json::object();
    std::int64_t total = 0;
    // Read in step with catalogueKinds, so the names must follow the order of that list. The
    // counts are of the stored rows, before the profile's rules apply.
    const char* names[] = {"movies", "series", "live"};
    std::size_t i = 0;
    for (const auto& kind : catalogueKinds()) {
        const auto count =
            server.db().queryOne(std::string("SELECT COUNT(*) FROM ") + kind.table + " WHERE source_id = ?", {sourceId})->integer(0);
        stats[names[i++]] = count;
        total += count;
    }
    stats["total"] = total;
    return stats;
}

void addCatalogueRoutes(Server& server)
{
    // The tables must exist before a route can query them, so the schema comes first.
    addCatalogueSchema(server);

    server.read(R"(/api/profiles/([^/]+)/catalogue)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        std::vector<const CatalogueKind*> kinds;
        for (const auto& kind : catalogueKinds())
            kinds.push_back(&kind);
        // The view returned here lives until the whole statement ends, so it outlasts the call
        // that sends the reply.
        sendCatalogue(server, req, res, *profileView(server, profile), kinds);
    });

    server.read(R"(/api/profiles/([^/]+)/catalogue/(movies|series|live))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string path = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The pattern lets through just the three paths of catalogueKinds, so one of the kinds
        // matches and the loop answers.
        for (const auto& kind : catalogueKinds())
            if (path == kind.path)
                return sendCatalogue(server, req, res, *profileView(server, profile), {&kind});
    });

    // ?page=1&limit=30&type=movie|series|live: {"category", "channels", "total"}. A category the
    // profile does not see is 404; a type other than the category's gives no titles.
    server.read(R"(/api/profiles/([^/]+)/catalogue/categories/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string categoryId = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto page = queryInteger(req, "page", 1);
        const auto limit = queryInteger(req, "limit", kDefaultCategoryLimit);
        if (!page || !limit || *page < 1 || *limit < 1 || *limit > kMaxBrowseLimit)
            return sendError(res, 400, "page must be 1 or more, limit from 1 to 200");
        const auto category = server.db().queryOne(std::string("SELECT id, name, type, display_order FROM categories WHERE id = ?2 AND ") +
                                                       kVisibleSource +
                                                       " AND id NOT IN (SELECT category_id FROM hidden_categories WHERE profile_id = ?1)",
                                                   {profile, categoryId});
        if (!category)
            return sendError(res, 404, "Category not found");
        const CatalogueKind* kind = catalogueKind(category->text(2));
        // A wrong type is not an error: the reply still describes the category, with no titles and
        // a total of 0.
        if (req.has_param("type") && req.get_param_value("type") != category->text(2))
            kind = nullptr;
        std::vector<const TitleFacts*> titles;
        if (kind) {
            // Uses served and not listed, because the query above has already turned away a hidden
            // category. The kids rule is part of served, so the total counts what the profile may
            // see.
            for (const TitleFacts* title : profileView(server, profile)->served(*kind))
                if (title->categoryId == categoryId)
                    titles.push_back(title);
            // The titles come by rowid, and the stable sort keeps that for equal positions. This
            // gives the same order as the "position, rowid" of the full catalogue.
            std::stable_sort(titles.begin(), titles.end(), [](const TitleFacts* a, const TitleFacts* b) { return a->position < b->position; });
        }
        const auto total = std::int64_t(titles.size());
        // Both ends are held to the size of the list. With 65 titles and a limit of 30, page 3
        // starts at 60 and shows five; page 4 would start at 90, is cut to 65 and shows none, with
        // the total still 65.
        const std::size_t first = std::size_t(std::min<std::int64_t>(total, (*page - 1) * *limit));
        const std::vector<const TitleFacts*> shown(titles.begin() + std::ptrdiff_t(first),
                                                   titles.begin() + std::ptrdiff_t(std::min<std::size_t>(titles.size(), first + std::size_t(*limit))));
        const Json channels = titlesJson(server, shown);
        sendJson(res, 200,
                 Json{{"category", Json{{"id", category->text(0)}, {"name", category->text(1)}, {"type", category->text(2)},
                                        {"display_order", category->integer(3)}}},
                      {"channels", channels},
                      {"total", total}});
    });

    // ?page=1 (or offset=0)&limit=20&sort=recent|name|rating|year&type=movie|series|live&genre=<name>
    //  &provider=<id>&country=US|FR: {"channels", "total"}. Without a type every kind counts; a
    // genre is a name of the genre lists (English or French); a platform streams in the country
    // (US when none is given). A filter of TMDB data keeps only the matched titles.
    server.read(R"(/api/profiles/([^/]+)/browse)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        std::vector<const CatalogueKind*> kinds;
        if (req.has_param("type")) {
            const CatalogueKind* kind = catalogueKind(req.get_param_value("type"));
            if (!kind)
                return sendError(res, 400, "type must be movie, series or live");
            kinds.push_back(kind);
        } else {
            for (const auto& kind : catalogueKinds())
                kinds.push_back(&kind);
        }
        const std::string sort = req.has_param("sort") ? req.get_param_value("sort") : "recent";
        if (sort != "recent" && sort != "name" && sort != "rating" && sort != "year")
            return sendError(res, 400, "sort must be recent, name, rating or year");
        const auto limit = queryInteger(req, "limit", kDefaultBrowseLimit);
        const auto page = queryInteger(req, "page", 1);
        if (!limit || !page || *limit < 1 || *limit > kMaxBrowseLimit || *page < 1)
            return sendError(res, 400, "limit must be from 1 to 200, page 1 or more");
        // A given offset wins over the page, though a bad page is refused even then. Without one,
        // page 3 with a limit of 20 starts at 40.
        const auto offset = req.has_param("offset") ? queryInteger(req, "offset", 0) : std::optional((*page - 1) * *limit);
        if (!offset || *offset < 0)
            return sendError(res, 400, "offset must be a whole number");
        BrowseQuery query;
        if (req.has_param("genre")) {
            // Sets the outer layer even when no genre has the name, so an unknown genre gives an
            // empty list and a total of 0 instead of an error.
            query.genre = genreNamed(req.get_param_value("genre"));
            query.filtered = true;
        }
        if (req.has_param("provider")) {
            const auto provider = queryInteger(req, "provider", 0);
            if (!provider)
                return sendError(res, 400, "provider must be a platform id");
            query.provider = *provider;
            query.filtered = true;
        }
        // Matters only together with a platform; a country alone filters nothing.
        query.country = req.has_param("country") ? req.get_param_value("country") : "US";
        const auto view = profileView(server, profile);
        std::vector<const TitleFacts*> found;
        // The kinds follow one another here and are then sorted as one list, so a page can mix
        // films, series and channels. The total is taken before the page is cut.
        for (const CatalogueKind* kind : kinds)
            for (const TitleFacts* candidate : browseCandidates(*view, *kind, query))
                found.push_back(candidate);
        sortCandidates(found, sort);
        std::vector<const TitleFacts*> shown;
        for (std::size_t i = std::size_t(*offset); i < found.size() && shown.size() < std::size_t(*limit); ++i)
            shown.push_back(found[i]);
        sendJson(res, 200, Json{{"channels", titlesJson(server, shown)}, {"total", std::int64_t(found.size())}});
    });

    // ?country=US|FR&type=movie|series: {"providers"}, the platforms that stream titles of the
    // profile in that country (US when none is given), those with the most titles first.
    server.read(R"(/api/profiles/([^/]+)/providers)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        std::vector<const CatalogueKind*> kinds;
        if (req.has_param("type")) {
            const CatalogueKind* kind = catalogueKind(req.get_param_value("type"));
            // Channels have no platforms, so "live" is refused here although /browse accepts it.
            if (!kind || !kind->matched)
                return sendError(res, 400, "type must be movie or series");
            kinds.push_back(kind);
        } else {
            for (const auto& kind : catalogueKinds())
                if (kind.matched)
                    kinds.push_back(&kind);
        }
        const std::string country = req.has_param("country") ? req.get_param_value("country") : "US";
        // Counting them goes over every title: the reply is kept with the view.
        const auto view = profileView(server, profile);
        // Country and type both change the counts and so are part of the key. Without a type the
        // last part is empty.
        const std::string key = "providers:" + country + ":" + (req.has_param("type") ? req.get_param_value("type") : "");
        if (const auto kept = view->reply(key, server.now()))
            return sendPrepared(req, res, *kept);
        std::map<std::int64_t, std::int64_t> counts;
        // Counts the listed, matched titles per platform. A title on three platforms adds one to
        // each of them, so the counts can add up to more than the number of titles.
        for (const CatalogueKind* kind : kinds)
            for (const TitleFacts* title : view->listed(*kind, true))
                for (const std::int64_t id : tmdb::platformsOf(title->id, kind->type, country))
                    ++counts[id];
        std::vector<const tmdb::Platform*> offered;
        for (const auto& platform : tmdb::platforms())
            if (counts.count(platform.id))
                offered.push_back(&platform);
        // Platforms with equal counts keep the order of tmdb::platforms. One without a title did
        // not get into the list.
        std::stable_sort(offered.begin(), offered.end(),
                         [&](const tmdb::Platform* a, const tmdb::Platform* b) { return counts[a->id] > counts[b->id]; });
        Json providers = Json::array();
        for (const tmdb::Platform* platform : offered)
            providers.push_back(tmdb::platformJson(*platform, counts[platform->id], server.settings().imagesUrl));
        const auto reply = std::make_shared<const PreparedJson>(prepareJson(Json{{"providers", providers}}.dump()));
        view->keep(key, reply);
        sendPrepared(req, res, *reply);
    });

    // Every category of the profile's sources, hidden or not.
    server.read(R"(/api/profiles/([^/]+)/categories)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json list = Json::array();
        // Does not use kVisibleSource: categories of an inactive source are listed as well, in
        // contrast to the catalogue. Films come first, then series, then live.
        for (const auto& row : server.db().query(
                 "SELECT id, source_id, name, type FROM categories WHERE source_id IN "
                 "(SELECT source_id FROM profile_sources WHERE profile_id = ?) "
                 "ORDER BY CASE type WHEN 'movie' THEN 0 WHEN 'series' THEN 1 ELSE 2 END, display_order, name, rowid",
                 {profile}))
            list.push_back(Json{{"id", row.text(0)}, {"source_id", row.text(1)}, {"name", row.text(2)}, {"type", row.text(3)}});
        sendJson(res, 200, Json{{"categories", list}});
    });

    // --- control: a source's catalogue as an import would leave it ---

    // {"source_id": ..., "replace": true, "match": true, "categories": [{"id", "provider_id", "type",
    //  "name", "display_order", "items": [...]}], "items": [{"type", ...} without a category],
    //  "programmes": [{"tvg_id", "title", "start", "end", ...}]}. With "match" (the default) the
    //  films and series are matched as the import's matching leaves them.
    server.post("/__control/catalogue", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto sourceId = textMember(*body, "source_id");
        if (!sourceId || !server.db().queryOne("SELECT 1 FROM sources WHERE id = ?", {*sourceId}))
            return sendError(res, 404, "Source not found");
        // One transaction covers the clearing and the storing, so a bad entry halfway leaves the
        // earlier catalogue as it was. The checks that answer without it come before this line.
        server.db().exec("BEGIN");
        try {
            if (body->value("replace", true))
                clearCatalogue(server, *sourceId);
            const bool match = body->value("match", true);
            const auto store = [&](const CatalogueKind& kind, const std::optional<std::string>& categoryId, std::int64_t position,
                                   const Json& item) {
                // The match follows the insert because storeItem writes the row without a match
                // time. matchTitle does nothing for channels, so the kind needs no check here.
                const auto id = storeItem(server, kind, *sourceId, categoryId, position, item);
                if (id && match)
                    matchTitle(server, kind, *id);
                return id.has_value();
            };
            Json categoryIds = Json::array();
            std::int64_t items = 0;
            for (const auto& category : body->value("categories", Json::array())) {
                const auto id = category.is_object() ? storeCategory(server, *sourceId, category) : std::nullopt;
                if (!id)
                    throw std::invalid_argument("a category needs a type (movie, series or live) and a name");
                categoryIds.push_back(*id);
                // storeCategory gave an id, so the type is present and known, and the pointer is
                // not null.
                const CatalogueKind& kind = *catalogueKind(category["type"].get<std::string>());
                // Positions start at 0 in each category and follow the order of the body. Titles
                // without a category have one count of their own, shared by the kinds.
                std::int64_t position = 0;
                for (const auto& item : category.value("items", Json::array())) {
                    if (!item.is_object() || !store(kind, *id, position++, item))
                        throw std::invalid_argument("an item needs a name");
                    ++items;
                }
            }
            std::int64_t position = 0;
            for (const auto& item : body->value("items", Json::array())) {
                const CatalogueKind* kind = item.is_object() ? catalogueKind(item.value("type", "")) : nullptr;
                if (!kind || !store(*kind, std::nullopt, position++, item))
                    throw std::invalid_argument("an item without a category needs a type and a name");
                ++items;
            }
            for (const auto& programme : body->value("programmes", Json::array()))
                if (!programme.is_object() || !storeProgramme(server, *sourceId, programme))
                    throw std::invalid_argument("a programme needs a tvg_id, a start and an end");
            server.db().exec("COMMIT");
            sendJson(res, 200, Json{{"categories", categoryIds}, {"items", items}});
        } catch (const std::invalid_argument& e) {
            server.db().exec("ROLLBACK");
            sendError(res, 400, e.what());
        } catch (...) {
            server.db().exec("ROLLBACK");
            throw;
        }
    });

    server.del(R"(/__control/catalogue/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        // An unknown source has no rows to delete and gets the same reply.
        clearCatalogue(server, req.matches[1]);
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
