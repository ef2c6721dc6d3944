// Live recovery over the real libmpv player, playing the stand-in provider's endless live stream
// (with the live preset and shortened pauses): a stream the server ends cleanly, resets, stalls
// or keeps failing plays again by itself, and nothing restarts while the user has paused.
#include "features/player/LiveRecovery.h"
#include "features/player/PlayerConfig.h"
#include "support/PlayerWindow.h"
#include "support/ProviderCatalogue.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::defaultLiveStreamId;
using velto::test::PlayerWindow;
using velto::test::StandinProvider;
using velto::test::waitUntil;
using ms = std::chrono::milliseconds;

namespace {

LiveRecovery::Timings recoveryTimings()
{
    LiveRecovery::Timings t;
    t.backoff = {ms(150), ms(300), ms(450), ms(600)};
    t.bufferingTimeout = ms(1500);
    t.watchdogInterval = ms(250);
    t.stallThreshold = ms(2000);
    return t;
}

}  // namespace

class TestLiveRecoveryEngine : public QObject {
    Q_OBJECT

    StandinProvider m_provider{[] {
        StandinProvider::Options o;
        o.liveClip = QStringLiteral(VELTO_TEST_MEDIA_DIR "/stream.ts");
        return o;
    }()};
    std::unique_ptr<PlayerWindow> m_window;
    std::unique_ptr<UnifiedPlayer> m_player;
    std::unique_ptr<LiveRecovery> m_recovery;
    std::unique_ptr<QSignalSpy> m_restarts;
    std::unique_ptr<QSignalSpy> m_scheduled;

    QString url() const { return m_provider.url(QStringLiteral("/live/user/pass/%1.ts").arg(defaultLiveStreamId())); }

    // The stream plays: the position moves on, by `by`, while the engine neither waits nor pauses.
    bool playsOn(ms by = 600ms, int timeoutMs = 15000)
    {
        std::optional<UnifiedPlayer::Duration> from;
        return waitUntil(
            [&] {
                if (!m_player->isPlaying() || m_player->isBuffering() || m_player->position() <= 0us)
                    return false;
                if (!from)
                    from = m_player->position();
                return m_player->position() - *from >= by;
            },
            timeoutMs);
    }

    QStringList reasons() const
    {
        QStringList out;
        for (const auto& args : *m_restarts)
            out << args.at(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        qRegisterMetaType<ms>("std::chrono::milliseconds");
        QVERIFY(m_provider.start());
    }

    void init()
    {
        m_window = std::make_unique<PlayerWindow>(QSize(320, 180));
        m_player = createPlayer();
        m_window->showVideo(*m_player);
        await(PlayerConfig::applyPresetToPlayer(*m_player, PlayerConfig::livePreset(DeviceType::desktop)));
        m_recovery = std::make_unique<LiveRecovery>(*m_player, url(), OpenOptions{.live = true}, recoveryTimings());
        m_restarts = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::restartStarted);
        m_scheduled = std::make_unique<QSignalSpy>(m_recovery.get(), &LiveRecovery::recoveryScheduled);
        await(m_player->open(url(), {.live = true}));
        QVERIFY(playsOn());
        QVERIFY(m_restarts->isEmpty());
    }

    void cleanup()
    {
        m_recovery->setExiting();
        await(m_player->dispose());
        m_scheduled.reset();
        m_restarts.reset();
        m_recovery.reset();
        m_player.reset();
        m_window.reset();
        m_provider.reset();
        QVERIFY(waitUntil([&] { return m_provider.liveConnections() == 0; }));
    }

    void aStreamTheServerEndsPlaysAgain_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("closed cleanly") << "close";
        QTest::newRow("connection reset") << "reset";
        QTest::newRow("stalled") << "stall";
    }
    void aStreamTheServerEndsPlaysAgain()
    {
        QFETCH(QString, event);
        m_provider.clearLog();
        m_provider.liveEvent(event);
        QVERIFY(waitUntil([&] { return !m_restarts->isEmpty(); }, 15000));
        QVERIFY(playsOn());
        // One restart brought it back, over a new connection; the count starts afresh.
        QCOMPARE(m_restarts->size(), 1);
        QCOMPARE(m_recovery->attempts(), 0);
        QCOMPARE(m_provider.requests(QStringLiteral("/live/user/pass/%1.ts").arg(defaultLiveStreamId())).size(), 1);
        // An ended stream is an engine error; a stalled one waits in buffering or stands still.
        if (event == QLatin1String("stall"))
            QVERIFY2(reasons().front() == QLatin1String("buffering-timeout") || reasons().front() == QLatin1String("stalled-position"),
                     qPrintable(reasons().front()));
        else
            QCOMPARE(reasons().front(), QStringLiteral("player-error"));
    }

    void aStreamThatKeepsFailingIsRetriedUntilItComesBack()
    {
        QSignalSpy unavailable(m_recovery.get(), &LiveRecovery::streamUnavailableChanged);
        m_provider.setLiveFailure(503);
        m_provider.liveEvent(QStringLiteral("reset"));
        QVERIFY(waitUntil([&] { return m_recovery->streamUnavailable(); }, 20000));
        // Four restarts failed, each after a longer pause than the one before.
        QVERIFY(m_restarts->size() >= LiveRecovery::kUnavailableAfterFailedRestarts);
        QList<ms> delays;
        for (const auto& args : *m_scheduled)
            if (args.at(0).toString() == QLatin1String("player-error") && (delays.isEmpty() || delays.back() != args.at(1).value<ms>()))
                delays << args.at(1).value<ms>();
        QCOMPARE(delays, (QList<ms>{ms(150), ms(300), ms(450), ms(600)}));
        QVERIFY(!playsOn(200ms, 500));

        m_provider.setLiveFailure(std::nullopt);
        QVERIFY(playsOn(600ms, 20000));
        QVERIFY(!m_recovery->streamUnavailable());
        QCOMPARE(m_recovery->attempts(), 0);
        QCOMPARE(unavailable.size(), 2);
    }

    void aPausedStreamIsLeftAlone()
    {
        m_recovery->setUserPaused(true);
        await(m_player->pause());
        m_provider.liveEvent(QStringLiteral("close"));
        // The server has ended the stream, and since then the watchdog has ticked past the stall
        // threshold and the buffering time-out: each way to a restart has had its turn.
        QVERIFY(waitUntil([&] { return m_provider.liveConnections() == 0; }, 10000));
        const LiveRecovery::Timings t = recoveryTimings();
        QVERIFY(velto::test::waitForTicks(int(t.watchdogInterval.count()),
                                          int(std::max(t.stallThreshold, t.bufferingTimeout) / t.watchdogInterval) + 2));
        QVERIFY(m_restarts->isEmpty());

        // Resumed, it plays what it holds, then the recovery brings the stream back.
        m_recovery->setUserPaused(false);
        await(m_player->play());
        QVERIFY(waitUntil([&] { return !m_restarts->isEmpty(); }, 20000));
        QVERIFY(playsOn());
        QCOMPARE(m_recovery->attempts(), 0);
    }
};

VELTO_VIEW_TEST_MAIN(TestLiveRecoveryEngine)
#include "tst_live_recovery_engine.moc"
