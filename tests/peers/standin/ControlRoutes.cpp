// What tests steer the stand-in with: the request log, fault switches, run-time settings, the
// clock, device codes and sessions. Not part of the product's API.
#include "Routes.h"
#include "Sessions.h"

namespace standin {

namespace {

// Each setting is read with its own load, so the object is a series of separate reads and not one
// snapshot. Both config handlers answer with it, which lets the caller of the POST see the values
// in force after its change.
Json settingsJson(Server& server)
{
    auto& s = server.settings();
    return Json{{"access_token_ttl", s.accessTokenTtl.load()},
                {"refresh_token_ttl", s.refreshTokenTtl.load()},
                {"refresh_reuse_grace", s.refreshReuseGrace.load()},
                {"device_code_ttl", s.deviceCodeTtl.load()},
                {"epg_future_programs", s.epgFuturePrograms.load()},
                {"images_url", s.imagesUrl}};
}

// A missing key or a value that is not a whole number leaves the target as it was:
// {"access_token_ttl": 60} stores 60, while "60" in quotes or 60.0 changes nothing and raises no
// error.
void setIfGiven(const Json& body, const char* key, std::atomic<std::int64_t>& target)
{
    const auto it = body.find(key);
    if (it != body.end() && it->is_number_integer())
        target = it->get<std::int64_t>();
}

}  // namespace

// The handlers keep a reference to server, so it has to outlive the routes registered here.
// Handlers that take a body call objectBody first and add nothing to the response themselves when
// it yields nothing.
void addControlRoutes(Server& server)
{
    server.get("/__control/health", [](const httplib::Request&, httplib::Response& res) { sendJson(res, 200, Json{{"ok", true}}); });

    server.get("/__control/requests", [&server](const httplib::Request&, httplib::Response& res) {
        sendJson(res, 200, server.requestsJson());
    });
    server.del("/__control/requests", [&server](const httplib::Request&, httplib::Response& res) {
        server.clearRequests();
        sendJson(res, 200, Json{{"ok", true}});
    });

    // {"method": "GET", "path": "/api/users/me", "status": 503, "body": {...}, "delay_ms": 0,
    //  "drop": false, "times": 1}
    server.post("/__control/faults", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        Fault f;
        // The defaults stand in for absent keys only. A key that is present with an unsuitable
        // type, such as "status": "503", makes value() throw.
        f.method = body->value("method", "");
        f.path = body->value("path", "");
        f.status = body->value("status", 0);
        // The contains() test is needed because operator[] on a const Json requires the key to
        // exist. Without a body the fault carries a null Json.
        f.body = body->contains("body") ? (*body)["body"] : Json();
        f.delayMs = body->value("delay_ms", 0);
        f.drop = body->value("drop", false);
        // An absent "times" is stored as -1, which keeps it distinct from an explicit 0.
        f.remaining = body->value("times", -1);
        sendJson(res, 200, Json{{"id", server.addFault(f)}});
    });
    server.get("/__control/faults", [&server](const httplib::Request&, httplib::Response& res) {
        sendJson(res, 200, server.faultsJson());
    });
    server.del("/__control/faults", [&server](const httplib::Request&, httplib::Response& res) {
        // The route takes no id, so it drops all the faults together.
        server.clearFaults();
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.get("/__control/config", [&server](const httplib::Request&, httplib::Response& res) {
        sendJson(res, 200, settingsJson(server));
    });
    server.post("/__control/config", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        auto& s = server.settings();
        // Members are applied one by one: {"access_token_ttl": 5, "device_code_ttl": "x"} sets the
        // first and leaves the second alone, and the reply is still 200.
        setIfGiven(*body, "access_token_ttl", s.accessTokenTtl);
        setIfGiven(*body, "refresh_token_ttl", s.refreshTokenTtl);
        setIfGiven(*body, "refresh_reuse_grace", s.refreshReuseGrace);
        setIfGiven(*body, "device_code_ttl", s.deviceCodeTtl);
        setIfGiven(*body, "epg_future_programs", s.epgFuturePrograms);
        if (const auto images = textMember(*body, "images_url"))
            s.imagesUrl = *images;
        sendJson(res, 200, settingsJson(server));
    });

    server.get("/__control/clock", [&server](const httplib::Request&, httplib::Response& res) {
        sendJson(res, 200, Json{{"now", server.now()}});
    });
    server.post("/__control/clock", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // The step is relative, so a body without advance_seconds moves the clock by 0. The
        // std::int64_t default also fixes the type that value() returns; a plain 0 would narrow
        // the number to int.
        server.advanceClock(body->value("advance_seconds", std::int64_t(0)));
        sendJson(res, 200, Json{{"now", server.now()}});
    });

    server.get("/__control/device-codes", [&server](const httplib::Request&, httplib::Response& res) {
        Json out = Json::array();
        // The account id is reduced to a 0 or 1 by IS NOT NULL, so the list tells whether a code
        // was confirmed but not by whom.
        for (const auto& row : server.db().query(
                 "SELECT code, created_at, expires_at, user_id IS NOT NULL, delivered FROM device_codes ORDER BY rowid")) {
            out.push_back(Json{{"code", row.text(0)},
                               {"created_at", row.integer(1)},
                               {"expires_at", row.integer(2)},
                               {"confirmed", row.integer(3) != 0},
                               {"delivered", row.integer(4) != 0}});
        }
        sendJson(res, 200, out);
    });
    // The group [^/]+ matches a single path segment, which becomes the code in matches[1].
    server.post(R"(/__control/device-codes/([^/]+)/expire)", [&server](const httplib::Request& req, httplib::Response& res) {
        // The row is kept and only its expiry moves to the server's own clock, which tests may
        // have advanced. SQLite counts matched rows even if the value stays the same, so expiring
        // a code twice gives 200 both times; only an unknown code gives 404.
        const int changed = server.db().run("UPDATE device_codes SET expires_at = ? WHERE code = ?", {server.now(), std::string(req.matches[1])});
        sendJson(res, changed ? 200 : 404, Json{{"ok", changed != 0}});
    });
    // {"email": ...}: confirms the code for that account, as a signed-in device would.
    server.post(R"(/__control/device-codes/([^/]+)/confirm)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto user = userIdByEmail(server, body->value("email", ""));
        if (!user)
            return sendError(res, 404, "No such account");
        // The delivered = 0 condition keeps a code that was already handed over from changing
        // accounts. An unknown code and a delivered one therefore look alike to the caller: 404
        // with "ok" false.
        const int changed = server.db().run("UPDATE device_codes SET user_id = ? WHERE code = ? AND delivered = 0",
                                            {*user, std::string(req.matches[1])});
        sendJson(res, changed ? 200 : 404, Json{{"ok", changed != 0}});
    });

    // Refuses every refresh token issued so far.
    server.post("/__control/sessions/revoke", [&server](const httplib::Request&, httplib::Response& res) {
        // The WHERE clause makes the count cover newly revoked tokens only: with three live ones
        // the first call reports 3 and a second reports 0.
        sendJson(res, 200, Json{{"revoked", server.db().run("UPDATE refresh_tokens SET revoked = 1 WHERE revoked = 0")}});
    });
    // {"email": ...}: a fresh token pair for an account, without a sign-in request in the log.
    server.post("/__control/tokens", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto user = userIdByEmail(server, body->value("email", ""));
        if (!user)
            return sendError(res, 404, "No such account");
        // Both parts are built from the id found by email, so the user in the reply is the one the
        // tokens were issued for.
        sendJson(res, 200, Json{{"tokens", issueTokens(server, *user)}, {"user", userJson(server, *user)}});
    });
}

}  // namespace standin
