// The arguments of the pages with parameters: what a builder writes is what the page's
// controller reads, the parser keeping the struct it read; the default titles; and another
// page's entry reading as empty arguments.
#include "nav/PageArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Pushes locations made by the routes builders into a Router and reads them back from the current
// entry. Ids travel as percent-encoded path segments, while values such as a category's name and
// type travel in the request's extra. The route's parseRoute turns the request into args, and
// ofRoute hands out the typed struct. The router built here starts on /home, which has no parser,
// so a test must push a page before it can read that page's arguments.
std::unique_ptr<Router> pageRouter()
{
    auto router = std::make_unique<Router>(
        std::vector<RouteDefinition>{
            {QStringLiteral("/home"), QStringLiteral("HomeScreen"), PageTransition::Default, {}},
            {QString::fromLatin1(routes::kChannel), QStringLiteral("ChannelDetailScreen"), PageTransition::Slide, ChannelArguments::parseRoute},
            {QString::fromLatin1(routes::kActor), QStringLiteral("ActorProfileScreen"), PageTransition::Slide, ActorArguments::parseRoute},
            {QString::fromLatin1(routes::kCategory), QStringLiteral("CategoryPageScreen"), PageTransition::Default, CategoryArguments::parseRoute},
            {QString::fromLatin1(routes::kFavorites), QStringLiteral("FavoritesPageScreen"), PageTransition::Slide, FavoritesArguments::parseRoute},
            {QString::fromLatin1(routes::kList), QStringLiteral("CustomListDetailScreen"), PageTransition::Slide, ListArguments::parseRoute}},
        QStringLiteral("/home"));
    router->start();
    return router;
}

Channel film(const QString& id)
{
    return Channel::fromJson(QJsonObject{{"id", id}, {"source_id", "s1"}, {"name", "Film " + id}, {"type", "movie"},
                                         {"stream_url", "http://media.test/" + id}, {"created_at", "2024-03-09T21:00:00Z"}});
}

}  // namespace

class TestPageArguments : public QObject {
    Q_OBJECT

private slots:
    void theDetailAndActorPagesTakeTheirIdsAsPathSegments()
    {
        auto router = pageRouter();
        // The id holds the two characters that would break the path: unescaped, the slash would
        // start a new segment and the question mark a query.
        router->push(routes::channel(QStringLiteral("a/b?c")));
        QCOMPARE(router->current()->request().path, QStringLiteral("/channel/a%2Fb%3Fc"));
        // The args hold the decoded id again, a%2Fb%3Fc read back as a/b?c, and fromQuality is
        // present as false although the builder was not given it.
        QCOMPARE(router->current()->args(), (QVariantMap{{"id", "a/b?c"}, {"fromQuality", false}}));
        router->push(routes::actor(287));
        QCOMPARE(router->current()->location(), QStringLiteral("/actor/287"));
        // The segment "287" arrives as a 64-bit integer, not as text.
        QCOMPARE(router->current()->args(), (QVariantMap{{"personId", qint64(287)}}));
    }

    void aCategoryReadsAsItWasWritten()
    {
        auto router = pageRouter();
        // The space in the id shows the escaping in both directions: "c 1" becomes c%201 in the
        // path and "c 1" again in the struct.
        router->push(routes::category({QStringLiteral("c 1"), QStringLiteral("Action"), QStringLiteral("movie")}));
        QCOMPARE(router->current()->request().path, QStringLiteral("/category/c%201"));
        const CategoryArguments read = CategoryArguments::ofRoute(*router->current());
        QCOMPARE(read.categoryId, QStringLiteral("c 1"));
        QCOMPARE(read.name, QStringLiteral("Action"));
        QCOMPARE(read.type, QStringLiteral("movie"));
        // Without an extra: the default title and no type.
        router->push(QStringLiteral("/category/c2"));
        // The entry just pushed came from a bare location, so only the id from the path is known
        // and the rest must come from defaults.
        const CategoryArguments bare = CategoryArguments::ofRoute(*router->current());
        QCOMPARE(bare.categoryId, QStringLiteral("c2"));
        QCOMPARE(bare.name, QStringLiteral("Category"));
        QCOMPARE(bare.type, QString());
        // The struct's QString cannot show the difference between null and empty here, because
        // QCOMPARE treats them as equal; the args must hold a real null.
        QVERIFY(router->current()->args().value(QStringLiteral("type")).isNull());
    }

    void theFavouritesKeepTheirEntriesInOrder()
    {
        auto router = pageRouter();
        // Pushed as b, a on purpose: a parser that sorted by id or name would turn them round.
        router->push(routes::favorites({QStringLiteral("Favorite Movies"), {film("b"), film("a")}}));
        // A parse failure leaves its text on the entry; printing it says more than the empty
        // struct that would fail further down.
        QVERIFY2(router->current()->error().isEmpty(), qPrintable(router->current()->error()));
        const FavoritesArguments read = FavoritesArguments::ofRoute(*router->current());
        QCOMPARE(read.title, QStringLiteral("Favorite Movies"));
        QCOMPARE(read.channels.size(), 2);
        QCOMPARE(read.channels[0].id(), QStringLiteral("b"));
        QCOMPARE(read.channels[1].id(), QStringLiteral("a"));
        // The args expose the entries as a variant list next to the struct, and both must have the
        // same length.
        QCOMPARE(router->current()->args().value(QStringLiteral("channels")).toList().size(), 2);
    }

    void aListIsTitledWithTheNameGivenElseList()
    {
        auto router = pageRouter();
        router->push(routes::list({QStringLiteral("l/1"), QStringLiteral("Weekend")}));
        QCOMPARE(router->current()->request().path, QStringLiteral("/lists/l%2F1"));
        ListArguments read = ListArguments::ofRoute(*router->current());
        QCOMPARE(read.listId, QStringLiteral("l/1"));
        QCOMPARE(read.title, QStringLiteral("Weekend"));
        router->push(routes::list({QStringLiteral("l2"), QString()}));
        // With no title the builder leaves the extra out altogether, and the parser then supplies
        // "List".
        QVERIFY(!router->current()->request().extra.isValid());
        read = ListArguments::ofRoute(*router->current());
        QCOMPARE(read.listId, QStringLiteral("l2"));
        QCOMPARE(read.title, QStringLiteral("List"));
    }

    void anotherPageReadsAsEmptyArguments()
    {
        auto router = pageRouter();
        // The current entry is /home, so no struct of these types was ever stored on it. ofRoute
        // must answer with an empty one, because a controller may ask while another page is
        // current.
        QCOMPARE(CategoryArguments::ofRoute(*router->current()).categoryId, QString());
        QVERIFY(FavoritesArguments::ofRoute(*router->current()).channels.isEmpty());
        QCOMPARE(ListArguments::ofRoute(*router->current()).listId, QString());
    }
};

VELTO_CORE_TEST_MAIN(TestPageArguments)
#include "tst_page_arguments.moc"
