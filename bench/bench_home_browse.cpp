// How the Home tab and the Movies tab's browse grid of the real application draw over a large
// catalogue: their time to first frame, their frame times while they scroll, and the memory
// resident then, at 1920x1080 and 700x1000.
//
// The stand-in provider's generator makes the catalogue (10,000 films, 2,500 series and 800 live
// channels by default); its six lists go through the application's upload and the stand-in's
// import, as in a synchronisation, and the stand-in backend stores the result for one source of
// the profile (its films and series matched to TMDB, so they carry posters, backdrops, ratings
// and genres drawn by the stand-in image service). The application then runs in this process,
// signed in, once per size, each in a fresh harness:
//   - first frame: from routing to "/home" to the first frame swapped once the Home tab shows,
//     then once its list ("homeList") holds more than one row (waited for up to --list-wait
//     seconds);
//   - scrolling: the list's contentY animated to its end and back for --scroll seconds; the
//     intervals between swapped frames;
//   - memory: the process's peak resident size since that harness started (VmHWM, reset before
//     each run) and its resident size after scrolling (VmRSS).
// Then, in another fresh harness per size, the Movies tab's browse grid over every film:
//   - first frame: from choosing "Browse" to the first frame that shows the grid with titles;
//   - scrolling to the end: the grid's contentY animated to its end again and again, each new
//     page loading as the scroll nears the end, until the last page is in and shown (or
//     --browse-time seconds pass); the intervals between swapped frames, the pages and the time;
//   - memory: as above.
// Last, in another fresh harness per size, the application left alone (--idle S seconds each, 30
// by default; 0 skips it) once the backend has had no request for 2 s: on the Home tab with the
// hero sliding, then on the settings page and the Movies tab's grid, which do not animate (the
// shell stays built beneath the first). Each gives the share of a core the process used (getrusage), split by thread name
// (/proc/self/task), the frames swapped, the backend's requests, and the share the stand-in
// servers (child processes) used meanwhile. --only-idle skips the other runs.
//
//   dbus-run-session -- scripts/lib/with-display build/bench/bench_home_browse
//       [--movies N] [--series N] [--live N] [--seed N] [--scroll S] [--speed PX/S] [--list-wait S]
//       [--browse-speed PX/S] [--browse-time S] [--idle S] [--only-idle]
#include "Catalogue.h"
#include "ImportedCatalogue.h"
#include "base/Memory.h"
#include "features/browse/BrowseController.h"
#include "features/home/CatalogueTabController.h"
#include "features/home/MainShellController.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sync/UploadPipeline.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "storage/SecureStore.h"
#include "BenchFrames.h"
#include "BenchProcess.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <sys/resource.h>
#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

using namespace velto;
using namespace velto::bench;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using Generated = velto::standin::Catalogue;

namespace {

struct Options {
    velto::standin::CatalogueOptions catalogue;
    double scrollSeconds = 4;
    double speed = 4000;  // pixels a second
    double listWaitSeconds = 5;
    double browseSpeed = 20000;  // pixels a second
    double browseSeconds = 300;
    double idleSeconds = 30;
    bool onlyIdle = false;
};

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "bench_home_browse: %s\n", message);
    std::exit(1);
}

// Whether the scene, as each frame is about to be drawn, shows what each predicate looks for: the
// first frame swapped after a predicate first held is the one that shows it.
class FirstFrames {
public:
    FirstFrames(QQuickWindow* window, const FrameClock& frames, std::vector<std::function<bool()>> shows)
        : m_frames(frames), m_shows(std::move(shows)), m_shownAt(m_shows.size())
    {
        // Before each frame's polish and synchronisation, on the GUI thread.
        m_connection = QObject::connect(window, &QQuickWindow::afterAnimating, [this] {
            for (std::size_t i = 0; i < m_shows.size(); ++i)
                if (!m_shownAt[i] && m_shows[i]())
                    m_shownAt[i] = m_frames.now();
        });
        window->update();
    }
    ~FirstFrames() { QObject::disconnect(m_connection); }
    FirstFrames(const FirstFrames&) = delete;
    FirstFrames& operator=(const FirstFrames&) = delete;

