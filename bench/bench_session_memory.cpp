// Whether a session of the real application grows: the demo catalogue (seed 7, 240 films, 40
// series, 120 live channels, as scripts/run makes it) seeded for two profiles of one account, each
// profile with its own Xtream source on the stand-in provider, whose streams lead to the test
// media's real clips on the media server. Signed in, on Home, the bench then runs, in turns:
//   - twenty detail pages, films and series, each opened, left until it shows its title and its
//     pictures, and closed;
//   - ten playbacks through the player page with libmpv, each 20 s of a real clip from its first
//     frame, then closed;
//   - five profile switches through the profiles page back to Home.
// After each step (and once the step's page has gone) it prints the process's resident size
// (VmRSS), and beside it the part of it that maps files (libraries, fonts), the heap in use
// (malloc's count: what is freed but not handed back to the system is resident without being in
// use), the decoded bytes the image cache holds and the container's cells. The last line is
// "session: first A MB, last B MB, growth C MB", where first is Home before the first step and
// last is the first profile's Home after the last one.
//
//   dbus-run-session -- scripts/lib/with-display build/bench/bench_session_memory
//       [--playbacks N] [--seconds S] [--switches N] [--details N] [--settle MS] [--trim-probe]
//       [--rest S]
//
// --trim-probe: after the figures, hands malloc's freed memory back (malloc_trim) and prints the
// resident size again, which tells the memory in use from the memory freed but kept.
// --rest S: then S more seconds on Home (the container lets go of values unread for two minutes)
// and the resident size again: "session at rest: first A MB, last B MB, growth C MB".
//
// Under heaptrack (shorter: --seconds 5): heaptrack build/bench/bench_session_memory --seconds 5
#include "ImportedCatalogue.h"
#include "base/Memory.h"
#include "features/detail/ChannelDetailController.h"
#include "features/player/PlayerController.h"
#include "features/player/engine/UnifiedPlayer.h"
#include "features/profiles/ProfileProviders.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "storage/SecureStore.h"
#include "BenchFrames.h"
#include "BenchProcess.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "ui/images/NetworkImages.h"

#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace velto;
using namespace velto::bench;
using velto::test::AppHarness;
using velto::test::MediaServer;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;

namespace {

constexpr auto kUsername = "demo";
constexpr auto kPassword = "velto-demo";

struct Options {
    int playbacks = 10;
    double seconds = 20;
    int switches = 5;
    int details = 20;
    int settleMs = 2000;
    bool trimProbe = false;
    double restSeconds = 0;
};

[[noreturn]] void fail(const QString& message)
{
    std::fprintf(stderr, "bench_session_memory: %s\n", qPrintable(message));
    std::exit(1);
}

double rssMb()
{
    return statusMb("VmRSS");
}

Container* shownContainer = nullptr;

// The mapped files, the heap in use and the image cache's decoded bytes in MB, and the
// container's cells, as printed beside VmRSS.
QString heapAndImages()
{
    const struct mallinfo2 heap = mallinfo2();
    return QStringLiteral("(files %1, heap in use %2, images %3, cells %4)")
        .arg(statusMb("RssFile"), 0, 'f', 1)
        .arg(double(heap.uordblks + heap.hblkhd) / (1024 * 1024), 0, 'f', 1)
        .arg(double(NetworkImageCache::instance().memoryCost()) / (1024 * 1024), 0, 'f', 1)
        .arg(shownContainer ? qlonglong(shownContainer->cellCount()) : 0);
}

void pause(int ms)
{
    runUntil([] { return false; }, ms);
}

// A title of the seeded catalogue: its id in the backend, its name and its stream.
struct Title {
    QString id;
    QString name;
    QString streamUrl;
};

struct Seeded {
    std::vector<Title> films;
    std::vector<Title> series;
};

Seeded titlesOf(const QJsonObject& seed)
{
    Seeded out;
    for (const QJsonValue& category : seed.value(QLatin1String("categories")).toArray()) {
        const QString type = category.toObject().value(QLatin1String("type")).toString();
        for (const QJsonValue& v : category.toObject().value(QLatin1String("items")).toArray()) {
            const QJsonObject item = v.toObject();
            const Title t{item.value(QLatin1String("id")).toString(), item.value(QLatin1String("name")).toString(),
                          item.value(QLatin1String("stream_url")).toString()};
            if (type == QLatin1String("movie") && !t.streamUrl.isEmpty())
                out.films.push_back(t);
            else if (type == QLatin1String("series"))
                out.series.push_back(t);
        }
    }
    return out;
}

// Lays out the demo's media (the links of every stream to the real clips) as scripts/run does.
void layOutMedia(const QString& dir, const velto::standin::CatalogueOptions& catalogue, int live)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    const QString media = QStringLiteral(VELTO_TEST_MEDIA_DIR);
    process.start(QStringLiteral(VELTO_DEMO_MEDIA),
                  {QStringLiteral("--out"), dir, QStringLiteral("--vod"), media + QStringLiteral("/clip.mkv"), QStringLiteral("--live"),
                   media + QStringLiteral("/stream.ts"), QStringLiteral("--seed"), QString::number(catalogue.seed), QStringLiteral("--movies"),
                   QString::number(catalogue.movies), QStringLiteral("--series"), QString::number(catalogue.series),
                   QStringLiteral("--live-channels"), QString::number(live)});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        fail(QStringLiteral("velto-demo-media failed"));
}

