// The watch history of a profile: progress reports (POST /api/profiles/{p}/history/{id}), the
// history list and its continue-watching filter, the progress of one title and of a batch of ids,
// the watched episodes of a series, and the marks:
//   POST   .../history/{id}/mark-watched                       the title watched by hand
//   DELETE .../history/{id}                                    the title leaves the history
//   POST   .../history/{s}/episodes/{e}/mark-watched           {"season", "episode_num"}
//   DELETE .../history/{s}/episodes/{e}/mark-watched           ?season=&episode_num=
//   POST   .../history/{s}/episodes/mark-watched-batch         {"episodes": [{"episode_id", "season", "episode_num"}]}
// A report adds to the watch time (History.h). A report that names an episode also keeps that
// episode's own progress; an episode counts as watched at 90 % or when marked by hand. Continue
// watching keeps a film until 90 % and a series until it is complete (worthContinuing). A batch
// marks the series watched by hand too; removing one episode's mark takes that back. A report
// without an episode replaces the title's manual mark. A series' "total_episode_count" is the
// number of its episodes the backend knows (knownEpisodeCount). A list entry carries its title as
// the catalogue replies carry it; a title the profile's catalogue does not hold (reported by id
// alone) gets a plain record built from that id.
#include "Catalogue.h"
#include "History.h"
#include "Profiles.h"
#include "Routes.h"

#include <ctime>
#include <sstream>