    // The time from `start` to the frame that shows what predicate i looks for; none when none did
    // within the time.
    std::optional<double> wait(std::size_t i, double start, int timeoutMs)
    {
        std::optional<double> swapped;
        runUntil([&] { return m_shownAt[i] && (swapped = m_frames.firstSwapAfter(*m_shownAt[i])); }, timeoutMs);
        return swapped ? std::optional(*swapped - start) : std::nullopt;
    }

private:
    const FrameClock& m_frames;
    std::vector<std::function<bool()>> m_shows;
    std::vector<std::optional<double>> m_shownAt;
    QMetaObject::Connection m_connection;
};

struct Result {
    std::optional<double> tabMs;
    std::optional<double> rowsMs;
    std::optional<FrameStats> frames;
    double peakMb = 0;
    double rssMb = 0;
    QStringList notes;
};

// A fresh application at that size, signed in, its profile page settled (so that only the page
// measured does its work then), with the peak memory counted from its start.
std::unique_ptr<AppHarness> startApplication(QSize size, const ApplicationOptions& appOptions, const StandinBackend::Tokens& tokens)
{
    resetPeak();
    auto harness = std::make_unique<AppHarness>(appOptions);
    if (!harness->startSignedIn(tokens.access, tokens.refresh))
        fail("the application did not start signed in");
    harness->resize(size.width(), size.height());
    Container& container = harness->container();
    if (!test::waitUntil([&] { return !container.read(profilesProvider).isLoading() && !container.read(currentProfileProvider).isLoading(); },
                         10000))
        fail("the profile page did not settle");
    QTest::qWait(300);
    return harness;
}

Result runAt(QSize size, const ApplicationOptions& appOptions, const StandinBackend::Tokens& tokens, const Options& options)
{
    Result r;
    const std::unique_ptr<AppHarness> app = startApplication(size, appOptions, tokens);
    AppHarness& harness = *app;
    Container& container = harness.container();

    QQuickWindow* window = harness.window();
    FrameClock frames(window);
    const auto tab = [&] { return harness.find(QStringLiteral("homeTab")); };
    const auto list = [&] { return test::childNamed(tab(), QStringLiteral("homeList")); };
    const auto rowsShow = [&] {
        QQuickItem* rows = list();
        return rows && rows->property("count").toInt() > 1;
    };
    FirstFrames firstFrames(window, frames, {[&] { return tab() != nullptr; }, rowsShow});
    const double start = frames.now();
    container.read(routerProvider)->go(QStringLiteral("/home"));
    r.tabMs = firstFrames.wait(0, start, 30000);
    if (!r.tabMs) {
        r.notes << QStringLiteral("the Home tab did not show within 30 s (at %1)").arg(harness.routerPath());
        return r;
    }
    r.rowsMs = firstFrames.wait(1, start, int(options.listWaitSeconds * 1000));
    QQuickItem* rows = list();
    if (!rows) {
        r.notes << QStringLiteral("no \"homeList\" in the Home tab yet: rows and scrolling skipped");
    } else if (!r.rowsMs) {
        r.notes << QStringLiteral("\"homeList\" held %1 rows after %2 s: scrolling skipped")
                       .arg(rows->property("count").toInt())
                       .arg(options.listWaitSeconds);
    } else {
        runUntil([] { return false; }, 500);  // the first pictures' decoding out of the way
        const double from = frames.now();
        const bool scrolled = scrollBackAndForth(rows, options.scrollSeconds, options.speed);
        const std::vector<double> swaps = frames.swapsBetween(from, frames.now());
        if (scrolled)
            r.frames = statsOf(swaps);
        else
            r.notes << QStringLiteral("\"homeList\" does not scroll (its content fits)");
    }
    r.peakMb = statusMb("VmHWM");
    r.rssMb = statusMb("VmRSS");
    return r;
}

