// Live recovery over a scripted player, with its pauses shortened: what restarts a live stream,
// after how long, and what never does.
#include "features/player/LiveRecovery.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::FakePlayer;
using velto::test::waitUntil;
using ms = std::chrono::milliseconds;

namespace {

const QString kUrl = QStringLiteral("http://tv.example/live/u/p/7.ts");

LiveRecovery::Timings fastTimings()
{
    LiveRecovery::Timings t;
    t.backoff = {ms(40), ms(80), ms(120), ms(160)};
    t.bufferingTimeout = ms(600);
    t.watchdogInterval = ms(50);
    t.stallThreshold = ms(400);
    return t;
}

}  // namespace

class TestLiveRecovery : public QObject {
    Q_OBJECT

    std::unique_ptr<FakePlayer> m_player;
    std::unique_ptr<LiveRecovery> m_recovery;
    std::unique_ptr<QSignalSpy> m_scheduled;
    std::unique_ptr<QSignalSpy> m_restarts;

    int opens() const { return int(m_player->calls.count(QStringLiteral("open ") + kUrl + QStringLiteral(" live"))); }

    // The stream plays: the engine plays, does not buffer, and its position moves.
    void plays()
    {
        m_player->publishPlaying(true);
        m_player->publishBuffering(false);
        m_player->publishPosition(m_player->position() + 40ms);
        m_player->publishPosition(m_player->position() + 40ms);
    }

    // The engine fails (a failed open or the end of the stream): nothing plays.
    void fails()
    {
        m_player->publishError(QStringLiteral("Failed to open http://tv.example/…/7.ts"));
        m_player->publishPlaying(false);
    }

    QList<std::pair<QString, ms>> schedules() const
    {
        QList<std::pair<QString, ms>> out;
        for (const auto& args : *m_scheduled)
            out.append({args.at(0).toString(), args.at(1).value<ms>()});
        return out;
    }

    // The stream plays on for a while, its position moving. The pause between the positions
    // paces the engine as a playing one reports; nothing is asserted on its length.
    void playFor(int milliseconds)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            QTest::qWait(30);
            plays();
        }
    }
    // Waits past the longest pause before a restart.
    static bool pastTheLongestPause() { return velto::test::waitForTicks(int(fastTimings().backoff.back().count()), 2); }
    // Waits past every limit: the buffering limit, then two turns of the stall watch.
    static bool pastEveryLimit()
    {
        return velto::test::waitForTicks(int(fastTimings().bufferingTimeout.count()), 1) &&
               velto::test::waitForTicks(int(fastTimings().watchdogInterval.count()), 2);
    }
    // The recovery made anew with those times.
    void remake(const LiveRecovery::Timings& timings)
    {
        m_scheduled.reset();
        m_restarts.reset();
        m_recovery = std::make_unique<LiveRecovery>(*m_player, kUrl, OpenOptions{.live = true}, timings);
        m_scheduled = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::recoveryScheduled);
        m_restarts = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::restartStarted);
    }

    bool restartsReach(int count, int timeoutMs = 3000) const
    {
        return waitUntil([&] { return m_restarts->size() >= count; }, timeoutMs);
    }

