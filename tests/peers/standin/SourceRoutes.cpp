// Sources of the account (/api/users/me/sources) and of a profile (/api/profiles/{p}/sources):
// create, update, link, unlink, delete, the credential read and the statistics; and the control
// route that sets the synchronisation flags an import would set.
//
// What an update stores: three non-empty credentials make an Xtream source, three empty texts an
// M3U source whose credentials are cleared; another address forgets the old playlist's guides; "auto_sync_every_days" 0 (or null) is no period, and
// an update without the key keeps the stored one.
#include "Catalogue.h"
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"
#include "Sessions.h"
#include "Sources.h"

namespace standin {

namespace {

// Inclusive: 365 is accepted and 366 refused.
constexpr std::int64_t kMaxIntervalDays = 365;

// Keeps SQL NULL apart from an empty text: the reply then carries null, not "".
Json nullable(const Row& row, std::size_t i)
{
    return row.isNull(i) ? Json(nullptr) : Json(row.text(i));
}

// readCredentials builds this only from three non-empty texts, so a partly filled set never
// reaches the table.
struct Credentials {
    std::string host;
    std::string username;
    std::string password;
};

// The credentials of a body: none when it has none; an error reply set when they are neither
// three non-empty texts nor three empty ones (an empty set clears the stored ones).
struct CredentialRead {
    // When false, the error reply is already in the response and the caller only has to return.
    bool ok = true;
    // Tells "not sent" from "sent empty": both leave `credentials` without a value, but an update
    // keeps the stored ones in the first case and clears them in the second.
    bool given = false;
    std::optional<Credentials> credentials;  // given and empty: cleared
};

// Decides by two counts: how many of the three members are there and how many of those are
// non-empty. 0 present means not given, 3 and 3 a full set, 3 and 0 a clearing where that is
// allowed. The rest is an error: host and user name without a password count 2 and 2, and an empty
// password beside the other two counts 3 and 2.
CredentialRead readCredentials(const Json& body, httplib::Response& res, bool allowEmpty)
{
    const char* keys[] = {"xtream_host", "xtream_username", "xtream_password"};
    int present = 0;
    int filled = 0;
    for (const char* key : keys) {
        if (const auto v = textMember(body, key)) {
            ++present;
            filled += v->empty() ? 0 : 1;
        }
    }
    CredentialRead read;
    if (present == 0)
        return read;
    if (present == 3 && filled == 3) {
        read.given = true;
        read.credentials = Credentials{*textMember(body, "xtream_host"), *textMember(body, "xtream_username"),
                                       *textMember(body, "xtream_password")};
        return read;
    }
    // Only an update passes allowEmpty. On creation there is nothing to clear, so three empty
    // texts fall through to the error below.
    if (present == 3 && filled == 0 && allowEmpty) {
        read.given = true;
        return read;
    }
    read.ok = false;
    sendError(res, 400, "An Xtream source needs its server address, user name and password");
    return read;
}

// "auto_sync_every_days": absent, or a period in days (none for 0 or null); an error reply set
// for anything else than an integer from 0 to 365.
struct IntervalRead {
    bool ok = true;
    bool given = false;
    // Without a value while `given` is true, the stored period is to be cleared.
    std::optional<std::int64_t> days;
};

// Examples: no key leaves `given` false; null and 0 give `given` without days; 7 gives 7 days; -1,
// 366, "7" and 7.0 are refused, the last because JSON with a decimal point is parsed as a
// floating-point number.
IntervalRead readInterval(const Json& body, httplib::Response& res)
{
    IntervalRead read;
    const auto it = body.find("auto_sync_every_days");
    if (it == body.end())
        return read;
    read.given = true;
    if (it->is_null())
        return read;
    // The type test has to come first, since converting a text to an integer throws. An unsigned
    // number too large for int64 turns negative in the conversion and is caught by the lower
    // bound.
    if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::int64_t>() > kMaxIntervalDays) {
        read.ok = false;
        sendError(res, 400, "auto_sync_every_days must be a number of days from 1 to 365");
        return read;
    }
    // 0 passes the range check but leaves `days` empty, so that it is stored as NULL just like
    // null.
    if (it->get<std::int64_t>() > 0)
        read.days = it->get<std::int64_t>();
    return read;
}

// A name and an address, both non-empty texts; an error reply set otherwise.
bool readNameAndUrl(const Json& body, httplib::Response& res, std::string& name, std::string& url)
{
    // Both members are checked before either output is assigned, so `name` and `url` stay
    // untouched on failure.
    const auto n = textMember(body, "name");
    const auto u = textMember(body, "url");
    if (!n || n->empty() || !u || u->empty()) {
        sendError(res, 400, "A source needs a name and a playlist address");
        return false;
    }
    name = *n;
    url = *u;
    return true;
}

// The row is dereferenced without a test, so the source must exist; the callers establish that
// through ownsSource or requireLinkedSource. A source without credentials yields three nulls. This
// is the reply that includes the password, which sourceJson does not select.
Json credentialsJson(Server& server, const std::string& sourceId)
{
    const auto row = server.db().queryOne("SELECT xtream_host, xtream_username, xtream_password FROM sources WHERE id = ?", {sourceId});
    return Json{{"xtream_host", nullable(*row, 0)}, {"xtream_username", nullable(*row, 1)}, {"xtream_password", nullable(*row, 2)}};
}

}  // namespace

