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
#include <map>

namespace standin {

namespace {

constexpr std::int64_t kDefaultBrowseLimit = 20;
constexpr std::int64_t kMaxBrowseLimit = 200;
constexpr std::int64_t kDefaultCategoryLimit = 30;

// The columns the replies compute; every other key of an item is kept in "details" as given.
const char* const kItemColumns = "id, source_id, name, stream_url, logo_url, group_title, tvg_id, xtream_id, container_extension, "
                                 "details, created_at, tmdb_matched_at";
const char* const kComputedKeys[] = {"id",    "source_id", "name",       "stream_url", "logo_url", "group_title", "tvg_id",
                                     "xtream_id", "container_extension", "created_at", "type",     "category_id", "epg"};

// The categories and titles a profile sees: of its linked, active sources, not hidden.
const char* const kVisibleSource = "source_id IN (SELECT ps.source_id FROM profile_sources ps JOIN sources s ON s.id = ps.source_id "
                                   "WHERE ps.profile_id = ?1 AND s.is_active = 1)";
const char* const kNotHidden = "(category_id IS NULL OR category_id NOT IN (SELECT category_id FROM hidden_categories WHERE profile_id = ?1))";

std::optional<std::string> textOf(const Json& object, const char* key)
{
    return textMember(object, key);
}

DbValue textOrNull(const Json& object, const char* key)
{
    const auto t = textOf(object, key);
    return t ? DbValue(*t) : DbValue(nullptr);
}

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
    const std::int64_t futurePrograms = std::max<std::int64_t>(0, server.settings().epgFuturePrograms.load());
    const auto rows = server.db().query(
        "SELECT id, tvg_id, title, description, start_unix, end_unix, category, icon_url, source_id, created_at FROM programmes "
        "WHERE source_id = ? AND tvg_id = ? AND end_unix > ? ORDER BY start_unix LIMIT ?",
        {sourceId, tvgId, now, futurePrograms + 1});
    if (rows.empty())
        return nullptr;
    Json current = nullptr;
    Json future = Json::array();
    for (const auto& row : rows) {
        if (current.is_null() && row.integer(4) <= now)
            current = programmeJson(row);
        else if (future.size() < std::size_t(futurePrograms))
            future.push_back(programmeJson(row));
    }
    return Json{{"current_program", current}, {"future_programs", future}};
}

Json itemJson(Server& server, const CatalogueKind& kind, const Row& row)
{
    Json item = Json::parse(row.text(9), nullptr, false);
    if (!item.is_object())
        item = Json::object();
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
    if (kind.matched && !row.isNull(11)) {
        const Json fields = tmdb::fieldsJson(row.text(0), kind.type, row.text(11), server.settings().imagesUrl);
        for (const auto& [key, value] : fields.items())
            if (!item.contains(key))
                item[key] = value;
    }
    if (std::string(kind.type) == "live" && !row.isNull(6)) {
        const Json epg = epgJson(server, row.text(1), row.text(6));
        if (!epg.is_null())
            item["epg"] = epg;
    }
    return item;
}

// The categories of some kinds that the profile sees, with their titles; empty ones are left out.
Json catalogueJson(Server& server, const std::string& profileId, const std::vector<const CatalogueKind*>& kinds)
{
    Json categories = Json::array();
    for (const CatalogueKind* kind : kinds) {
        const auto rows = server.db().query(std::string("SELECT id, name, type, display_order FROM categories WHERE type = ?2 AND ") +
                                                kVisibleSource +
                                                " AND id NOT IN (SELECT category_id FROM hidden_categories WHERE profile_id = ?1) "
                                                "ORDER BY display_order, name, rowid",
                                            {profileId, std::string(kind->type)});
        for (const auto& row : rows) {
            Json channels = Json::array();
            for (const auto& item : server.db().query(std::string("SELECT ") + kItemColumns + " FROM " + kind->table +
                                                          " WHERE category_id = ? ORDER BY position, rowid",
                                                      {row.text(0)}))
                channels.push_back(itemJson(server, *kind, item));
            if (channels.empty())
                continue;
            const auto count = std::int64_t(channels.size());
            categories.push_back(Json{{"id", row.text(0)},
                                      {"name", row.text(1)},
                                      {"type", row.text(2)},
                                      {"display_order", row.integer(3)},
                                      {"channels", std::move(channels)},
                                      {"total_count", count}});
        }
    }
    return Json{{"categories", categories}};
}

// What a browse request keeps: a genre (its TMDB id; none that matches keeps nothing), a platform
// in a country.
struct BrowseQuery {
    bool filtered = false;
    std::optional<std::optional<std::int64_t>> genre;
    std::optional<std::int64_t> provider;
    std::string country;
};

// A title that a browse request keeps, with its sort keys; its row is replied only when its page is.
struct BrowseCandidate {
    const CatalogueKind* kind;
    Row row;
    std::string name;
    std::string createdAt;
    std::optional<double> rating;
    std::optional<std::int64_t> year;
};

// The genre of a name of the genre lists, English or French; none when no genre has it.
std::optional<std::int64_t> genreNamed(const std::string& name)
{
    for (const auto& genre : tmdb::genres())
        if (name == genre.english || name == genre.french)
            return genre.id;
    return std::nullopt;
}

// The titles of a kind that the profile sees and the query keeps. A matched title's TMDB data
// comes from the fixture, its stored keys winning, as the replies make it.
std::vector<BrowseCandidate> browseCandidates(Server& server, const std::string& profileId, const CatalogueKind& kind, const BrowseQuery& query)
{
    std::vector<BrowseCandidate> out;
    if (query.filtered && !kind.matched)
        return out;
    for (auto& row : server.db().query(std::string("SELECT ") + kItemColumns + " FROM " + kind.table + " WHERE " + kVisibleSource + " AND " +
                                           kNotHidden + (query.filtered ? " AND tmdb_matched_at IS NOT NULL" : "") + " ORDER BY rowid",
                                       {profileId})) {
        BrowseCandidate c{&kind, row, row.text(2), row.text(10), std::nullopt, std::nullopt};
        if (kind.matched && !row.isNull(11)) {
            const tmdb::Title title = tmdb::titleFor(row.text(0), kind.type);
            const Json stored = Json::parse(row.text(9), nullptr, false);
            const auto storedNumber = [&](const char* key) {
                const auto it = stored.is_object() ? stored.find(key) : stored.end();
                return it != stored.end() && it->is_number() ? std::optional(it->get<double>()) : std::nullopt;
            };
            c.rating = storedNumber("tmdb_rating").value_or(title.rating);
            c.year = std::int64_t(storedNumber("tmdb_year").value_or(double(title.year)));
            std::vector<std::int64_t> genres = title.genres;
            if (const auto it = stored.is_object() ? stored.find("tmdb_genres") : stored.end(); it != stored.end() && it->is_array()) {
                genres.clear();
                for (const auto& id : *it)
                    if (id.is_number_integer())
                        genres.push_back(id.get<std::int64_t>());
            }
            if (query.genre && (!*query.genre || std::find(genres.begin(), genres.end(), **query.genre) == genres.end()))
                continue;
            if (query.provider) {
                const auto on = tmdb::platformsOf(row.text(0), kind.type, query.country);
                if (std::find(on.begin(), on.end(), *query.provider) == on.end())
                    continue;
            }
        }
        out.push_back(std::move(c));
    }
    return out;
}

// "recent": the newest first; "name": A to Z; "rating" and "year": the highest first, titles
// without one last. Ties keep the stored order.
void sortCandidates(std::vector<BrowseCandidate>& titles, const std::string& sort)
{
    const auto highestFirst = [](const auto& a, const auto& b) { return a && (!b || *a > *b); };
    if (sort == "recent") {
        // Of titles added at the same time, the one stored last first.
        std::reverse(titles.begin(), titles.end());
        std::stable_sort(titles.begin(), titles.end(), [](const BrowseCandidate& a, const BrowseCandidate& b) { return a.createdAt > b.createdAt; });
    } else if (sort == "name") {
        std::stable_sort(titles.begin(), titles.end(),
                         [](const BrowseCandidate& a, const BrowseCandidate& b) { return lowered(a.name) < lowered(b.name); });
    } else if (sort == "rating") {
        std::stable_sort(titles.begin(), titles.end(), [&](const BrowseCandidate& a, const BrowseCandidate& b) { return highestFirst(a.rating, b.rating); });
    } else {
        std::stable_sort(titles.begin(), titles.end(), [&](const BrowseCandidate& a, const BrowseCandidate& b) { return highestFirst(a.year, b.year); });
    }
}

}  // namespace

