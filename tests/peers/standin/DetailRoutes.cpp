// A title's detail page and its episodes:
//   GET  /api/profiles/{p}/channels/{id}             {"channel", "episodes", "quality_variants"}
//   GET  /api/profiles/{p}/channels/{id}/similar     {"channels"}: the other titles of its kind ("limit", 12)
//   GET  /api/profiles/{p}/channels/{id}/credits     {"directors", "cast"} of a matched title (empty lists otherwise)
//   GET  /api/profiles/{p}/channels/{id}/episodes    {"seasons"} of a playlist series
//   POST /api/profiles/{p}/channels/{id}/episodes    {"seasons"} made from {"series_info", "stream_urls"}
//                                                     (their number of episodes is kept for the history)
//   POST /__control/titles/{id}/match                gives an unmatched title its TMDB data now
// A playlist series keeps its episodes under "episodes" ({"<season>": [channel, ...]}) as stored.
// A title's quality variants are the other titles of its kind that the profile's view lists under
// the same name, whatever their source. A title the view does not serve (ProfileView: not of the
// profile's sources, or not for a kids profile) is 404 on every route.
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"
#include "TmdbFixture.h"

#include <algorithm>
#include <cctype>

namespace standin {

namespace {

// Used both when "limit" is absent and, through integerOf, when its text is not a number.
constexpr std::int64_t kDefaultSimilarLimit = 12;

// A member that is missing, null or not text gives the fallback. Json's own value() would throw on
// a null or a number, so nullable members are read through here.
std::string textOr(const Json& object, const char* key, const std::string& fallback = {})
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// The title must carry id, stream_url, name, source_id and group_title, because reading a missing
// key of a const Json with [] is undefined. Only quality may be absent, and it is then replied as
// null.
Json variantJson(const Json& title)
{
    const auto quality = title.find("quality");
    return Json{{"channel_id", title["id"]},
                {"quality", quality != title.end() ? *quality : Json(nullptr)},
                {"stream_url", title["stream_url"]},
                {"name", title["name"]},
                {"source_id", title["source_id"]},
                {"group_title", title["group_title"]}};
}

// The playlist episodes as stored, as the seasons reply lists them (seasons in ascending order).
Json seasonsOfStored(const Json& episodes)
{
    // The season number is kept beside its episodes so that the sort compares numbers. Compared as
    // text, the key "10" would come before "2".
    std::vector<std::pair<std::int64_t, Json>> seasons;
    // Callers pass null for a title without episodes. That, like anything else that is not an
    // object, gives an empty array.
    if (episodes.is_object())
        for (const auto& [key, list] : episodes.items()) {
            // An episode without its own season_number takes the number of the key it is stored
            // under. The keys must begin with a number, since std::stoll throws on other text.
            Json items = Json::array();
            for (const auto& episode : list)
                items.push_back(Json{{"id", episode.value("id", "")},
                                     {"title", episode.value("name", "")},
                                     {"episode_num", episode.value("episode_number", 0)},
                                     {"season", episode.value("season_number", std::stoll(key))},
                                     {"stream_url", episode.value("stream_url", "")}});
            seasons.emplace_back(std::stoll(key), items);
        }
    std::sort(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    Json reply = Json::array();
    for (const auto& [number, items] : seasons)
        reply.push_back(Json{{"season_number", number}, {"episodes", items}});
    return reply;
}

// Reads a number that may come as a JSON integer or as text: 7 and "7" both give 7. Null, booleans
// and fractions such as 2.0 give the fallback.
std::int64_t integerOf(const nlohmann::ordered_json& value, std::int64_t fallback)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_string()) {
        // std::stoll throws on text with no leading number and on one too large for the type, and
        // both end at the fallback. It stops at the first character that is not a digit, so "12
        // min" gives 12.
        try {
            return std::stoll(value.get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return fallback;
}

// Brings ids given as numbers and as text to one form, so that 101 and "101" find the same key in
// the addresses. Anything else gives empty text, which seasonsOfSeriesInfo takes as "no id" and
// skips.
std::string idText(const nlohmann::ordered_json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    return {};
}

// The Xtream series information in the order the provider wrote it, with the addresses the
// application built for its episodes.
Json seasonsOfSeriesInfo(const nlohmann::ordered_json& info, const nlohmann::ordered_json& urls)
{
    Json reply = Json::array();
    const auto episodes = info.find("episodes");
    // find() on a value that is not an object also gives end(), so a series_info of the wrong type
    // is replied as no seasons instead of throwing.
    if (episodes == info.end() || !episodes->is_object())
        return reply;
    // ordered_json walks the keys as they were written, and nothing is sorted afterwards: seasons
    // sent as "2", "1" are replied as 2, 1. seasonsOfStored, by contrast, sorts its seasons.
    for (const auto& [key, list] : episodes->items()) {
        if (!list.is_array())
            continue;
        // The key is wrapped as a Json text to go through integerOf, so a key that is not a
        // number, such as "Specials", becomes season 0 instead of throwing.
        const std::int64_t season = integerOf(nlohmann::ordered_json(key), 0);
        Json items = Json::array();
        for (const auto& episode : list) {
            if (!episode.is_object())
                continue;
            // A missing id becomes null here and then empty text. Such an episode is left out,
            // since its address could not be looked up.
            const std::string id = idText(episode.value("id", nlohmann::ordered_json()));
            if (id.empty())
                continue;
            // The addresses are keyed by the id as text. An episode with no address stays in the
            // list with an empty stream_url, so it still counts in episodesIn.
            const auto url = urls.find(id);
            // The episode's own season goes before the key's: one with "season": 2 under the key
            // "1" is listed within season_number 1 but carries season 2.
            items.push_back(Json{{"id", id},
                                 {"title", episode.value("title", "")},
                                 {"episode_num", integerOf(episode.value("episode_num", nlohmann::ordered_json()), 0)},
                                 {"season", integerOf(episode.value("season", nlohmann::ordered_json()), season)},
                                 {"stream_url", url != urls.end() && url->is_string() ? url->get<std::string>() : ""}});
        }
        // A season whose episodes were all passed over is still listed, with an empty array. Only
        // a key whose value is not an array leaves no season.
        reply.push_back(Json{{"season_number", season}, {"episodes", items}});
    }
    return reply;
}

// The title of a "/profiles/{p}/channels/{id}" request; none when the reply is sent already (the
// profile is not the caller's, or it does not see the title).
std::optional<Json> requestedTitle(Server& server, const httplib::Request& req, httplib::Response& res)
{
    // The route's pattern must capture the profile first and the title second. On nullopt the
    // caller has to return without sending, as the response is already filled.
    if (!requireProfile(server, req, res, req.matches[1]))
        return std::nullopt;
    auto title = visibleTitle(server, req.matches[1], req.matches[2]);
    if (!title)
        sendError(res, 404, "Channel not found");
    return title;
}

// Takes the reply form that both season builders make, not the stored one. Seasons of 8 and 10
// episodes give 18; one without "episodes" adds 0.
std::int64_t episodesIn(const Json& seasons)
{
    std::int64_t count = 0;
    for (const auto& season : seasons)
        count += std::int64_t(season.value("episodes", Json::array()).size());
    return count;
}

}  // namespace

// Episodes stored with a playlist series go first, then the count from the last POST to the
// episodes route, then 0. A title the profile does not see skips the first step but can still have
// a posted count.
std::int64_t knownEpisodeCount(Server& server, const std::string& profileId, const std::string& seriesId)
{
    const auto title = visibleTitle(server, profileId, seriesId);
    // An empty stored list must not end the search, hence the test for more than 0: a series
    // without playlist episodes goes on to the posted count.
    if (title && title->value("type", "") == "series")
        if (const std::int64_t stored = episodesIn(seasonsOfStored(title->value("episodes", Json(nullptr)))); stored > 0)
            return stored;
    // The row is found by series alone, so the profiles that ask about one series share its count.
    const auto row = server.db().queryOne("SELECT episode_count FROM series_episode_counts WHERE series_id = ?", {seriesId});
    return row ? row->integer(0) : 0;
}

void addDetailRoutes(Server& server)
{
    // series_id has to stay the primary key: the POST route's ON CONFLICT(series_id) relies on it
    // to update the count instead of adding a second row.
    server.db().migrate("detail-1", R"(
        CREATE TABLE series_episode_counts (
            series_id TEXT PRIMARY KEY,
            episode_count INTEGER NOT NULL
        );
    )");

    server.read(R"(/api/profiles/([^/]+)/channels/([^/]+))", [&server](const httplib::Request& req, httplib::Response& res) {
        auto title = requestedTitle(server, req, res);
        if (!title)
            return;
        const std::string profile = req.matches[1];
        // Copied out before the erase below, because the reply carries the episodes beside the
        // channel and not inside it. A title without them replies null.
        Json episodes = title->contains("episodes") ? (*title)["episodes"] : Json(nullptr);
        title->erase("episodes");
        // Episodes are catalogue entries of the series' source.
        if (episodes.is_object())
            for (auto& [season, list] : episodes.items())
                for (auto& episode : list)
                    if (episode.is_object())
                        for (const char* key : {"source_id", "created_at"})
                            if (!episode.contains(key))
                                episode[key] = (*title)[key];
        Json variants = Json::array();
        // Lowered once here to be compared with nameLower, so titles whose names differ only in
        // case count as variants.
        const std::string name = lowered(textOr(*title, "name"));
        // A type that is no catalogue kind gives a null pointer, and the reply then has an empty
        // list of variants.
        if (const CatalogueKind* kind = catalogueKind(textOr(*title, "type"))) {
            // The view is filtered on its facts first, so full titles are built only for those
            // that match. The id test keeps a title from being its own variant.
            std::vector<const TitleFacts*> same;
            for (const TitleFacts* other : profileView(server, profile)->listed(*kind, false))
                if (other->id != textOr(*title, "id") && other->nameLower == name)
                    same.push_back(other);
            for (const auto& other : titlesJson(server, same))
                variants.push_back(variantJson(other));
        }
        sendJson(res, 200, Json{{"channel", *title}, {"episodes", episodes}, {"quality_variants", variants}});
    });

    server.read(R"(/api/profiles/([^/]+)/channels/([^/]+)/similar)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto title = requestedTitle(server, req, res);
        if (!title)
            return;
        const std::string profile = req.matches[1];
        std::int64_t limit = kDefaultSimilarLimit;
        // Text that is not a number gives 12 and a negative number is raised to 0, so limit=-5
        // replies an empty list rather than an error.
        if (req.has_param("limit"))
            limit = std::max<std::int64_t>(0, integerOf(nlohmann::ordered_json(req.get_param_value("limit")), kDefaultSimilarLimit));
        Json channels = Json::array();
        if (const CatalogueKind* kind = catalogueKind(textOr(*title, "type"))) {
            std::vector<const TitleFacts*> others;
            for (const TitleFacts* other : profileView(server, profile)->listed(*kind, false)) {
                // Tested before adding, so a limit of 0 adds nothing. The title itself is passed
                // over without using up a place: a limit of 12 can still give 12 others.
                if (std::int64_t(others.size()) >= limit)
                    break;
                if (other->id != textOr(*title, "id"))
                    others.push_back(other);
            }
            // The reference is not const, so that the episodes can be dropped and each title moved
            // into the reply instead of copied.
            for (auto& other : titlesJson(server, others)) {
                other.erase("episodes");
                channels.push_back(std::move(other));
            }
        }
        sendJson(res, 200, Json{{"channels", channels}});
    });

    server.read(R"(/api/profiles/([^/]+)/channels/([^/]+)/credits)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto title = requestedTitle(server, req, res);
        if (!title)
            return;
        // A title counts as unmatched when tmdb_id is absent or null. It gets empty lists with
        // status 200, not an error.
        const auto tmdb = title->find("tmdb_id");
        if (tmdb == title->end() || tmdb->is_null())
            return sendJson(res, 200, Json{{"directors", Json::array()}, {"cast", Json::array()}});
        // The local variable tmdb does not hide the namespace here: a name before :: is looked up
        // only among namespaces and types.
        sendJson(res, 200, tmdb::creditsJson(textOr(*title, "id"), textOr(*title, "type"), server.settings().imagesUrl));
    });

