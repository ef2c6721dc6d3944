// The Live tab's logic against the stand-in backend: the chosen category (none at first), the
// chips and the flings between them, the category shown, the catalogue's channels while its
// page 1 loads, the refresh once per 45 s of activations (on a moved clock), and the favourites'
// reordering: the moves of a drag, the saved order naming every favourite, and nothing sent when
// another category ends the reordering.
#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/library/FavoritesProvider.h"
#include "features/livetv/LiveCatalogueController.h"
#include "features/livetv/LiveTvProvider.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::memoryStorage;
using velto::test::modelIds;
using velto::test::openCache;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// Together with the three live channels, the reordering test makes 53 favourites of these, three
// more than the 50 its list holds. With 47 films or fewer nothing would lie beyond the list, and
// that part of the saved order would go untested.
constexpr int kMovies = 50;

// The id doubles as the name and the end of the stream address, so channels made here differ only
// by id and type, and comparing ids is enough to check an order.
Channel catalogueChannel(const QString& id, const QString& type)
{
    return Channel::fromJson({{"id", id}, {"source_id", "s"}, {"name", id}, {"stream_url", "http://media.example/" + id},
                              {"type", type}, {"created_at", "2026-11-01T10:00:00Z"}});
}

// One type applies to the whole list, and the order of the ids is kept. Mixed lists are put
// together by adding several of these.
QList<Channel> catalogueChannels(const QStringList& ids, const QString& type = QStringLiteral("live"))
{
    QList<Channel> out;
    for (const QString& id : ids)
        out << catalogueChannel(id, type);
    return out;
}

// Numbering starts at 1, so items("l", 3) gives the ids l1, l2 and l3 with the names L1, L2 and
// L3. The favourites tests spell out such ids, so a changed prefix or start breaks them.
QJsonArray items(const QString& prefix, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"id", prefix + QString::number(i)},
                                {"name", prefix.toUpper() + QString::number(i)},
                                {"stream_url", "http://media.example/" + prefix + QString::number(i)}});
    return list;
}

}  // namespace

