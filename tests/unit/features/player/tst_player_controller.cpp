// The player page's logic with a scripted engine against the stand-in backend, on shortened
// timers: the start sequence and its refusals and switches, a page closed mid-start, downloads
// played without the backend, the start-failure notice, the page's progress reports, the end of
// an item, the next item and its countdown, the buffer downgrade and the clean close. Each part
// the page composes has its own test as well (registration, progress, countdown, badges, tracks).
#include "app/AppRouter.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/player/engine/MpvProperties.h"
#include "features/player/engine/PlayerFactory.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerController.h"
#include "features/player/StreamConcurrencyService.h"
#include "nav/ArgumentMap.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "support/FakePlayer.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace velto;
using velto::test::await;
using velto::test::FakePlayer;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// The address open() fills in when a test names none. The engine is a fake that records the call,
// so nothing is fetched from it.
constexpr auto kStreamUrl = "http://media.test/film.mkv";

// Values not set here keep their defaults. The tests read the periods back from this function to
// size their waits, so a changed value carries over to most of them; the 2000 ms limit on the
// periodic reports is fixed and has to stay longer than two save periods.
PlaybackTimings shortTimings()
{
    PlaybackTimings t;
    t.heartbeat = 200ms;
    t.stopWait = 300ms;
    t.tick = 40ms;
    t.progressSave = 250ms;
    t.startFailureGrace = 200ms;
    t.badgeDebounce = 20ms;
    t.resumeDelay = 20ms;
    t.countdownStep = 40ms;
    return t;
}

// Host for the app-wide snack bars, so that they are told.
class SnackHost : public QObject {};

}  // namespace

class TestPlayerController : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    std::unique_ptr<Container> m_container;
    std::shared_ptr<TokenStorage> m_storage;
    std::shared_ptr<Router> m_router;
    // Owns the pages. A closed page stays here until cleanup, so a test can still ask it
    // isClosed() after the router has moved on.
    std::vector<std::unique_ptr<PlayerController>> m_pages;
    // Every player the factory made, oldest first, owned elsewhere. A QPointer turns null when its
    // player is destroyed.
    QList<QPointer<FakePlayer>> m_players;
    QString m_profileId;
    QString m_access;
    // Raised for each test and each data row; it keeps account addresses and settings files from
    // being shared between them.
    int m_users = 0;
    // What the overridden episodes provider returns. While it is empty the provider throws, so a
    // test that needs episodes sets it before opening the page.
    std::optional<EpisodeSeasonList> m_episodes;
    SnackHost m_snackHost;

    void makeContainer(const QUrl& backend)
    {
        // Pages go before the container, since they work with its providers until they are
        // destroyed.
        m_pages.clear();
        m_container.reset();
        m_router = std::make_shared<Router>(appRoutes(), QStringLiteral("/home"));
        m_router->start();
        std::vector<Override> overrides{
            Override::value(backendUrlProvider, backend),
            Override::value(tokenStorageProvider, m_storage),
            Override::value(playbackTimingsProvider, shortTimings()),
            Override::value(routerProvider, m_router),
            Override::value(playerFactoryProvider, PlayerFactory{[this] {
                                auto player = std::make_unique<FakePlayer>();
                                // The raw pointer is noted before ownership moves to the caller in
                                // the next statement.
                                m_players << player.get();
                                return std::unique_ptr<UnifiedPlayer>(std::move(player));
                            }}),
            Override::withFamily(episodesProvider, [this](Ref, QString) -> QCoro::Task<EpisodeSeasonList> {
                // Looked up when the provider runs, not when the container is built, so the tests
                // can fill m_episodes after init().
                if (!m_episodes)
                    throw StateError(QStringLiteral("no episodes"));
                co_return *m_episodes;
            }),
        };
        m_container = std::make_unique<Container>(std::move(overrides));
        // Pages get nothing but the engine's root context and a route, so this is how they come to
        // the container.
        m_container->attachTo(&m_engine);
    }

    // Pushing the route does not create a page here; attachPage() does that for the entry now on
    // top. After this call the router holds /home and the player.
    PlayerController* open(QVariantMap args)
    {
        if (!args.contains(QStringLiteral("streamUrl")))
            args.insert(QStringLiteral("streamUrl"), QString::fromLatin1(kStreamUrl));
        m_router->push(QString::fromLatin1(routes::kPlayer), args);
        return attachPage();
    }
    // A page for the router's top entry, as the page stack would make it.
    PlayerController* attachPage()
    {
        // The order follows what QML does with a declared object: context first, then properties,
        // then componentComplete(). The route has to be set by then, as it carries the arguments
        // of the start.
        auto page = std::make_unique<PlayerController>();
        QQmlEngine::setContextForObject(page.get(), m_engine.rootContext());
        page->setRoute(m_router->current());
        page->componentComplete();
        m_pages.push_back(std::move(page));
        return m_pages.back().get();
    }
    // A negative index means the newest player. With no player yet the index is out of range and
    // value() yields null, which opened() accepts.
    FakePlayer* player(int index = -1) { return m_players.value(index < 0 ? m_players.size() - 1 : index); }
    // The space after the word keeps other calls that merely begin with the same letters from
    // matching.
    static bool opened(FakePlayer* p) { return p && std::any_of(p->calls.begin(), p->calls.end(), [](const QString& c) { return c.startsWith(QLatin1String("open ")); }); }
    // Unlike opened(), this needs a player that exists.
    static QStringList callsStarting(FakePlayer* p, const QString& prefix)
    {
        QStringList out;
        for (const QString& c : p->calls)
            if (c.startsWith(prefix))
                out << c;
        return out;
    }
    // Filters by method because the same path can also be read with GET. Reports posted by
    // seedHistory() go to the same path and are counted too, unless the log was cleared since.
    std::vector<StandinBackend::Request> historyPosts(const QString& content)
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content)))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    std::vector<StandinBackend::Request> requestsTo(const char* path) { return m_backend.requests(QString::fromLatin1(path)); }
    // Asks the backend what it holds registered now, which is a different question from how many
    // start and stop requests were sent.
    int sessions() { return m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value(QStringLiteral("sessions")).toArray().size(); }
    void seedHistory(const QString& content, const QJsonObject& body)
    {
        // Sent directly with the account's token, not by the app's client. A failed QCOMPARE marks
        // the test as failed but returns only from this helper.
        QCOMPARE(m_backend.send("POST", QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content), m_access, body).status, 200);
    }
    // Playing at that point of an item of that length.
    void playAt(FakePlayer* p, double positionSeconds, double durationSeconds)
    {
        p->publishDuration(std::chrono::microseconds(qint64(durationSeconds * 1e6)));
        p->publishPosition(std::chrono::microseconds(qint64(positionSeconds * 1e6)));
        p->publishPlaying(true);
    }
    // Waits for both sides: the engine was told to open, and the page has noted it. It looks at
    // the newest player, so call it before opening another page.
    bool waitStarted(PlayerController* page) { return waitUntil([&] { return opened(player()) && page->streamOpened(); }); }

