// The Trakt link of a profile, standing in for the backend and for Trakt behind it: GET
// /api/profiles/{p}/trakt/status, POST .../trakt/connect with {"code", "redirect_uri"}, PUT
// .../trakt/auto-sync with {"auto_sync"}, DELETE .../trakt/disconnect and POST .../trakt/sync,
// which counts the profile's history entries as sent. Whether the backend offers Trakt, and its
// client id, is a setting (POST /__control/trakt, or --trakt-client-id at start: offerTrakt).
// The codes Trakt would show its user each link one profile once; they are issued by POST
// /__control/trakt/codes, or by Trakt's own authorisation page as the stand-in draws it
// (GET /oauth/authorize with Trakt's query, then its "Authorize" button, which shows the code).
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"

namespace standin {

namespace {

// The one redirect that both the authorisation page and the connect route accept: the code is
// shown for the user to paste, and nothing is sent back to an address.
constexpr const char* kOutOfBand = "urn:ietf:wg:oauth:2.0:oob";

// The defaults are what a database with no settings row reads as: Trakt not offered and an empty
// client id.
struct TraktSettings {
    bool configured = false;
    std::string clientId;
};

// Reads the row on every call and keeps no copy, so a change made by the control route or
// offerTrakt holds from the next request on.
TraktSettings settingsOf(Server& server)
{
    const auto row = server.db().queryOne("SELECT configured, client_id FROM trakt_settings WHERE id = 1");
    if (!row)
        return {};
    return TraktSettings{row->integer(0) != 0, row->text(1)};
}

Json settingsJson(const TraktSettings& s)
{
    return Json{{"configured", s.configured}, {"client_id", s.clientId}};
}

// The row's presence alone is the link; whether auto_sync is on plays no part.
bool linked(Server& server, const std::string& profile)
{
    return server.db().queryOne("SELECT 1 FROM trakt_links WHERE profile_id = ?", {profile}).has_value();
}

// The profile of the path, when it is the caller's and the backend offers Trakt.
std::optional<std::string> requireTraktProfile(Server& server, const httplib::Request& req, httplib::Response& res)
{
    // The first capture group of the route's pattern, so this helper fits only routes whose first
    // group is the profile id.
    const std::string profile = req.matches[1];
    // The profile is checked before the setting, so a refused profile gets that answer whether or
    // not Trakt is offered. On nullopt the reply is already made, and the caller must return
    // without sending another.
    if (!requireProfile(server, req, res, profile))
        return std::nullopt;
    if (!settingsOf(server).configured) {
        sendError(res, 503, "Trakt is not configured");
        return std::nullopt;
    }
    return profile;
}

// Stores the code with the Trakt user it stands for, unused by the column's default. The alphabet
// leaves out I, O, 0 and 1, which are easily mistaken when copied by hand. Its 32 symbols in 8
// places give 2^40 codes, so a clash with the primary key is very unlikely.
std::string issueCode(Server& server, const std::string& username)
{
    const std::string code = randomText(8, "ABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    server.db().run("INSERT INTO trakt_codes (code, username) VALUES (?, ?)", {code, username});
    return code;
}

// Escapes in one pass, so the ampersands it writes are not escaped again: a"b<c becomes
// a&quot;b&lt;c. Single quotes stay as they are, so an attribute that takes the result must be in
// double quotes.
std::string escapedHtml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The body goes into the page as it stands; callers escape what they insert.
void sendPage(httplib::Response& res, int status, const std::string& body)
{
    res.status = status;
    res.set_content("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Trakt (stand-in)</title></head>\n<body>\n" + body +
                        "</body></html>\n",
                    "text/html; charset=utf-8");
}

// The authorisation request of the page: refused (and the page sent) unless Trakt is offered and
// the query is what Trakt takes (the client id, when given, the backend's).
bool authorisable(Server& server, const httplib::Request& req, httplib::Response& res)
{
    const TraktSettings settings = settingsOf(server);
    // A parameter left out passes, and one that is present must match exactly. The page's own form
    // relies on this: it posts client_id and username, but no response_type or redirect_uri.
    const auto given = [&](const char* name, const std::string& expected) {
        return !req.has_param(name) || req.get_param_value(name) == expected;
    };
    // Comes before the query check, so a backend without Trakt answers 503 whatever the query
    // holds.
    if (!settings.configured) {
        sendPage(res, 503, "<h1>Trakt is not offered</h1>\n<p>The backend has no Trakt application.</p>\n");
        return false;
    }
    if (!given("client_id", settings.clientId) || !given("response_type", "code") || !given("redirect_uri", kOutOfBand)) {
        sendPage(res, 400, "<h1>Unknown application</h1>\n<p>The client id or the redirect is not the backend's.</p>\n");
        return false;
    }
    return true;
}

}  // namespace

// Needs the trakt_settings table, so call it after addTraktRoutes. The setting is stored in the
// database: it replaces an earlier "not configured" and still holds at a later start without the
// option.
void offerTrakt(Server& server, const std::string& clientId)
{
    server.db().run("INSERT OR REPLACE INTO trakt_settings (id, configured, client_id) VALUES (1, 1, ?)", {clientId});
}

void addTraktRoutes(Server& server)
{
    // The tables are created without IF NOT EXISTS, so this step can succeed only once per
    // database. The CHECK keeps the settings to a single row, which INSERT OR REPLACE relies on. A
    // profile has at most one link, but one Trakt username may be linked to several profiles.
    server.db().migrate("trakt-1", R"(
        CREATE TABLE trakt_settings (
            id INTEGER PRIMARY KEY CHECK (id = 1),
            configured INTEGER NOT NULL,
            client_id TEXT NOT NULL
        );
        CREATE TABLE trakt_codes (
            code TEXT PRIMARY KEY,
            username TEXT NOT NULL,
            used INTEGER NOT NULL DEFAULT 0
        );
        CREATE TABLE trakt_links (
            profile_id TEXT PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,
            username TEXT NOT NULL,
            auto_sync INTEGER NOT NULL
        );
    )");

    // Uses requireProfile and not requireTraktProfile, because here "not offered" is an ordinary
    // answer: 200 with configured false, where the other profile routes send 503.
    server.get(R"(/api/profiles/([^/]+)/trakt/status)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const TraktSettings settings = settingsOf(server);
        if (!settings.configured)
            return sendJson(res, 200, Json{{"configured", false}});
        // The reply for a profile without a link; a row in trakt_links then overwrites three of
        // its members.
        Json status{{"configured", true}, {"connected", false}, {"username", nullptr}, {"auto_sync", false}, {"client_id", settings.clientId}};
        if (const auto link = server.db().queryOne("SELECT username, auto_sync FROM trakt_links WHERE profile_id = ?", {profile})) {
            status["connected"] = true;
            status["username"] = link->text(0);
            status["auto_sync"] = link->integer(1) != 0;
        }
        sendJson(res, 200, status);
    });