class Session {
public:
    Session(AppHarness& app, const Options& options) : m_app(app), m_options(options) {}

    Router& router() { return *m_app.container().read(routerProvider); }

    bool idle() const
    {
        QQuickItem* stack = m_app.find(QStringLiteral("routerStack"));
        return stack && !stack->property("busy").toBool();
    }

    // Home with its rows, then its pictures' time.
    void settleHome()
    {
        const auto rows = [&] {
            QQuickItem* tab = m_app.find(QStringLiteral("homeTab"));
            QQuickItem* list = tab ? test::childNamed(tab, QStringLiteral("homeList")) : nullptr;
            return list && list->property("count").toInt() > 1;
        };
        if (!runUntil([&] { return rows() && idle(); }, 30000))
            fail(QStringLiteral("Home did not show its rows (at %1)").arg(m_app.routerPath()));
        pause(m_options.settleMs);
    }

    void detail(const Title& title)
    {
        router().push(QStringLiteral("/channel/") + title.id);
        const auto controller = [&]() -> ChannelDetailController* {
            QQuickItem* page = m_app.find(QStringLiteral("channelDetailScreen"));
            return page ? page->property("controller").value<ChannelDetailController*>() : nullptr;
        };
        if (!runUntil([&] { return controller() && controller()->status() != ChannelDetailController::Loading && idle(); }, 20000))
            fail(QStringLiteral("the detail page of %1 did not load").arg(title.id));
        if (controller()->status() == ChannelDetailController::Error)
            fail(QStringLiteral("the detail page of %1 failed: %2").arg(title.id, controller()->errorText()));
        pause(m_options.settleMs);
        back(QStringLiteral("channelDetailScreen"));
    }

    void play(const Title& title)
    {
        router().push(QString::fromLatin1(routes::kPlayer),
                      QVariantMap{{QStringLiteral("streamUrl"), title.streamUrl}, {QStringLiteral("title"), title.name},
                                  {QStringLiteral("channelId"), title.id}, {QStringLiteral("skipResumeRestore"), true}});
        const auto controller = [&]() -> PlayerController* {
            QQuickItem* page = m_app.find(QStringLiteral("playerScreen"));
            return page ? page->property("controller").value<PlayerController*>() : nullptr;
        };
        if (!runUntil([&] { return controller() && controller()->player() && controller()->isPlaying() && controller()->positionMs() > 0; },
                      30000))
            fail(QStringLiteral("%1 did not play").arg(title.id));
        pause(int(m_options.seconds * 1000));
        if (controller()->positionMs() < qint64(m_options.seconds * 500))
            fail(QStringLiteral("%1 played only %2 ms in %3 s").arg(title.id).arg(controller()->positionMs()).arg(m_options.seconds));
        back(QStringLiteral("playerScreen"));
    }

