// The road of a new user with a large provider (150,000 films, 30,000 series and 50,000 live
// channels by default), through the real application in this process and the stand-ins as their
// own processes: the provider, the backend and the image service.
//   1. first home: a new account on the set-up page; the provider's Xtream account typed in and
//      sent (the application's real verification, synchronisation upload and the stand-in's
//      import), a profile created, then Home: the times to the synchronisation's end and to the
//      first frame that shows Home's rows (more than two rows in "homeList"), from the press;
//   2. Home held for --hold seconds (60): resident size then (VmRSS) and the peak since the start
//      (VmHWM, reset when the application starts);
//   3. search: a 3-letter query typed into the search page; from its last key to the results
//      shown (the debounce included), then a second query typed while the first one runs,
//      checked to be the one answered last;
//   4. idle: --idle seconds (30) on Home with the hero sliding, the process's CPU time over that;
//   5. home again: the application closed and started again on its storage, signed in, to
//      Home's rows.
// Each step prints its time with VmRSS and VmHWM; the last line sums them up:
//   large provider: first home X s, home again Y s, peak RSS Z MB, home RSS W MB, search V ms, idle CPU U %
//
//   dbus-run-session -- scripts/lib/with-keyring scripts/lib/with-display build/bench/bench_large_provider
//       [--movies N] [--series N] [--live N] [--hold S] [--idle S] [--end-on-home]
#include "base/Memory.h"
#include "features/profiles/AccountSources.h"
#include "features/profiles/ProfileProviders.h"
#include "features/search/SearchController.h"
#include "features/search/SearchProvider.h"
#include "net/BackendClient.h"
#include "nav/Routes.h"
#include "storage/TokenStorage.h"
#include "BenchFrames.h"
#include "BenchProcess.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>

using namespace velto;
using namespace velto::bench;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;
using velto::test::waitUntil;

namespace {

struct Options {
    int movies = 150'000;
    int series = 30'000;
    int live = 50'000;
    double holdSeconds = 60;
    double idleSeconds = 30;
    // Ends the process on Home after the hold, without tearing down: what a heap profiler then
    // reports as not freed is what Home holds.
    bool endOnHome = false;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "bench_large_provider: %s\n", qPrintable(message));
    std::exit(1);
}

void report(const char* step, double seconds)
{
    std::printf("%-34s %9.2f s   RSS %7.1f MB   peak %7.1f MB\n", step, seconds, statusMb("VmRSS"), statusMb("VmHWM"));
    std::fflush(stdout);
}

// The Home tab with its rows: the hero and at least two rows of titles, no skeleton left.
bool homeRowsShown(AppHarness& app)
{
    QQuickItem* tab = app.find(QStringLiteral("homeTab"));
    QQuickItem* list = tab ? test::childNamed(tab, QStringLiteral("homeList")) : nullptr;
    auto* model = list ? list->property("model").value<QAbstractItemModel*>() : nullptr;
    if (!model)
        return false;
    const int kindRole = model->roleNames().key("kind", -1);
    bool hero = false;
    int rows = 0;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QString kind = model->index(i, 0).data(kindRole).toString();
        if (kind.endsWith(QLatin1String("Skeleton")))
            return false;
        hero = hero || kind == QLatin1String("hero");
        rows += kind == QLatin1String("row");
    }
    return hero && rows >= 2;
}

// Seconds from `start` to the first frame swapped once Home's rows show; none within the limit.
std::optional<double> waitForHomeRows(AppHarness& app, const FrameClock& frames, double start, int timeoutMs)
{
    std::optional<double> shownAt;
    const auto connection = QObject::connect(app.window(), &QQuickWindow::afterAnimating, [&] {
        if (!shownAt && homeRowsShown(app))
            shownAt = frames.now();
    });
    app.window()->update();
    std::optional<double> swapped;
    runUntil([&] { return shownAt && (swapped = frames.firstSwapAfter(*shownAt)); }, timeoutMs);
    QObject::disconnect(connection);
    return swapped ? std::optional((*swapped - start) / 1000.0) : std::nullopt;
}

Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i].toDouble() : 0.0; };
        if (a == QLatin1String("--movies"))
            o.movies = int(next());
        else if (a == QLatin1String("--series"))
            o.series = int(next());
        else if (a == QLatin1String("--live"))
            o.live = int(next());
        else if (a == QLatin1String("--hold"))
            o.holdSeconds = next();
        else if (a == QLatin1String("--idle"))
            o.idleSeconds = next();
        else if (a == QLatin1String("--end-on-home"))
            o.endOnHome = true;
        else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            std::exit(2);
        }
    }
    return o;
}

