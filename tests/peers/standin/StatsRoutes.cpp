// The viewing statistics of a profile: GET /api/profiles/{p}/stats replies what a test set for
// that profile (POST /__control/profiles/{p}/stats with the reply object, kept as given, so that
// it may also lack members the application needs), or nothing counted when none was set.
#include "Profiles.h"
#include "Routes.h"

namespace standin {

namespace {

Json nothingCounted()
{
    return Json{{"total_watch_time_seconds", 0}, {"total_items_watched", 0}, {"movies_watched", 0},
                {"series_watched", 0},           {"live_watched", 0},        {"episodes_watched", 0},
                {"favorite_genres", Json::array()}, {"watch_time_by_day", Json::array()}, {"most_watched_channels", Json::array()}};
}

}  // namespace

void addStatsRoutes(Server& server)
{
    server.db().migrate("stats-1", R"(
        CREATE TABLE profile_stats (
            profile_id TEXT PRIMARY KEY REFERENCES profiles(id) ON DELETE CASCADE,
            body TEXT NOT NULL
        );
    )");

    server.get(R"(/api/profiles/([^/]+)/stats)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto row = server.db().queryOne("SELECT body FROM profile_stats WHERE profile_id = ?", {profile});
        sendJson(res, 200, row ? Json::parse(row->text(0)) : nothingCounted());
    });

    server.post(R"(/__control/profiles/([^/]+)/stats)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const auto body = objectBody(req, res);
        if (!body)
            return;
        if (!server.db().queryOne("SELECT 1 FROM profiles WHERE id = ?", {profile}))
            return sendError(res, 404, "Profile not found");
        server.db().run("INSERT OR REPLACE INTO profile_stats (profile_id, body) VALUES (?, ?)", {profile, body->dump()});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
