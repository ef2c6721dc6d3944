// Sign-in: registration, login, token renewal and the logout of every device.
#include "Crypto.h"
#include "Routes.h"
#include "Sessions.h"

namespace standin {

namespace {

// Registers the four POST routes that create and end sessions, on top of the users and
// refresh_tokens tables. Registration and login both read their body through credentials() and
// finish in signedIn(), while renewal trades a refresh token for new tokens and the last route
// invalidates what a user holds. A helper that yields no value ends the handler at once, since
// credentials() has by then set the error reply.
bool plausibleEmail(const std::string& email)
{
    const auto at = email.find('@');
    if (at == std::string::npos || at == 0 || email.find('@', at + 1) != std::string::npos)
        return false;
    const auto dot = email.find('.', at + 2);
    return dot != std::string::npos && dot + 1 < email.size();
}

// The e-mail and password of a sign-in body; none with a 400 reply set.
std::optional<std::pair<std::string, std::string>> credentials(const httplib::Request& req, httplib::Response& res)
{
    const auto body = objectBody(req, res);
    if (!body)
        return std::nullopt;
    const auto email = textMember(*body, "email");
    const auto password = textMember(*body, "password");
    // The e-mail is tested after normalising, so one that normalises to nothing counts as missing.
    // The password is only tested for being empty and is passed on as written.
    if (!email || !password || normaliseEmail(*email).empty() || password->empty()) {
        sendError(res, 400, "Email and password are required");
        return std::nullopt;
    }
    // Registration stores this normalised form and login looks it up, so both must get it from
    // here.
    return std::make_pair(normaliseEmail(*email), *password);
}

void signedIn(Server& server, httplib::Response& res, int status, const std::string& userId)
{
    sendJson(res, status, Json{{"tokens", issueTokens(server, userId)}, {"user", userJson(server, userId)}});
}

}  // namespace

void addAuthRoutes(Server& server)
{
    addSessionSchema(server.db());

    server.post("/api/auth/register", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto c = credentials(req, res);
        if (!c)
            return;
        const auto& [email, password] = *c;
        if (!plausibleEmail(email))
            return sendError(res, 400, "Invalid email address");
        if (password.size() < 8)
            return sendError(res, 400, "Password must be at least 8 characters");
        if (userIdByEmail(server, email))
            return sendError(res, 409, "An account with this email already exists");
        // Made here, not by the database, because the new row and the tokens issued below need the
        // same id.
        const std::string id = newUuid();
        server.db().run("INSERT INTO users (id, email, password_hash, created_at) VALUES (?, ?, ?, ?)",
                        {id, email, hashPassword(password), server.nowIso()});
        signedIn(server, res, 201, id);
    });

    server.post("/api/auth/login", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto c = credentials(req, res);
        if (!c)
            return;
        const auto row = server.db().queryOne("SELECT id, password_hash FROM users WHERE email = ?", {c->first});
        // An unknown e-mail and a wrong password get the same reply, so it does not tell which
        // accounts exist. The row test must come first, as the hash is read from it.
        if (!row || !verifyPassword(c->second, row->text(1)))
            return sendError(res, 401, "Invalid email or password");
        signedIn(server, res, 200, row->text(0));
    });

    server.post("/api/auth/refresh", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto token = textMember(*body, "refresh_token");
        if (!token || token->empty())
            return sendError(res, 400, "refresh_token is required");
        // Rows are keyed by the token's hash, so the presented token is hashed before the lookup.
        const std::string hash = sha256Hex(*token);
        const auto row = server.db().queryOne(
            "SELECT user_id, expires_at, exchanged_at, revoked FROM refresh_tokens WHERE token_hash = ?", {hash});
        const std::int64_t now = server.now();
        // A token works while it is not revoked, its expiry is still ahead, and it was either
        // never exchanged or exchanged no longer ago than the grace. With a grace of 10 and an
        // exchange at 100, it is accepted at 110 and refused at 111.
        const bool usable = row && row->integer(3) == 0 && row->integer(1) > now &&
                            (row->isNull(2) || now - row->integer(2) <= server.settings().refreshReuseGrace.load());
        if (!usable)
            return sendError(res, 401, "Invalid refresh token");
        // Only the first exchange is stamped. A repeat within the grace leaves the time alone,
        // otherwise each reuse would extend the window.
        if (row->isNull(2))
            server.db().run("UPDATE refresh_tokens SET exchanged_at = ? WHERE token_hash = ?", {now, hash});
        sendJson(res, 200, Json{{"tokens", issueTokens(server, row->text(0))}});
    });

    server.post("/api/auth/logout-all", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        // Revoking overrides the reuse grace too, so a recently exchanged token cannot be renewed
        // after this.
        server.db().run("UPDATE refresh_tokens SET revoked = 1 WHERE user_id = ?", {*user});
        // Access tokens carry the version they were made under: older ones stop working.
        server.db().run("UPDATE users SET token_version = token_version + 1 WHERE id = ?", {*user});
        sendJson(res, 200, Json{{"message", "Signed out on every device"}});
    });
}

}  // namespace standin
