// velto-standin-images: stands in for the avatar image service on 127.0.0.1. It answers the
// service's address forms with pictures generated from the style and the seed (the same picture
// for the same pair, every run):
//
//   GET /9.x/<style>/svg?seed=<seed>              an SVG picture
//   GET /9.x/<style>/png?seed=<seed>[&size=<n>]   a PNG picture, n x n (default 128, at most 1024)
//
// Styles other than lorelei, notionists and thumbs are answered 404, as the service does. It also
// draws the TMDB pictures of the stand-in backend's titles (TmdbPictures.h):
//
//   GET /tmdb/poster/<id>.png?title=<title>[&w=<n>]   a 2:3 poster, n wide (default 342)
//   GET /tmdb/backdrop/<id>.png[?w=<n>]               a 16:9 backdrop, n wide (default 780)
//   GET /t/p/w<n>/<logo>.png                          a streaming platform's logo, n x n, at TMDB's
//                                                     own address form
//
// Replies carry a year-long "Cache-Control", as the service's do. For the tests of transfers that
// are still running or fail late:
//
//   GET /held/<id>.png[?w=<n>]    a poster whose first bytes come at once and the rest only while
//                                 pictures are not held (they are at the start)
//   GET /broken/<id>.png          200 with an image type and a body that is no picture
//
//   velto-standin-images [--host 127.0.0.1] [--port 0] [--port-file FILE] [--exit-with-parent]
//
// Prints "listening on <port>" once it serves. Control paths for the tests:
//   GET /__control/requests          every request since the last clear: method, path, query (raw)
//   DELETE /__control/requests       clears it
//   POST /__control/behaviour        {"delay_ms": n, "status": s}: every picture waits n ms, and is
//                                    answered with status s instead when s is not 0
//   POST /__control/held             {"held": b}: whether held pictures stop after their first bytes
//   GET /__control/held              {"waiting": n, "finished": n, "dropped": n}: the held pictures
//                                    stopped now, sent whole, and left by their client
#include "Png.h"
#include "TmdbFixture.h"
#include "TmdbPictures.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Json = nlohmann::json;
using images::Rgb;

const std::set<std::string> kStyles{"lorelei", "notionists", "thumbs"};

// TMDB's usual widths, and what a caller may ask for.
constexpr int kPosterWidth = 342;
constexpr int kBackdropWidth = 780;
constexpr int kMaxWidth = 1280;
// What a held picture sends before it stops: its signature and the start of its header.
constexpr std::size_t kHeldFirstBytes = 64;

std::string hex(Rgb c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
    return buf;
}

// A colour of a fixed friendly palette.
Rgb pick(std::uint64_t& h, const std::vector<Rgb>& palette)
{
    const Rgb c = palette[h % palette.size()];
    h = h * 6364136223846793005ULL + 1442695040888963407ULL;
    return c;
}

const std::vector<Rgb> kBackgrounds{{0xb6, 0xe3, 0xf4}, {0xc0, 0xae, 0xde}, {0xd1, 0xd4, 0xf9}, {0xff, 0xd5, 0xdc},
                                    {0xff, 0xdf, 0xbf}, {0xc8, 0xf7, 0xc5}, {0xfd, 0xe6, 0x8a}};
const std::vector<Rgb> kSkins{{0xf9, 0xd6, 0xb8}, {0xe8, 0xb7, 0x92}, {0xc6, 0x8e, 0x64}, {0x8d, 0x5a, 0x3b}, {0xff, 0xe4, 0xcf}};
const std::vector<Rgb> kHair{{0x2c, 0x1b, 0x18}, {0x71, 0x4a, 0x2c}, {0xb5, 0x8b, 0x43}, {0xd8, 0x5a, 0x3c}, {0x4a, 0x31, 0x2c}, {0x9b, 0x9b, 0xa5}};
const std::vector<Rgb> kBright{{0xf4, 0x43, 0x36}, {0x21, 0x96, 0xf3}, {0x4c, 0xaf, 0x50}, {0xff, 0x98, 0x00}, {0x9c, 0x27, 0xb0}, {0x00, 0x96, 0x88}};