const std::vector<CatalogueKind>& catalogueKinds()
{
    static const std::vector<CatalogueKind> kinds{{"movie", "movies", "movies", true}, {"series", "series", "series", true},
                                                        {"live", "channels", "live", false}};
    return kinds;
}

const CatalogueKind* catalogueKind(const std::string& type)
{
    for (const auto& kind : catalogueKinds())
        if (type == kind.type)
            return &kind;
    return nullptr;
}

void addCatalogueSchema(Database& db)
{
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
    db.migrate("catalogue-1", sql);
    std::string matching;
    for (const auto& kind : catalogueKinds())
        matching += std::string("ALTER TABLE ") + kind.table + " ADD COLUMN tmdb_matched_at TEXT;\n";
    db.migrate("catalogue-tmdb-1", matching);
}

std::optional<std::string> storeCategory(Server& server, const std::string& sourceId, const Json& category)
{
    const auto type = textOf(category, "type");
    const auto name = textOf(category, "name");
    if (!type || !catalogueKind(*type) || !name)
        return std::nullopt;
    const auto given = textOf(category, "id");
    const std::string id = given && !given->empty() ? *given : newUuid();
    const auto order = category.find("display_order");
    server.db().run("INSERT OR REPLACE INTO categories (id, source_id, type, provider_id, name, display_order) VALUES (?, ?, ?, ?, ?, ?)",
                    {id, sourceId, *type, textOrNull(category, "provider_id"), *name,
                     order != category.end() && order->is_number_integer() ? order->get<std::int64_t>() : std::int64_t(0)});
    return id;
}

