/*
 * Answers HTTP requests through registered handlers, keeps a log of them and can put an injected
 * fault in a handler's place. A request outside the control prefix passes beforeRouting, which
 * logs it and picks a fault, then a handler wrapped by locked or read, and last afterReply, which
 * completes the log entry. The log, the map of pending requests and the fault list share
 * m_logLock, apart from m_stateLock, which the handlers run under. bind has to succeed before
 * listen. The free functions build JSON replies, compress large ones and turn unusable bodies or
 * query values into 400 replies.
 */
#include "Server.h"

#include "Crypto.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include <zlib.h>

namespace standin {

namespace {

// A large JSON reply (a live catalogue with its guide runs to megabytes) goes out as gzip when the
// client takes it, as a production server sends it. The HTTP library would give a client that also
// takes brotli brotli at its highest quality, tens of seconds over megabytes: `sendJson` types such
// a reply with a parameter, which the library leaves alone, and this compresses it once routed.
constexpr std::size_t kLargeJson = 256 * 1024;
constexpr const char* kLargeJsonType = "application/json; charset=utf-8";

// Compresses in a single deflate call: deflateBound gives the worst-case size up front, so
// Z_FINISH can reach the end of the stream without a loop. On failure the result is none and
// callers fall back to the plain text.
std::optional<std::string> gzipped(const std::string& text)
{
    z_stream z{};
    // In zlib's window bits, 15 is the largest window and the added 16 selects a gzip wrapper
    // instead of the zlib one.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string packed(deflateBound(&z, uLong(text.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = uInt(packed.size());
    const int status = deflate(&z, Z_FINISH);
    // The buffer was sized for the worst case, so it is cut to the bytes really written. total_out
    // is read before deflateEnd releases the stream.
    packed.resize(z.total_out);
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return packed;
}

// Undoes gzipped or PreparedJsonWriter for a client that does not take gzip. The unpacked size is
// not known beforehand, so the output grows by up to 64 KiB a round.
std::string gunzipped(const std::string& packed)
{
    z_stream z{};
    if (inflateInit2(&z, 15 + 16) != Z_OK)
        throw std::runtime_error("inflate");
    std::string out;
    char buffer[1 << 16];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = uInt(packed.size());
    int status = Z_OK;
    // Truncated input ends the loop too: with nothing left to read, inflate reports Z_BUF_ERROR
    // rather than Z_OK. Only Z_STREAM_END counts as success below.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("inflate");
    return out;
}

bool takesGzip(const httplib::Request& req)
{
    return req.get_header_value("Accept-Encoding").find("gzip") != std::string::npos;
}

void setGzipBody(httplib::Response& res, std::string packed)
{
    // The library has set the length of the plain body by now.
    res.body = std::move(packed);
    // set_header adds to a multimap and does not replace, so the old length must go first or the
    // reply would carry two.
    res.headers.erase("Content-Length");
    res.set_header("Content-Length", std::to_string(res.body.size()));
    res.set_header("Content-Encoding", "gzip");
}

void gzipLargeJson(const httplib::Request& req, httplib::Response& res)
{
    // The exact content type is the mark that sendJson or sendPrepared left on a large body. A
    // reply that already has a Content-Encoding is passed over, or it would be compressed twice.
    if (res.get_header_value("Content-Type") != kLargeJsonType || res.has_header("Content-Encoding") || !takesGzip(req))
        return;
    if (auto packed = gzipped(res.body))
        setGzipBody(res, std::move(*packed));
}

constexpr const char* kControlPrefix = "/__control";
// Worker threads: a kept-alive connection holds one, and the application opens about fifteen at
// once (the library's default is one per core).
constexpr std::size_t kWorkerThreads = 48;
// The longest request target (path and query, as sent) served; a real server limits it too.
constexpr std::size_t kMaxTargetLength = 4000;

// A prefix test, so "/__control/config" counts. Control requests are neither logged nor subject to
// faults, which lets a test read the log or clear faults without disturbing either.
bool isControl(const httplib::Request& request)
{
    return request.path.rfind(kControlPrefix, 0) == 0;
}

// Called from the constructor's initialiser list, so the folder exists before m_db opens the file
// in it. An existing folder is left as it is.
std::string openState(const std::string& dir)
{
    std::filesystem::create_directories(dir);
    return (std::filesystem::path(dir) / "standin.sqlite3").string();
}

}  // namespace

// --- faults and the log ---

bool Fault::matches(const httplib::Request& request) const
{
    // Zero means used up, while a negative count never runs out. This method only tests;
    // beforeRouting does the counting down.
    if (remaining == 0)
        return false;
    if (!method.empty() && method != request.method)
        return false;
    if (!path.empty() && path.back() == '*')
        return request.path.compare(0, path.size() - 1, path, 0, path.size() - 1) == 0;
    return request.path == path;
}

Json Fault::toJson() const
{
    return Json{{"id", id},       {"method", method}, {"path", path},           {"status", status},
                {"body", body},   {"delay_ms", delayMs}, {"drop", drop},       {"remaining", remaining}};
}

Json LoggedRequest::toJson() const
{
    Json h = Json::object();
    for (const auto& [name, value] : headers) {
        std::string key = name;
        for (auto& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // Lower-case keys let tests look a header up in one spelling. When a header was sent more
        // than once, the last value stays.
        h[key] = value;
    }
    Json out{{"seq", seq}, {"method", method}, {"path", path}, {"query", query}, {"headers", h}, {"body", body}, {"status", status}};
    // The dump is a check whose result is thrown away: the JSON library raises type_error for a
    // string that is not valid UTF-8. Found here, it costs one entry its text form instead of
    // failing the whole log reply.
    try {
        out["body"].dump();
    } catch (const Json::type_error&) {
        // Not UTF-8 text (a compressed upload): the bytes as base64url.
        out["body"] = "";
        out["body_base64"] = base64UrlEncode(body);
    }
    return out;
}

// --- server ---

Server::Server(const std::string& stateDir, bool verbose) : m_db(openState(stateDir)), m_verbose(verbose)
{
    // The table must exist before the secret is looked up in the next statement.
    m_db.migrate("core-1", "CREATE TABLE server_settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)");
    if (auto row = m_db.queryOne("SELECT value FROM server_settings WHERE key = 'token_secret'")) {
        m_tokenSecret = row->text(0);
    } else {
        // Made once per state folder: tokens stay valid across restarts, and no key is built in.
        m_tokenSecret = base64UrlEncode(randomBytes(32));
        m_db.run("INSERT INTO server_settings (key, value) VALUES ('token_secret', ?)", {m_tokenSecret});
    }

    // The library takes ownership of the returned pool and deletes it when listening ends.
    m_http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    m_http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return beforeRouting(req, res); });
    m_http.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) { gzipLargeJson(req, res); });
    m_http.set_logger([this](const httplib::Request& req, const httplib::Response& res) { afterReply(req, res); });
    // Turns an exception from a handler into a 500 reply, with the detail going to stderr only.
    // Something thrown that is not a std::exception gets the same reply without a log line.
    m_http.set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "standin: %s %s failed: %s\n", req.method.c_str(), req.path.c_str(), e.what());
        } catch (...) {
        }
        sendError(res, 500, "Internal error");
    });
    // Gives bare error statuses, such as the 404 for an unmatched route, a JSON body. A body that
    // a handler already wrote is kept.
    m_http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            sendError(res, res.status, res.status == 404 ? "Not found" : "Request failed");
    });
}