struct BrowseRun {
    std::optional<double> gridMs;
    std::optional<FrameStats> frames;
    int titles = 0;
    bool reachedEnd = false;
    double scrollSeconds = 0;
    double peakMb = 0;
    double rssMb = 0;
    QStringList notes;
};

// The Movies tab's grid: its first frame with titles, then scrolls to its end, page after page.
BrowseRun runBrowseAt(QSize size, const ApplicationOptions& appOptions, const StandinBackend::Tokens& tokens, const Options& options)
{
    BrowseRun r;
    const std::unique_ptr<AppHarness> app = startApplication(size, appOptions, tokens);
    AppHarness& harness = *app;
    harness.container().read(routerProvider)->go(QStringLiteral("/home"));
    const auto shell = [&] { return harness.window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); };
    if (!test::waitUntil([&] { return shell() != nullptr; }, 30000)) {
        r.notes << QStringLiteral("no main shell within 30 s (at %1)").arg(harness.routerPath());
        return r;
    }
    shell()->selectNavigationIndex(MainShellController::MoviesPosition);
    const auto tab = [&] { return harness.find(QStringLiteral("catalogueTab_movie")); };
    if (!test::waitUntil([&] { return tab() != nullptr; }, 10000))
        fail("the Movies tab did not show");
    auto* tabController = tab()->property("controller").value<CatalogueTabController*>();
    // The category view's own loads out of the way.
    runUntil([] { return false; }, 1500);

    QQuickWindow* window = harness.window();
    FrameClock frames(window);
    const auto view = [&] { return harness.find(QStringLiteral("browseView")); };
    const auto controller = [&]() -> BrowseController* {
        QQuickItem* v = view();
        return v ? v->property("controller").value<BrowseController*>() : nullptr;
    };
    const auto grid = [&]() -> QQuickItem* {
        QQuickItem* v = view();
        return v ? v->property("grid").value<QQuickItem*>() : nullptr;
    };
    FirstFrames firstFrames(window, frames, {[&] {
                                QQuickItem* g = grid();
                                BrowseController* c = controller();
                                return g && c && g->isVisible() && c->count() > 0 && view()->opacity() > 0.99;
                            }});
    const double start = frames.now();
    tabController->chooseMode(true);
    r.gridMs = firstFrames.wait(0, start, 30000);
    if (!r.gridMs) {
        r.notes << QStringLiteral("the grid did not show titles within 30 s");
        return r;
    }
    runUntil([] { return false; }, 500);  // the first posters' decoding out of the way

    // Down to the end as fast as the pages come: each pass glides to the current end, where the
    // grid asks for the next page; the run ends once no page is left and the end shows.
    QQuickItem* g = grid();
    BrowseController* c = controller();
    QElapsedTimer spent;
    spent.start();
    const qint64 limit = qint64(options.browseSeconds * 1000);
    const double from = frames.now();
    while (spent.elapsed() < limit) {
        const double top = g->property("originY").toDouble();
        const double end = top + g->property("contentHeight").toDouble() - g->height();
        const double at = g->property("contentY").toDouble();
        if (end - at > 1) {
            QPropertyAnimation animation(g, "contentY");
            animation.setStartValue(at);
            animation.setEndValue(end);
            animation.setDuration(std::max(1, int((end - at) / options.browseSpeed * 1000)));
            animation.start();
            runUntil([&] { return animation.state() == QAbstractAnimation::Stopped; }, int(std::max<qint64>(1, limit - spent.elapsed())));
            animation.stop();
            continue;
        }
        if (!c->hasMore()) {
            r.reachedEnd = true;
            break;
        }
        // At the end with more to come: the page asked is on its way.
        const double height = g->property("contentHeight").toDouble();
        runUntil([&] { return g->property("contentHeight").toDouble() > height || !c->hasMore(); },
                 int(std::max<qint64>(1, limit - spent.elapsed())));
    }
    r.scrollSeconds = double(spent.elapsed()) / 1000.0;
    r.frames = statsOf(frames.swapsBetween(from, frames.now()));
    r.titles = c->count();
    if (!r.reachedEnd)
        r.notes << QStringLiteral("the end was not reached within %1 s (%2 titles loaded)").arg(options.browseSeconds).arg(r.titles);
    r.peakMb = statusMb("VmHWM");
    r.rssMb = statusMb("VmRSS");
    return r;
}

