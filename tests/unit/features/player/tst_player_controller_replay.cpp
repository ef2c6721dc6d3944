// The player page's replays and live recovery with a scripted engine: what a replay opens with,
// the programme's timeline, seeks that reopen the replay, and the user's pause of a live stream.
#include "app/AppRouter.h"
#include "features/player/engine/PlayerFactory.h"
#include "features/player/LiveRecovery.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerController.h"
#include "features/profiles/ProfileProviders.h"
#include "net/BackendClient.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::FakePlayer;
using velto::test::waitUntil;

namespace {

// The path carries the length in minutes and then the start in Unix seconds: 90 and 1710014400
// here. The addresses expected after a seek are worked out from these two numbers.
const QString kPathReplay = QStringLiteral("http://tv.example/timeshift/u/p/90/1710014400/7.ts");
const QString kLive = QStringLiteral("http://tv.example/live/u/p/7.ts");
// Starts with a space because it is appended straight after the address in the text of a recorded
// "open" call.
const QString kHeader = QStringLiteral(" headers User-Agent=TiviMate/5.1.0");

}  // namespace

// Each test gets a fresh router, container and page from init() and open(), while the QML engine
// is shared by them all. The page reaches the overridden providers through that engine, and the
// tests then drive it from both sides: page methods stand for the user, and the publish calls on
// the fake player stand for the engine.
class TestPlayerControllerReplay : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<Container> m_container;
    std::shared_ptr<Router> m_router;
    std::unique_ptr<PlayerController> m_page;
    // Not an owner: the factory hands the player away. As a QPointer it turns null once the player
    // is destroyed, so it does not dangle between tests.
    QPointer<FakePlayer> m_player;

    // Returns null if no open call was recorded in time, so callers check the result with QVERIFY,
    // which cannot be used here because it returns without a value. The page stays owned by
    // m_page.
    PlayerController* open(const QVariantMap& args)
    {
        m_router->push(QString::fromLatin1(routes::kPlayer), args);
        m_page = std::make_unique<PlayerController>();
        // The context ties the page to the engine the container is attached to. It is set, like
        // the route, before componentComplete(), so that both are in place when the page starts
        // up.
        QQmlEngine::setContextForObject(m_page.get(), m_engine.rootContext());
        m_page->setRoute(m_router->current());
        m_page->componentComplete();
        // The open is not expected to have happened when componentComplete() returns. The null
        // check comes first because m_player is unset until the factory has run.
        if (!waitUntil([&] { return m_player && m_player->calls.join(QLatin1Char('\n')).contains(QStringLiteral("open ")); }))
            return nullptr;
        return m_page.get();
    }

    // Filters the recorded calls down to the opens, in order, so a test can compare both their
    // number and their text. It dereferences m_player, so open() must have succeeded first.
    QStringList opens() const
    {
        QStringList out;
        for (const QString& c : m_player->calls)
            if (c.startsWith(QLatin1String("open ")))
                out << c;
        return out;
    }

