// The core of the stand-in backend: an HTTP server on 127.0.0.1 over one SQLite state file, with
// a shiftable clock, settings that tests may change at run time, fault switches (status, delay,
// dropped connection) and a log of every request for tests to assert on. Endpoint families add
// their routes through the helpers here (see Routes.h); their handlers run one at a time under
// the state lock, except the readers (`read`), which run side by side under its shared side.
#pragma once

#include "Database.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace standin {

using Json = nlohmann::json;
using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

// Settings tests may change while the server runs (POST /__control/config).
struct Settings {
    std::atomic<std::int64_t> accessTokenTtl{900};      // seconds
    std::atomic<std::int64_t> refreshTokenTtl{2592000};  // 30 days
    // A refresh token stays usable this long after it was exchanged, so renewals that overlap
    // do not sign each other out.
    std::atomic<std::int64_t> refreshReuseGrace{60};
    std::atomic<std::int64_t> deviceCodeTtl{600};
    // How many programmes after the current one a live channel's "epg" carries.
    std::atomic<std::int64_t> epgFuturePrograms{12};
    // The image service the TMDB pictures point at (scripts/run's port unless told); read and
    // written under the state lock.
    std::string imagesUrl = "http://127.0.0.1:8790";
};

struct Fault {
    int id = 0;
    std::string method;  // empty: any
    std::string path;    // the path as the server sees it ("/api/auth/refresh"); a trailing "*" matches a prefix
    int status = 0;      // 0: no status of its own
    Json body;           // the reply body with the status (default {"error": ...})
    int delayMs = 0;
    bool drop = false;   // the connection is cut without a complete reply
    int remaining = -1;  // how many requests it still applies to; -1: all

    bool matches(const httplib::Request& request) const;
    Json toJson() const;
};

struct LoggedRequest {
    std::int64_t seq = 0;
    std::string method;
    std::string path;
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int status = 0;  // 0 until the reply went out (or when the connection was cut)
    // Logged before its declared body was read: the log waits for it before showing the entry.
    bool bodyPending = false;
    Json toJson() const;
};

class Server {
public:
    Server(const std::string& stateDir, bool verbose);

    // Binds 127.0.0.1 (port 0: any free port); returns the port or -1.
    int bind(int port);
    void listen();
    void stop();

    httplib::Server& http() { return m_http; }
    Database& db() { return m_db; }
    Settings& settings() { return m_settings; }

    // Unix seconds on the server's clock (tests can move it forward).
    std::int64_t now() const;
    void advanceClock(std::int64_t seconds) { m_clockOffset += seconds; }
    std::string nowIso() const;
    static std::string isoTime(std::int64_t unixSeconds);

    const std::string& tokenSecret() const { return m_tokenSecret; }

    // Moves on at every change of what the catalogue replies show (the schema's triggers call it).
    std::uint64_t catalogueVersion() const { return m_catalogueVersion.load(); }
    void catalogueChanged() { ++m_catalogueVersion; }

    // The lock every handler runs under; work that goes on after a handler returned (a streamed
    // reply) takes it itself.
    std::shared_mutex& stateLock() { return m_stateLock; }

    // Routes of an endpoint family; the handler runs under the state lock.
    void get(const std::string& pattern, Handler handler);
    // A GET whose handler changes nothing: it runs beside the other readers, under the shared
    // side of the state lock, on its thread's own database connection.
    void read(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);

    // Faults and the request log, for the control routes.
    int addFault(Fault fault);
    void clearFaults();
    Json faultsJson();
    Json requestsJson();
    void clearRequests();

private:
    Handler locked(Handler handler);
    // The body is read after routing starts: the log gets it before the reply goes out.
    void logBody(const httplib::Request& request);
    httplib::Server::HandlerResponse beforeRouting(const httplib::Request& request, httplib::Response& response);
    void afterReply(const httplib::Request& request, const httplib::Response& response);

    httplib::Server m_http;
    Database m_db;
    Settings m_settings;
    bool m_verbose;
    std::string m_tokenSecret;
    std::atomic<std::int64_t> m_clockOffset{0};
    std::atomic<std::uint64_t> m_catalogueVersion{1};
    std::shared_mutex m_stateLock;

    std::mutex m_logLock;
    std::condition_variable m_bodyLogged;
    std::vector<LoggedRequest> m_requests;
    std::map<const httplib::Request*, std::int64_t> m_pending;
    std::int64_t m_nextSeq = 1;
    std::vector<Fault> m_faults;
    int m_nextFault = 1;
};

// A JSON reply made once and sent many times: a large one is kept compressed (gzip).
struct PreparedJson {
    std::string body;
    bool gzipped = false;
    std::int64_t validUntil = INT64_MAX;  // the server's clock (unix seconds)
};
PreparedJson prepareJson(std::string text, std::int64_t validUntil = INT64_MAX);
// Writes a prepared reply piece by piece: a large one is compressed as it comes, so its whole
// text is never held.
class PreparedJsonWriter {
public:
    PreparedJsonWriter();
    ~PreparedJsonWriter();
    PreparedJsonWriter(const PreparedJsonWriter&) = delete;
    PreparedJsonWriter& operator=(const PreparedJsonWriter&) = delete;
    void append(std::string_view text);
    PreparedJson finish(std::int64_t validUntil);

private:
    void deflateSome(std::string_view text, int flush);
    std::string m_plain;
    std::string m_packed;
    struct Stream;
    std::unique_ptr<Stream> m_stream;  // once the text is large
};
void sendPrepared(const httplib::Request& request, httplib::Response& response, const PreparedJson& reply);

// Replies.
void sendJson(httplib::Response& response, int status, const Json& body);
void sendError(httplib::Response& response, int status, const std::string& message);
// The request's JSON object body; none (and a 400 reply set) when it is not one.
std::optional<Json> objectBody(const httplib::Request& request, httplib::Response& response);
// A text member of a body, or none.
std::optional<std::string> textMember(const Json& body, const char* key);
// An optional member: none when absent or null; `bad` set when present with another type.
std::optional<std::string> optionalText(const Json& body, const char* key, bool& bad);
std::optional<std::int64_t> optionalInteger(const Json& body, const char* key, bool& bad);
// A whole number from a query parameter, or the fallback when absent; none when it is not one.
std::optional<std::int64_t> queryInteger(const httplib::Request& request, const char* name, std::int64_t fallback);
// "limit", from 1 to 200, the fallback when absent; none (and a 400 reply set) otherwise.
// The text in lower case (ASCII letters).
std::string lowered(std::string text);

std::optional<std::size_t> queryLimit(const httplib::Request& request, httplib::Response& response, std::int64_t fallback);
// "lang", "en" or "fr", English when absent; none (and a 400 reply set) otherwise.
std::optional<std::string> queryLang(const httplib::Request& request, httplib::Response& response);

}  // namespace standin