// CPU seconds used so far: by the process (getrusage: every thread), by each of its threads
// grouped by name, and by its child processes (the stand-in servers), with the moment read.
struct CpuSample {
    double process = 0;
    std::map<QString, double> threads;
    double children = 0;
    double wall = 0;
};

// The user and system seconds of a /proc stat line, and the name in it.
std::pair<QString, double> statCpu(const QByteArray& stat)
{
    const qsizetype open = stat.indexOf('(');
    const qsizetype close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return {};
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 13)
        return {};
    static const double tick = double(sysconf(_SC_CLK_TCK));
    return {QString::fromUtf8(stat.mid(open + 1, close - open - 1)), (fields[11].toDouble() + fields[12].toDouble()) / tick};
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

CpuSample sampleCpu()
{
    CpuSample s;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    s.process = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto [name, seconds] = statCpu(readAll(QStringLiteral("/proc/self/task/%1/stat").arg(tid)));
        // Numbered workers ("llvmpipe-3") as one.
        static const QRegularExpression numbered(QStringLiteral("-\\d+$"));
        s.threads[QString(name).remove(numbered)] += seconds;
    }
    const QByteArray self = QByteArray::number(qint64(getpid()));
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!pid.front().isDigit())
            continue;
        const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0 || stat.mid(close + 2).split(' ').value(1) != self)
            continue;
        s.children += statCpu(stat).second;
    }
    s.wall = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return s;
}

// The event loop left to itself for that long: one timer, nothing polled.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until two seconds pass without a request to the backend (30 s at most).
void untilQuiet(StandinBackend& backend)
{
    for (int i = 0; i < 15; ++i) {
        backend.clearRequests();
        idleFor(2000);
        if (backend.requests().empty())
            return;
    }
}

struct IdlePhase {
    QString name;
    double seconds = 0;
    double processPct = 0;
    double childrenPct = 0;
    std::vector<std::pair<QString, double>> threadsPct;  // largest first
    int frames = 0;
    // The backend's requests meanwhile, by path.
    std::map<QString, int> requests;
};

IdlePhase measureIdle(const QString& name, const FrameClock& frames, StandinBackend& backend, double seconds)
{
    IdlePhase p;
    p.name = name;
    backend.clearRequests();
    const CpuSample before = sampleCpu();
    const double from = frames.now();
    idleFor(int(seconds * 1000));
    const CpuSample after = sampleCpu();
    p.frames = int(frames.swapsBetween(from, frames.now()).size());
    p.seconds = after.wall - before.wall;
    const auto pct = [&](double used) { return p.seconds > 0 ? 100.0 * used / p.seconds : 0.0; };
    p.processPct = pct(after.process - before.process);
    p.childrenPct = pct(after.children - before.children);
    for (const auto& [thread, used] : after.threads) {
        const auto earlier = before.threads.find(thread);
        const double share = pct(used - (earlier == before.threads.end() ? 0.0 : earlier->second));
        if (share >= 0.05)
            p.threadsPct.emplace_back(thread, share);
    }
    std::sort(p.threadsPct.begin(), p.threadsPct.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const StandinBackend::Request& request : backend.requests())
        ++p.requests[request.method + QLatin1Char(' ') + request.path];
    return p;
}

struct IdleRun {
    std::vector<IdlePhase> phases;
    QStringList notes;
};

