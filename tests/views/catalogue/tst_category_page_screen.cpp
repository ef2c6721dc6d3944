// The category page in the real application over the stand-in backend and picture service, with
// a category of 80 matched films, one of 3 live channels and one of 3 films that only its page
// loads: the title and "{n} items", nothing asked before the page has its category, the sorts by
// rating and year and back (new pages sorted in), the next page when a scroll ends near the end,
// a failed page asked again by the next scroll, the failed first page and its retry, a page
// without its map, a live channel opening the live-TV player over the category's channels, and
// screenshots at the three widths.
#include "features/catalogue/CategoryPageController.h"
#include "nav/LiveTvState.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>
#include <algorithm>
#include <limits>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

constexpr int kFilms = 80;

QJsonArray titles(const QString& prefix, const QString& name, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"id", prefix + QString::number(i)},
                                {"name", QStringLiteral("%1 %2").arg(name).arg(i)},
                                {"stream_url", "http://127.0.0.1:9/" + prefix + QString::number(i) + ".ts"}});
    return list;
}

}  // namespace

class TestCategoryPageScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;

    Router& router() { return *m_app->container().read(routerProvider); }
    QQuickItem* page() { return m_app->find(QStringLiteral("categoryPage")); }
    CategoryPageController* controller() { return page()->property("controller").value<CategoryPageController*>(); }
    QQuickItem* grid() { return page()->property("grid").value<QQuickItem*>(); }
    QString path(const QString& category) const { return QStringLiteral("/profiles/%1/catalogue/categories/%2").arg(m_profile, category); }
    QStringList pagesAsked(const QString& category)
    {
        QStringList pages;
        for (const auto& request : m_backend.requests(path(category)))
            pages << QUrlQuery(request.query).queryItemValue(QStringLiteral("page"));
        return pages;
    }
    QStringList shownIds()
    {
        QAbstractItemModel* model = controller()->channels();
        QStringList ids;
        for (int row = 0; row < model->rowCount(); ++row)
            ids << model->index(row, 0).data(ChannelListModel::ChannelIdRole).toString();
        return ids;
    }
    bool open(const QString& location, const QVariant& extra = {})
    {
        router().go(QStringLiteral("/home"));
        if (!m_app->waitForPath(QStringLiteral("/home")))
            return false;
        router().push(location, extra);
        return m_app->waitForPath(QUrl(location).path()) && m_app->waitForItem(QStringLiteral("categoryPage")) &&
               waitUntil([&] { return controller() && controller()->categoryId() == location.section('/', 2); });
    }
    // A scroll of the grid that ends `distance` px before its end.
    void scrollEndingBefore(qreal distance)
    {
        QQuickItem* g = grid();
        g->setProperty("contentY", gridEnd() - distance);
        QMetaObject::invokeMethod(g, "movementEnded");
    }
    // Where the grid's content ends, its bottom margin included.
    qreal gridEnd()
    {
        QQuickItem* g = grid();
        return g->property("contentHeight").toReal() + g->property("originY").toReal() + g->property("bottomMargin").toReal() - g->height();
    }
    // No request for the category for a while.
    bool requestsSettle()
    {
        return waitUntil([&] {
            m_backend.clearRequests();
            QTest::qWait(400);
            return m_backend.requests(path("films")).empty();
        }, 8000);
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width && qAbs(page()->width() - width) < 1; }));
        QTest::qWait(100);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("category@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", titles("m", "Film", kFilms)}},
                                      QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"}, {"items", titles("l", "Channel", 3)}},
                                      QJsonObject{{"id", "docs"}, {"type", "movie"}, {"name", "Docs"}, {"items", titles("d", "Doc", 3)}}}}});

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->resize(1000, 900);
    }

    // The title and the total; the sorts reorder what is loaded without a request, and a page
    // loaded while sorted is sorted in; back to name is the backend's order.
    void totalAndSorts()
    {
        m_backend.clearRequests();
        QVERIFY(open(QStringLiteral("/category/films"), QVariantMap{{"name", "Films"}, {"type", "movie"}}));
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data"); }));
        QCOMPARE(m_app->textOf(QStringLiteral("categoryCount")), QStringLiteral("80 items"));
        QVERIFY(childNamed(page(), QStringLiteral("categoryLoadingMore")));
        QCOMPARE(m_backend.requests(path("films")).front().query, QStringLiteral("page=1&limit=30&type=movie"));
        QVERIFY(m_backend.requests(path(QString())).empty());
        QCOMPARE(shownIds().first(), QStringLiteral("m1"));

        QVERIFY(m_app->click(QStringLiteral("categorySortRating")));
        QVERIFY(waitUntil([&] { return controller()->sortMode() == CategoryPageController::SortByRating; }));
        QVariantList loaded = controller()->loadedChannels();
        const auto ratingOf = [](const QVariant& c) { return c.value<Channel>().tmdbRating().value_or(0); };
        std::stable_sort(loaded.begin(), loaded.end(), [&](const QVariant& a, const QVariant& b) { return ratingOf(a) > ratingOf(b); });
        QCOMPARE(shownIds().first(), loaded.first().value<Channel>().id());

        QVERIFY(m_app->click(QStringLiteral("categorySortYear")));
        scrollEndingBefore(100);
        QVERIFY(waitUntil([&] { return controller()->channels()->rowCount() == 60; }));
        QHash<QString, qint64> yearOf;
        for (const QVariant& v : controller()->loadedChannels())
            yearOf.insert(v.value<Channel>().id(), v.value<Channel>().tmdbYear().value_or(0));
        qint64 last = std::numeric_limits<qint64>::max();
        for (const QString& id : shownIds()) {
            QVERIFY2(yearOf.value(id) <= last, qPrintable(id));
            last = yearOf.value(id);
        }
        // The sorts scroll with the grid: back to its top to reach them.
        grid()->setProperty("contentY", grid()->property("originY"));
        QVERIFY(m_app->click(QStringLiteral("categorySortName")));
        QVERIFY(waitUntil([&] { return shownIds().first() == QLatin1String("m1") && shownIds().at(59) == QLatin1String("m60"); }));
        QCOMPARE(pagesAsked("films"), (QStringList{"1", "2"}));
        QCOMPARE(m_app->textOf(QStringLiteral("categoryCount")), QStringLiteral("80 items"));
    }

    // The grid resting more than two screens before its loaded end asks for nothing; within two
    // screens, for the next page, so that scrolling never waits at the end (a first page that
    // does not fill that asks at once). A failed page is asked again by the next move; the last
    // page ends the paging.
    void pagingAhead()
    {
        m_backend.clearRequests();
        QVERIFY(open(QStringLiteral("/category/films"), QVariantMap{{"name", "Films"}, {"type", "movie"}}));
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data"); }));
        QVERIFY(requestsSettle());
        const int loaded = controller()->channels()->rowCount();
        QVERIFY(loaded >= 30);
        QVERIFY(QQuickTest::qWaitForPolish(grid()));
        const qreal screen = grid()->height();
        QVERIFY(gridEnd() - grid()->property("contentY").toReal() > 2 * screen);
        m_backend.clearRequests();
        scrollEndingBefore(2 * screen + 150);
        QTest::qWait(300);
        QVERIFY(m_backend.requests(path("films")).empty());
        m_backend.addFault({{"method", "GET"}, {"path", path("films")}, {"status", 500}, {"times", 1}});
        QSignalSpy retaken(controller(), &CategoryPageController::changed);
        scrollEndingBefore(2 * screen - 100);
        QVERIFY(waitUntil([&] { return m_backend.requests(path("films")).size() == 1; }));
        QVERIFY(waitUntil([&] { return retaken.count() > 0; }));
        QTest::qWait(200);
        QCOMPARE(controller()->channels()->rowCount(), loaded);
        QVERIFY(controller()->hasMore());
        while (controller()->hasMore()) {
            const int before = controller()->channels()->rowCount();
            scrollEndingBefore(10);
            QVERIFY(waitUntil([&] { return controller()->channels()->rowCount() > before; }));
        }
        QCOMPARE(controller()->channels()->rowCount(), kFilms);
        QVERIFY(!childNamed(page(), QStringLiteral("categoryLoadingMore")));
    }

    // Held down, Page Down moves the grid a screen at a time and the pages come ahead of it, until
    // the last one and the grid's end, its last row above the window's edge; Home and End go to
    // either end, Page Up a screen back.
    void pageKeysMoveTheGrid()
    {
        QVERIFY(open(QStringLiteral("/category/films"), QVariantMap{{"name", "Films"}, {"type", "movie"}}));
        // Page 1 again: the earlier cases loaded every page.
        controller()->reload();
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data") && controller()->hasMore(); }));
        QQuickItem* g = grid();
        QVERIFY(QQuickTest::qWaitForPolish(g));
        const qreal screen = g->height();
        const qreal top = g->property("originY").toReal() - g->property("topMargin").toReal();
        const qreal from = g->property("contentY").toReal();
        QTest::keyClick(m_app->window(), Qt::Key_PageDown);
        QVERIFY(qAbs(g->property("contentY").toReal() - std::min(from + screen, gridEnd())) < 1);

        QElapsedTimer held;
        held.start();
        while (held.elapsed() < 15000 && (controller()->hasMore() || qAbs(g->property("contentY").toReal() - gridEnd()) > 1)) {
            QTest::keyPress(m_app->window(), Qt::Key_PageDown);
            QTest::qWait(40);
        }
        QTest::keyRelease(m_app->window(), Qt::Key_PageDown);
        QVERIFY(!controller()->hasMore());
        QCOMPARE(controller()->channels()->rowCount(), kFilms);
        QVERIFY(QQuickTest::qWaitForPolish(g));
        QVERIFY(qAbs(g->property("contentY").toReal() - gridEnd()) < 1);
        QQuickItem* last = nullptr;
        QMetaObject::invokeMethod(g, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, last), Q_ARG(int, kFilms - 1));
        QVERIFY(last);
        const qreal lastBottom = last->mapToItem(g, QPointF(0, last->height())).y();
        QVERIFY2(lastBottom <= g->height() - 16, qPrintable(QString::number(lastBottom)));

        QTest::keyClick(m_app->window(), Qt::Key_PageUp);
        QVERIFY(qAbs(g->property("contentY").toReal() - (gridEnd() - screen)) < 1);
        QTest::keyClick(m_app->window(), Qt::Key_Home);
        QVERIFY(qAbs(g->property("contentY").toReal() - top) < 1);
        QTest::keyClick(m_app->window(), Qt::Key_End);
        QVERIFY(qAbs(g->property("contentY").toReal() - gridEnd()) < 1);
    }

    void aFailedFirstPage()
    {
        m_backend.addFault({{"method", "GET"}, {"path", path("docs")}, {"status", 500}, {"times", 1}});
        QVERIFY(open(QStringLiteral("/category/docs"), QVariantMap{{"name", "Docs"}, {"type", "movie"}}));
        QVERIFY(m_app->waitForItem(QStringLiteral("errorCard")));
        QCOMPARE(controller()->status(), QStringLiteral("error"));
        m_app->screenshot(QStringLiteral("category-error"));
        QVERIFY(m_app->click(QStringLiteral("errorRetry")));
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data"); }));
        QCOMPARE(m_app->textOf(QStringLiteral("categoryCount")), QStringLiteral("3 items"));
    }

    // A live channel opens the live-TV player over the category's live channels.
    void aLiveChannelOpensTheLivePlayer()
    {
        QVERIFY(open(QStringLiteral("/category/tv"), QVariantMap{{"name", "TV"}, {"type", "live"}}));
        QVERIFY(waitUntil([&] { return controller()->channels()->rowCount() == 3; }));
        QVERIFY(waitUntil([&] { return childNamed(grid(), QStringLiteral("channelCard")); }));
        // The page stack takes no input while the page slides in.
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("categoryPage")));
        QQuickItem* card = childNamed(grid(), QStringLiteral("channelCard"));
        const QPointF centre = card->mapToScene(QPointF(card->width() / 2, card->height() / 2));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, centre.toPoint());
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        const LiveTvState state = m_app->container().read(liveTvStateProvider);
        QCOMPARE(state.channels().size(), 3);
    }

    // Without its map the page is "Category" and asks without a type.
    void withoutAMap()
    {
        m_backend.clearRequests();
        QVERIFY(open(QStringLiteral("/category/tv")));
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data"); }));
        QCOMPARE(page()->property("name").toString(), QStringLiteral("Category"));
        QVERIFY(waitUntil([&] { return !m_backend.requests(path("tv")).empty(); }));
        QCOMPARE(m_backend.requests(path("tv")).front().query, QStringLiteral("page=1&limit=30"));
        QVERIFY(childNamed(page(), QStringLiteral("categoryCount")));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << 700 << 1000;
        QTest::newRow("rail") << 1000 << 800;
        QTest::newRow("television") << 1920 << 1080;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QVERIFY(open(QStringLiteral("/category/films"), QVariantMap{{"name", "Films"}, {"type", "movie"}}));
        showAt(width, height);
        QVERIFY(waitUntil([&] { return controller()->status() == QLatin1String("data"); }));
        QTest::qWait(400);
        m_app->screenshot(QStringLiteral("category-%1").arg(width));
    }
};

VELTO_TEST_MAIN(TestCategoryPageScreen)
#include "tst_category_page_screen.moc"
