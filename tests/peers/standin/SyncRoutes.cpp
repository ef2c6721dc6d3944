// The synchronisation uploads and the guide file:
//   POST /api/profiles/{p}/sources/{s}/sync/xtream|m3u, POST /api/users/me/sources/{s}/sync/xtream|m3u
//   GET  /api/profiles/{p}/sources/{s}/epg/url, POST /api/profiles/{p}/sources/{s}/epg/upload
// An upload is read (gzip JSON for Xtream whatever its headers say, the raw playlist for M3U),
// and the reply streams server-sent events while the import runs: "progress" through its phases,
// then "result" with the counts (those left out among them, by why), or "error". The source's
// flags follow the import: content and live in progress from the upload until the catalogue is
// stored, then "last_synced_at" and the TMDB matching, which ends (nothing outside is reachable
// here) once the reply is over: the films and series then carry the TMDB data of TmdbFixture.h.
//
// A playlist's guide: the application asks for its address before it uploads the playlist, so
// the address comes from the playlist's header read then (its first line only); the header of
// the last upload stands in when the playlist does not answer. Of several addresses the first
// that answers is offered.
//
// Tests steer the event stream through /__control/sync and read back each source's last upload
// and guide file through /__control/sync/uploads/{s} and /__control/sync/guides/{s}.
#include "Catalogue.h"
#include "Crypto.h"
#include "Profiles.h"
#include "Routes.h"
#include "Sessions.h"
#include "Sources.h"
#include "SyncImport.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <thread>