// The application left alone on the Home tab (its rows built, their pictures in), then on the
// settings page over the shell, then on the Movies tab's grid.
IdleRun runIdle(QSize size, const ApplicationOptions& appOptions, StandinBackend& backend, const StandinBackend::Tokens& tokens,
                const Options& options)
{
    IdleRun r;
    const std::unique_ptr<AppHarness> app = startApplication(size, appOptions, tokens);
    AppHarness& harness = *app;
    const std::shared_ptr<Router> router = harness.container().read(routerProvider);
    router->go(QStringLiteral("/home"));
    const auto rowsShow = [&] {
        QQuickItem* rows = test::childNamed(harness.find(QStringLiteral("homeTab")), QStringLiteral("homeList"));
        return rows && rows->property("count").toInt() > 1;
    };
    if (!test::waitUntil(rowsShow, 30000)) {
        r.notes << QStringLiteral("the Home tab showed no rows within 30 s (at %1)").arg(harness.routerPath());
        return r;
    }
    FrameClock frames(harness.window());
    // The rows' entrance, their first pictures and the other tabs' first loads out of the way.
    untilQuiet(backend);
    r.phases.push_back(measureIdle(QStringLiteral("Home, hero sliding"), frames, backend, options.idleSeconds));
    router->push(QStringLiteral("/settings"));
    if (!harness.waitForPageSettled(QStringLiteral("settingsPage"), 10000)) {
        r.notes << QStringLiteral("the settings page did not settle (at %1)").arg(harness.routerPath());
        return r;
    }
    idleFor(3000);
    r.phases.push_back(measureIdle(QStringLiteral("settings page"), frames, backend, options.idleSeconds));

    // The Movies tab's grid, its first page in and more to come.
    router->pop();
    const auto shell = [&] { return harness.window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); };
    if (!test::waitUntil([&] { return harness.routerPath() == QLatin1String("/home") && shell(); }, 10000)) {
        r.notes << QStringLiteral("back from the settings page, no main shell (at %1)").arg(harness.routerPath());
        return r;
    }
    shell()->selectNavigationIndex(MainShellController::MoviesPosition);
    const auto tab = [&] { return harness.find(QStringLiteral("catalogueTab_movie")); };
    if (!test::waitUntil([&] { return tab() != nullptr; }, 10000)) {
        r.notes << QStringLiteral("the Movies tab did not show");
        return r;
    }
    tab()->property("controller").value<CatalogueTabController*>()->chooseMode(true);
    const auto titlesShow = [&] {
        QQuickItem* view = harness.find(QStringLiteral("browseView"));
        auto* c = view ? view->property("controller").value<BrowseController*>() : nullptr;
        return c && c->count() > 0;
    };
    if (!test::waitUntil(titlesShow, 30000)) {
        r.notes << QStringLiteral("the Movies grid showed no titles within 30 s");
        return r;
    }
    untilQuiet(backend);
    r.phases.push_back(measureIdle(QStringLiteral("Movies grid"), frames, backend, options.idleSeconds));
    return r;
}

QByteArray cell(const std::optional<double>& value, int width, int precision = 1)
{
    return (value ? QByteArray::number(*value, 'f', precision) : QByteArray("-")).rightJustified(width);
}

