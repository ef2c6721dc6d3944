// Catch-up of the live channels that keep an archive:
//   GET  /api/profiles/{p}/catchup/channels               {"channels"}: the archived live channels
//   GET  /api/profiles/{p}/catchup/channels/{c}/info      {"channel", "source_id", "xtream_id", "is_xtream"}
//   GET  /api/profiles/{p}/catchup/channels/{c}/programs  {"programs"}: the past programmes of the
//                                                          guide import within the archive, newest first
//   POST /api/profiles/{p}/catchup/channels/{c}/programs  {"programs"} made of the posted
//                                                          {"listings", "url_mode"}: the past listings,
//                                                          newest first, with addresses of that form
// A POST keeps its form as the source's "catchup_url_mode". A guide programme replays as the
// channel's address with "utc" and "lutc"; an Xtream one as the provider's path form
// (.../timeshift/<user>/<password>/<minutes>/<start seconds>/<id>.ts) or script form
// (.../streaming/timeshift.php?...&start=<local yyyy-mm-dd:hh-mm>&duration=<minutes>).
#include "Catalogue.h"
#include "Profiles.h"
#include "Routes.h"
#include "SyncImport.h"

#include <algorithm>
#include <ctime>

namespace standin {

namespace {

// The flag counts when it is boolean true or any integer other than 0. A missing flag, a null, or
// a text such as "1" leaves the channel out of the archive.
bool archived(const Json& channel)
{
    const auto archive = channel.find("tv_archive");
    return archive != channel.end() && ((archive->is_boolean() && archive->get<bool>()) ||
                                        (archive->is_number_integer() && archive->get<std::int64_t>() != 0));
}

// A missing or non-integer length comes back as 0, which the guide route takes as "no lower limit"
// and not as "no archive".
std::int64_t archiveDays(const Json& channel)
{
    const auto days = channel.find("tv_archive_duration");
    return days != channel.end() && days->is_number_integer() ? days->get<std::int64_t>() : 0;
}

// The live channel of a catch-up path; none when the reply is sent already.
std::optional<Json> requestedChannel(Server& server, const httplib::Request& req, httplib::Response& res)
{
    // A none from this function means the request is already answered, so callers just return and
    // must not write to the response again.
    if (!requireProfile(server, req, res, req.matches[1]))
        return std::nullopt;
    auto channel = visibleTitle(server, req.matches[1], req.matches[2]);
    // A film or series that the profile can see gets the same 404 as an unknown id, because only
    // live channels have catch-up.
    if (!channel || channel->value("type", "") != "live") {
        sendError(res, 404, "Channel not found");
        return std::nullopt;
    }
    return channel;
}

struct XtreamSource {
    std::string host;
    std::string username;
    std::string password;
};

// Gives a result only for a source of type xtream whose host, user name and password are all
// non-null. The info route derives "is_xtream" from this, and the POST route refuses the channel
// without it.
std::optional<XtreamSource> xtreamSourceOf(Server& server, const Json& channel)
{
    const auto row = server.db().queryOne("SELECT xtream_host, xtream_username, xtream_password FROM sources WHERE id = ? AND "
                                          "source_type = 'xtream'",
                                          {channel.value("source_id", "")});
    if (!row || row->isNull(0) || row->isNull(1) || row->isNull(2))
        return std::nullopt;
    std::string host = row->text(0);
    // Trailing slashes go because the replay addresses append a path that begins with one:
    // "host:8080//" becomes "host:8080", which avoids a double slash before "timeshift".
    while (!host.empty() && host.back() == '/')
        host.pop_back();
    return XtreamSource{host, row->text(1), row->text(2)};
}

// Accepts a timestamp either as a JSON integer or as a text of digits, so 1700000000 and
// "1700000000" give the same value. Null, fractions and other types give none, and the POST route
// then skips the listing.
std::optional<std::int64_t> looseInteger(const Json& value)
{
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    if (value.is_string()) {
        const auto& text = value.get_ref<const std::string&>();
        // Signs, blanks and decimal points are refused. The limit of 18 digits keeps the value
        // below the 64-bit maximum of about 9.2e18, so std::stoll cannot throw for range.
        if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) || text.size() > 18)
            return std::nullopt;
        return std::stoll(text);
    }
    return std::nullopt;
}