// The three readers run before the insert and each sets its own error reply, so a result of none
// means that nothing was stored and the response is ready. The new source belongs to the account
// but to no profile yet; the profile route calls link afterwards.
std::optional<std::string> createSource(Server& server, const std::string& userId, const Json& body, httplib::Response& res)
{
    std::string name;
    std::string url;
    if (!readNameAndUrl(body, res, name, url))
        return std::nullopt;
    const auto credentials = readCredentials(body, res, false);
    if (!credentials.ok)
        return std::nullopt;
    const auto interval = readInterval(body, res);
    if (!interval.ok)
        return std::nullopt;
    // The type and the three credential columns all derive from this one optional, which keeps
    // them in agreement: "xtream" with three texts, or "m3u" with three NULLs.
    const auto& c = credentials.credentials;
    const std::string id = newUuid();
    // The columns not named here take their defaults: the source starts active, with no
    // synchronisation running and no time of a last one.
    server.db().run("INSERT INTO sources (id, user_id, name, url, source_type, xtream_host, xtream_username, xtream_password, "
                    "auto_sync_every_days, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, userId, name, url, std::string(c ? "xtream" : "m3u"), c ? DbValue(c->host) : DbValue(nullptr),
                     c ? DbValue(c->username) : DbValue(nullptr), c ? DbValue(c->password) : DbValue(nullptr),
                     interval.days ? DbValue(*interval.days) : DbValue(nullptr), server.nowIso()});
    return id;
}

// False both for an unknown id and for a source of another account, so that the routes answer the
// same 404 to either.
bool ownsSource(Server& server, const std::string& userId, const std::string& sourceId)
{
    return server.db().queryOne("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId}).has_value();
}

// The primary key over profile and source makes a second insert a duplicate, which OR IGNORE
// drops; the first linked_at stays. Whether the account owns both sides is not checked here: the
// callers do that before.
void link(Server& server, const std::string& profileId, const std::string& sourceId)
{
    server.db().run("INSERT OR IGNORE INTO profile_sources (profile_id, source_id, linked_at) VALUES (?, ?, ?)",
                    {profileId, sourceId, server.nowIso()});
}

namespace {

// The query must return the source id as its first column and decides the order of the list. Each
// id is then read again through sourceJson, so that lists and single replies have the same form,
// at the price of one more query per source.
Json sourceList(Server& server, const std::string& sql, const std::vector<DbValue>& params)
{
    Json list = Json::array();
    for (const auto& row : server.db().query(sql, params))
        list.push_back(sourceJson(server, row.text(0)));
    return list;
}

// A column name cannot be a bound parameter, so `key` is joined into the SQL text. It must come
// from a fixed list in the code and never from a request. An absent member or one that is not a
// boolean is skipped without an error.
void setFlag(Server& server, const std::string& id, const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it != body.end() && it->is_boolean())
        server.db().run(std::string("UPDATE sources SET ") + key + " = ? WHERE id = ?", {std::int64_t(it->get<bool>()), id});
}

// Differs from setFlag for a value of another type: null, but also a number, clears the column,
// while an absent key leaves it as it is.
void setText(Server& server, const std::string& id, const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end())
        return;
    // `key` becomes part of the SQL as in setFlag, so the same rule holds: only names fixed in the
    // code.
    server.db().run(std::string("UPDATE sources SET ") + key + " = ? WHERE id = ?",
                    {it->is_string() ? DbValue(it->get<std::string>()) : DbValue(nullptr), id});
}

}  // namespace