namespace standin {

namespace {

// How the next event streams behave (POST /__control/sync).
struct Switches {
    // Every multi-byte character is cut between two chunks (the result carries some).
    bool splitUtf8 = false;
    // An "error" event instead of the result; with or without a "message".
    bool errorEvent = false;
    std::optional<std::string> errorMessage;
    // Events after the result: another progress and an event of another name.
    bool eventsAfterResult = false;
    // Blocks without data, and data without an event name.
    bool datalessBlocks = false;
    // A block whose data is not JSON, after the first event.
    bool badJson = false;
    // The connection is cut after the first two events.
    bool earlyClose = false;
    // Nothing is sent for this long after the first event.
    int silenceMs = 0;
    // The pause between two events (the flags stay set meanwhile).
    int eventDelayMs = 0;
    // How many streams these apply to; -1: all.
    int remaining = -1;
};

struct UploadRecord {
    std::string path;
    std::optional<std::string> contentEncoding;
    std::string contentType;
    std::string accept;
    std::size_t length = 0;
    std::string document;  // decompressed (Xtream) or the playlist
    std::vector<std::string> members;
};

struct GuideRecord {
    std::size_t length = 0;
    std::int64_t programmes = 0;
    std::string sha256;
    Json reply;
};

std::mutex g_mutex;
Switches g_switches;
std::map<std::string, UploadRecord> g_uploads;
std::map<std::string, GuideRecord> g_guides;

Switches takeSwitches()
{
    std::lock_guard lock(g_mutex);
    Switches taken = g_switches;
    if (g_switches.remaining > 0 && --g_switches.remaining == 0)
        g_switches = Switches{};
    return taken;
}

std::string block(const std::string& event, const Json& data)
{
    return "event: " + event + "\ndata: " + data.dump() + "\n\n";
}

Json progress(const char* phase, std::int64_t current = 0, std::int64_t total = 0)
{
    return Json{{"phase", phase}, {"current", current}, {"total", total}};
}

struct Counts {
    std::int64_t inserted = 0;
    std::int64_t updated = 0;
    std::int64_t deleted = 0;
    std::int64_t stored = 0;
    std::int64_t categories = 0;
};

std::string categoryIdFor(const std::string& sourceId, const std::string& type, const std::string& providerId)
{
    return "cat-" + sha256Hex(sourceId + "\n" + type + "\n" + providerId).substr(0, 24);
}

std::string itemIdFor(const std::string& sourceId, const std::string& type, const std::string& key)
{
    return type + "-" + sha256Hex(sourceId + "\n" + type + "\n" + key).substr(0, 24);
}

// The batch becomes the source's catalogue: titles replaced, categories kept by id (so hidden
// ones stay hidden), counts against what was there.
Counts storeBatch(Server& server, const std::string& sourceId, const ImportBatch& batch)
{
    Counts counts;
    struct Old {
        std::string signature;
        std::string createdAt;
    };
    std::map<std::string, Old> old;
    for (const auto& kind : catalogueKinds())
        for (const auto& row : server.db().query(std::string("SELECT id, name, stream_url, details, created_at FROM ") + kind.table +
                                                     " WHERE source_id = ?",
                                                 {sourceId}))
            old[row.text(0)] = {row.text(1) + "\n" + row.text(2) + "\n" + row.text(3), row.text(4)};

    server.db().exec("BEGIN");
    try {
        for (const auto& kind : catalogueKinds())
            server.db().run(std::string("DELETE FROM ") + kind.table + " WHERE source_id = ?", {sourceId});
        std::set<std::string> categoryIds;
        std::int64_t order = 0;
        const auto upsertCategory = [&](const std::string& type, const std::string& providerId, const std::string& name) {
            const std::string id = categoryIdFor(sourceId, type, providerId);
            if (!categoryIds.insert(id).second)
                return id;
            server.db().run("INSERT INTO categories (id, source_id, type, provider_id, name, display_order) VALUES (?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT(id) DO UPDATE SET name = excluded.name, display_order = excluded.display_order, "
                            "provider_id = excluded.provider_id",
                            {id, sourceId, type, providerId, name, order++});
            return id;
        };
        for (const auto& c : batch.categories)
            upsertCategory(c.type, c.providerId, c.name);
        std::map<std::string, std::int64_t> positions;
        std::set<std::string> seen;
        for (const auto& item : batch.items) {
            const CatalogueKind* kind = catalogueKind(item.type);
            std::optional<std::string> categoryId;
            if (item.categoryProviderId)
                categoryId = upsertCategory(item.type, *item.categoryProviderId, "Category " + *item.categoryProviderId);
            const std::string id = itemIdFor(sourceId, item.type, item.key);
            if (!seen.insert(id).second)
                continue;  // a title listed twice is stored once
            Json stored = item.item;
            stored["id"] = id;
            // A playlist series' episodes are entries of their own, kept by their address.
            if (auto seasons = stored.find("episodes"); seasons != stored.end() && seasons->is_object())
                for (auto& [season, list] : seasons->items())
                    for (auto& episode : list)
                        if (episode.is_object() && !episode.contains("id"))
                            episode["id"] = itemIdFor(sourceId, "episode", episode.value("stream_url", std::string()));
            const auto before = old.find(id);
            if (before != old.end())
                stored["created_at"] = before->second.createdAt;
            if (!storeItem(server, *kind, sourceId, categoryId, positions[categoryId.value_or("")]++, stored))
                continue;
            ++counts.stored;
            if (before == old.end()) {
                ++counts.inserted;
            } else {
                const auto row = server.db().queryOne(std::string("SELECT name, stream_url, details FROM ") + kind->table + " WHERE id = ?", {id});
                if (row && row->text(0) + "\n" + row->text(1) + "\n" + row->text(2) != before->second.signature)
                    ++counts.updated;
            }
        }
        for (const auto& [id, ignored] : old)
            if (!seen.count(id))
                ++counts.deleted;
        for (const auto& row : server.db().query("SELECT id FROM categories WHERE source_id = ?", {sourceId}))
            if (!categoryIds.count(row.text(0)))
                server.db().run("DELETE FROM categories WHERE id = ?", {row.text(0)});
        counts.categories = std::int64_t(categoryIds.size());
        server.db().exec("COMMIT");
    } catch (...) {
        server.db().exec("ROLLBACK");
        throw;
    }
    return counts;
}

std::int64_t leftOutCount(const LeftOut& leftOut)
{
    std::int64_t total = 0;
    for (const auto& [why, count] : leftOut)
        total += count;
    return total;
}

// The guide addresses a playlist's header named when it was last read.
void storeGuideUrls(Server& server, const std::string& sourceId, const std::vector<std::string>& urls)
{
    server.db().run("UPDATE sources SET playlist_guide_urls = ? WHERE id = ?", {Json(urls).dump(), sourceId});
}

std::vector<std::string> storedGuideUrls(const Row& row, std::size_t column)
{
    std::vector<std::string> urls;
    if (row.isNull(column))
        return urls;
    const Json list = Json::parse(row.text(column), nullptr, false);
    if (list.is_array())
        for (const auto& url : list)
            if (url.is_string())
                urls.push_back(url.get<std::string>());
    return urls;
}

// An http(s) address as the origin a client opens and the target it asks for.
std::optional<std::pair<std::string, std::string>> splitAddress(const std::string& url)
{
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::nullopt;
    const std::string name = lowered(url.substr(0, scheme));
    if (name != "http" && name != "https")
        return std::nullopt;
    const std::size_t target = url.find_first_of("/?#", scheme + 3);
    if (target == scheme + 3)
        return std::nullopt;
    std::string rest = target == std::string::npos ? "/" : url.substr(target);
    rest = rest.substr(0, rest.find('#'));
    if (rest.empty() || rest[0] != '/')
        rest = "/" + rest;
    return std::pair{url.substr(0, target), rest};
}

// A GET of the address, read only as far as `enough` wants; the final status (0: no answer).
int fetchStart(const std::string& url, std::string* body, const std::function<bool(const std::string&)>& enough)
{
    const auto parts = splitAddress(url);
    if (!parts)
        return 0;
    httplib::Client client(parts->first);
    if (!client.is_valid())
        return 0;
    client.set_connection_timeout(3);
    client.set_read_timeout(5);
    client.set_follow_location(true);
    int status = 0;
    client.Get(parts->second, httplib::Headers{{"User-Agent", "velto-standin-backend"}},
               [&](const httplib::Response& response) {
                   status = response.status;
                   return body && response.status == 200;
               },
               [&](const char* data, std::size_t length) {
                   body->append(data, length);
                   return !enough(*body);
               });
    return status;
}

// Whether a playlist's beginning holds its first line whole.
bool holdsFirstLine(const std::string& head)
{
    const std::size_t text = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    return head.size() >= 64 * 1024 || (text != std::string::npos && head.find_first_of("\r\n", text) != std::string::npos);
}

// The guide addresses of the playlist's header as it is now; none when it cannot be read.
std::optional<std::vector<std::string>> readGuideUrls(const std::string& playlistUrl)
{
    std::string head;
    if (fetchStart(playlistUrl, &head, holdsFirstLine) != 200)
        return std::nullopt;
    return playlistGuideUrls(head);
}

// The first address that answers; the first of all when none does (its failure is then the
// application's to meet).
std::string answeringAddress(const std::vector<std::string>& urls)
{
    if (urls.size() > 1)
        for (const auto& url : urls)
            if (fetchStart(url, nullptr, {}) == 200)
                return url;
    return urls.front();
}

void setFlags(Server& server, const std::string& sourceId, std::optional<bool> content, std::optional<bool> live,
              std::optional<bool> tmdb)
{
    if (content)
        server.db().run("UPDATE sources SET content_sync_in_progress = ? WHERE id = ?", {std::int64_t(*content), sourceId});
    if (live)
        server.db().run("UPDATE sources SET live_sync_in_progress = ? WHERE id = ?", {std::int64_t(*live), sourceId});
    if (tmdb)
        server.db().run("UPDATE sources SET tmdb_sync_in_progress = ? WHERE id = ?", {std::int64_t(*tmdb), sourceId});
}

// One import as it streams: the reply's events are made one at a time by the connection.
struct SyncJob {
    Server* server = nullptr;
    std::string sourceId;
    bool playlist = false;
    std::optional<ImportBatch> batch;
    std::string failure;
    Switches switches;
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::vector<std::string> blocks;
    std::size_t next = 0;
    bool stored = false;
    Counts counts;
    bool finished = false;

