// The account's IPTV sources and the profiles they are linked to. A source is an Xtream account
// (server, user name and password) or an M3U playlist, with the synchronisation flags that the
// import sets. Replies never carry the password: only the credential read hands it out.
#pragma once

#include "Server.h"

namespace standin {

void addSourceSchema(Database& db);
// The source as replies carry it.
Json sourceJson(Server& server, const std::string& sourceId);
// The signed-in user when the profile is theirs and the source is linked to it; none with a 401
// or 404 reply set.
std::optional<std::string> requireLinkedSource(Server& server, const httplib::Request& request, httplib::Response& response,
                                               const std::string& profileId, const std::string& sourceId);

// A new source of the account from a POST body; its id, or none with an error reply set.
std::optional<std::string> createSource(Server& server, const std::string& userId, const Json& body, httplib::Response& res);
bool ownsSource(Server& server, const std::string& userId, const std::string& sourceId);
// Links the source to the profile (again: nothing changes).
void link(Server& server, const std::string& profileId, const std::string& sourceId);

}  // namespace standin
