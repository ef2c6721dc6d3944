// Stand-in media server for the tests: serves the files of one folder, and a generated file, over
// HTTP on 127.0.0.1, with range requests (206 and "Content-Range"), and appends one JSON line per
// request (method, path, query, headers) to a log file that the tests read.
//
//   media_server --root <folder> --log <file> [--host 127.0.0.1] [--port 0] [--rate <bytes/s>]
//                [--rate-after <bytes>] [--generated-size <bytes>] [--ignore-range] [--no-length] [--no-content-range]
//                [--range-from-start] [--drop-after <bytes>] [--status <code>] [--faults <n>]
//                [--redirect <n>]
//
// "/generated.bin" is a file of --generated-size bytes (48 MiB by default) whose bytes are a pure
// function of their offset (GeneratedMedia.h). Faults, as a provider's server shows them:
//   --rate               sends every reply at that many bytes per second at most (go slowly)
//   --rate-after N       sends the first N bytes of every reply at full speed, the rest at --rate
//                        (a start that plays, then a stall)
//   --ignore-range       answers ranged requests with 200 and the whole file
//   --no-length          sends bodies chunked, without "Content-Length" (and without ranges)
//   --no-content-range   answers ranged requests with 206 but without "Content-Range"
//   --range-from-start   answers ranged requests with 206 and as many bytes from byte 0 (and
//                        says so in "Content-Range"), as a server that cannot seek does
//   --drop-after N       closes the connection after N bytes of a body
//   --status CODE        answers with that status and a small HTML page (404, 503, or 200 for a
//                        page in place of the file)
//   --faults N           --drop-after and --status apply to the first N file replies only
//   --redirect N         answers every file request with N redirects (302) before the file
//
// Port 0 takes a free port. The port in use is written to standard output as "port <n>" once the
// server accepts connections. Switches are declared once, in the table of main(); each has a name,
// whether it takes a value, and a help text.
#include "GeneratedMedia.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path root;
    fs::path log;
    std::string host = "127.0.0.1";
    int port = 0;
    long long rate = 0;  // bytes per second per reply; 0 = unlimited
    long long rateAfter = 0;  // bytes of each reply sent before the rate applies
    long long generatedSize = 48ll << 20;
    bool ignoreRange = false;
    bool noLength = false;
    bool noContentRange = false;
    bool rangeFromStart = false;
    long long dropAfter = -1;  // -1 = never
    int status = 0;            // 0 = serve the file
    long long faults = -1;     // -1 = every reply
    int redirects = 0;
};

bool parseNumber(const std::string& text, long long& out, long long min, long long max)
{
    try {
        size_t used = 0;
        out = std::stoll(text, &used);
        return used == text.size() && out >= min && out <= max;
    } catch (...) {
        return false;
    }
}

struct Switch {
    std::string name;
    bool takesValue;
    std::string help;
    std::function<bool(Options&, const std::string&)> apply;
};

void printUsage(const std::vector<Switch>& switches, std::ostream& out)
{
    out << "usage: media_server";
    for (const auto& s : switches)
        out << " --" << s.name << (s.takesValue ? " <value>" : "");
    out << "\n";
    for (const auto& s : switches)
        out << "  --" << s.name << "  " << s.help << "\n";
}

bool parseArguments(int argc, char** argv, const std::vector<Switch>& switches, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const Switch* found = nullptr;
        for (const auto& s : switches)
            if (arg == "--" + s.name)
                found = &s;
        if (!found) {
            std::cerr << "media_server: unknown switch " << arg << "\n";
            return false;
        }
        std::string value;
        if (found->takesValue) {
            if (i + 1 >= argc) {
                std::cerr << "media_server: --" << found->name << " needs a value\n";
                return false;
            }
            value = argv[++i];
        }
        if (!found->apply(options, value)) {
            std::cerr << "media_server: bad value for --" << found->name << ": " << value << "\n";
            return false;
        }
    }
    if (options.root.empty() || options.log.empty()) {
        std::cerr << "media_server: --root and --log are required\n";
        return false;
    }
    return true;
}