    void switchProfile(const QString& profileId)
    {
        router().go(QString::fromLatin1(routes::kProfiles));
        if (!m_app.waitForPath(QString::fromLatin1(routes::kProfiles), 10000) || !runUntil([&] { return idle(); }, 10000))
            fail(QStringLiteral("the profiles page did not show"));
        pause(m_options.settleMs / 2);
        m_app.container().notifier(selectedProfileIdProvider).select(profileId);
        router().go(QString::fromLatin1(routes::kHome));
        settleHome();
    }

private:
    // The page closes, and Home shows again with nothing of it left on the stack.
    void back(const QString& page)
    {
        router().pop();
        if (!runUntil([&] { return !m_app.find(page) && idle(); }, 10000))
            fail(QStringLiteral("%1 did not close").arg(page));
        pause(m_options.settleMs);
    }

    AppHarness& m_app;
    const Options& m_options;
};

Options parse(const QStringList& args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] { return i + 1 < args.size() ? args[++i].toDouble() : 0.0; };
        if (a == QLatin1String("--playbacks"))
            o.playbacks = int(next());
        else if (a == QLatin1String("--seconds"))
            o.seconds = next();
        else if (a == QLatin1String("--switches"))
            o.switches = int(next());
        else if (a == QLatin1String("--details"))
            o.details = int(next());
        else if (a == QLatin1String("--settle"))
            o.settleMs = int(next());
        else if (a == QLatin1String("--trim-probe"))
            o.trimProbe = true;
        else if (a == QLatin1String("--rest"))
            o.restSeconds = next();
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

    velto::standin::CatalogueOptions catalogueOptions;
    catalogueOptions.seed = 7;
    catalogueOptions.movies = 240;
    catalogueOptions.series = 40;
    constexpr int kLiveChannels = 120;
    catalogueOptions.live = kLiveChannels;

    QTemporaryDir mediaDir;
    layOutMedia(mediaDir.path(), catalogueOptions, kLiveChannels);
    MediaServer media(mediaDir.path());
    if (!media.start())
        fail(QStringLiteral("the media server did not start"));
    const QString mediaBase = media.url(QString()).toString(QUrl::StripTrailingSlash);
    catalogueOptions.mediaBase = mediaBase.toStdString();

    StandinProvider::Options providerOptions;
    providerOptions.seed = catalogueOptions.seed;
    providerOptions.movies = catalogueOptions.movies;
    providerOptions.series = catalogueOptions.series;
    providerOptions.live = kLiveChannels;
    providerOptions.username = QString::fromLatin1(kUsername);
    providerOptions.password = QString::fromLatin1(kPassword);
    providerOptions.mediaBase = mediaBase;
    StandinProvider provider(providerOptions);
    StandinImages images;
    StandinBackend backend;
    if (!provider.start() || !images.start() || !backend.start())
        fail(QStringLiteral("the stand-in provider, image service or backend did not start"));
    backend.setImagesUrl(images.url());

    const StandinBackend::Tokens tokens = backend.registerUser(QStringLiteral("bench@example.com"), QStringLiteral("password1"));
    const GeneratedCatalogue catalogue(catalogueOptions);
    QStringList profiles;
    std::vector<Seeded> titles;  // by profile
    for (const QString& name : {QStringLiteral("Main"), QStringLiteral("Second")}) {
        const QString profile = backend.createProfile(tokens.access, name);
        const QString source = backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(profile), tokens.access,
                                         {{"name", "Demo"}, {"url", provider.url()}, {"xtream_host", provider.url()},
                                          {"xtream_username", kUsername}, {"xtream_password", kPassword}})
                                   .toObject()
                                   .value(QLatin1String("source"))
                                   .toObject()
                                   .value(QLatin1String("id"))
                                   .toString();
        if (profile.isEmpty() || source.isEmpty())
            fail(QStringLiteral("the stand-in backend refused the profile or the source"));
        QJsonObject seed;
        try {
            seed = importedCatalogue(catalogue, source, {provider.url().toStdString(), kUsername, kPassword}, images,
                                     "p" + std::to_string(profiles.size()) + "-");
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
        if (backend.seedCatalogue(seed).toObject().value(QLatin1String("items")).toInt() == 0)
            fail(QStringLiteral("the stand-in backend stored no title"));
        backend.setSourceState(source, {{"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_initial_match_done", true}});
        profiles << profile;
        titles.push_back(titlesOf(seed));
        if (titles.back().films.size() < 40 || titles.back().series.size() < 10)
            fail(QStringLiteral("the catalogue holds too few titles"));
    }

    ApplicationOptions appOptions;
    appOptions.languages = {QStringLiteral("en-GB")};
    appOptions.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.apiUrl())));
    appOptions.secureStore = std::make_shared<MemorySecureStore>();
    AppHarness harness(appOptions);
    if (!harness.startSignedIn(tokens.access, tokens.refresh))
        fail(QStringLiteral("the application did not start signed in"));
    harness.resize(1920, 1080);
    Container& container = harness.container();
    shownContainer = &container;
    if (!runUntil([&] { return !container.read(profilesProvider).isLoading(); }, 10000))
        fail(QStringLiteral("the profiles did not load"));

    Session session(harness, options);
    container.notifier(selectedProfileIdProvider).select(profiles.first());
    container.read(routerProvider)->go(QString::fromLatin1(routes::kHome));
    session.settleHome();
    const double first = rssMb();
    std::printf("home: VmRSS %.1f MB %s\n", first, qPrintable(heapAndImages()));
    std::fflush(stdout);

    // The steps in turns: two detail pages, a playback, and a switch every other turn.
    int step = 0;
    int details = 0;
    int playbacks = 0;
    int switches = 0;
    int profile = 0;
    const auto report = [&](const QString& what) {
        std::printf("step %2d %-40s VmRSS %6.1f MB %s\n", ++step, qPrintable(what), rssMb(), qPrintable(heapAndImages()));
        std::fflush(stdout);
    };
    while (details < options.details || playbacks < options.playbacks || switches < options.switches) {
        for (int i = 0; i < 2 && details < options.details; ++i, ++details) {
            // Films and series alike; one series in three pages.
            const Seeded& shown = titles[size_t(profile)];
            const Title& t = details % 3 == 2 ? shown.series[size_t(details / 3) % shown.series.size()]
                                              : shown.films[size_t(details) % shown.films.size()];
            session.detail(t);
            report(QStringLiteral("detail %1 (%2)").arg(details + 1).arg(t.id));
        }
        if (playbacks < options.playbacks) {
            const Seeded& shown = titles[size_t(profile)];
            const Title& t = shown.films[size_t(20 + playbacks) % shown.films.size()];
            session.play(t);
            ++playbacks;
            report(QStringLiteral("playback %1 (%2, %3 s)").arg(playbacks).arg(t.id).arg(options.seconds));
        }
        if (switches < options.switches && (playbacks % 2 == 0 || playbacks >= options.playbacks)) {
            profile = 1 - profile;
            session.switchProfile(profiles[profile]);
            ++switches;
            report(QStringLiteral("profile switch %1").arg(switches));
        }
    }
    // Back on the first profile's Home, as the session began.
    if (profile != 0) {
        session.switchProfile(profiles[0]);
        report(QStringLiteral("back to the first profile"));
    }
    pause(options.settleMs * 2);
    const double last = rssMb();
    std::printf("end: VmRSS %.1f MB %s\n", last, qPrintable(heapAndImages()));
    // How much of the growth is freed memory that malloc keeps (measured after the figure above).
    if (options.trimProbe) {
        malloc_trim(0);
        std::printf("trimmed: VmRSS %.1f MB %s\n", rssMb(), qPrintable(heapAndImages()));
    }
    std::printf("session: first %.0f MB, last %.0f MB, growth %.0f MB\n", first, last, last - first);
    // Left on Home a while longer: the values nobody reads go with the container's sweeps.
    if (options.restSeconds > 0) {
        pause(int(options.restSeconds * 1000));
        const double rested = rssMb();
        std::printf("rested %.0f s: VmRSS %.1f MB %s\n", options.restSeconds, rested, qPrintable(heapAndImages()));
        std::printf("session at rest: first %.0f MB, last %.0f MB, growth %.0f MB\n", first, rested, rested - first);
    }
    return 0;
}