private slots:
    void init()
    {
        m_router = std::make_shared<Router>(appRoutes(), QStringLiteral("/home"));
        m_router->start();
        LiveRecoveryTimings recovery;
        // Milliseconds keep the tests quick. The first step, 40 ms, is also the base of the waits
        // in the live test, so changing one means changing the other.
        recovery.backoff = {40ms, 80ms, 120ms, 160ms};
        recovery.watchdogInterval = 50ms;
        std::vector<Override> overrides{
            // Nothing answers there: the registration fails and the stream plays unregistered.
            Override::value(backendUrlProvider, QUrl(QStringLiteral("http://127.0.0.1:1/api"))),
            Override::value(currentProfileProvider,
                            Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                                                          {QStringLiteral("name"), QStringLiteral("Ana")},
                                                          {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")}})),
            Override::value(routerProvider, m_router),
            Override::value(liveRecoveryTimingsProvider, recovery),
            Override::value(playerFactoryProvider, PlayerFactory{[this] {
                                auto player = std::make_unique<FakePlayer>();
                                // The raw pointer is kept before the move, since the local
                                // unique_ptr is empty afterwards. If the factory ran again,
                                // m_player would follow the newest player.
                                m_player = player.get();
                                return std::unique_ptr<UnifiedPlayer>(std::move(player));
                            }}),
        };
        m_container = std::make_unique<Container>(std::move(overrides));
        m_container->attachTo(&m_engine);
    }

    void cleanup()
    {
        // Taken down in the reverse order of creation, so the page goes while the container and
        // router it uses still exist.
        m_page.reset();
        m_container.reset();
        m_router.reset();
    }

    void aReplayKeepsTheProgrammesTimeline()
    {
        // 5400 seconds equal the 90 minutes in the address.
        PlayerController* page = open({{QStringLiteral("streamUrl"), kPathReplay},
                                       {QStringLiteral("title"), QStringLiteral("News")},
                                       {QStringLiteral("expectedDurationSeconds"), 5400}});
        QVERIFY(page);
        QVERIFY(page->isXtreamReplay());
        // The deeper probe goes in before the open, which carries the replay's User-Agent.
        QCOMPARE(m_player->configurations.last(), PlayerConfig::replayProbeProperties());
        QCOMPARE(opens(), QStringList{QStringLiteral("open ") + kPathReplay + kHeader});

        // The address covers the programme: its length is the programme's, whatever the engine says.
        m_player->publishDuration(600s);
        m_player->publishPosition(12s);
        QCOMPARE(page->durationMs(), 5'400'000);
        QCOMPARE(page->positionMs(), 12'000);

        // A seek opens the replay anew from the target; the shown time jumps there at once.
        QSignalSpy progress(page, &PlayerController::progressChanged);
        // 1,800,400 ms loses its odd 400 ms and becomes 1800 s. The new start is 1710014400 + 1800
        // = 1710016200, and 90 - 30 leaves 60 minutes.
        page->seekToPosition(1'800'400ms);
        QCOMPARE(opens().last(), QStringLiteral("open http://tv.example/timeshift/u/p/60/1710016200/7.ts") + kHeader);
        QCOMPARE(page->positionMs(), 1'800'000);
        QVERIFY(!progress.isEmpty());
        // The reopened stream counts from zero, so the page adds the offset of the seek: 1800 s +
        // 5 s = 1805 s.
        m_player->publishPosition(5s);
        QCOMPARE(page->positionMs(), 1'805'000);
        // The seek bar cannot go past the programme.
        page->seekToPosition(9'000'000ms);
        // 9,000 s is cut to 5,400 s, so the start becomes 1710019800. No minutes remain, yet the
        // address still asks for 1 rather than 0.
        QCOMPARE(opens().last(), QStringLiteral("open http://tv.example/timeshift/u/p/1/1710019800/7.ts") + kHeader);
        QCOMPARE(page->positionMs(), 5'400'000);
        QVERIFY(!m_player->calls.join(QLatin1Char('\n')).contains(QStringLiteral("seek ")));
    }

    void aReplayWithoutAReadableStartSeeksTheEngine()
    {
        // Here the start is a date text in the query instead of Unix seconds in the path. The
        // stream still opens with the replay's User-Agent, but a seek goes to the engine and
        // leaves the address alone.
        const QString url = QStringLiteral("http://tv.example/streaming/timeshift.php?stream=7&start=2024-03-09%2021:00&duration=90");
        PlayerController* page = open({{QStringLiteral("streamUrl"), url}, {QStringLiteral("expectedDurationSeconds"), 5400}});
        QVERIFY(page);
        QCOMPARE(opens(), QStringList{QStringLiteral("open ") + url + kHeader});
        page->seekToPosition(60'000ms);
        QVERIFY(waitUntil([&] { return m_player->calls.contains(QStringLiteral("seek 60000")); }));
        QCOMPARE(opens().size(), 1);
    }

    void anOrdinaryItemOpensPlainly()
    {
        const QString url = QStringLiteral("http://tv.example/movie/u/p/9.mkv");
        PlayerController* page = open({{QStringLiteral("streamUrl"), url}, {QStringLiteral("expectedDurationSeconds"), 5400}});
        QVERIFY(page);
        QVERIFY(!page->isXtreamReplay());
        // No header text follows the address, unlike the replays above, although a duration is
        // passed here too.
        QCOMPARE(opens(), QStringList{QStringLiteral("open ") + url});
        for (const PropertyMap& configuration : m_player->configurations)
            QVERIFY(configuration != PlayerConfig::replayProbeProperties());
    }

    void theUsersPauseHoldsLiveRecoveryBack()
    {
        PlayerController* page = open({{QStringLiteral("streamUrl"), kLive}, {QStringLiteral("isLive"), true}});
        QVERIFY(page);
        QVERIFY(page->liveRecovery());
        const QString liveOpen = QStringLiteral("open ") + kLive + QStringLiteral(" live");
        m_player->publishBuffering(false);
        m_player->publishPosition(1s);
        m_player->publishPosition(2s);

        // Paused with the page's toggle, the stream is not restarted whatever the engine says.
        page->togglePlayback();
        QVERIFY(page->liveRecovery()->isUserPaused());
        // The error arrives during the pause and is not published again before playback resumes,
        // so the restart further down shows that the failure was remembered, not dropped.
        m_player->publishError(QStringLiteral("The live stream ended"));
        // Three times the first pause before a restart (40 ms here) since.
        QVERIFY(velto::test::waitForTicks(40, 3));
        // An absent restart can only be shown by letting time pass first; comparing right after
        // the error would succeed even if a restart were already scheduled.
        QCOMPARE(opens(), QStringList{liveOpen});

        // Played again, the failure is taken up.
        page->togglePlayback();
        QVERIFY(!page->liveRecovery()->isUserPaused());
        QVERIFY(waitUntil([&] { return opens().size() == 2; }));
        QCOMPARE(opens().last(), liveOpen);

        // Leaving stops it for good.
        page->exit();
        // The fixture still owns the page after exit(), so the player can go on reporting. The
        // count stays at 2: the first open and the one restart.
        m_player->publishError(QStringLiteral("The live stream ended"));
        // Three times the first pause before a restart (40 ms here) since.
        QVERIFY(velto::test::waitForTicks(40, 3));
        QCOMPARE(opens().size(), 2);
    }
};

// A Q_OBJECT class defined in a .cpp needs its moc output included after the class, or the link
// fails.
VELTO_TEST_MAIN(TestPlayerControllerReplay)
#include "tst_player_controller_replay.moc"
