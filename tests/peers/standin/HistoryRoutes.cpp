// The watch history of a profile: progress reports (POST /api/profiles/{p}/history/{id}), the
// history list and its continue-watching filter, the progress of one title and of a batch of ids,
// and the watched episodes of a series. A report that names an episode also keeps that episode's
// own progress; an episode counts as watched at 90 %. A list entry carries its title as the
// catalogue replies carry it; a title the profile's catalogue does not hold (reported by id
// alone) gets a plain record built from that id.
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"

#include <sstream>

namespace standin {

namespace {

constexpr const char* kColumns =
    "content_id, progress_seconds, duration_seconds, last_episode_id, last_season, last_episode, last_episode_title, "
    "last_episode_stream_url, watched_at";

Json nullable(const Row& row, std::size_t i, bool integer)
{
    if (row.isNull(i))
        return nullptr;
    return integer ? Json(row.integer(i)) : Json(row.text(i));
}

std::int64_t watchedEpisodes(Server& server, const std::string& profile, const std::string& content)
{
    return server.db()
        .queryOne("SELECT COUNT(*) FROM history_episodes WHERE profile_id = ? AND content_id = ? AND duration_seconds > 0 "
                  "AND progress_seconds * 10 >= duration_seconds * 9",
                  {profile, content})
        ->integer(0);
}

// The flat progress object of one title.
Json progressJson(Server& server, const std::string& profile, const Row& row)
{
    return Json{{"progress_seconds", row.integer(1)},
                {"duration_seconds", row.integer(2)},
                {"last_episode_id", nullable(row, 3, false)},
                {"last_season", nullable(row, 4, true)},
                {"last_episode", nullable(row, 5, true)},
                {"last_episode_title", nullable(row, 6, false)},
                {"last_episode_stream_url", nullable(row, 7, false)},
                {"watched_episode_count", watchedEpisodes(server, profile, row.text(0))},
                {"total_episode_count", 0},
                {"manually_watched", false}};
}

Json itemJson(Server& server, const std::string& profile, const Row& row)
{
    Json item = progressJson(server, profile, row);
    const bool series = !row.isNull(4) || !row.isNull(5);
    const std::string watchedAt = Server::isoTime(row.integer(8));
    item["watched_at"] = watchedAt;
    auto channel = visibleTitle(server, profile, row.text(0));
    item["channel"] = channel ? std::move(*channel)
                              : Json{{"id", row.text(0)},
                                     {"source_id", "standin"},
                                     {"name", row.text(0)},
                                     {"type", series ? "series" : "movie"},
                                     {"created_at", watchedAt}};
    return item;
}

}  // namespace

void addHistoryRoutes(Server& server)
{
    server.db().migrate("history-1", R"(
        CREATE TABLE history (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            content_id TEXT NOT NULL,
            progress_seconds INTEGER NOT NULL,
            duration_seconds INTEGER NOT NULL,
            last_episode_id TEXT,
            last_season INTEGER,
            last_episode INTEGER,
            last_episode_title TEXT,
            last_episode_stream_url TEXT,
            watched_at INTEGER NOT NULL,
            PRIMARY KEY (profile_id, content_id)
        );
        CREATE TABLE history_episodes (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            content_id TEXT NOT NULL,
            season INTEGER NOT NULL,
            episode INTEGER NOT NULL,
            episode_id TEXT,
            progress_seconds INTEGER NOT NULL,
            duration_seconds INTEGER NOT NULL,
            PRIMARY KEY (profile_id, content_id, season, episode)
        );
    )");

    server.get(R"(/api/profiles/([^/]+)/history)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const bool continueWatching = req.get_param_value("filter") == "continue_watching";
        std::string sql = std::string("SELECT ") + kColumns + " FROM history WHERE profile_id = ?";
        if (continueWatching)
            sql += " AND progress_seconds > 10 AND (duration_seconds < 1 OR progress_seconds * 10 < duration_seconds * 9)";
        sql += " ORDER BY watched_at DESC, rowid DESC";
        Json items = Json::array();
        for (const auto& row : server.db().query(sql, {profile}))
            items.push_back(itemJson(server, profile, row));
        sendJson(res, 200, Json{{"items", items}});
    });

