// What the stand-in backend serves a profile, read through the application's own providers: a
// kids profile gets, in its home feeds, catalogue rows, search and detail pages, only the titles
// whose certification and genres suit its age, and a hidden category's titles leave the
// favourites as they leave the catalogue.
#include "features/catalogue/CatalogueProviders.h"
#include "features/catalogue/ChannelDetailProvider.h"
#include "features/home/HomeFeeds.h"
#include "features/library/FavoritesProvider.h"
#include "features/search/SearchProvider.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::modelIds;

namespace {

// A matched title whose stored TMDB keys say its certification and genres.
QJsonObject title(const QString& id, const QString& certification, const QJsonArray& genres)
{
    // The ids double as the last part of the name and of the stream address. Date and rating are
    // the same for all titles, so only certification and genres can decide which of them a profile
    // is served.
    return QJsonObject{{"id", id},
                       {"name", "Sunny " + id},
                       {"stream_url", "http://media.example/" + id},
                       {"created_at", "2025-01-01T00:00:00Z"},
                       {"tmdb_certification", certification},
                       {"tmdb_genres", genres},
                       {"tmdb_rating", 7.0}};
}

// Takes a copy, so the caller's list keeps its order. Sorting both sides of a comparison leaves
// order out of it, while a missing, extra or repeated id still makes the lists differ.
QStringList sorted(QStringList ids)
{
    ids.sort();
    return ids;
}

// Flattens the categories into one list, in category order and then in each category's own order.
// A title held by two categories would appear twice.
QStringList idsOf(const CategoryList& categories)
{
    QStringList ids;
    for (const auto& category : categories)
        ids << modelIds(category.channels());
    return ids;
}

}  // namespace

