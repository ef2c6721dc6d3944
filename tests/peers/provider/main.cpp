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

namespace {

// Turns the command line into one ServerOptions, then builds the server, checks its clip, binds a
// port and serves, in that order. Options are read left to right, so a repeated one keeps its last
// value and the first unknown one ends the run. The exit code is 2 for an unknown option or a
// missing value, 1 when the clip or the address cannot be used, and 0 after the help text or once
// run() returns.
const char* const kUsage =
    "usage: velto-standin-provider [--port N] [--host A] [--seed S] [--movies N] [--series N] [--live N]\n"
    "                              [--media-base URL] [--malformed-every N] [--username U] [--password P]\n"
    "                              [--guide-hours N] [--vod-categories N] [--series-categories N]\n"
    "                              [--live-categories N] [--live-clip FILE] [--quiet]\n"
    "  --port N, --host A       where it listens (port 0: any free one, printed as \"listening on <port>\")\n"
    "  --seed S                 the catalogue's seed; the same seed and sizes give the same catalogue\n"
    "  --movies, --series, --live N   how many titles of each kind\n"
    "  --vod-categories, --series-categories, --live-categories N   how many categories of each kind\n"
    "  --media-base URL         stream addresses and pictures on that media server\n"
    "  --malformed-every N      every Nth item of the lists malformed\n"
    "  --username U, --password P   the account's credentials\n"
    "  --guide-hours N          how far ahead the guide goes\n"
    "  --live-clip FILE         live channels play this transport stream, looped\n"
    "  --quiet                  no request log\n";

}  // namespace

int main(int argc, char** argv)
{
    velto::standin::ServerOptions options;
    auto& c = options.catalogue;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves the shared index onto it, so the loop's
        // own step lands on the next option: with "--port 8080" at 1 and 2, i is left at 2 and the
        // loop goes on at 3. The next argument is taken whatever it looks like, even when it
        // starts with dashes.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << arg << "\n" << kUsage;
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
        else if (arg == "--help" || arg == "-h") {
            std::cout << kUsage;
            return 0;
        } else {
            std::cerr << "unknown option " << arg << "\n" << kUsage;
            return 2;
        }
    }
    // Every trailing slash goes, so "base//" becomes "base". The empty test comes first because
    // back() needs a character, and a value of slashes alone ends up empty.
    while (!c.mediaBase.empty() && c.mediaBase.back() == '/')
        c.mediaBase.pop_back();
    // The constructor takes the options by value, so they must be complete here, while this copy
    // stays usable for the messages below.
    velto::standin::ProviderServer server(options);
    if (!server.ready()) {
        std::cerr << "cannot read the live clip " << options.liveClip << std::endl;
        return 1;
    }
    // With port 0 the real number is known only from this result, so the line printed below uses
    // it and not options.port.
    const int port = server.bind();
    if (port <= 0) {
        std::cerr << "cannot listen on " << options.host << ':' << options.port << std::endl;
        return 1;
    }
    // The flush matters: run() blocks next, and a parent process reading a pipe could otherwise
    // wait for a line still in the buffer.
    std::cout << "listening on " << port << std::endl;
    server.run();
    return 0;
}
