// The discovery feeds against the stand-in backend: its own feeds over an imported catalogue, the
// path and query of each, replies in order,
// what fails a feed (no list, null, one bad element), the response cache standing in for the
// feeds that use it, the recommendations of one kind without a request of their own, and the
// video entries shared by equal keys.
#include "features/home/HomeFeeds.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::modelIds;

namespace {

// The upper-cased id becomes the name, so channel("b") is named "B". Elements made here differ
// only in id, name and type, which pins any other difference between two results on one of those.
QJsonObject channel(const QString& id, const QString& type = QStringLiteral("movie"))
{
    return QJsonObject{{"id", id}, {"name", id.toUpper()}, {"type", type}, {"source_id", "src"}, {"stream_url", "http://media.example/" + id},
                       {"created_at", "2025-01-01T00:00:00Z"}};
}

}  // namespace

// The exact query lists and request counts below hold only when a test begins with an empty
// request log and no leftover faults, so the tests rely on setUp() and tearDown() for that.
class TestHomeFeeds : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;

    // Asked of the fixture on each call, so no reference to the container is kept across
    // tearDown() and the next setUp().
    Container& c() { return m_fx.container(); }
    // The two-argument arg() fills both places in one pass, so a percent sign inside the profile
    // id is not taken for a placeholder. The rest must begin with its own slash.
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }
    // The backend answers the next GETs of that path with this body.
    void answer(const QString& rest, const QJsonObject& body, int status = 200)
    {
        // The fault is matched on method and path without the query, so one answer for "/popular"
        // serves both the movie and the series request. It stays in force until clearFaults().
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(rest)}, {"status", status}, {"body", body}});
    }
    QStringList queriesOf(const QString& rest)
    {
        // Requests answered by a fault are in the log too: the 503 in the stored reply test counts
        // as one of its two requests.
        QStringList out;
        for (const auto& r : m_fx.backend.requests(profilePath(rest)))
            out << r.query;
        return out;
    }