class RequestLog {
public:
    explicit RequestLog(const fs::path& file) : m_out(file, std::ios::app) {}
    bool good() const { return m_out.good(); }

    void write(const httplib::Request& req)
    {
        nlohmann::json headers = nlohmann::json::object();
        for (const auto& [name, value] : req.headers) {
            // httplib adds the peer's addresses as pseudo headers.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            headers[name] = value;
        }
        nlohmann::json query = nlohmann::json::object();
        for (const auto& [name, value] : req.params)
            query[name] = value;
        const nlohmann::json line = {{"method", req.method}, {"path", req.path}, {"query", query}, {"headers", headers}};
        std::lock_guard lock(m_mutex);
        m_out << line.dump() << '\n';
        m_out.flush();
    }

private:
    std::mutex m_mutex;
    std::ofstream m_out;
};

std::string contentType(const fs::path& file)
{
    static const std::map<std::string, std::string> types = {
        {".mkv", "video/x-matroska"}, {".mp4", "video/mp4"}, {".ts", "video/mp2t"},
        {".m3u8", "application/vnd.apple.mpegurl"}, {".srt", "application/x-subrip"}, {".png", "image/png"},
    };
    const auto it = types.find(file.extension().string());
    return it == types.end() ? "application/octet-stream" : it->second;
}

// The file under the root that a request path names, or an empty path when it names none (or
// tries to leave the root).
fs::path resolve(const fs::path& root, const std::string& requestPath)
{
    std::error_code ec;
    const fs::path candidate = fs::weakly_canonical(root / fs::path(requestPath).relative_path(), ec);
    if (ec)
        return {};
    const auto rel = candidate.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..")
        return {};
    if (!fs::is_regular_file(candidate, ec))
        return {};
    return candidate;
}

// What a reply's body comes from: a file of the root, or the generated bytes.
struct Body {
    long long size = 0;
    std::string type;
    std::function<size_t(long long offset, char* out, size_t length)> read;
};

std::optional<Body> bodyFor(const Options& options, const std::string& path)
{
    if (path == velto::media::kGeneratedPath) {
        const long long size = options.generatedSize;
        return Body{size, "application/octet-stream", [size](long long offset, char* out, size_t length) {
                        const auto n = static_cast<size_t>(std::min<long long>(static_cast<long long>(length), size - offset));
                        velto::media::fillGenerated(static_cast<uint64_t>(offset), out, n);
                        return n;
                    }};
    }
    const fs::path file = resolve(options.root, path);
    if (file.empty())
        return std::nullopt;
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    return Body{static_cast<long long>(fs::file_size(file)), contentType(file), [stream](long long offset, char* out, size_t length) {
                    stream->clear();
                    stream->seekg(static_cast<std::streamoff>(offset));
                    stream->read(out, static_cast<std::streamsize>(length));
                    return static_cast<size_t>(stream->gcount());
                }};
}

// Sends [start, start + length) of a body: at the rate, and closing the connection after
// dropAfter bytes when that is set.
class Sender {
public:
    Sender(Body body, long long start, long long length, long long rate, long long rateAfter, long long dropAfter)
        : m_body(std::move(body)), m_start(start), m_length(length), m_rate(rate), m_rateAfter(rateAfter), m_dropAfter(dropAfter) {}

    // Sends from the offset (within the reply) on; false ends the reply (a dropped connection).
    bool send(long long offset, long long until, httplib::DataSink& sink)
    {
        char buffer[16 * 1024];
        while (offset < until) {
            if (m_rate > 0 && !m_slowStarted && m_sent >= m_rateAfter) {
                m_slowStarted = std::chrono::steady_clock::now();
                m_slowFrom = m_sent;
            }
            long long want = std::min<long long>(until - offset, static_cast<long long>(sizeof buffer));
            if (m_dropAfter >= 0)
                want = std::min(want, m_dropAfter - m_sent);
            if (want <= 0)
                return false;
            const size_t got = m_body.read(m_start + offset, buffer, static_cast<size_t>(want));
            if (got == 0 || !sink.write(buffer, got))
                return false;
            offset += static_cast<long long>(got);
            m_sent += static_cast<long long>(got);
            if (m_slowStarted)  // hold the average at the rate since the slow part began
                std::this_thread::sleep_until(*m_slowStarted + std::chrono::microseconds((m_sent - m_slowFrom) * 1000000 / m_rate));
        }
        return true;
    }
    long long length() const { return m_length; }

private:
    Body m_body;
    long long m_start;
    long long m_length;
    long long m_rate;
    long long m_rateAfter;
    long long m_dropAfter;
    long long m_sent = 0;
    std::optional<std::chrono::steady_clock::time_point> m_slowStarted;
    long long m_slowFrom = 0;
};

