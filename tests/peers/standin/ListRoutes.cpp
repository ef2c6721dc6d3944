// The custom lists of a profile:
//   GET    /api/profiles/{p}/lists/                 the lists, in the order they were made
//   POST   .../lists/                               {"name", "description"?, "icon"?}: a new list
//   PUT    .../lists/{l}                            the same body: the list's name, description and icon
//   DELETE .../lists/{l}                            the list and its items
//   GET    .../lists/{l}/items?limit=N&page=P       the titles the profile still sees, in the order
//                                                   they were added, 50 a page unless told (pages from 1)
//   POST   .../lists/{l}/items/{id}                 adds a title of the profile's catalogue (once;
//                                                   adding it again changes nothing)
//   DELETE .../lists/{l}/items/{id}                 takes a title out (one that is not in it: nothing)
//   GET    .../lists/channel/{id}                   the lists that hold a title, in list order
// A list carries its backend count of items and, as its preview, the picture of its first title
// the profile still sees. A list of another profile is not found.
#include "Catalogue.h"
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"

namespace standin {

namespace {

// The poster of a title, else its logo; null without either.
Json pictureOf(const Json& title)
{
    // A key that is missing, not a string or empty is passed over, so a title with an empty poster
    // and a logo "x" gives "x".
    for (const char* key : {"tmdb_poster_url", "logo_url"}) {
        const auto it = title.find(key);
        if (it != title.end() && it->is_string() && !it->get<std::string>().empty())
            return *it;
    }
    return nullptr;
}

// The columns are read by position, so the row has to come from a SELECT of kListColumns: 0 id, 1
// name, 2 description, 3 icon, 4 display_order, 5 created_at. The items table is queried twice for
// each list that goes into a reply.
Json listJson(Server& server, const std::string& profile, const Row& row)
{
    const std::string id = row.text(0);
    // COUNT(*) without GROUP BY gives one row even for an empty list, so the result is used
    // without a check. Titles that listedTitle holds back are counted too, so item_count can be
    // higher than the number of titles the items route returns.
    const auto count = server.db().queryOne("SELECT COUNT(*) FROM custom_list_items WHERE list_id = ?", {id})->integer(0);
    Json preview = nullptr;
    // The first title that listedTitle returns settles the preview. With items at positions 1, 2
    // and 3, of which only 2 and 3 are listed, it is the picture of 2; if 2 has no picture the
    // preview stays null and 3 is not tried.
    for (const auto& item : server.db().query("SELECT channel_id FROM custom_list_items WHERE list_id = ? ORDER BY position", {id}))
        if (const auto title = listedTitle(server, profile, item.text(0))) {
            preview = pictureOf(*title);
            break;
        }
    // Only the description can be NULL in the table, and it is then sent as null; the other
    // columns are NOT NULL and read straight.
    return Json{{"id", id},
                {"name", row.text(1)},
                {"description", row.isNull(2) ? Json(nullptr) : Json(row.text(2))},
                {"icon", row.text(3)},
                {"item_count", count},
                {"preview_image_url", preview},
                {"display_order", row.integer(4)},
                {"created_at", row.text(5)}};
}

// The order is the contract with listJson, which reads by index: a new column goes at the end, or
// the indexes there have to move with it.
constexpr const char* kListColumns = "id, name, description, icon, display_order, created_at";
constexpr std::int64_t kDefaultItemsLimit = 50;

// A description or icon that was left out stays none here; the routes turn that into NULL and
// "list" when they store it.
struct ListBody {
    std::string name;
    std::optional<std::string> description;
    std::optional<std::string> icon;
};

// {"name" (a text that is not empty), "description"?, "icon"?}; none (and a 400 reply set) otherwise.
std::optional<ListBody> listBody(const httplib::Request& req, httplib::Response& res)
{
    // objectBody gets the response to report an unusable body itself, so nothing more is sent
    // here.
    const auto body = objectBody(req, res);
    if (!body)
        return std::nullopt;
    // One flag is shared by the three reads and looked at once after them, so a single reply
    // covers a bad value in any of them.
    bool bad = false;
    const auto name = optionalText(*body, "name", bad);
    const auto description = optionalText(*body, "description", bad);
    const auto icon = optionalText(*body, "icon", bad);
    if (bad || !name || name->empty()) {
        sendError(res, 400, "name is a text that is not empty; description and icon are texts");
        return std::nullopt;
    }
    return ListBody{*name, description, icon};
}

// Asks for the list and the profile together, so an unknown list and a list of another profile
// give the same false. It does not look at the user: requireProfile has to come first to tie the
// profile to the account.
bool ownsList(Server& server, const std::string& profile, const std::string& list)
{
    return server.db().queryOne("SELECT 1 FROM custom_lists WHERE id = ? AND profile_id = ?", {list, profile}).has_value();
}

// {"list": the list as it is stored now}.
void sendList(Server& server, httplib::Response& res, int status, const std::string& profile, const std::string& list)
{
    // The row is used without a check, so this is only for a list that was just written. Reading
    // it back puts values the database worked out, such as display_order, into the reply.
    const auto row = server.db().queryOne(std::string("SELECT ") + kListColumns + " FROM custom_lists WHERE id = ?", {list});
    sendJson(res, status, Json{{"list", listJson(server, profile, *row)}});
}

}  // namespace

// The handlers keep a reference to the server, so it has to outlive them. Each one calls
// requireProfile before it looks at a body, a query or a list, so a 401 or a missing profile is
// reported ahead of other errors.
void addListRoutes(Server& server)
{
    // The cascades chain: deleting a profile removes its lists, and deleting a list removes its
    // items, provided SQLite's foreign keys are switched on. The primary key on (list_id,
    // channel_id) is what keeps a title to one entry per list. channel_id refers to no table, so
    // an item can stay while its title is out of the profile's view.
    server.db().migrate("lists-1", R"(
        CREATE TABLE custom_lists (
            id TEXT PRIMARY KEY,
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            name TEXT NOT NULL,
            description TEXT,
            icon TEXT NOT NULL,
            display_order INTEGER NOT NULL,
            created_at TEXT NOT NULL
        );
        CREATE TABLE custom_list_items (
            list_id TEXT NOT NULL REFERENCES custom_lists(id) ON DELETE CASCADE,
            channel_id TEXT NOT NULL,
            position INTEGER NOT NULL,
            PRIMARY KEY (list_id, channel_id)
        );
    )");

    server.get(R"(/api/profiles/([^/]+)/lists/)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        // requireProfile has set the error reply when it returns none, so the handler just leaves.
        if (!requireProfile(server, req, res, profile))
            return;
        // Starts as an array so that a profile without lists gets [] and not null.
        Json lists = Json::array();
        for (const auto& row : server.db().query(std::string("SELECT ") + kListColumns +
                                                     " FROM custom_lists WHERE profile_id = ? ORDER BY display_order, rowid",
                                                 {profile}))
            lists.push_back(listJson(server, profile, row));
        sendJson(res, 200, Json{{"lists", lists}});
    });

