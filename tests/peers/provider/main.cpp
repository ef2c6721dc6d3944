// velto-standin-provider: the stand-in Xtream provider as a process.
//   velto-standin-provider [--port N] [--host A] [--seed S] [--movies N] [--series N] [--live N]
//                          [--media-base URL] [--malformed-every N] [--username U] [--password P]
//                          [--guide-hours N] [--vod-categories N] [--series-categories N]
//                          [--live-categories N] [--live-clip FILE] [--quiet]
// Prints "listening on <port>" once it serves (port 0 picks a free one).
#include "ProviderServer.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    velto::standin::ServerOptions options;
    auto& c = options.catalogue;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << arg << std::endl;
                std::exit(2);
            }
            return argv[++i];
        };
        const auto number = [&]() { return std::stoll(value()); };
        if (arg == "--port") options.port = int(number());
        else if (arg == "--host") options.host = value();
        else if (arg == "--seed") c.seed = std::uint64_t(number());
        else if (arg == "--movies") c.movies = int(number());
        else if (arg == "--series") c.series = int(number());
        else if (arg == "--live") c.live = int(number());
        else if (arg == "--media-base") c.mediaBase = value();
        else if (arg == "--malformed-every") c.malformedEvery = int(number());
        else if (arg == "--guide-hours") c.guideHours = int(number());
        else if (arg == "--vod-categories") c.vodCategories = int(number());
        else if (arg == "--series-categories") c.seriesCategories = int(number());
        else if (arg == "--live-categories") c.liveCategories = int(number());
        else if (arg == "--username") options.username = value();
        else if (arg == "--password") options.password = value();
        else if (arg == "--live-clip") options.liveClip = value();
        else if (arg == "--quiet") options.quiet = true;
        else {
            std::cerr << "unknown option " << arg << std::endl;
            return 2;
        }
    }
    while (!c.mediaBase.empty() && c.mediaBase.back() == '/')
        c.mediaBase.pop_back();
    velto::standin::ProviderServer server(options);
    if (!server.ready()) {
        std::cerr << "cannot read the live clip " << options.liveClip << std::endl;
        return 1;
    }
    const int port = server.bind();
    if (port <= 0) {
        std::cerr << "cannot listen on " << options.host << ':' << options.port << std::endl;
        return 1;
    }
    std::cout << "listening on " << port << std::endl;
    server.run();
    return 0;
}
