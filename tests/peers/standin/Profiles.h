// Viewer profiles of an account, and the check that a "/profiles/{p}/..." path names a profile
// of the signed-in account (every profile-scoped family uses it).
#pragma once

#include "Server.h"

namespace standin {

void addProfileSchema(Database& db);
// The profile as replies carry it.
Json profileJson(Server& server, const std::string& profileId);
// The signed-in user when the profile belongs to them; none with a 401 or 404 reply set.
std::optional<std::string> requireProfile(Server& server, const httplib::Request& request, httplib::Response& response,
                                          const std::string& profileId);

}  // namespace standin
