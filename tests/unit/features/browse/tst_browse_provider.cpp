// The browse filter and its pages against the stand-in backend: the query of each filter, the
// paging to the end, a page without titles that ends it, one further page at a time, a failed
// further page asked again, a new filter, a refresh or an invalidation superseding every request
// before it (replies and failures alike), the filters the backend applies (genre, platform and
// country, the four sorts) checked against its TMDB fixture, and the streaming platforms of a
// content type and country.
#include "TmdbFixture.h"
#include "base/JsonReader.h"
#include "features/browse/BrowseProvider.h"
#include "features/browse/PlatformProviders.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QTest>
#include <QUrlQuery>
#include <algorithm>

using namespace velto;
using velto::test::await;
using velto::test::modelIds;
using velto::test::waitUntil;

namespace {

constexpr int kMovies = 75;
constexpr int kSeries = 12;

QJsonArray titles(const QString& prefix, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"id", QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {"name", QStringLiteral("Title %1").arg(i, 3, 10, QLatin1Char('0'))},
                                {"stream_url", QStringLiteral("http://media.example/%1%2").arg(prefix).arg(i)},
                                // Added one minute apart, in order.
                                {"created_at", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(60 * i).toString(Qt::ISODate)}});
    return list;
}

// The seeded films that the fixture gives a genre, or that stream on a platform in a country.
QStringList moviesWithGenre(std::int64_t genre)
{
    QStringList ids;
    for (int i = 1; i <= kMovies; ++i) {
        const auto t = standin::tmdb::titleFor(QStringLiteral("m%1").arg(i).toStdString(), "movie");
        if (std::find(t.genres.begin(), t.genres.end(), genre) != t.genres.end())
            ids << QStringLiteral("m%1").arg(i);
    }
    return ids;
}
QStringList moviesOn(std::int64_t platform, const char* country)
{
    QStringList ids;
    for (int i = 1; i <= kMovies; ++i) {
        const auto on = standin::tmdb::platformsOf(QStringLiteral("m%1").arg(i).toStdString(), "movie", country);
        if (std::find(on.begin(), on.end(), platform) != on.end())
            ids << QStringLiteral("m%1").arg(i);
    }
    return ids;
}

}  // namespace

class TestBrowseProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    Container& c() { return m_fx.container(); }
    BrowseNotifier& notifier(const QString& type = QStringLiteral("movie")) { return c().notifier(browseProvider(type)); }
    BrowseResult result(const QString& type = QStringLiteral("movie")) { return await(c().future(browseProvider(type))); }
    AsyncValue<BrowseResult> value(const QString& type = QStringLiteral("movie")) { return c().read(browseProvider(type)); }
    QString browsePath() const { return QStringLiteral("/profiles/%1/browse").arg(m_fx.profile); }
    QStringList queries()
    {
        QStringList out;
        for (const auto& r : m_fx.backend.requests(browsePath()))
            out << r.query;
        return out;
    }
    QStringList pagesAsked()
    {
        QStringList pages;
        for (const auto& r : m_fx.backend.requests(browsePath()))
            pages << QUrlQuery(r.query).queryItemValue(QStringLiteral("page"));
        return pages;
    }
    // The next browse GETs (`times` of them) wait, fail or are answered with a body.
    void fault(QJsonObject fault)
    {
        fault.insert("method", "GET");
        fault.insert("path", browsePath());
        m_fx.backend.addFault(fault);
    }
    void setFilter(const BrowseFilter& filter, const QString& type = QStringLiteral("movie")) { await(notifier(type).applyFilter(filter)); }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        QVERIFY(m_fx.setUp());
        const QString source = m_fx.backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(m_fx.profile), m_fx.tokens.access,
                                                 {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", titles("m", kMovies)}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", titles("s", kSeries)}}}}});
        m_fx.backend.clearRequests();
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    // "page", "limit" and "sort" always, then each part of the filter that is set, in order.
    void theQueryOfAFilter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<BrowseFilter>("filter");  // applied after the default page
        QTest::addColumn<QString>("query");
        QTest::newRow("the default of a type") << "movie" << BrowseFilter::forType("movie") << "page=1&limit=30&sort=year&type=movie";
        QTest::newRow("every type") << "" << BrowseFilter::forType("") << "page=1&limit=30&sort=year";
        QTest::newRow("a genre and a sort") << "series" << BrowseFilter::forType("series").withGenre("Drama").copyWith({.sort = "rating"})
                                            << "page=1&limit=30&sort=rating&type=series&genre=Drama";
        QTest::newRow("a platform and its country") << "movie" << BrowseFilter::forType("movie").copyWith({.providerID = 8, .country = "FR"})
                                                    << "page=1&limit=30&sort=year&type=movie&provider=8&country=FR";
    }
    void theQueryOfAFilter()
    {
        QFETCH(QString, type);
        QFETCH(BrowseFilter, filter);
        QFETCH(QString, query);
        result(type);
        setFilter(filter, type);
        QCOMPARE(notifier(type).filter(), filter);
        QCOMPARE(queries().last(), query);
        // A further page asks the same filter.
        if (!value(type).value().hasMore)
            return;
        await(notifier(type).loadMore());
        QCOMPARE(queries().last(), QString(query).replace("page=1", "page=2"));
    }

    // copyWith: genre only ever cleared; a platform and its country set and cleared apiece.
    void copyingAFilter()
    {
        const BrowseFilter base = BrowseFilter::forType("movie").withGenre("Drama").copyWith({.sort = "name", .providerID = 8, .country = "US"});
        QCOMPARE(base.type, std::optional<QString>("movie"));
        const BrowseFilter platform = base.copyWith({.providerID = 337, .country = "FR", .clearGenre = true});
        QCOMPARE(platform.genre, std::nullopt);
        QCOMPARE(platform.providerID, std::optional<qint64>(337));
        QCOMPARE(platform.country, std::optional<QString>("FR"));
        QCOMPARE(platform.sort, QStringLiteral("name"));
        const BrowseFilter cleared = base.copyWith({.providerID = 5, .clearProviderID = true, .clearCountry = true});
        QCOMPARE(cleared.providerID, std::nullopt);
        QCOMPARE(cleared.country, std::nullopt);
        QCOMPARE(cleared.genre, std::optional<QString>("Drama"));
        QVERIFY(base.isFiltered() && platform.isFiltered() && cleared.isFiltered());
        QVERIFY(!BrowseFilter::forType("movie").copyWith({.sort = "rating"}).isFiltered());
    }

    // Pages are appended until the total; then loadMore asks for nothing.
    void pagesUpToTheEnd()
    {
        QCOMPARE(result().items.size(), 30);
        QVERIFY(result().hasMore);
        await(notifier().loadMore());
        await(notifier().loadMore());
        const BrowseResult last = *value().valueOrNone();
        QCOMPARE(last.items.size(), kMovies);
        QCOMPARE(last.page, 3);
        QVERIFY(!last.hasMore);
        await(notifier().loadMore());
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "3"}));
        const QStringList ids = modelIds(last.items);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), kMovies);
    }

    // A page that brings no titles ends the paging although the total says there are more.
    void aPageWithoutTitlesEndsThePaging()
    {
        result();
        fault({{"body", QJsonObject{{"channels", QJsonArray()}, {"total", kMovies}}}, {"status", 200}, {"times", 1}});
        await(notifier().loadMore());
        QCOMPARE(value().value().items.size(), 30);
        QCOMPARE(value().value().page, 2);
        QVERIFY(!value().value().hasMore);
        await(notifier().loadMore());
        QCOMPARE(pagesAsked(), (QStringList{"1", "2"}));
    }

    // While a further page is on its way, and while page 1 is, loadMore asks for nothing.
    void oneFurtherPageAtATime()
    {
        result();
        fault({{"delay_ms", 300}, {"times", 1}});
        auto first = notifier().loadMore();
        QVERIFY(notifier().loadingMore());
        await(notifier().loadMore());
        await(std::move(first));
        QCOMPARE(value().value().items.size(), 60);
        c().invalidate(browseProvider("movie"));
        await(notifier().loadMore());
        QVERIFY(value().isLoading());
        result();
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "1"}));
    }

    // A failed further page keeps the titles and no error; the next call asks for it again.
    void aFailedFurtherPageIsAskedAgain()
    {
        result();
        fault({{"status", 500}, {"times", 1}});
        await(notifier().loadMore());
        QVERIFY(!value().hasError());
        QCOMPARE(value().value().items.size(), 30);
        QVERIFY(value().value().hasMore);
        await(notifier().loadMore());
        QCOMPARE(value().value().items.size(), 60);
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "2"}));
    }

    // A failed page 1 is the entry's error; the refresh loads it again with the filter kept.
    void aFailedFirstPageAndTheRefresh()
    {
        result();
        fault({{"status", 500}, {"times", 1}});
        const BrowseFilter byName = BrowseFilter::forType("movie").copyWith({.sort = "name"});
        setFilter(byName);
        QVERIFY(value().hasError());
        await(notifier().refresh());
        QVERIFY(!value().hasError());
        QCOMPARE(notifier().filter(), byName);
        QCOMPARE(value().value().items.first().id(), QStringLiteral("m1"));
    }

    // Whatever was asked before a new filter, a refresh or an invalidation goes nowhere: a slow
    // page 1, its slow failure, a slow further page.
    void laterRequestsSupersedeEarlierOnes_data()
    {
        QTest::addColumn<bool>("furtherPage");  // the earlier request: a further page, else page 1
        QTest::addColumn<int>("status");        // its reply's status (200: the titles)
        QTest::addColumn<QString>("then");      // "filter", "refresh" or "invalidate"
        QTest::newRow("page 1, then a filter") << false << 200 << "filter";
        QTest::newRow("a failing page 1, then a filter") << false << 500 << "filter";
        QTest::newRow("page 1, then a refresh") << false << 200 << "refresh";
        QTest::newRow("a failing page 1, then the catalogue's reload") << false << 503 << "invalidate";
        QTest::newRow("a further page, then a filter") << true << 200 << "filter";
        QTest::newRow("a failing further page, then a refresh") << true << 500 << "refresh";
    }
    void laterRequestsSupersedeEarlierOnes()
    {
        QFETCH(bool, furtherPage);
        QFETCH(int, status);
        QFETCH(QString, then);
        if (furtherPage)
            result();
        QJsonObject slow{{"delay_ms", 600}, {"times", 1}};
        if (status != 200)
            slow.insert("status", status);
        fault(slow);
        std::optional<QCoro::Task<>> earlier;
        if (furtherPage)
            earlier.emplace(notifier().loadMore());
        else
            c().read(browseProvider("movie"));  // page 1 starts
        QVERIFY(waitUntil([&] { return int(m_fx.backend.requests(browsePath()).size()) == (furtherPage ? 2 : 1); }));
        const BrowseFilter byName = BrowseFilter::forType("movie").copyWith({.sort = "name"});
        if (then == "filter")
            setFilter(byName);
        else if (then == "refresh")
            await(notifier().refresh());
        else
            c().invalidate(Tag::Catalogue);
        const BrowseResult settled = result();
        if (earlier)
            await(std::move(*earlier));
        // The slow reply has come meanwhile.
        QVERIFY(waitUntil([&] {
            const auto all = m_fx.backend.requests(browsePath());
            return std::all_of(all.begin(), all.end(), [](const auto& r) { return r.status != 0; });
        }));
        // A request answered after it: the client has read the slow reply too.
        QVERIFY(velto::test::sendMarker(m_fx.backend, c()));
        QVERIFY(!value().hasError());
        QVERIFY(!value().isLoading());
        QCOMPARE(value().value().items.size(), 30);
        QCOMPARE(value().value().page, 1);
        QCOMPARE(modelIds(value().value().items), modelIds(settled.items));
        QCOMPARE(notifier().filter().sort, then == "filter" ? QStringLiteral("name") : QStringLiteral("year"));
        // The paging goes on from the page shown.
        await(notifier().loadMore());
        QCOMPARE(value().value().page, 2);
    }

    // Several changes in a row ask once; an unchanged filter asks nothing.
    void filterChangesInARowAskOnce()
    {
        result();
        m_fx.backend.clearRequests();
        BrowseFilter f = currentBrowseFilter(c(), "movie");
        changeBrowseFilter(c(), "movie", f.copyWith({.sort = "rating"}));
        changeBrowseFilter(c(), "movie", currentBrowseFilter(c(), "movie").withGenre("Drama"));
        changeBrowseFilter(c(), "movie", currentBrowseFilter(c(), "movie"));
        result();
        QCOMPARE(queries(), QStringList{"page=1&limit=30&sort=rating&type=movie&genre=Drama"});
    }

    // The catalogue's reload keeps the filter; a sign-out brings back the default.
    void whatKeepsTheFilter()
    {
        const BrowseFilter byRating = BrowseFilter::forType("movie").copyWith({.sort = "rating"});
        result();
        setFilter(byRating);
        c().invalidate(Tag::Catalogue);
        result();
        QCOMPARE(notifier().filter(), byRating);
        QCOMPARE(queries().last(), QStringLiteral("page=1&limit=30&sort=rating&type=movie"));
        c().invalidate(Tag::Account);
        result();
        QCOMPARE(notifier().filter(), BrowseFilter::forType("movie"));
    }

    // The backend keeps a genre's titles (its English or French name), a platform's titles in its
    // country, and sorts as asked; the order of the titles added last first for "recent".
    void theBackendsFilters()
    {
        result();
        const QStringList drama = moviesWithGenre(18);
        QVERIFY(drama.size() > 3);
        for (const char* name : {"Drama", "Drame"}) {
            setFilter(BrowseFilter::forType("movie").withGenre(QString::fromUtf8(name)).copyWith({.sort = "name"}));
            BrowseResult found = value().value();
            while (found.hasMore) {
                await(notifier().loadMore());
                found = value().value();
            }
            QStringList ids = modelIds(found.items);
            QCOMPARE(ids, drama);
            for (const Channel& channel : found.items)
                QVERIFY(channel.localizedGenreNames("en").contains("Drama"));
        }
        setFilter(BrowseFilter::forType("movie").withGenre("No such genre"));
        QCOMPARE(value().value().items.size(), 0);
        QVERIFY(!value().value().hasMore);

        const QStringList onNetflixInFrance = moviesOn(8, "FR");
        QVERIFY(!onNetflixInFrance.isEmpty());
        setFilter(BrowseFilter::forType("movie").copyWith({.sort = "name", .providerID = 8, .country = "FR"}));
        QCOMPARE(modelIds(value().value().items), onNetflixInFrance.mid(0, 30));

        setFilter(BrowseFilter::forType("movie").copyWith({.sort = "rating"}));
        QList<Channel> rated = value().value().items;
        QVERIFY(std::is_sorted(rated.begin(), rated.end(), [](const Channel& a, const Channel& b) { return *a.tmdbRating() > *b.tmdbRating(); }));
        setFilter(BrowseFilter::forType("movie"));
        QList<Channel> byYear = value().value().items;
        QVERIFY(std::is_sorted(byYear.begin(), byYear.end(), [](const Channel& a, const Channel& b) { return *a.tmdbYear() > *b.tmdbYear(); }));
        setFilter(BrowseFilter::forType("movie").copyWith({.sort = "recent"}));
        QCOMPARE(modelIds(value().value().items).mid(0, 3), (QStringList{"m75", "m74", "m73"}));
        setFilter(BrowseFilter::forType("series").copyWith({.sort = "name"}), "series");
        QCOMPARE(value("series").value().items.size(), kSeries);
        QVERIFY(!value("series").value().hasMore);
    }

    // What fails a page: no object, no list of channels, a total that is no integer, a bad title.
    void repliesThatFail_data()
    {
        QTest::addColumn<QJsonValue>("reply");
        const QJsonObject good{{"id", "t"}, {"name", "T"}, {"type", "movie"}, {"source_id", "s"}, {"stream_url", "http://m/t"},
                               {"created_at", "2026-01-01T00:00:00Z"}};
        QTest::newRow("not an object") << QJsonValue(QJsonArray());
        QTest::newRow("no channels") << QJsonValue(QJsonObject{{"total", 1}});
        QTest::newRow("channels not a list") << QJsonValue(QJsonObject{{"channels", "x"}, {"total", 1}});
        QTest::newRow("no total") << QJsonValue(QJsonObject{{"channels", QJsonArray{good}}});
        QTest::newRow("a total that is a text") << QJsonValue(QJsonObject{{"channels", QJsonArray{good}}, {"total", "1"}});
        QTest::newRow("a title without a name") << QJsonValue(QJsonObject{{"channels", QJsonArray{QJsonObject{{"id", "t"}}}}, {"total", 1}});
    }
    void repliesThatFail()
    {
        QFETCH(QJsonValue, reply);
        QVERIFY_THROWS_EXCEPTION(FormatError, browseResultFromReply(reply, 1, {}));
    }

    // The platforms of a type in a country, in reply order (the most titles first), each with its
    // count of titles; nothing for a type without titles on any.
    void thePlatformsOfATypeAndCountry()
    {
        const PlatformProviderList us = await(c().future(platformProvidersProvider({"movie", "US"})));
        const PlatformProviderList fr = await(c().future(platformProvidersProvider({"movie", "FR"})));
        QVERIFY(!us.isEmpty() && !fr.isEmpty());
        const auto requests = m_fx.backend.requests(QStringLiteral("/profiles/%1/providers").arg(m_fx.profile));
        QCOMPARE(requests.size(), size_t(2));
        QCOMPARE(requests[0].query, QStringLiteral("country=US&type=movie"));
        QCOMPARE(requests[1].query, QStringLiteral("country=FR&type=movie"));
        for (const auto& [list, country] : {std::pair(us, "US"), std::pair(fr, "FR")}) {
            QVERIFY(std::is_sorted(list.begin(), list.end(), [](const PlatformProvider& a, const PlatformProvider& b) { return a.count() > b.count(); }));
            for (const PlatformProvider& p : list)
                QCOMPARE(p.count(), qint64(moviesOn(p.id(), country).size()));
        }
        const auto named = [](const PlatformProviderList& list, const QString& name) {
            return std::find_if(list.begin(), list.end(), [&](const PlatformProvider& p) { return p.name() == name; }) != list.end();
        };
        QVERIFY(named(us, "Hulu") && !named(fr, "Hulu"));
        QVERIFY(named(fr, "Canal+") && !named(us, "Canal+"));
        QCOMPARE(platformCountryFor("fr"), QStringLiteral("FR"));
        QCOMPARE(platformCountryFor("en"), QStringLiteral("US"));
        QCOMPARE(platformCountryFor("de"), QStringLiteral("US"));
    }

    // A reply without a list of platforms, or with one that does not read, is the error; a
    // platform without a count or a logo reads as 0 and no logo.
    void platformFailures()
    {
        const QString path = QStringLiteral("/profiles/%1/providers").arg(m_fx.profile);
        const PlatformProvidersKey key{"series", "US"};
        const auto answer = [&](const QJsonObject& body) {
            m_fx.backend.addFault({{"method", "GET"}, {"path", path}, {"status", 200}, {"body", body}, {"times", 1}});
            c().invalidate(platformProvidersProvider(key));
            return velto::test::failureOf([&] { await(c().future(platformProvidersProvider(key))); });
        };
        QVERIFY(!answer(QJsonObject{{"platforms", QJsonArray()}}).isEmpty());
        QVERIFY(!answer(QJsonObject{{"providers", QJsonArray{QJsonObject{{"id", 8}, {"name", "N"}}, QJsonObject{{"name", "X"}}}}}).isEmpty());
        QVERIFY(answer(QJsonObject{{"providers", QJsonArray{QJsonObject{{"id", 8}, {"name", "N"}}}}}).isEmpty());
        const PlatformProviderList one = c().read(platformProvidersProvider(key)).value();
        QCOMPARE(one.size(), 1);
        QCOMPARE(one[0].count(), 0);
        QCOMPARE(one[0].logoUrl(), QString());
    }
};

VELTO_CORE_TEST_MAIN(TestBrowseProvider)
#include "tst_browse_provider.moc"