    server.post(R"(/api/profiles/([^/]+)/trakt/connect)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto profile = requireTraktProfile(server, req, res);
        if (!profile)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto code = textMember(*body, "code");
        // A missing redirect_uri compares unequal too. The check comes before the code is looked
        // up, so a malformed request does not use up a code.
        if (!code || textMember(*body, "redirect_uri") != std::optional<std::string>(kOutOfBand))
            return sendError(res, 400, "A code and the out-of-band redirect are required");
        // An unknown code and a spent one both find no row here, and so get the same answer.
        const auto issued = server.db().queryOne("SELECT username FROM trakt_codes WHERE code = ? AND used = 0", {*code});
        if (!issued)
            return sendError(res, 400, "Invalid or expired code");
        server.db().run("UPDATE trakt_codes SET used = 1 WHERE code = ?", {*code});
        // The username comes from the issued code, not from the request. Connecting a linked
        // profile again replaces its row: the user changes and auto_sync is back to 1, even if it
        // had been turned off.
        server.db().run("INSERT OR REPLACE INTO trakt_links (profile_id, username, auto_sync) VALUES (?, ?, 1)", {*profile, issued->text(0)});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.put(R"(/api/profiles/([^/]+)/trakt/auto-sync)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto profile = requireTraktProfile(server, req, res);
        if (!profile)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto value = body->find("auto_sync");
        // Only a JSON true or false will do; 1 or "true" gets a 400. This comes before the link
        // check, so a bad body on an unlinked profile gives 400, not 404.
        if (value == body->end() || !value->is_boolean())
            return sendError(res, 400, "auto_sync must be a boolean");
        if (!linked(server, *profile))
            return sendError(res, 404, "Trakt is not connected");
        // The flag is stored as 0 or 1, which the status route reads back as a boolean.
        server.db().run("UPDATE trakt_links SET auto_sync = ? WHERE profile_id = ?", {std::int64_t(value->get<bool>()), *profile});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del(R"(/api/profiles/([^/]+)/trakt/disconnect)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto profile = requireTraktProfile(server, req, res);
        if (!profile)
            return;
        // Deleting no row is no error, so disconnecting an unlinked profile also answers ok. The
        // code that made the link stays used, and a new link needs a new code.
        server.db().run("DELETE FROM trakt_links WHERE profile_id = ?", {*profile});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.post(R"(/api/profiles/([^/]+)/trakt/sync)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto profile = requireTraktProfile(server, req, res);
        if (!profile)
            return;
        if (!linked(server, *profile))
            return sendError(res, 404, "Trakt is not connected");
        // Nothing is marked as sent, so a second sync with the same history reports the same
        // count.
        const auto count = server.db().queryOne("SELECT COUNT(*) FROM history WHERE profile_id = ?", {*profile});
        sendJson(res, 200, Json{{"synced", count ? count->integer(0) : 0}});
    });

    // {"configured": bool, "client_id": text}: what the backend offers; the reply is the setting.
    server.post("/__control/trakt", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // Starts from the stored setting, so a member that is left out keeps its value: with true
        // and "abc" stored, {"configured": false} leaves false and "abc". A configured that is not
        // a boolean is ignored in the same way.
        TraktSettings settings = settingsOf(server);
        if (const auto configured = body->find("configured"); configured != body->end() && configured->is_boolean())
            settings.configured = configured->get<bool>();
        if (const auto clientId = textMember(*body, "client_id"))
            settings.clientId = *clientId;
        server.db().run("INSERT OR REPLACE INTO trakt_settings (id, configured, client_id) VALUES (1, ?, ?)",
                        {std::int64_t(settings.configured), settings.clientId});
        sendJson(res, 200, settingsJson(settings));
    });
    // {"username": text}: a code as Trakt shows it to that user, good for one link.
    server.post("/__control/trakt/codes", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // Does not look at the setting: a code can be issued while Trakt is not offered, though
        // connecting with it still needs the offer.
        sendJson(res, 200, Json{{"code", issueCode(server, body->value("username", std::string("trakt-user")))}});
    });