std::string svgFor(const std::string& style, const std::string& seed)
{
    std::uint64_t h = standin::tmdb::stableHash(style + ":" + seed);
    const Rgb bg = pick(h, kBackgrounds);
    std::string body;
    if (style == "lorelei") {
        const Rgb skin = pick(h, kSkins);
        const Rgb hair = pick(h, kHair);
        const int hairLength = 58 + int(h % 24);
        body = "<path d='M20 " + std::to_string(hairLength + 10) + " Q18 18 50 16 Q82 18 80 " + std::to_string(hairLength + 10) +
               " Z' fill='" + hex(hair) + "'/>"
               "<ellipse cx='50' cy='52' rx='22' ry='26' fill='" + hex(skin) + "'/>"
               "<path d='M28 44 Q40 22 72 40 Q62 26 50 26 Q34 26 28 44 Z' fill='" + hex(hair) + "'/>"
               "<circle cx='41' cy='54' r='3' fill='#1f1f1f'/><circle cx='59' cy='54' r='3' fill='#1f1f1f'/>"
               "<path d='M42 66 Q50 72 58 66' stroke='#1f1f1f' stroke-width='2.5' fill='none' stroke-linecap='round'/>"
               "<rect x='40' y='76' width='20' height='14' fill='" + hex(skin) + "'/>"
               "<path d='M22 100 Q50 80 78 100 Z' fill='" + hex(pick(h, kBright)) + "'/>";
    } else if (style == "notionists") {
        const bool glasses = h % 2 == 0;
        h /= 2;
        body = "<path d='M30 44 Q30 22 50 22 Q70 22 70 44 L70 60 Q70 80 50 80 Q30 80 30 60 Z' fill='#ffffff' stroke='#111' stroke-width='3'/>"
               "<path d='M28 42 Q34 12 56 16 Q76 20 72 44 Q64 30 48 30 Q36 30 28 42 Z' fill='#111'/>"
               "<path d='M50 52 L46 62 L52 62' stroke='#111' stroke-width='2.5' fill='none' stroke-linejoin='round'/>"
               "<path d='M43 70 Q50 74 57 70' stroke='#111' stroke-width='2.5' fill='none' stroke-linecap='round'/>";
        if (glasses)
            body += "<circle cx='41' cy='50' r='7' fill='none' stroke='#111' stroke-width='2.5'/>"
                    "<circle cx='59' cy='50' r='7' fill='none' stroke='#111' stroke-width='2.5'/>"
                    "<path d='M48 50 L52 50' stroke='#111' stroke-width='2.5'/>";
        else
            body += "<circle cx='41' cy='50' r='2.5' fill='#111'/><circle cx='59' cy='50' r='2.5' fill='#111'/>";
        body += "<path d='M26 100 Q50 84 74 100 Z' fill='#111'/>";
    } else {
        const Rgb thumb = pick(h, kBright);
        const int tilt = int(h % 21) - 10;
        body = "<g transform='rotate(" + std::to_string(tilt) + " 50 50)'>"
               "<rect x='26' y='30' width='48' height='50' rx='18' fill='" + hex(thumb) + "'/>"
               "<rect x='42' y='14' width='16' height='30' rx='8' fill='" + hex(thumb) + "'/>"
               "<circle cx='42' cy='52' r='4' fill='#ffffff'/><circle cx='58' cy='52' r='4' fill='#ffffff'/>"
               "<circle cx='42' cy='52' r='2' fill='#1f1f1f'/><circle cx='58' cy='52' r='2' fill='#1f1f1f'/>"
               "<path d='M42 64 Q50 70 58 64' stroke='#1f1f1f' stroke-width='2.5' fill='none' stroke-linecap='round'/></g>";
    }
    return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='100' height='100'>"
           "<rect width='100' height='100' fill='" + hex(bg) + "'/>" + body + "</svg>";
}