    server.read(R"(/api/profiles/([^/]+)/channels/([^/]+)/episodes)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto title = requestedTitle(server, req, res);
        if (!title)
            return;
        sendJson(res, 200, Json{{"seasons", seasonsOfStored(title->value("episodes", Json(nullptr)))}});
    });

    server.post(R"(/api/profiles/([^/]+)/channels/([^/]+)/episodes)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        // Only whether the title is visible matters here, so it is not kept. The test comes before
        // the body is read: an unseen title is 404 even when the body is malformed.
        if (!visibleTitle(server, profile, req.matches[2]))
            return sendError(res, 404, "Channel not found");
        // The false turns off exceptions: malformed text gives a discarded value, which is not an
        // object and so ends in the 400 below. Parsing to ordered_json is what keeps the
        // provider's order of seasons for seasonsOfSeriesInfo.
        const auto body = nlohmann::ordered_json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("series_info") || !body.contains("stream_urls"))
            return sendError(res, 400, "series_info and stream_urls are required");
        // body is const, so [] needs both keys to be there, which the test above ensures.
        Json seasons = seasonsOfSeriesInfo(body["series_info"], body["stream_urls"]);
        // The history's total of episodes for the series follows what was posted last.
        server.db().run("INSERT INTO series_episode_counts (series_id, episode_count) VALUES (?, ?) "
                        "ON CONFLICT(series_id) DO UPDATE SET episode_count = excluded.episode_count",
                        {std::string(req.matches[2]), episodesIn(seasons)});
        sendJson(res, 200, Json{{"seasons", seasons}});
    });

    server.post(R"(/__control/titles/([^/]+)/match)", [&server](const httplib::Request& req, httplib::Response& res) {
        // Each kind has its own table, and the first that holds the id decides the kind to match.
        // The table name is joined into the SQL because SQLite cannot bind names; the id is bound.
        for (const auto& kind : catalogueKinds())
            if (server.db().queryOne(std::string("SELECT 1 FROM ") + kind.table + " WHERE id = ?", {std::string(req.matches[1])})) {
                matchTitle(server, kind, req.matches[1]);
                return sendJson(res, 200, Json{{"matched", kind.matched}});
            }
        sendError(res, 404, "Title not found");
    });
}

}  // namespace standin