Options parse(const QStringList& args)
{
    Options o;
    o.catalogue.movies = 10'000;
    o.catalogue.series = 2'500;
    o.catalogue.live = 800;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i].toDouble() : 0.0; };
        if (a == QLatin1String("--movies"))
            o.catalogue.movies = int(next());
        else if (a == QLatin1String("--series"))
            o.catalogue.series = int(next());
        else if (a == QLatin1String("--live"))
            o.catalogue.live = int(next());
        else if (a == QLatin1String("--seed"))
            o.catalogue.seed = quint64(next());
        else if (a == QLatin1String("--scroll"))
            o.scrollSeconds = next();
        else if (a == QLatin1String("--speed"))
            o.speed = std::max(1.0, next());
        else if (a == QLatin1String("--list-wait"))
            o.listWaitSeconds = next();
        else if (a == QLatin1String("--browse-speed"))
            o.browseSpeed = std::max(1.0, next());
        else if (a == QLatin1String("--browse-time"))
            o.browseSeconds = next();
        else if (a == QLatin1String("--idle"))
            o.idleSeconds = next();
        else if (a == QLatin1String("--only-idle"))
            o.onlyIdle = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the application's own start does.
    velto::limitAllocatorArenas();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    app.setOrganizationName(QStringLiteral("Velto Bench"));
    const Options options = parse(app.arguments());

    StandinImages images;
    StandinBackend backend;
    if (!images.start() || !backend.start())
        fail("the stand-in image service or backend did not start");
    backend.setImagesUrl(images.url());
    const StandinBackend::Tokens tokens = backend.registerUser(QStringLiteral("bench@example.com"), QStringLiteral("password1"));
    const QString profile = backend.createProfile(tokens.access, QStringLiteral("Main"));
    const QString source = backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(profile), tokens.access,
                                        {{"name", "Provider"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                               .toObject()
                               .value(QLatin1String("source"))
                               .toObject()
                               .value(QLatin1String("id"))
                               .toString();
    if (profile.isEmpty() || source.isEmpty())
        fail("the stand-in backend refused the profile or the source");

    QElapsedTimer step;
    step.start();
    const Generated catalogue(options.catalogue);
    QJsonObject seed;
    try {
        seed = importedCatalogue(catalogue, source, {"http://127.0.0.1:9", "bench", "bench"}, images);
    } catch (const std::exception& e) {
        fail(e.what());
    }
    const qint64 importMs = step.restart();
    const QJsonObject seeded = backend.seedCatalogue(seed).toObject();
    const int titles = seeded.value(QLatin1String("items")).toInt();
    if (titles == 0)
        fail("the stand-in backend stored no title");
    // Synchronised and matched, without a period: the gate lets the shell in and the automatic
    // synchronisation leaves the source alone.
    backend.setSourceState(source, {{"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_initial_match_done", true}});
    std::printf("catalogue: %d films, %d series, %d live channels; %d titles in %lld categories (upload and import %lld ms, stored in %lld ms)\n",
                options.catalogue.movies, options.catalogue.series, options.catalogue.live, titles,
                static_cast<long long>(seeded.value(QLatin1String("categories")).toArray().size()), static_cast<long long>(importMs),
                static_cast<long long>(step.elapsed()));
    std::fflush(stdout);

    ApplicationOptions appOptions;
    appOptions.languages = {QStringLiteral("en-GB")};
    appOptions.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
    appOptions.secureStore = std::make_shared<MemorySecureStore>();

    if (!options.onlyIdle) {
        std::printf("\n%-10s %9s %9s | %7s %7s %7s %7s %7s %6s %6s | %8s %7s\n", "", "tab ms", "rows ms", "frames", "median", "p95",
                    "p99", "max", ">16.7", ">33.4", "peak MB", "RSS MB");
        QStringList notes;
        for (const QSize size : {QSize(1920, 1080), QSize(700, 1000)}) {
            const Result r = runAt(size, appOptions, tokens, options);
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            // A column of the frame statistics: "-" without them.
            const auto frame = [&](auto field, int width, int precision) {
                return cell(r.frames ? std::optional(double((*r.frames).*field)) : std::nullopt, width, precision);
            };
            std::printf("%-10s %9s %9s | %7s %7s %7s %7s %7s %6s %6s | %8.1f %7.1f\n", qPrintable(name), cell(r.tabMs, 9).constData(),
                        cell(r.rowsMs, 9).constData(), frame(&FrameStats::count, 7, 0).constData(), frame(&FrameStats::median, 7, 1).constData(),
                        frame(&FrameStats::p95, 7, 1).constData(), frame(&FrameStats::p99, 7, 1).constData(), frame(&FrameStats::max, 7, 1).constData(),
                        frame(&FrameStats::over16, 6, 0).constData(), frame(&FrameStats::over33, 6, 0).constData(), r.peakMb, r.rssMb);
            std::fflush(stdout);
            for (const QString& note : r.notes)
                notes << name + QStringLiteral(": ") + note;
        }
        std::printf("\ntab: first frame with the Home tab; rows: first frame with more than one row of \"homeList\" (both from\n"
                    "routing to /home); frames: intervals between swapped frames while scrolling, in ms; peak: VmHWM since\n"
                    "that size's harness started.\n");
        for (const QString& note : notes)
            std::printf("  %s\n", qPrintable(note));

        std::printf("\nMovies browse grid\n%-10s %9s | %7s %7s %7s %7s %7s %6s %6s | %7s %6s %7s | %8s %7s\n", "", "grid ms", "frames", "median",
                    "p95", "p99", "max", ">16.7", ">33.4", "titles", "pages", "scroll s", "peak MB", "RSS MB");
        QStringList browseNotes;
        for (const QSize size : {QSize(1920, 1080), QSize(700, 1000)}) {
            const BrowseRun r = runBrowseAt(size, appOptions, tokens, options);
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            const auto frame = [&](auto field, int width, int precision) {
                return cell(r.frames ? std::optional(double((*r.frames).*field)) : std::nullopt, width, precision);
            };
            std::printf("%-10s %9s | %7s %7s %7s %7s %7s %6s %6s | %7d %6d %8.1f | %8.1f %7.1f\n", qPrintable(name), cell(r.gridMs, 9).constData(),
                        frame(&FrameStats::count, 7, 0).constData(), frame(&FrameStats::median, 7, 1).constData(),
                        frame(&FrameStats::p95, 7, 1).constData(), frame(&FrameStats::p99, 7, 1).constData(), frame(&FrameStats::max, 7, 1).constData(),
                        frame(&FrameStats::over16, 6, 0).constData(), frame(&FrameStats::over33, 6, 0).constData(), r.titles,
                        (r.titles + kBrowsePageSize - 1) / kBrowsePageSize, r.scrollSeconds, r.peakMb, r.rssMb);
            std::fflush(stdout);
            for (const QString& note : r.notes)
                browseNotes << name + QStringLiteral(": ") + note;
        }
        std::printf("\ngrid: from choosing Browse to the first frame with titles; frames: intervals between swapped frames\n"
                    "while scrolling to the end (pages loading as it nears it), in ms; peak: VmHWM since that size's harness\n"
                    "started.\n");
        for (const QString& note : browseNotes)
            std::printf("  %s\n", qPrintable(note));
    }

    if (options.idleSeconds > 0) {
        std::printf("\nLeft alone (share of one core)\n%-30s %7s %7s %8s %8s   %s\n", "", "wall s", "frames", "process", "stand-in",
                    "by thread");
        QStringList idleNotes;
        for (const QSize size : {QSize(1920, 1080), QSize(700, 1000)}) {
            const QString name = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            const IdleRun r = runIdle(size, appOptions, backend, tokens, options);
            for (const IdlePhase& p : r.phases) {
                QStringList threads;
                for (const auto& [thread, share] : p.threadsPct)
                    threads << QStringLiteral("%1 %2").arg(thread).arg(share, 0, 'f', 2);
                QStringList requests;
                for (const auto& [path, count] : p.requests)
                    requests << QStringLiteral("%1 x%2").arg(path).arg(count);
                std::printf("%-30s %7.1f %7d %7.2f%% %7.2f%%   %s\n", qPrintable(name + QLatin1Char(' ') + p.name), p.seconds, p.frames,
                            p.processPct, p.childrenPct, qPrintable(threads.join(QStringLiteral(", "))));
                if (!requests.isEmpty())
                    std::printf("%-30s backend requests: %s\n", "", qPrintable(requests.join(QStringLiteral(", "))));
                std::fflush(stdout);
            }
            for (const QString& note : r.notes)
                idleNotes << name + QStringLiteral(": ") + note;
        }
        std::printf("\nprocess: the application with the benchmark (getrusage), by thread name (/proc/self/task), in %% of\n"
                    "one core; stand-in: the stand-in backend and picture service (child processes); frames: swapped.\n");
        for (const QString& note : idleNotes)
            std::printf("  %s\n", qPrintable(note));
    }
    return 0;
}
