// How the programme guide of the real application draws over a large live catalogue: 1,000
// live channels by default in one category and 120 in a second, each with a day of half-hour
// programmes around the current time (the stand-in backend set to serve them all), at 1920x1080.
//   - at rest: the intervals of frames forced while the page before the home shows, the pace
//     of the display itself;
//   - catalogue: from routing to "/home" to the live catalogue's value, and the frame intervals
//     meanwhile (the reply is decoded and read off the UI thread: its longest interval says
//     whether the frames kept their pace);
//   - first frame: from choosing the Live tab to the first frame swapped that shows the guide's
//     rows, and the frame intervals from just before the choice to 800 ms after that frame (the
//     guide's first refresh reads the live catalogue again meanwhile);
//   - scrolling by key: Down every --key-ms ms for --scroll seconds in the channel list (each
//     move near the end loads the next page), the frame intervals;
//   - scrolling the list: its contentY animated to its end and back for --scroll seconds over
//     the channels loaded by then, the frame intervals;
//   - after a change of category: with the list left scrolled, the second category chosen in the
//     sidebar with the keys, the time to the frame that shows it from its first row; then Down
//     every --key-ms ms for --scroll seconds in it, the frame intervals and how many presses found
//     the focused row out of view (a scroll takes 200 ms, so a few at most).
// Each with the UI thread's share of its frames (animations, polish, synchronisation): under a
// software rasteriser (Xvfb) the intervals are paced by drawing the whole window.
//
//   dbus-run-session -- scripts/lib/with-display build/bench/bench_epg_guide
//       [--channels N] [--second N] [--programmes N] [--scroll S] [--key-ms MS] [--speed PX/S]
#include "features/catalogue/CatalogueProviders.h"
#include "features/guide/TvEpgGuideController.h"
#include "features/home/MainShellController.h"
#include "features/profiles/ProfileProviders.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "BenchFrames.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPropertyAnimation>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <vector>

using namespace velto;
using namespace velto::bench;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::StandinImages;

