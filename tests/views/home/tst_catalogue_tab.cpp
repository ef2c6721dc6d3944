// The Movies and Series tabs in the real application over the stand-in backend and picture
// service, with 65 matched films in two categories, 20 series and a film half watched: the
// category view (its rows in order), a genre chip opening the grid with the "genre" query, a
// platform card setting the platform and its country and clearing the genre (and chosen again
// clearing it), the sort choice in the television header or in the grid's toolbar, the
// continue-watching row hidden while filtered, the toolbar's genre chip turning the tab's off,
// Categories clearing the filter, 3/4/5/6/8 columns by width, the grid without results and the
// empty catalogue, with screenshots at 700, 1000 and 1920 pixels.
#include "features/browse/BrowseController.h"
#include "features/browse/BrowseProvider.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/CatalogueTabController.h"
#include "features/home/HomeFeeds.h"
#include "features/home/MainShellController.h"
#include "nav/Router.h"
#include "records/PlatformProvider.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

QJsonArray titles(const QString& prefix, const QString& name, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"id", prefix + QString::number(i)},
                                {"name", QStringLiteral("%1 %2").arg(name).arg(i)},
                                {"stream_url", "http://127.0.0.1:9/" + prefix + QString::number(i) + ".mp4"}});
    return list;
}

}  // namespace

