// The favourites page ("/favorites") in the real application: exactly the entries handed over,
// the empty view titled with the page's title, every entry live as a list of live channel tiles
// headed by their number (a tile zaps through all of them), and otherwise a grid whose sort keeps
// the order given by name and puts a missing rating or year last; a coming-soon entry opens
// nothing. Screenshots at 420, 1000 and 1920.
#include "app/AppRouter.h"
#include "nav/LiveTvState.h"
#include "net/BackendClient.h"
#include "records/Channel.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::modelIds;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// Route arguments travel as a QVariantList, so each Channel is wrapped in a QVariant here. It is
// parsed from JSON rather than built field by field, which lets a test give only the fields it
// cares about: entry("a", "movie", {{"tmdb_year", 2001}}) has a year and no rating.
QVariant entry(const QString& id, const QString& type, const QJsonObject& extra = {})
{
    QJsonObject json{{"id", id}, {"name", "Title " + id}, {"type", type}, {"stream_url", "http://127.0.0.1:9/" + id + ".ts"}, {"source_id", "src"}, {"created_at", "2026-12-01T00:00:00Z"}};
    // Written after the defaults, so a key in extra replaces a default of the same name as well as
    // adding a new one.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return QVariant::fromValue(Channel::fromJson(json));
}

}  // namespace

