/*
 * Keeps user accounts and the tokens that sign them in. issueTokens makes a signed access token,
 * checked later by signature, expiry and token_version, and a random refresh token that is stored
 * as a hash. requireUser is the gate for handlers: it takes the bearer token from the request and
 * has userOfAccessToken resolve it to a user id. addSessionSchema must have run before the others,
 * as they query its tables.
 */
#include "Sessions.h"

#include "Crypto.h"

#include <algorithm>

namespace standin {

void addSessionSchema(Database& db)
{
    // token_version is compared with the "ver" of each access token, so changing it in a user's
    // row refuses the tokens issued before.
    db.migrate("sessions-1", R"(
        CREATE TABLE users (
            id TEXT PRIMARY KEY,
            email TEXT NOT NULL UNIQUE,
            password_hash TEXT NOT NULL,
            created_at TEXT NOT NULL,
            token_version INTEGER NOT NULL DEFAULT 1
        );
        CREATE TABLE refresh_tokens (
            token_hash TEXT PRIMARY KEY,
            user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
            expires_at INTEGER NOT NULL,
            exchanged_at INTEGER,
            revoked INTEGER NOT NULL DEFAULT 0
        );
    )");
}

Json issueTokens(Server& server, const std::string& userId)
{
    const auto user = server.db().queryOne("SELECT token_version FROM users WHERE id = ?", {userId});
    // Read once so that all times share one base: at 1000 with a lifetime of 900, "exp" is 1900.
    const std::int64_t now = server.now();
    const Json payload{{"sub", userId},
                       {"iat", now},
                       {"exp", now + server.settings().accessTokenTtl.load()},
                       {"ver", user ? user->integer(0) : 1},
                       {"jti", base64UrlEncode(randomBytes(9))}};
    const std::string refresh = base64UrlEncode(randomBytes(32));
    server.db().run("INSERT INTO refresh_tokens (token_hash, user_id, expires_at) VALUES (?, ?, ?)",
                    {sha256Hex(refresh), userId, now + server.settings().refreshTokenTtl.load()});
    return Json{{"access_token", signJwt(payload, server.tokenSecret())}, {"refresh_token", refresh}};
}

std::optional<std::string> userOfAccessToken(Server& server, const std::string& token)
{
    const auto payload = verifyJwt(token, server.tokenSecret());
    if (!payload)
        return std::nullopt;
    const auto exp = payload->find("exp");
    const auto sub = payload->find("sub");
    const auto ver = payload->find("ver");
    // Types are checked first because get throws on a mismatch, which would end as a 500 instead
    // of a refusal.
    if (exp == payload->end() || !exp->is_number_integer() || sub == payload->end() || !sub->is_string() ||
        ver == payload->end() || !ver->is_number_integer())
        return std::nullopt;
    // The expiry second itself is already too late: an "exp" of 1900 is refused at 1900.
    if (exp->get<std::int64_t>() <= server.now())
        return std::nullopt;
    const auto userId = sub->get<std::string>();
    const auto user = server.db().queryOne("SELECT token_version FROM users WHERE id = ?", {userId});
    if (!user || user->integer(0) != ver->get<std::int64_t>())
        return std::nullopt;  // the account is gone, or signed out everywhere since
    return userId;
}

// On none the 401 reply is already set, and the caller should just return.
std::optional<std::string> requireUser(Server& server, const httplib::Request& request, httplib::Response& response)
{
    const std::string header = request.get_header_value("Authorization");
    const std::string prefix = "Bearer ";
    if (header.rfind(prefix, 0) != 0) {
        sendError(response, 401, "Authentication required");
        return std::nullopt;
    }
    auto user = userOfAccessToken(server, header.substr(prefix.size()));
    if (!user)
        sendError(response, 401, "Invalid or expired token");
    return user;
}

Json userJson(Server& server, const std::string& userId)
{
    const auto row = server.db().queryOne("SELECT id, email, created_at FROM users WHERE id = ?", {userId});
    if (!row)
        return nullptr;
    return Json{{"id", row->text(0)}, {"email", row->text(1)}, {"created_at", row->text(2)}};
}

// Finds only addresses stored in the form normaliseEmail gives, as the comparison is exact.
std::optional<std::string> userIdByEmail(Server& server, const std::string& email)
{
    const auto row = server.db().queryOne("SELECT id FROM users WHERE email = ?", {normaliseEmail(email)});
    if (!row)
        return std::nullopt;
    return row->text(0);
}

std::string normaliseEmail(const std::string& email)
{
    const auto first = email.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = email.find_last_not_of(" \t\r\n");
    // For " AB\n", first is 1 and last is 2, so two characters are kept and then lowered to "ab".
    std::string out = email.substr(first, last - first + 1);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

}  // namespace standin