class TestCatalogueTab : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;

    Router& router() { return *m_app->container().read(routerProvider); }
    MainShellController* shell() { return m_app->window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    QQuickItem* tab(const QString& type = QStringLiteral("movie")) { return m_app->find(QStringLiteral("catalogueTab_") + type); }
    CatalogueTabController* tabController(const QString& type = QStringLiteral("movie"))
    {
        QQuickItem* t = tab(type);
        return t ? t->property("controller").value<CatalogueTabController*>() : nullptr;
    }
    QQuickItem* browseView() { return m_app->find(QStringLiteral("browseView")); }
    BrowseController* browse()
    {
        QQuickItem* v = browseView();
        return v ? v->property("controller").value<BrowseController*>() : nullptr;
    }
    QQuickItem* grid() { return browseView()->property("grid").value<QQuickItem*>(); }
    // The grid's requests (the Home tab's recently added titles ask the same path without a page).
    QStringList gridQueries(const QString& type = QStringLiteral("movie"))
    {
        QStringList out;
        for (const auto& r : m_backend.requests(profilePath(QStringLiteral("/browse"))))
            if (r.query.startsWith(QLatin1String("page=")) && QUrlQuery(r.query).queryItemValue(QStringLiteral("type")) == type)
                out << r.query;
        return out;
    }
    // The grid shows the titles of a page 1 asked after the log was cleared.
    bool gridShowsANewPage()
    {
        return waitUntil([&] { return !gridQueries().isEmpty() && browse() && browse()->status() == QLatin1String("data"); }, 8000);
    }
    QUrlQuery lastQuery() { return QUrlQuery(gridQueries().value(gridQueries().size() - 1)); }
    void select(MainShellController::Position position)
    {
        shell()->selectNavigationIndex(position);
        QVERIFY(waitUntil([&] { return shell()->selectedIndex() == position; }));
    }
    void showAt(int width, int height = 900)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width && tab() && qAbs(tab()->width() - tab()->window()->width()) < 300; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }
    bool checked(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->property("checked").toBool();
    }
    QQuickItem* cellAt(int index)
    {
        QQuickItem* item = nullptr;
        QMetaObject::invokeMethod(grid(), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, index));
        return item;
    }
    // Opens the sort menu of that chip and chooses an order.
    void chooseSort(const QString& chip, const QString& key)
    {
        QVERIFY(m_app->click(chip));
        QVERIFY(m_app->waitForItem(QStringLiteral("browseSort_") + key));
        // The menu takes the click once it has opened.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("browseSort_") + key)); }));
        QVERIFY(m_app->click(QStringLiteral("browseSort_") + key));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("browseSort_") + key); }));
    }
    // Back to the category view, then the grid with nothing selected.
    void resetTab()
    {
        QVERIFY(m_app->click(QStringLiteral("catalogueModeCategories")));
        QVERIFY(waitUntil([&] { return !tabController()->browseMode(); }));
    }

    // The grid's page 1 again, at the top, nothing more loaded.
    void reloadGrid()
    {
        m_backend.clearRequests();
        browse()->retry();
        QVERIFY(gridShowsANewPage());
        QVERIFY(waitUntil([&] { return browse()->count() == 30 && browse()->hasMore(); }));
        QVERIFY(QQuickTest::qWaitForPolish(grid()));
    }
    qreal gridEnd()
    {
        QQuickItem* g = grid();
        return g->property("contentHeight").toReal() + g->property("originY").toReal() + g->property("bottomMargin").toReal() - g->height();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("cataloguetab@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", profilePath(QStringLiteral("/sources")), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "action"}, {"type", "movie"}, {"name", "Action Films"}, {"items", titles("m", "Film", 40)}},
                                      QJsonObject{{"id", "classics"}, {"type", "movie"}, {"name", "Classics"}, {"items", titles("c", "Classic", 25)}},
                                      QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", titles("s", "Show", 20)}}}}});
        QCOMPARE(m_backend.send("POST", profilePath(QStringLiteral("/history/m3")), tokens.access,
                                {{"progress_seconds", 1500}, {"duration_seconds", 5400}})
                     .status,
                 200);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->resize(1000, 900);
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QVERIFY(waitUntil([&] { return shell() != nullptr; }, 10000));
        select(MainShellController::MoviesPosition);
        QVERIFY(m_app->waitForItem(QStringLiteral("catalogueTab_movie")));
    }

    // The category view first: the genre chips with "All" on, the platforms, then Popular, the
    // film to continue, Recommended and a row per category; nothing asked of the grid yet.
    void theCategoryView()
    {
        QVERIFY(m_app->waitForItem(QStringLiteral("categoryListView"), 10000));
        QAbstractItemModel* rows = m_app->find(QStringLiteral("categoryListView"))->property("controller").value<QObject*>()->property("entries").value<QAbstractItemModel*>();
        QVERIFY(rows);
        const auto keys = [&] {
            QStringList out;
            for (int row = 0; row < rows->rowCount(); ++row)
                out << rows->index(row, 0).data(rows->roleNames().key("entryKey")).toString();
            return out;
        };
        const QStringList expected{"popular", "continueWatching", "recommended", "category:action", "category:classics"};
        QVERIFY2(waitUntil([&] { return keys() == expected; }, 10000), qPrintable(keys().join(", ")));
        QVERIFY(m_app->waitForItem(QStringLiteral("catalogueEntry_continueWatching")));
        QVERIFY(m_app->waitForItem(QStringLiteral("genreChipAll")));
        QVERIFY(checked(QStringLiteral("genreChipAll")));
        QVERIFY(waitUntil([&] { return !tabController()->genres().isEmpty(); }));
        QVERIFY(m_app->waitForItem(QStringLiteral("platformCards")));
        QVERIFY(!m_app->find(QStringLiteral("browseView")));
        QVERIFY(gridQueries().isEmpty());
        // The rows' entrance.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("catalogueEntry_continueWatching"))); }));
        QVERIFY(velto::test::waitForGlides(m_app->window()));
        m_app->screenshot(QStringLiteral("catalogue-tab-1000-categories"));
    }

    // A genre chip: the grid with that genre (and the default sort), the toolbar's genre chip, no
    // continue-watching row. Deleting the toolbar's chip turns the tab's chip off as well.
    void aGenreChipOpensTheGrid()
    {
        const QString genre = tabController()->genres().first();
        m_backend.clearRequests();
        QVERIFY(m_app->clickShown(QStringLiteral("genreChip_") + genre));
        QVERIFY(m_app->waitForItem(QStringLiteral("browseView")));
        QVERIFY(gridShowsANewPage());
        QCOMPARE(gridQueries().size(), 1);
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("genre"), QUrl::FullyDecoded), genre);
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("sort")), QStringLiteral("year"));
        QVERIFY(!lastQuery().hasQueryItem(QStringLiteral("provider")));
        QVERIFY(checked(QStringLiteral("genreChip_") + genre));
        QVERIFY(!checked(QStringLiteral("genreChipAll")));
        QCOMPARE(m_app->find(QStringLiteral("catalogueModes"))->property("currentIndex").toInt(), 1);
        QCOMPARE(m_app->find(QStringLiteral("browseGenreChip"))->property("text").toString(), genre);
        QVERIFY(!m_app->find(QStringLiteral("browseContinueWatching")));
        QVERIFY(browse()->count() > 0);
        m_app->screenshot(QStringLiteral("catalogue-tab-1000-genre"));

        // The toolbar's chip: no genre and the sort back to "year"; the tab's chip goes off.
        chooseSort(QStringLiteral("browseToolbarSort"), QStringLiteral("name"));
        QVERIFY(waitUntil([&] { return lastQuery().queryItemValue(QStringLiteral("sort")) == QLatin1String("name"); }));
        QVERIFY(m_app->click(QStringLiteral("browseGenreChip")));
        QVERIFY(waitUntil([&] { return !lastQuery().hasQueryItem(QStringLiteral("genre")) && browse()->status() == QLatin1String("data"); }));
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("sort")), QStringLiteral("year"));
        QVERIFY(checked(QStringLiteral("genreChipAll")));
        QCOMPARE(tabController()->selectedGenre(), QVariant::fromValue(nullptr));
        QVERIFY(tabController()->browseMode());
        QVERIFY(m_app->waitForItem(QStringLiteral("browseContinueWatching")));
    }

    // A platform card: the platform and its country, no genre, "All" on; the card chosen again
    // clears both.
    void aPlatformCardReplacesTheGenre()
    {
        const QString genre = tabController()->genres().first();
        QVERIFY(m_app->clickShown(QStringLiteral("genreChip_") + genre));
        QVERIFY(waitUntil([&] { return lastQuery().hasQueryItem(QStringLiteral("genre")); }));
        QQuickItem* cards = m_app->find(QStringLiteral("platformCards"));
        QVERIFY(cards);
        const QVariantList platforms = m_app->find(QStringLiteral("platformCardsSlider"))->property("controller").value<QObject*>()->property("platforms").toList();
        QVERIFY(platforms.size() > 1);
        const qint64 id = platforms.first().value<PlatformProvider>().id();
        const QString card = QStringLiteral("platformCard_%1").arg(id);
        m_backend.clearRequests();
        QVERIFY(m_app->clickShown(card));
        QVERIFY(gridShowsANewPage());
        QVERIFY(waitUntil([&] { return lastQuery().queryItemValue(QStringLiteral("provider")) == QString::number(id); }));
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("country")), QStringLiteral("US"));
        QVERIFY(!lastQuery().hasQueryItem(QStringLiteral("genre")));
        QVERIFY(checked(QStringLiteral("genreChipAll")));
        QVERIFY(m_app->find(card)->property("isSelected").toBool());
        QVERIFY(!m_app->find(QStringLiteral("browseGenreChip")));
        QVERIFY(!m_app->find(QStringLiteral("browseContinueWatching")));
        QVERIFY(waitUntil([&] { return browse()->count() == platforms.first().value<PlatformProvider>().count() || browse()->hasMore(); }));
        m_app->screenshot(QStringLiteral("catalogue-tab-1000-platform"));

        m_backend.clearRequests();
        QVERIFY(m_app->clickShown(card));
        QVERIFY(gridShowsANewPage());
        QVERIFY(!lastQuery().hasQueryItem(QStringLiteral("provider")));
        QVERIFY(!lastQuery().hasQueryItem(QStringLiteral("country")));
        QVERIFY(!m_app->find(card)->property("isSelected").toBool());
        QVERIFY(tabController()->browseMode());
        QVERIFY(m_app->waitForItem(QStringLiteral("browseContinueWatching")));
    }

    // Categories clears the genre, the platform and its country of the filter; Browse then shows
    // the grid unfiltered, its sort kept.
    void categoriesClearTheFilter()
    {
        QVERIFY(m_app->clickShown(QStringLiteral("platformCard_%1").arg(
            m_app->find(QStringLiteral("platformCardsSlider"))->property("controller").value<QObject*>()->property("platforms").toList().first()
                .value<PlatformProvider>().id())));
        QVERIFY(waitUntil([&] { return lastQuery().hasQueryItem(QStringLiteral("provider")); }));
        chooseSort(QStringLiteral("browseToolbarSort"), QStringLiteral("rating"));
        QVERIFY(waitUntil([&] { return lastQuery().queryItemValue(QStringLiteral("sort")) == QLatin1String("rating") && browse()->status() == QLatin1String("data"); }));
        m_backend.clearRequests();
        resetTab();
        const BrowseFilter filter = currentBrowseFilter(m_app->container(), QStringLiteral("movie"));
        QVERIFY(!filter.isFiltered());
        QCOMPARE(filter.country, std::nullopt);
        QCOMPARE(filter.sort, QStringLiteral("rating"));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("browseView")); }));
        // The grid comes back with page 1 of the unfiltered titles (asked while it faded out or
        // now) and asks for no further page before a scroll.
        QVERIFY(m_app->click(QStringLiteral("catalogueModeBrowse")));
        QVERIFY(gridShowsANewPage());
        QVERIFY(waitUntil([&] { return grid()->isVisible() && grid()->height() > 0; }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY2(gridQueries() == QStringList{"page=1&limit=30&sort=rating&type=movie"}, qPrintable(gridQueries().join(", ")));
        QVERIFY(m_app->waitForItem(QStringLiteral("browseContinueWatching")));
        chooseSort(QStringLiteral("browseToolbarSort"), QStringLiteral("year"));
    }

    // The sort choice: in the tab's header in the television layout (the grid without a
    // toolbar), in the grid's toolbar elsewhere; changing it alone keeps the continue-watching row.
    void theSortChoice_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("chip");
        QTest::newRow("television 1920") << 1920 << "catalogueTabSort";
        QTest::newRow("rail 1000") << 1000 << "browseToolbarSort";
        QTest::newRow("phone 700") << 700 << "browseToolbarSort";
    }
    void theSortChoice()
    {
        QFETCH(int, width);
        QFETCH(QString, chip);
        showAt(width);
        QVERIFY(tabController()->browseMode());
        QVERIFY(m_app->waitForItem(chip));
        QCOMPARE(m_app->find(QStringLiteral("catalogueTabSort")) != nullptr, width >= 1200);
        QCOMPARE(m_app->find(QStringLiteral("browseToolbar")) != nullptr, width < 1200);
        for (const QString key : {"rating", "recent", "year"}) {
            m_backend.clearRequests();
            chooseSort(chip, key);
            QVERIFY(gridShowsANewPage());
            QCOMPARE(lastQuery().queryItemValue(QStringLiteral("sort")), key);
            QCOMPARE(m_app->find(chip)->property("sort").toString(), key);
            QVERIFY(m_app->waitForItem(QStringLiteral("browseContinueWatching")));
        }
        QCOMPARE(m_app->find(chip)->property("label").toString(), QStringLiteral("Year"));
        // In the category view the header never holds it.
        resetTab();
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("catalogueTabSort")); }));
        QVERIFY(m_app->click(QStringLiteral("catalogueModeBrowse")));
        QVERIFY(waitUntil([&] { return browse() && browse()->status() == QLatin1String("data"); }));
    }

    // 3, 4, 5, 6 and 8 cards a line; the last card of a line keeps Right. Screenshots of the grid.
    void columnsByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("500") << 500 << 3;
        QTest::newRow("700") << 700 << 4;
        QTest::newRow("1000") << 1000 << 5;
        QTest::newRow("1300") << 1300 << 6;
        QTest::newRow("1920") << 1920 << 8;
    }
    void columnsByWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        showAt(width);
        QVERIFY(waitUntil([&] { return browse() && browse()->status() == QLatin1String("data") && browse()->count() > columns; }));
        QCOMPARE(browseView()->property("columns").toInt(), columns);
        grid()->setProperty("contentY", grid()->property("originY"));
        QVERIFY(waitUntil([&] { return cellAt(columns) != nullptr; }));
        QCOMPARE(cellAt(0)->y(), cellAt(columns - 1)->y());
        QVERIFY(cellAt(columns)->y() > cellAt(0)->y());
        QVERIFY(cellAt(columns - 1)->x() + cellAt(columns - 1)->width() <= grid()->width() + 1);
        const auto lastInRow = [&](int index) { return childNamed(cellAt(index), QStringLiteral("browseCard_") + cellAt(index)->property("channel").value<Channel>().id())->property("isLastInRow").toBool(); };
        QVERIFY(lastInRow(columns - 1));
        QVERIFY(!lastInRow(columns - 2));
        QVERIFY(!lastInRow(columns));
        if (width == 700 || width == 1000 || width == 1920) {
            QVERIFY(waitUntil([&] { return velto::test::shownWhole(grid()); }));
            QVERIFY(velto::test::waitForGlides(m_app->window()));
            m_app->screenshot(QStringLiteral("catalogue-tab-%1-browse").arg(width));
        }
    }

    // The next page is asked while the grid is still two screens from its loaded end, so that
    // scrolling never waits there; further away nothing is asked, and the loading indicator below
    // the window does not turn. The titles of the page before stay.
    void theNextPageIsAskedAhead()
    {
        showAt(700);
        reloadGrid();
        QQuickItem* g = grid();
        const qreal screen = g->height();
        QVERIFY2(gridEnd() - g->property("contentY").toReal() > 2 * screen + 200, "page 1 fills more than three screens at 700 px");
        m_backend.clearRequests();
        g->setProperty("contentY", gridEnd() - 2 * screen - 150);
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(gridQueries().isEmpty());
        QQuickItem* more = childNamed(g, QStringLiteral("browseLoadingMore"));
        QVERIFY(more);
        QVERIFY(!more->property("running").toBool());
        g->setProperty("contentY", gridEnd() - 2 * screen + 100);
        QVERIFY(waitUntil([&] { return browse()->count() > 30; }));
        QCOMPARE(lastQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
        g->setProperty("contentY", g->property("originY"));
    }

    // Held down, Page Down moves the grid a screen at a time and the pages come ahead of it, until
    // the last one and the grid's end, its last row above the window's edge; Home and End go to
    // either end, Page Up a screen back.
    void pageKeysMoveTheGrid()
    {
        showAt(700);
        reloadGrid();
        QQuickItem* g = grid();
        const qreal screen = g->height();
        const qreal top = g->property("originY").toReal() - g->property("topMargin").toReal();
        const qreal from = g->property("contentY").toReal();
        QTest::keyClick(m_app->window(), Qt::Key_PageDown);
        QVERIFY(qAbs(g->property("contentY").toReal() - (from + screen)) < 1);

        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 15000 && (browse()->hasMore() || qAbs(g->property("contentY").toReal() - gridEnd()) > 1)) {
            QTest::keyPress(m_app->window(), Qt::Key_PageDown);
            // The rhythm of a held key; nothing is asserted on its length.
            QTest::qWait(40);
        }
        QTest::keyRelease(m_app->window(), Qt::Key_PageDown);
        QVERIFY(!browse()->hasMore());
        QCOMPARE(browse()->count(), 65);
        QVERIFY(QQuickTest::qWaitForPolish(g));
        QVERIFY(qAbs(g->property("contentY").toReal() - gridEnd()) < 1);
        QQuickItem* last = cellAt(64);
        QVERIFY(last);
        const qreal lastBottom = last->mapToItem(g, QPointF(0, last->height())).y();
        QVERIFY2(lastBottom <= g->height() - 16, qPrintable(QString::number(lastBottom)));
        m_app->screenshot(QStringLiteral("catalogue-tab-700-browse-end"));

        QTest::keyClick(m_app->window(), Qt::Key_PageUp);
        QVERIFY(qAbs(g->property("contentY").toReal() - (gridEnd() - screen)) < 1);
        QTest::keyClick(m_app->window(), Qt::Key_Home);
        QVERIFY(qAbs(g->property("contentY").toReal() - top) < 1);
        QTest::keyClick(m_app->window(), Qt::Key_End);
        QVERIFY(qAbs(g->property("contentY").toReal() - gridEnd()) < 1);
        QTest::keyClick(m_app->window(), Qt::Key_Home);
    }

    // No title matches: the text alone, no continue-watching row. A catalogue whose categories
    // are all empty: the empty view, although popular series exist.
    void theEmptyViews()
    {
        showAt(1000);
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/browse"))}, {"status", 200},
                            {"body", QJsonObject{{"channels", QJsonArray()}, {"total", 0}}}, {"times", 1}});
        chooseSort(QStringLiteral("browseToolbarSort"), QStringLiteral("name"));
        QVERIFY(m_app->waitForItem(QStringLiteral("browseNoResults")));
        QCOMPARE(m_app->textOf(QStringLiteral("browseNoResults")), QStringLiteral("No results match your filters"));
        QVERIFY(!m_app->find(QStringLiteral("browseContinueWatching")));
        QVERIFY(!m_app->find(QStringLiteral("browseGrid")));
        m_app->screenshot(QStringLiteral("catalogue-tab-1000-no-results"));
        chooseSort(QStringLiteral("browseToolbarSort"), QStringLiteral("year"));

        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catalogue/series"))}, {"status", 200},
                            {"body", QJsonObject{{"categories", QJsonArray{QJsonObject{{"id", "shows"}, {"name", "Shows"}, {"type", "series"},
                                                                                         {"display_order", 0}, {"channels", QJsonArray()}}}}}}});
        m_app->container().invalidate(seriesCatalogueProvider);
        select(MainShellController::SeriesPosition);
        QVERIFY(m_app->waitForItem(QStringLiteral("catalogueEmpty")));
        QVERIFY(waitUntil([&] { return m_app->container().read(popularSeriesProvider).hasValue(); }));
        QVERIFY(!m_app->container().read(popularSeriesProvider).value().isEmpty());
        QVERIFY(!m_app->find(QStringLiteral("catalogueEntry_popular")));
        m_app->screenshot(QStringLiteral("catalogue-tab-1000-empty-series"));
        m_backend.clearFaults();
        select(MainShellController::MoviesPosition);
    }
};

VELTO_TEST_MAIN(TestCatalogueTab)
#include "tst_catalogue_tab.moc"
