// The paged notifier: further pages appended up to the last, one at a time and none while page 1
// loads, a failed page logged with the pages shown kept and pagesAsked again, and a rebuilt entry
// that drops the reply of a page pagesAsked before it.
#include "state/Container.h"
#include "state/PagedNotifier.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::Gate;

namespace {

struct Pages {
    QStringList items;
    int page = 0;
    bool hasMore = false;
};

constexpr int kLastTestPage = 3;

Gate* pageGate = nullptr;
QStringList pagesAsked;
bool failNextPage = false;

QCoro::Task<Pages> fetchTestPage(int page, QStringList before)
{
    pagesAsked << QString::number(page);
    const bool fail = failNextPage;
    failNextPage = false;
    co_await pageGate->wait();
    if (fail)
        throw StateError(QStringLiteral("the page failed"));
    Pages out;
    out.items = std::move(before);
    out.items << QStringLiteral("t%1").arg(page);
    out.page = page;
    out.hasMore = page < kLastTestPage;
    co_return out;
}

class TestPages : public PagedNotifier<Pages> {
public:
    TestPages() : PagedNotifier("[TEST]") {}
    QCoro::Task<Pages> build() override { return fetchTestPage(1, {}); }

protected:
    QCoro::Task<Pages> fetchAfter(const Pages& shown) override { return fetchTestPage(shown.page + 1, shown.items); }
};

const AsyncNotifierProvider<TestPages> pagesProvider("test.pages");

}  // namespace

class TestPagedNotifier : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_gate = std::make_unique<Gate>();
        pageGate = m_gate.get();
        pageGate->open();
        pagesAsked.clear();
        failNextPage = false;
        m_container = std::make_unique<Container>();
    }
    void cleanup()
    {
        m_container.reset();
        pageGate = nullptr;
        m_gate.reset();
    }

    // Pages are appended in order up to the last; then loadMore asks for nothing.
    void pagesUpToTheLast()
    {
        await(c().future(pagesProvider));
        for (int i = 0; i < kLastTestPage; ++i)
            await(notifier().loadMore());
        const Pages last = c().read(pagesProvider).value();
        QCOMPARE(last.items, (QStringList{"t1", "t2", "t3"}));
        QCOMPARE(last.page, kLastTestPage);
        QVERIFY(!last.hasMore);
        QCOMPARE(pagesAsked, (QStringList{"1", "2", "3"}));
    }

    // While a further page is on its way, and while page 1 is, loadMore asks for nothing.
    void onePageAtATime()
    {
        pageGate->close();
        QVERIFY(c().read(pagesProvider).isLoading());
        await(notifier().loadMore());
        QCOMPARE(pagesAsked, (QStringList{"1"}));
        pageGate->open();
        await(c().future(pagesProvider));

        pageGate->close();
        auto first = notifier().loadMore();
        QVERIFY(notifier().loadingMore());
        await(notifier().loadMore());
        QCOMPARE(pagesAsked, (QStringList{"1", "2"}));
        pageGate->open();
        await(std::move(first));
        QVERIFY(!notifier().loadingMore());
        QCOMPARE(c().read(pagesProvider).value().items, (QStringList{"t1", "t2"}));
    }

    // A failed page is logged; the loading flag clears with a state of its own, the pages shown
    // stay without an error, and the next call asks for the same page again.
    void aFailedPageKeepsThePagesShown()
    {
        await(c().future(pagesProvider));
        QSignalSpy changes(&notifier(), &NotifierBase::stateChanged);
        failNextPage = true;
        QTest::ignoreMessage(QtDebugMsg, "[TEST] page 2 failed: the page failed");
        await(notifier().loadMore());
        QVERIFY(!notifier().loadingMore());
        QCOMPARE(changes.count(), 1);
        const AsyncValue<Pages> shown = c().read(pagesProvider);
        QCOMPARE(shown.status(), AsyncStatus::Data);
        QCOMPARE(shown.value().items, (QStringList{"t1"}));
        QVERIFY(shown.value().hasMore);
        await(notifier().loadMore());
        QCOMPARE(c().read(pagesProvider).value().items, (QStringList{"t1", "t2"}));
        QCOMPARE(pagesAsked, (QStringList{"1", "2", "2"}));
    }

    // A rebuilt entry drops the reply of a page pagesAsked before it; its own paging starts afresh.
    void aRebuiltEntryDropsTheEarlierReply()
    {
        await(c().future(pagesProvider));
        pageGate->close();
        auto stale = notifier().loadMore();
        c().invalidate(pagesProvider);
        QVERIFY(c().read(pagesProvider).isLoading());
        pageGate->open();
        await(std::move(stale));
        const Pages rebuilt = await(c().future(pagesProvider));
        QCOMPARE(rebuilt.items, (QStringList{"t1"}));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(c().read(pagesProvider).value().items, (QStringList{"t1"}));
        QVERIFY(!notifier().loadingMore());
        await(notifier().loadMore());
        QCOMPARE(c().read(pagesProvider).value().items, (QStringList{"t1", "t2"}));
    }

private:
    Container& c() { return *m_container; }
    TestPages& notifier() { return c().notifier(pagesProvider); }

    std::unique_ptr<Gate> m_gate;
    std::unique_ptr<Container> m_container;
};

VELTO_CORE_TEST_MAIN(TestPagedNotifier)
#include "tst_paged_notifier.moc"