namespace standin {

namespace {

// progressJson and itemJson read these columns by position (0 is content_id, 8 is watched_at, 9 is
// manually_watched), so a new column belongs at the end and a reordering must change both
// functions.
constexpr const char* kColumns =
    "content_id, progress_seconds, duration_seconds, last_episode_id, last_season, last_episode, last_episode_title, "
    "last_episode_stream_url, watched_at, manually_watched";

// Turns an SQL NULL into a JSON null, so the member stays in the reply. The caller states the
// column's type, since the integer flag alone decides how a value is read.
Json nullable(const Row& row, std::size_t i, bool integer)
{
    if (row.isNull(i))
        return nullptr;
    return integer ? Json(row.integer(i)) : Json(row.text(i));
}

// Counts with the same condition as the list of watched episodes, so both agree. COUNT without
// GROUP BY gives one row even when nothing matches, which is why the result is dereferenced
// without a test.
std::int64_t watchedEpisodes(Server& server, const std::string& profile, const std::string& content)
{
    return server.db()
        .queryOne(std::string("SELECT COUNT(*) FROM history_episodes WHERE profile_id = ? AND content_id = ? AND ") + kWatchedEpisode,
                  {profile, content})
        ->integer(0);
}

// The flat progress object of one title.
Json progressJson(Server& server, const std::string& profile, const Row& row)
{
    // The two counts are looked up anew for each row. manually_watched has to become a real
    // boolean here, because worthContinuing reads it back with get<bool>(), which does not accept
    // a number.
    return Json{{"progress_seconds", row.integer(1)},
                {"duration_seconds", row.integer(2)},
                {"last_episode_id", nullable(row, 3, false)},
                {"last_season", nullable(row, 4, true)},
                {"last_episode", nullable(row, 5, true)},
                {"last_episode_title", nullable(row, 6, false)},
                {"last_episode_stream_url", nullable(row, 7, false)},
                {"watched_episode_count", watchedEpisodes(server, profile, row.text(0))},
                {"total_episode_count", knownEpisodeCount(server, profile, row.text(0))},
                {"manually_watched", row.integer(9) != 0}};
}

// Builds on progressJson and adds what only the list shows. The row must hold the columns of
// kColumns, and the result is also the input of worthContinuing.
Json itemJson(Server& server, const std::string& profile, const Row& row)
{
    Json item = progressJson(server, profile, row);
    // A season or episode number in the last report is the only sign of a series in the row
    // itself. It matters just for the plain record below, as a catalogue title brings its own
    // type.
    const bool series = !row.isNull(4) || !row.isNull(5);
    const std::string watchedAt = Server::isoTime(row.integer(8));
    item["watched_at"] = watchedAt;
    auto channel = visibleTitle(server, profile, row.text(0));
    // The plain record needs a type too, because worthContinuing chooses between the film and
    // series rules by channel.type.
    item["channel"] = channel ? std::move(*channel)
                              : Json{{"id", row.text(0)},
                                     {"source_id", "standin"},
                                     {"name", row.text(0)},
                                     {"type", series ? "series" : "movie"},
                                     {"created_at", watchedAt}};
    return item;
}

// Whether an entry belongs in continue watching: a film from 10 s in until 90 %; a series from
// its first watched episode (or 10 s in) until it is complete, so finishing one episode of many
// keeps it there.
bool worthContinuing(const Json& item)
{
    const std::int64_t progress = item["progress_seconds"];
    const std::int64_t duration = item["duration_seconds"];
    // Whole-number arithmetic, so there is no rounding at the edge: of 6000 s, 5400 gives 54000 >=
    // 54000 and is finished, 5399 gives 53990 and is not. A duration of 0 never counts as
    // finished.
    const bool nineTenths = duration > 0 && progress * 10 >= duration * 9;
    if (item["channel"].value("type", "") != "series")
        return progress > 10 && !nineTenths;
    const std::int64_t watched = item["watched_episode_count"];
    const std::int64_t total = item["total_episode_count"];
    // With a known total only the count decides: 7 of 8 episodes stays, 8 of 8 leaves, whatever
    // the manual mark says. With no known total the manual mark completes the series, or a
    // position at 90 % as long as no episode counts as watched. Once one does, that position only
    // tells of a single episode and no longer ends the series.
    const bool completed = total > 0 ? watched >= total : item["manually_watched"].get<bool>() || (watched < 1 && nineTenths);
    // A watched episode is enough by itself, so a series whose episodes were only marked by hand,
    // at position 0, is still offered.
    return !completed && (watched > 0 || progress > 10);
}

// A report's share of the watch time: how far the position moved on since the title's (or that
// episode's) last report, on the report's day.
void recordWatching(Server& server, const std::string& profile, const std::string& content, bool isEpisode, std::int64_t season,
                    std::int64_t episode, std::int64_t progress)
{
    // Must run before the report is stored, or it would read back the new position and find no
    // advance. Episodes are compared with their own row: going from episode 1 at 2400 s to episode
    // 2 at 60 s counts 60 s, where the title's position would give -2340.
    const auto before = isEpisode ? server.db().queryOne("SELECT progress_seconds FROM history_episodes WHERE profile_id = ? AND "
                                                         "content_id = ? AND season = ? AND episode = ?",
                                                         {profile, content, season, episode})
                                  : server.db().queryOne("SELECT progress_seconds FROM history WHERE profile_id = ? AND content_id = ?",
                                                         {profile, content});
    // Without an earlier report the whole position counts. Reports at 300, 360, 100 and 160 s add
    // 300, 60, nothing and 60, because the step back still becomes the position the next report is
    // measured from. A jump forward counts like playing.
    const std::int64_t advanced = progress - (before ? before->integer(0) : 0);
    if (advanced < 1)
        return;
    // One row per title and day collects the sum: on a conflict, plain "seconds" is the stored
    // value and excluded.seconds the new share. The whole share goes to the day of the report,
    // even when playing began before midnight.
    server.db().run("INSERT INTO watch_time (profile_id, content_id, day, seconds) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT(profile_id, content_id, day) DO UPDATE SET seconds = seconds + excluded.seconds",
                    {profile, content, localDay(server.now()), advanced});
}

// The series' own entry, for the marks of its episodes: made (nothing played) when it has none.
void ensureEntry(Server& server, const std::string& profile, const std::string& content)
{
    // An existing entry is left as it is, with its position and watched_at. The history list reads
    // only the history table, so without this row a series with nothing but marked episodes would
    // not appear there.
    server.db().run("INSERT OR IGNORE INTO history (profile_id, content_id, progress_seconds, duration_seconds, watched_at) "
                    "VALUES (?, ?, 0, 0, ?)",
                    {profile, content, server.now()});
}

// A new row has no position or duration and counts as watched through its mark alone. An existing
// row keeps both, so a half-played episode can still be resumed after marking. Marking the same
// episode again changes only its id.
void markEpisode(Server& server, const std::string& profile, const std::string& series, const std::string& episodeId,
                 std::int64_t season, std::int64_t episode)
{
    server.db().run("INSERT INTO history_episodes (profile_id, content_id, season, episode, episode_id, progress_seconds, duration_seconds, "
                    "manually_watched) VALUES (?, ?, ?, ?, ?, 0, 0, 1) ON CONFLICT(profile_id, content_id, season, episode) "
                    "DO UPDATE SET episode_id = excluded.episode_id, manually_watched = 1",
                    {profile, series, season, episode, episodeId});
}

// The running time of a title of the profile's catalogue in seconds; none when unknown.
std::optional<std::int64_t> runningTime(Server& server, const std::string& profile, const std::string& content)
{
    // Only a title visible to the profile has a running time here.
    const auto title = visibleTitle(server, profile, content);
    if (!title)
        return std::nullopt;
    // The end test comes first because the iterator may not be dereferenced there. A missing,
    // non-integer or non-positive value counts as unknown; 95 minutes becomes 5700 s.
    const auto minutes = title->find("tmdb_runtime");
    if (minutes == title->end() || !minutes->is_number_integer() || minutes->get<std::int64_t>() < 1)
        return std::nullopt;
    return minutes->get<std::int64_t>() * 60;
}

}  // namespace

// Uses the time zone of the process, so the same moment can fall on different days on differently
// set machines. These strings are stored as keys in watch_time, so a change of format would split
// a day into two rows.
std::string localDay(std::int64_t unixSeconds)
{
    const std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    // localtime_r writes into the caller's tm, whereas localtime shares one buffer between
    // threads.
    localtime_r(&t, &tm);
    char buffer[16];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d", &tm);
    return buffer;
}

// Creates the tables first, then the routes that use them. The migrations must keep their order,
// as history-2 alters the tables that history-1 creates.
void addHistoryRoutes(Server& server)
{
    // The primary keys are the targets of the ON CONFLICT clauses below and must match them.
    // history_episodes does not refer to history, so deleting an entry leaves its episodes unless
    // they are deleted as well. content_id refers to no table, which lets a title outside the
    // catalogue have a history.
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

    // SQLite needs a non-null default to add a NOT NULL column; rows from before get 0, not marked
    // by hand.
    server.db().migrate("history-2", R"(
        ALTER TABLE history ADD COLUMN manually_watched INTEGER NOT NULL DEFAULT 0;
        ALTER TABLE history_episodes ADD COLUMN manually_watched INTEGER NOT NULL DEFAULT 0;
    )");

    // The day is part of the key, so recordWatching can add to a day's row without touching other
    // days.
    server.db().migrate("history-3", R"(
        CREATE TABLE watch_time (
            profile_id TEXT NOT NULL REFERENCES profiles(id) ON DELETE CASCADE,
            content_id TEXT NOT NULL,
            day TEXT NOT NULL,
            seconds INTEGER NOT NULL,
            PRIMARY KEY (profile_id, content_id, day)
        );
    )");

    server.get(R"(/api/profiles/([^/]+)/history)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        const bool continueWatching = req.get_param_value("filter") == "continue_watching";
        // watched_at has whole seconds, so entries can tie; the one inserted later then comes
        // first.
        const std::string sql = std::string("SELECT ") + kColumns + " FROM history WHERE profile_id = ? ORDER BY watched_at DESC, rowid DESC";
        Json items = Json::array();
        for (const auto& row : server.db().query(sql, {profile})) {
            // The filter runs on the finished item and not in SQL, because it needs the episode
            // counts and the channel's type, which are not columns of history.
            Json item = itemJson(server, profile, row);
            if (!continueWatching || worthContinuing(item))
                items.push_back(std::move(item));
        }
        sendJson(res, 200, Json{{"items", items}});
    });

