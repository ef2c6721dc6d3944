// The search page and the actor page in the real application over the stand-in backend and
// picture service, with a seeded catalogue (45 "Zebra" films; an "Okapi" film, 3 series and 2
// channels; a "Quokka" film and a film named after an actor): one request 400 ms after the last
// key, the count line, the rows by type with the cast first, the grid of one type and its next page near its end, the text for
// no results, the clear button (which also drops a pending search), a slow earlier reply that
// changes nothing, the actor page (photo, facts, filmography, and the text for none), and
// screenshots at the three widths.
#include "features/search/ActorProfileController.h"
#include "features/search/SearchController.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

constexpr int kZebraFilms = 45;

QJsonObject title(const QString& id, const QString& name)
{
    return {{"id", id}, {"name", name}, {"stream_url", "http://127.0.0.1:9/" + id + ".ts"}, {"created_at", "2026-11-01T10:00:00Z"}};
}

}  // namespace

class TestSearchScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* page() { return m_app->find(QStringLiteral("searchScreen")); }
    SearchController* controller() { return page()->property("controller").value<SearchController*>(); }
    QString searchPath() const { return QStringLiteral("/profiles/%1/search").arg(m_profile); }
    QStringList searchQueries()
    {
        QStringList out;
        for (const auto& r : m_backend.requests(searchPath()))
            out << r.query;
        return out;
    }
    bool shown(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible() && item->opacity() == 1.0;
    }
    QStringList sectionKeys()
    {
        QAbstractItemModel* model = controller()->sections();
        QStringList keys;
        for (int row = 0; row < model->rowCount(); ++row)
            keys << model->index(row, 0).data(model->roleNames().key("sectionKey")).toString();
        return keys;
    }

    // The search page, fresh, its field focused and empty.
    void openSearch()
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        router().push(QString::fromLatin1(routes::kSearch));
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kSearch)));
        QVERIFY(m_app->waitForItem(QStringLiteral("searchField")));
        QVERIFY(waitUntil([&] { return m_app->window()->activeFocusItem() && m_app->window()->activeFocusItem()->inherits("QQuickTextInput"); }));
    }
    // Types the text into the field and waits for its search to end.
    void searchFor(const QString& text)
    {
        clearField();
        const int before = int(searchQueries().size());
        m_app->typeText(text);
        QVERIFY(waitUntil([&] { return searchQueries().size() > before && !controller()->isLoading() && controller()->query() == text; }, 5000));
    }
    // Leaves the actor page; the search page takes clicks once that page has slid away.
    void backToSearch()
    {
        QVERIFY(router().pop());
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kSearch)));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("actorProfileScreen")); }));
    }
    void clearField()
    {
        if (m_app->find(QStringLiteral("searchClear")))
            QVERIFY(m_app->click(QStringLiteral("searchClear")));
        QVERIFY(waitUntil([&] { return controller()->query().isEmpty(); }));
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("search@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        QJsonArray films, series, live;
        for (int i = 1; i <= kZebraFilms; ++i)
            films.append(title(QStringLiteral("m%1").arg(i), QStringLiteral("Zebra %1").arg(i)));
        films.append(title(QStringLiteral("q1"), QStringLiteral("Quokka")));
        films.append(title(QStringLiteral("o1"), QStringLiteral("Okapi Film")));
        films.append(title(QStringLiteral("c1"), QStringLiteral("Castellane Story")));
        for (int i = 1; i <= 3; ++i)
            series.append(title(QStringLiteral("s%1").arg(i), QStringLiteral("Okapi Show %1").arg(i)));
        for (int i = 1; i <= 2; ++i)
            live.append(title(QStringLiteral("l%1").arg(i), QStringLiteral("Okapi TV %1").arg(i)));
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", series}},
                                      QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"}, {"items", live}}}}});

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        showAt(1000, 900);
        openSearch();
        QVERIFY(shown(QStringLiteral("searchPrompt")));
    }
    void init() { m_backend.clearFaults(); }

    // Three keys in a row: one request, for the three letters, 400 ms after the last; one title
    // gives "1 result". (Keys typed apart by real waits would depend on the machine's load.)
    void oneRequestAfterTheLastKey()
    {
        clearField();
        m_backend.clearRequests();
        QElapsedTimer sinceLastKey;
        m_app->typeText(QStringLiteral("quo"));
        sinceLastKey.start();
        QVERIFY(waitUntil([&] { return !searchQueries().isEmpty(); }));
        QVERIFY2(sinceLastKey.elapsed() >= SearchController::kDebounceMs, qPrintable(QString::number(sinceLastKey.elapsed())));
        QVERIFY2(waitUntil([&] { return m_app->textOf(QStringLiteral("searchCount")) == QLatin1String("1 result"); }),
                 qPrintable(m_app->textOf(QStringLiteral("searchCount")) + QLatin1Char('|') + searchQueries().join(QLatin1Char(','))));
        // Ticks of a timer of the debounce, then a marker: no other search was begun.
        QVERIFY(velto::test::waitForTicks(SearchController::kDebounceMs, 2));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(searchQueries(), QStringList{"q=quo&page=1&limit=30"});
        QCOMPARE(sectionKeys(), QStringList{"movie"});
    }

    // Actors first; an actor card opens the actor page with the photo, the facts and the films.
    void actorsFirstAndTheActorPage()
    {
        searchFor(QStringLiteral("Castellane"));
        QCOMPARE(sectionKeys().value(0), QStringLiteral("cast"));
        QCOMPARE(sectionKeys().value(1), QStringLiteral("movie"));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("actorCard")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("actorName")), QStringLiteral("Bruno Castellane"));
        QVERIFY(m_app->click(QStringLiteral("actorCard")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/actor/1002")));
        QVERIFY(m_app->waitForItem(QStringLiteral("actorContent")));
        auto* actor = m_app->find(QStringLiteral("actorProfileScreen"))->property("controller").value<ActorProfileController*>();
        QVERIFY(waitUntil([&] { return actor->status() == ActorProfileController::Ready; }));
        QCOMPARE(actor->name(), QStringLiteral("Bruno Castellane"));
        QCOMPARE(actor->facts(), (QStringList{"Known for Acting", "Born 1968-11-02", "in Lyon, France"}));
        QVERIFY(actor->photoUrl().contains("person_1002"));
        QVERIFY(!actor->movies().isEmpty());
        QVERIFY(!shown(QStringLiteral("actorNoContent")));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("actorHeaderPhoto"))->property("status").toInt() == 1; }, 10000));
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            // The films' grid starts where its heading does, at every width.
            QQuickItem* grid = m_app->find(QStringLiteral("actorMovies"));
            QQuickItem* heading = m_app->find(QStringLiteral("actorMoviesHeading"));
            QVERIFY(grid && heading);
            QCOMPARE(grid->mapToScene({}).x(), heading->mapToScene({}).x());
            m_app->screenshot(QStringLiteral("actor-%1").arg(width));
        }
        showAt(1000, 900);
        backToSearch();
    }

    // A person without titles in the catalogue says so under the facts.
    void anActorWithoutTitles()
    {
        m_backend.addFault({{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/actors/77").arg(m_profile)}, {"status", 200},
                            {"body", QJsonObject{{"person", QJsonObject{{"id", 77}, {"name", "Nobody Known"}, {"place_of_birth", "Nantes"}}}}}});
        router().push(QStringLiteral("/actor/77"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/actor/77")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("actorNoContent")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("actorNoContent")), QStringLiteral("No content available from this actor in your source"));
        QCOMPARE(m_app->textOf(QStringLiteral("actorFact")), QStringLiteral("in Nantes"));
        m_app->screenshot(QStringLiteral("actor-empty-1000"));
        backToSearch();
    }

    // Rows by type, in order, each with its count.
    void rowsByType()
    {
        searchFor(QStringLiteral("okapi"));
        QCOMPARE(sectionKeys(), (QStringList{"movie", "series", "live"}));
        QCOMPARE(m_app->textOf(QStringLiteral("searchCount")), QStringLiteral("6 results"));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("searchRow_live")); }));
        QCOMPARE(childNamed(m_app->find(QStringLiteral("searchRow_series")), QStringLiteral("searchRowTitle"))->property("text").toString(),
                 QStringLiteral("Series (3)"));
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            m_app->screenshot(QStringLiteral("search-%1").arg(width));
        }
        showAt(1000, 900);
    }

    // A type shows one grid; its end asks for the next page, which is appended.
    void aFilterShowsTheGridAndPagesNearItsEnd()
    {
        searchFor(QStringLiteral("zebra"));
        QCOMPARE(sectionKeys(), (QStringList{"movie", "loadMore"}));
        QCOMPARE(m_app->textOf(QStringLiteral("searchCount")), QStringLiteral("45 results"));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("searchLoadMore")); }));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("searchFilter_movie")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("searchGrid")) && controller()->resultCount() == 30; }));
        QCOMPARE(searchQueries(), QStringList{"q=zebra&page=1&limit=30&type=movie"});
        QVERIFY(controller()->hasMore());
        QQuickItem* grid = m_app->find(QStringLiteral("searchGrid"));
        QVERIFY(waitUntil([&] { return grid->property("count").toInt() == 30; }));
        for (const int width : {700, 1920}) {
            showAt(width, 900);
            m_app->screenshot(QStringLiteral("search-grid-%1").arg(width));
        }
        showAt(1000, 900);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
        QVERIFY(waitUntil([&] { return controller()->resultCount() == kZebraFilms && !controller()->isLoadingMore(); }));
        QCOMPARE(searchQueries(), (QStringList{"q=zebra&page=1&limit=30&type=movie", "q=zebra&page=2&limit=30&type=movie"}));
        QVERIFY(!controller()->hasMore());
        QVERIFY(waitUntil([&] { return grid->property("count").toInt() == kZebraFilms; }));
        QVERIFY(m_app->click(QStringLiteral("searchFilter_all")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("searchSections")) && !controller()->isLoading(); }));
    }

    void noResults()
    {
        searchFor(QStringLiteral("xyz"));
        QVERIFY(shown(QStringLiteral("searchNoResults")));
        QCOMPARE(m_app->textOf(QStringLiteral("searchNoResults")), QStringLiteral("No results for \"xyz\""));
        QVERIFY(!m_app->find(QStringLiteral("searchCount")));
        m_app->screenshot(QStringLiteral("search-none-1000"));
    }

    // The clear button shows the prompt at once, and a search still waiting for its keys to rest
    // never runs.
    void clearDropsThePendingSearch()
    {
        searchFor(QStringLiteral("zebra"));
        m_backend.clearRequests();
        // A pause long enough that the click lands within it on a loaded machine too.
        controller()->setDebounceInterval(1500);
        const auto restore = qScopeGuard([&] { controller()->setDebounceInterval(SearchController::kDebounceMs); });
        m_app->typeText(QStringLiteral(" 1"));
        QVERIFY(m_app->click(QStringLiteral("searchClear")));
        QVERIFY(controller()->query().isEmpty());
        // A shorter debounce now: a pending search the clear had left would start again on it (its
        // timer restarts with the new interval) and run within these ticks; a marker follows.
        controller()->setDebounceInterval(50);
        QVERIFY(velto::test::waitForTicks(50, 3));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(searchQueries().isEmpty());
        QVERIFY(controller()->query().isEmpty());
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("searchPrompt")); }));
    }

    // The first search's reply arrives after the second's: the second's results stay.
    void aSlowEarlierReplyChangesNothing()
    {
        clearField();
        m_backend.addFault({{"method", "GET"}, {"path", searchPath()}, {"delay_ms", 1500}, {"times", 1}});
        m_backend.clearRequests();
        m_app->typeText(QStringLiteral("zebra"));
        QVERIFY(waitUntil([&] { return searchQueries().size() == 1; }));
        for (int i = 0; i < 5; ++i)
            m_app->key(Qt::Key_Backspace);
        m_app->typeText(QStringLiteral("quokka"));
        QVERIFY(waitUntil([&] { return controller()->query() == QLatin1String("quokka") && !controller()->isLoading(); }));
        QCOMPARE(controller()->resultCount(), 1);
        // The slow reply ends well after this.
        QVERIFY(waitUntil([&] { return m_backend.requests(searchPath()).size() == 2 && m_backend.requests(searchPath())[0].status == 200; }, 5000));
        // A marker answered after it, and what the answers queued has run.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(controller()->query(), QStringLiteral("quokka"));
        QCOMPARE(controller()->resultCount(), 1);
        QCOMPARE(m_app->textOf(QStringLiteral("searchCount")), QStringLiteral("1 result"));
    }

    // Reopening the page shows the last results under an empty field.
    void theResultsOutliveThePage()
    {
        QVERIFY(router().pop());
        openSearch();
        QCOMPARE(m_app->find(QStringLiteral("searchField"))->property("text").toString(), QString());
        QCOMPARE(controller()->query(), QStringLiteral("quokka"));
        QVERIFY(shown(QStringLiteral("searchSections")));
    }
};

VELTO_TEST_MAIN(TestSearchScreen)
#include "tst_search_screen.moc"
