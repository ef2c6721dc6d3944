/*
 * Answers as an Xtream provider over HTTP and lets tests change its behaviour through paths under
 * "/__control/". Any other request goes through dispatch(), which logs it, takes the first
 * matching rule, and then either lets the rule replace the answer or passes its effects on to
 * serve(). From there the catalogue supplies lists, playlist and guide, while media() redirects,
 * loops the clip or sends generated packets. Rules, account, catch-up forms and log are shared
 * between request threads under one mutex, which helpers such as signedIn() lock themselves, so
 * callers must not hold it. bind() has to come before run().
 */
#include "ProviderServer.h"

#include <ctime>
#include <iostream>
#include <sstream>
#include <thread>

namespace velto::standin {

namespace {

using Kind = Catalogue::Kind;

constexpr std::size_t kTsPacket = 188;
// 2 MiB. The generated body holds the whole packets that fit: 11,155 of them, 2,097,140 bytes.
constexpr std::size_t kVodMediaBytes = 2 << 20;
constexpr std::size_t kLiveMediaBytes = 1 << 20;
// Far less than the length promised, so the client sees a body cut short.
constexpr std::size_t kDropAfterBytes = 512;

std::int64_t nowSeconds()
{
    return std::int64_t(std::time(nullptr));
}

// Null packets of an MPEG transport stream: every packet starts with the sync byte 0x47.
std::shared_ptr<const std::string> transportStream(std::size_t bytes)
{
    std::string packet(kTsPacket, char(0xFF));
    packet[0] = char(0x47);
    // Together with the next byte this gives PID 0x1FFF; the 0x10 after them means payload only,
    // with counter 0.
    packet[1] = char(0x1F);
    packet[2] = char(0xFF);
    packet[3] = char(0x10);
    auto out = std::make_shared<std::string>();
    out->reserve(bytes);
    // Stops before a packet that would not fit, so the body ends on a packet boundary.
    while (out->size() + kTsPacket <= bytes)
        *out += packet;
    return out;
}

const std::shared_ptr<const std::string>& vodMedia()
{
    // Built on first use, once even when several threads ask together, and then shared by all
    // responses.
    static const auto media = transportStream(kVodMediaBytes);
    return media;
}

const std::shared_ptr<const std::string>& liveMedia()
{
    static const auto media = transportStream(kLiveMediaBytes);
    return media;
}

std::string contentTypeFor(const std::string& extension)
{
    if (extension == "ts")
        return "video/mp2t";
    if (extension == "mkv")
        return "video/x-matroska";
    if (extension == "mp4")
        return "video/mp4";
    if (extension == "avi")
        return "video/x-msvideo";
    if (extension == "m3u8")
        return "application/vnd.apple.mpegurl";
    return "application/octet-stream";
}

std::vector<std::string> pathSegments(const std::string& target)
{
    const std::string path = target.substr(0, target.find('?'));
    std::vector<std::string> out;
    // Starts behind the leading slash. A path that ends in a slash yields an empty last segment.
    std::size_t start = 1;
    while (start <= path.size()) {
        const std::size_t end = path.find('/', start);
        // Decoding comes after the split, so an encoded slash stays inside its segment:
        // "/live/a%2Fb/c/7.ts" gives "live", "a/b", "c" and "7.ts".
        out.push_back(decodeUriComponent(path.substr(start, end == std::string::npos ? std::string::npos : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

std::optional<int> toInt(const std::string& text)
{
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // The whole text must be the number: "12a" stops after two characters and gives none.
        // Empty text and values outside int throw and give none as well.
        if (used != text.size())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string fromHex(const std::string& hex)
{
    std::string out;
    // Takes two digits per byte and ignores an odd one at the end: "48690" gives "Hi".
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

void sendJson(httplib::Response& res, const Json& value, int status = 200)
{
    res.status = status;
    res.set_content(canonicalJson(value), "application/json");
}

void sendShared(httplib::Response& res, std::shared_ptr<const std::string> body, const std::string& type)
{
    const std::size_t size = body->size();
    // The captured pointer keeps the body alive until the response has been sent, which happens
    // after the handler returns. The stated size is what lets the server library apply a range.
    res.set_content_provider(size, type, [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // A range past the end is not clipped by the server library: never read beyond the body.
        if (offset >= body->size())
            return false;
        return sink.write(body->data() + offset, std::min(length, body->size() - offset));
    });
}

// Streams the body without a length, so "Range" cannot apply; endless until the client goes.
void sendStreamed(httplib::Response& res, std::shared_ptr<const std::string> body, const std::string& type, bool endless)
{
    // Set here so that dispatch() does not choose 206 for a request that carries a range.
    res.status = 200;
    res.set_chunked_content_provider(type, [body, endless](std::size_t offset, httplib::DataSink& sink) {
        const std::size_t chunk = kTsPacket * 64;
        // Also keeps the remainder below from dividing by zero.
        if (body->empty()) {
            sink.done();
            return true;
        }
        // The offset counts all bytes sent so far. With a body of 1,048,476 bytes, offset
        // 1,050,000 continues at byte 1,524.
        const std::size_t at = endless ? offset % body->size() : offset;
        if (!endless && at >= body->size()) {
            sink.done();
            return true;
        }
        // A chunk ends at the body's end at the latest, so an endless stream restarts with the
        // first byte of a packet.
        const std::size_t length = std::min(chunk, body->size() - at);
        if (!sink.write(body->data() + at, length))
            return false;
        if (endless)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return true;
    });
}

std::string queryOf(const std::string& target)
{
    const auto q = target.find('?');
    return q == std::string::npos ? std::string() : target.substr(q + 1);
}

}  // namespace

std::string redactTarget(const std::string& target)
{
    const auto q = target.find('?');
    std::string path = target.substr(0, q);
    std::string query = q == std::string::npos ? std::string() : target.substr(q + 1);
    // Path forms that carry the credentials as the two segments after their kind.
    for (const char* kind : {"/live/", "/movie/", "/series/", "/timeshift/"}) {
        if (path.rfind(kind, 0) != 0)
            continue;
        std::size_t at = std::string(kind).size();
        for (int i = 0; i < 2; ++i) {
            const std::size_t end = path.find('/', at);
            if (end == std::string::npos)
                break;
            path.replace(at, end - at, "***");
            // Skips the three stars and the slash behind them to reach the next segment.
            at += 4;
        }
        break;
    }
    std::string out;
    std::stringstream items(query);
    std::string item;
    while (std::getline(items, item, '&')) {
        const std::string name = item.substr(0, item.find('='));
        if (!out.empty())
            out += '&';
        out += name == "username" || name == "password" ? name + "=***" : item;
    }
    return out.empty() ? path : path + "?" + out;
}

// Describes a catch-up request for the log, with start and duration as the client wrote them, so
// that tests can compare both address forms in the same way. None for any other request.
std::optional<Json> replayRequest(const httplib::Request& req)
{
    const std::string path = req.target.substr(0, req.target.find('?'));
    Json replay = Json::object();
    if (path == "/streaming/timeshift.php") {
        replay["form"] = "streaming_php";
        replay["start"] = req.get_param_value("start");
        replay["duration"] = req.get_param_value("duration");
        return replay;
    }
    // /timeshift/<user>/<password>/<minutes>/<start>/<id>.ts
    const auto segments = pathSegments(req.target);
    if (segments.size() == 6 && segments[0] == "timeshift") {
        replay["form"] = "xtream_path";
        // In the path form the minutes come before the start, so segment 4 is the start and
        // segment 3 the duration.
        replay["start"] = segments[4];
        replay["duration"] = segments[3];
        return replay;
    }
    return std::nullopt;
}

// The catalogue reads m_options because the parameter has already been moved from; this requires
// m_options to be declared before m_catalogue.
ProviderServer::ProviderServer(ServerOptions options) : m_options(std::move(options)), m_catalogue(m_options.catalogue)
{
    if (!m_options.liveClip.empty())
        m_clip = TransportClip::load(m_options.liveClip);
    // Fills in the account and the catch-up forms, which the handlers need from the first request
    // on.
    reset();
    routes();
}

ProviderServer::~ProviderServer()
{
    stop();
}

// Puts back the state that control calls can change. Rule ids go on counting, the prepared lists
// stay since the catalogue is fixed, and live connections already open are left alone.
void ProviderServer::reset()
{
    std::lock_guard lock(m_mutex);
    m_rules.clear();
    m_account = Account{m_options.username, m_options.password, Json::object()};
    m_catchupForms = {"xtream_path", "streaming_php"};
    m_log = Json::array();
    m_live->setFailure(std::nullopt);
}

int ProviderServer::bind()
{
    // Port 0 lets the system choose a free port, and the result tells the caller which. A fixed
    // port that cannot be bound gives -1.
    if (m_options.port == 0)
        m_port = m_server.bind_to_any_port(m_options.host);
    else
        m_port = m_server.bind_to_port(m_options.host, m_options.port) ? m_options.port : -1;
    return m_port;
}

void ProviderServer::run()
{
    // Blocks until stop() is called from another thread.
    m_server.listen_after_bind();
}

void ProviderServer::stop()
{
    // The flag goes first: clip streams run without an end and leave their loop only when they see
    // it, and the server can finish only once their threads are free.
    m_stopping->store(true);
    if (m_server.is_running())
        m_server.stop();
}

void ProviderServer::routes()
{
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        // Control calls bypass dispatch(), so they do not appear in the log and no rule, not even
        // "*", can catch them.
        if (req.path.rfind("/__control/", 0) == 0)
            control(req, res);
        else
            dispatch(req, res);
    };
    m_server.Get(".*", handler);
    m_server.Post(".*", handler);
    m_server.Delete(".*", handler);
    m_server.set_keep_alive_max_count(1000);
}

std::string ProviderServer::serverUrl(const httplib::Request& req) const
{
    const std::string host = req.get_header_value("Host");
    // Uses the address by which the client reached the server, so that the links in a playlist
    // work for that client too.
    return "http://" + (host.empty() ? m_options.host : host);
}

std::optional<ProviderServer::Rule> ProviderServer::takeRule(const std::string& path, const httplib::Request& req)
{
    const bool hasAction = req.has_param("action");
    const std::string action = req.get_param_value("action");
    std::lock_guard lock(m_mutex);
    // Rules are tried in the order they were added, and the first match wins.
    for (auto it = m_rules.begin(); it != m_rules.end(); ++it) {
        const bool pathMatches = it->path == "*" || (it->prefix ? path.rfind(it->path, 0) == 0 : path == it->path);
        if (!pathMatches)
            continue;
        // A rule without an action fits any request, one with an empty action only requests that
        // have no "action" parameter, and any other must equal the parameter.
        if (it->action && (it->action->empty() ? hasAction : action != *it->action))
            continue;
        // Copied before the erase below, which would destroy it.
        Rule rule = *it;
        // A rule with "times" 2 answers two requests and is then removed. Counts of zero or less
        // never run out.
        if (it->remaining > 0 && --it->remaining == 0)
            m_rules.erase(it);
        return rule;
    }
    return std::nullopt;
}

void ProviderServer::dispatch(const httplib::Request& req, httplib::Response& res)
{
    // The path is taken from the raw target, so rules and log see it still percent-encoded.
    const std::string path = req.target.substr(0, req.target.find('?'));
    const auto started = std::chrono::steady_clock::now();
    // The request is logged before any delay or answer, so a test can see it arrive while it is
    // still being held.
    long long seq = 0;
    {
        Json entry = Json::object();
        entry["method"] = req.method;
        entry["path"] = path;
        entry["query"] = queryOf(req.target);
        Json headers = Json::object();
        for (const auto& [name, value] : req.headers) {
            // Lower-case names let tests look a header up whatever case the client used. Of a
            // repeated header, the last value stays.
            std::string lower = name;
            for (char& c : lower)
                c = char(std::tolower((unsigned char)c));
            headers[lower] = value;
        }
        entry["headers"] = std::move(headers);
        entry["time_ms"] = std::chrono::duration_cast<std::chrono::milliseconds>(started - m_started).count();
        if (auto replay = replayRequest(req))
            entry["replay"] = std::move(*replay);
        std::lock_guard lock(m_mutex);
        // Number and insertion share one lock, so an entry's number is also its index in the log.
        seq = (long long)m_log.size();
        entry["seq"] = seq;
        m_log.push_back(std::move(entry));
    }

    const auto rule = takeRule(path, req);
    Effects effects;
    if (rule) {
        // Sleeps without the lock, so other requests and control calls go on meanwhile.
        if (rule->delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(rule->delayMs));
        // These two change only how generated media is sent, so they are handed down and not dealt
        // with here.
        effects.ignoreRange = rule->ignoreRange;
        effects.endless = rule->endless;
    }
    // A drop takes precedence over a rule's status or body; a rule with neither falls through to
    // the normal answer.
    if (rule && rule->drop) {
        // Promise a body, send a little of it, then close the connection.
        res.status = rule->status.value_or(200);
        res.set_content_provider(kVodMediaBytes, "application/octet-stream", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            if (offset > 0)
                return false;
            const std::string some(kDropAfterBytes, 'x');
            sink.write(some.data(), some.size());
            // Returning false although the promised length has not been reached makes the library
            // close the connection.
            return false;
        });
    } else if (rule && (rule->status || rule->body)) {
        // Streamed, so no range applies to the rule's body. The server always names a content
        // type: "no content type" goes out as an empty one.
        const std::string type = rule->hasContentType ? rule->contentType.value_or(std::string()) : std::string("text/plain");
        sendStreamed(res, std::make_shared<const std::string>(rule->body.value_or(std::string())), type, false);
        // Must follow sendStreamed(), which sets 200 itself. A rule with only a status gets an
        // empty body.
        res.status = rule->status.value_or(200);
    } else {
        serve(req, res, effects);
    }

    // Left unset, the server picks 206 for a range it applies and 200 otherwise.
    if (res.status == -1)
        res.status = req.ranges.empty() || effects.ignoreRange || effects.endless ? 200 : 206;
    // Covers the rule's delay and the preparation of the answer. Bodies from content providers are
    // sent after the handler returns and are not included.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    {
        std::lock_guard lock(m_mutex);
        // The log may have been cleared since the entry was added, so its index is checked again
        // before the status is written.
        if (seq < (long long)m_log.size() && m_log[std::size_t(seq)]["seq"] == seq)
            m_log[std::size_t(seq)]["status"] = res.status;
    }
    if (!m_options.quiet)
        std::cerr << "[provider] " << req.method << ' ' << redactTarget(req.target) << ' ' << res.status << ' ' << elapsed
                  << "ms" << (rule ? " (rule)" : "") << std::endl;
}

bool ProviderServer::signedIn(const std::string& username, const std::string& password) const
{
    // The account can be replaced by a control call at any time, so name and password are compared
    // under one lock.
    std::lock_guard lock(m_mutex);
    return username == m_account.username && password == m_account.password;
}

Json ProviderServer::loginReply(const httplib::Request& req) const
{
    const std::int64_t now = nowSeconds();
    Json user = Json::object();
    Json overrides;
    {
        // Takes a consistent copy of the account; the rest of the reply is built without the lock.
        std::lock_guard lock(m_mutex);
        user["username"] = m_account.username;
        user["password"] = m_account.password;
        overrides = m_account.userInfo;
    }
    user["message"] = "Bienvenue sur le serveur de test";
    user["auth"] = 1;
    user["status"] = "Active";
    // Written as text, like the other numbers in this object: 180 days, or 15,552,000 seconds,
    // from now.
    user["exp_date"] = std::to_string(now + 180 * 86'400);
    user["is_trial"] = "0";
    user["active_cons"] = "0";
    user["created_at"] = std::to_string(now - 400 * 86'400);
    user["max_connections"] = "2";
    user["allowed_output_formats"] = Json::array({"m3u8", "ts", "rtmp"});
    // Applied last, so a test's "user_info" can replace any field above or add new ones.
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        user[it.key()] = it.value();

    const std::string host = req.get_header_value("Host");
    const auto colon = host.rfind(':');
    char time[32];
    const std::time_t t = std::time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(time, sizeof time, "%Y-%m-%d %H:%M:%S", &tm);
    Json server = Json::object();
    // "localhost:8080" is split into the url "localhost" and the port "8080"; without a colon the
    // port is "80".
    server["url"] = colon == std::string::npos ? host : host.substr(0, colon);
    server["port"] = colon == std::string::npos ? "80" : host.substr(colon + 1);
    server["https_port"] = "";
    server["server_protocol"] = "http";
    server["rtmp_port"] = "";
    server["timezone"] = "Europe/Paris";
    server["timestamp_now"] = now;
    server["time_now"] = time;
    server["process"] = true;

    Json reply = Json::object();
    reply["user_info"] = std::move(user);
    reply["server_info"] = std::move(server);
    return reply;
}

// Chooses the answer by path. Successful branches leave the status unset, except where a streamed
// body or a redirect sets it, and dispatch() fills it in.
void ProviderServer::serve(const httplib::Request& req, httplib::Response& res, const Effects& effects)
{
    const std::string path = req.target.substr(0, req.target.find('?'));
    const auto credentials = [&] { return signedIn(req.get_param_value("username"), req.get_param_value("password")); };
    if (path == "/player_api.php") {
        playerApi(req, res);
        return;
    }
    if (path == "/get.php") {
        // Playlist and guide refuse wrong credentials with 401, unlike playerApi(), which answers
        // with "auth" 0 in a normal reply.
        if (!credentials()) {
            res.status = 401;
            return;
        }
        res.set_content(m_catalogue.m3uPlaylist(serverUrl(req), req.get_param_value("username"), req.get_param_value("password"),
                                                req.get_param_value("output")),
                        "audio/x-mpegurl");
        return;
    }
    if (path == "/xmltv.php") {
        if (!credentials()) {
            res.status = 401;
            return;
        }
        res.set_content(m_catalogue.xmltv(nowSeconds()), "application/xml");
        return;
    }
    if (path == "/streaming/timeshift.php") {
        // The inner block releases the lock before credentials() is called, because signedIn()
        // locks the same mutex.
        bool answered = false;
        {
            std::lock_guard lock(m_mutex);
            answered = std::find(m_catchupForms.begin(), m_catchupForms.end(), "streaming_php") != m_catchupForms.end();
        }
        const auto stream = toInt(req.get_param_value("stream"));
        const auto index = stream ? m_catalogue.indexOf(Kind::Live, *stream) : std::nullopt;
        // Credentials are checked first, so a wrong login gets 401 whether or not the channel
        // exists.
        if (!credentials()) {
            res.status = 401;
        } else if (!answered || !index || !m_catalogue.hasArchive(*index)) {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html; charset=utf-8");
        } else {
            // A duration that is not a number becomes none, which media() treats as one minute.
            const auto minutes = toInt(req.get_param_value("duration"));
            media(req, res, effects, "timeshift", std::to_string(*stream), "ts", minutes);
        }
        return;
    }

    // /<kind>/<user>/<password>/.../<id>.<ext>
    const auto segments = pathSegments(req.target);
    // Four segments are the least that hold kind, user, password and file; the checks below then
    // demand the exact number for each kind.
    if (segments.size() >= 4 && (segments[0] == "live" || segments[0] == "movie" || segments[0] == "series" || segments[0] == "timeshift")) {
        const std::string& kind = segments[0];
        if (!signedIn(segments[1], segments[2])) {
            res.status = 401;
            return;
        }
        const std::string& file = segments.back();
        const auto dot = file.rfind('.');
        // "12.ts" gives the id "12" and the extension "ts". Without a dot the whole name is the id
        // and the extension is empty.
        const std::string id = file.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : file.substr(dot + 1);
        bool known = false;
        if (kind == "live") {
            const auto n = toInt(id);
            known = segments.size() == 4 && n && m_catalogue.indexOf(Kind::Live, *n);
        } else if (kind == "movie") {
            const auto n = toInt(id);
            known = segments.size() == 4 && n && m_catalogue.indexOf(Kind::Movie, *n);
        } else if (kind == "series") {
            // Episode ids are looked up as text, so they are not converted to a number first.
            known = segments.size() == 4 && m_catalogue.episode(id).has_value();
        } else {
            // /timeshift/<user>/<password>/<minutes>/<start>/<id>.ts
            bool answered = false;
            {
                std::lock_guard lock(m_mutex);
                answered = std::find(m_catchupForms.begin(), m_catchupForms.end(), "xtream_path") != m_catchupForms.end();
            }
            const auto n = toInt(id);
            const auto index = n ? m_catalogue.indexOf(Kind::Live, *n) : std::nullopt;
            // The minutes must be a number and the channel must have an archive; the start is
            // accepted as given.
            known = answered && segments.size() == 6 && toInt(segments[3]) && index && m_catalogue.hasArchive(*index);
        }
        if (!known) {
            res.status = 404;
            res.set_content("<html><body>Not Found</body></html>", "text/html; charset=utf-8");
            return;
        }
        media(req, res, effects, kind, id, ext, kind == "timeshift" ? toInt(segments[3]) : std::nullopt);
        return;
    }
    res.status = 404;
    res.set_content("Not Found", "text/plain");
}

// Tries the sources in order: a redirect when a media base is set, the loaded clip for live ".ts"
// streams and replays, a playlist for "m3u8", and generated packets for the rest.
void ProviderServer::media(const httplib::Request& req, httplib::Response& res, const Effects& effects, const std::string& kind,
                           const std::string& id, const std::string& extension, std::optional<int> replayMinutes)
{
    const std::string target = m_catalogue.mediaUrl(kind, id, extension);
    if (!target.empty()) {
        res.set_redirect(target, 302);
        return;
    }
    if (m_clip && kind == "live" && extension == "ts") {
        // Read once when the request arrives, so a failure set later does not touch streams
        // already running.
        if (const auto status = m_live->failure()) {
            res.status = *status;
            res.set_content("<html><body>Stream unavailable</body></html>", "text/html; charset=utf-8");
            return;
        }
        // Passing m_live makes the connection count as open and react to events; no duration means
        // no end.
        sendLoopedClip(res, req, m_port, m_clip, m_live, std::nullopt, m_stopping);
        return;
    }
    if (m_clip && kind == "timeshift") {
        // Without a control object, replays are not counted and ignore events. 30 minutes give
        // 1800 seconds; missing, zero or negative minutes give 60.
        sendLoopedClip(res, req, m_port, m_clip, nullptr, double(std::max(replayMinutes.value_or(1), 1)) * 60.0, m_stopping);
        return;
    }
    if (extension == "m3u8") {
        // A one-segment live playlist over the transport-stream form of the same channel.
        std::string ts = req.target.substr(0, req.target.find('?'));
        // Swaps the four characters of "m3u8": "/live/u/p/5.m3u8" becomes "/live/u/p/5.ts", which
        // keeps the credentials in the segment's address.
        ts.replace(ts.size() - 4, 4, "ts");
        res.set_content("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-MEDIA-SEQUENCE:0\n#EXTINF:10.0,\n" + ts + "\n",
                        contentTypeFor(extension));
        return;
    }
    // Only this generated media honours a rule's range and endless effects; the branches above
    // have returned by now.
    const auto& body = kind == "live" || kind == "timeshift" ? liveMedia() : vodMedia();
    if (effects.ignoreRange || effects.endless)
        sendStreamed(res, body, contentTypeFor(extension), effects.endless);
    else
        sendShared(res, body, contentTypeFor(extension));
}

void ProviderServer::playerApi(const httplib::Request& req, httplib::Response& res)
{
    if (!signedIn(req.get_param_value("username"), req.get_param_value("password"))) {
        // What Xtream panels answer to unknown credentials.
        Json reply = Json::object();
        reply["user_info"] = Json::object({{"auth", 0}});
        sendJson(res, reply);
        return;
    }
    // A request without an action is the login itself.
    if (!req.has_param("action")) {
        sendJson(res, loginReply(req));
        return;
    }
    const std::string action = req.get_param_value("action");
    // An empty "category_id" still counts as a filter; only a missing one selects the whole list.
    const std::optional<std::string> category =
        req.has_param("category_id") ? std::optional<std::string>(req.get_param_value("category_id")) : std::nullopt;
    // A whole list is written out once per kind and then shared, which is possible because the
    // catalogue does not change. Category lists are built anew for each request.
    const auto list = [&](Kind kind) {
        if (category) {
            res.set_content(m_catalogue.listJson(kind, category), "application/json");
            return;
        }
        const int slot = int(kind);
        // Requests that arrive during the first build wait for it; afterwards the list is only
        // read, so no lock is needed.
        std::call_once(m_listsOnce[slot], [&] { m_lists[slot] = std::make_shared<const std::string>(m_catalogue.listJson(kind)); });
        sendShared(res, m_lists[slot], "application/json");
    };
    if (action == "get_vod_categories")
        sendJson(res, m_catalogue.categories(Kind::Movie));
    else if (action == "get_series_categories")
        sendJson(res, m_catalogue.categories(Kind::Series));
    else if (action == "get_live_categories")
        sendJson(res, m_catalogue.categories(Kind::Live));
    else if (action == "get_vod_streams")
        list(Kind::Movie);
    else if (action == "get_series")
        list(Kind::Series);
    else if (action == "get_live_streams")
        list(Kind::Live);
    else if (action == "get_series_info") {
        // An id that is not a number is treated like an unknown series.
        const auto id = toInt(req.get_param_value("series_id"));
        const auto info = id ? m_catalogue.seriesInfo(*id) : std::nullopt;
        if (info) {
            sendJson(res, *info);
        } else {
            Json empty = Json::object();
            empty["seasons"] = Json::array();
            // "info" is an empty array here, not an object, so clients meet a different type from
            // the one they get for a known series.
            empty["info"] = Json::array();
            empty["episodes"] = Json::array();
            sendJson(res, empty);
        }
    } else if (action == "get_simple_data_table") {
        const auto id = toInt(req.get_param_value("stream_id"));
        // An id that is not a number is passed on as -1.
        sendJson(res, m_catalogue.simpleDataTable(id.value_or(-1), nowSeconds()));
    } else {
        // Unknown actions get an empty list with the normal status, not an error.
        sendJson(res, Json::array());
    }
}

Json ProviderServer::logJson() const
{
    // Returns a copy, so that writing it out does not hold up requests that want to log.
    std::lock_guard lock(m_mutex);
    return m_log;
}

void ProviderServer::control(const httplib::Request& req, httplib::Response& res)
{
    const std::string& path = req.path;
    Json body;
    if (req.method == "POST" && !req.body.empty()) {
        // Parsing without exceptions turns bad text into a discarded value, which is answered with
        // 400. For other methods or an empty body the value stays null.
        body = Json::parse(req.body, nullptr, false);
        if (body.is_discarded() || !body.is_object()) {
            sendJson(res, Json::object({{"error", "the body must be a JSON object"}}), 400);
            return;
        }
    }
    if (path == "/__control/health") {
        res.set_content("ok", "text/plain");
    } else if (path == "/__control/log") {
        if (req.method == "DELETE") {
            std::lock_guard lock(m_mutex);
            // Entries are numbered by the size of the log, so numbering starts at 0 again.
            m_log = Json::array();
            res.status = 204;
        } else {
            sendJson(res, logJson());
        }
    } else if (path == "/__control/rules") {
        if (req.method == "DELETE") {
            std::lock_guard lock(m_mutex);
            m_rules.clear();
            res.status = 204;
            return;
        }
        Rule rule;
        rule.path = body.value("path", std::string("*"));
        if (rule.path.size() > 1 && rule.path.back() == '*') {
            rule.prefix = true;
            rule.path.pop_back();
        }
        // Fields of the wrong type are treated as absent, here and below.
        if (body.contains("action") && body["action"].is_string())
            rule.action = body["action"].get<std::string>();
        if (body.contains("status") && body["status"].is_number_integer())
            rule.status = body["status"].get<int>();
        // The key's presence is kept apart from its value, so that null can ask for an empty type
        // while a missing key means the default.
        if (body.contains("content_type")) {
            rule.hasContentType = true;
            if (body["content_type"].is_string())
                rule.contentType = body["content_type"].get<std::string>();
        }
        if (body.contains("body") && body["body"].is_string())
            rule.body = body["body"].get<std::string>();
        // Read after "body" and therefore wins over it. It lets a rule send bytes that are not
        // valid text.
        if (body.contains("body_hex") && body["body_hex"].is_string())
            rule.body = fromHex(body["body_hex"].get<std::string>());
        rule.delayMs = body.value("delay_ms", 0);
        rule.drop = body.value("drop", false);
        rule.ignoreRange = body.value("ignore_range", false);
        rule.endless = body.value("endless", false);
        // The default of -1 keeps the rule until it is deleted or everything is reset.
        rule.remaining = body.value("times", -1);
        // Locked only now that the rule is complete; the id is given under the same lock, so ids
        // follow the order of the rules.
        std::lock_guard lock(m_mutex);
        rule.id = m_nextRuleId++;
        m_rules.push_back(rule);
        sendJson(res, Json::object({{"id", rule.id}}));
    } else if (path == "/__control/account" && req.method == "POST") {
        // Only the fields given are changed, but "user_info" is replaced as a whole, not merged
        // with the earlier one.
        std::lock_guard lock(m_mutex);
        if (body.contains("username") && body["username"].is_string())
            m_account.username = body["username"].get<std::string>();
        if (body.contains("password") && body["password"].is_string())
            m_account.password = body["password"].get<std::string>();
        if (body.contains("user_info") && body["user_info"].is_object())
            m_account.userInfo = body["user_info"];
        res.status = 204;
    } else if (path == "/__control/catchup" && req.method == "POST") {
        std::lock_guard lock(m_mutex);
        // Cleared even when "forms" is missing, so such a call switches catch-up off altogether.
        m_catchupForms.clear();
        if (body.contains("forms") && body["forms"].is_array())
            for (const auto& f : body["forms"])
                if (f.is_string())
                    m_catchupForms.push_back(f.get<std::string>());
        res.status = 204;
    } else if (path == "/__control/live") {
        liveControl(body, res);
    } else if (path == "/__control/reset" && req.method == "POST") {
        // reset() takes the lock itself, so it must not be held here.
        reset();
        res.status = 204;
    } else {
        sendJson(res, Json::object({{"error", "unknown control path"}}), 404);
    }
}

// POST {"event": "close" | "reset" | "stall"} acts on the live connections open now;
// {"fail": status} makes new live requests fail with that status until {"fail": null}. Every
// call answers {"open": live connections open, "stalled": those of them stalled,
// "bytes_before_stalls": what those had sent of the clip, "fail": status or null}.
void ProviderServer::liveControl(const Json& body, httplib::Response& res)
{
    // With no body, nothing is changed and the call only reports the current state.
    if (body.is_object()) {
        if (body.contains("event")) {
            // An event that is not text becomes empty and is refused as unknown.
            const std::string event = body["event"].is_string() ? body["event"].get<std::string>() : std::string();
            if (event == "close")
                m_live->raise(LiveControl::Event::Close);
            else if (event == "reset")
                m_live->raise(LiveControl::Event::Reset);
            else if (event == "stall")
                m_live->raise(LiveControl::Event::Stall);
            else {
                sendJson(res, Json::object({{"error", "unknown live event"}}), 400);
                // Returns before "fail" is read, so a refused call changes nothing.
                return;
            }
        }
        // An integer sets the failure; null or any other value clears it.
        if (body.contains("fail"))
            m_live->setFailure(body["fail"].is_number_integer() ? std::optional<int>(body["fail"].get<int>()) : std::nullopt);
    }
    Json reply = Json::object();
    // Connections act on an event when they next check their marks, so these counts may still be
    // the old ones and a test has to ask again.
    reply["open"] = m_live->openConnections();
    reply["stalled"] = m_live->stalledConnections();
    // This total is not lowered when a stalled connection closes, so a second stall adds to the
    // first.
    reply["bytes_before_stalls"] = m_live->bytesBeforeStalls();
    const auto failure = m_live->failure();
    reply["fail"] = failure ? Json(*failure) : Json(nullptr);
    sendJson(res, reply);
}

}  // namespace velto::standin
