// The arguments of "/player": what a navigation writes is what the page reads, values left at
// their defaults stay out of the map, a plain map from QML is read with its whole doubles and
// nested maps, and a missing or mistyped value gives the router's error text.
#include "nav/ArgumentMap.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

namespace {

// Sends PlayerArguments through a navigation and back. toExtra puts the values into a map that
// belongs to an ArgumentStore, push has parseRoute read it, and ofRoute returns the struct for the
// page. The extra may also be a plain QVariantMap, as QML passes, or an ArgumentMap object taken
// from an earlier page. Episode links are maps of the same shape, so one page's nextEpisode can
// serve as the next page's extra. The error tests need no router and call read and parseRoute
// directly.
std::unique_ptr<Router> playerRouter()
{
    auto router = std::make_unique<Router>(
        std::vector<RouteDefinition>{{QStringLiteral("/home"), QStringLiteral("HomeScreen"), PageTransition::Default, {}},
                                     {QStringLiteral("/player"), QStringLiteral("PlayerScreen"), PageTransition::Fade, PlayerArguments::parseRoute}},
        QStringLiteral("/home"));
    router->start();
    return router;
}

}  // namespace

class TestPlayerArguments : public QObject {
    Q_OBJECT

private slots:
    void whatANavigationWritesThePageReads()
    {
        auto router = playerRouter();
        // Declared outside the block so that it can be compared after the local store handle is
        // gone. A QPointer turns null when its object is destroyed, so it never dangles.
        QPointer<ArgumentMap> next;
        {
            auto store = ArgumentStore::create();
            PlayerArguments written;
            written.streamUrl = QStringLiteral("http://media.test/s1e2.mkv");
            written.title = QStringLiteral("Two");
            written.channelId = QStringLiteral("show");
            written.episodeId = QStringLiteral("e12");
            written.episodeSeason = 1;
            written.episodeNumber = 2;
            written.expectedDurationSeconds = 2400;
            written.isLive = false;
            // The linked episodes come from the same store that toExtra is given below, so all
            // maps of the chain share one lifetime.
            written.previousEpisode = store->createMap({{QStringLiteral("streamUrl"), QStringLiteral("http://media.test/s1e1.mkv")}});
            written.nextEpisode = next = store->createMap({{QStringLiteral("streamUrl"), QStringLiteral("http://media.test/s1e3.mkv")}});
            written.skipResumeRestore = true;
            router->push(QStringLiteral("/player"), written.toExtra(*store));
        }  // the page keeps the chain's store
        QCOMPARE(router->current()->page(), QStringLiteral("PlayerScreen"));
        const PlayerArguments read = PlayerArguments::ofRoute(*router->current());
        QCOMPARE(read.streamUrl, QStringLiteral("http://media.test/s1e2.mkv"));
        QCOMPARE(read.title, QStringLiteral("Two"));
        QCOMPARE(read.channelId, std::optional<QString>(QStringLiteral("show")));
        QCOMPARE(read.episodeId, std::optional<QString>(QStringLiteral("e12")));
        QCOMPARE(read.episodeSeason, std::optional<qint64>(1));
        QCOMPARE(read.episodeNumber, std::optional<qint64>(2));
        QCOMPARE(read.expectedDurationSeconds, std::optional<qint64>(2400));
        QVERIFY(!read.isLive);
        QVERIFY(read.previousEpisode);
        QCOMPARE(read.previousEpisode->value(QStringLiteral("streamUrl")).toString(), QStringLiteral("http://media.test/s1e1.mkv"));
        // Compares the objects, not their contents: the page must get the very map that was
        // written, not a copy.
        QCOMPARE(read.nextEpisode.data(), next.data());
        QVERIFY(read.skipResumeRestore);
        // The page's own map is the one the navigation handed over.
        auto* own = ArgumentMap::of(router->current()->args().value(QStringLiteral("arguments")));
        QVERIFY(own);
        // Reached through the page's own argument map this time, the link must still lead to the
        // same object as through the struct.
        QCOMPARE(own->map(QStringLiteral("nextEpisode")), next.data());
    }

    void defaultsStayOutOfTheMap()
    {
        PlayerArguments arguments;
        arguments.streamUrl = QStringLiteral("http://tv.example/live/1.ts");
        // An untouched struct has no live flag, title or ids to report, so the address is its only
        // key. Readers must therefore treat an absent key as the default.
        QCOMPARE(arguments.toMap().keys(), QStringList{QStringLiteral("streamUrl")});
        arguments.isLive = true;
        arguments.title = QStringLiteral("News");
        QCOMPARE(arguments.toMap(), (QVariantMap{{QStringLiteral("streamUrl"), QStringLiteral("http://tv.example/live/1.ts")},
                                                 {QStringLiteral("title"), QStringLiteral("News")},
                                                 {QStringLiteral("isLive"), true}}));
    }

