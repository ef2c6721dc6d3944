// One category's pages against the stand-in backend: the request of each page (with and
// without a type), the paging to the end, a failed further page asked again, one request at a
// time per entry, a rebuilt entry dropping the reply of the request before it, two screens
// sharing one entry, the distance that asks for the next page, and the replies that fail.
#include "base/JsonReader.h"
#include "features/catalogue/CategoryPageFeed.h"
#include "features/catalogue/CategoryPageProvider.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace velto;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// With 30 titles to a page this makes pages of 30, 30 and 15, so the paging tests meet a full
// further page and a short last one.
constexpr int kTitles = 75;

// One channel with the fields the parser is given here. Ids begin with t, unlike the m1 to m75
// that the backend seeds, so the two sources cannot be confused.
QJsonObject channelJson(int i)
{
    return {{"id", QStringLiteral("t%1").arg(i)},
            {"source_id", "s"},
            {"name", QStringLiteral("Title %1").arg(i)},
            {"stream_url", "http://media.example/t"},
            {"type", "movie"},
            {"created_at", "2026-11-01T10:00:00Z"}};
}

QJsonArray channelsJson(int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(channelJson(i));
    return list;
}

}  // namespace

// Each test and data row gets a new account with 75 movies and a container of its own, so no entry
// outlives its test. Paging tests load page 1 through page(), then drive the notifier and compare
// what the entry holds with the pages the backend logged.
class TestCategoryPageProvider : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_path;
    // Counts up on each init(), so each sign-in uses an address not used before, also for several
    // rows of one test.
    int m_users = 0;

    const CategoryPageKey m_key{QStringLiteral("films"), QStringLiteral("movie")};

    CategoryPageNotifier& notifier(const CategoryPageKey& key) { return m_container->notifier(categoryPageProvider(key)); }
    CategoryPage page(const CategoryPageKey& key) { return await(m_container->future(categoryPageProvider(key))); }
    // Reads what the entry holds now, without waiting. The value is dereferenced unchecked, so
    // page() or another completed load has to come first.
    CategoryPage current(const CategoryPageKey& key) { return *m_container->read(categoryPageProvider(key)).valueOrNone(); }
    // The page numbers in the order they were asked for, repeats included; a retry of page 2 shows
    // as "2", "2".
    QStringList pagesAsked()
    {
        QStringList pages;
        for (const auto& request : m_backend.requests(m_path))
            pages << QUrlQuery(request.query).queryItemValue(QStringLiteral("page"));
        return pages;
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        // The same storage goes to the sign-in and, through the override below, to the container,
        // so its requests are made as this account.
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        const auto account = m_backend.signInNewAccount(QStringLiteral("category%1@example.com").arg(++m_users), *storage);
        m_profileId = account.profileId;
        m_backend.seedMovies(account.access, m_profileId, kTitles);
        m_path = QStringLiteral("/profiles/%1/catalogue/categories/films").arg(m_profileId);
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        // Faults and the log belong to the backend, which outlives the single test. Clearing the
        // log after the sign-in and the seeding keeps their requests out of the counts.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        m_container.reset();
    }

    // "page" and "limit" always, "type" only when the key has one.
    void theRequestOfAPage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query");
        QTest::newRow("with a type") << "movie" << "page=1&limit=30&type=movie";
        QTest::newRow("without a type") << "" << "page=1&limit=30";
    }
    void theRequestOfAPage()
    {
        QFETCH(QString, type);
        QFETCH(QString, query);
        const CategoryPage first = page({QStringLiteral("films"), type});
        QCOMPARE(first.items.size(), 30);
        QCOMPARE(first.total, kTitles);
        QCOMPARE(first.page, 1);
        QVERIFY(first.hasMore);
        const auto requests = m_backend.requests(m_path);
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(requests.front().method, QStringLiteral("GET"));
        QCOMPARE(requests.front().query, query);
    }

    // Pages are appended in order until the total is reached; then loadMore asks for nothing.
    void pagesUpToTheEnd()
    {
        page(m_key);
        await(notifier(m_key).loadMore());
        QCOMPARE(current(m_key).items.size(), 60);
        await(notifier(m_key).loadMore());
        const CategoryPage last = current(m_key);
        QCOMPARE(last.items.size(), kTitles);
        QCOMPARE(last.page, 3);
        QVERIFY(!last.hasMore);
        QCOMPARE(last.items.first().id(), QStringLiteral("m1"));
        QCOMPARE(last.items.last().id(), QStringLiteral("m75"));
        // All 75 titles are loaded, so this call has to finish without a request; the log still
        // ends at page 3.
        await(notifier(m_key).loadMore());
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "3"}));
    }

    // A failed further page keeps what was loaded; the next call asks for the same page again.
    void aFailedPageIsAskedAgain()
    {
        page(m_key);
        // The fault applies once, so the first loadMore meets it and the second reaches the real
        // reply. The first await does not throw: the failure shows in the unchanged items alone.
        m_backend.addFault({{"method", "GET"}, {"path", m_path}, {"status", 500}, {"times", 1}});
        await(notifier(m_key).loadMore());
        QCOMPARE(current(m_key).items.size(), 30);
        QVERIFY(current(m_key).hasMore);
        QVERIFY(!m_container->read(categoryPageProvider(m_key)).hasError());
        await(notifier(m_key).loadMore());
        QCOMPARE(current(m_key).items.size(), 60);
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "2"}));
    }

    // While a page is on its way, loadMore asks for nothing more.
    void oneFurtherPageAtATime()
    {
        page(m_key);
        // The delay keeps the first request open long enough for the second loadMore to run while
        // it is still pending.
        m_backend.addFault({{"method", "GET"}, {"path", m_path}, {"delay_ms", 300}, {"times", 1}});
        auto first = notifier(m_key).loadMore();
        QVERIFY(notifier(m_key).loadingMore());
        await(notifier(m_key).loadMore());
        await(std::move(first));
        QVERIFY(!notifier(m_key).loadingMore());
        QCOMPARE(current(m_key).items.size(), 60);
        QCOMPARE(pagesAsked(), (QStringList{"1", "2"}));
    }

    // Rebuilding the entry drops the reply of a page asked before it, and the next loadMore asks.
    void aRebuiltEntryDropsTheEarlierReply()
    {
        page(m_key);
        // Page 2 is held back for 400 ms so that the entry can be invalidated and page 1 loaded
        // again before it arrives.
        m_backend.addFault({{"method", "GET"}, {"path", m_path}, {"delay_ms", 400}, {"times", 1}});
        auto stale = notifier(m_key).loadMore();
        m_container->invalidate(categoryPageProvider(m_key));
        const CategoryPage rebuilt = page(m_key);
        QCOMPARE(rebuilt.items.size(), 30);
        // Waiting for the old call makes sure that its reply has been dealt with before the
        // checks. Had it been applied, the entry would hold 60 items and be at page 2.
        await(std::move(stale));
        QCOMPARE(current(m_key).items.size(), 30);
        QCOMPARE(current(m_key).page, 1);
        QVERIFY(!notifier(m_key).loadingMore());
        await(notifier(m_key).loadMore());
        QCOMPARE(current(m_key).items.size(), 60);
    }

    // Two feeds of one key share the entry: a page one asks for shows in both. A scroll that
    // ends 299 px before the end asks for it; 300 px before does not.
    void feedsShareAnEntry()
    {
        CategoryPageFeed screen;
        CategoryPageFeed guide;
        int changes = 0;
        screen.follow(m_container.get(), m_key, [&] { ++changes; });
        guide.follow(m_container.get(), m_key, [] {});
        QCOMPARE(screen.status(), CategoryPageFeed::Status::Loading);
        QVERIFY(waitUntil([&] { return guide.status() == CategoryPageFeed::Status::Data; }));
        guide.loadMoreNear(300);
        // A request that should not happen cannot be waited for. The marker is sent after the
        // scroll instead, and the log is read once it is through.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(pagesAsked(), QStringList{"1"});
        // The guide asks and the screen is watched, which proves that the new page reaches the
        // feed that did not ask for it.
        guide.loadMoreNear(299);
        QVERIFY(waitUntil([&] { return screen.page().items.size() == 60; }));
        QVERIFY(changes >= 2);
        // A distance below zero counts as near the end too, and the roles are swapped: now the
        // screen asks and the guide receives page 3.
        screen.loadMoreNear(-20);
        QVERIFY(waitUntil([&] { return guide.page().items.size() == kTitles; }));
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "3"}));
        screen.reload();
        QVERIFY(waitUntil([&] { return guide.page().items.size() == 30; }));
    }

    // When the paging ends, and the replies that fail the fetch.
    void repliesOfAPage_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        // The number of items loaded before this reply. The end is judged on the sum: 30 earlier
        // and 15 new ones reach a total of 45.
        QTest::addColumn<int>("previous");
        QTest::addColumn<int>("items");  // -1: the reply fails
        QTest::addColumn<bool>("hasMore");
        const QJsonObject category{{"id", "c"}, {"name", "C"}};
        QTest::newRow("more to come") << QJsonValue(QJsonObject{{"category", category}, {"channels", channelsJson(30)}, {"total", 75}}) << 0
                                      << 30 << true;
        QTest::newRow("the total reached") << QJsonValue(QJsonObject{{"category", category}, {"channels", channelsJson(15)}, {"total", 45}})
                                           << 30 << 45 << false;
        // With 30 of 90 loaded the total is not reached, yet an empty page ends the paging;
        // otherwise loadMore could go on asking without getting anything.
        QTest::newRow("an empty page") << QJsonValue(QJsonObject{{"category", category}, {"channels", QJsonArray()}, {"total", 90}}) << 30
                                       << 30 << false;
        QTest::newRow("no category") << QJsonValue(QJsonObject{{"channels", channelsJson(2)}, {"total", 2}}) << 0 << -1 << false;
        QTest::newRow("a category without a name")
            << QJsonValue(QJsonObject{{"category", QJsonObject{{"id", "c"}}}, {"channels", channelsJson(2)}, {"total", 2}}) << 0 << -1 << false;
        QTest::newRow("a name that is no text")
            << QJsonValue(QJsonObject{{"category", QJsonObject{{"name", 4}}}, {"channels", channelsJson(2)}, {"total", 2}}) << 0 << -1 << false;
        QTest::newRow("no list of channels") << QJsonValue(QJsonObject{{"category", category}, {"channels", "x"}, {"total", 2}}) << 0 << -1
                                             << false;
        QTest::newRow("a total that is no integer")
            << QJsonValue(QJsonObject{{"category", category}, {"channels", channelsJson(2)}, {"total", "2"}}) << 0 << -1 << false;
        QTest::newRow("a bad channel") << QJsonValue(QJsonObject{{"category", category}, {"channels", QJsonArray{QJsonObject{{"id", 1}}}}, {"total", 1}})
                                       << 0 << -1 << false;
        QTest::newRow("not an object") << QJsonValue(QJsonArray()) << 0 << -1 << false;
    }
    void repliesOfAPage()
    {
        QFETCH(QJsonValue, reply);
        QFETCH(int, previous);
        QFETCH(int, items);
        QFETCH(bool, hasMore);
        // Earlier items get ids from t1000 up, while those in the reply start at t1. Finding t1000
        // first in the result shows that new items go behind the old ones.
        QList<Channel> before;
        for (int i = 0; i < previous; ++i)
            before << Channel::fromJson(channelJson(1000 + i));
        if (items < 0) {
            QVERIFY_THROWS_EXCEPTION(FormatError, categoryPageFromReply(reply, 2, before));
            return;
        }
        const CategoryPage next = categoryPageFromReply(reply, 2, before);
        QCOMPARE(next.items.size(), items);
        QCOMPARE(next.hasMore, hasMore);
        QCOMPARE(next.page, 2);
        if (previous > 0)
            QCOMPARE(next.items.first().id(), QStringLiteral("t1000"));
    }

    // A failed page 1 is the entry's error; the reload loads it again.
    void aFailedFirstPage()
    {
        // The fault is used up by the first load, so the reload gets the real page. Unlike a
        // failed further page, this failure leaves nothing to show and becomes the feed's status.
        m_backend.addFault({{"method", "GET"}, {"path", m_path}, {"status", 500}, {"times", 1}});
        CategoryPageFeed feed;
        feed.follow(m_container.get(), m_key, [] {});
        QVERIFY(waitUntil([&] { return feed.status() == CategoryPageFeed::Status::Error; }));
        feed.reload();
        QVERIFY(waitUntil([&] { return feed.status() == CategoryPageFeed::Status::Data; }));
        QCOMPARE(feed.page().items.size(), 30);
    }
};

VELTO_CORE_TEST_MAIN(TestCategoryPageProvider)
#include "tst_category_page_provider.moc"
