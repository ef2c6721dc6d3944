// The endpoint families of the stand-in backend, one file each. Paths follow the product's API
// under "/api"; "/__control" belongs to the tests.
#pragma once

#include "Server.h"

namespace standin {

void addAuthRoutes(Server& server);      // /api/auth/register, login, refresh, logout-all
void addDeviceRoutes(Server& server);    // /api/auth/device/code, poll, confirm
void addAccountRoutes(Server& server);   // /api/users/me
void addProfileRoutes(Server& server);   // /api/profiles...
void addSourceRoutes(Server& server);    // /api/users/me/sources..., /api/profiles/{p}/sources...
void addCatalogueRoutes(Server& server); // /api/profiles/{p}/catalogue..., browse, providers, categories
void addHiddenCategoryRoutes(Server& server);  // /api/profiles/{p}/hidden-categories...
void addSyncRoutes(Server& server);      // /api/.../sources/{s}/sync/xtream|m3u, epg/url, epg/upload
void addStreamRoutes(Server& server);    // /api/streams/start, heartbeat, stop
void addHistoryRoutes(Server& server);   // /api/profiles/{p}/history...
void addFavoriteRoutes(Server& server);  // /api/profiles/{p}/favorites...
void addListRoutes(Server& server);      // /api/profiles/{p}/lists/...
void addFeedRoutes(Server& server);      // /api/profiles/{p}/popular, recommendations, coming-soon, genres, channels/{id}/videos
void addSearchRoutes(Server& server);    // /api/profiles/{p}/search, actors/{personId}
void addDetailRoutes(Server& server);    // /api/profiles/{p}/channels/{id}, similar, episodes
void addTraktRoutes(Server& server);     // /api/profiles/{p}/trakt/status, connect, auto-sync, disconnect, sync; /oauth/authorize
// Trakt offered with that client id (after addTraktRoutes).
void offerTrakt(Server& server, const std::string& clientId);
void addStatsRoutes(Server& server);     // /api/profiles/{p}/stats
void addCatchupRoutes(Server& server);   // /api/profiles/{p}/catchup/channels...
void addSettingsRoutes(Server& server);  // /api/settings
void addExportRoutes(Server& server);    // /api/profiles/{p}/export, import
void addControlRoutes(Server& server);   // /__control/...

}  // namespace standin
