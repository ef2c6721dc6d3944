// The viewing statistics of a profile: GET /api/profiles/{p}/stats computes them from its watch
// history (History.h): the watch time in all and per local day (the 30 latest days with any,
// newest first), the titles of the history by kind, the watched episodes, the genres of those
// titles (how many carry each, most first) and the 10 titles watched longest. A title the
// profile's catalogue no longer holds counts by its entry alone (a series when it names an
// episode), without genres or poster. A test may set the reply instead (POST
// /__control/profiles/{p}/stats with the reply object, kept as given, so that it may also lack
// members the application needs).
#include "Catalogue.h"
#include "History.h"
#include "Profiles.h"
#include "Routes.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <map>

namespace standin {

namespace {

// Counts days that have watch time, not calendar days.
constexpr std::size_t kStatsDays = 30;
constexpr std::size_t kMostWatched = 10;

// `name` starts as the content id and `poster` as null; both stay so for a title that the
// catalogue does not hold. `seconds` stays 0 when there is history but no watch time.
struct WatchedTitle {
    std::string id;
    std::string name;
    std::string type;
    Json poster;
    std::int64_t seconds = 0;
};

// An id without an entry gives an empty text, which the caller takes as "do not count".
std::string genreName(std::int64_t id)
{
    for (const auto& genre : tmdb::genres())
        if (genre.id == id)
            return genre.english;
    return {};
}

// Joins two records that need not cover the same titles: watch_time supplies the total, the days
// and the seconds of each title, while history decides which titles are counted and listed.
Json statsOf(Server& server, const std::string& profile)
{
    std::map<std::string, std::int64_t> timeOf;
    std::int64_t total = 0;
    // Summing per title in one query spares a query for each history entry below. The total takes
    // in every group, also the time of titles that have no history entry.
    for (const auto& row : server.db().query("SELECT content_id, SUM(seconds) FROM watch_time WHERE profile_id = ? GROUP BY content_id", {profile})) {
        timeOf[row.text(0)] = row.integer(1);
        total += row.integer(1);
    }

    // The three kinds are set beforehand so that one without titles is reported as 0. A title of
    // some other type would still count among the items but appear in none of the three numbers.
    std::map<std::string, std::int64_t> kinds{{"movie", 0}, {"series", 0}, {"live", 0}};
    std::map<std::string, std::int64_t> genreCounts;
    std::vector<WatchedTitle> titles;
    // The second column is 1 when the entry has a last season or a last episode, or when any
    // episode is recorded for it. The order, latest watched first, matters later: it decides
    // between titles with equal watch time.
    for (const auto& row : server.db().query("SELECT content_id, last_season IS NOT NULL OR last_episode IS NOT NULL OR EXISTS (SELECT 1 "
                                             "FROM history_episodes e WHERE e.profile_id = h.profile_id AND e.content_id = h.content_id) "
                                             "FROM history h WHERE profile_id = ? ORDER BY watched_at DESC, rowid DESC",
                                             {profile})) {
        // What the history alone can tell: the id serves as the name, and the kind is a series or
        // a movie, never live.
        WatchedTitle t{row.text(0), row.text(0), row.integer(1) != 0 ? "series" : "movie", nullptr, 0};
        if (const auto title = visibleTitle(server, profile, t.id)) {
            // The second argument is the fallback, so a member missing from the catalogue's title
            // keeps the value taken from the history.
            t.name = title->value("name", t.name);
            t.type = title->value("type", t.type);
            // The first non-empty text wins: the logo is taken only when the poster is missing,
            // empty or not a text, because a poster already set ends the search.
            for (const char* key : {"tmdb_poster_url", "logo_url"})
                if (const auto it = title->find(key); t.poster.is_null() && it != title->end() && it->is_string() && !it->get<std::string>().empty())
                    t.poster = *it;
            if (const auto genres = title->find("tmdb_genres"); genres != title->end() && genres->is_array())
                for (const auto& genre : *genres)
                    if (genre.is_number_integer())
                        if (const std::string name = genreName(genre.get<std::int64_t>()); !name.empty())
                            ++genreCounts[name];
        }
        ++kinds[t.type];
        // A title without watch time is kept with 0 seconds, because it still counts among the
        // items.
        if (const auto it = timeOf.find(t.id); it != timeOf.end())
            t.seconds = it->second;
        titles.push_back(std::move(t));
    }

    // kWatchedEpisode is joined in as SQL text, so it must remain a condition that is valid in
    // this query. The EXISTS part leaves out episodes whose title is no longer in the history, in
    // line with the title counts.
    const std::int64_t episodes =
        server.db()
            .queryOne(std::string("SELECT COUNT(*) FROM history_episodes e WHERE profile_id = ? AND ") + kWatchedEpisode +
                          " AND EXISTS (SELECT 1 FROM history h WHERE h.profile_id = e.profile_id AND h.content_id = e.content_id)",
                      {profile})
            ->integer(0);

    // The map hands the genres over sorted by name and the stable sort keeps that order for equal
    // counts: Action 2, Comedy 2, Drama 3 becomes Drama, Action, Comedy.
    std::vector<std::pair<std::string, std::int64_t>> genreList(genreCounts.begin(), genreCounts.end());
    std::stable_sort(genreList.begin(), genreList.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    Json genres = Json::array();
    for (const auto& [name, count] : genreList)
        genres.push_back(Json{{"name", name}, {"count", count}});

    // Must be taken before the list is cut down: of 25 titles, 18 of them with watch time, 10 are
    // listed but 25 are reported.
    const auto items = std::int64_t(titles.size());
    std::erase_if(titles, [](const WatchedTitle& t) { return t.seconds < 1; });
    // Stable, so that of two titles with the same time the one watched more recently comes first.
    std::stable_sort(titles.begin(), titles.end(), [](const WatchedTitle& a, const WatchedTitle& b) { return a.seconds > b.seconds; });
    // The test is needed because resize would pad a shorter list with empty titles.
    if (titles.size() > kMostWatched)
        titles.resize(kMostWatched);
    Json most = Json::array();
    for (const auto& t : titles)
        most.push_back(Json{{"channel_id", t.id}, {"name", t.name}, {"type", t.type}, {"poster_url", t.poster}, {"total_time_seconds", t.seconds}});

    // Days without watch time are not filled in, so the list may have gaps and reach back more
    // than 30 calendar days. The total above covers all days and can exceed the sum of those
    // listed.
    Json days = Json::array();
    for (const auto& row : server.db().query("SELECT day, SUM(seconds) FROM watch_time WHERE profile_id = ? GROUP BY day ORDER BY day DESC LIMIT ?",
                                             {profile, std::int64_t(kStatsDays)}))
        days.push_back(Json{{"date", row.text(0)}, {"seconds", row.integer(1)}});

    return Json{{"total_watch_time_seconds", total},
                {"total_items_watched", items},
                {"movies_watched", kinds["movie"]},
                {"series_watched", kinds["series"]},
                {"live_watched", kinds["live"]},
                {"episodes_watched", episodes},
                {"favorite_genres", genres},
                {"watch_time_by_day", days},
                {"most_watched_channels", most}};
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
        // A stored reply takes the place of the computed one as a whole; the two are not merged,
        // and statsOf does not run.
        const auto row = server.db().queryOne("SELECT body FROM profile_stats WHERE profile_id = ?", {profile});
        sendJson(res, 200, row ? Json::parse(row->text(0)) : statsOf(server, profile));
    });

    server.post(R"(/__control/profiles/([^/]+)/stats)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // Gives an unknown profile a plain 404 before the insert, whose foreign key refers to
        // profiles.
        if (!server.db().queryOne("SELECT 1 FROM profiles WHERE id = ?", {profile}))
            return sendError(res, 404, "Profile not found");
        // One reply per profile: a second POST replaces the first completely, so members left out
        // of it are gone.
        server.db().run("INSERT OR REPLACE INTO profile_stats (profile_id, body) VALUES (?, ?)", {profile, body->dump()});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