// One backend serves the whole run, while the account, container and engine are made anew before
// each test or data row. What the backend records and the faults it is given outlive a test, which
// is why init() clears both.
class TestLiveCatalogueController : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Holds the token file and the response cache, both named after the running test function, so
    // that different tests do not share them.
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    std::unique_ptr<QQmlEngine> m_engine;
    QString m_profileId;
    QString m_access;
    // Never reset, so each init() signs in under a new address, also for the rows of one
    // data-driven test, and starts without favourites.
    int m_users = 0;
    // The time the code under test sees. It stands still until a test moves it, so 45 s can pass
    // without waiting.
    QDateTime m_now;

    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profileId) + rest; }
    // Does by hand what QML does for an element: the context comes first, so the controller can be
    // reached from the engine the container is attached to, then the property, then completion.
    // The active flag is therefore already set when componentComplete() runs. The caller owns the
    // controller, and as a local of the test it is gone before cleanup() resets the engine.
    std::unique_ptr<LiveCatalogueController> makeController(bool active)
    {
        auto controller = std::make_unique<LiveCatalogueController>();
        QQmlEngine::setContextForObject(controller.get(), m_engine->rootContext());
        controller->setActive(active);
        controller->componentComplete();
        return controller;
    }
    // Counts since the last clearRequests(), not since the controller was made.
    size_t catalogueRequests() { return m_backend.requests(profilePath(QStringLiteral("/catalogue/live"))).size(); }
    // Id and count must hold at the same moment, so a new id with the channels of the category
    // before it does not pass.
    bool shows(LiveCatalogueController& c, const QString& id, int count)
    {
        return waitUntil([&] { return c.shownId() == id && c.channelCount() == count; });
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        const auto account = m_backend.signInNewAccount(QStringLiteral("live%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        // The seeded catalogue has to name an existing source, so the source is created first and
        // its id read from the answer.
        const QString source = m_backend.call("POST", profilePath(QStringLiteral("/sources")), m_access, {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        // News has 40 channels, more than the 30 of a first page, so it can show loading more;
        // Sport's 3 fit in one. The films are of another type and give no chip, which leaves two
        // category chips.
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"}, {"items", items("n", 40)}},
                                      QJsonObject{{"id", "sport"}, {"type", "live"}, {"name", "Sport"}, {"items", items("l", 3)}},
                                      QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", items("m", kMovies)}}}}});
        m_container = std::make_unique<Container>(
            std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())), Override::value(tokenStorageProvider, storage)});
        // The catalogue's requests go through the response cache, as in the application.
        openCache(*m_container, m_dir.filePath(QStringLiteral("cache-%1").arg(QTest::currentTestFunction())));
        m_engine = std::make_unique<QQmlEngine>();
        m_container->attachTo(m_engine.get());
        m_now = QDateTime::currentDateTimeUtc();
        clock::setForTesting([this] { return m_now; });
        // Comes last, so that the requests made by the setup itself are not counted in a test.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        // The clock's function captures this object, so it is taken away here. The engine goes
        // before the container it was attached to.
        clock::setForTesting({});
        m_engine.reset();
        m_container.reset();
    }

    void theBrowseState()
    {
        // setCategory() returns the new state, and reading the provider afterwards must give the
        // same; std::nullopt returns to nothing chosen.
        LiveBrowseNotifier& browse = m_container->notifier(liveBrowseProvider);
        QVERIFY(!m_container->read(liveBrowseProvider).selectedCategoryId());
        QCOMPARE(*browse.setCategory(QStringLiteral("__live_favorites__")).selectedCategoryId(), QStringLiteral("__live_favorites__"));
        QCOMPARE(*m_container->read(liveBrowseProvider).selectedCategoryId(), QStringLiteral("__live_favorites__"));
        QVERIFY(!browse.setCategory(std::nullopt).selectedCategoryId());
    }

    void flingsBetweenChips_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("target");  // empty: none
        QTest::newRow("left to the next") << "a" << true << "b";
        QTest::newRow("left on the last") << "b" << true << "";
        QTest::newRow("right on the favourites") << "__live_favorites__" << false << "";
        QTest::newRow("right on the first category") << "a" << false << "__live_favorites__";
        QTest::newRow("an id that is no chip") << "z" << true << "";
    }
    void flingsBetweenChips()
    {
        QFETCH(QString, current);
        QFETCH(bool, next);
        QFETCH(QString, target);
        const QStringList chips{"__live_favorites__", "a", "b"};
        // No neighbour comes back as an empty optional, which becomes the empty string the table
        // uses for none.
        QCOMPARE(adjacentChip(chips, current, next).value_or(QString()), target);
    }

    // The target is a gap between rows, counted before the row is taken out, so it runs from 0 to
    // the row count. Moving A from 0 to 3 in A, B, C puts it behind C, at index 2 of the result.
    void theMovesOfADrag_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("A below C") << 0 << 3 << QStringList{"B", "C", "A"};
        QTest::newRow("C above A") << 2 << 0 << QStringList{"C", "A", "B"};
        QTest::newRow("in place") << 1 << 1 << QStringList{"A", "B", "C"};
    }
    void theMovesOfADrag()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        QCOMPARE(modelIds(moveChannel(catalogueChannels({"A", "B", "C"}), from, to)), order);
    }

    // The working order, the other favourites of the list in their order, then those beyond it
    // in their stored order (never sorted: "m10" stays behind "m9").
    void theSavedOrderNamesEveryFavorite()
    {
        // The working order gives l2, l1; the rest of this list adds m2, m1; the stored order then
        // adds m9, m10, m8, which the list does not have.
        const QList<Channel> listed = QList<Channel>{catalogueChannel("m2", "movie")} + catalogueChannels({"l1", "l2"}) + QList<Channel>{catalogueChannel("m1", "movie")};
        QCOMPARE(favoritesOrder(catalogueChannels({"l2", "l1"}), listed, {"m2", "l1", "l2", "m1", "m9", "m10", "m8"}),
                 (QStringList{"l2", "l1", "m2", "m1", "m9", "m10", "m8"}));
    }

    // Nothing chosen shows the first category; a chosen one that is gone too, while the state
    // keeps it. The catalogue's channels show while page 1 loads, without more to load.
    void theCategoryShown()
    {
        // Holds back the first category page once, so that the state before page 1 can be seen at
        // all.
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catalogue/categories/*"))}, {"delay_ms", 500}, {"times", 1}});
        auto c = makeController(true);
        QVERIFY(shows(*c, QStringLiteral("news"), 40));
        QCOMPARE(c->shownName(), QStringLiteral("News"));
        QVERIFY(!c->hasMore());
        QCOMPARE(c->chips().size(), 2);
        // Page 1 replaces the 40 catalogue channels with its own 30, and only now is there more to
        // load; the scroll below brings the other 10.
        QVERIFY(waitUntil([&] { return c->hasMore(); }));
        QCOMPARE(c->channelCount(), 30);
        c->scrollEnded(100);
        QVERIFY(waitUntil([&] { return c->channelCount() == 40 && !c->hasMore(); }));

        // The limit is inclusive: -299 moves nothing, -300 goes to the next chip. Queued work runs
        // first, so that a late change would be noticed.
        c->fling(-299);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(c->shownId(), QStringLiteral("news"));
        c->fling(-300);
        QVERIFY(shows(*c, QStringLiteral("sport"), 3));
        c->fling(800);
        QVERIFY(shows(*c, QStringLiteral("news"), 40));
        c->fling(800);
        QVERIFY(shows(*c, QStringLiteral("__live_favorites__"), 0));
        QVERIFY(c->favoritesShown());

        c->selectCategory(QStringLiteral("gone"));
        QVERIFY(shows(*c, QStringLiteral("news"), 40));
        QCOMPARE(*m_container->read(liveBrowseProvider).selectedCategoryId(), QStringLiteral("gone"));
    }

    // The first activation refreshes; the next ones only once 45 s have passed.
    void theRefreshRule()
    {
        auto c = makeController(false);
        QVERIFY(waitUntil([&] { return c->catalogueStatus() == QLatin1String("data"); }));
        // An inactive controller loads the catalogue too, so the first activation makes the second
        // request.
        QCOMPARE(catalogueRequests(), size_t(1));
        c->setActive(true);
        QVERIFY(waitUntil([&] { return catalogueRequests() == 2; }));
        c->setActive(false);
        // The activation at 44 s must not restart the period. Two seconds later 46 s have passed
        // since the refresh, but only 2 s since that activation, and the third request is
        // expected.
        m_now = m_now.addSecs(44);
        c->setActive(true);
        // A request that must not come cannot be waited for, so the count is read only after the
        // marker has gone through.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(catalogueRequests(), size_t(2));
        c->setActive(false);
        m_now = m_now.addSecs(2);
        c->setActive(true);
        QVERIFY(waitUntil([&] { return catalogueRequests() == 3; }));
        // A view shown active at once asks once.
        m_backend.clearRequests();
        auto shown = makeController(true);
        QVERIFY(waitUntil([&] { return shown->catalogueStatus() == QLatin1String("data"); }));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(catalogueRequests(), size_t(1));
    }

    // Favourites that are all films: the favourites chip shows no channel, in reorder mode too,
    // and turning the mode off sends nothing.
    void reorderingWithoutALiveFavorite()
    {
        for (const QString& id : {"m1", "m2"})
            QCOMPARE(m_backend.send("POST", profilePath("/favorites/" + id), m_access).status, 200);
        auto c = makeController(true);
        c->selectCategory(QStringLiteral("__live_favorites__"));
        // Waits for the loaded state as well, because a count of zero would also hold before the
        // favourites arrive.
        QVERIFY(waitUntil([&] { return c->favoritesShown() && c->feedStatus() == QLatin1String("data"); }));
        QCOMPARE(c->channelCount(), 0);
        c->setReordering(true);
        QVERIFY(c->reordering());
        QCOMPARE(c->reorderChannels()->rowCount(), 0);
        c->setReordering(false);
        QVERIFY(!c->reordering());
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).empty());
    }

    // Live favourites first, then the favourite films, those beyond the list's 50 too, all named
    // in the stored order; leaving by another category sends nothing.
    void reorderingTheFavorites()
    {
        for (const QString& id : {"l1", "l2", "l3"})
            QCOMPARE(m_backend.send("POST", profilePath("/favorites/" + id), m_access).status, 200);
        // Stored from the last film down: the three the list leaves out are m3, m2, m1.
        for (int i = kMovies; i >= 1; --i)
            QCOMPARE(m_backend.send("POST", profilePath(QStringLiteral("/favorites/m%1").arg(i)), m_access).status, 200);
        // The stored order is now l1, l2, l3, m50 down to m1, and its first 50 entries end at m4.
        auto c = makeController(true);
        c->selectCategory(QStringLiteral("__live_favorites__"));
        QVERIFY(shows(*c, QStringLiteral("__live_favorites__"), 3));

        c->setReordering(true);
        QCOMPARE(modelIds(c->reorderChannels()), (QStringList{"l1", "l2", "l3"}));
        c->moveFavorite(0, 3);
        QCOMPARE(modelIds(c->reorderChannels()), (QStringList{"l2", "l3", "l1"}));
        c->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return !c->reordering() && c->shownId() == QLatin1String("sport"); }));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).empty());

        c->selectCategory(QStringLiteral("__live_favorites__"));
        QVERIFY(shows(*c, QStringLiteral("__live_favorites__"), 3));
        // The same move again also shows that the abandoned order was dropped: had l2, l3, l1 been
        // kept, this move would give l3, l1, l2.
        c->setReordering(true);
        c->moveFavorite(0, 3);
        c->setReordering(false);
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).empty(); }));
        const auto put = m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).front();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        // All 53 favourites are expected, though only three were on show while reordering.
        QStringList expected{"l2", "l3", "l1"};
        for (int i = kMovies; i >= 1; --i)
            expected << QStringLiteral("m%1").arg(i);
        QStringList sent;
        for (const QJsonValue& id : put.json().value("channel_ids").toArray())
            sent << id.toString();
        QCOMPARE(sent, expected);
        // The chip's own list, not just the reordering one, takes on the saved order.
        QVERIFY(waitUntil([&] { return modelIds(c->channels()) == QStringList{"l2", "l3", "l1"}; }));
    }
};

VELTO_CORE_TEST_MAIN(TestLiveCatalogueController)
#include "tst_live_catalogue_controller.moc"