    // The events after the first; made once the first has gone out.
    void plan()
    {
        const auto entries = batch ? batch->entries : 0;
        std::int64_t live = 0;
        if (batch)
            for (const auto& item : batch->items)
                live += item.type == "live";
        if (switches.datalessBlocks) {
            blocks.push_back("event: progress\n\n");
            blocks.push_back("data: " + progress("ignored").dump() + "\n\n");
        }
        if (switches.badJson)
            blocks.push_back("event: progress\ndata: {\"phase\": \"parsing\",\n\n");
        blocks.push_back(block("progress", progress("parsing", entries, entries)));
        if (!batch || switches.errorEvent) {
            Json data = Json::object();
            if (!batch)
                data["message"] = "Exception: Import failed: " + failure;
            else if (switches.errorMessage)
                data["message"] = *switches.errorMessage;
            blocks.push_back(block("error", data));
            return;
        }
        blocks.push_back(block("progress", progress("storing", 0, entries)));
        blocks.push_back("");  // the catalogue is stored here
        blocks.push_back(block("progress", progress("storing_live", live, live)));
        blocks.push_back(block("progress", progress("categories")));
        blocks.push_back(block("progress", progress("cleanup")));
        blocks.push_back("result");  // made once the counts are known
        if (switches.eventsAfterResult) {
            blocks.push_back(block("progress", progress("matching", 0, entries)));
            blocks.push_back(block("heartbeat", Json::object()));
        }
    }