class MediaServer {
public:
    explicit MediaServer(Options options) : m_options(std::move(options)) {}

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        // Ranges are answered here, not by httplib, so that every fault can bend them.
        auto& request = const_cast<httplib::Request&>(req);
        const auto ranges = request.ranges;
        request.ranges.clear();

        std::string path = req.path;
        // Redirect hops: "/__hop/<k>/<path>" sends on to hop k - 1, hop 0 to the file.
        static const std::string hop = "/__hop/";
        if (path.rfind(hop, 0) == 0) {
            const auto slash = path.find('/', hop.size());
            long long left = 0;
            if (slash == std::string::npos || !parseNumber(path.substr(hop.size(), slash - hop.size()), left, 0, 100)) {
                res.status = 400;
                return;
            }
            const std::string rest = path.substr(slash);
            if (left > 0)
                return redirect(res, hop + std::to_string(left - 1) + rest);
            path = rest;
        } else if (m_options.redirects > 0) {
            return redirect(res, hop + std::to_string(m_options.redirects - 1) + path);
        }

        auto body = bodyFor(m_options, path);
        if (!body) {
            res.status = 404;
            res.set_content("not found\n", "text/plain");
            return;
        }
        const bool fault = m_options.faults < 0 || m_replies++ < m_options.faults;
        if (fault && m_options.status != 0) {
            res.status = m_options.status;
            res.set_content("<html><body><h1>" + std::to_string(m_options.status) + "</h1></body></html>\n", "text/html");
            return;
        }

        long long start = 0;
        long long length = body->size;
        const bool ranged = ranges.size() == 1 && !m_options.ignoreRange && !m_options.noLength;
        if (ranged) {
            const auto [first, last] = ranges.front();
            long long from = first;
            long long to = last < 0 ? body->size - 1 : std::min<long long>(last, body->size - 1);
            if (first < 0) {  // a suffix: the last "last" bytes
                from = std::max<long long>(0, body->size - last);
                to = body->size - 1;
            }
            if (from >= body->size || from > to) {
                res.status = 416;
                res.set_header("Content-Range", "bytes */" + std::to_string(body->size));
                return;
            }
            if (m_options.rangeFromStart) {
                to -= from;
                from = 0;
            }
            start = from;
            length = to - from + 1;
            res.status = 206;
            if (!m_options.noContentRange)
                res.set_header("Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) + "/" + std::to_string(body->size));
        } else {
            res.status = 200;
        }
        if (!m_options.ignoreRange && !m_options.noLength)
            res.set_header("Accept-Ranges", "bytes");

        const std::string type = body->type;
        auto sender = std::make_shared<Sender>(std::move(*body), start, length, m_options.rate, m_options.rateAfter, fault ? m_options.dropAfter : -1);
        if (m_options.noLength) {
            res.set_chunked_content_provider(type, [sender](size_t offset, httplib::DataSink& sink) {
                const auto at = static_cast<long long>(offset);
                if (at >= sender->length()) {
                    sink.done();
                    return true;
                }
                return sender->send(at, std::min<long long>(sender->length(), at + (256 << 10)), sink);
            });
        } else {
            res.set_content_provider(static_cast<size_t>(length), type, [sender](size_t offset, size_t count, httplib::DataSink& sink) {
                const auto at = static_cast<long long>(offset);
                return sender->send(at, at + static_cast<long long>(count), sink);
            });
        }
    }

private:
    static void redirect(httplib::Response& res, const std::string& location)
    {
        res.status = 302;
        res.set_header("Location", location);
    }