// A round face on the style's background, as an RGB PNG.
std::string pngFor(const std::string& style, const std::string& seed, int size)
{
    std::uint64_t h = standin::tmdb::stableHash(style + ":" + seed);
    const Rgb bg = pick(h, kBackgrounds);
    const Rgb face = style == "thumbs" ? pick(h, kBright) : style == "notionists" ? Rgb{0xff, 0xff, 0xff} : pick(h, kSkins);
    images::Canvas canvas(size, size, bg);
    const double c = size / 2.0, r = size * 0.32, eye = size * 0.04;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double dx = x + 0.5 - c, dy = y + 0.5 - c;
            if (dx * dx + dy * dy <= r * r)
                canvas.set(x, y, face);
            for (const double ex : {c - r * 0.4, c + r * 0.4}) {
                const double ddx = x + 0.5 - ex, ddy = y + 0.5 - (c - r * 0.15);
                if (ddx * ddx + ddy * ddy <= eye * eye)
                    canvas.set(x, y, {0x1f, 0x1f, 0x1f});
            }
        }
    }
    return canvas.png();
}

struct State {
    std::mutex mutex;
    Json requests = Json::array();
    std::atomic<int> delayMs{0};
    std::atomic<int> status{0};
    std::atomic<bool> held{true};
    std::atomic<int> heldWaiting{0};
    std::atomic<int> heldFinished{0};
    std::atomic<int> heldDropped{0};

    // The behaviour switch: false when it answered the request itself.
    bool behave(httplib::Response& res) const
    {
        if (const int delay = delayMs.load(); delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        if (const int s = status.load(); s != 0) {
            res.status = s;
            res.set_content("{\"error\":\"switched off\"}", "application/json");
            return false;
        }
        return true;
    }
};

void sendPicture(httplib::Response& res, const std::string& bytes, const char* type)
{
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    res.set_content(bytes, type);
}

// Sends the first bytes, then the rest once pictures are no longer held; a client that goes away
// meanwhile is counted.
void sendHeld(State& state, httplib::Response& res, std::string bytes)
{
    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
    auto body = std::make_shared<std::string>(std::move(bytes));
    auto waiting = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "image/png",
        [&state, body, waiting](std::size_t offset, httplib::DataSink& sink) {
            if (offset == 0)
                return sink.write(body->data(), std::min(kHeldFirstBytes, body->size()));
            if (state.held.load()) {
                if (!*waiting) {
                    *waiting = true;
                    ++state.heldWaiting;
                }
                if (!sink.is_writable())
                    return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return true;
            }
            if (std::exchange(*waiting, false))
                --state.heldWaiting;
            if (offset < body->size() && !sink.write(body->data() + offset, body->size() - offset))
                return false;
            sink.done();
            return true;
        },
        [&state, waiting](bool success) {
            if (*waiting)
                --state.heldWaiting;
            ++(success ? state.heldFinished : state.heldDropped);
        });
}

int widthOf(const httplib::Request& req, int fallback)
{
    return req.has_param("w") ? std::clamp(std::atoi(req.get_param_value("w").c_str()), 16, kMaxWidth) : fallback;
}

}  // namespace

const char* const kUsage =
    "usage: velto-standin-images [--host A] [--port N] [--port-file FILE] [--exit-with-parent]\n"
    "  --host A            the address it listens on (127.0.0.1)\n"
    "  --port N            its port (0: any free one)\n"
    "  --port-file FILE    receives the port once it listens\n"
    "  --exit-with-parent  stops when the process that started it dies\n";