int Server::bind(int port)
{
    if (port == 0)
        return m_http.bind_to_any_port("127.0.0.1");
    // bind_to_port only reports success or failure, so the port is returned here to match what
    // bind_to_any_port gives.
    return m_http.bind_to_port("127.0.0.1", port) ? port : -1;
}

// Blocks the calling thread until stop is called from another one.
void Server::listen()
{
    m_http.listen_after_bind();
}

void Server::stop()
{
    m_http.stop();
}

std::int64_t Server::now() const
{
    return std::int64_t(std::time(nullptr)) + m_clockOffset.load();
}

std::string Server::isoTime(std::int64_t unixSeconds)
{
    const std::time_t t = std::time_t(unixSeconds);
    std::tm tm{};
    // gmtime_r fills a local struct; plain gmtime shares a static one, which handlers running side
    // by side could overwrite. Zero seconds gives "1970-01-01T00:00:00Z".
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buffer;
}

std::string Server::nowIso() const
{
    return isoTime(now());
}

// Wraps a handler so that it holds the state lock exclusively, shutting out readers as well. The
// body is logged first, so it shows in the log even while the request still waits for the lock,
// and m_logLock is released before m_stateLock is taken.
Handler Server::locked(Handler handler)
{
    return [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        logBody(req);
        std::lock_guard lock(m_stateLock);
        handler(req, res);
    };
}

