// The search state against the stand-in backend: the request of each page (its query in order,
// the text untrimmed, the filter), what a reply gives (actors only without a filter, the totals'
// defaults, later pages appended), what it never sends (blank text, a second page while one loads
// or when no more is said), failures that only end the loading, and replies of an earlier
// search, filter or clear that change nothing; then the backend's own search over a catalogue.
#include "features/search/SearchProvider.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::modelIds;
using velto::test::waitUntil;

namespace {

// Drives the search notifier and checks both ends: the queries the backend recorded and the
// SearchState the container then holds. Most tests plant whole replies for the search path and so
// decide what the backend says; the last one plants none and searches a seeded catalogue. Searches
// and later pages can be awaited as tasks, while a filter change is followed by polling isLoading.
// The backend starts once for the class, and the fixture is set up and torn down around each test.
QJsonObject channel(const QString& id, const QString& type = QStringLiteral("movie"))
{
    return QJsonObject{{"id", id}, {"name", id.toUpper()}, {"type", type}, {"source_id", "src"}, {"stream_url", "http://media.example/" + id},
                       {"created_at", "2025-01-01T00:00:00Z"}};
}

QJsonObject actor(qint64 id, const QString& name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"known_for", "Acting"}, {"profile_url", "http://img.example/w185/" + name + ".png"}};
}

}  // namespace

class TestSearchProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    // Looked up on each call and not kept, because the fixture is set up again for each test.
    SearchNotifier& search() { return m_fx.container().notifier(searchProvider); }
    SearchState state() { return m_fx.container().read(searchProvider); }
    QString path() const { return QStringLiteral("/profiles/%1/search").arg(m_fx.profile); }
    // The next GET of the search answers this body (once, or every time).
    void answer(const QJsonObject& body, int times = -1, int delayMs = 0)
    {
        // The path holds no query, so a planted reply serves any text, page or filter. A test that
        // needs different replies in turn plants the first with times 1 and adds the next once
        // that one is taken.
        m_fx.backend.addFault({{"method", "GET"}, {"path", path()}, {"status", 200}, {"body", body}, {"times", times}, {"delay_ms", delayMs}});
    }
    // The raw queries in order of arrival, so a comparison covers the count, the order of
    // parameters and the encoding together.
    QStringList queries()
    {
        QStringList out;
        for (const auto& r : m_fx.backend.requests(path()))
            out << r.query;
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        QVERIFY(m_fx.setUp());
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    void theFirstPageAsksTheTextAsTypedAndReadsTheReply()
    {
        // The kinds are mixed on purpose: results must keep the reply's order m1, s1, l1, m2,
        // while movies(), series() and live() each pick their own from it.
        answer({{"results", QJsonArray{channel("m1"), channel("s1", "series"), channel("l1", "live"), channel("m2")}},
                {"actors", QJsonArray{actor(7, "Ada")}},
                {"total", 41},
                {"has_more", true}});
        await(search().search(QStringLiteral(" ada ")));
        QCOMPARE(queries(), QStringList{"q=%20ada%20&page=1&limit=30"});
        const SearchState s = state();
        QCOMPARE(s.query, QStringLiteral(" ada "));
        QCOMPARE(modelIds(s.results), (QStringList{"m1", "s1", "l1", "m2"}));
        QCOMPARE(modelIds(s.movies()), (QStringList{"m1", "m2"}));
        QCOMPARE(modelIds(s.series()), QStringList{"s1"});
        QCOMPARE(modelIds(s.live()), QStringList{"l1"});
        QCOMPARE(s.actors.size(), 1);
        QCOMPARE(s.actors[0].id(), 7);
        QCOMPARE(s.actors[0].knownFor(), std::optional<QString>("Acting"));
        // The total is the one the reply states, 41, and not the count of the four results
        // received.
        QCOMPARE(s.total, 41);
        QVERIFY(s.hasMore);
        QCOMPARE(s.page, 1);
        QVERIFY(!s.isLoading);
    }

    void blankTextSendsNothingAndDropsTheFilter()
    {
        // This reply would put m1 into the state if a blank text were sent after all, so the
        // comparisons below would fail.
        answer({{"results", QJsonArray{channel("m1")}}, {"total", 1}});
        search().setTypeFilter(QStringLiteral("movie"));
        QVERIFY(!state().isLoading);  // no query yet: nothing to ask
        QCOMPARE(state().typeFilter, std::optional<QString>("movie"));
        // A null text and one of blanks both bring back the default state. The first round is the
        // one that drops the film filter set above.
        for (const QString& blank : {QString(), QStringLiteral("   ")}) {
            await(search().search(blank));
            QCOMPARE(state(), SearchState());
        }
        QCOMPARE(queries().size(), 0);
    }

    void aFilterKeepsTheQueryRestartsAtPageOneAndIgnoresActors()
    {
        // The reply stands for all three requests and names an actor each time. The empty cast
        // under a filter is therefore the notifier's doing and not a gap in the reply.
        answer({{"results", QJsonArray{channel("m1")}}, {"actors", QJsonArray{actor(7, "Ada")}}, {"total", 1}});
        await(search().search(QStringLiteral("ada")));
        QCOMPARE(state().actors.size(), 1);
        search().setTypeFilter(QStringLiteral("series"));
        // The state changes before setTypeFilter returns: loading is on and the old results are
        // gone, as no reply can have been handled yet.
        QVERIFY(state().isLoading);
        QVERIFY(state().results.isEmpty());
        QVERIFY(waitUntil([&] { return !state().isLoading; }));
        QCOMPARE(state().typeFilter, std::optional<QString>("series"));
        QVERIFY(state().actors.isEmpty());
        // The filter already set runs the first page again.
        search().setTypeFilter(QStringLiteral("series"));
        // This wait would also pass at once if nothing had been sent; the third query in the list
        // below is what proves the repeat.
        QVERIFY(waitUntil([&] { return !state().isLoading; }));
        QCOMPARE(queries(), (QStringList{"q=ada&page=1&limit=30", "q=ada&page=1&limit=30&type=series", "q=ada&page=1&limit=30&type=series"}));
        search().clear();
        QCOMPARE(state(), SearchState());
    }

    void laterPagesAppendAndAskOnlyWhileMoreIsSaid()
    {
        answer({{"results", QJsonArray{channel("a"), channel("b")}}, {"total", 3}, {"has_more", true}}, 1);
        await(search().search(QStringLiteral("x")));
        // The next page is slow: a second loadMore meanwhile sends nothing.
        answer({{"results", QJsonArray{channel("b"), channel("c")}}, {"actors", QJsonArray{actor(9, "Late")}}, {"total", 3}}, 1, 300);
        // The task is kept without being awaited, so the second call is made while the first
        // request is still under way.
        auto more = search().loadMore();
        QVERIFY(state().isLoadingMore);
        await(search().loadMore());
        // The task is moved into await, so it must not be used again afterwards.
        await(std::move(more));
        const SearchState s = state();
        // Page one gave a, b and page two b, c. They are joined without dropping the repeated b,
        // which makes four entries.
        QCOMPARE(modelIds(s.results), (QStringList{"a", "b", "b", "c"}));
        // The second page named an actor too, but a later page adds none to the cast.
        QVERIFY(s.actors.isEmpty());
        QCOMPARE(s.page, 2);
        QVERIFY(!s.hasMore);  // "has_more" absent
        QVERIFY(!s.isLoadingMore);
        // With no more said, this call returns without a request, so the list below ends at page
        // 2.
        await(search().loadMore());
        QCOMPARE(queries(), (QStringList{"q=x&page=1&limit=30", "q=x&page=2&limit=30"}));
    }

    void aFailureOnlyEndsTheLoading_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("no results") << QJsonObject{{"total", 3}} << 200;
        // One actor that cannot be read makes the whole reply fail, though its results are a valid
        // empty list. This holds for a later page too, where the actors would not be used.
        QTest::newRow("an actor without a name") << QJsonObject{{"results", QJsonArray{}}, {"actors", QJsonArray{QJsonObject{{"id", 1}}}}} << 200;
        QTest::newRow("a status") << QJsonObject{} << 500;
    }
    void aFailureOnlyEndsTheLoading()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        answer({{"results", QJsonArray{channel("a")}}, {"total", 2}, {"has_more", true}}, 1);
        await(search().search(QStringLiteral("x")));
        // Without a count this reply stays, so it meets both the loadMore and the search for y.
        m_fx.backend.addFault({{"method", "GET"}, {"path", path()}, {"status", status}, {"body", body}});
        await(search().loadMore());
        SearchState s = state();
        QCOMPARE(modelIds(s.results), QStringList{"a"});
        // Page and hasMore stay as the first page left them, so the same second page can be asked
        // for again.
        QCOMPARE(s.page, 1);
        QVERIFY(s.hasMore);
        QVERIFY(!s.isLoadingMore);
        await(search().search(QStringLiteral("y")));
        s = state();
        QCOMPARE(s.query, QStringLiteral("y"));
        // A new search drops the old results before its reply comes, so its failure leaves y with
        // an empty list and not with the titles of x.
        QVERIFY(s.results.isEmpty());
        QVERIFY(!s.isLoading);
    }

    // A slow reply of an earlier search, filter or clear changes nothing, a late failure included.
    void anEarlierRepliesChangeNothing_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<int>("slowStatus");
        QTest::newRow("a newer search") << "search" << 200;
        QTest::newRow("a newer search, the slow one failing") << "search" << 500;
        QTest::newRow("a filter") << "filter" << 200;
        QTest::newRow("a clear") << "clear" << 500;
    }
    void anEarlierRepliesChangeNothing()
    {
        QFETCH(QString, then);
        QFETCH(int, slowStatus);
        const QJsonObject old{{"results", QJsonArray{channel("old")}}, {"total", 1}};
        // Used once and held back for 600 ms, so the newer request can be answered before this
        // reply arrives.
        m_fx.backend.addFault({{"method", "GET"}, {"path", path()}, {"status", slowStatus}, {"body", slowStatus == 200 ? old : QJsonObject()},
                               {"times", 1}, {"delay_ms", 600}});
        auto slow = search().search(QStringLiteral("first"));
        // The first request must have reached the backend before anything newer is sent, or the
        // newer one could take the slow reply.
        QVERIFY(waitUntil([&] { return queries().size() == 1; }));
        // The newer request is answered at once.
        answer({{"results", QJsonArray{channel("new")}}, {"total", 1}}, 1);
        // The newer tasks are not awaited; the wait on isLoading follows them. A clear sends
        // nothing, so its state is at rest at once and the quick reply is left unused.
        if (then == "search")
            search().search(QStringLiteral("second"));
        else if (then == "filter")
            search().setTypeFilter(QStringLiteral("movie"));
        else
            search().clear();
        QVERIFY(waitUntil([&] { return !state().isLoading; }));
        // The whole state is kept before the slow reply is in, so a change to any compared field
        // shows afterwards. The superseded task must still come to its end for the await to
        // return.
        const SearchState newer = state();
        await(std::move(slow));
        QCOMPARE(state(), newer);
        QCOMPARE(modelIds(state().results), then == "clear" ? QStringList() : QStringList{"new"});
    }

    // The backend matches titles by name, any case, and the people of the matched titles' casts.
    void theBackendFindsTitlesAndActors()
    {
        const QString source = m_fx.backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(m_fx.profile), m_fx.tokens.access,
                                                 {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QJsonArray films;
        // 35 films and one live channel make 36 titles, so the first page holds 30 and the second
        // the other 6.
        for (int i = 1; i <= 35; ++i)
            films.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)}, {"name", QStringLiteral("Zebra %1").arg(i)},
                                     {"stream_url", QStringLiteral("http://media.example/m%1").arg(i)}});
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}},
                                      QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"name", "ZEBRA TV"}, {"stream_url", "http://media.example/l1"}}}}}}}});
        await(search().search(QStringLiteral("zebra")));
        SearchState s = state();
        QCOMPARE(s.total, 36);
        QCOMPARE(s.results.size(), 30);
        QVERIFY(s.hasMore);
        await(search().loadMore());
        s = state();
        QCOMPARE(s.results.size(), 36);
        QVERIFY(!s.hasMore);
        // live() reads the joined pages, so the channel is found whichever page brought it.
        QCOMPARE(modelIds(s.live()), QStringList{"l1"});

        await(search().search(QStringLiteral("a")));
        QVERIFY(!state().actors.isEmpty());
        // The check above that the list is not empty matters, since this loop would pass over an
        // empty one. Every seeded title has an a in it, so their casts come into question.
        for (const ActorSearchResult& a : state().actors)
            QVERIFY2(a.name().contains('a', Qt::CaseInsensitive), qPrintable(a.name()));
        search().setTypeFilter(QStringLiteral("live"));
        QVERIFY(waitUntil([&] { return !state().isLoading; }));
        QVERIFY(state().actors.isEmpty());
        QCOMPARE(modelIds(state().results), QStringList{"l1"});
    }
};

VELTO_CORE_TEST_MAIN(TestSearchProvider)
#include "tst_search_provider.moc"