int main(int argc, char** argv)
{
    std::string host = "127.0.0.1";
    int port = 0;
    std::string portFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--host" && hasValue)
            host = argv[++i];
        else if (a == "--port" && hasValue)
            port = std::atoi(argv[++i]);
        else if (a == "--port-file" && hasValue)
            portFile = argv[++i];
        else if (a == "--exit-with-parent")
            prctl(PR_SET_PDEATHSIG, SIGTERM);
        else if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << kUsage;
            return 2;
        }
    }

    State state;
    httplib::Server server;
    server.set_pre_routing_handler([&state](const httplib::Request& req, httplib::Response&) {
        if (req.path.rfind("/__control/", 0) != 0) {
            const auto q = req.target.find('?');
            std::lock_guard lock(state.mutex);
            state.requests.push_back({{"method", req.method}, {"path", req.path}, {"query", q == std::string::npos ? "" : req.target.substr(q + 1)}});
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server.Get(R"(/9\.x/([^/]+)/(svg|png))", [&state](const httplib::Request& req, httplib::Response& res) {
        const std::string style = req.matches[1];
        const std::string format = req.matches[2];
        if (!state.behave(res))
            return;
        if (!kStyles.count(style)) {
            res.status = 404;
            res.set_content("{\"error\":\"Unknown style\"}", "application/json");
            return;
        }
        const std::string seed = req.get_param_value("seed");
        if (format == "svg") {
            sendPicture(res, svgFor(style, seed), "image/svg+xml");
        } else {
            int size = req.has_param("size") ? std::atoi(req.get_param_value("size").c_str()) : 128;
            size = std::clamp(size, 1, 1024);
            sendPicture(res, pngFor(style, seed, size), "image/png");
        }
    });

    server.Get(std::string(standin::tmdb::kPosterPath) + R"(([^/]+)\.png)", [&state](const httplib::Request& req, httplib::Response& res) {
        if (state.behave(res))
            sendPicture(res, images::posterPng(req.matches[1], req.get_param_value("title"), widthOf(req, kPosterWidth)), "image/png");
    });
    server.Get(std::string(standin::tmdb::kBackdropPath) + R"(([^/]+)\.png)", [&state](const httplib::Request& req, httplib::Response& res) {
        if (state.behave(res))
            sendPicture(res, images::backdropPng(req.matches[1], widthOf(req, kBackdropWidth)), "image/png");
    });

    server.Get(std::string(standin::tmdb::kLogoPath) + R"((w\d+|original)(/[^/]+\.png))", [&state](const httplib::Request& req, httplib::Response& res) {
        if (!state.behave(res))
            return;
        const standin::tmdb::Platform* platform = standin::tmdb::platformWithLogo(req.matches[2]);
        if (!platform) {
            res.status = 404;
            res.set_content("{\"error\":\"Unknown logo\"}", "application/json");
            return;
        }
        const std::string size = req.matches[1];
        const int width = size == "original" ? 500 : std::clamp(std::atoi(size.c_str() + 1), 16, kMaxWidth);
        sendPicture(res, images::logoPng(platform->name, platform->colour, width), "image/png");
    });

    server.Get(R"(/held/([^/]+)\.png)", [&state](const httplib::Request& req, httplib::Response& res) {
        if (state.behave(res))
            sendHeld(state, res, images::posterPng(req.matches[1], "", widthOf(req, kPosterWidth)));
    });
    server.Get(R"(/broken/([^/]+)\.png)", [&state](const httplib::Request&, httplib::Response& res) {
        if (state.behave(res))
            sendPicture(res, "<html><body>Not a picture</body></html>", "image/png");
    });

    server.Get("/__control/requests", [&state](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(state.mutex);
        res.set_content(state.requests.dump(), "application/json");
    });
    server.Delete("/__control/requests", [&state](const httplib::Request&, httplib::Response& res) {
        std::lock_guard lock(state.mutex);
        state.requests = Json::array();
        res.set_content("{}", "application/json");
    });
    server.Post("/__control/behaviour", [&state](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object()) {
            res.status = 400;
            return;
        }
        state.delayMs = body.value("delay_ms", 0);
        state.status = body.value("status", 0);
        res.set_content("{}", "application/json");
    });

    server.Post("/__control/held", [&state](const httplib::Request& req, httplib::Response& res) {
        const Json body = Json::parse(req.body, nullptr, false);
        if (!body.is_object() || !body.contains("held") || !body["held"].is_boolean()) {
            res.status = 400;
            return;
        }
        state.held = body["held"].get<bool>();
        res.set_content("{}", "application/json");
    });
    server.Get("/__control/held", [&state](const httplib::Request&, httplib::Response& res) {
        const Json counts{{"waiting", state.heldWaiting.load()}, {"finished", state.heldFinished.load()}, {"dropped", state.heldDropped.load()}};
        res.set_content(counts.dump(), "application/json");
    });

    const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        std::cerr << "velto-standin-images: cannot listen on " << host << ":" << port << "\n";
        return 1;
    }
    if (!portFile.empty()) {
        const std::string partial = portFile + ".partial";
        std::ofstream(partial) << bound << "\n";
        std::filesystem::rename(partial, portFile);
    }
    std::cout << "listening on " << bound << std::endl;
    return server.listen_after_bind() ? 0 : 1;
}