    std::string resultBlock() const
    {
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        Json data{{"source_id", sourceId},
                  {"entries_parsed", batch->entries},
                  {"entries_stored", counts.stored},
                  {"inserted", counts.inserted},
                  {"updated", counts.updated},
                  {"deleted", counts.deleted},
                  {"tmdb_matched", 0},
                  {"categories_count", counts.categories},
                  {"live_sync_pending", false},
                  {"duration", std::to_string(int(seconds * 1000)) + " ms"},
                  {"entries_left_out", leftOutCount(batch->leftOut)},
                  {"left_out", batch->leftOut}};
        if (switches.splitUtf8)
            data["note"] = "Synchronisation terminée — catégories à jour";
        return block("result", data);
    }

    // The catalogue of the batch, then the flags: the import is over, the matching begins.
    void store()
    {
        std::lock_guard lock(server->stateLock());
        counts = storeBatch(*server, sourceId, *batch);
        if (playlist)
            storeGuideUrls(*server, sourceId, batch->guideUrls);
        setFlags(*server, sourceId, false, false, true);
        server->db().run("UPDATE sources SET last_synced_at = ? WHERE id = ?", {server->nowIso(), sourceId});
        stored = true;
    }

    // When the reply is over: the matching ends (the films and series get their TMDB data), or
    // a failed import leaves the source as it was, its flags cleared.
    void end()
    {
        std::lock_guard lock(server->stateLock());
        if (stored) {
            matchTitles(*server, sourceId);
            setFlags(*server, sourceId, std::nullopt, std::nullopt, false);
            server->db().run("UPDATE sources SET tmdb_initial_match_done = 1 WHERE id = ?", {sourceId});
        } else {
            setFlags(*server, sourceId, false, false, std::nullopt);
        }
    }
};

// A block written in pieces that cut every multi-byte character in two.
bool writeSplit(httplib::DataSink& sink, const std::string& text)
{
    std::size_t from = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0xC0) {  // the lead byte of a multi-byte character: cut after it
            if (!sink.write(text.data() + from, i + 1 - from))
                return false;
            from = i + 1;
        }
    }
    return sink.write(text.data() + from, text.size() - from);
}

bool pause(httplib::DataSink& sink, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < until) {
        if (!sink.is_writable())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 20)));
    }
    return true;
}

void streamJob(httplib::Response& res, std::shared_ptr<SyncJob> job)
{
    res.status = 200;
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [job](std::size_t, httplib::DataSink& sink) {
            const auto send = [&](const std::string& text) { return job->switches.splitUtf8 ? writeSplit(sink, text) : sink.write(text.data(), text.size()); };
            if (job->next == 0) {
                job->plan();
                job->next = 1;
                if (!send(block("progress", progress("connecting"))))
                    return false;
                if (job->switches.silenceMs > 0 && !pause(sink, job->switches.silenceMs))
                    return false;
                return true;
            }
            if (job->switches.earlyClose && job->next >= 2)
                return false;  // cut without the end of the chunked body
            if (job->next - 1 >= job->blocks.size()) {
                job->finished = true;
                sink.done();
                return true;
            }
            if (job->switches.eventDelayMs > 0 && !pause(sink, job->switches.eventDelayMs))
                return false;
            std::string text = job->blocks[job->next - 1];
            ++job->next;
            if (text.empty()) {
                job->store();
                return true;
            }
            if (text == "result") {
                if (!job->stored)
                    job->store();
                text = job->resultBlock();
            }
            return send(text);
        },
        [job](bool) { job->end(); });
}