// Xtream providers write titles and descriptions in base64; a text that is none stays as it is.
std::string decodedText(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Padded base64 comes in groups of four characters. This check also means the loop ends on a
    // complete group, with no leftover bits to flush.
    if (text.empty() || text.size() % 4 != 0)
        return text;
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            // Padding may stand only in the last two positions; an earlier "=" shows that the text
            // is not base64, and it is returned unchanged.
            if (i + 2 < text.size())
                return text;
            ++padding;
            // A padding character still shifts in six zero bits, so that the last group fills 24
            // bits and its real bytes sit where the extraction below expects them.
            bits <<= 6;
        } else {
            const auto at = alphabet.find(c);
            // A character outside the alphabet, or one that follows padding as in "ab=c", also
            // marks the text as plain.
            if (at == std::string::npos || padding > 0)
                return text;
            bits = (bits << 6) | std::uint32_t(at);
        }
        // Four characters of six bits make three bytes, taken from the highest down.
        if (++count == 4) {
            out.push_back(char((bits >> 16) & 0xFF));
            out.push_back(char((bits >> 8) & 0xFF));
            out.push_back(char(bits & 0xFF));
            bits = 0;
            count = 0;
        }
    }
    // Each "=" stands for one byte that was never there. "TmV3cw==" fills two groups, hence six
    // bytes, and dropping two leaves "News".
    out.resize(out.size() - padding);
    return out;
}

// Formats the start in the time zone of the running process, so the same second gives different
// text on machines set to different zones. localtime_r writes to the caller's own struct, which
// keeps concurrent requests from sharing a buffer.
std::string localStart(std::int64_t unixSeconds)
{
    const std::time_t t = std::time_t(unixSeconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d:%H-%M", &local);
    return text;
}

// Builds the one programme shape that both programme routes return. Times come in as Unix seconds,
// and "duration_minutes" drops a started minute: 1801 seconds give 30.
Json programme(const std::string& id, const std::string& title, const Json& description, std::int64_t start, std::int64_t end,
               const std::string& streamUrl)
{
    return Json{{"id", id},
                {"title", title},
                {"description", description},
                {"start_time", Server::isoTime(start)},
                {"end_time", Server::isoTime(end)},
                {"category", nullptr},
                {"icon_url", nullptr},
                {"stream_url", streamUrl},
                {"duration_minutes", (end - start) / 60}};
}

// Appends the times in Unix seconds, start as "utc" and end as "lutc". An address that already has
// a query is continued with "&", so its own parameters survive.
std::string guideReplayUrl(const std::string& streamUrl, std::int64_t start, std::int64_t end)
{
    return streamUrl + (streamUrl.find('?') == std::string::npos ? "?" : "&") + "utc=" + std::to_string(start) +
           "&lutc=" + std::to_string(end);
}

// Any mode but "streaming_php" yields the path form, so the caller has to validate the mode first.
// User, password and id are encoded because a "/" or "&" in them would otherwise split the
// address. The path form carries the start as Unix seconds, the script form as local time.
std::string xtreamReplayUrl(const XtreamSource& source, const std::string& mode, const std::string& streamId, std::int64_t start,
                            std::int64_t minutes)
{
    const std::string user = encodeUriComponent(source.username);
    const std::string password = encodeUriComponent(source.password);
    if (mode == "streaming_php")
        return source.host + "/streaming/timeshift.php?username=" + user + "&password=" + password + "&stream=" +
               encodeUriComponent(streamId) + "&start=" + encodeUriComponent(localStart(start)) + "&duration=" + std::to_string(minutes);
    return source.host + "/timeshift/" + user + "/" + password + "/" + std::to_string(minutes) + "/" + std::to_string(start) + "/" +
           encodeUriComponent(streamId) + ".ts";
}

}  // namespace

