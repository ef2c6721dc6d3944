// The catalogue of the profile in use and its hidden categories, against the stand-in backend
// seeded as an import would leave it: the six catalogue providers read real replies (order,
// guide, the recently added query), one malformed category fails its reply, a stored reply
// answers when the backend cannot, another profile asks again; categories hide and show on the
// right paths and the hidden lists reload only after a success.
#include "features/catalogue/CatalogueProviders.h"
#include "features/catalogue/HiddenCategoryProviders.h"
#include "features/profiles/ProfileProviders.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::modelIds;

namespace {

// The name is the id in capitals, so a test can recognise an item by its id alone. Without a date
// an item counts as added on 1 January 2025, the same day as bulk01.
QJsonObject item(const QString& id, const QString& createdAt = QStringLiteral("2025-01-01T00:00:00Z"))
{
    return QJsonObject{{"id", id}, {"name", id.toUpper()}, {"stream_url", "http://media.example/" + id}, {"created_at", createdAt}};
}

QStringList namesOf(const CategoryList& categories)
{
    QStringList names;
    for (const auto& c : categories)
        names << c.name();
    return names;
}

// Puts the ids in a fixed order, so that a comparison does not depend on how the set iterates.
QStringList sorted(const CategoryIdSet& ids)
{
    QStringList list(ids.begin(), ids.end());
    list.sort();
    return list;
}

}  // namespace