std::optional<std::string> header(const httplib::Request& req, const char* name)
{
    if (!req.has_header(name))
        return std::nullopt;
    return req.get_header_value(name);
}

// Reads the upload, records it, sets the flags and streams the import.
void startImport(Server& server, const httplib::Request& req, httplib::Response& res, const std::string& sourceId, const std::string& kind)
{
    const auto row = server.db().queryOne("SELECT source_type, xtream_host, xtream_username, xtream_password FROM sources WHERE id = ?", {sourceId});
    UploadRecord record;
    record.path = req.path;
    record.contentEncoding = header(req, "Content-Encoding");
    record.contentType = req.get_header_value("Content-Type");
    record.accept = req.get_header_value("Accept");
    record.length = req.body.size();

    auto job = std::make_shared<SyncJob>();
    job->server = &server;
    job->sourceId = sourceId;
    job->switches = takeSwitches();
    try {
        if (kind == "xtream") {
            // gzip whatever the headers say: the profile upload carries no Content-Encoding; the
            // server itself inflates a body that says "Content-Encoding: gzip".
            const bool inflated = record.contentEncoding && *record.contentEncoding == "gzip" && !isGzip(req.body);
            const auto document = inflated ? std::optional<std::string>(req.body) : gunzip(req.body);
            if (!document)
                throw ImportError("the upload is not gzip data");
            record.document = *document;
            if (row->isNull(1))
                throw ImportError("the source has no Xtream account");
            job->batch = parseXtreamUpload(*document, XtreamAccount{row->text(1), row->text(2), row->text(3)});
            record.members = job->batch->members;
        } else {
            record.document = req.body;
            job->playlist = true;
            job->batch = parseM3u(req.body);
        }
    } catch (const ImportError& e) {
        job->failure = e.what();
        job->batch.reset();
    }
    {
        std::lock_guard lock(g_mutex);
        g_uploads[sourceId] = std::move(record);
    }
    setFlags(server, sourceId, true, true, std::nullopt);
    streamJob(res, job);
}

bool ownedBy(Server& server, const std::string& userId, const std::string& sourceId)
{
    return server.db().queryOne("SELECT 1 FROM sources WHERE id = ? AND user_id = ?", {sourceId, userId}).has_value();
}

}  // namespace