// The handlers capture the server by reference, so it has to outlive every request they serve.
void addCatchupRoutes(Server& server)
{
    server.get(R"(/api/profiles/([^/]+)/catchup/channels)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        if (!requireProfile(server, req, res, profile))
            return;
        Json channels = Json::array();
        for (auto& channel : visibleTitles(server, profile, *catalogueKind("live"), false))
            if (archived(channel))
                channels.push_back(std::move(channel));
        sendJson(res, 200, Json{{"channels", channels}});
    });

    server.get(R"(/api/profiles/([^/]+)/catchup/channels/([^/]+)/info)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto channel = requestedChannel(server, req, res);
        if (!channel)
            return;
        const auto xtreamId = channel->find("xtream_id");
        // This depends on the source alone, so it can be true while "xtream_id" is null. The POST
        // route needs both.
        const bool isXtream = xtreamSourceOf(server, *channel).has_value();
        sendJson(res, 200,
                 Json{{"channel", *channel},
                      {"source_id", (*channel)["source_id"]},
                      {"xtream_id", xtreamId != channel->end() && xtreamId->is_number_integer()
                                        ? Json(std::to_string(xtreamId->get<std::int64_t>()))
                                        : Json(nullptr)},
                      {"is_xtream", isXtream}});
    });

    server.get(R"(/api/profiles/([^/]+)/catchup/channels/([^/]+)/programs)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto channel = requestedChannel(server, req, res);
        if (!channel)
            return;
        Json programs = Json::array();
        const auto tvgId = channel->find("tvg_id");
        // A channel without an archive or without a textual "tvg_id" is no error here: the reply
        // is 200 with an empty list.
        if (archived(*channel) && tvgId != channel->end() && tvgId->is_string()) {
            const std::int64_t now = server.now();
            const std::int64_t days = archiveDays(*channel);
            // Seven days put the limit 604800 seconds before now. With no known length the limit
            // is 0, which admits programmes from 1970 on.
            const std::int64_t from = days > 0 ? now - days * 86'400 : 0;
            const std::string streamUrl = channel->value("stream_url", "");
            // A programme must lie wholly inside the window: one still running is left out, and so
            // is one that began before the limit. The column order matters, as the rows are read
            // by index below.
            for (const auto& row : server.db().query("SELECT id, title, description, start_unix, end_unix FROM programmes "
                                                     "WHERE source_id = ? AND tvg_id = ? AND end_unix <= ? AND start_unix >= ? "
                                                     "ORDER BY start_unix DESC",
                                                     {channel->value("source_id", ""), tvgId->get<std::string>(), now, from}))
                programs.push_back(programme(row.text(0), row.text(1), row.isNull(2) ? Json(nullptr) : Json(row.text(2)), row.integer(3),
                                             row.integer(4), guideReplayUrl(streamUrl, row.integer(3), row.integer(4))));
        }
        sendJson(res, 200, Json{{"programs", programs}});
    });

    server.post(R"(/api/profiles/([^/]+)/catchup/channels/([^/]+)/programs)", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto channel = requestedChannel(server, req, res);
        if (!channel)
            return;
        const auto source = xtreamSourceOf(server, *channel);
        const auto xtreamId = channel->find("xtream_id");
        // Checked before the body is read, so a channel of another kind gets this 400 whatever was
        // posted.
        if (!source || xtreamId == channel->end() || !xtreamId->is_number_integer())
            return sendError(res, 400, "The channel is not an Xtream channel");
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto listings = body->find("listings");
        const std::string mode = textMember(*body, "url_mode").value_or("");
        // A missing "url_mode" has become an empty text by now and fails here too. An empty
        // "listings" array is accepted.
        if (listings == body->end() || !listings->is_array() || (mode != "xtream_path" && mode != "streaming_php"))
            return sendError(res, 400, "listings and url_mode are required");
        // Runs only once the mode is known to be one of the two forms. The setting belongs to the
        // source, so it is shared by its channels, and it is stored even if no listing survives
        // the checks below.
        server.db().run("UPDATE sources SET catchup_url_mode = ? WHERE id = ?", {mode, channel->value("source_id", "")});

        const std::int64_t now = server.now();
        const std::string streamId = std::to_string(xtreamId->get<std::int64_t>());
        std::vector<Json> past;
        for (const auto& listing : *listings) {
            if (!listing.is_object())
                continue;
            const auto start = looseInteger(listing.value("start_timestamp", Json(nullptr)));
            const auto stop = looseInteger(listing.value("stop_timestamp", Json(nullptr)));
            // One unusable listing is skipped without failing the request: unreadable times, an
            // end not after the start, or an end still to come. An end exactly at now counts as
            // past.
            if (!start || !stop || *stop <= *start || *stop > now)
                continue;
            const std::string title = decodedText(listing.value("title", Json("")).is_string() ? listing["title"].get<std::string>() : "");
            // The key is tested first because operator[] on a const object must not be used with
            // an absent key.
            const Json description = listing.contains("description") && listing["description"].is_string()
                                         ? Json(decodedText(listing["description"].get<std::string>()))
                                         : Json(nullptr);
            std::string id = listing.contains("id") && listing["id"].is_string() ? listing["id"].get<std::string>() : "";
            // A missing, empty or non-text id is replaced by stream id and start, such as
            // "42-1700000000", so posting the same listing again yields the same id.
            if (id.empty())
                id = streamId + "-" + std::to_string(*start);
            // The minutes in the address are rounded up so that the replay covers the end: 1801
            // seconds give (1801 + 59) / 60 = 31, while "duration_minutes" says 30.
            past.push_back(programme(id, title, description, *start, *stop,
                                     xtreamReplayUrl(*source, mode, streamId, *start, (*stop - *start + 59) / 60)));
        }
        // Sorts by the text of "start_time", later first; the stable sort keeps listings with
        // equal starts in the order posted.
        std::stable_sort(past.begin(), past.end(),
                         [](const Json& a, const Json& b) { return a["start_time"].get<std::string>() > b["start_time"].get<std::string>(); });
        sendJson(res, 200, Json{{"programs", past}});
    });
}

}  // namespace standin
