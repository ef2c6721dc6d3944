// A profile's data as one document: GET /api/profiles/{p}/export answers {"export": {"version": 1,
// "exported_at", "favorite_ids": [ids], "history": [entries], "lists": [{"name", "description",
// "icon", "items": [ids]}]}}; POST /api/profiles/{p}/import with {"export": such a document} merges
// it into the profile and answers {"imported": {"favorites", "history", "lists"}}: the favourites
// the profile lacked (added at the end), the history entries written (an entry replaces the
// profile's one of the same title) and the lists made or filled: a list joins the profile's list
// of the same name, which gains the items it lacked (at its end), so importing a profile's own
// export leaves its lists as they were. The whole document is checked before anything is
// written; a member that is missing counts as empty.
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"

namespace standin {

namespace {

// The order is shared by three places: exportDocument reads these ten columns by index 0 to 9, and
// the import binds its values in the same order after profile_id, with eleven placeholders. A new
// column has to be added to all of them.
constexpr const char* kHistoryColumns =
    "content_id, progress_seconds, duration_seconds, last_episode_id, last_season, last_episode, last_episode_title, "
    "last_episode_stream_url, watched_at, manually_watched";

// Keeps an SQL NULL apart from 0 and from empty text in the document. The flag says which of the
// row's readers fits the column.
Json nullable(const Row& row, std::size_t i, bool integer)
{
    if (row.isNull(i))
        return nullptr;
    return integer ? Json(row.integer(i)) : Json(row.text(i));
}

Json exportDocument(Server& server, const std::string& profile)
{
    // The stored positions are not exported. The order of the array stands for them, and the
    // import numbers the ids anew after those the profile already has.
    Json favorites = Json::array();
    for (const auto& row : server.db().query("SELECT channel_id FROM favorites WHERE profile_id = ? ORDER BY position", {profile}))
        favorites.push_back(row.text(0));
    // Newest first, with rowid settling entries watched at the same time. The indexes below follow
    // kHistoryColumns.
    Json history = Json::array();
    for (const auto& row : server.db().query(std::string("SELECT ") + kHistoryColumns +
                                                 " FROM history WHERE profile_id = ? ORDER BY watched_at DESC, rowid DESC",
                                             {profile}))
        history.push_back(Json{{"content_id", row.text(0)},
                               {"progress_seconds", row.integer(1)},
                               {"duration_seconds", row.integer(2)},
                               {"last_episode_id", nullable(row, 3, false)},
                               {"last_season", nullable(row, 4, true)},
                               {"last_episode", nullable(row, 5, true)},
                               {"last_episode_title", nullable(row, 6, false)},
                               {"last_episode_stream_url", nullable(row, 7, false)},
                               {"watched_at", row.integer(8)},
                               {"manually_watched", row.integer(9) != 0}});
    // A list's own id serves only to fetch its items and stays out of the document, since the
    // import finds lists by name.
    Json lists = Json::array();
    for (const auto& row : server.db().query(
             "SELECT id, name, description, icon FROM custom_lists WHERE profile_id = ? ORDER BY display_order, rowid", {profile})) {
        Json items = Json::array();
        for (const auto& item : server.db().query("SELECT channel_id FROM custom_list_items WHERE list_id = ? ORDER BY position", {row.text(0)}))
            items.push_back(item.text(0));
        lists.push_back(Json{{"name", row.text(1)},
                             {"description", row.isNull(2) ? Json(nullptr) : Json(row.text(2))},
                             {"icon", row.text(3)},
                             {"items", items}});
    }
    // readDocument looks at neither version nor exported_at, so a document without them is
    // accepted too.
    return Json{{"version", 1},
                {"exported_at", server.nowIso()},
                {"favorite_ids", favorites},
                {"history", history},
                {"lists", lists}};
}

// Optional fields left empty are written as NULL, except watchedAt, which becomes the time of the
// import. The required contentId, progress and duration are set only once the entry has passed its
// checks.
struct HistoryEntry {
    std::string contentId;
    std::int64_t progress = 0;
    std::int64_t duration = 0;
    std::optional<std::string> episodeId;
    std::optional<std::int64_t> season;
    std::optional<std::int64_t> episode;
    std::optional<std::string> episodeTitle;
    std::optional<std::string> episodeUrl;
    std::optional<std::int64_t> watchedAt;
    bool manual = false;
};

// The description and icon matter only when the import has to make the list; a list that exists
// keeps its own. A new list without an icon gets "list".
struct ListEntry {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> icon;
    std::vector<std::string> items;
};

// Holds a document that has passed readDocument in full. The import writes from this and not from
// the request's Json, so no check is needed between writes.
struct Document {
    std::vector<std::string> favorites;
    std::vector<HistoryEntry> history;
    std::vector<ListEntry> lists;
};

// An array member, empty when missing or null; none when it is something else.
std::optional<Json> arrayMember(const Json& document, const char* key)
{
    // Two outcomes must be kept apart by the caller: an empty array is accepted as "nothing to
    // import", while nullopt refuses the document.
    const auto it = document.find(key);
    if (it == document.end() || it->is_null())
        return Json::array();
    if (!it->is_array())
        return std::nullopt;
    return *it;
}

// All or nothing: one element that is empty or not text refuses the whole array, so ["a", ""]
// gives nullopt and not ["a"]. An empty array gives an empty vector.
std::optional<std::vector<std::string>> texts(const Json& array)
{
    std::vector<std::string> out;
    for (const auto& v : array) {
        if (!v.is_string() || v.get<std::string>().empty())
            return std::nullopt;
        out.push_back(v.get<std::string>());
    }
    return out;
}

// The document, or the reason it is refused.
std::variant<Document, std::string> readDocument(const Json& body)
{
    // Members are checked in turn and the first that fails gives the reason, so a document with
    // several errors reports one at a time.
    const auto it = body.find("export");
    if (it == body.end() || !it->is_object())
        return std::string("export is the exported document (an object)");
    const Json& document = *it;
    Document out;

    const auto favorites = arrayMember(document, "favorite_ids");
    // Both failures, a member that is no array and an element that is no usable id, end as the
    // same nullopt and get one message.
    const auto favoriteIds = favorites ? texts(*favorites) : std::nullopt;
    if (!favoriteIds)
        return std::string("favorite_ids is a list of ids");
    out.favorites = *favoriteIds;

    const auto history = arrayMember(document, "history");
    if (!history)
        return std::string("history is a list of entries");
    for (const auto& e : *history) {
        // One flag is shared by the checks of the entry and tested after the last field. An
        // element that is not an object sets it at once, and its fields are then not read.
        bool bad = !e.is_object();
        HistoryEntry entry;
        if (!bad) {
            const auto id = optionalText(e, "content_id", bad);
            const auto progress = optionalInteger(e, "progress_seconds", bad);
            const auto duration = optionalInteger(e, "duration_seconds", bad);
            entry.episodeId = optionalText(e, "last_episode_id", bad);
            entry.season = optionalInteger(e, "last_season", bad);
            entry.episode = optionalInteger(e, "last_episode", bad);
            entry.episodeTitle = optionalText(e, "last_episode_title", bad);
            entry.episodeUrl = optionalText(e, "last_episode_stream_url", bad);
            entry.watchedAt = optionalInteger(e, "watched_at", bad);
            // Missing or null counts as not manually watched. Only true and false are taken
            // otherwise: a 1 refuses the entry.
            const auto manual = e.find("manually_watched");
            if (manual != e.end() && !manual->is_null()) {
                if (manual->is_boolean())
                    entry.manual = manual->get<bool>();
                else
                    bad = true;
            }
            // The order matters: the optionals are tested for a value before * reads them, and ||
            // stops at the first failure. Progress and duration may be 0 but not negative.
            bad = bad || !id || id->empty() || !progress || !duration || *progress < 0 || *duration < 0;
            if (!bad) {
                entry.contentId = *id;
                entry.progress = *progress;
                entry.duration = *duration;
            }
        }
        // A single bad entry refuses the whole document instead of being passed over, as nothing
        // may be written from a document that is partly wrong.
        if (bad)
            return std::string("each history entry has a content_id and whole progress_seconds and duration_seconds");
        out.history.push_back(std::move(entry));
    }

    const auto lists = arrayMember(document, "lists");
    if (!lists)
        return std::string("lists is a list of lists");
    for (const auto& l : *lists) {
        bool bad = !l.is_object();
        ListEntry entry;
        if (!bad) {
            const auto name = optionalText(l, "name", bad);
            entry.description = optionalText(l, "description", bad);
            entry.icon = optionalText(l, "icon", bad);
            // A list without "items" is valid and comes out empty, whereas an items member of
            // another type, or one holding an empty id, refuses the document.
            const auto items = arrayMember(l, "items");
            const auto ids = items ? texts(*items) : std::nullopt;
            // The name is required and may not be empty, because the import uses it to find the
            // profile's list.
            bad = bad || !name || name->empty() || !ids;
            if (!bad) {
                entry.name = *name;
                entry.items = *ids;
            }
        }
        if (bad)
            return std::string("each list has a name and a list of item ids");
        out.lists.push_back(std::move(entry));
    }
    return out;
}

}  // namespace

void addExportRoutes(Server& server)
{
    server.get(R"(/api/profiles/([^/]+)/export)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        sendJson(res, 200, Json{{"export", exportDocument(server, profile)}});
    });