void addSyncRoutes(Server& server)
{
    server.post(R"(/api/profiles/([^/]+)/sources/([^/]+)/sync/(xtream|m3u))", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string source = req.matches[2];
        if (!requireLinkedSource(server, req, res, profile, source))
            return;
        startImport(server, req, res, source, req.matches[3]);
    });

    server.post(R"(/api/users/me/sources/([^/]+)/sync/(xtream|m3u))", [&server](const httplib::Request& req, httplib::Response& res) {
        const auto user = requireUser(server, req, res);
        if (!user)
            return;
        const std::string source = req.matches[1];
        if (!ownedBy(server, *user, source))
            return sendError(res, 404, "Source not found");
        startImport(server, req, res, source, req.matches[2]);
    });

    // The guide address: the one stored (by a test), else a playlist's (its header), else the
    // Xtream account's own guide, else null. The playlist and its guides are asked outside the
    // state lock.
    server.http().Get(R"(/api/profiles/([^/]+)/sources/([^/]+)/epg/url)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string source = req.matches[2];
        std::string playlistUrl;
        std::vector<std::string> stored;
        {
            std::lock_guard lock(server.stateLock());
            if (!requireLinkedSource(server, req, res, profile, source))
                return;
            const auto row = server.db().queryOne(
                "SELECT epg_url, xtream_host, xtream_username, xtream_password, source_type, url, playlist_guide_urls FROM sources WHERE id = ?",
                {source});
            if (!row->isNull(0))
                return sendJson(res, 200, Json{{"epg_url", row->text(0)}});
            if (row->text(4) != "m3u") {
                Json url = nullptr;
                if (!row->isNull(1)) {
                    std::string host = row->text(1);
                    while (!host.empty() && host.back() == '/')
                        host.pop_back();
                    url = host + "/xmltv.php?username=" + encodeUriComponent(row->text(2)) + "&password=" + encodeUriComponent(row->text(3));
                }
                return sendJson(res, 200, Json{{"epg_url", url}});
            }
            playlistUrl = row->text(5);
            stored = storedGuideUrls(*row, 6);
        }
        const auto current = readGuideUrls(playlistUrl);
        if (current) {
            std::lock_guard lock(server.stateLock());
            storeGuideUrls(server, source, *current);
        }
        const std::vector<std::string>& urls = current ? *current : stored;
        sendJson(res, 200, Json{{"epg_url", urls.empty() ? Json(nullptr) : Json(answeringAddress(urls))}});
    });

    server.post(R"(/api/profiles/([^/]+)/sources/([^/]+)/epg/upload)", [&server](const httplib::Request& req, httplib::Response& res) {
        const std::string profile = req.matches[1];
        const std::string source = req.matches[2];
        if (!requireLinkedSource(server, req, res, profile, source))
            return;
        const std::string xml = isGzip(req.body) ? gunzip(req.body).value_or("") : req.body;
        const GuideRead guide = parseXmltv(xml);
        Json reply{{"ok", true},
                   {"programmes", guide.programmes.size()},
                   {"programmes_read", guide.read},
                   {"programmes_left_out", leftOutCount(guide.leftOut)},
                   {"left_out", guide.leftOut}};
        if (guide.error)
            reply["error"] = "The guide file is not well-formed XML (" + *guide.error + ")";
        {
            std::lock_guard lock(g_mutex);
            g_guides[source] = GuideRecord{req.body.size(), std::int64_t(guide.programmes.size()), sha256Hex(req.body), reply};
        }
        // A file that gives nothing leaves the guide as it was.
        if (guide.error && guide.programmes.empty()) {
            reply["ok"] = false;
            return sendJson(res, 422, reply);
        }
        server.db().exec("BEGIN");
        try {
            server.db().run("DELETE FROM programmes WHERE source_id = ?", {source});
            for (const auto& p : guide.programmes)
                storeProgramme(server, source, p);
            server.db().exec("COMMIT");
        } catch (...) {
            server.db().exec("ROLLBACK");
            throw;
        }
        sendJson(res, 200, reply);
    });

    // --- control ---

    // {"split_utf8", "error_event", "error_message", "events_after_result", "dataless_blocks",
    //  "bad_json", "early_close", "silence_ms", "event_delay_ms", "times"}
    server.post("/__control/sync", [](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectBody(req, res);
        if (!body)
            return;
        Switches s;
        s.splitUtf8 = body->value("split_utf8", false);
        s.errorEvent = body->value("error_event", false);
        if (body->contains("error_message") && (*body)["error_message"].is_string())
            s.errorMessage = (*body)["error_message"].get<std::string>();
        s.eventsAfterResult = body->value("events_after_result", false);
        s.datalessBlocks = body->value("dataless_blocks", false);
        s.badJson = body->value("bad_json", false);
        s.earlyClose = body->value("early_close", false);
        s.silenceMs = body->value("silence_ms", 0);
        s.eventDelayMs = body->value("event_delay_ms", 0);
        s.remaining = body->value("times", -1);
        std::lock_guard lock(g_mutex);
        g_switches = s;
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.del("/__control/sync", [](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(g_mutex);
        g_switches = Switches{};
        g_uploads.clear();
        g_guides.clear();
        sendJson(res, 200, Json{{"ok", true}});
    });

    server.get(R"(/__control/sync/uploads/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(g_mutex);
        const auto it = g_uploads.find(req.matches[1]);
        if (it == g_uploads.end())
            return sendError(res, 404, "No upload for this source");
        const UploadRecord& r = it->second;
        sendJson(res, 200,
                 Json{{"path", r.path},
                      {"content_encoding", r.contentEncoding ? Json(*r.contentEncoding) : Json(nullptr)},
                      {"content_type", r.contentType},
                      {"accept", r.accept},
                      {"length", r.length},
                      {"members", r.members},
                      {"document_base64url", base64UrlEncode(r.document)}});
    });

    server.get(R"(/__control/sync/guides/([^/]+))", [](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(g_mutex);
        const auto it = g_guides.find(req.matches[1]);
        if (it == g_guides.end())
            return sendError(res, 404, "No guide for this source");
        sendJson(res, 200,
                 Json{{"length", it->second.length}, {"programmes", it->second.programmes}, {"sha256", it->second.sha256}, {"reply", it->second.reply}});
    });
}

}  // namespace standin