    // Before the route of one title: "batch" is not a content id.
    server.get(R"(/api/profiles/([^/]+)/history/batch)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json progress = Json::object();
        std::stringstream ids(req.get_param_value("ids"));
        std::string id;
        while (std::getline(ids, id, ',')) {
            if (id.empty())
                continue;
            auto row = server.db().queryOne("SELECT progress_seconds, duration_seconds FROM history WHERE profile_id = ? AND content_id = ?",
                                            {profile, id});
            if (!row)
                row = server.db().queryOne(
                    "SELECT progress_seconds, duration_seconds FROM history_episodes WHERE profile_id = ? AND episode_id = ?", {profile, id});
            if (row)
                progress[id] = Json{{"progress_seconds", row->integer(0)}, {"duration_seconds", row->integer(1)}};
        }
        sendJson(res, 200, Json{{"progress", progress}});
    });

    server.get(R"(/api/profiles/([^/]+)/history/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string content = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto row = server.db().queryOne(std::string("SELECT ") + kColumns + " FROM history WHERE profile_id = ? AND content_id = ?",
                                              {profile, content});
        if (!row)
            return sendError(res, 404, "No history for this title");
        sendJson(res, 200, progressJson(server, profile, *row));
    });

    server.get(R"(/api/profiles/([^/]+)/history/([^/]+)/episodes/watched)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string content = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        Json keys = Json::array();
        for (const auto& row : server.db().query("SELECT season, episode FROM history_episodes WHERE profile_id = ? AND content_id = ? "
                                                 "AND duration_seconds > 0 AND progress_seconds * 10 >= duration_seconds * 9 "
                                                 "ORDER BY season, episode",
                                                 {profile, content}))
            keys.push_back(std::to_string(row.integer(0)) + ":" + std::to_string(row.integer(1)));
        sendJson(res, 200, Json{{"episode_keys", keys}});
    });

    // {"progress_seconds", "duration_seconds", "episode_id"?, "episode_season"?, "episode_number"?,
    //  "episode_title"?, "episode_stream_url"?}
    server.post(R"(/api/profiles/([^/]+)/history/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string content = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        bool bad = false;
        const auto progress = optionalInteger(*body, "progress_seconds", bad);
        const auto duration = optionalInteger(*body, "duration_seconds", bad);
        const auto episodeId = optionalText(*body, "episode_id", bad);
        const auto season = optionalInteger(*body, "episode_season", bad);
        const auto episode = optionalInteger(*body, "episode_number", bad);
        const auto title = optionalText(*body, "episode_title", bad);
        const auto streamUrl = optionalText(*body, "episode_stream_url", bad);
        if (bad || !progress || !duration || *progress < 0 || *duration < 0)
            return sendError(res, 400, "progress_seconds and duration_seconds are whole seconds; the episode members have their types");
        server.db().run("INSERT INTO history (profile_id, content_id, progress_seconds, duration_seconds, last_episode_id, last_season, "
                        "last_episode, last_episode_title, last_episode_stream_url, watched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT(profile_id, content_id) DO UPDATE SET progress_seconds = excluded.progress_seconds, "
                        "duration_seconds = excluded.duration_seconds, last_episode_id = excluded.last_episode_id, "
                        "last_season = excluded.last_season, last_episode = excluded.last_episode, "
                        "last_episode_title = excluded.last_episode_title, last_episode_stream_url = excluded.last_episode_stream_url, "
                        "watched_at = excluded.watched_at",
                        {profile, content, *progress, *duration, orNull(episodeId), orNull(season), orNull(episode), orNull(title),
                         orNull(streamUrl), server.now()});
        if (season && episode)
            server.db().run("INSERT INTO history_episodes (profile_id, content_id, season, episode, episode_id, progress_seconds, "
                            "duration_seconds) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(profile_id, content_id, season, episode) "
                            "DO UPDATE SET episode_id = excluded.episode_id, progress_seconds = excluded.progress_seconds, "
                            "duration_seconds = excluded.duration_seconds",
                            {profile, content, *season, *episode, orNull(episodeId), *progress, *duration});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