    server.post(R"(/api/profiles/([^/]+)/import)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // Must outlive document, which is a reference into this variant.
        auto read = readDocument(*body);
        // get_if gives a null pointer when the variant holds a Document. This return comes before
        // the first write, so a refused import changes nothing.
        if (const auto* refusal = std::get_if<std::string>(&read))
            return sendError(res, 400, *refusal);
        const Document& document = std::get<Document>(read);

        // Adds up the rows written: an id the profile already has is ignored and adds 0. MAX over
        // no rows is NULL, so the first favourite of an empty profile gets position 1; after
        // positions 1 to 3 the next new id gets 4.
        std::int64_t favorites = 0;
        for (const auto& id : document.favorites)
            favorites += server.db().run("INSERT OR IGNORE INTO favorites (profile_id, channel_id, position) "
                                         "SELECT ?1, ?2, COALESCE(MAX(position), 0) + 1 FROM favorites WHERE profile_id = ?1",
                                         {profile, id});
        // When the document has two entries for one title, the later replaces the earlier.
        // Replacing writes the whole row, so optional fields missing from the document become NULL
        // instead of keeping their old values.
        std::int64_t history = 0;
        for (const auto& e : document.history)
            history += server.db().run(std::string("INSERT OR REPLACE INTO history (profile_id, ") + kHistoryColumns +
                                           ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                                       {profile, e.contentId, e.progress, e.duration, orNull(e.episodeId), orNull(e.season),
                                        orNull(e.episode), orNull(e.episodeTitle), orNull(e.episodeUrl), e.watchedAt.value_or(server.now()),
                                        std::int64_t(e.manual)});
        std::int64_t lists = 0;
        for (const auto& l : document.lists) {
            // Looked up anew for each list, so a second list of the same name in the document
            // joins the one just made for the first. If the profile has several of that name, the
            // first in display order is used.
            const auto existing = server.db().queryOne(
                "SELECT id FROM custom_lists WHERE profile_id = ? AND name = ? ORDER BY display_order, rowid LIMIT 1", {profile, l.name});
            const std::string id = existing ? existing->text(0) : newUuid();
            // The list must exist before its items are added below under the same id. It goes last
            // in the display order, which starts at 0: COALESCE gives -1 for a profile without
            // lists, and 1 is added.
            if (!existing)
                server.db().run("INSERT INTO custom_lists (id, profile_id, name, description, icon, display_order, created_at) "
                                "SELECT ?1, ?2, ?3, ?4, ?5, COALESCE(MAX(display_order), -1) + 1, ?6 FROM custom_lists WHERE profile_id = ?2",
                                {id, profile, l.name, orNull(l.description), l.icon.value_or("list"), server.nowIso()});
            // Counts only the items the list lacked; those it has are ignored and keep their
            // positions. New ones are numbered from the list's highest position, starting at 1.
            std::int64_t added = 0;
            for (const auto& item : l.items)
                added += server.db().run("INSERT OR IGNORE INTO custom_list_items (list_id, channel_id, position) "
                                         "SELECT ?1, ?2, COALESCE(MAX(position), 0) + 1 FROM custom_list_items WHERE list_id = ?1",
                                         {id, item});
            // Adds 1 or 0 for a list, however many items it gained. A new list counts even when
            // empty; an existing one that gained nothing does not, so importing a profile's
            // unchanged export reports 0 lists.
            lists += !existing || added > 0;
        }
        sendJson(res, 200, Json{{"imported", {{"favorites", favorites}, {"history", history}, {"lists", lists}}}});
    });
}

}  // namespace standin
