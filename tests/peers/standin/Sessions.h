// Accounts and their sessions: signed access tokens with a short lifetime, refresh tokens kept
// only as hashes, and the check of a request's bearer token.
#pragma once

#include "Server.h"

namespace standin {

void addSessionSchema(Database& db);

// {"access_token": ..., "refresh_token": ...} for a user.
Json issueTokens(Server& server, const std::string& userId);
// The user of a valid, unexpired access token.
std::optional<std::string> userOfAccessToken(Server& server, const std::string& token);
// The user of the request's "Authorization: Bearer" token; none with a 401 reply set.
std::optional<std::string> requireUser(Server& server, const httplib::Request& request, httplib::Response& response);
// The account as the sign-in replies carry it: id, email, created_at.
Json userJson(Server& server, const std::string& userId);
std::optional<std::string> userIdByEmail(Server& server, const std::string& email);
// Trimmed and lower-cased.
std::string normaliseEmail(const std::string& email);

}  // namespace standin
