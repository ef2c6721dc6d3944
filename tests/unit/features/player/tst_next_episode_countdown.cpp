// The next-item countdown over a scripted engine: where it starts (the trigger percent of an item
// of at least 30 s), its steps and the move on at their end, a cancel that holds for the rest of
// the page while the very end still moves on, and nothing without a next item.
#include "features/player/NextEpisodeCountdown.h"
#include "storage/TokenStorage.h"
#include "support/FakeControlsHost.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::FakeControlsHost;
using velto::test::FakePlayer;
using velto::test::memoryStorage;
using velto::test::waitUntil;

class TestNextEpisodeCountdown : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_runs = 0;
    std::shared_ptr<TokenStorage> m_storage;

    // A scripted engine playing at a point of an item, the page over it, and its countdown with
    // the trigger percent read.
    struct Stage {
        FakePlayer player;
        FakeControlsHost page{&player};
        NextEpisodeCountdown countdown{page};
    };
    std::unique_ptr<Stage> stage(int percent, bool hasNext, std::chrono::microseconds position, std::chrono::microseconds length,
                                 std::chrono::milliseconds step = 20ms)
    {
        await(m_storage->saveNextEpisodeTriggerPercent(percent));
        auto s = std::make_unique<Stage>();
        s->page.hasNext = hasNext;
        s->countdown.setStep(step);
        await(s->countdown.loadTriggerPercent(m_storage));
        s->player.publishDuration(length);
        s->player.publishPosition(position);
        s->player.publishPlaying(true);
        return s;
    }

private slots:
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("countdown-%1.ini").arg(++m_runs));
        m_storage = memoryStorage(prefs);
    }

    void whereItStarts_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("lengthSeconds");
        QTest::addColumn<qint64>("positionSeconds");
        QTest::addColumn<bool>("starts");
        QTest::newRow("at the trigger") << 95 << qint64(2400) << qint64(2280) << true;
        QTest::newRow("a second before") << 95 << qint64(2400) << qint64(2279) << false;
        QTest::newRow("no trigger chosen") << 0 << qint64(2400) << qint64(2390) << false;
        QTest::newRow("an item of 30 s") << 90 << qint64(30) << qint64(27) << true;
        QTest::newRow("an item of 29 s") << 90 << qint64(29) << qint64(27) << false;
        QTest::newRow("the length unknown") << 90 << qint64(0) << qint64(20) << false;
    }
    void whereItStarts()
    {
        QFETCH(int, percent);
        QFETCH(qint64, lengthSeconds);
        QFETCH(qint64, positionSeconds);
        QFETCH(bool, starts);
        auto s = stage(percent, true, std::chrono::seconds(positionSeconds), std::chrono::seconds(lengthSeconds), 1h);
        QSignalSpy changes(&s->countdown, &NextEpisodeCountdown::changed);
        s->countdown.check();
        QCOMPARE(s->countdown.isActive(), starts);
        QCOMPARE(s->countdown.isPopupVisible(), starts);
        QCOMPARE(changes.size(), starts ? 1 : 0);
        QCOMPARE(s->countdown.remaining(), starts ? NextEpisodeCountdown::kSteps : 5);
        QVERIFY(s->page.calls.isEmpty());
    }

    void theStepsRunOutThenItMovesOn()
    {
        auto s = stage(90, true, 2160s, 2400s);
        QList<int> seen;
        connect(&s->countdown, &NextEpisodeCountdown::changed, this, [&] { seen << s->countdown.remaining(); });
        s->countdown.check();
        // A later tick while it runs starts nothing anew.
        s->countdown.check();
        QVERIFY(waitUntil([&] { return !s->page.calls.isEmpty(); }));
        QCOMPARE(seen, (QList<int>{10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
        QCOMPARE(s->page.calls, QStringList{QStringLiteral("next completed")});
        QVERIFY(velto::test::waitForTicks(20, 3));
        QCOMPARE(s->page.calls.size(), 1);
    }

    void aCancelHoldsButTheVeryEndMovesOn()
    {
        auto s = stage(90, true, 2160s, 2400s);
        s->countdown.check();
        QVERIFY(s->countdown.isActive());
        s->countdown.cancel();
        QVERIFY(!s->countdown.isActive());
        QVERIFY(!s->countdown.isPopupVisible());
        // Longer than the whole countdown (steps of 20 ms here) would have taken.
        QVERIFY(velto::test::waitForTicks(20, NextEpisodeCountdown::kSteps + 2));
        s->countdown.check();
        QVERIFY(!s->countdown.isActive());
        QVERIFY(s->page.calls.isEmpty());
        // The last second of the item.
        s->player.publishPosition(2399'000'000us);
        s->countdown.check();
        QCOMPARE(s->page.calls, QStringList{QStringLiteral("next completed")});
    }

    void withoutANextItemNothingHappens()
    {
        auto s = stage(90, false, 2399'500'000us, 2400s);
        s->countdown.check();
        QVERIFY(!s->countdown.isActive());
        QVERIFY(s->page.calls.isEmpty());
    }

    void closedItStopsCounting()
    {
        auto s = stage(90, true, 2160s, 2400s);
        s->countdown.check();
        QVERIFY(waitUntil([&] { return s->countdown.remaining() < NextEpisodeCountdown::kSteps; }));
        s->countdown.close();
        const int left = s->countdown.remaining();
        QVERIFY(velto::test::waitForTicks(20, NextEpisodeCountdown::kSteps + 2));
        QCOMPARE(s->countdown.remaining(), left);
        QVERIFY(s->page.calls.isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestNextEpisodeCountdown)
#include "tst_next_episode_countdown.moc"
