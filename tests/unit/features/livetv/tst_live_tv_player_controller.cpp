// The live-TV player's logic over scripted engines against the stand-in backend, on shortened
// timers: the opening (registration, then the preset, then the stream), refusals at the opening
// and at a switch, the races of switching (presses before a switch, requests during one, a page
// closed while a registration is on the way, a backend that does not answer the end of a
// registration), the number entry, the Back ladder, the pause, recovery held during a switch, and
// each channel's own badges.
#include "app/AppRouter.h"
#include "features/livetv/LiveTvPlayerController.h"
#include "features/livetv/LiveTvTimings.h"
#include "features/player/engine/MpvProperties.h"
#include "features/player/engine/PlayerFactory.h"
#include "features/player/LiveRecovery.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/StreamConcurrencyService.h"
#include "nav/LiveTvNavigation.h"
#include "nav/LiveTvState.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "support/FakePlayer.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QJsonArray>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::FakePlayer;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;
using namespace std::chrono_literals;

namespace {

// More than nine, so that typed numbers need two digits: 15 is the last that exists and 16 the
// first that does not.
constexpr int kChannels = 15;

// The number counts from 1 and is the one in the id and the stream address, while positions in a
// list count from 0: channelList()[2] is "c3". Expected values below keep shifting by one for this
// reason.
Channel zapChannel(int number, const QString& name = {}, const QString& extension = QStringLiteral("ts"))
{
    return Channel::fromJson(QJsonObject{{"id", QStringLiteral("c%1").arg(number)},
                                         {"source_id", "s1"},
                                         {"name", name.isEmpty() ? QStringLiteral("Channel %1").arg(number) : name},
                                         {"type", "live"},
                                         {"container_extension", extension},
                                         {"stream_url", QStringLiteral("http://tv.example/live/u/p/%1.ts").arg(number)},
                                         {"created_at", "2024-03-09T21:00:00Z"}});
}

QList<Channel> channelList(int count = kChannels)
{
    QList<Channel> list;
    for (int i = 1; i <= count; ++i)
        list << zapChannel(i);
    return list;
}

// Has to give the same address as stream_url in zapChannel(), since the tests compare it with the
// address the player was told to open.
QString streamOf(int number)
{
    return QStringLiteral("http://tv.example/live/u/p/%1.ts").arg(number);
}

// The values are chosen against each other. A switch begins 50 ms after its request and settles
// for 80 ms, so tests that expect no switch wait for a multiple of these. The limit on waiting for
// a stop, 400 ms, is above the 300 ms of stopWait in playbackTimings(). Changing one value can
// make a test's wait too short to prove anything.
LiveTvTimings liveTimings()
{
    LiveTvTimings t;
    t.banner = 400ms;
    t.digitCommit = 150ms;
    t.switchDelay = 50ms;
    t.switchSettle = 80ms;
    t.stopLimit = 400ms;
    return t;
}

PlaybackTimings playbackTimings()
{
    PlaybackTimings t;
    t.heartbeat = 5000ms;
    t.stopWait = 300ms;
    t.badgeDebounce = 20ms;
    return t;
}

// The first pause before a restart is 40 ms. Tests that expect no restart wait three times that,
// 120 ms, so raising it also lengthens them, and the delayed replies they run under must stay
// longer.
LiveRecoveryTimings recoveryTimings()
{
    LiveRecoveryTimings t;
    t.backoff = {40ms, 80ms, 120ms, 160ms};
    t.bufferingTimeout = 600ms;
    t.watchdogInterval = 50ms;
    t.stallThreshold = 400ms;
    return t;
}

class SnackHost : public QObject {};

}  // namespace