void addSourceSchema(Database& db)
{
    // Deleting a user removes the account's sources, and deleting a source or a profile removes
    // its links. SQLite carries out these cascades only on a connection with foreign keys switched
    // on; the delete route relies on them and removes no links itself.
    db.migrate("sources-1", R"(
        CREATE TABLE sources (
            id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            name TEXT NOT NULL,
            url TEXT NOT NULL,
            source_type TEXT NOT NULL,
            xtream_host TEXT,
            xtream_username TEXT,
            xtream_password TEXT,
            auto_sync_every_days INTEGER,
            is_active INTEGER NOT NULL DEFAULT 1,
            content_sync_in_progress INTEGER NOT NULL DEFAULT 0,
            live_sync_in_progress INTEGER NOT NULL DEFAULT 0,
            tmdb_sync_in_progress INTEGER NOT NULL DEFAULT 0,
            tmdb_initial_match_done INTEGER NOT NULL DEFAULT 0,
            last_synced_at TEXT,
            catchup_url_mode TEXT,
            epg_url TEXT,
            created_at TEXT NOT NULL
        );
        CREATE TABLE profile_sources (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            source_id TEXT NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
            linked_at TEXT NOT NULL,
            PRIMARY KEY (profile_id, source_id)
        );
    )");
    // The guide addresses of a playlist's header as last read (a JSON list).
    db.migrate("sources-2", "ALTER TABLE sources ADD COLUMN playlist_guide_urls TEXT");
}

// The common form of a source in the replies of this file. It reads the stored row afresh on each
// call, so a route must finish its writes before calling it.
Json sourceJson(Server& server, const std::string& sourceId)
{
    // The indexes below follow the order of this column list: a column put in the middle shifts
    // all later ones. The link count comes last, as column 16, and covers the links to all
    // profiles, not just the one of the request.
    const auto row = server.db().queryOne(
        "SELECT id, user_id, name, url, auto_sync_every_days, last_synced_at, content_sync_in_progress, live_sync_in_progress, "
        "tmdb_sync_in_progress, tmdb_initial_match_done, is_active, created_at, xtream_host, xtream_username, source_type, "
        "catchup_url_mode, (SELECT COUNT(*) FROM profile_sources WHERE source_id = sources.id) FROM sources WHERE id = ?",
        {sourceId});
    // An unknown id gives a JSON null instead of an error; the routes check or create the source
    // before they get here.
    if (!row)
        return nullptr;
    return Json{{"id", row->text(0)},
                {"user_id", row->text(1)},
                {"name", row->text(2)},
                {"url", row->text(3)},
                {"auto_sync_every_days", row->isNull(4) ? Json(nullptr) : Json(row->integer(4))},
                {"last_synced_at", nullable(*row, 5)},
                {"content_sync_in_progress", row->integer(6) != 0},
                {"live_sync_in_progress", row->integer(7) != 0},
                {"tmdb_sync_in_progress", row->integer(8) != 0},
                {"tmdb_initial_match_done", row->integer(9) != 0},
                {"is_active", row->integer(10) != 0},
                {"created_at", row->text(11)},
                {"xtream_host", nullable(*row, 12)},
                {"xtream_username", nullable(*row, 13)},
                {"source_type", row->text(14)},
                {"catchup_url_mode", nullable(*row, 15)},
                {"profile_count", row->integer(16)}};
}

// The profile is checked first, and requireProfile sets its own error reply. The link is the
// second condition: a source that the account owns but has not linked to this profile is a 404
// too. A link row references an existing source, so callers may go on to read the source without
// another check.
std::optional<std::string> requireLinkedSource(Server& server, const httplib::Request& request, httplib::Response& response,
                                               const std::string& profileId, const std::string& sourceId)
{
    const auto user = requireProfile(server, request, response, profileId);
    if (!user)
        return std::nullopt;
    if (!server.db().queryOne("SELECT 1 FROM profile_sources WHERE profile_id = ? AND source_id = ?", {profileId, sourceId})) {
        sendError(response, 404, "Source not found");
        return std::nullopt;
    }
    return user;
}