void Server::read(const std::string& pattern, Handler handler)
{
    m_http.Get(pattern, [this, handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
        logBody(req);
        std::shared_lock lock(m_stateLock);
        // Declared after the lock, so the read scope ends before the shared lock is released.
        Database::ReadScope reading(m_db);
        handler(req, res);
    });
}

// Finds the entry through the address of the request, which must be the same object that
// beforeRouting saw. Control requests have no pending entry and return at once.
void Server::logBody(const httplib::Request& req)
{
    std::lock_guard lock(m_logLock);
    auto it = m_pending.find(&req);
    if (it == m_pending.end())
        return;
    // Searched from the end, as the request in hand is among the newest. The entry is found by
    // number because the vector may have grown or been cleared meanwhile; when it is gone, nothing
    // is written.
    for (auto r = m_requests.rbegin(); r != m_requests.rend(); ++r) {
        if (r->seq == it->second) {
            r->body = req.body;
            r->bodyPending = false;
            break;
        }
    }
    m_bodyLogged.notify_all();
}

void Server::get(const std::string& pattern, Handler handler)
{
    m_http.Get(pattern, locked(std::move(handler)));
}

void Server::post(const std::string& pattern, Handler handler)
{
    m_http.Post(pattern, locked(std::move(handler)));
}

void Server::put(const std::string& pattern, Handler handler)
{
    m_http.Put(pattern, locked(std::move(handler)));
}

void Server::patch(const std::string& pattern, Handler handler)
{
    m_http.Patch(pattern, locked(std::move(handler)));
}

void Server::del(const std::string& pattern, Handler handler)
{
    m_http.Delete(pattern, locked(std::move(handler)));
}