// The longest the UI thread went without running its event loop, as a 5 ms timer sees it.
class StallWatch {
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_last.isValid())
                m_longest = std::max(m_longest, m_last.restart());
            else
                m_last.start();
        });
        m_timer.start();
    }
    // The longest gap since the last call, and the watch starts again.
    qint64 takeLongestMs()
    {
        const qint64 longest = m_longest;
        m_longest = 0;
        m_last.invalidate();
        return longest;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

struct Search {
    std::optional<double> firstMs;
    bool inOrder = false;
};

// A 3-letter query, then a second one typed while the first runs; the field is the page's own.
Search search(AppHarness& app, int expectedTan)
{
    Search s;
    app.container().read(routerProvider)->go(QStringLiteral("/search"));
    if (!app.waitForItem(QStringLiteral("searchField"), 10000) || !app.waitForPageSettled(QStringLiteral("searchField")))
        return s;
    auto* screen = app.find(QStringLiteral("searchScreen"));
    auto* controller = screen ? screen->findChild<SearchController*>() : nullptr;
    if (!controller)
        return s;
    app.click(QStringLiteral("searchField"));
    QElapsedTimer timer;
    app.typeText(QStringLiteral("the"));
    timer.start();
    if (waitUntil([&] { return controller->query() == QLatin1String("the") && !controller->isLoading() && controller->resultCount() > 0; }, 120000))
        s.firstMs = double(timer.elapsed());
    // Another query, then at once a third: the last typed is the one that stays.
    app.key(Qt::Key_Backspace);
    app.key(Qt::Key_Backspace);
    app.typeText(QStringLiteral("ar"));
    QTest::qWait(controller->debounceInterval() + 20);
    app.key(Qt::Key_Backspace);
    app.typeText(QStringLiteral("n"));
    waitUntil([&] { return controller->query() == QLatin1String("tan") && !controller->isLoading(); }, 120000);
    QTest::qWait(2000);  // an earlier reply that would still land
    s.inOrder = controller->query() == QLatin1String("tan") && controller->resultCount() == expectedTan;
    app.key(Qt::Key_Escape);
    app.container().read(routerProvider)->go(QStringLiteral("/home"));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the application's own start does.
    velto::limitAllocatorArenas();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication qapp(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    qapp.setOrganizationName(QStringLiteral("Velto Bench"));
    const Options options = parse(qapp.arguments());

    StandinImages images;
    StandinBackend backend;
    StandinProvider provider(StandinProvider::Options{.seed = 7, .movies = options.movies, .series = options.series, .live = options.live,
                                                      .username = QStringLiteral("viewer"), .password = QStringLiteral("secret")});
    if (!images.start() || !backend.start() || !provider.start())
        fail(QStringLiteral("a stand-in did not start"));
    backend.setImagesUrl(images.url());
    std::printf("provider: %d films, %d series, %d live channels\n", options.movies, options.series, options.live);

    const StandinBackend::Tokens tokens = backend.registerUser(QStringLiteral("large@example.com"), QStringLiteral("password1"));
    ApplicationOptions appOptions;
    appOptions.languages = {QStringLiteral("en-GB")};
    appOptions.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));

    resetPeak();
    AppHarness app(appOptions);
    QSettings(app.options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
    if (!app.start())
        fail(QStringLiteral("the application did not start"));
    test::await(app.container().read(tokenStorageProvider)->saveTokens(tokens.access, tokens.refresh));
    if (!app.restart())
        fail(QStringLiteral("the application did not start again"));
    app.resize(1920, 1080);
    const auto settled = [&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); };
    if (!app.waitForPath(QStringLiteral("/onboarding"), 20000) || !app.waitForItem(QStringLiteral("onboardingNext"), 10000) ||
        !waitUntil(settled, 10000) || !app.click(QStringLiteral("onboardingSkip")) || !app.waitForItem(QStringLiteral("serverUrl"), 10000))
        fail(QStringLiteral("the set-up page did not show (at %1)").arg(app.routerPath()));
    QTest::qWait(500);  // the pager's move
    if (!app.replaceText(QStringLiteral("serverUrl"), provider.url()) || !app.replaceText(QStringLiteral("xtreamUsername"), QStringLiteral("viewer")) ||
        !app.replaceText(QStringLiteral("xtreamPassword"), QStringLiteral("secret")))
        fail(QStringLiteral("the set-up form did not take the account"));

    // 1. From the press to the synchronisation's end and to Home's rows.
    StallWatch stalls;
    FrameClock frames(app.window());
    const double pressed = frames.now();
    QElapsedTimer sinceStart;
    sinceStart.start();
    if (!app.clickShown(QStringLiteral("onboardingSubmit")))
        fail(QStringLiteral("no submit button"));
    if (!waitUntil([&] { return app.routerPath() == QLatin1String("/onboarding/profile"); }, 120000) ||
        !app.waitForItem(QStringLiteral("profileSubmit"), 20000))
        fail(QStringLiteral("the profile page did not show (at %1)").arg(app.routerPath()));
    report("verified, on the profile page", double(sinceStart.elapsed()) / 1000.0);
    if (!waitUntil(settled, 10000) || !app.waitForPageSettled(QStringLiteral("profileSubmit")) ||
        !app.replaceText(QStringLiteral("profileName"), QStringLiteral("Main")) || !app.clickShown(QStringLiteral("profileSubmit")))
        fail(QStringLiteral("the profile form did not take the name"));
    std::optional<double> syncEnd;
    // As the application knows it (asking the stand-in would block this thread while it imports).
    const auto synced = [&] {
        const AsyncValue<SourceList> sources = app.container().read(userSourcesProvider);
        if (!sources.hasValue() || sources.value().isEmpty())
            return false;
        for (const Source& s : sources.value())
            if (!s.lastSyncedAt())
                return false;
        return true;
    };
    QElapsedTimer poll;
    poll.start();
    std::optional<double> rows;
    const auto connection = QObject::connect(app.window(), &QQuickWindow::afterAnimating, [&] {
        if (!rows && homeRowsShown(app))
            rows = frames.now();
    });
    app.window()->update();
    std::optional<double> rowsSwapped;
    runUntil([&] {
        if (!syncEnd && poll.elapsed() > 20) {
            poll.restart();
            if (synced()) {
                syncEnd = double(sinceStart.elapsed()) / 1000.0;
                report("synchronisation's end", *syncEnd);
            }
        }
        return syncEnd && rows && (rowsSwapped = frames.firstSwapAfter(*rows));
    }, 300000);
    QObject::disconnect(connection);
    if (!rowsSwapped) {
        app.screenshot(QStringLiteral("large-provider-no-rows"));
        fail(QStringLiteral("Home's rows did not show within 300 s (at %1)").arg(app.routerPath()));
    }
    const double firstHome = (*rowsSwapped - pressed) / 1000.0;
    report("first home: Home's rows", firstHome);
    std::printf("%-34s %9lld ms\n", "  the longest UI-thread stall", static_cast<long long>(stalls.takeLongestMs()));
    std::printf("%-34s %9.2f s\n", "  of which after the sync's end", std::max(0.0, firstHome - *syncEnd));

    // 2. Home held.
    runUntil([] { return false; }, int(options.holdSeconds * 1000));
    const double homeRss = statusMb("VmRSS");
    report("home held", options.holdSeconds);
    std::printf("%-34s %9lld ms\n", "  the longest UI-thread stall", static_cast<long long>(stalls.takeLongestMs()));
    // What of that the allocator keeps without use: the heap trimmed, for this figure only.
    malloc_trim(0);
    std::printf("%-34s %9s     RSS %7.1f MB\n", "  the heap trimmed", "", statusMb("VmRSS"));
    if (options.endOnHome) {
        std::fflush(stdout);
        std::_Exit(0);
    }

    // 3. Search.
    // What the backend answers for the last query, asked directly.
    const QString profile = app.container().read(currentProfileProvider).value().id();
    const int expectedTan = backend.call("GET", QStringLiteral("/profiles/%1/search?q=tan&page=1&limit=%2").arg(profile).arg(SearchPage::kPageSize), tokens.access)
                                .toObject()
                                .value(QStringLiteral("results"))
                                .toArray()
                                .size();
    const Search s = search(app, expectedTan);
    std::printf("%-34s %9s ms  %s\n", "search \"the\": key to results", s.firstMs ? qPrintable(QString::number(*s.firstMs, 'f', 0)) : "-",
                s.inOrder ? "(the last query answered last)" : "(AN EARLIER QUERY ANSWERED LAST)");
    if (!app.waitForItem(QStringLiteral("homeTab"), 20000))
        fail(QStringLiteral("Home did not come back after the search"));

    // 4. Idle.
    runUntil([] { return false; }, 3000);
    const double cpuFrom = processCpuSeconds();
    QElapsedTimer idle;
    idle.start();
    runUntil([] { return false; }, int(options.idleSeconds * 1000));
    const double idleCpu = 100.0 * (processCpuSeconds() - cpuFrom) / (double(idle.elapsed()) / 1000.0);
    std::printf("%-34s %9.2f %% of a core over %.0f s\n", "idle on Home, hero sliding", idleCpu, options.idleSeconds);
    const double peak = statusMb("VmHWM");

    // 5. Home again: the application's start to the first frame with Home's rows.
    app.stop();
    QElapsedTimer restart;
    restart.start();
    resetPeak();
    if (!app.start())
        fail(QStringLiteral("the application did not start again"));
    const double started = double(restart.elapsed());
    app.resize(1920, 1080);
    FrameClock framesAgain(app.window());
    const std::optional<double> rowsAgain = waitForHomeRows(app, framesAgain, framesAgain.now(), 120000);
    const double homeAgain = rowsAgain ? started / 1000.0 + *rowsAgain : -1;
    report("home again: Home's rows", homeAgain);

    std::printf("large provider: first home %.1f s, home again %.1f s, peak RSS %.0f MB, home RSS %.0f MB, search %s ms, idle CPU %.1f %%\n",
                firstHome, homeAgain, peak, homeRss, s.firstMs ? qPrintable(QString::number(*s.firstMs, 'f', 0)) : "-", idleCpu);
    return 0;
}