private slots:
    // The backend is started once for the whole class, while the account is set up for each test.
    // If the start fails, QTest runs none of the tests.
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    void init()
    {
        // QTest calls init() before each data row as well. Three rows of whatFailsAFeed read the
        // same popular movies provider, so each of them needs a container that holds no earlier
        // result.
        QVERIFY(m_fx.setUp());
    }
    void cleanup()
    {
        m_fx.tearDown();
    }

    void eachFeedAsksItsPathAndKeepsTheReplyOrder()
    {
        // The order b, s, a is neither sorted nor grouped by type, so any sorting would show. The
        // series "s" also has to survive in the popular movies: the client does not filter the
        // reply by type.
        const QJsonObject three{{"channels", QJsonArray{channel("b"), channel("s", "series"), channel("a")}}};
        answer("/popular", three);
        answer("/recommendations", three);
        answer("/coming-soon", QJsonObject{{"channels", QJsonArray{channel("coming_soon_7"), channel("later")}}});
        answer("/genres", QJsonObject{{"genres", QJsonArray{"Drame", "Action"}}});
        answer("/channels/m1/videos",
               QJsonObject{{"videos", QJsonArray{QJsonObject{{"id", "v1"}, {"name", "Trailer"}, {"type", "Trailer"}, {"url", "https://v.example/1"}}}}});

        QCOMPARE(modelIds(await(c().future(popularMoviesProvider))), (QStringList{"b", "s", "a"}));
        QCOMPARE(modelIds(await(c().future(popularSeriesProvider))), (QStringList{"b", "s", "a"}));
        QCOMPARE(modelIds(await(c().future(recommendationsProvider))), (QStringList{"b", "s", "a"}));
        const ChannelList soon = await(c().future(comingSoonProvider));
        QCOMPARE(modelIds(soon), (QStringList{"coming_soon_7", "later"}));
        // Both titles are movies from the same feed, so neither the feed nor the type sets this
        // flag; the two differ only in id and in the name made from it.
        QVERIFY(soon[0].isComingSoon());
        QVERIFY(!soon[1].isComingSoon());
        QCOMPARE(await(c().future(genresProvider(GenresKey{"series", "fr"}))), (QStringList{"Drame", "Action"}));
        const TmdbVideoList videos = await(c().future(videosProvider(VideosParams{"m1", "fr"})));
        QCOMPARE(videos.size(), 1);
        QCOMPARE(videos[0].url(), QStringLiteral("https://v.example/1"));

        // The queries are compared as text in the order of the requests, so swapping two
        // parameters or reading the series first fails here.
        QCOMPARE(queriesOf("/popular"), (QStringList{"type=movie&limit=10", "type=series&limit=10"}));
        QCOMPARE(queriesOf("/recommendations"), QStringList{"limit=40"});
        QCOMPARE(queriesOf("/coming-soon"), QStringList{"limit=20"});
        QCOMPARE(queriesOf("/genres"), QStringList{"type=series&lang=fr"});
        QCOMPARE(queriesOf("/channels/m1/videos"), QStringList{"lang=fr"});
    }

    void theBackendsFeedsReadAsTitles()
    {
        const QString access = m_fx.tokens.access;
        // The source has to exist before the catalogue is seeded, because the seed names it by the
        // id the backend returns here.
        const QString source = m_fx.backend.call("POST", profilePath("/sources"), access, {{"name", "Den"}, {"url", "http://m3u.example/l.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QJsonArray movies;
        // Twelve movies are two more than the limit of 10 the popular feed asks for, so the size
        // of 10 checked below shows the limit at work.
        for (int i = 1; i <= 12; ++i)
            movies.append(QJsonObject{{"id", QStringLiteral("m%1").arg(i)}, {"name", QStringLiteral("Movie %1").arg(i)},
                                      {"stream_url", QStringLiteral("http://media.example/m%1").arg(i)}});
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", movies}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "s1"}, {"name", "Show"}, {"stream_url", "http://media.example/s1"}}}}}}}});
        const ChannelList popular = await(c().future(popularMoviesProvider));
        QCOMPARE(popular.size(), 10);
        // Each rating must be at least the one after it. A title without a rating counts as 0, so
        // it may only stand behind the rated ones.
        for (int i = 1; i < popular.size(); ++i)
            QVERIFY(popular[i - 1].tmdbRating().value_or(0) >= popular[i].tmdbRating().value_or(0));
        QVERIFY(popular[0].localizedTitle("fr") != popular[0].localizedTitle("en"));
        QVERIFY(popular[0].localizedPosterImage("en").has_value());
        QCOMPARE(await(c().future(popularSeriesProvider)).first().id(), QStringLiteral("s1"));
        QVERIFY(!await(c().future(genresProvider(GenresKey{"movie", "fr"}))).isEmpty());
        const ChannelList soon = await(c().future(comingSoonProvider));
        QVERIFY(!soon.isEmpty());
        // all_of is true for an empty list, so this check means something only after the one above
        // it.
        QVERIFY(std::all_of(soon.begin(), soon.end(), [](const Channel& ch) { return ch.isComingSoon(); }));
        QVERIFY(!await(c().future(videosProvider(VideosParams{"m1", "en"}))).isEmpty());
    }

    void whatFailsAFeed_data()
    {
        QTest::addColumn<QString>("rest");
        QTest::addColumn<QJsonObject>("body");
        // Otherwise a text the failure's message must contain, such as the name of the field that
        // could not be read.
        QTest::addColumn<QString>("failure");  // empty: the feed is an empty list
        QTest::newRow("an empty list") << "/popular" << QJsonObject{{"channels", QJsonArray{}}} << "";
        QTest::newRow("no list") << "/popular" << QJsonObject{{"items", QJsonArray{}}} << "channels";
        QTest::newRow("a null list") << "/recommendations" << QJsonObject{{"channels", QJsonValue::Null}} << "channels";
        // The first element is valid, yet the whole feed must fail: a bad element is not skipped
        // to keep the rest.
        QTest::newRow("one element not an object") << "/coming-soon" << QJsonObject{{"channels", QJsonArray{channel("a"), 4}}} << "Channel";
        QTest::newRow("one element without its id") << "/popular" << QJsonObject{{"channels", QJsonArray{QJsonObject{{"name", "x"}}}}} << "id";
        QTest::newRow("no genre") << "/genres" << QJsonObject{{"genres", QJsonArray{}}} << "";
        QTest::newRow("a genre that is no text") << "/genres" << QJsonObject{{"genres", QJsonArray{"Action", 12}}} << "genre";
        QTest::newRow("a video without its address")
            << "/channels/m/videos" << QJsonObject{{"videos", QJsonArray{QJsonObject{{"id", "v"}, {"name", "n"}}}}} << "url";
    }
    void whatFailsAFeed()
    {
        QFETCH(QString, rest);
        QFETCH(QJsonObject, body);
        QFETCH(QString, failure);
        answer(rest, body);
        // A failed QVERIFY in here leaves only the lambda. When a row expects a failure and none
        // comes, the message stays empty and the check on its text fails below.
        const QString message = failureOf([&] {
            if (rest == "/genres")
                QVERIFY(await(c().future(genresProvider(GenresKey{"movie", "en"}))).isEmpty());
            else if (rest.endsWith("/videos"))
                QVERIFY(await(c().future(videosProvider(VideosParams{"m", "en"}))).isEmpty());
            else
                QVERIFY(await(c().future(rest == "/popular" ? popularMoviesProvider
                                         : rest == "/recommendations" ? recommendationsProvider
                                                                      : comingSoonProvider))
                            .isEmpty());
        });
        // The two cases need separate checks, since every string contains the empty one and
        // contains() would then accept any failure.
        if (failure.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(failure), qPrintable(message));
    }

    void aStoredReplyStandsInWhenTheBackendCannotAnswer()
    {
        answer("/popular", QJsonObject{{"channels", QJsonArray{channel("p")}}});
        await(c().future(popularMoviesProvider));
        // answer() adds a fault and replaces none, so the 200 is removed first and the 503 is the
        // only answer left for the path.
        m_fx.backend.clearFaults();
        answer("/popular", {}, 503);
        // Without this the container could hand back the result it holds, and the backend would
        // not be asked again.
        c().invalidate(popularMoviesProvider);
        QCOMPARE(modelIds(await(c().future(popularMoviesProvider))), QStringList{"p"});
        // Two requests show that the backend was really asked and refused, so "p" came from the
        // stored reply.
        QCOMPARE(queriesOf("/popular").size(), 2);
        // Not a status the cache stands in for.
        m_fx.backend.clearFaults();
        answer("/popular", {}, 404);
        c().invalidate(popularMoviesProvider);
        QVERIFY(failureOf([&] { await(c().future(popularMoviesProvider)); }).contains("404"));
    }

    void theRecommendationsOfOneKindAskNothingOfTheirOwn()
    {
        answer("/recommendations", QJsonObject{{"channels", QJsonArray{channel("s1", "series"), channel("m1"), channel("s2", "series")}}});
        QCOMPARE(modelIds(await(c().future(recommendationsForTypeProvider(QStringLiteral("series"))))), (QStringList{"s1", "s2"}));
        QCOMPARE(modelIds(await(c().future(recommendationsForTypeProvider(QStringLiteral("movie"))))), QStringList{"m1"});
        // A type that matches no title gives an empty list and not a failure.
        QVERIFY(await(c().future(recommendationsForTypeProvider(QStringLiteral("live")))).isEmpty());
        QCOMPARE(m_fx.backend.requests(profilePath("/recommendations")).size(), size_t(1));
        // Only the filtered list is dropped. It is built again from the recommendations still
        // held, so the count of requests stays at 1.
        c().invalidate(recommendationsForTypeProvider(QStringLiteral("series")));
        QCOMPARE(modelIds(await(c().future(recommendationsForTypeProvider(QStringLiteral("series"))))), (QStringList{"s1", "s2"}));
        QCOMPARE(m_fx.backend.requests(profilePath("/recommendations")).size(), size_t(1));
        // Recomputed with the recommendations.
        m_fx.backend.clearFaults();
        answer("/recommendations", QJsonObject{{"channels", QJsonArray{channel("s3", "series")}}});
        c().invalidate(recommendationsProvider);
        QCOMPARE(modelIds(await(c().future(recommendationsForTypeProvider(QStringLiteral("series"))))), QStringList{"s3"});
    }

    void equalVideoKeysShareOneEntry()
    {
        answer("/channels/m/videos", QJsonObject{{"videos", QJsonArray{}}});
        await(c().future(videosProvider(VideosParams{QStringLiteral("m"), QStringLiteral("en")})));
        // These strings are built separately from the literals above, so the entry is found again
        // only if the keys compare by their text.
        await(c().future(videosProvider(VideosParams{QString("m"), QString("en")})));
        QCOMPARE(queriesOf("/channels/m/videos"), QStringList{"lang=en"});
        await(c().future(videosProvider(VideosParams{"m", "fr"})));
        // Another language is another key: it adds one request, and the earlier entry is not asked
        // for again.
        QCOMPARE(queriesOf("/channels/m/videos"), (QStringList{"lang=en", "lang=fr"}));
    }
};

VELTO_CORE_TEST_MAIN(TestHomeFeeds)
#include "tst_home_feeds.moc"