httplib::Server::HandlerResponse Server::beforeRouting(const httplib::Request& req, httplib::Response& res)
{
    using R = httplib::Server::HandlerResponse;
    if (isControl(req))
        return R::Unhandled;
    std::optional<Fault> fault;
    // A target of 4000 characters still passes and 4001 is refused. Such a request is logged but
    // uses up no fault.
    const bool tooLong = req.target.size() > kMaxTargetLength;
    {
        std::lock_guard lock(m_logLock);
        LoggedRequest entry;
        entry.seq = m_nextSeq++;
        entry.method = req.method;
        entry.path = req.path;
        const auto q = req.target.find('?');
        if (q != std::string::npos)
            entry.query = req.target.substr(q + 1);
        for (const auto& [name, value] : req.headers)
            entry.headers.emplace_back(name, value);
        // Assignment replaces any older number left under the same address, as a Request object's
        // address can be used again.
        m_pending[&req] = entry.seq;
        // The first live match in the order of adding wins. With remaining at 2, two requests
        // bring it to 0, after which matches skips it and a later fault can apply. The used-up
        // fault stays listed until clearFaults.
        for (auto& f : m_faults) {
            if (!tooLong && f.matches(req)) {
                if (f.remaining > 0)
                    --f.remaining;
                // A copy, so the delay and the reply below run without m_logLock and other
                // requests can still be logged.
                fault = f;
                break;
            }
        }
        // The body is read after this handler; the entry shows once it is, unless a fault
        // holds or ends the request first.
        const std::string length = req.get_header_value("Content-Length");
        const bool declaresBody = (!length.empty() && length != "0") || req.has_header("Transfer-Encoding");
        entry.bodyPending = declaresBody && !fault && !tooLong;
        m_requests.push_back(std::move(entry));
    }
    if (tooLong) {
        sendError(res, 414, "The request target is longer than 4000 characters");
        return R::Handled;
    }
    if (!fault)
        return R::Unhandled;
    // The delay comes before the other effects and combines with them. A fault with only a delay
    // falls through to Unhandled and gets its normal reply late, and the sleep occupies a worker
    // thread throughout.
    if (fault->delayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(fault->delayMs));
    if (fault->drop) {
        // Headers that promise a body go out, then the connection closes: no complete reply.
        res.set_content_provider(1024, "application/json", [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        return R::Handled;
    }
    if (fault->status > 0) {
        sendJson(res, fault->status, fault->body.is_null() ? Json{{"error", "Injected fault"}} : fault->body);
        return R::Handled;
    }
    return R::Unhandled;
}

// Runs as the library's logger, once the status is settled, and closes the entry that
// beforeRouting opened.
void Server::afterReply(const httplib::Request& req, const httplib::Response& res)
{
    if (m_verbose && !isControl(req))
        std::printf("standin: %s %s -> %d\n", req.method.c_str(), req.path.c_str(), res.status);
    std::lock_guard lock(m_logLock);
    auto it = m_pending.find(&req);
    if (it == m_pending.end())
        return;
    for (auto r = m_requests.rbegin(); r != m_requests.rend(); ++r) {
        if (r->seq == it->second) {
            r->status = res.status;
            // Empty when logBody did not run, as with a fault reply or an unmatched route;
            // whatever body the library has read is taken now.
            if (r->body.empty())
                r->body = req.body;
            r->bodyPending = false;
            break;
        }
    }
    // Erased even if the log was cleared meanwhile, since the address means nothing once the
    // request is over.
    m_pending.erase(it);
    m_bodyLogged.notify_all();
}

int Server::addFault(Fault fault)
{
    std::lock_guard lock(m_logLock);
    // Replaces any id the caller set. The counter goes on after clearFaults, so an id is not
    // handed out twice.
    fault.id = m_nextFault++;
    m_faults.push_back(fault);
    return fault.id;
}

void Server::clearFaults()
{
    std::lock_guard lock(m_logLock);
    m_faults.clear();
}

Json Server::faultsJson()
{
    std::lock_guard lock(m_logLock);
    Json out = Json::array();
    for (const auto& f : m_faults)
        out.push_back(f.toJson());
    return out;
}

Json Server::requestsJson()
{
    std::unique_lock lock(m_logLock);
    // A request whose body is on its way shows with it; one that never comes (a connection cut
    // mid-body) stops being waited for.
    const auto pending = [this] { return std::any_of(m_requests.begin(), m_requests.end(), [](const auto& r) { return r.bodyPending; }); };
    // The wait releases m_logLock, so logBody and afterReply can fill entries in. After two
    // seconds the flags are dropped, and later calls do not wait for the same bodies again.
    if (!m_bodyLogged.wait_for(lock, std::chrono::seconds(2), [&] { return !pending(); }))
        for (auto& r : m_requests)
            r.bodyPending = false;
    Json out = Json::array();
    for (const auto& r : m_requests)
        out.push_back(r.toJson());
    return out;
}

// m_nextSeq is not reset, so a request still under way cannot write its body or status into a
// newer entry with the same number.
void Server::clearRequests()
{
    std::lock_guard lock(m_logLock);
    m_requests.clear();
}

// --- replies ---

PreparedJson prepareJson(std::string text, std::int64_t validUntil)
{
    PreparedJson out;
    out.validUntil = validUntil;
    // If compression fails, the text is kept plain and sendPrepared handles it by its size.
    if (text.size() >= kLargeJson)
        if (auto packed = gzipped(text)) {
            out.body = std::move(*packed);
            out.gzipped = true;
            return out;
        }
    out.body = std::move(text);
    return out;
}

// Defined here so that the header needs no zlib. It lives on the heap because zlib's internal
// state points back to its z_stream, which therefore must not move.
struct PreparedJsonWriter::Stream {
    z_stream z{};
};

PreparedJsonWriter::PreparedJsonWriter() = default;

PreparedJsonWriter::~PreparedJsonWriter()
{
    if (m_stream)
        deflateEnd(&m_stream->z);
}

// Feeds one piece through the open stream and collects what comes out. Z_BUF_ERROR, the answer to
// an empty piece, is harmless and only means no progress.
void PreparedJsonWriter::deflateSome(std::string_view text, int flush)
{
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = uInt(text.size());
    char buffer[1 << 16];
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        if (deflate(&z, flush) == Z_STREAM_ERROR)
            throw std::runtime_error("deflate");
        // A full buffer may mean more output is waiting, so the loop goes on until one is left
        // partly empty: 150,000 bytes take rounds of 65,536, 65,536 and 18,928.
        m_packed.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0 || z.avail_in > 0);
}

// Collects plain text up to 256 KiB, then opens the stream, feeds it what was collected and sends
// later pieces straight to it.
void PreparedJsonWriter::append(std::string_view text)
{
    if (m_stream)
        return deflateSome(text, Z_NO_FLUSH);
    m_plain.append(text);
    if (m_plain.size() < kLargeJson)
        return;
    m_stream = std::make_unique<Stream>();
    // The fastest level: hundreds of megabytes go through it when the catalogue changes.
    if (deflateInit2(&m_stream->z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate");
    deflateSome(m_plain, Z_NO_FLUSH);
    m_plain = std::string();
}

// To be called once, after the last append: Z_FINISH writes the gzip trailer and the stream takes
// no more input. A reply that stayed small comes back plain.
PreparedJson PreparedJsonWriter::finish(std::int64_t validUntil)
{
    PreparedJson out;
    out.validUntil = validUntil;
    if (!m_stream) {
        out.body = std::move(m_plain);
        return out;
    }
    deflateSome({}, Z_FINISH);
    out.body = std::move(m_packed);
    out.gzipped = true;
    return out;
}

void sendPrepared(const httplib::Request& request, httplib::Response& response, const PreparedJson& reply)
{
    response.status = 200;
    if (!reply.gzipped)
        return response.set_content(reply.body, reply.body.size() >= kLargeJson ? kLargeJsonType : "application/json");
    // The stored form is gzip only, so it is unpacked anew for each such client.
    if (!takesGzip(request))
        return response.set_content(gunzipped(reply.body), kLargeJsonType);
    response.set_content(reply.body, kLargeJsonType);
    // The Content-Encoding set here also makes gzipLargeJson leave the reply alone later.
    setGzipBody(response, reply.body);
}

void sendJson(httplib::Response& response, int status, const Json& body)
{
    response.status = status;
    std::string text = body.dump();
    // Measured before the text is moved away on the next line.
    const bool large = text.size() >= kLargeJson;
    response.set_content(std::move(text), large ? kLargeJsonType : "application/json");
}

void sendError(httplib::Response& response, int status, const std::string& message)
{
    sendJson(response, status, Json{{"error", message}});
}

std::optional<Json> objectBody(const httplib::Request& request, httplib::Response& response)
{
    // With exceptions off, broken JSON gives a discarded value, which is not an object, so it gets
    // the same 400 as an array or an empty body.
    auto body = Json::parse(request.body, nullptr, false);
    if (!body.is_object()) {
        sendError(response, 400, "The request body must be a JSON object");
        return std::nullopt;
    }
    return body;
}

std::optional<std::string> textMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

namespace {
// Only ever sets `bad` to true and never resets it, so a caller can pass one flag through several
// members and test it once at the end.
template <typename T, typename IsType>
std::optional<T> optionalMember(const Json& body, const char* key, bool& bad, IsType isType)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!isType(*it)) {
        bad = true;
        return std::nullopt;
    }
    return it->template get<T>();
}
}  // namespace

std::optional<std::string> optionalText(const Json& body, const char* key, bool& bad)
{
    return optionalMember<std::string>(body, key, bad, [](const Json& j) { return j.is_string(); });
}

std::optional<std::int64_t> optionalInteger(const Json& body, const char* key, bool& bad)
{
    // A number written as 5.0 is a float to the JSON library and sets `bad`.
    return optionalMember<std::int64_t>(body, key, bad, [](const Json& j) { return j.is_number_integer(); });
}

std::optional<std::int64_t> queryInteger(const httplib::Request& request, const char* name, std::int64_t fallback)
{
    if (!request.has_param(name))
        return fallback;
    const std::string text = request.get_param_value(name);
    // Nine digits at most keep stoll from overflowing. Signs and spaces are refused, and "limit="
    // with no value gives none, not the fallback.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(text);
}

std::string lowered(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for the negative values that a
    // plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::optional<std::size_t> queryLimit(const httplib::Request& request, httplib::Response& response, std::int64_t fallback)
{
    constexpr std::int64_t kMaxLimit = 200;
    const auto limit = queryInteger(request, "limit", fallback);
    // The fallback goes through the same range check, so it must lie within 1 to 200 as well.
    if (!limit || *limit < 1 || *limit > kMaxLimit) {
        sendError(response, 400, "limit must be from 1 to 200");
        return std::nullopt;
    }
    return std::size_t(*limit);
}

std::optional<std::string> queryLang(const httplib::Request& request, httplib::Response& response)
{
    const std::string lang = request.has_param("lang") ? request.get_param_value("lang") : "en";
    // An exact comparison: "EN" and "fr-CA" are both refused.
    if (lang != "en" && lang != "fr") {
        sendError(response, 400, "lang must be en or fr");
        return std::nullopt;
    }
    return lang;
}

}  // namespace standin