    server.post(R"(/api/profiles/([^/]+)/lists/)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = listBody(req, res);
        if (!body)
            return;
        // Made here and not by the database, because sendList needs the id to find the new row.
        const std::string id = newUuid();
        // The new list goes last. With no lists MAX is NULL, so COALESCE gives -1 and the order is
        // 0; with orders 0, 1 and 4 it is 5. The aggregate gives one row even when nothing
        // matches, so the first list is inserted too. The numbered parameters let ?2 serve both as
        // the stored profile and as the filter.
        server.db().run("INSERT INTO custom_lists (id, profile_id, name, description, icon, display_order, created_at) "
                        "SELECT ?1, ?2, ?3, ?4, ?5, COALESCE(MAX(display_order), -1) + 1, ?6 FROM custom_lists WHERE profile_id = ?2",
                        {id, profile, body->name, orNull(body->description), body->icon.value_or("list"), server.nowIso()});
        sendList(server, res, 201, profile, id);
    });

    server.put(R"(/api/profiles/([^/]+)/lists/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string list = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The UPDATE below filters on the id alone, so this check is what keeps a profile from
        // editing another one's list.
        if (!ownsList(server, profile, list))
            return sendError(res, 404, "List not found");
        const auto body = listBody(req, res);
        if (!body)
            return;
        // A full replacement: a description left out becomes NULL and an icon left out goes back
        // to "list". display_order and created_at keep their values.
        server.db().run("UPDATE custom_lists SET name = ?, description = ?, icon = ? WHERE id = ?",
                        {body->name, orNull(body->description), body->icon.value_or("list"), list});
        sendList(server, res, 200, profile, list);
    });

    server.del(R"(/api/profiles/([^/]+)/lists/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string list = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The ownership test is part of the DELETE, and a count of 0 removed rows stands for "not
        // found". The items go through the cascade.
        if (server.db().run("DELETE FROM custom_lists WHERE id = ? AND profile_id = ?", {list, profile}) == 0)
            return sendError(res, 404, "List not found");
        sendJson(res, 200, Json{{"ok", true}});
    });

    // Before the items of a list: "channel" is no list id.
    server.get(R"(/api/profiles/([^/]+)/lists/channel/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string channel = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        Json lists = Json::array();
        // The title itself is not looked up, so an id that is in none of the lists gives an empty
        // array and not a 404. rowid settles equal display_order values by insertion.
        for (const auto& row : server.db().query(std::string("SELECT ") + kListColumns +
                                                     " FROM custom_lists l WHERE profile_id = ? AND EXISTS (SELECT 1 FROM "
                                                     "custom_list_items i WHERE i.list_id = l.id AND i.channel_id = ?) "
                                                     "ORDER BY display_order, rowid",
                                                 {profile, channel}))
            lists.push_back(listJson(server, profile, row));
        sendJson(res, 200, Json{{"lists", lists}});
    });

    server.get(R"(/api/profiles/([^/]+)/lists/([^/]+)/items)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string list = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        if (!ownsList(server, profile, list))
            return sendError(res, 404, "List not found");
        const auto limit = queryLimit(req, res, kDefaultItemsLimit);
        if (!limit)
            return;
        // Unlike queryLimit, queryInteger is not given the response, so the 400 is sent here.
        const auto page = queryInteger(req, "page", 1);
        if (!page || *page < 1)
            return sendError(res, 400, "page is a whole number from 1");
        // Page 1 skips nothing; page 3 with a limit of 50 skips 100. The check above keeps the
        // subtraction from going below 0.
        const std::size_t skip = std::size_t(*page - 1) * *limit;
        std::size_t seen = 0;
        Json channels = Json::array();
        // Paging is done here and not with LIMIT and OFFSET, because listedTitle decides which
        // items count and SQL would count the hidden ones as well.
        for (const auto& item : server.db().query("SELECT channel_id FROM custom_list_items WHERE list_id = ? ORDER BY position", {list})) {
            if (channels.size() >= *limit)
                break;
            auto title = listedTitle(server, profile, item.text(0));
            // seen moves on only for a listed title, since && stops at an empty one. With limit 2
            // and page 2, skip is 2: of the listed titles A to E, A and B are passed over, C and D
            // are added, and the loop ends before E is looked up.
            if (title && seen++ >= skip)
                channels.push_back(std::move(*title));
        }
        sendJson(res, 200, Json{{"channels", channels}});
    });

    server.post(R"(/api/profiles/([^/]+)/lists/([^/]+)/items/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string list = req.matches[2];
        const std::string channel = req.matches[3];
        if (!requireProfile(server, req, res, profile))
            return;
        if (!ownsList(server, profile, list))
            return sendError(res, 404, "List not found");
        // Checked only when adding; a title that leaves the view later keeps its item and is
        // filtered out on reading.
        if (!visibleTitle(server, profile, channel))
            return sendError(res, 404, "Channel not found");
        // The first item gets position 1, and after positions 1, 2 and 5 the next gets 6. For a
        // title already in the list the primary key makes the INSERT a no-op, so it keeps its old
        // position.
        server.db().run("INSERT OR IGNORE INTO custom_list_items (list_id, channel_id, position) "
                        "SELECT ?1, ?2, COALESCE(MAX(position), 0) + 1 FROM custom_list_items WHERE list_id = ?1",
                        {list, channel});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del(R"(/api/profiles/([^/]+)/lists/([^/]+)/items/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string list = req.matches[2];
        const std::string channel = req.matches[3];
        if (!requireProfile(server, req, res, profile))
            return;
        if (!ownsList(server, profile, list))
            return sendError(res, 404, "List not found");
        // There is no visibleTitle check, so a title the profile no longer sees can still be taken
        // out. The gap left in the positions does no harm, as they are only used for sorting.
        server.db().run("DELETE FROM custom_list_items WHERE list_id = ? AND channel_id = ?", {list, channel});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
