// The order of the live-TV player's channel switches, over a scripted switch that the test
// releases: requests close together make one switch, switches never overlap, the latest request
// made during one is carried out after it (after the settling time when the channel changed), a
// switch that fails ends the busy state like a refused one, and targets outside the list or
// equal to the channel shown are no switch.
#include "features/livetv/ChannelZapper.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <memory>
#include <stdexcept>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::Gate;
using velto::test::waitUntil;

namespace {

LiveTvTimings timings(std::chrono::milliseconds settle = 150ms)
{
    LiveTvTimings t;
    t.switchDelay = 60ms;
    t.switchSettle = settle;
    return t;
}

}  // namespace

class TestChannelZapper : public QObject {
    Q_OBJECT

    int m_current = 0;
    int m_count = 10;
    // Targets in the order the switches began.
    QList<int> m_started;
    // The switch on the way waits here; whether it changes the channel.
    std::unique_ptr<Gate> m_gate;
    bool m_refuse = false;
    bool m_fail = false;
    std::unique_ptr<ChannelZapper> m_zapper;

    QCoro::Task<bool> perform(int target)
    {
        m_started << target;
        co_await m_gate->wait();
        if (m_fail)
            throw std::runtime_error("the registry could not be reached");
        if (m_refuse)
            co_return false;
        m_current = target;
        co_return true;
    }

    void makeZapper(const LiveTvTimings& t)
    {
        m_zapper = std::make_unique<ChannelZapper>(
            t, [this] { return m_current; }, [this] { return m_count; }, [this](int target) { return perform(target); });
    }

private slots:
    void init()
    {
        m_current = 0;
        m_count = 10;
        m_started.clear();
        m_refuse = false;
        m_fail = false;
        m_gate = std::make_unique<Gate>();
        makeZapper(timings());
    }
    void cleanup()
    {
        m_gate->open();
        m_zapper.reset();
    }

    void requestsCloseTogetherMakeOneSwitchToTheLast()
    {
        m_gate->open();
        m_zapper->request(3);
        m_zapper->request(5);
        // A moment later, well within the delay; the event loop held meanwhile, so the delay
        // cannot end in between.
        QThread::msleep(20);
        m_zapper->request(4);
        QVERIFY(waitUntil([&] { return m_current == 4; }));
        QCOMPARE(m_started, QList<int>{4});
    }

    void aRequestDuringASwitchWaitsAndTheLatestWins()
    {
        QSignalSpy switching(m_zapper.get(), &ChannelZapper::switchingChanged);
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->isSwitching(); }));
        m_zapper->request(7);
        m_zapper->request(8);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 8; }));
        m_zapper->request(6);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 6; }));
        QCOMPARE(m_started, QList<int>{2});

        // The running switch ends; the kept one starts once it has settled, without the delay.
        QElapsedTimer clock;
        clock.start();
        m_gate->open();
        QVERIFY(waitUntil([&] { return m_started.size() == 2; }));
        // (Timers may fire a little early.)
        QVERIFY2(clock.elapsed() >= timings().switchSettle.count() - 10, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(m_started, (QList<int>{2, 6}));
        QVERIFY(waitUntil([&] { return !m_zapper->isSwitching(); }));
        QCOMPARE(m_current, 6);
        // The kept switch followed the first at once: one busy spell, on and off.
        QCOMPARE(switching.size(), 2);
    }

    void aKeptRequestForTheNewChannelIsDropped()
    {
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->isSwitching(); }));
        m_zapper->request(5);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 5; }));
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 2; }));
        m_gate->open();
        QVERIFY(waitUntil([&] { return !m_zapper->isSwitching(); }));
        // Longer than a settle and a delay since.
        QVERIFY(velto::test::waitForTicks(int(timings().switchSettle.count()), 2));
        QCOMPARE(m_started, QList<int>{2});
        QCOMPARE(m_zapper->pending(), std::nullopt);
    }

    void aSwitchThatDidNotChangeTheChannelGoesOnAtOnce()
    {
        // A settling time far longer than the wait below.
        makeZapper(timings(60s));
        m_refuse = true;
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->isSwitching(); }));
        m_zapper->request(3);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 3; }));
        m_gate->open();
        // No settling time after a refusal: the channel shown did not change.
        QVERIFY(waitUntil([&] { return m_started.size() == 2; }));
        QCOMPARE(m_started, (QList<int>{2, 3}));
        QCOMPARE(m_current, 0);
    }

    // A failed switch never leaves the page busy; what was asked meanwhile follows.
    void aSwitchThatFailsEndsLikeARefusedOne()
    {
        m_fail = true;
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->isSwitching(); }));
        m_zapper->request(3);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 3; }));
        m_gate->open();
        QVERIFY(waitUntil([&] { return m_started.size() == 2 && !m_zapper->isSwitching(); }));
        QCOMPARE(m_started, (QList<int>{2, 3}));
        QCOMPARE(m_current, 0);
        m_fail = false;
        m_zapper->request(4);
        QVERIFY(waitUntil([&] { return m_current == 4 && !m_zapper->isSwitching(); }));
    }

    // A request made while the channel just changed settles waits for the settle.
    void aRequestWhileSettlingFollowsTheSettle()
    {
        makeZapper(timings(1500ms));
        m_gate->open();
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_current == 2; }));
        QVERIFY(m_zapper->isSwitching());
        m_zapper->request(5);
        QVERIFY(waitUntil([&] { return m_zapper->pending() == 5; }));
        QCOMPARE(m_started, QList<int>{2});
        QVERIFY(waitUntil([&] { return m_current == 5 && !m_zapper->isSwitching(); }));
        QCOMPARE(m_started, (QList<int>{2, 5}));
    }

    void targetsThatAreNoSwitch_data()
    {
        QTest::addColumn<int>("target");
        QTest::newRow("the channel shown") << 0;
        QTest::newRow("before the first") << -1;
        QTest::newRow("after the last") << 10;
    }
    void targetsThatAreNoSwitch()
    {
        QFETCH(int, target);
        m_gate->open();
        m_zapper->request(target);
        // Twice the delay before a switch since.
        QVERIFY(velto::test::waitForTicks(int(timings().switchDelay.count()), 2));
        QVERIFY(m_started.isEmpty());
        QVERIFY(!m_zapper->isSwitching());
    }

    void closedNothingStarts()
    {
        m_zapper->request(2);
        QVERIFY(waitUntil([&] { return m_zapper->isSwitching(); }));
        m_zapper->request(4);
        m_zapper->close();
        m_zapper->request(5);
        m_gate->open();
        QVERIFY(waitUntil([&] { return !m_zapper->isSwitching(); }));
        // Longer than a settle and a delay since.
        QVERIFY(velto::test::waitForTicks(int(timings().switchSettle.count()), 2));
        // The running switch ended by itself; nothing after it.
        QCOMPARE(m_started, QList<int>{2});
    }
};

VELTO_CORE_TEST_MAIN(TestChannelZapper)
#include "tst_channel_zapper.moc"