// Each test starts from a new account with the same 14 titles, changes the profile by plain
// requests to the backend, calls reload() and then compares what the application's providers
// return. The requests bypass the container, which is why reload() has to come between a change
// and the reads that should show it.
class TestStandinProfileView : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Id the backend gave the source added in init(); seed() files the catalogue under it, so it
    // has to be set first.
    QString m_source;

    Container& c() { return m_fx.container(); }
    // The rest starts with its own slash, or is empty for the profile itself, as makeKids() needs.
    // Passing both values to one arg() call fills them in a single pass, so a percent sign inside
    // either is not taken for a placeholder.
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }

    // Films and series of every certification, some of a genre no child is shown, and a live
    // channel.
    void seed()
    {
        const QJsonObject reply =
            m_fx.backend
                .seedCatalogue(QJsonObject{
                    {"source_id", m_source},
                    {"categories",
                     QJsonArray{
                         QJsonObject{{"id", "films"},
                                     {"type", "movie"},
                                     {"name", "Films"},
                                     {"display_order", 1},
                                     {"items", QJsonArray{title("cartoon", "G", {16}), title("picnic", "PG", {10751, 35}),
                                                          title("teen", "PG-13", {35}), title("grown", "R", {18}),
                                                          title("fright", "PG", {27}), title("heist", "G", {80, 35}),
                                                          title("chase", "PG", {53}), title("unrated", "", {16})}}},
                         QJsonObject{{"id", "fr-films"},
                                     {"type", "movie"},
                                     {"name", "FR | Films"},
                                     {"display_order", 2},
                                     {"items", QJsonArray{title("amelie", "G", {35})}}},
                         QJsonObject{{"id", "shows"},
                                     {"type", "series"},
                                     {"name", "Shows"},
                                     {"items", QJsonArray{title("pals", "TV-Y7", {10762}), title("mob", "TV-14", {80}),
                                                          title("quiz", "TV-14", {10767}), title("late", "TV-MA", {35})}}},
                         QJsonObject{{"id", "news"},
                                     {"type", "live"},
                                     {"name", "News"},
                                     {"items", QJsonArray{QJsonObject{{"id", "news1"}, {"name", "Sunny News"}, {"stream_url", "http://media.example/n"}}}}}}}})
                .toObject();
        // 8 films, 1 in the second film category, 4 series and 1 live channel make 14. A title
        // added above changes this number and the lists in aGrownUpProfileIsServedEverything().
        QCOMPARE(reply.value("items").toInt(), 14);
    }

    // Turns the account's own profile into a kids one on the backend only. A null age is sent as
    // JSON null, which is how the "no age" row reaches the server.
    void makeKids(const QJsonValue& age)
    {
        const auto reply = m_fx.backend.send("PUT", profilePath({}), m_fx.tokens.access, {{"name", "Main"}, {"is_kids", true}, {"kids_age", age}});
        QCOMPARE(reply.status, 200);
    }

    void reload()
    {
        // A braced list needs elements of one type, which these four providers share. The search
        // and detail providers are not invalidated here, since no test reads them before its
        // reload().
        for (const auto* provider : {&catalogueProvider, &moviesCatalogueProvider, &seriesCatalogueProvider, &liveCatalogueProvider})
            c().invalidate(*provider);
        c().invalidate(popularMoviesProvider);
        c().invalidate(popularSeriesProvider);
        c().invalidate(recommendationsProvider);
        c().invalidate(favoritesListProvider);
    }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }

    // Runs before each test function and each data row, so an age set or a category hidden by one
    // does not carry over to the next. The order matters: the account, then its source, then the
    // titles filed under that source.
    void init()
    {
        QVERIFY(m_fx.setUp());
        m_source = m_fx.addSource({{"name", "Den"}, {"url", "http://m3u.example/list.m3u"}}).value("id").toString();
        QVERIFY(!m_source.isEmpty());
        seed();
    }
    void cleanup() { m_fx.tearDown(); }

    void aKidsProfileIsServedOnlyWhatSuitsItsAge_data()
    {
        QTest::addColumn<QJsonValue>("age");
        QTest::addColumn<QStringList>("movies");
        // The expected ids are listed without regard to order, as the test sorts both sides.
        QTest::addColumn<QStringList>("series");
        // No age counts as 8; R and TV-MA are never served, nor Horror, Crime or Thriller.
        QTest::newRow("no age") << QJsonValue() << QStringList{"cartoon", "picnic", "amelie"} << QStringList{"pals"};
        // Against the row above, picnic (PG) drops out, while the G films and pals (TV-Y7) stay.
        // heist is G too, so it is its genres that keep it out here and in the other rows.
        QTest::newRow("7") << QJsonValue(7) << QStringList{"cartoon", "amelie"} << QStringList{"pals"};
        // teen (PG-13) comes in, quiz (TV-14) does not yet. fright and chase are PG like picnic,
        // which is served here, so their genres alone hold them back.
        QTest::newRow("13") << QJsonValue(13) << QStringList{"cartoon", "picnic", "teen", "amelie"} << QStringList{"pals"};
        // quiz now comes in, but mob, with the same TV-14, does not: the genre rule holds at every
        // age tried. grown (R) and late (TV-MA) are still withheld.
        QTest::newRow("17") << QJsonValue(17) << QStringList{"cartoon", "picnic", "teen", "amelie"} << QStringList{"pals", "quiz"};
    }
    void aKidsProfileIsServedOnlyWhatSuitsItsAge()
    {
        QFETCH(QJsonValue, age);
        QFETCH(QStringList, movies);
        QFETCH(QStringList, series);
        // The profile is changed first and the providers invalidated after, so that the reads
        // below fetch what the new age allows.
        makeKids(age);
        reload();

        // The home: its hero and rows, the whole catalogue.
        QCOMPARE(sorted(modelIds(await(c().future(popularMoviesProvider)))), sorted(movies));
        QCOMPARE(sorted(modelIds(await(c().future(popularSeriesProvider)))), sorted(series));
        // Films and series together: for age 13 that is cartoon, picnic, teen, amelie and pals.
        QCOMPARE(sorted(modelIds(await(c().future(recommendationsProvider)))), sorted(movies + series));
        QCOMPARE(sorted(idsOf(await(c().future(catalogueProvider)))), sorted(movies + series));
        // The tabs: a live channel has no certification to go by.
        QCOMPARE(sorted(idsOf(await(c().future(moviesCatalogueProvider)))), sorted(movies));
        QCOMPARE(sorted(idsOf(await(c().future(seriesCatalogueProvider)))), sorted(series));
        // The list of categories itself is empty, so News is dropped as a whole and not left
        // behind as a category without channels.
        QVERIFY(await(c().future(liveCatalogueProvider)).isEmpty());

        // Search: every title is named "Sunny ...".
        await(c().notifier(searchProvider).search(QStringLiteral("sunny")));
        // search() is awaited for completion only; the hits are then read from the provider's
        // state.
        QCOMPARE(sorted(modelIds(c().read(searchProvider).results)), sorted(movies + series));

        // A title it is not served does not open; one it is served does.
        for (const QString& id : {"fright", "grown", "heist", "chase", "mob", "late", "news1", "unrated"})
            QVERIFY2(!failureOf([&] { await(c().future(channelDetailProvider(id))); }).isEmpty(), qPrintable(id));
        // The ids above are withheld in all four rows; picnic, teen and quiz are not among them
        // because some row serves them. cartoon is served in every row, so it can stand for a
        // title that opens.
        QCOMPARE(await(c().future(channelDetailProvider(QStringLiteral("cartoon")))).channel().id(), QStringLiteral("cartoon"));
        // Asked directly, the backend answers 404 itself, so the title is withheld by the server
        // and not merely filtered out by the application.
        QCOMPARE(m_fx.backend.send("GET", profilePath("/channels/fright"), m_fx.tokens.access).status, 404);
    }

    void aGrownUpProfileIsServedEverything()
    {
        reload();
        // Not sorted, so this also checks the order: categories as seeded, and titles as seeded
        // within each. The parentheses keep the commas inside the braces from splitting the
        // macro's arguments.
        QCOMPARE(idsOf(await(c().future(catalogueProvider))),
                 (QStringList{"cartoon", "picnic", "teen", "grown", "fright", "heist", "chase", "unrated", "amelie", "pals", "mob", "quiz",
                              "late", "news1"}));
        await(c().notifier(searchProvider).search(QStringLiteral("sunny")));
        // The live channel counts as well, being named "Sunny News".
        QCOMPARE(c().read(searchProvider).results.size(), 14);
    }

    // amelie is the only title of fr-films, and cartoon sits in another category, so hiding
    // fr-films should take away exactly one of the two favourites.
    void aHiddenCategoryLeavesTheFavourites()
    {
        for (const QString& id : {"amelie", "cartoon"})
            QCOMPARE(m_fx.backend.send("POST", profilePath("/favorites/" + id), m_fx.tokens.access).status, 200);
        QCOMPARE(modelIds(await(c().future(favoritesListProvider))), (QStringList{"amelie", "cartoon"}));

        QCOMPARE(m_fx.backend.send("POST", profilePath("/hidden-categories/fr-films"), m_fx.tokens.access).status, 200);
        reload();
        // Only the category was hidden; no request removed the favourite.
        QCOMPARE(modelIds(await(c().future(favoritesListProvider))), QStringList{"cartoon"});
        QVERIFY(!idsOf(await(c().future(moviesCatalogueProvider))).contains("amelie"));

        QCOMPARE(m_fx.backend.send("DELETE", profilePath("/hidden-categories/fr-films"), m_fx.tokens.access).status, 200);
        reload();
        // amelie is back in its former place without having been added again, so hiding a category
        // leaves the stored favourite alone.
        QCOMPARE(modelIds(await(c().future(favoritesListProvider))), (QStringList{"amelie", "cartoon"}));
    }
};

VELTO_CORE_TEST_MAIN(TestStandinProfileView)
#include "tst_standin_profile_view.moc"
