// Stand-in media server for the tests: serves the files of one folder over HTTP on 127.0.0.1, with
// range requests, and appends one JSON line per request (method, path, query, headers) to a log
// file that the tests read.
//
//   media_server --root <folder> --log <file> [--host 127.0.0.1] [--port 0] [--rate <bytes/s>]
//
// --rate sends every reply at that many bytes per second at most (0, the default: no limit), as a
// provider's server would.
//
// Port 0 takes a free port. The port in use is written to standard output as "port <n>" once the
// server accepts connections. Switches are declared once, in the table of main(); each has a name,
// whether it takes a value, and a help text.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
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
};

struct Switch {
    std::string name;
    bool takesValue;
    std::string help;
    std::function<bool(Options&, const std::string&)> apply;
};

void printUsage(const std::vector<Switch>& switches)
{
    std::cerr << "usage: media_server";
    for (const auto& s : switches)
        std::cerr << " --" << s.name << (s.takesValue ? " <value>" : "");
    std::cerr << "\n";
    for (const auto& s : switches)
        std::cerr << "  --" << s.name << "  " << s.help << "\n";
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
        {".m3u8", "application/vnd.apple.mpegurl"}, {".srt", "application/x-subrip"},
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

void serveFile(const fs::path& root, long long rate, const httplib::Request& req, httplib::Response& res)
{
    const fs::path file = resolve(root, req.path);
    if (file.empty()) {
        res.status = 404;
        res.set_content("not found\n", "text/plain");
        return;
    }
    const auto size = static_cast<size_t>(fs::file_size(file));
    auto stream = std::make_shared<std::ifstream>(file, std::ios::binary);
    res.set_header("Accept-Ranges", "bytes");
    // httplib answers Range requests itself (206 and Content-Range) from a provider of known length.
    const auto started = std::make_shared<std::chrono::steady_clock::time_point>();
    const auto sent = std::make_shared<long long>(0);
    res.set_content_provider(size, contentType(file), [stream, rate, started, sent](size_t offset, size_t length, httplib::DataSink& sink) {
        char buffer[16 * 1024];
        stream->clear();
        stream->seekg(static_cast<std::streamoff>(offset));
        if (*sent == 0)
            *started = std::chrono::steady_clock::now();
        while (length > 0) {
            const auto chunk = std::min(length, sizeof buffer);
            stream->read(buffer, static_cast<std::streamsize>(chunk));
            const auto got = static_cast<size_t>(stream->gcount());
            if (got == 0 || !sink.write(buffer, got))
                return false;
            length -= got;
            *sent += static_cast<long long>(got);
            if (rate > 0)  // hold the average at the rate since the reply began
                std::this_thread::sleep_until(*started + std::chrono::microseconds(*sent * 1000000 / rate));
        }
        return true;
    });
}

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
             try {
                 o.port = std::stoi(v);
             } catch (...) {
                 return false;
             }
             return o.port >= 0 && o.port < 65536;
         }},
        {"rate", true, "bytes per second per reply at most (default 0: no limit)",
         [](Options& o, const std::string& v) {
             try {
                 o.rate = std::stoll(v);
             } catch (...) {
                 return false;
             }
             return o.rate >= 0;
         }},
    };
    Options options;
    if (!parseArguments(argc, argv, switches, options)) {
        printUsage(switches);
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
    const fs::path root = options.root;
    const long long rate = options.rate;
    server.Get(".*", [root, rate](const httplib::Request& req, httplib::Response& res) { serveFile(root, rate, req, res); });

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