std::optional<std::string> storeItem(Server& server, const CatalogueKind& kind, const std::string& sourceId,
                                     const std::optional<std::string>& categoryId, std::int64_t position, const Json& item)
{
    const auto name = textOf(item, "name");
    if (!name)
        return std::nullopt;
    const auto given = textOf(item, "id");
    const std::string id = given && !given->empty() ? *given : newUuid();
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

void clearCatalogue(Server& server, const std::string& sourceId)
{
    for (const auto& kind : catalogueKinds())
        server.db().run(std::string("DELETE FROM ") + kind.table + " WHERE source_id = ?", {sourceId});
    server.db().run("DELETE FROM categories WHERE source_id = ?", {sourceId});
    server.db().run("DELETE FROM programmes WHERE source_id = ?", {sourceId});
}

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

std::vector<Json> visibleTitles(Server& server, const std::string& profileId, const CatalogueKind& kind, bool matchedOnly)
{
    std::vector<Json> titles;
    for (const auto& row : server.db().query(std::string("SELECT ") + kItemColumns + " FROM " + kind.table + " WHERE " + kVisibleSource +
                                                 " AND " + kNotHidden + (matchedOnly ? " AND tmdb_matched_at IS NOT NULL" : "") +
                                                 " ORDER BY rowid",
                                             {profileId}))
        titles.push_back(itemJson(server, kind, row));
    return titles;
}

std::optional<Json> visibleTitle(Server& server, const std::string& profileId, const std::string& id)
{
    for (const auto& kind : catalogueKinds())
        if (const auto row = server.db().queryOne(std::string("SELECT ") + kItemColumns + " FROM " + kind.table + " WHERE " +
                                                      kVisibleSource + " AND id = ?2",
                                                  {profileId, id}))
            return itemJson(server, kind, *row);
    return std::nullopt;
}

std::optional<bool> titleMatched(Server& server, const std::string& profileId, const std::string& id)
{
    for (const auto& kind : catalogueKinds())
        if (const auto row = server.db().queryOne(std::string("SELECT tmdb_matched_at FROM ") + kind.table + " WHERE " + kVisibleSource +
                                                      " AND id = ?2",
                                                  {profileId, id}))
            return kind.matched && !row->isNull(0);
    return std::nullopt;
}

Json sourceStatsJson(Server& server, const std::string& sourceId)
{
    Json stats = Json::object();
    std::int64_t total = 0;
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
    addCatalogueSchema(server.db());

    server.get(R"(/api/profiles/([^/]+)/catalogue)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        std::vector<const CatalogueKind*> kinds;
        for (const auto& kind : catalogueKinds())
            kinds.push_back(&kind);
        sendJson(res, 200, catalogueJson(server, profile, kinds));
    });

    server.get(R"(/api/profiles/([^/]+)/catalogue/(movies|series|live))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string path = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        for (const auto& kind : catalogueKinds())
            if (path == kind.path)
                return sendJson(res, 200, catalogueJson(server, profile, {&kind}));
    });

    // ?page=1&limit=30&type=movie|series|live: {"category", "channels", "total"}. A category the
    // profile does not see is 404; a type other than the category's gives no titles.
    server.get(R"(/api/profiles/([^/]+)/catalogue/categories/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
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
        if (req.has_param("type") && req.get_param_value("type") != category->text(2))
            kind = nullptr;
        Json channels = Json::array();
        std::int64_t total = 0;
        if (kind) {
            total = server.db().queryOne(std::string("SELECT COUNT(*) FROM ") + kind->table + " WHERE category_id = ?", {categoryId})->integer(0);
            for (const auto& row : server.db().query(std::string("SELECT ") + kItemColumns + " FROM " + kind->table +
                                                         " WHERE category_id = ? ORDER BY position, rowid LIMIT ? OFFSET ?",
                                                     {categoryId, *limit, (*page - 1) * *limit}))
                channels.push_back(itemJson(server, *kind, row));
        }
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
    server.get(R"(/api/profiles/([^/]+)/browse)", [&server](const httplib::Request& req, httplib::Response& res) {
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
        const auto offset = req.has_param("offset") ? queryInteger(req, "offset", 0) : std::optional((*page - 1) * *limit);
        if (!offset || *offset < 0)
            return sendError(res, 400, "offset must be a whole number");
        BrowseQuery query;
        if (req.has_param("genre")) {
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
        query.country = req.has_param("country") ? req.get_param_value("country") : "US";
        std::vector<BrowseCandidate> found;
        for (const CatalogueKind* kind : kinds)
            for (auto& candidate : browseCandidates(server, profile, *kind, query))
                found.push_back(std::move(candidate));
        sortCandidates(found, sort);
        Json channels = Json::array();
        for (std::size_t i = std::size_t(*offset); i < found.size() && channels.size() < std::size_t(*limit); ++i)
            channels.push_back(itemJson(server, *found[i].kind, found[i].row));
        sendJson(res, 200, Json{{"channels", channels}, {"total", std::int64_t(found.size())}});
    });

    // ?country=US|FR&type=movie|series: {"providers"}, the platforms that stream titles of the
    // profile in that country (US when none is given), those with the most titles first.
    server.get(R"(/api/profiles/([^/]+)/providers)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        std::vector<const CatalogueKind*> kinds;
        if (req.has_param("type")) {
            const CatalogueKind* kind = catalogueKind(req.get_param_value("type"));
            if (!kind || !kind->matched)
                return sendError(res, 400, "type must be movie or series");
            kinds.push_back(kind);
        } else {
            for (const auto& kind : catalogueKinds())
                if (kind.matched)
                    kinds.push_back(&kind);
        }
        const std::string country = req.has_param("country") ? req.get_param_value("country") : "US";
        std::map<std::int64_t, std::int64_t> counts;
        for (const CatalogueKind* kind : kinds)
            for (const auto& row : server.db().query(std::string("SELECT id FROM ") + kind->table + " WHERE " + kVisibleSource + " AND " +
                                                         kNotHidden + " AND tmdb_matched_at IS NOT NULL",
                                                     {profile}))
                for (const std::int64_t id : tmdb::platformsOf(row.text(0), kind->type, country))
                    ++counts[id];
        std::vector<const tmdb::Platform*> offered;
        for (const auto& platform : tmdb::platforms())
            if (counts.count(platform.id))
                offered.push_back(&platform);
        std::stable_sort(offered.begin(), offered.end(),
                         [&](const tmdb::Platform* a, const tmdb::Platform* b) { return counts[a->id] > counts[b->id]; });
        Json providers = Json::array();
        for (const tmdb::Platform* platform : offered)
            providers.push_back(tmdb::platformJson(*platform, counts[platform->id], server.settings().imagesUrl));
        sendJson(res, 200, Json{{"providers", providers}});
    });

    // Every category of the profile's sources, hidden or not.
    server.get(R"(/api/profiles/([^/]+)/categories)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json list = Json::array();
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
        server.db().exec("BEGIN");
        try {
            if (body->value("replace", true))
                clearCatalogue(server, *sourceId);
            const bool match = body->value("match", true);
            const auto store = [&](const CatalogueKind& kind, const std::optional<std::string>& categoryId, std::int64_t position,
                                   const Json& item) {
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
                const CatalogueKind& kind = *catalogueKind(category["type"].get<std::string>());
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
        clearCatalogue(server, req.matches[1]);
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