    // Trakt's authorisation page: the question, then (POST, a form with "username") the code to
    // paste into the application.
    server.get("/oauth/authorize", [&server](const httplib::Request& req, httplib::Response& res) {
        if (!authorisable(server, req, res))
            return;
        // Taken from the setting and not from the query, which may omit it, so the form posts back
        // the id that authorisable expects. It is escaped because it lands in a double-quoted
        // attribute.
        const std::string clientId = escapedHtml(settingsOf(server).clientId);
        sendPage(res, 200,
                 "<h1>Authorize Velto Player?</h1>\n<p>Velto Player asks to read and add to your watch history.</p>\n"
                 "<form method=\"post\" action=\"/oauth/authorize\">\n<input type=\"hidden\" name=\"client_id\" value=\"" +
                     clientId +
                     "\">\n<label>Trakt user <input name=\"username\" value=\"demo\"></label>\n"
                     "<button type=\"submit\">Authorize</button>\n</form>\n");
    });
    server.post("/oauth/authorize", [&server](const httplib::Request& req, httplib::Response& res) {
        if (!authorisable(server, req, res))
            return;
        // A field submitted empty counts as missing, and both give "demo".
        const std::string username = req.has_param("username") && !req.get_param_value("username").empty() ? req.get_param_value("username")
                                                                                                            : std::string("demo");
        // Each accepted post issues another code, and earlier ones stay valid until used. The
        // username is escaped for the page but stored as typed.
        sendPage(res, 200,
                 "<h1>Velto Player is authorized</h1>\n<p>Signed in to Trakt as " + escapedHtml(username) +
                     ". Paste this code into Velto Player:</p>\n<p><code id=\"pin\">" + issueCode(server, username) + "</code></p>\n");
    });
}

}  // namespace standin