// Each test, and each data row, runs with its own account, token store, container and router
// against one backend shared by the whole class. What outlives a test (sessions, faults and
// recorded requests at the backend, the lifecycle tracker) is therefore put back in init(). The
// helpers drive a page without QML: open() navigates and attaches a page, and play() also waits
// for the picture.
class TestLiveTvPlayerController : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    std::unique_ptr<Container> m_container;
    std::shared_ptr<TokenStorage> m_storage;
    std::shared_ptr<Router> m_router;
    // Owns the pages; the pointers that open() and play() return stay valid until this is cleared,
    // not merely until the page has closed.
    std::vector<std::unique_ptr<LiveTvPlayerController>> m_pages;
    // Position is the order of creation and matches the number in m_engineLog. Entries are never
    // removed during a test: a deleted player leaves a null pointer behind, so the size counts the
    // players ever made.
    QList<QPointer<FakePlayer>> m_players;
    // "open <player>" when a player starts playing, "dispose <player>" when it is released.
    QStringList m_engineLog;
    QString m_profileId;
    QString m_access;
    // Never reset, so that account names and storage files stay distinct across tests and across
    // the data rows of one test.
    int m_users = 0;
    SnackHost m_snackHost;

    // Builds what a page needs to run: a started router and a container in which the backend
    // address, token store, timings, router and player factory are replaced by those of the test.
    void makeContainer()
    {
        // Pages go before the container they work with; the other way round, they would be
        // destroyed after the services they use.
        m_pages.clear();
        m_container.reset();
        // The router starts at /home, so a page that has left is recognised by the path being
        // /home again.
        m_router = std::make_shared<Router>(appRoutes(), QStringLiteral("/home"));
        m_router->start();
        std::vector<Override> overrides{
            Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
            Override::value(tokenStorageProvider, m_storage),
            Override::value(playbackTimingsProvider, playbackTimings()),
            Override::value(liveTvTimingsProvider, liveTimings()),
            Override::value(liveRecoveryTimingsProvider, recoveryTimings()),
            Override::value(routerProvider, m_router),
            Override::value(playerFactoryProvider, PlayerFactory{[this] {
                                auto player = std::make_unique<FakePlayer>();
                                // Taken before the player is added, so the first one is 0 and the
                                // number equals its position in m_players. The handlers below hold
                                // a copy, which still fits once the player itself is gone.
                                const int n = int(m_players.size());
                                m_players << player.get();
                                // The signal also reports the end of playing; only a start is
                                // logged, or a pause or stop would appear as another opening.
                                connect(player.get(), &UnifiedPlayer::playingStream, this, [this, n](bool playing) {
                                    if (playing)
                                        m_engineLog << QStringLiteral("open %1").arg(n);
                                });
                                connect(player.get(), &UnifiedPlayer::disposed, this, [this, n] { m_engineLog << QStringLiteral("dispose %1").arg(n); });
                                // Ownership passes to the code that asked for the player. The test
                                // keeps only the guarded pointer, so it can see a player deleted
                                // without keeping it alive.
                                return std::unique_ptr<UnifiedPlayer>(std::move(player));
                            }}),
        };
        m_container = std::make_unique<Container>(std::move(overrides));
        m_container->attachTo(&m_engine);
    }

    // The live-TV player over `channels` at `index`, as a channel tile opens it.
    LiveTvPlayerController* open(int index = 0, const QList<Channel>& channels = channelList())
    {
        navigateToLiveTv(*m_router, *m_container, channels[index], channels, channels[index].name());
        // Navigation may end somewhere else; then there is no page to attach, and callers see
        // null.
        if (m_router->path() != QLatin1String("/live-tv"))
            return nullptr;
        return attachPage();
    }
    // Does by hand what the QML engine would do for the page: gives it a context, its route, and
    // then the completed signal. The order matters, because componentComplete() is where the page
    // starts its work, and by then it must have its route and be able to reach the container
    // through the engine. Tests that set the stored list themselves call this directly after
    // pushing the route.
    LiveTvPlayerController* attachPage()
    {
        auto page = std::make_unique<LiveTvPlayerController>();
        QQmlEngine::setContextForObject(page.get(), m_engine.rootContext());
        page->setRoute(m_router->current());
        page->componentComplete();
        m_pages.push_back(std::move(page));
        return m_pages.back().get();
    }
    // Opened and playing.
    LiveTvPlayerController* play(int index = 0, const QList<Channel>& channels = channelList())
    {
        auto* page = open(index, channels);
        // Both conditions are needed: the page can have a player that is not playing yet. A page
        // that never gets there gives null, which the caller's QVERIFY reports.
        if (!page || !waitUntil([&] { return page->player() != nullptr && player()->isPlaying(); }))
            return nullptr;
        return page;
    }
    // Without an index, the player made last, which during a switch may not be the one the page
    // shows. value() gives null for a position that does not exist, so an empty list is no error
    // here.
    FakePlayer* player(int index = -1) { return m_players.value(index < 0 ? m_players.size() - 1 : index); }
    // Counts whole entries, not parts of them: "open <address> live" must match in full.
    static int count(FakePlayer* p, const QString& call) { return int(p->calls.count(call)); }
    std::vector<StandinBackend::Request> requestsTo(const char* path) { return m_backend.requests(QString::fromLatin1(path)); }
    // The channels of the registrations asked for, and the ends, in order: "start c1", "stop".
    QStringList registry()
    {
        QStringList out;
        // Requests of other kinds are skipped, so a heartbeat or a profile lookup between them
        // does not upset the exact sequences the tests compare.
        for (const auto& r : m_backend.requests()) {
            if (r.path == QLatin1String(api::kStreamStart))
                out << QStringLiteral("start ") + r.json().value(QStringLiteral("channel_id")).toString();
            else if (r.path == QLatin1String(api::kStreamStop))
                out << QStringLiteral("stop");
        }
        return out;
    }
    // What the backend holds now, as against registry(), which tells what it was asked. A refused
    // start appears there but not here.
    QJsonArray sessions() { return m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value(QStringLiteral("sessions")).toArray(); }
    // The position kept in the container, outside the page. It is to follow a switch that went
    // through and to stay put on one that was refused.
    int storedIndex() { return m_container->read(liveTvStateProvider).currentIndex(); }
    // The second argument of handleKey() marks a repeat of a held key, so these are separate
    // presses. The answer is dropped; tests that care whether the key was taken call handleKey()
    // themselves.
    static void press(LiveTvPlayerController* page, int key, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            page->handleKey(key, false);
    }
    // Takes a session for a second device of the same account, with the same profile. With
    // max_streams at 1 this uses up the only place, so the page's next start is refused.
    void registerOtherDevice()
    {
        QCOMPARE(m_backend.send("POST", QString::fromLatin1(api::kStreamStart), m_access,
                                {{"device_id", "tv-1"}, {"profile_id", m_profileId}, {"device_name", "Living room TV"}})
                     .status,
                 200);
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
        QVERIFY(m_backend.start());
        // Fixed, so that the English messages compared below do not depend on the language of the
        // machine.
        setSystemLanguages({QStringLiteral("en-GB")});
        ScaffoldMessenger::key().attachHost(&m_snackHost);
    }
    void init()
    {
        // The running number is needed beside the function name, because the rows of a data-driven
        // test share that name and would share their tokens too.
        m_storage = memoryStorage(m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QString::number(++m_users))));
        const auto account = m_backend.signInNewAccount(QStringLiteral("livetv%1@example.com").arg(m_users), *m_storage);
        m_access = account.access;
        m_profileId = account.profileId;
        QVERIFY(!m_profileId.isEmpty());
        m_backend.control("DELETE", QStringLiteral("/__control/streams"));
        // One stream at a time is what makes a switch demanding: the old registration has to end
        // before the new one can be granted. Set afresh for each test, as
        // refusedAgainNothingPlaysAndThePageGoes() changes it.
        m_backend.control("POST", QStringLiteral("/__control/streams/config"), {{"max_streams", 1}});
        m_backend.clearFaults();
        // Comes after the sign-in, whose requests would otherwise be counted among those of the
        // page.
        m_backend.clearRequests();
        m_players.clear();
        m_engineLog.clear();
        // The tracker is one instance for the whole process, so a test that failed with a player
        // active would otherwise mark the next one.
        AppLifecycleTracker::instance().reset();
        makeContainer();
    }
    void cleanup()
    {
        // Pages go first, so that the stops they send on closing are already counted in
        // pendingStops() when the wait below begins.
        m_pages.clear();
        // The ends of registrations of the closed pages arrive here, not in the next test.
        if (m_container) {
            // The service lives in the container, which must therefore outlast the wait. The 8
            // seconds leave room for the replies held for 4 seconds in
            // aBackendThatDoesNotAnswerTheEndHoldsNoKey().
            const auto streams = m_container->read(streamConcurrencyProvider);
            QVERIFY(waitUntil([&] { return streams->pendingStops() == 0; }, 8000));
        }
        m_container.reset();
        m_router.reset();
    }

    // --- opening ---

    void theOpeningRegistersThenWritesThePresetThenOpens()
    {
        // Holding the reply for 300 ms opens a stretch in which the request has arrived but is not
        // answered; the checks on the missing engine and the refused key need it.
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 300}, {"times", 1}});
        auto* page = open(2);
        QVERIFY(page);
        QVERIFY(AppLifecycleTracker::isPlayerActive());
        QVERIFY(page->isLoading());
        QCOMPARE(page->channelNumber(), 3);
        QVERIFY(page->overlays()->isBannerVisible());
        QVERIFY(waitUntil([&] { return !requestsTo(api::kStreamStart).empty(); }));
        // While the registration is on the way: no engine, and the keys are not the page's.
        QVERIFY(m_players.isEmpty());
        QVERIFY(!page->handleKey(Qt::Key_Down, false));
        QVERIFY(waitUntil([&] { return page->player() != nullptr; }));
        QVERIFY(waitUntil([&] { return player()->isPlaying(); }));
        const QStringList calls = player()->calls;
        // Ten calls with the open as the last: the nine before it come from the preset. An option
        // set after the open would change the last entry even if the count stayed the same.
        QCOMPARE(calls.size(), 10);
        QCOMPARE(calls.front(), QStringLiteral("set %1=80MiB").arg(QLatin1String(mpv::kDemuxerMaxBytes)));
        QCOMPARE(calls.back(), QStringLiteral("open %1 live").arg(streamOf(3)));
        const auto start = requestsTo(api::kStreamStart).front().json();
        QCOMPARE(start.value(QStringLiteral("channel_id")).toString(), QStringLiteral("c3"));
        QCOMPARE(start.value(QStringLiteral("source_id")).toString(), QStringLiteral("s1"));
        QCOMPARE(start.value(QStringLiteral("profile_id")).toString(), m_profileId);
        QCOMPARE(sessions().size(), 1);
        // The banner runs out.
        QVERIFY(waitUntil([&] { return !page->overlays()->isBannerVisible(); }));
    }

    // The page may find a position that no longer fits its list. With 15 channels, 40 becomes 14
    // and -3 becomes 0, and the page opens that channel instead of leaving.
    void aStoredPositionIsClampedToTheList_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        QTest::newRow("beyond the end") << 40 << kChannels - 1;
        QTest::newRow("negative") << -3 << 0;
    }
    void aStoredPositionIsClampedToTheList()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        // Written straight into the state, since navigateToLiveTv() is given a channel of the list
        // and is no way to a position outside it.
        m_container->notifier(liveTvStateProvider).setState(LiveTvState(channelList(), stored));
        m_router->push(QStringLiteral("/live-tv"));
        auto* page = attachPage();
        QCOMPARE(page->currentIndex(), shown);
        QVERIFY(waitUntil([&] { return page->player() != nullptr; }));
        QCOMPARE(player()->calls.back(), QStringLiteral("open %1 live").arg(streamOf(shown + 1)));
    }

    // With no channel there is nothing to clamp to, so the page closes itself before asking for a
    // registration or a player.
    void anEmptyListLeavesWithoutRegistering()
    {
        m_container->notifier(liveTvStateProvider).setState(LiveTvState({}, 0));
        m_router->push(QStringLiteral("/live-tv"));
        auto* page = attachPage();
        QVERIFY(waitUntil([&] { return page->isClosed(); }));
        QCOMPARE(m_router->path(), QStringLiteral("/home"));
        QVERIFY(requestsTo(api::kStreamStart).empty());
        QVERIFY(m_players.isEmpty());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
    }

    void aRefusalAtTheOpeningPlaysNothing_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("message");
        // The text is expected in French although the interface is in English, and must be kept
        // exactly as it is. fromUtf8 is for the accented letters.
        QTest::newRow("another device plays") << false << QString::fromUtf8("Source déjà utilisée par Main sur Living room TV");
        QTest::newRow("every source in use") << true << "No stream available. All sources are currently in use.";
    }
    void aRefusalAtTheOpeningPlaysNothing()
    {
        QFETCH(bool, busy);
        QFETCH(QString, message);
        // Two ways to be refused: the channel's sources are all marked busy, or another device
        // already holds the account's only place.
        if (busy)
            m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "c1"}});
        else
            registerOtherDevice();
        auto* page = open(0);
        // Attached only after open() has returned. That is early enough because the refusal
        // depends on a reply, which arrives once the event loop runs in wait().
        QSignalSpy blocked(page, &LiveTvPlayerController::streamBlocked);
        QVERIFY(blocked.wait(3000));
        QCOMPARE(blocked.front().front().toString(), message);
        QVERIFY(!page->isLoading());
        QVERIFY(m_players.isEmpty());
        // The refusal ends the loading but the page is closed here by leave(), the call that also
        // frees the player-active mark.
        page->leave();
        QCOMPARE(m_router->path(), QStringLiteral("/home"));
        QVERIFY(page->isClosed());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
    }

    // An answer of 200 with a body that is not JSON is neither a grant nor a refusal. The channel
    // plays all the same, so a broken registry does not stop television. The fault applies twice:
    // once for the opening and once for the switch.
    void aRegistryAnswerThatCannotBeReadPlaysUnregistered()
    {
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"status", 200}, {"body", "<html>busy</html>"}, {"times", 2}});
        auto* page = play(0);
        QVERIFY(page);
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 1 && !page->isSwitching(); }));
        QCOMPARE(player()->calls.back(), QStringLiteral("open %1 live").arg(streamOf(2)));
    }

    void aFailedProfileLookupLeaves()
    {
        m_backend.addFault({{"method", "GET"}, {"path", "/profiles"}, {"status", 503}});
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        auto* page = open(0);
        QVERIFY(waitUntil([&] { return page->isClosed(); }));
        QCOMPARE(m_router->path(), QStringLiteral("/home"));
        QVERIFY(m_players.isEmpty());
        QCOMPARE(snacks.size(), 1);
        // Only the beginning is compared, because the rest describes the error and is not this
        // test's matter.
        QVERIFY(snacks.front().at(1).toString().startsWith(QLatin1String("Playback could not start: ")));
    }

    // A registration answered once the page has gone makes no player, and is ended.
    void aPageClosedWhileARegistrationIsOnTheWay_data()
    {
        QTest::addColumn<bool>("atTheOpening");
        QTest::newRow("at the opening") << true;
        QTest::newRow("during a switch") << false;
    }
    void aPageClosedWhileARegistrationIsOnTheWay()
    {
        QFETCH(bool, atTheOpening);
        LiveTvPlayerController* page = nullptr;
        if (atTheOpening) {
            // Set before the page opens, so that its very first registration is the slow one.
            m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 400}, {"times", 1}});
            page = open(0);
        } else {
            page = play(0);
            QVERIFY(page);
            // Forgets the opening's start; otherwise the wait for a start below would be satisfied
            // at once, before the switch had asked for its own.
            m_backend.clearRequests();
            m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 400}, {"times", 1}});
            press(page, Qt::Key_Down);
        }
        // None at the opening, one during a switch. The late reply must leave this number as it
        // is.
        const qsizetype players = m_players.size();
        QVERIFY(waitUntil([&] { return !requestsTo(api::kStreamStart).empty(); }));
        // The route is removed from outside, not through leave(), so the page has to notice and
        // close by itself, at once.
        QVERIFY(m_router->pop());
        QVERIFY(page->isClosed());
        QVERIFY(!AppLifecycleTracker::isPlayerActive());
        // The slow reply has come, and what it led to has gone out before the second marker.
        QVERIFY(waitUntil([&] {
            // A request is listed as soon as it arrives and has status 0 until it is answered, so
            // its presence alone does not show that the slow reply has gone out.
            const auto starts = requestsTo(api::kStreamStart);
            return !starts.empty() && starts.back().status != 0;
        }, 10000));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(m_players.size(), players);
        // The late reply granted a session to a page that no longer exists. Unless it is ended, it
        // would hold the account's only place.
        QVERIFY(waitUntil([&] { return sessions().isEmpty(); }));
        if (!atTheOpening)
            QVERIFY(player()->isDisposed());
    }

    // --- switching ---

    void upAndDownWrap_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        // The list is a ring of 15: one before position 0 is 14, and one after 14 is 0.
        QTest::newRow("up from the first") << 0 << int(Qt::Key_Up) << kChannels - 1;
        QTest::newRow("down from the last") << kChannels - 1 << int(Qt::Key_Down) << 0;
        QTest::newRow("up") << 5 << int(Qt::Key_Up) << 4;
        QTest::newRow("down") << 5 << int(Qt::Key_Down) << 6;
    }
    void upAndDownWrap()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        auto* page = play(from);
        QVERIFY(page);
        press(page, key);
        QVERIFY(waitUntil([&] { return page->currentIndex() == to; }));
        QCOMPARE(storedIndex(), to);
        QCOMPARE(player()->calls.back(), QStringLiteral("open %1 live").arg(streamOf(to + 1)));
    }

    void pressesBeforeTheSwitchMoveOneChannel()
    {
        auto* page = play(3);
        QVERIFY(page);
        // Held or repeated: the repeats do nothing, and every press asks for the same neighbour.
        page->handleKey(Qt::Key_Down, true);
        // The position does not move until a switch goes through, so three presses at 3 all mean
        // 4. Counting them up would lead to 6.
        press(page, Qt::Key_Down, 3);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 4 && !page->isSwitching(); }));
        // Longer than a delay and a settle since, and the registrations begun meanwhile are in.
        QVERIFY(velto::test::waitForTicks(int(liveTimings().switchSettle.count()), 2));
        // The marker is a request of its own. Once it has been seen, a start sent before it would
        // be in the record too, so the exact list below also proves that no further one is coming.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(page->currentIndex(), 4);
        QCOMPARE(registry(), (QStringList{"start c4", "stop", "start c5"}));
        QCOMPARE(m_players.size(), 2);
    }

    void aSwitchEndsTheRegistrationThenOpensTheNextBeforeReleasingThePrevious()
    {
        auto* page = play(0);
        QVERIFY(page);
        // Hidden first, so that the banner seen after the switch must have been brought up by the
        // switch.
        page->overlays()->hideBanner();
        page->toggleChannelList();
        QVERIFY(page->overlays()->isChannelListOpen());
        page->switchToChannel(6);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 6; }));
        // The stop comes before the start, as the account has one place only and the new channel
        // would be refused while the old one holds it.
        QCOMPARE(registry(), (QStringList{"start c1", "stop", "start c7"}));
        // The engines overlap the other way round: the next player opens before the previous is
        // released, so for a moment both exist.
        QCOMPARE(m_engineLog, (QStringList{"open 0", "open 1", "dispose 0"}));
        QCOMPARE(storedIndex(), 6);
        // The list closes and the banner shows the new channel.
        QVERIFY(!page->overlays()->isChannelListOpen());
        QVERIFY(page->overlays()->isBannerVisible());
        QCOMPARE(page->channelFacts().title, QStringLiteral("Channel 7"));
        QCOMPARE(sessions().size(), 1);
        QCOMPARE(sessions()[0].toObject().value(QStringLiteral("channel_id")).toString(), QStringLiteral("c7"));
        // Settled, the switch is over.
        QVERIFY(waitUntil([&] { return !page->isSwitching(); }));
    }

    void choosingTheChannelShownDoesNothing()
    {
        auto* page = play(4);
        QVERIFY(page);
        page->toggleChannelList();
        page->switchToChannel(4);
        // Two delays of 50 ms: a switch that had been asked for would have begun by now.
        QVERIFY(velto::test::waitForTicks(int(liveTimings().switchDelay.count()), 2));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(!page->isSwitching());
        // Choosing the current channel is ignored altogether, so not even the list closes.
        QVERIFY(page->overlays()->isChannelListOpen());
        QCOMPARE(registry(), QStringList{"start c5"});
    }

    void onlyTheLatestRequestDuringASwitchIsCarriedOut()
    {
        auto* page = play(0);
        QVERIFY(page);
        // Long enough for both later requests to fall within the first switch. It applies once, so
        // the switch to the ninth channel is answered without delay.
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 1500}, {"times", 1}});
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->isSwitching(); }));
        page->switchToChannel(5);
        QVERIFY(waitUntil([&] { return page->zapper().pending() == 5; }));
        // One place holds the waiting request, and a newer one takes it over: 8 replaces 5, and
        // the sixth channel is never asked for.
        page->switchToChannel(8);
        QVERIFY(waitUntil([&] { return page->zapper().pending() == 8; }));
        QCOMPARE(page->currentIndex(), 0);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 8 && !page->isSwitching(); }));
        // The switch under way is not abandoned: the second channel is registered and then ended
        // like any other before the ninth begins. This is also why three players are made, not
        // two.
        QCOMPARE(registry(), (QStringList{"start c1", "stop", "start c2", "stop", "start c9"}));
        QCOMPARE(m_players.size(), 3);
        QCOMPARE(storedIndex(), 8);
    }

    void aRefusedSwitchKeepsTheChannelShown()
    {
        // The channel at position 2, the one the test will choose.
        m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "c3"}});
        auto* page = play(0);
        QVERIFY(page);
        page->overlays()->hideBanner();
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        QSignalSpy blocked(page, &LiveTvPlayerController::streamBlocked);
        page->switchToChannel(2);
        QVERIFY(snacks.wait(3000));
        QCOMPARE(snacks.front().at(1).toString(), QStringLiteral("No stream available. All sources are currently in use."));
        // The channel shown asked for its registration again, and had it before the switch ended.
        QVERIFY(waitUntil([&] { return !page->isSwitching(); }));
        // No stop follows the refused start, as nothing was granted. The first channel had given
        // up its registration for the switch, so it has to ask again to go on playing registered.
        QCOMPARE(registry(), (QStringList{"start c1", "stop", "start c3", "start c1"}));
        QCOMPARE(sessions().size(), 1);
        QCOMPARE(page->currentIndex(), 0);
        QCOMPARE(storedIndex(), 0);
        QCOMPARE(m_players.size(), 1);
        QVERIFY(!player()->isDisposed());
        // The banner belongs to a new channel, and none came.
        QVERIFY(!page->overlays()->isBannerShown());
        // With a picture to go back to, a refusal is only a passing message. The signal for the
        // blocking dialog is kept for when nothing can play.
        QVERIFY(blocked.isEmpty());
        // The next channel still switches.
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 1; }));
    }

    void refusedAgainNothingPlaysAndThePageGoes()
    {
        auto* page = play(0);
        QVERIFY(page);
        // Another device takes the account's only stream while this one plays.
        m_backend.control("POST", QStringLiteral("/__control/streams/config"), {{"max_streams", 2}});
        // The limit is raised to 2 just for this call, so that the second device can register
        // beside the first, and lowered again afterwards. Both sessions then exist, one over the
        // limit.
        registerOtherDevice();
        m_backend.control("POST", QStringLiteral("/__control/streams/config"), {{"max_streams", 1}});
        QSignalSpy blocked(page, &LiveTvPlayerController::streamBlocked);
        // The page gives up its own session, and the start for the next channel is refused because
        // the other device fills the limit. Asking again for the old channel fails for the same
        // reason, so nothing is left to play.
        press(page, Qt::Key_Down);
        QVERIFY(blocked.wait(3000));
        QCOMPARE(blocked.front().front().toString(), QString::fromUtf8("Source déjà utilisée par Main sur Living room TV"));
        QVERIFY(player()->isDisposed());
        QCOMPARE(page->player(), nullptr);
        QVERIFY(!page->isLoading());
        QVERIFY(!page->isSwitching());
        // Nothing but the dialog's way out remains.
        QVERIFY(page->handleKey(Qt::Key_Down, false));
        page->leave();
        QCOMPARE(m_router->path(), QStringLiteral("/home"));
        // The remaining session is that of the other device; leaving must not end it.
        QCOMPARE(sessions().size(), 1);
    }

    void aBackendThatDoesNotAnswerTheEndHoldsNoKey()
    {
        auto* page = play(0);
        QVERIFY(page);
        // Two faults, one for the stop of the switch and one for that of leaving. At 4000 ms they
        // outlast the 3000 ms waits below, so those pass only if the page goes on without the
        // answer.
        m_backend.addFault({{"method", "DELETE"}, {"path", api::kStreamStop}, {"delay_ms", 4000}, {"times", 2}});
        // The switch goes on at the stop limit; the next start follows once the service's own
        // wait for the stop is over.
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 1; }, 3000));
        QVERIFY(waitUntil([&] { return !page->isSwitching(); }));
        // Leaving too.
        page->overlays()->hideBanner();
        // The banner was brought up by the switch; with it showing, Back would only hide it and
        // not leave.
        press(page, Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return m_router->path() == QLatin1String("/home"); }, 3000));
        QVERIFY(page->isClosed());
    }

    // --- keys ---

    void typedNumbers_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("to");
        // Typed numbers count from 1 and positions from 0, so 12 leads to 11. In these rows -1
        // means that no switch is expected.
        QTest::newRow("1, 2: the twelfth") << QList<int>{Qt::Key_1, Qt::Key_2} << 11;
        QTest::newRow("the last") << QList<int>{Qt::Key_1, Qt::Key_5} << 14;
        QTest::newRow("0: none") << QList<int>{Qt::Key_0} << -1;
        QTest::newRow("above the count: none") << QList<int>{Qt::Key_1, Qt::Key_6} << -1;
        // Twelve nines exceed what an int can hold, so they must be dropped and not wrap round to
        // some channel. The parentheses make it twelve copies; braces would make a list of two
        // keys.
        QTest::newRow("too long to be a number: none") << QList<int>(12, Qt::Key_9) << -1;
    }
    void typedNumbers()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, to);
        auto* page = play(0);
        QVERIFY(page);
        page->overlays()->hideBanner();
        for (int key : keys)
            press(page, key);
        // Each digit is kept for display, even when the number has grown too long to be used.
        QCOMPARE(page->numberEntry()->digits().size(), keys.size());
        QVERIFY(page->overlays()->isBannerVisible());
        // The digits are cleared when the quiet time ends, whether or not they made a usable
        // number, so this marks the moment of decision in both cases.
        QVERIFY(waitUntil([&] { return page->numberEntry()->digits().isEmpty(); }));
        if (to >= 0) {
            QVERIFY(waitUntil([&] { return page->currentIndex() == to; }));
        } else {
            // Twice the delay before a switch since.
            QVERIFY(velto::test::waitForTicks(int(liveTimings().switchDelay.count()), 2));
            QCOMPARE(page->currentIndex(), 0);
            QVERIFY(!page->isSwitching());
        }
    }

    // Back undoes one layer at a time: the open list, then the banner, then the page. The test
    // sends it by three routes, the Escape key, backRequested() and the Back key, which must all
    // step down the same ladder.
    void theBackLadder()
    {
        auto* page = play(0);
        QVERIFY(page);
        QVERIFY(page->overlays()->isBannerVisible());
        // Select opens the list, which hides the banner; Back closes only the list.
        press(page, Qt::Key_Return);
        QVERIFY(page->overlays()->isChannelListOpen());
        QVERIFY(!page->overlays()->isBannerShown());
        // The list keeps the arrows at its ends; other keys are not the page's while it is open.
        QVERIFY(page->handleKey(Qt::Key_Up, false));
        QVERIFY(!page->handleKey(Qt::Key_A, false));
        QVERIFY(!page->isSwitching());
        press(page, Qt::Key_Escape);
        QVERIFY(!page->overlays()->isChannelListOpen());
        QVERIFY(!page->overlays()->isBannerShown());
        // Another key shows the banner; Back hides only the banner.
        press(page, Qt::Key_A);
        QVERIFY(page->overlays()->isBannerVisible());
        page->backRequested();
        QVERIFY(!page->overlays()->isBannerShown());
        QCOMPARE(m_router->path(), QStringLiteral("/live-tv"));
        // Then Back leaves, ending the registration.
        press(page, Qt::Key_Back);
        QVERIFY(waitUntil([&] { return m_router->path() == QLatin1String("/home"); }));
        QCOMPARE(registry(), (QStringList{"start c1", "stop"}));
        QVERIFY(sessions().isEmpty());
        QVERIFY(player()->isDisposed());
    }

    // --- playback ---

    void aPauseHoldsRecoveryBack()
    {
        auto* page = play(0);
        QVERIFY(page);
        FakePlayer* p = player();
        press(page, Qt::Key_Space);
        QCOMPARE(p->calls.back(), QStringLiteral("pause"));
        QVERIFY(page->playback()->isUserPaused());
        // The failure arrives while the user has paused. It must be remembered, not acted on,
        // since a restart would set the stream playing again.
        p->publishError(QStringLiteral("The live stream ended"));
        // Three times the first pause before a restart since.
        QVERIFY(velto::test::waitForTicks(int(recoveryTimings().backoff.front().count()), 3));
        QCOMPARE(count(p, QStringLiteral("stop")), 0);
        // Resumed, the failure of the pause is taken up.
        press(page, Qt::Key_MediaTogglePlayPause);
        QVERIFY(p->calls.contains(QStringLiteral("play")));
        QVERIFY(waitUntil([&] { return count(p, QStringLiteral("stop")) == 1; }));
        // The second open of the same address is the restart; the first was the opening.
        QVERIFY(waitUntil([&] { return count(p, QStringLiteral("open %1 live").arg(streamOf(1))) == 2; }));
    }

    void noRestartWhileASwitchRuns_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("the switch goes through") << false;
        QTest::newRow("the switch is refused") << true;
    }
    void noRestartWhileASwitchRuns()
    {
        QFETCH(bool, refused);
        // Position 1, where the Down key below leads, is the second channel.
        if (refused)
            m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "c2"}});
        auto* page = play(0);
        QVERIFY(page);
        // The first player is deleted once the switch has gone through: its calls are kept here.
        FakePlayer* first = player();
        // Copied before listening begins, so that the list holds the calls made so far and the
        // handler adds the later ones.
        QStringList firstCalls = first->calls;
        // Ties the connection to this test. Being declared after firstCalls it is destroyed before
        // it, so the handler, which writes to that list by reference, cannot run once the list is
        // gone.
        QObject keeping;
        connect(first, &FakePlayer::called, &keeping, [&](const QString& call) { firstCalls << call; });
        // The reply is held for 400 ms, well past the 120 ms waited below, so the switch is still
        // running when the missing restart is checked.
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 400}, {"times", 1}});
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->isSwitching(); }));
        // A restart begins by stopping the player, so the absence of "stop" shows that recovery is
        // held back, not merely late.
        first->publishError(QStringLiteral("The live stream ended"));
        // Three times the first pause before a restart since, the switch still on its way.
        QVERIFY(velto::test::waitForTicks(int(recoveryTimings().backoff.front().count()), 3));
        QVERIFY(page->isSwitching());
        QCOMPARE(firstCalls.count(QStringLiteral("stop")), 0);
        QVERIFY(waitUntil([&] { return !page->isSwitching(); }));
        if (refused) {
            // The channel shown plays on, and its failure is taken up once the switch is over.
            QCOMPARE(m_players.size(), 1);
            QVERIFY(waitUntil([&] { return firstCalls.count(QStringLiteral("stop")) == 1; }));
        } else {
            QVERIFY(velto::test::waitForTicks(int(recoveryTimings().backoff.front().count()), 3));
            QCOMPARE(firstCalls.count(QStringLiteral("stop")), 0);
            QVERIFY(firstCalls.contains(QStringLiteral("dispose")));
            QVERIFY(!m_players.first());  // discarded with its playback
            // The new channel's failures are its own, and restart it once it has settled.
            player()->publishError(QStringLiteral("The live stream ended"));
            QVERIFY(waitUntil([&] { return count(player(), QStringLiteral("stop")) == 1; }));
        }
    }

    void eachChannelHasItsOwnBadges()
    {
        // The badges known in advance come from the channel's own data: "HEVC" gives H.265 and
        // "H264 5.1" gives H.264 and 5.1, while the extension ts gives TS and m3u8 gives HLS.
        QList<Channel> channels{zapChannel(1, QStringLiteral("Sport HEVC")), zapChannel(2, QStringLiteral("News H264 5.1"), QStringLiteral("m3u8"))};
        auto* page = play(0, channels);
        QVERIFY(page);
        // Before the engine tells anything: the channel's own.
        QCOMPARE(page->playback()->mediaInfo(), (QStringList{"TS", "H.265"}));
        player()->publishAudioParams(UnifiedAudioParams(QStringLiteral("stereo"), 2, 48000));
        player()->publishSize(1920, 1080);
        // What the engine reports goes in front and the channel's own badges follow. The wait is
        // needed because changes are gathered for the quiet time of 20 ms before the list is
        // renewed.
        QVERIFY(waitUntil([&] { return page->playback()->mediaInfo() == QStringList({"1080p", "Stereo", "48kHz", "TS", "H.265"}); }));
        // Known picture size: final.
        player()->publishAudioParams(UnifiedAudioParams(QStringLiteral("5.1"), 6, 44100));
        // Longer than the badges' quiet time since.
        QVERIFY(velto::test::waitForTicks(int(playbackTimings().badgeDebounce.count()), 3));
        QCOMPARE(page->playback()->mediaInfo().front(), QStringLiteral("1080p"));

        // The next channel starts from its own, not from the previous picture.
        press(page, Qt::Key_Down);
        QVERIFY(waitUntil([&] { return page->currentIndex() == 1; }));
        // None of 1080p, Stereo or 48kHz may carry over: these described the previous stream, and
        // the new engine has reported nothing yet.
        QCOMPARE(page->playback()->mediaInfo(), (QStringList{"HLS", "H.264", "5.1"}));
        player()->publishSize(1280, 720);
        // value(0) gives an empty text for an empty list, so the check can be repeated safely
        // while the badges are still being renewed.
        QVERIFY(waitUntil([&] { return page->playback()->mediaInfo().value(0) == QLatin1String("720p"); }));
    }
};

VELTO_TEST_MAIN(TestLiveTvPlayerController)
#include "tst_live_tv_player_controller.moc"