void addSourceRoutes(Server& server)
{
    // The handlers below query these tables, so the schema has to be in place before the first
    // request arrives.
    addSourceSchema(server.db());

    // --- the account's sources ---

    server.get("/api/users/me/sources", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        // rowid settles the order of sources with the same created_at, so that they stay in the
        // order of their insertion.
        sendJson(res, 200,
                 Json{{"sources", sourceList(server, "SELECT id FROM sources WHERE user_id = ? ORDER BY created_at, rowid", {*user})}});
    });

    server.post("/api/users/me/sources", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // No else branch is needed: when there is no id, createSource has already put the error
        // reply into `res`.
        if (const auto id = createSource(server, *user, *body, res))
            sendJson(res, 201, Json{{"source", sourceJson(server, *id)}});
    });

    server.del(R"(/api/users/me/sources/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const std::string id = req.matches[1];
        // The DELETE below filters by id alone, so this check is what limits it to sources of the
        // signed-in account.
        if (!ownsSource(server, *user, id))
            return sendError(res, 404, "Source not found");
        // Deletes the source for the whole account; its links go with it by cascade, so it
        // vanishes from every profile. The route that only unlinks is the DELETE under
        // /api/profiles.
        server.db().run("DELETE FROM sources WHERE id = ?", {id});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.get(R"(/api/users/me/sources/([^/]+)/credentials)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const std::string id = req.matches[1];
        // credentialsJson needs an existing row and hands out the password, so the ownership check
        // has to come before it.
        if (!ownsSource(server, *user, id))
            return sendError(res, 404, "Source not found");
        sendJson(res, 200, credentialsJson(server, id));
    });

    // --- a profile's sources ---

    server.get(R"(/api/profiles/([^/]+)/sources)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        // Inactive sources are listed as well, with is_active false. The order is that of
        // creation, not of linking, so a source linked late can still stand first.
        sendJson(res, 200,
                 Json{{"sources", sourceList(server,
                                             "SELECT s.id FROM sources s JOIN profile_sources ps ON ps.source_id = s.id "
                                             "WHERE ps.profile_id = ? ORDER BY s.created_at, s.rowid",
                                             {profile})}});
    });

    server.post(R"(/api/profiles/([^/]+)/sources)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const auto user = requireProfile(server, req, res, profile);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // The source goes to the owner of the profile, as returned by requireProfile, and so also
        // shows up in the account's own list.
        const auto id = createSource(server, *user, *body, res);
        if (!id)
            return;
        // Without the link the new source would be missing from the list of this profile, and the
        // routes that use requireLinkedSource would answer 404 for it.
        link(server, profile, *id);
        sendJson(res, 201, Json{{"source", sourceJson(server, *id)}});
    });

    server.put(R"(/api/profiles/([^/]+)/sources/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        // The source is changed for the account as a whole: other profiles linked to it see the
        // new values too.
        if (!requireLinkedSource(server, req, res, profile, id))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        std::string name;
        std::string url;
        // Name and address are required in each update, even if unchanged; credentials, period and
        // is_active may be left out and then keep their stored values. All of them are checked
        // before the first UPDATE, so a refused body changes nothing.
        if (!readNameAndUrl(*body, res, name, url))
            return;
        // Here an empty set is allowed: it is how an Xtream source is turned into an M3U one.
        const auto credentials = readCredentials(*body, res, true);
        if (!credentials.ok)
            return;
        const auto interval = readInterval(*body, res);
        if (!interval.ok)
            return;
        // An explicit null is present but not a boolean and so gets a 400, unlike a null period,
        // which is accepted.
        const auto active = body->find("is_active");
        if (active != body->end() && !active->is_boolean())
            return sendError(res, 400, "is_active must be a boolean");

        // Another playlist's header is not this one's.
        server.db().run("UPDATE sources SET playlist_guide_urls = NULL WHERE id = ? AND url <> ?", {id, url});
        // Has to follow the statement above, which compares the new address with the stored one.
        // With the address written first, `url <> ?` would never hold and the guides of the old
        // playlist would stay.
        server.db().run("UPDATE sources SET name = ?, url = ? WHERE id = ?", {name, url, id});
        if (active != body->end())
            server.db().run("UPDATE sources SET is_active = ? WHERE id = ?", {std::int64_t(active->get<bool>()), id});
        // Without `given` the stored type and credentials stay. Given with a full set, the source
        // becomes "xtream"; given empty, it becomes "m3u" and the three columns are set to NULL.
        if (credentials.given) {
            const auto& c = credentials.credentials;
            server.db().run("UPDATE sources SET source_type = ?, xtream_host = ?, xtream_username = ?, xtream_password = ? WHERE id = ?",
                            {std::string(c ? "xtream" : "m3u"), c ? DbValue(c->host) : DbValue(nullptr),
                             c ? DbValue(c->username) : DbValue(nullptr), c ? DbValue(c->password) : DbValue(nullptr), id});
        }
        // No key keeps the period, 0 or null stores NULL, and 7 stores 7.
        if (interval.given)
            server.db().run("UPDATE sources SET auto_sync_every_days = ? WHERE id = ?",
                            {interval.days ? DbValue(*interval.days) : DbValue(nullptr), id});
        sendJson(res, 200, Json{{"source", sourceJson(server, id)}});
    });

    server.del(R"(/api/profiles/([^/]+)/sources/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        if (!requireLinkedSource(server, req, res, profile, id))
            return;
        // Removes the link only. The source itself, its credentials and its links to other
        // profiles remain, and the link route can bring it back.
        server.db().run("DELETE FROM profile_sources WHERE profile_id = ? AND source_id = ?", {profile, id});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.post(R"(/api/profiles/([^/]+)/sources/([^/]+)/link)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        const auto user = requireProfile(server, req, res, profile);
        if (!user)
            return;
        // requireProfile vouches only for the profile. The source needs a check of its own, by
        // ownership and not by requireLinkedSource, which would refuse the very sources that are
        // still to be linked.
        if (!ownsSource(server, *user, id))
            return sendError(res, 404, "Source not found");
        // Linking a source that is linked already gives the same 200 reply, so a client may repeat
        // the request.
        link(server, profile, id);
        sendJson(res, 200, Json{{"source", sourceJson(server, id)}});
    });

    server.get(R"(/api/profiles/([^/]+)/sources/([^/]+)/credentials)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        // Access goes by the link here: an owned source that this profile does not have is a 404,
        // though the account route would still return its credentials.
        if (!requireLinkedSource(server, req, res, profile, id))
            return;
        sendJson(res, 200, credentialsJson(server, id));
    });

    server.get(R"(/api/profiles/([^/]+)/sources/([^/]+)/stats)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string id = req.matches[2];
        if (!requireLinkedSource(server, req, res, profile, id))
            return;
        sendJson(res, 200, sourceStatsJson(server, id));
    });

    // --- control: what an import sets on a source ---

    // {"content_sync_in_progress": true, "live_sync_in_progress", "tmdb_sync_in_progress",
    //  "tmdb_initial_match_done", "last_synced_at": ISO text or null, "catchup_url_mode", "epg_url"}
    server.post(R"(/__control/sources/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // The UPDATEs in setFlag and setText would match no row for an unknown id and report
        // nothing, so its absence has to be found here.
        if (!server.db().queryOne("SELECT 1 FROM sources WHERE id = ?", {id}))
            return sendError(res, 404, "Source not found");
        // The body's keys are also the column names, and these two fixed lists are what setFlag
        // and setText join into their SQL. Keys outside them are ignored. epg_url is stored but
        // not part of the source in the reply.
        for (const char* key : {"content_sync_in_progress", "live_sync_in_progress", "tmdb_sync_in_progress", "tmdb_initial_match_done"})
            setFlag(server, id, *body, key);
        for (const char* key : {"last_synced_at", "catchup_url_mode", "epg_url"})
            setText(server, id, *body, key);
        sendJson(res, 200, Json{{"source", sourceJson(server, id)}});
    });
}

}  // namespace standin