namespace {

struct Options {
    int channels = 1000;
    int second = 120;
    int programmes = 48;
    double scrollSeconds = 6;
    int keyMs = 60;
    double speed = 3000;  // pixels a second
};

[[noreturn]] void fail(const char* message)
{
    std::fprintf(stderr, "bench_epg_guide: %s\n", message);
    std::exit(1);
}

void printFrames(const char* what, const std::optional<FrameStats>& s)
{
    if (!s || s->count == 0) {
        std::printf("  %-22s no frames\n", what);
        return;
    }
    std::printf("  %-22s %5d frames  median %5.1f  p95 %5.1f  p99 %5.1f  max %6.1f ms  >16.7 ms: %d  >33.4 ms: %d\n", what, s->count,
                s->median, s->p95, s->p99, s->max, s->over16, s->over33);
}

Options parse(const QStringList& args)
{
    Options o;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args.at(i);
        const QString value = args.at(i + 1);
        if (key == QLatin1String("--channels"))
            o.channels = std::max(1, value.toInt());
        else if (key == QLatin1String("--second"))
            o.second = std::max(1, value.toInt());
        else if (key == QLatin1String("--programmes"))
            o.programmes = std::max(1, value.toInt());
        else if (key == QLatin1String("--scroll"))
            o.scrollSeconds = std::max(0.5, value.toDouble());
        else if (key == QLatin1String("--key-ms"))
            o.keyMs = std::max(1, value.toInt());
        else if (key == QLatin1String("--speed"))
            o.speed = std::max(1.0, value.toDouble());
        else
            fail("unknown option");
    }
    return o;
}

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const Options options = parse(app.arguments());

    StandinBackend backend;
    StandinImages images;
    if (!backend.start() || !images.start())
        fail("the stand-in servers did not start");
    backend.setImagesUrl(images.url());
    backend.setEpgFuturePrograms(options.programmes);
    const auto tokens = backend.registerUser(QStringLiteral("bench-guide@example.com"), QStringLiteral("password1"));
    const QString profile = backend.createProfile(tokens.access, QStringLiteral("Main"));
    const QString profilePath = QStringLiteral("/profiles/%1").arg(profile);
    const QString source = backend.call("POST", profilePath + QStringLiteral("/sources"), tokens.access,
                                        {{"name", "Bench"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                               .toObject().value("source").toObject().value("id").toString();
    if (source.isEmpty())
        fail("no source");
    backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});

    // Half-hour programmes from the half hour before now, a few titles repeating.
    const qint64 first = QDateTime::currentSecsSinceEpoch() / 1800 * 1800 - 1800;
    QJsonArray channels;
    QJsonArray second;
    QJsonArray programmes;
    for (int c = 1; c <= options.channels; ++c) {
        const QString tvg = QStringLiteral("t%1").arg(c);
        channels.append(QJsonObject{{"id", QStringLiteral("c%1").arg(c)},
                                    {"name", QStringLiteral("Channel %1").arg(c)},
                                    {"tvg_id", tvg},
                                    {"logo_url", images.url(QStringLiteral("/9.x/thumbs/png?seed=ch%1&size=128").arg(c))},
                                    {"stream_url", QStringLiteral("http://127.0.0.1:9/c%1.ts").arg(c)}});
        for (int p = 0; p <= options.programmes; ++p)
            programmes.append(QJsonObject{{"tvg_id", tvg},
                                          {"title", QStringLiteral("Programme %1").arg((c + p) % 7)},
                                          {"description", QStringLiteral("Programme %1 of channel %2").arg(p).arg(c)},
                                          {"start", first + qint64(p) * 1800},
                                          {"end", first + qint64(p + 1) * 1800}});
    }
    // The second category's channels carry the programmes of the first ones.
    for (int c = 1; c <= options.second; ++c)
        second.append(QJsonObject{{"id", QStringLiteral("s%1").arg(c)},
                                  {"name", QStringLiteral("Second %1").arg(c)},
                                  {"tvg_id", QStringLiteral("t%1").arg((c - 1) % options.channels + 1)},
                                  {"logo_url", images.url(QStringLiteral("/9.x/thumbs/png?seed=s%1&size=128").arg(c))},
                                  {"stream_url", QStringLiteral("http://127.0.0.1:9/s%1.ts").arg(c)}});
    backend.seedCatalogue(QJsonObject{
        {"source_id", source},
        {"categories", QJsonArray{QJsonObject{{"id", "all"}, {"type", "live"}, {"name", "All channels"}, {"items", channels}},
                                  QJsonObject{{"id", "second"}, {"type", "live"}, {"name", "Second"}, {"items", second}}}},
        {"programmes", programmes}});

    ApplicationOptions appOptions;
    appOptions.languages = {QStringLiteral("en-GB")};
    appOptions.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
    AppHarness harness(appOptions);
    if (!harness.startSignedIn(tokens.access, tokens.refresh))
        fail("the application did not start signed in");
    harness.resize(1920, 1080);
    Container& container = harness.container();
    if (!test::waitUntil([&] { return !container.read(profilesProvider).isLoading() && !container.read(currentProfileProvider).isLoading(); },
                         10000))
        fail("the profile page did not settle");
    QTest::qWait(300);

    QQuickWindow* window = harness.window();
    FrameClock frames(window);
    // Frames keep coming while the catalogue loads: something moves on screen meanwhile.
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, window, &QQuickWindow::update);
    repaint.start(5);
    // The pace of this display with nothing to do but draw the page on screen: what the
    // intervals below compare with (a software rasteriser under Xvfb keeps no steady 60 Hz).
    const double restFrom = frames.now();
    runUntil([] { return false; }, 1500);
    const FrameStats rest = statsOf(frames.swapsBetween(restFrom, frames.now()));

    const double routed = frames.now();
    container.read(routerProvider)->go(QStringLiteral("/home"));
    if (!runUntil([&] { return container.read(liveCatalogueProvider).hasValue(); }, 60000))
        fail("the live catalogue did not load within 60 s");
    const double catalogueAt = frames.now();
    const FrameStats loading = statsOf(frames.swapsBetween(routed, catalogueAt));
    const FrameStats loadingWork = statsOfDurations(frames.uiWorkBetween(routed, catalogueAt));
    repaint.stop();

    const auto shell = [&] { return window->findChild<MainShellController*>(QStringLiteral("mainShellController")); };
    if (!runUntil([&] { return shell() != nullptr; }, 30000))
        fail("no main shell");
    QTest::qWait(500);

    const auto rows = [&] { return harness.find(QStringLiteral("epgRows")); };
    std::optional<double> shownAt;
    const QMetaObject::Connection watch = QObject::connect(window, &QQuickWindow::afterAnimating, [&] {
        QQuickItem* list = rows();
        if (!shownAt && list && list->isVisible() && list->property("count").toInt() > 0)
            shownAt = frames.now();
    });
    repaint.start(5);
    runUntil([] { return false; }, 200);
    const double chosen = frames.now();
    shell()->selectNavigationIndex(MainShellController::LivePosition);
    std::optional<double> swapped;
    runUntil([&] { return shownAt && (swapped = frames.firstSwapAfter(*shownAt)); }, 30000);
    QObject::disconnect(watch);
    if (!swapped)
        fail("the guide showed no rows within 30 s");
    const double firstFrameMs = *swapped - chosen;
    runUntil([] { return false; }, 800);
    repaint.stop();
    const FrameStats opening = statsOf(frames.swapsBetween(chosen - 100, frames.now()));
    const FrameStats openingWork = statsOfDurations(frames.uiWorkBetween(chosen - 100, frames.now()));

    // Down key by key in the channel list.
    QQuickItem* sidebar = harness.find(QStringLiteral("epgCategorySidebar"));
    if (!sidebar)
        fail("no sidebar");
    sidebar->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_Right);
    auto* guide = harness.find(QStringLiteral("tvEpgGuide"))->property("controller").value<TvEpgGuideController*>();
    const double keysFrom = frames.now();
    QElapsedTimer keys;
    keys.start();
    int presses = 0;
    while (keys.elapsed() < qint64(options.scrollSeconds * 1000)) {
        QTest::keyClick(window, Qt::Key_Down);
        ++presses;
        runUntil([] { return false; }, options.keyMs);
    }
    const FrameStats byKey = statsOf(frames.swapsBetween(keysFrom, frames.now()));
    const FrameStats byKeyWork = statsOfDurations(frames.uiWorkBetween(keysFrom, frames.now()));
    const int loaded = guide ? guide->channelCount() : 0;

    const double listFrom = frames.now();
    scrollBackAndForth(rows(), options.scrollSeconds, options.speed);
    const FrameStats byList = statsOf(frames.swapsBetween(listFrom, frames.now()));
    const FrameStats byListWork = statsOfDurations(frames.uiWorkBetween(listFrom, frames.now()));

    // The second category chosen with the keys while the list stays where the scrolling left it.
    const auto rowAt = [&](int index) {
        QQuickItem* row = nullptr;
        if (QQuickItem* list = rows())
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        return row;
    };
    const auto rowShown = [&](int index) {
        QQuickItem* list = rows();
        QQuickItem* row = rowAt(index);
        if (!list || !row || !row->isVisible())
            return false;
        const QRectF r = row->mapRectToItem(list, QRectF(0, 0, row->width(), row->height()));
        return r.top() >= -0.5 && r.bottom() <= list->height() + 0.5;
    };
    const auto atTop = [&] {
        QQuickItem* list = rows();
        return list && std::abs(list->property("contentY").toReal() - list->property("originY").toReal()) < 0.5;
    };
    sidebar->forceActiveFocus();
    runUntil([] { return false; }, 300);
    repaint.start(5);
    const double changeFrom = frames.now();
    QTest::keyClick(window, Qt::Key_Down);
    QTest::keyClick(window, Qt::Key_Return);
    std::optional<double> topAt;
    std::optional<double> topSwapped;
    const QMetaObject::Connection watchTop = QObject::connect(window, &QQuickWindow::afterAnimating, [&] {
        if (!topAt && guide && guide->selectedCategoryId() == QLatin1String("second") && guide->channelCount() > 0 && atTop() &&
            rowShown(0))
            topAt = frames.now();
    });
    runUntil([&] { return topAt && (topSwapped = frames.firstSwapAfter(*topAt)); }, 30000);
    QObject::disconnect(watchTop);
    repaint.stop();
    if (!topSwapped)
        fail("the second category did not show from its first row within 30 s");
    const double changeMs = *topSwapped - changeFrom;
    QTest::keyClick(window, Qt::Key_Right);
    const double afterFrom = frames.now();
    keys.restart();
    int afterPresses = 0;
    int outOfView = 0;
    while (keys.elapsed() < qint64(options.scrollSeconds * 1000)) {
        QTest::keyClick(window, Qt::Key_Down);
        ++afterPresses;
        runUntil([] { return false; }, options.keyMs);
        const int focused = guide ? guide->focusedChannelIndex() : 0;
        if (!rowShown(focused))
            ++outOfView;
    }
    const FrameStats afterChange = statsOf(frames.swapsBetween(afterFrom, frames.now()));
    const FrameStats afterChangeWork = statsOfDurations(frames.uiWorkBetween(afterFrom, frames.now()));
    const int afterLoaded = guide ? guide->channelCount() : 0;

    std::printf("bench_epg_guide: %d channels, %d in a second category, %d programmes after the current one each, 1920x1080\n",
                options.channels, options.second, options.programmes);
    printFrames("frames at rest", rest);
    std::printf("  live catalogue          %7.1f ms from routing to its value\n", catalogueAt - routed);
    printFrames("frames while it loads", loading);
    printFrames("  its UI-thread share", loadingWork);
    std::printf("  guide's first frame     %7.1f ms from choosing the Live tab\n", firstFrameMs);
    printFrames("frames while it opens", opening);
    printFrames("  its UI-thread share", openingWork);
    std::printf("  %d presses of Down, %d channels loaded\n", presses, loaded);
    printFrames("scrolling by key", byKey);
    printFrames("  its UI-thread share", byKeyWork);
    printFrames("scrolling the list", byList);
    printFrames("  its UI-thread share", byListWork);
    std::printf("  another category        %7.1f ms from its choice to the frame with its first row at the top\n", changeMs);
    std::printf("  %d presses of Down there, %d channels loaded, %d found the focused row out of view\n", afterPresses, afterLoaded,
                outOfView);
    printFrames("scrolling after it", afterChange);
    printFrames("  its UI-thread share", afterChangeWork);
    return 0;
}