// The backend starts once for the class, while init() prepares the fixture and a source again
// before each test and each data row. Tests read providers through c(), the fixture's container,
// which keeps a value once it is loaded. A test that wants a fresh reply therefore has to
// invalidate the provider first, and many checks count requests to tell a kept value from a new
// one.
class TestCatalogueProviders : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // The id of the source that init() creates. seed() attaches the categories to it, and the
    // batch actions limited to a source put it in their path.
    QString m_source;

    Container& c() { return m_fx.container(); }
    // The rest must bring its own leading slash. Both values go in with one arg() call, so a
    // percent sign in the first is not taken for a placeholder of the second.
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }

    // Two movie categories (shown by their order), one of series and one live channel with its
    // guide; 22 movies in all, added one a day.
    void seed()
    {
        // The guide is laid out around the backend's clock, not the test machine's: "Now" runs
        // from 600 before this moment to 600 after it, "Next" follows it directly, and "Gone" has
        // ended by then.
        const qint64 now = m_fx.backend.control("GET", QStringLiteral("/__control/clock")).toObject().value("now").toInteger();
        QJsonArray bulk;
        // Both the id and the day are padded to two digits, giving bulk01 on 2025-01-01 up to
        // bulk20 on 2025-01-20. The padding keeps the dates valid, and all twenty are older than
        // m1 and m2.
        for (int day = 1; day <= 20; ++day)
            bulk.append(item(QStringLiteral("bulk%1").arg(day, 2, 10, QLatin1Char('0')),
                             QStringLiteral("2025-01-%1T00:00:00Z").arg(day, 2, 10, QLatin1Char('0'))));
        // The tvg_id is what ties this channel to the programmes seeded below; it has to be the
        // same text in both places.
        QJsonObject news = item(QStringLiteral("news"));
        news.insert("tvg_id", "news.tv");
        news.insert("tv_archive", true);
        // The data is arranged to make the checks tell something. Action is listed before Drama
        // but has the higher display_order, so a reader that kept the seeded order would be
        // noticed. One live category has no items, and another has a question mark in its id to
        // test how paths are built.
        const QJsonObject reply = m_fx.backend
                                      .seedCatalogue(QJsonObject{
                                          {"source_id", m_source},
                                          {"categories",
                                           QJsonArray{
                                               QJsonObject{{"id", "action"}, {"type", "movie"}, {"name", "Action"}, {"display_order", 2},
                                                           {"items", QJsonArray{item("m1", "2025-02-01T00:00:00Z"), item("m2", "2025-03-01T00:00:00Z")}}},
                                               QJsonObject{{"id", "drama"}, {"type", "movie"}, {"name", "Drama"}, {"display_order", 1},
                                                           {"items", bulk}},
                                               QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", QJsonArray{item("s1")}}},
                                               QJsonObject{{"id", "news?x"}, {"type", "live"}, {"name", "News"}, {"items", QJsonArray{news}}},
                                               QJsonObject{{"id", "empty"}, {"type", "live"}, {"name", "Empty"}}}},
                                          {"programmes",
                                           QJsonArray{QJsonObject{{"tvg_id", "news.tv"}, {"title", "Now"}, {"start", now - 600}, {"end", now + 600}},
                                                      QJsonObject{{"tvg_id", "news.tv"}, {"title", "Next"}, {"start", now + 600}, {"end", now + 1800}},
                                                      QJsonObject{{"tvg_id", "news.tv"}, {"title", "Gone"}, {"start", now - 1800}, {"end", now - 600}}}}})
                                      .toObject();
        // The backend reports how many items it took: 2 in Action, 20 in Drama, 1 series and 1
        // live channel make 24. The category without items adds nothing.
        QCOMPARE(reply.value("items").toInt(), 24);
    }

    // Counts requests for the list itself. A request for a single category below this path is not
    // included, which is why a hide followed by one read of the list gives 1 and not 2.
    int hiddenListRequests() { return int(m_fx.backend.requests(profilePath(QStringLiteral("/hidden-categories"))).size()); }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    // The order matters: setUp() comes first because the profile and the access token are needed
    // to create the source. The log is cleared last, so the requests made here do not enter a
    // test's counts.
    void init()
    {
        QVERIFY(m_fx.setUp());
        m_source = m_fx.backend
                       .call("POST", profilePath(QStringLiteral("/sources")), m_fx.tokens.access,
                             {{"name", "Den"}, {"url", "http://m3u.example/list.m3u"}})
                       .toObject()
                       .value("source")
                       .toObject()
                       .value("id")
                       .toString();
        QVERIFY(!m_source.isEmpty());
        m_fx.backend.clearRequests();
    }
    // Qt Test runs this after a failed test as well, so the fixture is taken down before the next
    // init() sets it up.
    void cleanup()
    {
        m_fx.tearDown();
    }

    void theProvidersReadRealReplies()
    {
        QVERIFY(await(c().future(catalogueProvider)).isEmpty());  // nothing imported yet
        seed();
        // The empty catalogue read above is now the provider's value. Without this call the next
        // read would return it again and miss the seeded data.
        c().invalidate(catalogueProvider);
        const CategoryList all = await(c().future(catalogueProvider));
        // Kinds in turn, categories by their order; empty ones are left out.
        QCOMPARE(namesOf(all), (QStringList{"Drama", "Action", "Shows", "News"}));
        // Index 1 is Action, since Drama with display_order 1 comes first. Its channels stay in
        // the order in which they were seeded.
        QCOMPARE(modelIds(all[1].channels()), (QStringList{"m1", "m2"}));
        QCOMPARE(all[0].totalCount(), 20);

        QCOMPARE(namesOf(await(c().future(moviesCatalogueProvider))), (QStringList{"Drama", "Action"}));
        QCOMPARE(namesOf(await(c().future(seriesCatalogueProvider))), QStringList{"Shows"});
        const CategoryList live = await(c().future(liveCatalogueProvider));
        QCOMPARE(namesOf(live), QStringList{"News"});
        const Channel news = live.first().channels().first();
        QCOMPARE(news.type(), QStringLiteral("live"));
        QVERIFY(news.tvArchive());
        // This check has to come before the guide is used: when it fails, the macro leaves the
        // test and the dereferences below are not reached.
        QVERIFY(news.epg());
        QCOMPARE(news.epg()->currentProgram()->title(), QStringLiteral("Now"));
        // Of the three programmes one is current and one is still to come. "Gone" ended 600 before
        // the seeding, so it may appear in neither place.
        QCOMPARE(news.epg()->futurePrograms().size(), 1);
        QCOMPARE(news.epg()->futurePrograms().first().title(), QStringLiteral("Next"));

        // There are 22 movies and the query asks for 20, newest first: m2 from March, m1 from
        // February, then bulk20 down to bulk03, which is 18 more. The two oldest, bulk02 and
        // bulk01, drop out.
        const ChannelList recent = await(c().future(recentlyAddedMoviesProvider));
        QCOMPARE(recent.size(), 20);
        QCOMPARE(recent.first().id(), QStringLiteral("m2"));
        QCOMPARE(recent[1].id(), QStringLiteral("m1"));
        QCOMPARE(recent.last().id(), QStringLiteral("bulk03"));
        QCOMPARE(modelIds(await(c().future(recentlyAddedSeriesProvider))), QStringList{"s1"});

        // The log keeps the order of the two reads above, movies before series. The queries are
        // compared as text, so a changed parameter order fails here too.
        const auto browse = m_fx.backend.requests(profilePath(QStringLiteral("/browse")));
        QCOMPARE(browse.size(), size_t(2));
        QCOMPARE(browse[0].query, QStringLiteral("sort=recent&type=movie&limit=20"));
        QCOMPARE(browse[1].query, QStringLiteral("sort=recent&type=series&limit=20"));
        // Two readers share one request.
        m_fx.backend.clearRequests();
        // The provider already holds a value from the read above, so it must be invalidated for a
        // request to go out at all. Both futures are taken before either is awaited; the second
        // thus joins a load still under way.
        c().invalidate(seriesCatalogueProvider);
        auto first = c().future(seriesCatalogueProvider);
        auto second = c().future(seriesCatalogueProvider);
        await(std::move(first));
        await(std::move(second));
        QCOMPARE(m_fx.backend.requests(profilePath(QStringLiteral("/catalogue/series"))).size(), size_t(1));
    }

    void malformedRepliesFailTheirProvider_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("failure");  // a part of the message
        // The well-formed category shares its reply with a malformed one. That shows that the
        // whole reply fails, instead of the bad category being skipped and the good one returned.
        const QJsonObject good{{"id", "a"}, {"name", "A"}, {"type", "movie"}, {"display_order", 1}, {"channels", QJsonArray{}}};
        const QJsonObject noOrder{{"id", "b"}, {"name", "B"}, {"type", "movie"}, {"channels", QJsonArray{}}};
        QTest::newRow("a category without its order") << "/catalogue" << QJsonObject{{"categories", QJsonArray{good, noOrder}}} << "display_order";
        QTest::newRow("no category list") << "/catalogue" << QJsonObject{{"items", QJsonArray{}}} << "categories";
        QTest::newRow("a category that is not an object") << "/catalogue" << QJsonObject{{"categories", QJsonArray{good, 3}}} << "";
        QTest::newRow("no channel list") << "/browse" << QJsonObject{} << "channels";
    }
    void malformedRepliesFailTheirProvider()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, failure);
        // The fault answers with status 200, so the request itself succeeds and the failure has to
        // come from reading the body. Nothing needs to be seeded, because this body takes the
        // place of the backend's own.
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(path)}, {"status", 200}, {"body", body}});
        // failureOf hands back the message of what the lambda throws, and an empty one when it
        // gets through. Each path is paired with a provider that requests it.
        const QString message = failureOf([&] {
            if (path == QLatin1String("/browse"))
                await(c().future(recentlyAddedMoviesProvider));
            else
                await(c().future(catalogueProvider));
        });
        QVERIFY2(!message.isEmpty() && message.contains(failure), qPrintable(message));
    }

    // Errors 502 and 503 and a dropped connection mean that the backend could not answer, so the
    // stored reply stands in. A 404 is an answer in itself and has to reach the reader as a
    // failure.
    void aStoredReplyAnswersWhenTheBackendCannot_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<bool>("served");
        QTest::newRow("503") << QJsonObject{{"status", 503}} << true;
        QTest::newRow("502") << QJsonObject{{"status", 502}} << true;
        QTest::newRow("cut connection") << QJsonObject{{"drop", true}} << true;
        QTest::newRow("404") << QJsonObject{{"status", 404}} << false;
    }
    void aStoredReplyAnswersWhenTheBackendCannot()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(bool, served);
        seed();
        // This successful read is needed first: it leaves the stored reply that the second read
        // may fall back on.
        QCOMPARE(namesOf(await(c().future(moviesCatalogueProvider))), (QStringList{"Drama", "Action"}));

        // The path is added here and not in the data rows, because Qt Test collects the rows
        // before init() has set up the profile.
        fault.insert("method", "GET");
        fault.insert("path", profilePath(QStringLiteral("/catalogue/movies")));
        m_fx.backend.addFault(fault);
        // Otherwise the provider would return the value it holds, and the faulty request would not
        // be made.
        c().invalidate(moviesCatalogueProvider);
        const QString message = failureOf([&] { QCOMPARE(namesOf(await(c().future(moviesCatalogueProvider))), (QStringList{"Drama", "Action"})); });
        QCOMPARE(message.isEmpty(), served);
        // One request from the first read and one from the second, in all four rows. The stored
        // reply is thus used after the backend has been asked, not in place of asking.
        QCOMPARE(m_fx.backend.requests(profilePath(QStringLiteral("/catalogue/movies"))).size(), size_t(2));
    }

    void anotherProfileAsksAgain()
    {
        seed();
        QCOMPARE(await(c().future(liveCatalogueProvider)).size(), 1);
        const QString other = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Other"));
        // The list of profiles is loaded again so that it can include the new one by the time it
        // is selected.
        c().invalidate(profilesProvider);
        c().notifier(selectedProfileIdProvider).select(other);
        QVERIFY(await(c().future(liveCatalogueProvider)).isEmpty());  // nothing linked to it
        // An empty list alone could have other causes; the request on the new profile's own path
        // proves that the switch led to a new question.
        QCOMPARE(m_fx.backend.requests(QStringLiteral("/profiles/%1/catalogue/live").arg(other)).size(), size_t(1));
    }

    void categoriesHideAndShow()
    {
        seed();
        const CategorySummaryList all = await(c().future(allCategoriesProvider));
        // This list has all five seeded categories, including the one without items that the
        // catalogue leaves out.
        QCOMPARE(all.size(), 5);
        QCOMPARE(all.first().id(), QStringLiteral("drama"));
        QCOMPARE(all.first().sourceId(), m_source);
        QCOMPARE(all.first().type(), QStringLiteral("movie"));
        // Besides checking the start state, this read gives the provider a value. The single list
        // request counted after the hide then shows that hiding made that value out of date.
        QVERIFY(await(c().future(hiddenCategoryIdsProvider)).isEmpty());
        const HiddenCategoryActions actions = c().read(hiddenCategoryActionsProvider);

        m_fx.backend.clearRequests();
        await(actions.hide(QStringLiteral("action")));
        QCOMPARE(m_fx.backend.requests(profilePath(QStringLiteral("/hidden-categories/action"))).front().method, QStringLiteral("POST"));
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), QStringList{"action"});
        QCOMPARE(hiddenListRequests(), 1);
        // The catalogue leaves it out once the page reloads it; every category stays listed.
        c().invalidate(moviesCatalogueProvider);
        QCOMPARE(namesOf(await(c().future(moviesCatalogueProvider))), QStringList{"Drama"});
        c().invalidate(allCategoriesProvider);
        QCOMPARE(await(c().future(allCategoriesProvider)).size(), 5);

        // An id goes into the path as one segment, whatever it holds.
        m_fx.backend.clearRequests();
        // Put into the path as it is, the question mark would end it, and the request would go to
        // "news" with the query "x". The log shows the path decoded, so the plain id is looked up,
        // and the query must be empty.
        await(actions.hide(QStringLiteral("news?x")));
        const auto encoded = m_fx.backend.requests(profilePath(QStringLiteral("/hidden-categories/news?x")));
        QCOMPARE(encoded.size(), size_t(1));
        QVERIFY(encoded.front().query.isEmpty());
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), (QStringList{"action", "news?x"}));

        // Showing a category again uses the same path as hiding it; the method alone tells the two
        // apart.
        await(actions.unhide(QStringLiteral("action")));
        QCOMPARE(m_fx.backend.requests(profilePath(QStringLiteral("/hidden-categories/action"))).back().method, QStringLiteral("DELETE"));
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), QStringList{"news?x"});

        // A failed request invalidates nothing: the lists are not asked for again.
        m_fx.backend.addFault({{"method", "POST"}, {"path", profilePath(QStringLiteral("/hidden-categories/*"))}, {"status", 500}});
        m_fx.backend.clearRequests();
        QVERIFY(!failureOf([&] { await(actions.hide(QStringLiteral("drama"))); }).isEmpty());
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), QStringList{"news?x"});
        QCOMPARE(hiddenListRequests(), 0);
    }

    void wholeKindsHideAndShow()
    {
        seed();
        const HiddenCategoryActions actions = c().read(hiddenCategoryActionsProvider);
        const QString batch = QStringLiteral("/hidden-categories/batch/");
        // Searches the log from its end, because reads of the hidden list are mixed in between the
        // actions and the last entry need not be a POST. Gives an empty string when there was
        // none.
        const auto lastPost = [&] {
            const auto log = m_fx.backend.requests();
            for (auto it = log.rbegin(); it != log.rend(); ++it)
                if (it->method == QLatin1String("POST"))
                    return it->path;
            return QString();
        };

        await(actions.hideAllByType(QStringLiteral("movie")));
        QCOMPARE(lastPost(), profilePath(batch + QStringLiteral("hide-all/movie")));
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), (QStringList{"action", "drama"}));

        // Hiding by type and source adds to what is already hidden: both movie categories stay,
        // and both live ones join them, even the one without items.
        await(actions.hideAllByTypeAndSource(QStringLiteral("live"), m_source));
        QCOMPARE(lastPost(), profilePath(batch + QStringLiteral("hide-all/live/source/") + m_source));
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), (QStringList{"action", "drama", "empty", "news?x"}));

        // The reverse must touch its own type alone, so the two live categories remain hidden
        // until the last call shows them.
        await(actions.unhideAllByType(QStringLiteral("movie")));
        QCOMPARE(lastPost(), profilePath(batch + QStringLiteral("unhide-all/movie")));
        QCOMPARE(sorted(await(c().future(hiddenCategoryIdsProvider))), (QStringList{"empty", "news?x"}));

        await(actions.unhideAllByTypeAndSource(QStringLiteral("live"), m_source));
        QCOMPARE(lastPost(), profilePath(batch + QStringLiteral("unhide-all/live/source/") + m_source));
        QVERIFY(await(c().future(hiddenCategoryIdsProvider)).isEmpty());
    }

    void theHiddenList_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("entries");  // -1: the reply fails
        QTest::addColumn<int>("ids");
        const QJsonObject entry{{"category_id", "c1"}, {"name", "News"}, {"type", "live"}};
        // The same category sent twice stays two entries in the list but becomes one id in the
        // set, hence 2 and 1.
        QTest::newRow("one category twice") << QJsonObject{{"hidden", QJsonArray{entry, entry}}} << 2 << 1;
        QTest::newRow("no hidden list") << QJsonObject{{"categories", QJsonArray{}}} << -1 << -1;
        QTest::newRow("an entry without its name") << QJsonObject{{"hidden", QJsonArray{QJsonObject{{"category_id", "c1"}, {"type", "live"}}}}}
                                                   << -1 << -1;
    }
    void theHiddenList()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, entries);
        QFETCH(int, ids);
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/hidden-categories"))}, {"status", 200}, {"body", body}});
        // Both counts start at -1 and keep it when the await throws, as the assignment is then not
        // reached. That is how a failing reply matches the -1 in its row; failureOf keeps the
        // exception from ending the test.
        int gotEntries = -1;
        int gotIds = -1;
        failureOf([&] { gotEntries = int(await(c().future(hiddenCategoriesProvider)).size()); });
        failureOf([&] { gotIds = int(await(c().future(hiddenCategoryIdsProvider)).size()); });
        QCOMPARE(gotEntries, entries);
        QCOMPARE(gotIds, ids);
    }
};

VELTO_CORE_TEST_MAIN(TestCatalogueProviders)
#include "tst_catalogue_providers.moc"