    Options m_options;
    std::atomic<long long> m_replies{0};
};

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<Switch> switches = {
        {"root", true, "folder whose files are served",
         [](Options& o, const std::string& v) { o.root = fs::weakly_canonical(v); return fs::is_directory(o.root); }},
        {"log", true, "file that receives one JSON line per request",
         [](Options& o, const std::string& v) { o.log = v; return true; }},
        {"host", true, "address to listen on (default 127.0.0.1)",
         [](Options& o, const std::string& v) { o.host = v; return !v.empty(); }},
        {"port", true, "port to listen on (default 0: a free one)",
         [](Options& o, const std::string& v) {
             long long port = 0;
             if (!parseNumber(v, port, 0, 65535))
                 return false;
             o.port = static_cast<int>(port);
             return true;
         }},
        {"rate", true, "bytes per second per reply at most (default 0: no limit)",
         [](Options& o, const std::string& v) { return parseNumber(v, o.rate, 0, 1ll << 40); }},
        {"rate-after", true, "bytes of every reply sent at full speed before --rate applies (default 0)",
         [](Options& o, const std::string& v) { return parseNumber(v, o.rateAfter, 0, 1ll << 40); }},
        {"generated-size", true, "size of /generated.bin in bytes (default 48 MiB)",
         [](Options& o, const std::string& v) { return parseNumber(v, o.generatedSize, 0, 1ll << 40); }},
        {"ignore-range", false, "answer ranged requests with 200 and the whole file",
         [](Options& o, const std::string&) { o.ignoreRange = true; return true; }},
        {"no-length", false, "send bodies chunked, without Content-Length or ranges",
         [](Options& o, const std::string&) { o.noLength = true; return true; }},
        {"no-content-range", false, "answer ranged requests with 206 but no Content-Range",
         [](Options& o, const std::string&) { o.noContentRange = true; return true; }},
        {"range-from-start", false, "answer ranged requests with 206 and bytes from byte 0",
         [](Options& o, const std::string&) { o.rangeFromStart = true; return true; }},
        {"drop-after", true, "close the connection after that many bytes of a body",
         [](Options& o, const std::string& v) { return parseNumber(v, o.dropAfter, 0, 1ll << 40); }},
        {"status", true, "answer file requests with that status and an HTML page",
         [](Options& o, const std::string& v) {
             long long code = 0;
             if (!parseNumber(v, code, 100, 599))
                 return false;
             o.status = static_cast<int>(code);
             return true;
         }},
        {"faults", true, "apply --drop-after and --status to the first n file replies only",
         [](Options& o, const std::string& v) { return parseNumber(v, o.faults, 0, 1ll << 40); }},
        {"redirect", true, "answer file requests with n redirects before the file",
         [](Options& o, const std::string& v) {
             long long n = 0;
             if (!parseNumber(v, n, 0, 100))
                 return false;
             o.redirects = static_cast<int>(n);
             return true;
         }},
    };
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            printUsage(switches, std::cout);
            return 0;
        }
    }
    Options options;
    if (!parseArguments(argc, argv, switches, options)) {
        printUsage(switches, std::cerr);
        return 2;
    }

    RequestLog log(options.log);
    if (!log.good()) {
        std::cerr << "media_server: cannot write " << options.log << "\n";
        return 1;
    }

    httplib::Server server;
    server.set_pre_routing_handler([&log](const httplib::Request& req, httplib::Response&) {
        log.write(req);
        return httplib::Server::HandlerResponse::Unhandled;
    });
    MediaServer media(options);
    server.Get(".*", [&media](const httplib::Request& req, httplib::Response& res) { media.handle(req, res); });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port(options.host);
        if (port <= 0) {
            std::cerr << "media_server: cannot bind to " << options.host << "\n";
            return 1;
        }
    } else if (!server.bind_to_port(options.host, port)) {
        std::cerr << "media_server: cannot bind to " << options.host << ":" << port << "\n";
        return 1;
    }
    std::printf("port %d\n", port);
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