    // Before the route of one title: "batch" is not a content id.
    server.get(R"(/api/profiles/([^/]+)/history/batch)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        // An id without progress is left out of the object, so no id is an error and an empty
        // "ids" gives {}.
        Json progress = Json::object();
        std::stringstream ids(req.get_param_value("ids"));
        std::string id;
        while (std::getline(ids, id, ',')) {
            if (id.empty())
                continue;
            // An id is tried as a title first and then as an episode id of any series. When both
            // exist, the title's progress is the one returned.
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
        // The columns must be those of kColumns, since progressJson reads them by position.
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
        // Each key is "season:episode", such as "2:5". The sorting is by number in SQL, so "2:10"
        // comes after "2:9", which sorting the finished strings would turn round.
        for (const auto& row : server.db().query(std::string("SELECT season, episode FROM history_episodes WHERE profile_id = ? AND "
                                                             "content_id = ? AND ") +
                                                     kWatchedEpisode + " ORDER BY season, episode",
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
        // One flag collects the outcome of all seven reads, so a single test below covers them
        // before anything is written.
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
        // Comes before both writes below, which overwrite the position it compares with. Only a
        // report with both season and number counts as an episode's; otherwise the title's own
        // position is used and the two zeros are ignored.
        recordWatching(server, profile, content, season && episode, season.value_or(0), episode.value_or(0), *progress);
        // Members missing from the report are stored as NULL, so a report without an episode also
        // clears the last episode. The CASE clears the manual mark only when season and number are
        // both missing; playing an episode of a series marked by hand keeps it. "history." names
        // the stored value, as opposed to excluded.
        server.db().run("INSERT INTO history (profile_id, content_id, progress_seconds, duration_seconds, last_episode_id, last_season, "
                        "last_episode, last_episode_title, last_episode_stream_url, watched_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                        "ON CONFLICT(profile_id, content_id) DO UPDATE SET progress_seconds = excluded.progress_seconds, "
                        "duration_seconds = excluded.duration_seconds, last_episode_id = excluded.last_episode_id, "
                        "last_season = excluded.last_season, last_episode = excluded.last_episode, "
                        "last_episode_title = excluded.last_episode_title, last_episode_stream_url = excluded.last_episode_stream_url, "
                        "watched_at = excluded.watched_at, manually_watched = CASE WHEN excluded.last_season IS NULL AND "
                        "excluded.last_episode IS NULL THEN 0 ELSE history.manually_watched END",
                        {profile, content, *progress, *duration, orNull(episodeId), orNull(season), orNull(episode), orNull(title),
                         orNull(streamUrl), server.now()});
        // The episode's manually_watched is not in the update, so an episode marked by hand stays
        // watched when it is played again from the start. With only one of the two numbers no
        // episode row is written, although the entry above keeps that number.
        if (season && episode)
            server.db().run("INSERT INTO history_episodes (profile_id, content_id, season, episode, episode_id, progress_seconds, "
                            "duration_seconds) VALUES (?, ?, ?, ?, ?, ?, ?) ON CONFLICT(profile_id, content_id, season, episode) "
                            "DO UPDATE SET episode_id = excluded.episode_id, progress_seconds = excluded.progress_seconds, "
                            "duration_seconds = excluded.duration_seconds",
                            {profile, content, *season, *episode, orNull(episodeId), *progress, *duration});
        sendJson(res, 200, Json{{"ok", true}});
    });

    // Watched by hand: the whole length counts as seen (the title's running time, or one second,
    // when nothing was played yet).
    server.post(R"(/api/profiles/([^/]+)/history/([^/]+)/mark-watched)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string content = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The length is chosen in order: the stored duration, then the title's running time, then
        // 1 s. It must not be 0, as the 90 % rule needs a positive duration.
        const auto row = server.db().queryOne("SELECT duration_seconds FROM history WHERE profile_id = ? AND content_id = ?", {profile, content});
        std::int64_t duration = row ? row->integer(0) : 0;
        if (duration < 1)
            duration = runningTime(server, profile, content).value_or(1);
        // ?3 fills both position and duration, so a title of 5700 s is stored as 5700 of 5700 and
        // passes the 90 % rule as well. The last episode stays as it was, and no watch time is
        // added.
        server.db().run("INSERT INTO history (profile_id, content_id, progress_seconds, duration_seconds, watched_at, manually_watched) "
                        "VALUES (?1, ?2, ?3, ?3, ?4, 1) ON CONFLICT(profile_id, content_id) DO UPDATE SET "
                        "progress_seconds = excluded.progress_seconds, duration_seconds = excluded.duration_seconds, "
                        "watched_at = excluded.watched_at, manually_watched = 1",
                        {profile, content, duration, server.now()});
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del(R"(/api/profiles/([^/]+)/history/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string content = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The three tables are cleared one by one because none of them cascades from another.
        // Episodes count as history too: the reply is 404 only when neither an entry nor an
        // episode was there. Watch time alone does not prevent the 404, but it is removed all the
        // same.
        const auto entries = server.db().run("DELETE FROM history WHERE profile_id = ? AND content_id = ?", {profile, content});
        const auto episodes = server.db().run("DELETE FROM history_episodes WHERE profile_id = ? AND content_id = ?", {profile, content});
        server.db().run("DELETE FROM watch_time WHERE profile_id = ? AND content_id = ?", {profile, content});
        if (entries == 0 && episodes == 0)
            return sendError(res, 404, "No history for this title");
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.post(R"(/api/profiles/([^/]+)/history/([^/]+)/episodes/mark-watched-batch)", [&server](const httplib::Request& req,
                                                                                                  httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string series = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto episodes = body->find("episodes");
        if (episodes == body->end() || !episodes->is_array())
            return sendError(res, 400, "episodes is a list");
        // Holds one checked item of the list until all of them have been read.
        struct Mark {
            std::string id;
            std::int64_t season;
            std::int64_t episode;
        };
        // Every item is checked before the first write, so one bad item rejects the whole list and
        // leaves the history unchanged.
        std::vector<Mark> marks;
        for (const auto& item : *episodes) {
            // An item that is not an object is never passed to the member readers; the conditional
            // expressions skip them once bad is set.
            bool bad = !item.is_object();
            const auto id = bad ? std::nullopt : optionalText(item, "episode_id", bad);
            const auto season = bad ? std::nullopt : optionalInteger(item, "season", bad);
            const auto episode = bad ? std::nullopt : optionalInteger(item, "episode_num", bad);
            if (bad || !id || !season || !episode)
                return sendError(res, 400, "Each episode has a text episode_id and whole numbers season and episode_num");
            marks.push_back({*id, *season, *episode});
        }
        // The entry must exist before the UPDATE below, which would otherwise change no row. An
        // empty list gets this far too: it creates the entry and marks the series watched, with
        // "marked" 0.
        ensureEntry(server, profile, series);
        for (const auto& m : marks)
            markEpisode(server, profile, series, m.id, m.season, m.episode);
        server.db().run("UPDATE history SET manually_watched = 1, watched_at = ? WHERE profile_id = ? AND content_id = ?",
                        {server.now(), profile, series});
        // Counts the items sent, so an episode listed twice counts twice although it has one row.
        sendJson(res, 200, Json{{"ok", true}, {"marked", marks.size()}});
    });

    server.post(R"(/api/profiles/([^/]+)/history/([^/]+)/episodes/([^/]+)/mark-watched)", [&server](const httplib::Request& req,
                                                                                                   httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string series = req.matches[2];
        const std::string episodeId = req.matches[3];
        if (!requireProfile(server, req, res, profile))
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        bool bad = false;
        const auto season = optionalInteger(*body, "season", bad);
        const auto episode = optionalInteger(*body, "episode_num", bad);
        if (bad || !season || !episode)
            return sendError(res, 400, "season and episode_num are whole numbers");
        // Unlike the batch, a single mark leaves the series' own manual mark and, for an existing
        // entry, its watched_at alone, so the series does not move up in the history list.
        ensureEntry(server, profile, series);
        markEpisode(server, profile, series, episodeId, *season, *episode);
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del(R"(/api/profiles/([^/]+)/history/([^/]+)/episodes/([^/]+)/mark-watched)", [&server](const httplib::Request& req,
                                                                                                  httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string series = req.matches[2];
        if (!requireProfile(server, req, res, profile))
            return;
        // The presence test keeps a missing parameter apart from a real 0: season 0 can be given,
        // while leaving it out answers 400. The episode id in the path is not used; season and
        // number find the row.
        const auto season = req.has_param("season") ? queryInteger(req, "season", 0) : std::nullopt;
        const auto episode = req.has_param("episode_num") ? queryInteger(req, "episode_num", 0) : std::nullopt;
        if (!season || !episode)
            return sendError(res, 400, "season and episode_num are whole numbers");
        // Neither watched by hand nor by its progress any more.
        server.db().run("DELETE FROM history_episodes WHERE profile_id = ? AND content_id = ? AND season = ? AND episode = ?",
                        {profile, series, *season, *episode});
        // The series' mark would otherwise still call it complete when its total is unknown. The
        // entry and the watch time remain, but the episode's position is gone, so its next report
        // counts from 0 again. An episode that had no row also answers ok.
        server.db().run("UPDATE history SET manually_watched = 0 WHERE profile_id = ? AND content_id = ?", {profile, series});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