// One backend and one account serve all the tests, while the application is replaced whenever
// startIn() runs. The slots run in the order they are declared and no init() restores anything
// between them: window size and language carry over, so a test placed after inFrench() would meet
// French texts.
class TestFavoritesPage : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Kept beyond initTestCase() because startIn() signs in with them again for each new
    // application.
    StandinBackend::Tokens m_tokens;
    std::unique_ptr<AppHarness> m_app;

    // Replaces the running application by one in the given language, signed in and sized 1000 by
    // 800. Pointers taken from the previous one, such as router() or a found item, are dead
    // afterwards.
    bool startIn(const QString& language)
    {
        // Without this the assignment below would build the new harness first and destroy the old
        // one only afterwards, so two applications would exist at once.
        m_app.reset();
        ApplicationOptions options;
        options.languages = {language};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        if (!m_app->startSignedIn(m_tokens.access, m_tokens.refresh))
            return false;
        m_app->resize(1000, 800);
        return true;
    }

    Router* router() { return m_app->container().read(routerProvider).get(); }
    // False for an item that is absent as well as for one that is hidden, so a negated check
    // accepts either.
    bool shownItem(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    // The page opened anew with that title and those entries.
    bool open(const QString& title, const QVariantList& channels)
    {
        // inFrench() calls this three times in a row: going to the profiles first makes each push
        // start from there and not from the favourites page of the call before.
        router()->go(QStringLiteral("/profiles?manual=1"));
        router()->push(QStringLiteral("/favorites"), QVariantMap{{"title", title}, {"channels", channels}});
        // The path alone is not enough: the tests look up items right after this, so the page must
        // exist and the stack must have finished its transition.
        return waitUntil([&] {
            return router()->path() == QLatin1String("/favorites") && m_app->find(QStringLiteral("favoritesPage")) &&
                   !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool();
        });
    }
    // Looks the page up on each call without a null check, so it may be used only once open() has
    // returned true.
    QObject* controller() { return m_app->find(QStringLiteral("favoritesPage"))->property("controller").value<QObject*>(); }
    QAbstractItemModel* sorted() { return controller()->property("sorted").value<QAbstractItemModel*>(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        m_tokens = m_backend.registerUser(QStringLiteral("favorites@example.com"), QStringLiteral("password1"));
        m_backend.createProfile(m_tokens.access, QStringLiteral("Main"));
        m_backend.addAccountSource(m_tokens.access);
        QVERIFY(startIn(QStringLiteral("en-GB")));
    }
    // Ends the application within the run, while the backend it talks to still exists.
    void cleanupTestCase() { m_app.reset(); }

    void noEntries()
    {
        QVERIFY(open(QStringLiteral("Favorite Movies"), {}));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesEmpty")); }));
        QQuickItem* empty = m_app->find(QStringLiteral("favoritesEmpty"));
        QCOMPARE(velto::test::childNamed(empty, QStringLiteral("emptyTitle"))->property("text").toString(), QStringLiteral("Favorite Movies"));
        QCOMPARE(velto::test::childNamed(empty, QStringLiteral("emptySubtitle"))->property("text").toString(), QStringLiteral("No favorites yet"));
        QVERIFY(!shownItem(QStringLiteral("favoritesGrid")));
        // An empty list holds no entry that is not live, so a bare "all are live" test would
        // accept it; the live list must stay hidden all the same.
        QVERIFY(!shownItem(QStringLiteral("favoritesLiveList")));
        m_app->screenshot(QStringLiteral("favorites-empty-1000"));
    }

    // Every entry live: the tiles headed by their number; a tile zaps through all of them.
    void allLive()
    {
        QVERIFY(open(QStringLiteral("Favorite Channels"), {entry("c1", "live"), entry("c2", "live"), entry("c3", "live")}));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesLiveList")); }));
        QVERIFY(!shownItem(QStringLiteral("favoritesGrid")));
        QCOMPARE(m_app->textOf(QStringLiteral("favoritesLiveCount")), QStringLiteral("3 channels"));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_c3")));
        // Nothing takes the focus by itself: not once the page's queued work has run and a frame is drawn.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!m_app->find(QStringLiteral("liveChannelTile_c1"))->property("isFocused").toBool());
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width >= 1200 ? 1080 : 800);
            m_app->screenshot(QStringLiteral("favorites-live-%1").arg(width));
        }
        // Back to the usual size for the click below and for the tests that follow.
        m_app->resize(1000, 800);
        QVERIFY(m_app->click(QStringLiteral("liveChannelTile_c2")));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/live-tv"); }));
        const LiveTvState state = m_app->container().read(liveTvStateProvider);
        QStringList ids;
        for (const Channel& c : state.channels())
            ids << c.id();
        QCOMPARE(ids, (QStringList{"c1", "c2", "c3"}));
        // The index counts from 0: c2 is the second of the three channels.
        QCOMPARE(state.currentIndex(), 1);
    }

    // One entry that is not live turns the page into the grid; the sorts.
    void theSortableGrid()
    {
        // Each entry covers a case: a has both values, b lacks a year, c lacks a rating, d lacks
        // both and is the only live one, and coming_soon_9 is highest in both.
        const QVariantList given{entry("a", "movie", {{"tmdb_rating", 6.5}, {"tmdb_year", 2001}}),
                                 entry("b", "series", {{"tmdb_rating", 8.1}}),
                                 entry("c", "movie", {{"tmdb_year", 2020}}),
                                 entry("d", "live"),
                                 entry("coming_soon_9", "movie", {{"tmdb_rating", 9.0}, {"tmdb_year", 2027}})};
        QVERIFY(open(QStringLiteral("Favorite Movies"), given));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesGrid")); }));
        QVERIFY(!shownItem(QStringLiteral("favoritesLiveList")));
        QCOMPARE(m_app->textOf(QStringLiteral("favoritesCount")), QStringLiteral("5 items"));
        // This is the order given, not the alphabet's: by their names, "Title coming_soon_9" would
        // come before "Title d".
        QCOMPARE(modelIds(sorted()), (QStringList{"a", "b", "c", "d", "coming_soon_9"}));
        m_app->screenshot(QStringLiteral("favorites-grid-1000"));

        struct Case {
            const char* segment;
            QStringList order;
        };
        // By rating 9.0, 8.1, 6.5, then c and d, which have none, in the order given; by year
        // 2027, 2020, 2001, then b and d likewise. Name comes last to show that the given order
        // returns after two other sorts.
        for (const Case& c : {Case{"favoritesSortRating", {"coming_soon_9", "b", "a", "c", "d"}},
                              Case{"favoritesSortYear", {"coming_soon_9", "c", "a", "b", "d"}},
                              Case{"favoritesSortName", {"a", "b", "c", "d", "coming_soon_9"}}}) {
            QVERIFY(m_app->click(QString::fromLatin1(c.segment)));
            QVERIFY2(waitUntil([&] { return modelIds(sorted()) == c.order; }), c.segment);
        }
        // The loop ended on the name sort. The rating order puts coming_soon_9 in row 0 and b in
        // row 1, the rows opened below.
        QVERIFY(m_app->click(QStringLiteral("favoritesSortRating")));
        for (const int width : {420, 1920}) {
            m_app->resize(width, width >= 1200 ? 1080 : 800);
            m_app->screenshot(QStringLiteral("favorites-grid-%1").arg(width));
        }
        m_app->resize(1000, 800);

        // A coming-soon title opens nothing; a live one zaps through the grid's live entries.
        QMetaObject::invokeMethod(controller(), "openSorted", Q_ARG(int, 0));
        // An unchanged path proves something only after the queued work has run, as a navigation
        // could still be waiting in it.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(router()->path(), QStringLiteral("/favorites"));
        QVERIFY(!m_app->find(QStringLiteral("routerStack"))->property("busy").toBool());
        // Row 1 is b, a series, so it opens its own channel page and not the live one.
        QMetaObject::invokeMethod(controller(), "openSorted", Q_ARG(int, 1));
        QVERIFY(waitUntil([&] { return router()->path() == QLatin1String("/channel/b"); }));
    }

    // The French texts of the page.
    void inFrench()
    {
        // The titles passed to open() are shown as given; what the language decides here is the
        // subtitle, the counts and the sort labels.
        QVERIFY(startIn(QStringLiteral("fr-FR")));
        QVERIFY(open(QStringLiteral("Films favoris"), {}));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesEmpty")); }));
        QCOMPARE(velto::test::childNamed(m_app->find(QStringLiteral("favoritesEmpty")), QStringLiteral("emptySubtitle"))->property("text").toString(),
                 QStringLiteral("Pas encore de favoris"));
        QVERIFY(open(QStringLiteral("Chaînes favorites"), {entry("c1", "live"), entry("c2", "live")}));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesLiveList")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("favoritesLiveCount")), QStringLiteral("2 chaînes"));
        // A single film beside a live channel is enough for the grid, and the count then speaks of
        // items instead of channels.
        QVERIFY(open(QStringLiteral("Films favoris"), {entry("a", "movie"), entry("c1", "live")}));
        QVERIFY(waitUntil([&] { return shownItem(QStringLiteral("favoritesGrid")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("favoritesCount")), QStringLiteral("2 éléments"));
        QStringList labels;
        for (const char* name : {"favoritesSortName", "favoritesSortRating", "favoritesSortYear"})
            labels << m_app->textOf(QString::fromLatin1(name));
        QCOMPARE(labels, (QStringList{"Nom", "Note", "Année"}));
        m_app->screenshot(QStringLiteral("favorites-grid-fr-1000"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so moc's output must be included after it, or its
// meta-object would be missing when linking.
VELTO_TEST_MAIN(TestFavoritesPage)
#include "tst_favorites_page.moc"
