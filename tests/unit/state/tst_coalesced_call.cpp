// The coalesced call: asked for several times, it runs once, later; asked for while it runs, it
// runs again; its object gone, it does not run.
#include "state/CoalescedCall.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTest>
#include <memory>

using namespace velto;

class TestCoalescedCall : public QObject {
    Q_OBJECT

private slots:
    // Three requests in one turn: nothing at once, then one call.
    void requestsInOneTurnRunOnce()
    {
        QObject context;
        int calls = 0;
        CoalescedCall call(&context, [&] { ++calls; });
        call.schedule();
        call.schedule();
        call.schedule();
        QVERIFY(call.pending());
        QCOMPARE(calls, 0);
        QVERIFY(velto::test::waitUntil([&] { return calls > 0; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(calls, 1);
        QVERIFY(!call.pending());
    }

    // A request after the call ran queues another.
    void aLaterRequestRunsAgain()
    {
        QObject context;
        int calls = 0;
        CoalescedCall call(&context, [&] { ++calls; });
        call.schedule();
        QVERIFY(velto::test::waitUntil([&] { return calls == 1; }));
        call.schedule();
        QVERIFY(velto::test::waitUntil([&] { return calls == 2; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(calls, 2);
    }

    // What the call changes and asks for while it runs is handled by a call of its own.
    void aRequestDuringTheCallRunsAfterIt()
    {
        QObject context;
        int calls = 0;
        std::unique_ptr<CoalescedCall> call;
        call = std::make_unique<CoalescedCall>(&context, [&] {
            if (++calls == 1)
                call->schedule();
        });
        call->schedule();
        QVERIFY(velto::test::waitUntil([&] { return calls == 2; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(calls, 2);
        QVERIFY(!call->pending());
    }

    // An object destroyed before its queued call: the call goes with it.
    void theCallGoesWithItsObject()
    {
        int calls = 0;
        {
            QObject context;
            CoalescedCall call(&context, [&] { ++calls; });
            call.schedule();
        }
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(calls, 0);
    }
};

VELTO_CORE_TEST_MAIN(TestCoalescedCall)
#include "tst_coalesced_call.moc"
