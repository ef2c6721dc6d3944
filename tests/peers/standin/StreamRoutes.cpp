// The stream registry: POST /api/streams/start, POST /api/streams/heartbeat and
// DELETE /api/streams/stop. One registration per device of an account, replaced by the next
// start of that device; a registration without a heartbeat for the session time-out lapses. An
// account plays at most `max_streams` streams on other devices at once (409 with who holds it).
// Tests steer it under /__control/streams: its settings, alternatives that switch a content to
// another source, and contents whose every source is busy.
#include "Profiles.h"
#include "Routes.h"
#include "Sessions.h"

namespace standin {

namespace {

// Applies while server_settings has no stream_max_streams row. It counts streams on other devices,
// so with 1 an account is refused as soon as one other device of it is registered.
constexpr std::int64_t kDefaultMaxStreams = 1;
constexpr std::int64_t kDefaultSessionTimeout = 45;  // seconds without a heartbeat

// Settings are stored as text and read from the database at each call, so a change made under
// /__control takes effect with the next request. A stored value that does not begin with a number
// makes std::stoll throw; setSetting writes plain decimal integers.
std::int64_t setting(Server& server, const char* key, std::int64_t fallback)
{
    const auto row = server.db().queryOne("SELECT value FROM server_settings WHERE key = ?", {std::string(key)});
    return row ? std::stoll(row->text(0)) : fallback;
}

void setSetting(Server& server, const char* key, std::int64_t value)
{
    // The upsert keeps one row per key, which queryOne in setting() relies on to find the latest
    // value.
    server.db().run("INSERT INTO server_settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                    {std::string(key), std::to_string(value)});
}

// Nothing here runs on a timer: lapsed registrations go when a handler calls this first. A handler
// that counts, refreshes or lists registrations has to call it before its own query, or it would
// still see devices that stopped sending heartbeats.
void expireSessions(Server& server)
{
    // The comparison is strict. With a time-out of 45 and a clock at 1000, rows last seen before
    // 955 go, and one last seen at exactly 955 stays until the clock moves on.
    server.db().run("DELETE FROM stream_sessions WHERE last_seen < ?",
                    {server.now() - setting(server, "stream_session_timeout", kDefaultSessionTimeout)});
}

Json sessionsJson(Server& server)
{
    Json out = Json::array();
    // The rowid breaks ties between registrations started in the same second, so tests get a
    // stable order.
    for (const auto& row : server.db().query("SELECT device_id, user_id, profile_id, device_name, channel_id, source_id, started_at, "
                                             "last_seen, heartbeats FROM stream_sessions ORDER BY started_at, rowid")) {
        // channel_id and source_id are the nullable columns; they come out as JSON null, so a
        // reader can tell "not given" from an empty text.
        out.push_back(Json{{"device_id", row.text(0)},
                           {"user_id", row.text(1)},
                           {"profile_id", row.text(2)},
                           {"device_name", row.text(3)},
                           {"channel_id", row.isNull(4) ? Json(nullptr) : Json(row.text(4))},
                           {"source_id", row.isNull(5) ? Json(nullptr) : Json(row.text(5))},
                           {"started_at", row.integer(6)},
                           {"last_seen", row.integer(7)},
                           {"heartbeats", row.integer(8)}});
    }
    return out;
}

// The device id of a body; none with a 400 reply set.
std::optional<std::string> deviceOf(const Json& body, httplib::Response& res)
{
    // An empty id is refused like a missing one, since the id is the primary key and devices
    // without one would otherwise share a single registration.
    const auto device = textMember(body, "device_id");
    if (!device || device->empty()) {
        sendError(res, 400, "device_id is required");
        return std::nullopt;
    }
    return device;
}

}  // namespace

// The handlers keep a reference to the server, so it must outlive the routes registered on it.
void addStreamRoutes(Server& server)
{
    // The device id alone is the primary key, not the pair of account and device: a device that
    // starts under another account takes its row along. In stream_alternatives a null alternative
    // is a valid state, a switch without details. The handlers also query profiles and
    // server_settings, which this migration does not create.
    server.db().migrate("streams-1", R"(
        CREATE TABLE stream_sessions (
            device_id TEXT PRIMARY KEY,
            user_id TEXT NOT NULL,
            profile_id TEXT NOT NULL,
            device_name TEXT NOT NULL,
            channel_id TEXT,
            source_id TEXT,
            started_at INTEGER NOT NULL,
            last_seen INTEGER NOT NULL,
            heartbeats INTEGER NOT NULL DEFAULT 0
        );
        CREATE TABLE stream_alternatives (channel_id TEXT PRIMARY KEY, alternative TEXT);
        CREATE TABLE stream_busy (channel_id TEXT PRIMARY KEY);
    )");

    server.post("/api/streams/start", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto device = deviceOf(*body, res);
        if (!device)
            return;
        const auto profile = textMember(*body, "profile_id");
        // One flag gathers the outcome of the three optional texts, so a single reply covers them
        // together with a missing profile_id.
        bool bad = false;
        const auto deviceName = optionalText(*body, "device_name", bad);
        const auto channel = optionalText(*body, "channel_id", bad);
        const auto source = optionalText(*body, "source_id", bad);
        if (!profile || bad) {
            sendError(res, 400, "profile_id is required; device_name, channel_id and source_id are texts");
            return;
        }
        // The query asks for the owner too, so a profile of another account gets the same 404 as
        // one that does not exist.
        if (!server.db().queryOne("SELECT 1 FROM profiles WHERE id = ? AND user_id = ?", {*profile, *user})) {
            sendError(res, 404, "Profile not found");
            return;
        }
        // Has to come before the limit is counted: a device that vanished without a stop would
        // otherwise keep holding the account's stream.
        expireSessions(server);
        // Tested ahead of the account limit, so a busy content answers no_source_free true even
        // when the account is also at its limit. A start without a channel_id skips this test.
        if (channel && server.db().queryOne("SELECT 1 FROM stream_busy WHERE channel_id = ?", {*channel})) {
            sendJson(res, 409, Json{{"error", "Every source of this content is in use"}, {"no_source_free", true}});
            return;
        }
        // The starting device is left out, so it can change channel while it holds the account's
        // one stream. The LEFT JOIN keeps a registration whose profile is gone: it still counts
        // towards the limit, with a null profile name. The order puts the longest-running stream
        // first, the one the refusal names.
        const auto holders = server.db().query(
            "SELECT s.device_name, p.name FROM stream_sessions s LEFT JOIN profiles p ON p.id = s.profile_id "
            "WHERE s.user_id = ? AND s.device_id != ? ORDER BY s.started_at, s.rowid",
            {*user, *device});
        // With a limit of 2, one other device passes (1 >= 2 is false) and two are refused. A
        // limit of 0 or less refuses every start, since even an empty list reaches it.
        if (std::int64_t(holders.size()) >= setting(server, "stream_max_streams", kDefaultMaxStreams)) {
            Json refusal{{"error", "The stream limit of this account is reached"}, {"no_source_free", false}};
            // With a limit of 0 nobody holds the stream: the refusal names no one.
            if (!holders.empty()) {
                const Row& holder = holders.front();
                if (!holder.isNull(1))
                    refusal["active_profile_name"] = holder.text(1);
                refusal["active_device_name"] = holder.text(0);
            }
            sendJson(res, 409, refusal);
            return;
        }
        // A device holds one registration: a new start replaces it.
        server.db().run("INSERT INTO stream_sessions (device_id, user_id, profile_id, device_name, channel_id, source_id, started_at, last_seen) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(device_id) DO UPDATE SET user_id = excluded.user_id, "
                        "profile_id = excluded.profile_id, device_name = excluded.device_name, channel_id = excluded.channel_id, "
                        "source_id = excluded.source_id, started_at = excluded.started_at, last_seen = excluded.last_seen, heartbeats = 0",
                        {*device, *user, *profile, deviceName.value_or(""), orNull(channel), orNull(source), server.now(), server.now()});
        // The registration is already written at this point, so a switched start holds a stream as
        // well, and it stays recorded under the channel the client asked for, not under the
        // alternative.
        if (channel) {
            if (const auto alt = server.db().queryOne("SELECT alternative FROM stream_alternatives WHERE channel_id = ?", {*channel})) {
                Json reply{{"switched", true}};
                // The column holds the JSON text dumped by the alternatives route below, so it
                // parses back to what the test sent. A null leaves the member out and the reply
                // says no more than that a switch happened.
                if (!alt->isNull(0))
                    reply["alternative"] = Json::parse(alt->text(0));
                sendJson(res, 200, reply);
                return;
            }
        }
        sendJson(res, 200, Json{{"switched", false}});
    });