private slots:
    void initTestCase() { qRegisterMetaType<ms>("std::chrono::milliseconds"); }

    void init()
    {
        m_player = std::make_unique<FakePlayer>();
        m_recovery = std::make_unique<LiveRecovery>(*m_player, kUrl, OpenOptions{.live = true}, fastTimings());
        m_scheduled = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::recoveryScheduled);
        m_restarts = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::restartStarted);
        velto::test::await(m_player->open(kUrl, {.live = true}));
        plays();
    }

    void cleanup()
    {
        m_scheduled.reset();
        m_restarts.reset();
        m_recovery.reset();
        m_player.reset();
    }

    void failingRestartsWaitLongerAndLongerUntilTheStreamPlays()
    {
        QSignalSpy unavailable(m_recovery.get(), &LiveRecovery::streamUnavailableChanged);
        fails();
        // Each restart stops the engine and opens the same address again; it keeps failing.
        for (int restart = 1; restart <= 5; ++restart) {
            QVERIFY(restartsReach(restart));
            QCOMPARE(m_player->calls.mid(m_player->calls.size() - 2),
                     (QStringList{QStringLiteral("stop"), QStringLiteral("open ") + kUrl + QStringLiteral(" live")}));
            QCOMPARE(m_recovery->attempts(), restart);
            // The stream counts as unavailable from the fourth failed restart on.
            QCOMPARE(m_recovery->streamUnavailable(), restart - 1 >= LiveRecovery::kUnavailableAfterFailedRestarts);
            fails();
            QCOMPARE(m_recovery->streamUnavailable(), restart >= LiveRecovery::kUnavailableAfterFailedRestarts);
        }
        QCOMPARE(schedules(), (QList<std::pair<QString, ms>>{{"player-error", ms(40)},
                                                              {"player-error", ms(80)},
                                                              {"player-error", ms(120)},
                                                              {"player-error", ms(160)},
                                                              {"player-error", ms(160)},
                                                              {"player-error", ms(160)}}));
        QCOMPARE(opens(), 1 + 5);

        // It plays again: the notice goes, the pending restart is dropped, and the next failure
        // starts with the shortest pause again.
        QVERIFY(restartsReach(6));
        plays();
        QCOMPARE(m_recovery->attempts(), 0);
        QCOMPARE(m_recovery->streamUnavailable(), false);
        QCOMPARE(unavailable.size(), 2);
        m_scheduled->clear();
        fails();
        QCOMPARE(schedules(), (QList<std::pair<QString, ms>>{{"player-error", ms(40)}}));
    }

    void openingIsNotPlaying()
    {
        // The engine says "playing" as soon as an address opens; that alone resets nothing.
        fails();
        QVERIFY(restartsReach(1));
        m_player->publishPlaying(true);
        m_player->publishBuffering(true);
        m_player->publishPosition(0ms);
        fails();
        QCOMPARE(m_scheduled->last().at(1).value<ms>(), ms(80));
    }

    void longBuffering()
    {
        // Shorter than the limit (the event loop held meanwhile, so that the limit cannot be
        // reached): nothing happens.
        m_player->publishBuffering(true);
        QThread::msleep(150);
        m_player->publishBuffering(false);
        playFor(700);
        QCOMPARE(m_restarts->size(), 0);

        // As long as the limit: restarted at once when it is up.
        QElapsedTimer clock;
        clock.start();
        m_player->publishBuffering(true);
        QVERIFY(restartsReach(1));
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY(clock.elapsed() >= 560);
        QCOMPARE(schedules(), (QList<std::pair<QString, ms>>{{"buffering-timeout", ms(0)}}));
    }

    void aFrozenPosition()
    {
        QElapsedTimer clock;
        clock.start();
        // The engine plays and does not buffer, but the picture stands still.
        QVERIFY(restartsReach(1));
        QVERIFY(clock.elapsed() >= 350);
        QCOMPARE(schedules(), (QList<std::pair<QString, ms>>{{"stalled-position", ms(0)}}));
        QCOMPARE(opens(), 2);
    }

    void aFrozenPositionWhileBufferingIsTheBufferingWatchsBusiness()
    {
        // A buffering limit far away: only the stall watch could act.
        LiveRecovery::Timings timings = fastTimings();
        timings.bufferingTimeout = std::chrono::minutes(1);
        remake(timings);
        plays();
        m_player->publishBuffering(true);
        // Past the stall threshold, then two turns of the watch.
        QVERIFY(velto::test::waitForTicks(int(timings.stallThreshold.count()), 1));
        QVERIFY(velto::test::waitForTicks(int(timings.watchdogInterval.count()), 2));
        QCOMPARE(m_restarts->size(), 0);
        m_player->publishBuffering(false);
        plays();
    }

    // The user's pause, and the screen's hold during a channel switch.
    void aPausedOrHeldStreamIsNeverRestarted_data()
    {
        QTest::addColumn<bool>("hold");
        QTest::newRow("paused by the user") << false;
        QTest::newRow("held by the screen") << true;
    }
    void aPausedOrHeldStreamIsNeverRestarted()
    {
        QFETCH(bool, hold);
        const auto keep = [&](bool on) { hold ? m_recovery->setHeld(on) : m_recovery->setUserPaused(on); };
        fails();
        // It begins while the restart waits: the restart is dropped, and nothing restarts for as
        // long as it lasts, whatever the engine reports.
        keep(true);
        m_player->publishError(QStringLiteral("The live stream ended"));
        m_player->publishBuffering(true);
        QVERIFY(pastEveryLimit());
        QCOMPARE(m_restarts->size(), 0);
        QCOMPARE(opens(), 1);

        // Its end takes the failure up again.
        keep(false);
        QVERIFY(restartsReach(1));
        QCOMPARE(m_restarts->first().at(0).toString(), QStringLiteral("player-error"));
        QCOMPARE(opens(), 2);
    }

    void aHeldFailureWaitsForThePauseToEndToo()
    {
        m_recovery->setHeld(true);
        fails();
        m_recovery->setUserPaused(true);
        m_recovery->setHeld(false);
        QVERIFY(pastTheLongestPause());
        QCOMPARE(m_restarts->size(), 0);
        m_recovery->setUserPaused(false);
        QVERIFY(restartsReach(1));
    }

    void resumingAfterALongPauseDoesNotRestartAPlayingStream()
    {
        m_recovery->setUserPaused(true);
        m_player->publishPlaying(false);
        // Paused past the stall threshold.
        QVERIFY(velto::test::waitForTicks(int(fastTimings().stallThreshold.count()), 2));
        m_recovery->setUserPaused(false);
        m_player->publishPlaying(true);
        // Three turns of the stall watch since.
        QVERIFY(velto::test::waitForTicks(int(fastTimings().watchdogInterval.count()), 3));
        QCOMPARE(m_restarts->size(), 0);
        playFor(600);
        QCOMPARE(m_restarts->size(), 0);
    }

    void nothingRestartsOnceTheScreenLeaves_data()
    {
        QTest::addColumn<bool>("disposed");
        QTest::newRow("exiting") << false;
        QTest::newRow("engine released") << true;
    }
    void nothingRestartsOnceTheScreenLeaves()
    {
        QFETCH(bool, disposed);
        fails();
        if (disposed)
            velto::test::await(m_player->dispose());
        else
            m_recovery->setExiting();
        m_player->publishError(QStringLiteral("again"));
        m_player->publishBuffering(true);
        QVERIFY(pastEveryLimit());
        QCOMPARE(m_restarts->size(), 0);
        QCOMPARE(opens(), 1);
    }

    void aFreshStartForgetsEverything()
    {
        for (int i = 1; i <= 4; ++i) {
            fails();
            QVERIFY(restartsReach(i));
        }
        fails();
        QVERIFY(m_recovery->streamUnavailable());
        m_recovery->reset();
        QCOMPARE(m_recovery->attempts(), 0);
        QVERIFY(!m_recovery->streamUnavailable());
        QVERIFY(pastTheLongestPause());
        QCOMPARE(m_restarts->size(), 4);
    }
};

VELTO_CORE_TEST_MAIN(TestLiveRecovery)
#include "tst_live_recovery.moc"