    void aPlainMapFromQmlIsRead()
    {
        auto router = playerRouter();
        // Stands for a call from QML, where numbers may arrive as doubles and missing values as
        // null. The season 2.0 is whole and becomes the integer 2.
        router->push(QStringLiteral("/player"),
                     QVariantMap{{QStringLiteral("streamUrl"), QStringLiteral("http://media.test/film.mkv")},
                                 {QStringLiteral("episodeSeason"), 2.0},
                                 {QStringLiteral("channelId"), QVariant::fromValue(nullptr)},
                                 {QStringLiteral("nextEpisode"), QVariantMap{{QStringLiteral("streamUrl"), QStringLiteral("http://media.test/next.mkv")}}}});
        const PlayerArguments read = PlayerArguments::ofRoute(*router->current());
        QCOMPARE(read.episodeSeason, std::optional<qint64>(2));
        QVERIFY(!read.channelId);  // a null value counts as absent
        // The nested plain map has been turned into an ArgumentMap, so the page handles episode
        // links the same way whichever form the caller used.
        QVERIFY(read.nextEpisode);
        QCOMPARE(read.nextEpisode->value(QStringLiteral("streamUrl")).toString(), QStringLiteral("http://media.test/next.mkv"));
        // Marked to start at its beginning, the next map opens so.
        PlayerArguments::setSkipResumeRestore(*read.nextEpisode);
        // The map is passed as a QObject pointer, the second form of extra the parser accepts. The
        // flag was written into the map itself, so it is still there when the map is parsed for
        // the new page.
        router->replace(QStringLiteral("/player"), QVariant::fromValue(static_cast<QObject*>(read.nextEpisode.data())));
        QVERIFY(PlayerArguments::ofRoute(*router->current()).skipResumeRestore);
    }

    // Each row breaks one value, apart from the first, which leaves out the required address, and
    // the last, which breaks two. The expected texts name the key at fault.
    void theRoutersErrors_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("error");
        QTest::newRow("no address") << QVariantMap{{"title", "x"}} << "\"streamUrl\" is missing or not a text";
        // For the required address, a wrong type and a missing key share one text; the number 1 is
        // not converted to "1".
        QTest::newRow("a numeric address") << QVariantMap{{"streamUrl", 1}} << "\"streamUrl\" is missing or not a text";
        QTest::newRow("a numeric title") << QVariantMap{{"streamUrl", "u"}, {"title", 3}} << "\"title\" is not a text";
        QTest::newRow("a numeric episode id") << QVariantMap{{"streamUrl", "u"}, {"episodeId", 7}} << "\"episodeId\" is not a text";
        // A double is accepted only when it is whole: 2.0 passes in the test above, 1.5 is refused
        // and not rounded.
        QTest::newRow("a fractional season") << QVariantMap{{"streamUrl", "u"}, {"episodeSeason", 1.5}} << "\"episodeSeason\" is not an integer";
        // Text is not parsed as a number, even when it holds one.
        QTest::newRow("a text length") << QVariantMap{{"streamUrl", "u"}, {"expectedDurationSeconds", "60"}}
                                       << "\"expectedDurationSeconds\" is not an integer";
        // The number 1 does not stand for true; only a real boolean is accepted.
        QTest::newRow("a numeric live flag") << QVariantMap{{"streamUrl", "u"}, {"isLive", 1}} << "\"isLive\" is not a boolean";
        QTest::newRow("a text previous episode") << QVariantMap{{"streamUrl", "u"}, {"previousEpisode", "x"}} << "\"previousEpisode\" is not a map";
        QTest::newRow("a text skip flag") << QVariantMap{{"streamUrl", "u"}, {"skipResumeRestore", "yes"}}
                                          << "\"skipResumeRestore\" is not a boolean";
        // Two values are wrong here but only one is reported, which fixes the order of the checks:
        // channelId comes before isLive.
        QTest::newRow("the first in the router's order") << QVariantMap{{"streamUrl", "u"}, {"isLive", 1}, {"channelId", 2}}
                                                         << "\"channelId\" is not a text";
    }
    void theRoutersErrors()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, error);
        QString given;
        // On failure read returns nothing and writes the reason into its second argument.
        QVERIFY(!PlayerArguments::read(values, given));
        QCOMPARE(given, error);
        RouteRequest request;
        request.extra = values;
        const RouteArguments route = PlayerArguments::parseRoute(request);
        QCOMPARE(route.error, error);
        // A refused request carries no values at all, so a page cannot start from half-read
        // arguments.
        QVERIFY(route.values.isEmpty());
    }

    void anExtraThatIsNoMap()
    {
        RouteRequest request;
        // A bare address is refused as a whole, before any key is looked up, hence a text that
        // names no key.
        request.extra = QStringLiteral("http://media.test/film.mkv");
        QCOMPARE(PlayerArguments::parseRoute(request).error, QStringLiteral("the player needs its argument map"));
    }
};

VELTO_CORE_TEST_MAIN(TestPlayerArguments)
#include "tst_player_arguments.moc"