    server.post("/api/streams/heartbeat", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto device = deviceOf(*body, res);
        if (!device)
            return;
        // Expiring before the update makes a late heartbeat fail: a lapsed registration is gone
        // and the device gets the 404, which tells it to start again, instead of being revived.
        expireSessions(server);
        // Matching the account as well keeps one user from refreshing a device registered by
        // another; that case also changes no row and ends in the 404.
        const int changed = server.db().run(
            "UPDATE stream_sessions SET last_seen = ?, heartbeats = heartbeats + 1 WHERE device_id = ? AND user_id = ?",
            {server.now(), *device, *user});
        if (!changed)
            return sendError(res, 404, "No stream is registered for this device");
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del("/api/streams/stop", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto device = deviceOf(*body, res);
        if (!device)
            return;
        // Stopping is repeatable: a device without a registration gets 200 with stopped 0,
        // otherwise 1, because the device id is unique.
        const int removed = server.db().run("DELETE FROM stream_sessions WHERE device_id = ? AND user_id = ?", {*device, *user});
        sendJson(res, 200, Json{{"ok", true}, {"stopped", removed}});
    });

    // --- control ---

    server.get("/__control/streams", [&server](const httplib::Request&, httplib::Response& res) {
        // Listing expires first too, so a test sees the registrations that a start at the same
        // moment would count.
        expireSessions(server);
        sendJson(res, 200, Json{{"sessions", sessionsJson(server)},
                                {"max_streams", setting(server, "stream_max_streams", kDefaultMaxStreams)},
                                {"session_timeout", setting(server, "stream_session_timeout", kDefaultSessionTimeout)}});
    });
    // Forgets every registration, alternative and busy content.
    server.del("/__control/streams", [&server](const httplib::Request&, httplib::Response& res) {
        // The settings live in server_settings and are kept, so a test that changed the limit or
        // time-out has to set it back itself.
        server.db().exec("DELETE FROM stream_sessions; DELETE FROM stream_alternatives; DELETE FROM stream_busy;");
        sendJson(res, 200, Json{{"ok", true}});
    });
    // {"max_streams": N, "session_timeout": S}
    server.post("/__control/streams/config", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        // Either member may be sent alone. One that is absent or not a JSON integer, such as "2"
        // or 2.5, leaves its setting as it was, and the reply is 200 all the same.
        if (body->contains("max_streams") && (*body)["max_streams"].is_number_integer())
            setSetting(server, "stream_max_streams", (*body)["max_streams"].get<std::int64_t>());
        if (body->contains("session_timeout") && (*body)["session_timeout"].is_number_integer())
            setSetting(server, "stream_session_timeout", (*body)["session_timeout"].get<std::int64_t>());
        sendJson(res, 200, Json{{"ok", true}});
    });
    // {"channel_id": ..., "alternative": {"stream_url", "channel_id", "source_id"} or absent}:
    // a start for that content is switched.
    server.post("/__control/streams/alternatives", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto channel = textMember(*body, "channel_id");
        if (!channel)
            return sendError(res, 400, "channel_id is required");
        const auto it = body->find("alternative");
        // Absent and null both become an SQL null. Anything else is stored as its JSON text
        // without a check of its shape, and a start hands it back unchanged.
        const DbValue alternative = it == body->end() || it->is_null() ? DbValue(nullptr) : DbValue(it->dump());
        server.db().run("INSERT INTO stream_alternatives (channel_id, alternative) VALUES (?, ?) "
                        "ON CONFLICT(channel_id) DO UPDATE SET alternative = excluded.alternative",
                        {*channel, alternative});
        sendJson(res, 200, Json{{"ok", true}});
    });
    // {"channel_id": ...}: every source of that content is in use.
    server.post("/__control/streams/busy", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        const auto channel = textMember(*body, "channel_id");
        if (!channel)
            return sendError(res, 400, "channel_id is required");
        // Marking a content twice is harmless, as the second insert is ignored. The mark stays
        // until the DELETE of /__control/streams clears it.
        server.db().run("INSERT OR IGNORE INTO stream_busy (channel_id) VALUES (?)", {*channel});
        sendJson(res, 200, Json{{"ok", true}});
    });
}

}  // namespace standin
