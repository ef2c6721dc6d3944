// The wait for a signal with a time limit: the signal first, the time first, the sender gone, and
// a signal that comes once the time ran out, which finds no wait left to resume.
#include "base/SignalWait.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>
#include <QThread>

using namespace std::chrono_literals;
using velto::test::await;

namespace {

class Sender : public QObject {
    Q_OBJECT
public:
    int listeners() const { return receivers(SIGNAL(ping(int))); }
signals:
    void ping(int value);
};

}  // namespace

class TestSignalWait : public QObject {
    Q_OBJECT

private slots:
    void theSignalFirst()
    {
        Sender sender;
        QTimer::singleShot(5ms, &sender, [&] { emit sender.ping(1); });
        QCOMPARE(await(velto::waitForSignal(&sender, &Sender::ping, 5000ms)), true);
    }

    void theTimeFirst()
    {
        Sender sender;
        QCOMPARE(await(velto::waitForSignal(&sender, &Sender::ping, 5ms)), false);
    }

    // The signal and then the time-out in one turn of the event loop (held up meanwhile): the
    // signal's call is still queued when the time-out ends the wait, and must find nothing to
    // resume (QCoro's own wait with a time-out resumed the finished one there).
    void aSignalJustBeforeTheTimeOut()
    {
        Sender sender;
        QTimer::singleShot(0ms, &sender, [] { QThread::msleep(30); });
        QTimer::singleShot(1ms, &sender, [&] { emit sender.ping(1); });
        const bool bySignal = await(velto::waitForSignal(&sender, &Sender::ping, 10ms));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(bySignal || sender.listeners() == 0);
    }

    void theSenderGone()
    {
        auto* sender = new Sender;
        QTimer::singleShot(5ms, sender, [sender] { sender->deleteLater(); });
        QCOMPARE(await(velto::waitForSignal(sender, &Sender::ping, 5000ms)), false);
    }

    void aSignalAfterTheTimeOut()
    {
        Sender sender;
        QCOMPARE(await(velto::waitForSignal(&sender, &Sender::ping, 5ms)), false);
        emit sender.ping(3);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(sender.listeners(), 0);
    }
};

VELTO_CORE_TEST_MAIN(TestSignalWait)
#include "tst_signal_wait.moc"
