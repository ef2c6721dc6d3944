// velto-standin-backend: stands in for the product's backend on 127.0.0.1, for the tests and for
// scripts/run.
//
//   velto-standin-backend --state DIR [--port N] [--port-file FILE] [--token-ttl SECONDS]
//                         [--images-url URL] [--trakt-client-id ID] [--exit-with-parent] [--verbose]
//
// --port 0 takes any free port; --port-file receives the port once the server listens;
// --images-url is the image service that draws the TMDB pictures (default: scripts/run's);
// --trakt-client-id offers Trakt with that application id (otherwise as the state folder last had it);
// --exit-with-parent stops it when the process that started it dies (a test that crashed).
#include "Routes.h"
#include "Server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <string>
#include <thread>

namespace {

const char* const kUsage =
    "usage: velto-standin-backend --state DIR [--port N] [--port-file FILE] [--token-ttl SECONDS] [--images-url URL]\n"
    "                             [--trakt-client-id ID] [--exit-with-parent] [--verbose]\n"
    "  --state DIR            the folder of its SQLite state (made when missing)\n"
    "  --port N               the port on 127.0.0.1 (8787; 0: any free one)\n"
    "  --port-file FILE       receives the port once it listens\n"
    "  --token-ttl SECONDS    how long access tokens last (900)\n"
    "  --images-url URL       the image service the TMDB pictures point at\n"
    "  --trakt-client-id ID   offers Trakt with that application id\n"
    "  --exit-with-parent     stops when the process that started it dies\n"
    "  --verbose              logs every request\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string state;
    std::string portFile;
    int port = 8787;
    long tokenTtl = -1;
    std::string imagesUrl;
    std::string traktClientId;
    bool verbose = false;
    bool exitWithParent = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--state" && hasValue)
            state = argv[++i];
        else if (a == "--port" && hasValue)
            port = std::atoi(argv[++i]);
        else if (a == "--port-file" && hasValue)
            portFile = argv[++i];
        else if (a == "--token-ttl" && hasValue)
            tokenTtl = std::atol(argv[++i]);
        else if (a == "--images-url" && hasValue)
            imagesUrl = argv[++i];
        else if (a == "--trakt-client-id" && hasValue)
            traktClientId = argv[++i];
        else if (a == "--verbose")
            verbose = true;
        else if (a == "--exit-with-parent")
            exitWithParent = true;
        else if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else
            return usage();
    }
    if (state.empty() || port < 0)
        return usage();
    if (exitWithParent) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0;  // the parent is already gone
    }

    // SIGINT and SIGTERM are taken by one thread, which stops the server cleanly.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    try {
        standin::Server server(state, verbose);
        if (tokenTtl > 0)
            server.settings().accessTokenTtl = tokenTtl;
        if (!imagesUrl.empty())
            server.settings().imagesUrl = imagesUrl;
        standin::addAuthRoutes(server);
        standin::addDeviceRoutes(server);
        standin::addAccountRoutes(server);
        standin::addProfileRoutes(server);
        standin::addSourceRoutes(server);
        standin::addCatalogueRoutes(server);
        standin::addHiddenCategoryRoutes(server);
        standin::addSyncRoutes(server);
        standin::addStreamRoutes(server);
        standin::addHistoryRoutes(server);
        standin::addFavoriteRoutes(server);
        standin::addListRoutes(server);
        standin::addFeedRoutes(server);
        standin::addSearchRoutes(server);
        standin::addDetailRoutes(server);
        standin::addTraktRoutes(server);
        if (!traktClientId.empty())
            standin::offerTrakt(server, traktClientId);
        standin::addStatsRoutes(server);
        standin::addCatchupRoutes(server);
        standin::addSettingsRoutes(server);
        standin::addExportRoutes(server);
        standin::addControlRoutes(server);

        const int bound = server.bind(port);
        if (bound <= 0) {
            std::fprintf(stderr, "velto-standin-backend: cannot listen on 127.0.0.1:%d\n", port);
            return 1;
        }
        if (!portFile.empty()) {
            const std::string partial = portFile + ".partial";
            std::ofstream(partial) << bound << "\n";
            std::filesystem::rename(partial, portFile);
        }
        std::printf("velto-standin-backend: http://127.0.0.1:%d/api (state in %s)\n", bound, state.c_str());
        std::fflush(stdout);

        std::thread waiter([&server, signals] {
            int received = 0;
            sigwait(&signals, &received);
            server.stop();
        });
        server.listen();
        // Stopped by a signal, or the listener failed: either way the waiter must end.
        pthread_kill(waiter.native_handle(), SIGTERM);
        waiter.join();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velto-standin-backend: %s\n", e.what());
        return 1;
    }
    return 0;
}
