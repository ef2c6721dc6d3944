// The favourites of a profile: GET /api/profiles/{p}/favorites/ids (every id, in the order they
// were added), GET .../favorites?limit=N (the titles, 50 unless told, as the catalogue replies
// carry them), POST .../favorites/{id}, which toggles one title and replies its new state, and PUT
// .../favorites/reorder with {"channel_ids": [...]}, which puts those favourites first in that
// order (ids that are not favourites are passed over; the others follow in their order). Only
// titles of the profile's catalogue can be marked; one whose source goes away, or whose category
// the profile hides, keeps its id but leaves the list of titles.
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"

#include <algorithm>

namespace standin {

namespace {

constexpr std::int64_t kDefaultFavoritesLimit = 50;

// The ids of {"channel_ids": [texts]}; none when the body is not that.
std::optional<std::vector<std::string>> channelIds(const Json& body)
{
    const auto it = body.find("channel_ids");
    if (it == body.end() || !it->is_array())
        return std::nullopt;
    std::vector<std::string> ids;
    for (const auto& id : *it) {
        if (!id.is_string())
            return std::nullopt;
        ids.push_back(id.get<std::string>());
    }
    return ids;
}

}  // namespace

void addFavoriteRoutes(Server& server)
{
    server.db().migrate("favorites-1", R"(
        CREATE TABLE favorites (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            channel_id TEXT NOT NULL,
            position INTEGER NOT NULL,
            PRIMARY KEY (profile_id, channel_id)
        );
    )");

    server.read(R"(/api/profiles/([^/]+)/favorites/ids)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json ids = Json::array();
        for (const auto& row : server.db().query("SELECT channel_id FROM favorites WHERE profile_id = ? ORDER BY position", {profile}))
            ids.push_back(row.text(0));
        sendJson(res, 200, Json{{"ids", ids}});
    });

    server.read(R"(/api/profiles/([^/]+)/favorites)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto limit = queryLimit(req, res, kDefaultFavoritesLimit);
        if (!limit)
            return;
        Json channels = Json::array();
        for (const auto& row : server.db().query("SELECT channel_id FROM favorites WHERE profile_id = ? ORDER BY position", {profile})) {
            if (channels.size() >= *limit)
                break;
            if (auto title = listedTitle(server, profile, row.text(0)))
                channels.push_back(std::move(*title));
        }
        sendJson(res, 200, Json{{"channels", channels}});
    });

    server.post(R"(/api/profiles/([^/]+)/favorites/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string channel = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        if (server.db().run("DELETE FROM favorites WHERE profile_id = ? AND channel_id = ?", {profile, channel}) > 0)
            return sendJson(res, 200, Json{{"is_favorited", false}});
        if (!visibleTitle(server, profile, channel))
            return sendError(res, 404, "Channel not found");
        server.db().run("INSERT INTO favorites (profile_id, channel_id, position) "
                        "SELECT ?1, ?2, COALESCE(MAX(position), 0) + 1 FROM favorites WHERE profile_id = ?1",
                        {profile, channel});
        sendJson(res, 200, Json{{"is_favorited", true}});
    });

    server.put(R"(/api/profiles/([^/]+)/favorites/reorder)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto ids = channelIds(*body);
        if (!ids)
            return sendError(res, 400, "channel_ids is a list of texts");
        std::vector<std::string> order;
        for (const auto& id : *ids)
            if (std::find(order.begin(), order.end(), id) == order.end() &&
                server.db().queryOne("SELECT 1 FROM favorites WHERE profile_id = ? AND channel_id = ?", {profile, id}))
                order.push_back(id);
        for (const auto& row : server.db().query("SELECT channel_id FROM favorites WHERE profile_id = ? ORDER BY position", {profile}))
            if (std::find(order.begin(), order.end(), row.text(0)) == order.end())
                order.push_back(row.text(0));
        for (std::size_t i = 0; i < order.size(); ++i)
            server.db().run("UPDATE favorites SET position = ? WHERE profile_id = ? AND channel_id = ?",
                            {std::int64_t(i + 1), profile, order[i]});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