private slots:
    void initTestCase()
    {
        // A failure in initTestCase() makes QTest skip all the tests, which is right when there is
        // no backend to talk to.
        QVERIFY(m_backend.start());
        // Pins the language, so that the texts compared below do not depend on the machine.
        setSystemLanguages({QStringLiteral("en-GB")});
        ScaffoldMessenger::key().attachHost(&m_snackHost);
    }
    // Runs before every test and every data row. The container is made last because it takes the
    // storage and the address prepared here.
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QString::number(++m_users)));
        m_storage = memoryStorage(prefs);
        const auto account = m_backend.signInNewAccount(QStringLiteral("player%1@example.com").arg(m_users), *m_storage);
        m_access = account.access;
        m_profileId = account.profileId;
        QVERIFY(!m_profileId.isEmpty());
        // Sessions, faults and the request log are cleared after the sign-in, so its own requests
        // do not show up in a test's counts.
        m_backend.control("DELETE", QStringLiteral("/__control/streams"));
        m_backend.clearFaults();
        m_backend.clearRequests();
        m_players.clear();
        m_episodes.reset();
        AppLifecycleTracker::instance().reset();
        makeContainer(QUrl(m_backend.apiUrl()));
    }
    void cleanup()
    {
        // Destroying a page can still send the end of its registration. The container, which holds
        // the service sending it, must therefore outlive the pages until no stop is pending.
        m_pages.clear();
        // The ends of registrations of the closed pages arrive here, not in the next test.
        if (m_container) {
            const auto streams = m_container->read(streamConcurrencyProvider);
            QVERIFY(waitUntil([&] { return streams->pendingStops() == 0; }));
        }
        m_container.reset();
        m_router.reset();
    }

    void theStartRegistersThenAppliesThePresetThenOpens_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<QString>("firstSetting");
        QTest::addColumn<int>("settings");
        // arg() fills only the lowest numbered place, so the second one is left for the rows,
        // which put their size there: 250MiB on demand, 80MiB live.
        const QString firstSetting = QStringLiteral("set %1=%2").arg(QLatin1String(mpv::kDemuxerMaxBytes));
        // The counts are the properties of the desktop presets: seven on demand, and nine live
        // with the two probing limits.
        QTest::newRow("on demand") << false << firstSetting.arg(QStringLiteral("250MiB")) << 7;
        QTest::newRow("live") << true << firstSetting.arg(QStringLiteral("80MiB")) << 9;
    }
    void theStartRegistersThenAppliesThePresetThenOpens()
    {
        QFETCH(bool, live);
        QFETCH(QString, firstSetting);
        QFETCH(int, settings);
        // The delay holds back the first reply for 300 ms. That leaves time to see the request in
        // the log and check that the engine has not been touched yet.
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 300}, {"times", 1}});
        auto* page = open({{"title", "Film"}, {"channelId", "m1"}, {"isLive", live}});
        QVERIFY(AppLifecycleTracker::isPlayerActive());
        QVERIFY(waitUntil([&] { return !requestsTo(api::kStreamStart).empty(); }));
        // Nothing reaches the engine while the registration is on the way.
        QVERIFY(player()->calls.isEmpty());
        QVERIFY(waitStarted(page));
        const QStringList calls = player()->calls;
        // The settings plus the open itself, 8 or 10 calls. Any further call, such as a seek,
        // would fail here.
        QCOMPARE(calls.size(), settings + 1);
        QCOMPARE(calls.front(), firstSetting);
        QCOMPARE(calls.back(), QStringLiteral("open %1%2").arg(QLatin1String(kStreamUrl), live ? QStringLiteral(" live") : QString()));
        const auto start = requestsTo(api::kStreamStart).front().json();
        QCOMPARE(start.value(QStringLiteral("channel_id")).toString(), QStringLiteral("m1"));
        QCOMPARE(start.value(QStringLiteral("profile_id")).toString(), m_profileId);
        QCOMPARE(start.value(QStringLiteral("device_name")).toString(), QString());
        QCOMPARE(sessions(), 1);
        QCOMPARE(page->qualityLevel(), QualityLevel::high);
    }

    void aRefusalOpensNothingAndLeaves_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("message");
        // This text is expected in French although the system language is English. It names the
        // device registered in the test body, so the two have to be changed together.
        QTest::newRow("another device plays") << false << QString::fromUtf8("Source déjà utilisée par Main sur Living room TV");
        QTest::newRow("every source in use") << true << "No stream available. All sources are currently in use.";
    }
    void aRefusalOpensNothingAndLeaves()
    {
        QFETCH(bool, busy);
        QFETCH(QString, message);
        // Two ways to be refused: the backend is told that the channel is busy, or a second device
        // of the same account and profile registers first.
        if (busy)
            m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "m1"}});
        else
            QCOMPARE(m_backend.send("POST", QString::fromLatin1(api::kStreamStart), m_access,
                                    {{"device_id", "tv-1"}, {"profile_id", m_profileId}, {"device_name", "Living room TV"}})
                         .status,
                     200);
        // Drops the other device's start from the log, so that what is counted later belongs to
        // the page.
        m_backend.clearRequests();
        auto* page = open({{"channelId", "m1"}});
        // Connecting after open() is early enough: the refusal depends on a network reply, and
        // that is only handled once wait() runs the event loop.
        QSignalSpy blocked(page, &PlayerController::streamBlocked);
        QVERIFY(blocked.wait(3000));
        QCOMPARE(blocked.front().front().toString(), message);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!opened(player()));
        // The router and the page are checked straight after this call, so leaving after a refusal
        // may not wait for anything.
        page->leave();
        QCOMPARE(m_router->path(), QStringLiteral("/home"));
        QVERIFY(page->isClosed());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
        // Nothing was registered, so nothing is ended.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(requestsTo(api::kStreamStop).empty());
    }

    void aSwitchedStartOpensTheAlternativeEpisode()
    {
        // The backend will grant the start for m1 but name another channel to play from.
        m_backend.control("POST", QStringLiteral("/__control/streams/alternatives"),
                          {{"channel_id", "m1"}, {"alternative", QJsonObject{{"channel_id", "show-alt"}}}});
        // The alternative's episode has the id a25 while the page asks for e25. Only season 2 and
        // number 5 agree, so the match has to rest on these.
        const QByteArray season = "{\"season_number\":2,\"episodes\":[{\"id\":\"a25\",\"title\":\"x\",\"episode_num\":5,\"season\":2,"
                                  "\"stream_url\":\"http://media.test/alt-s2e5.mkv\"}]}";
        m_episodes = EpisodeSeasonList{EpisodeSeason::fromJson(QJsonDocument::fromJson(season).object())};
        auto* page = open({{"channelId", "m1"}, {"episodeId", "e25"}, {"episodeSeason", 2}, {"episodeNumber", 5}});
        QVERIFY(waitStarted(page));
        QCOMPARE(player()->calls.back(), QStringLiteral("open http://media.test/alt-s2e5.mkv"));
        QCOMPARE(page->activeStreamUrl(), QStringLiteral("http://media.test/alt-s2e5.mkv"));
        // The reports name the address that plays.
        playAt(player(), 120, 2400);
        player()->publishPlaying(false);
        // Looks under m1: progress stays with the item the user opened, even though the address
        // belongs to the alternative.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() == 1; }));
        QCOMPARE(historyPosts(QStringLiteral("m1"))[0].json().value(QStringLiteral("episode_stream_url")).toString(),
                 QStringLiteral("http://media.test/alt-s2e5.mkv"));
    }

    // The second column says whether the start request gets as far as the backend before the page
    // goes.
    void aPageClosedMidStartOpensNothing_data()
    {
        QTest::addColumn<QString>("slowPath");
        QTest::addColumn<bool>("registered");
        QTest::newRow("while the profile loads") << "/profiles" << false;
        QTest::newRow("while the registration is on the way") << QString::fromLatin1(api::kStreamStart) << true;
    }
    void aPageClosedMidStartOpensNothing()
    {
        QFETCH(QString, slowPath);
        QFETCH(bool, registered);
        // Only the first request to the path is slowed down. The 400 ms are the time in which the
        // page is closed.
        m_backend.addFault({{"path", slowPath}, {"delay_ms", 400}, {"times", 1}});
        auto* page = open({{"channelId", "m1"}});
        QVERIFY(waitUntil([&] { return !m_backend.requests(slowPath).empty(); }));
        // pop() closes the page before it returns, so the page's state and the lifecycle flag are
        // checked without waiting.
        QVERIFY(m_router->pop());
        QVERIFY(page->isClosed());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
        // The slow reply has come, and what it led to has gone out before the second marker.
        QVERIFY(waitUntil([&] {
            const auto slow = m_backend.requests(slowPath);
            // The status in the log stays 0 until the request has been answered.
            return !slow.empty() && slow.front().status != 0;
        }, 10000));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(!opened(player()));
        // Exactly one dispose: neither the closing nor the late reply may leave the engine running
        // or end it twice.
        QCOMPARE(callsStarting(player(), QStringLiteral("dispose")).size(), 1);
        // In the first row the profile arrives after the page has gone, so no registration may
        // follow. In the second the request was already sent.
        QCOMPARE(requestsTo(api::kStreamStart).size(), size_t(registered ? 1 : 0));
        // A registration that the backend made after the page went is ended.
        QVERIFY(waitUntil([&] { return requestsTo(api::kStreamStop).size() == size_t(registered ? 1 : 0); }));
        QCOMPARE(sessions(), 0);
    }

    void localAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        QTest::newRow("absolute path") << "/home/me/Videos/Film.mkv" << true;
        QTest::newRow("drive path") << "C:\\Users\\me\\Videos\\Film.mkv" << true;
        QTest::newRow("drive path, slashes") << "D:/Downloads/Film.mkv" << true;
        QTest::newRow("network path") << "\\\\nas\\videos\\Film.mkv" << true;
        QTest::newRow("file address") << "file:///home/me/Film.mkv" << true;
        QTest::newRow("http") << "http://media.test/film.mkv" << false;
        QTest::newRow("relative") << "Videos/Film.mkv" << false;
        // A drive letter counts only with a slash or backslash after the colon.
        QTest::newRow("a letter and a colon only") << "C:Film.mkv" << false;
    }
    void localAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(PlayerController::isLocalFileAddress(address), local);
    }

    void withoutAProfileOnlyADownloadPlays_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("plays");
        QTest::newRow("a downloaded file") << "/home/me/Videos/Film.mkv" << true;
        QTest::newRow("a file address") << "file:///home/me/Film.mkv" << true;
        QTest::newRow("a stream") << kStreamUrl << false;
    }
    void withoutAProfileOnlyADownloadPlays()
    {
        QFETCH(QString, address);
        QFETCH(bool, plays);
        // With no profile the page has nothing to register or report under. A local file can do
        // without one, a stream cannot.
        m_backend.addFault({{"method", "GET"}, {"path", "/profiles"}, {"status", 503}});
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        auto* page = open({{"channelId", "d1"}, {"streamUrl", address}});
        if (plays) {
            QVERIFY(waitStarted(page));
            // The address reaches the engine unchanged, whether it is a plain path or a file
            // address.
            QCOMPARE(player()->calls.back(), QStringLiteral("open ") + address);
            // Playing and then pausing makes a streamed item send a report, as the tests below
            // show. Here it must send none.
            playAt(player(), 60, 600);
            player()->publishPlaying(false);
            QVERIFY(!page->isClosed());
            QVERIFY(velto::test::sendMarker(m_backend, *m_container));
            // Neither registration nor progress: the backend is not asked.
            QVERIFY(requestsTo(api::kStreamStart).empty());
            QVERIFY(historyPosts(QStringLiteral("d1")).empty());
            page->exit();
            QVERIFY(waitUntil([&] { return m_router->path() == QLatin1String("/home"); }));
        } else {
            // The page closes without a call from the test, and exactly one snack bar gives the
            // reason. Only the start of the text is compared, as the rest depends on the error.
            QVERIFY(waitUntil([&] { return page->isClosed(); }));
            QVERIFY(!opened(player()));
            QCOMPARE(m_router->path(), QStringLiteral("/home"));
            QCOMPARE(snacks.size(), 1);
            QVERIFY(snacks.front().at(1).toString().startsWith(QLatin1String("Playback could not start: ")));
        }
    }

    // The live row expects no notice even though playback never begins.
    void theStartFailureNoticeShowsOnce_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("playsInTime");
        QTest::addColumn<int>("notices");
        QTest::newRow("never plays") << false << false << 1;
        QTest::newRow("plays within the grace") << false << true << 0;
        QTest::newRow("live") << true << false << 0;
    }
    void theStartFailureNoticeShowsOnce()
    {
        QFETCH(bool, live);
        QFETCH(bool, playsInTime);
        QFETCH(int, notices);
        auto* page = open({{"isLive", live}});
        QVERIFY(waitStarted(page));
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        auto* p = player();
        // The length of the grace, 200 ms here, is used below both for the pause between the
        // errors and for the waits.
        const int grace = int(shortTimings().startFailureGrace.count());
        p->publishPlaying(false);
        p->publishError(QStringLiteral("Failed to open http://media.test/…/film.mkv."));
        // The grace restarts with every error. The second comes half a grace later, the event
        // loop held meanwhile: the first one's grace cannot end in between.
        QThread::msleep(grace / 2);
        // Measured from the second error. With a grace of 200 ms the notice may come after 190 ms
        // at the earliest, allowing for the timer. Had the second error not restarted the grace,
        // the notice would come after about 100 ms and fail the check.
        QElapsedTimer sinceSecond;
        sinceSecond.start();
        p->publishError(QStringLiteral("Failed to recognize file format."));
        // Playback beginning after the errors calls the notice off.
        if (playsInTime)
            p->publishPlaying(true);
        if (notices) {
            QVERIFY(waitUntil([&] { return snacks.size() == notices; }, 10000));
            // Timers of Qt may fire up to 5 % early.
            QVERIFY2(sinceSecond.elapsed() >= grace * 95 / 100, qPrintable(QString::number(sinceSecond.elapsed())));
        } else {
            // A timer of the grace's length started after the second error has run out twice.
            QVERIFY(velto::test::waitForTicks(grace, 2));
        }
        QCOMPARE(snacks.size(), notices);
        if (notices)
            QCOMPARE(snacks.front().at(1).toString(), QStringLiteral("Unable to start replay playback"));
        // At most once per start.
        p->publishError(QStringLiteral("again"));
        // Two full graces pass after the third error, enough for a second notice to appear if one
        // had been started.
        QVERIFY(velto::test::waitForTicks(grace, 2));
        QCOMPARE(snacks.size(), notices);
    }

    void episodeReportsCarryTheEpisode()
    {
        auto* page = open({{"channelId", "show"}, {"title", "The Fifth"}, {"episodeId", "e25"}, {"episodeSeason", 2}, {"episodeNumber", 5}});
        QVERIFY(waitStarted(page));
        playAt(player(), 120, 2400);
        page->togglePlayback();
        // The pause's report, and the engine's report of the stop: the same values.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("show")).size() == 2; }));
        // Compared as bytes, so the order of the keys and the whole numbers without decimals are
        // part of what is checked.
        QCOMPARE(historyPosts(QStringLiteral("show"))[0].body,
                 QByteArray("{\"progress_seconds\":120,\"duration_seconds\":2400,\"episode_id\":\"e25\",\"episode_season\":2,\"episode_number\":5,"
                            "\"episode_title\":\"The Fifth\",\"episode_stream_url\":\"http://media.test/film.mkv\"}"));
        // Without an episode id the numbers still go, the title and address do not.
        auto* other = open({{"channelId", "show2"}, {"title", "x"}, {"episodeSeason", 1}, {"episodeNumber", 2}});
        QVERIFY(waitStarted(other));
        playAt(player(), 40, 2400);
        // Only the engine reports the stop here, without togglePlayback(), so there is one report
        // instead of two.
        player()->publishPlaying(false);
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("show2")).size() == 1; }));
        QCOMPARE(historyPosts(QStringLiteral("show2"))[0].body,
                 QByteArray(R"({"progress_seconds":40,"duration_seconds":2400,"episode_season":1,"episode_number":2})"));
    }

    void whilePlayingTheProgressGoesOutPeriodically()
    {
        auto* page = open({{"channelId", "m1"}});
        QVERIFY(waitStarted(page));
        playAt(player(), 40, 6000);
        // Nothing has paused yet, so two reports can only come from the 250 ms timer.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() >= 2; }, 2000));
        // Paused: only the pause's own report, then nothing for more than two periods.
        const int period = int(shortTimings().progressSave.count());
        player()->publishPlaying(false);
        // Without the marker the pause's report could arrive after the count is taken and look
        // like a periodic one.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        const auto count = historyPosts(QStringLiteral("m1")).size();
        // Three ticks of 250 ms: a timer still running would have sent at least one report in that
        // time.
        QVERIFY(velto::test::waitForTicks(period, 3));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(historyPosts(QStringLiteral("m1")).size(), count);
        // A live stream reports nothing periodically.
        auto* live = open({{"channelId", "l1"}, {"isLive", true}});
        QVERIFY(waitStarted(live));
        // The stream is live, so its length is given as 0.
        playAt(player(), 40, 0);
        QVERIFY(velto::test::waitForTicks(period, 3));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(historyPosts(QStringLiteral("l1")).empty());
    }

    void leavingReportsThenEndsThenStops_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("progress");
        // 2280 of 2400 is 95 %, past the 90 % from which an item counts as watched, so the whole
        // length is reported. At 50 % the position goes out as it is.
        QTest::newRow("at 95 %") << 2280.0 << 2400;
        QTest::newRow("at 50 %") << 1200.0 << 1200;
    }
    void leavingReportsThenEndsThenStops()
    {
        QFETCH(double, position);
        QFETCH(int, progress);
        auto* page = open({{"channelId", "m1"}});
        QVERIFY(waitStarted(page));
        QCOMPARE(sessions(), 1);
        playAt(player(), position, 2400);
        // Removes the start and any earlier reports, so the order below begins with what is sent
        // from here on.
        m_backend.clearRequests();
        page->exit();
        // The second call stands for an impatient second press. The counts at the end require that
        // it adds no further stop or dispose.
        page->exit();
        QVERIFY(waitUntil([&] { return m_router->path() == QLatin1String("/home"); }));
        const auto all = m_backend.requests();
        QStringList order;
        for (const auto& r : all)
            if (r.method != QLatin1String("GET"))
                order << r.method + QLatin1Char(' ') + (r.path.contains(QLatin1String("/history/")) ? QStringLiteral("history") : r.path);
        // The report first, then the end of the registration; the close adds its own report. (A
        // periodic report may come before the leaving one: the item plays until the exit.)
        const qsizetype stop = order.indexOf(QStringLiteral("DELETE /streams/stop"));
        // Everything before the stop has to be a history report, and there must be at least one.
        // With the order report, stop, report the index is 1 and one report precedes it.
        QVERIFY2(stop >= 1 && order.mid(0, stop).count(QStringLiteral("POST history")) == stop, qPrintable(order.join(QStringLiteral(", "))));
        // The report directly before the stop is the one made on leaving; earlier ones may be
        // periodic.
        QCOMPARE(historyPosts(QStringLiteral("m1"))[size_t(stop - 1)].json().value(QStringLiteral("progress_seconds")).toInt(), progress);
        QCOMPARE(callsStarting(player(), QStringLiteral("stop")).size(), 1);
        QCOMPARE(callsStarting(player(), QStringLiteral("dispose")).size(), 1);
        QCOMPARE(requestsTo(api::kStreamStop).size(), size_t(1));
        QCOMPARE(sessions(), 0);
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
    }

    void theEndOfAFilmClosesThePageAsWatched()
    {
        auto* page = open({{"channelId", "m1"}});
        QVERIFY(waitStarted(page));
        // With 1.5 s left the film may not count as finished; with 0.8 s left, further down, it
        // must.
        playAt(player(), 98.5, 100);
        // The page's tick has looked at that position.
        QVERIFY(velto::test::waitForTicks(int(shortTimings().tick.count()), 3));
        QVERIFY(!page->isClosed());
        player()->publishPosition(std::chrono::microseconds(99'200'000));
        player()->publishPlaying(false);
        QVERIFY(waitUntil([&] { return m_router->path() == QLatin1String("/home"); }));
        const auto posts = historyPosts(QStringLiteral("m1"));
        QVERIFY(!posts.empty());
        // The pause's report says 99 (at 90 %, the whole length); the end says the whole length.
        for (const auto& post : posts)
            QCOMPARE(post.body, QByteArray(R"({"progress_seconds":100,"duration_seconds":100})"));
        QCOMPARE(callsStarting(player(), QStringLiteral("stop")).size(), 1);
        QCOMPARE(sessions(), 0);
    }

    void theEndOfAnEpisodeMovesOnAndStaysRegistered()
    {
        QVariantMap next{{"streamUrl", "http://media.test/s1e2.mkv"}, {"title", "Two"}, {"channelId", "show"},
                         {"episodeId", "e12"}, {"episodeSeason", 1}, {"episodeNumber", 2}};
        // A saved position of 300 for the next episode. Without skipResumeRestore the second page
        // would have something to seek to, which is what the check near the end relies on.
        seedHistory(QStringLiteral("show"), {{"progress_seconds", 300}, {"duration_seconds", 1000}, {"episode_id", "e12"},
                                             {"episode_season", 1}, {"episode_number", 2}});
        auto* page = open({{"channelId", "show"}, {"title", "One"}, {"episodeId", "e11"}, {"episodeSeason", 1}, {"episodeNumber", 1},
                           {"nextEpisode", next}});
        QVERIFY(page->hasNextEpisode());
        QVERIFY(waitStarted(page));
        // Kept by name, because player() will mean the next page's engine after attachPage().
        auto* first = player();
        playAt(first, 999.5, 1000);
        // Half a second before the end is close enough, and the page closes even though the engine
        // never reported a stop.
        QVERIFY(waitUntil([&] { return page->isClosed(); }));
        // Replaced, not stacked: the next item's page sits where this one was.
        QCOMPARE(m_router->depth(), 2);
        QCOMPARE(m_router->current()->args().value(QStringLiteral("streamUrl")).toString(), QStringLiteral("http://media.test/s1e2.mkv"));
        QVERIFY(m_router->current()->args().value(QStringLiteral("skipResumeRestore")).toBool());
        QCOMPARE(historyPosts(QStringLiteral("show")).back().json().value(QStringLiteral("progress_seconds")).toInt(), 1000);
        // The engine is stopped before it is disposed, and nothing is called on it afterwards.
        QCOMPARE(first->calls.mid(first->calls.size() - 2), (QStringList{"stop", "dispose"}));

        // attachPage() and not open(): the first page has already put the next route in place, and
        // only the page for it is lacking.
        auto* second = attachPage();
        QVERIFY(waitStarted(second));
        playAt(player(), 0.5, 1000);
        // The new registration's first heartbeat, and whatever the client began before a marker.
        const auto heartbeatAfterLastStart = [&] {
            const auto all = m_backend.requests();
            bool started = false;
            for (auto r = all.rbegin(); r != all.rend(); ++r) {
                if (r->path == QLatin1String(api::kStreamHeartbeat))
                    started = true;
                if (r->path == QLatin1String(api::kStreamStart))
                    return started;
            }
            return false;
        };
        QVERIFY(waitUntil(heartbeatAfterLastStart, 10000));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        // Registered for the next item, with its heartbeat; no end of registration came after it.
        const auto all = m_backend.requests();
        // Both begin at -1, so a log without any stop also satisfies the comparison below.
        qsizetype lastStart = -1, lastStop = -1;
        for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
            if (all[i].path == QLatin1String(api::kStreamStart))
                lastStart = i;
            if (all[i].path == QLatin1String(api::kStreamStop))
                lastStop = i;
        }
        QVERIFY(lastStart > lastStop);
        // The second start took the place of the first registration: one session, neither two nor
        // none.
        QCOMPARE(sessions(), 1);
        QVERIFY(!requestsTo(api::kStreamHeartbeat).empty());
        // The next item starts at its beginning despite its saved position.
        QVERIFY(callsStarting(player(), QStringLiteral("seek")).isEmpty());
        QVERIFY(AppLifecycleTracker::isPlayerActive());
    }

    void theCountdownMovesOnUnlessCancelled_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("runs out") << false;
        QTest::newRow("cancelled") << true;
    }
    void theCountdownMovesOnUnlessCancelled()
    {
        QFETCH(bool, cancel);
        // Saved before the page opens. At 95 % of 2400 s the countdown is due at 2280; 2279 is one
        // second short and must not start it.
        await(m_storage->saveNextEpisodeTriggerPercent(95));
        auto* page = open({{"channelId", "show"}, {"nextEpisode", QVariantMap{{"streamUrl", "http://media.test/next.mkv"}}}});
        QVERIFY(waitStarted(page));
        playAt(player(), 2279, 2400);
        QVERIFY(velto::test::waitForTicks(int(shortTimings().tick.count()), 3));
        QVERIFY(!page->autoPlayCountdownActive());
        player()->publishPosition(std::chrono::seconds(2280));
        QVERIFY(waitUntil([&] { return page->autoPlayCountdownActive(); }));
        // The countdown begins at 10 and drops every 40 ms. waitUntil may notice it a step or two
        // late, so 9 and 8 are accepted as well.
        QVERIFY(page->autoPlayCountdown() <= 10 && page->autoPlayCountdown() >= 8);
        if (cancel) {
            page->cancelAutoPlay();
            // Longer than the whole countdown would have taken.
            QVERIFY(velto::test::waitForTicks(int(shortTimings().countdownStep.count()), 12));
            QVERIFY(!page->isClosed());
            QVERIFY(!page->autoPlayCountdownActive());
            // The very end still moves on.
            player()->publishPosition(std::chrono::microseconds(2399'500'000));
        }
        QVERIFY(waitUntil([&] { return page->isClosed(); }, 3000));
        QCOMPARE(m_router->current()->args().value(QStringLiteral("streamUrl")).toString(), QStringLiteral("http://media.test/next.mkv"));
        // Either way the item is left as watched: the last report carries the whole 2400 s, also
        // when the countdown ran out at 2280.
        QCOMPARE(historyPosts(QStringLiteral("show")).back().json().value(QStringLiteral("progress_seconds")).toInt(), 2400);
    }

    void threeStallsStepTheBuffersDown()
    {
        auto* page = open({});
        QVERIFY(waitStarted(page));
        auto* p = player();
        // Only the change to buffering counts as a stall, so this makes three. They come at once
        // by the real clock, well inside the window of a minute.
        for (int i = 0; i < 3; ++i) {
            p->publishBuffering(true);
            p->publishBuffering(false);
        }
        QCOMPARE(page->qualityLevel(), QualityLevel::medium);
        // One configuration from the start and one from the step. The first entry of the second is
        // the maximum of the desktop's medium preset.
        QCOMPARE(p->configurations.size(), 2);
        QCOMPARE(p->configurations.back().front(), (std::pair<QString, QString>{mpv::kDemuxerMaxBytes, "160MiB"}));
        // Quiet for a while after a step: three more stalls at once change nothing.
        for (int i = 0; i < 3; ++i) {
            p->publishBuffering(true);
            p->publishBuffering(false);
        }
        QCOMPARE(page->qualityLevel(), QualityLevel::medium);
        QVERIFY(!callsStarting(p, QStringLiteral("open")).isEmpty());
        // The smaller buffers are applied to the running stream; a second open would interrupt
        // playback.
        QCOMPARE(callsStarting(p, QStringLiteral("open")).size(), 1);
    }

    void closingRefreshesTheHistory()
    {
        seedHistory(QStringLiteral("m1"), {{"progress_seconds", 100}, {"duration_seconds", 1000}});
        // Reading both providers before the page opens gives them a value to hold, so a missing
        // refresh would show as the old 100.
        QCOMPARE(await(m_container->future(channelProgressProvider(QStringLiteral("m1")))).progressSeconds(), 100);
        QCOMPARE(await(m_container->future(watchHistoryProvider)).size(), 1);
        auto* page = open({{"channelId", "m1"}});
        QVERIFY(waitStarted(page));
        // 400 of 1000 is below the 90 % mark, so the position is reported as it is.
        playAt(player(), 400, 1000);
        player()->publishPlaying(false);
        // The seeding's report, then the pause's, answered.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() == 2 && historyPosts(QStringLiteral("m1")).back().status == 200; }));
        // While the page shows the lists stay as they were.
        QCOMPARE(await(m_container->future(channelProgressProvider(QStringLiteral("m1")))).progressSeconds(), 100);
        QVERIFY(m_router->pop());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
        // The backend has known 400 since the pause. The new value appears here because the
        // closing page makes both providers read again.
        QCOMPARE(await(m_container->future(channelProgressProvider(QStringLiteral("m1")))).progressSeconds(), 400);
        QCOMPARE(await(m_container->future(watchHistoryProvider)).front().progressSeconds(), 400);
        QCOMPARE(callsStarting(player(), QStringLiteral("dispose")).size(), 1);
        // The end of the registration is sent while the page closes and is not awaited by pop(),
        // hence the wait.
        QVERIFY(waitUntil([&] { return sessions() == 0; }));
    }
};

VELTO_TEST_MAIN(TestPlayerController)
#include "tst_player_controller.moc"
