// The Live tab in the real application over the stand-in backend and picture service, with two
// live categories (40 and 3 channels), a category of films and four favourites (three channels,
// a film): the Favorites chip first, the catalogue's channels while a category's page 1 loads,
// the refresh once per 45 s of activations in the request log (on a moved clock, in the television
// layout too), a fling to the
// next chip, the favourites reordered by dragging a handle and saved naming every favourite in
// the new order, a channel's tile: Select outside the television layout, its hold in it and a
// title on two lines, and screenshots at the three widths.
#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/catalogue/ChannelCardController.h"
#include "features/home/MainShellController.h"
#include "features/livetv/LiveCatalogueController.h"
#include "nav/PageArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::modelIds;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

const QString kLongName = QStringLiteral("The Regional News, Weather, Traffic and Public Affairs Channel of the Whole Northern Coast and Its Islands");

QJsonArray channels(const QString& prefix, const QString& name, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{"id", prefix + QString::number(i)},
                                {"name", QStringLiteral("%1 %2").arg(name).arg(i)},
                                {"stream_url", "http://127.0.0.1:9/" + prefix + QString::number(i) + ".ts"}});
    return list;
}

}  // namespace

class TestLiveCatalogueView : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QDateTime m_now = QDateTime::currentDateTimeUtc();

    Router& router() { return *m_app->container().read(routerProvider); }
    MainShellController* shell() { return m_app->window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); }
    QQuickItem* view() { return m_app->find(QStringLiteral("liveCatalogueView")); }
    LiveCatalogueController* controller() { return view()->property("controller").value<LiveCatalogueController*>(); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    size_t catalogueRequests() { return m_backend.requests(profilePath(QStringLiteral("/catalogue/live"))).size(); }
    void select(MainShellController::Position position)
    {
        shell()->selectNavigationIndex(position);
        QVERIFY(waitUntil([&] { return shell()->selectedIndex() == position; }));
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width && view() && qAbs(view()->window()->width() - width) < 1; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
    }
    void clickCentre(QQuickItem* item)
    {
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, {}, at.toPoint());
    }

private slots:
    void initTestCase()
    {
        clock::setForTesting([this] { return m_now; });
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("livetab@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", profilePath(QStringLiteral("/sources")), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"}, {"items", channels("n", "News", 40)}},
                                      QJsonObject{{"id", "sport"}, {"type", "live"}, {"name", "Sport"}, {"items", channels("s", "Sport", 3)}},
                                      QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", channels("m", "Film", 3)}},
                                      QJsonObject{{"id", "wide"}, {"type", "live"}, {"name", "Wide names"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"name", kLongName}, {"quality", "HD"},
                                                                                   {"stream_url", "http://127.0.0.1:9/l1.ts"}}}}}}}});
        for (const QString& id : {"s1", "s2", "n1", "m1"})
            QCOMPARE(m_backend.send("POST", profilePath("/favorites/" + id), tokens.access).status, 200);

        // The shell builds the Live tab at once: its first category's first page (and the one the
        // activation asks for again) comes late.
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catalogue/categories/news"))}, {"delay_ms", 4000}, {"times", 2}});

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QVERIFY(waitUntil([&] { return shell() != nullptr; }, 10000));
        m_app->resize(1000, 900);
    }
    void cleanupTestCase() { clock::setForTesting({}); }

    // The first activation: the chips with Favorites first, and the first category with the
    // catalogue's channels while its page 1 loads (no row of more), then its first page.
    void theFirstActivation()
    {
        // The Home tab loads the live catalogue too: the count starts once that load is done.
        QVERIFY(waitUntil([&] { return m_app->container().read(liveCatalogueProvider).hasValue(); }));
        m_backend.clearRequests();
        select(MainShellController::LivePosition);
        QVERIFY(m_app->waitForItem(QStringLiteral("liveCatalogueView")));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("news") && controller()->channelCount() == 40; }));
        QVERIFY(!controller()->hasMore());
        QVERIFY(!m_app->find(QStringLiteral("liveLoadingMore")));
        QCOMPARE(m_app->textOf(QStringLiteral("liveHeader")), QStringLiteral("News"));
        QQuickItem* favorites = m_app->find(QStringLiteral("liveChip___live_favorites__"));
        QQuickItem* news = m_app->find(QStringLiteral("liveChip_news"));
        QVERIFY(favorites && news && m_app->find(QStringLiteral("liveChip_sport")));
        QVERIFY(favorites->mapToScene({}).x() < news->mapToScene({}).x());
        QCOMPARE(favorites->property("text").toString(), QStringLiteral("Favorites"));
        QVERIFY(news->property("selected").toBool());
        m_app->screenshot(QStringLiteral("live-catalogue-channels"));
        QVERIFY(waitUntil([&] { return controller()->hasMore(); }, 12000));
        QCOMPARE(controller()->channelCount(), 30);
        QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_n1")));
        QCOMPARE(catalogueRequests(), size_t(1));
    }

    // Coming back within 45 s refreshes nothing; after 45 s the catalogue and the pages again.
    void theRefreshRule()
    {
        // Away on the Movies tab: the Home tab's own refresh would ask for the catalogue too.
        select(MainShellController::LivePosition);
        m_backend.clearRequests();
        select(MainShellController::MoviesPosition);
        m_now = m_now.addSecs(30);
        select(MainShellController::LivePosition);
        // A marker sent after the activation is answered after any read it began.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(catalogueRequests(), size_t(0));
        select(MainShellController::MoviesPosition);
        m_now = m_now.addSecs(16);
        select(MainShellController::LivePosition);
        QVERIFY(waitUntil([&] { return catalogueRequests() == 1; }));
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/news"))).empty(); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(catalogueRequests(), size_t(1));
    }

    // The same rule in the television layout, where the tab shows the guide: its activations
    // keep to it too, and one after 45 s reloads the catalogue and the category the tab shows.
    void theRefreshRuleInTheTelevisionLayout()
    {
        select(MainShellController::LivePosition);
        // Kept: the tab's view is not found while another tab shows.
        LiveCatalogueController* live = controller();
        live->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return live->shownId() == QLatin1String("sport"); }));
        showAt(1920, 1080);
        QVERIFY(m_app->find(QStringLiteral("tvEpgGuideLoader")));
        QVERIFY(live->active());
        select(MainShellController::MoviesPosition);
        QVERIFY(!live->active());
        m_now = m_now.addSecs(46);
        // What the earlier activations asked for has been answered, and what those answers began has reached the stand-in.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        m_backend.clearRequests();
        select(MainShellController::LivePosition);
        QVERIFY(live->active());
        QVERIFY(waitUntil([&] { return catalogueRequests() == 1; }));
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/sport"))).empty(); }));
        select(MainShellController::MoviesPosition);
        m_now = m_now.addSecs(30);
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        m_backend.clearRequests();
        select(MainShellController::LivePosition);
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(catalogueRequests(), size_t(0));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/sport"))).empty());
        showAt(1000, 900);
    }

    // A fling to the left goes to the next chip.
    void aFlingToTheNextChip()
    {
        select(MainShellController::LivePosition);
        controller()->selectCategory(QStringLiteral("news"));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("news"); }));
        QQuickItem* list = m_app->find(QStringLiteral("liveChannelList"));
        QVERIFY(list);
        const QPoint from = list->mapToScene(QPointF(list->width() * 0.8, 120)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step) {
            QTest::mouseMove(m_app->window(), from - QPoint(step * 60, 0), 8);
        }
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from - QPoint(360, 0), 8);
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("sport"); }));
        QVERIFY(m_app->find(QStringLiteral("liveChip_sport"))->property("selected").toBool());
    }

    // The favourites: the live ones only; dragging the first one's handle below the third and
    // OK sends every favourite in the new order, and the list shows it.
    void reorderingTheFavorites()
    {
        select(MainShellController::LivePosition);
        QVERIFY(m_app->click(QStringLiteral("liveChip___live_favorites__")));
        QVERIFY(waitUntil([&] { return controller()->favoritesShown() && controller()->channelCount() == 3; }));
        QCOMPARE(modelIds(controller()->channels()), (QStringList{"s1", "s2", "n1"}));
        QCOMPARE(m_app->textOf(QStringLiteral("liveHeader")), QStringLiteral("Favorite Channels"));
        m_app->screenshot(QStringLiteral("live-favorites"));
        QVERIFY(m_app->click(QStringLiteral("liveReorder")));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveReorderHandle_s1")));
        QQuickItem* handle = m_app->find(QStringLiteral("liveReorderHandle_s1"));
        const QPoint from = handle->mapToScene(QPointF(handle->width() / 2, handle->height() / 2)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(m_app->window(), from + QPoint(0, step * 16), 10);
        m_app->screenshot(QStringLiteral("live-reordering"));
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from + QPoint(0, 128), 10);
        QVERIFY(waitUntil([&] { return modelIds(controller()->reorderChannels()) == QStringList{"s2", "n1", "s1"}; }));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("liveReorderDone")));
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).empty(); }));
        const auto put = m_backend.requests(profilePath(QStringLiteral("/favorites/reorder"))).front();
        QCOMPARE(put.method, QStringLiteral("PUT"));
        QCOMPARE(put.json().value("channel_ids").toArray(), (QJsonArray{"s2", "n1", "s1", "m1"}));
        QVERIFY(waitUntil([&] { return modelIds(controller()->channels()) == QStringList{"s2", "n1", "s1"}; }));
    }

    // A tap on a channel plays it in the live-TV player.
    void aTapPlaysTheChannel()
    {
        select(MainShellController::LivePosition);
        controller()->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("sport") && m_app->find(QStringLiteral("liveChannelTile_s2")); }));
        QVERIFY(m_app->click(QStringLiteral("liveChannelTile_s2")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        m_app->container().read(routerProvider)->pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
    }

    // A right click, a long press and the Context Menu key on a channel open its quick actions and
    // no player.
    void theQuickActionsOfATile_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("right click") << "right click";
        QTest::newRow("long press") << "long press";
        QTest::newRow("context menu key") << "menu key";
    }
    void theQuickActionsOfATile()
    {
        QFETCH(QString, gesture);
        select(MainShellController::LivePosition);
        controller()->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("sport") && m_app->find(QStringLiteral("liveChannelTile_s2")); }));
        QQuickItem* tile = m_app->find(QStringLiteral("liveChannelTile_s2"));
        const QPoint at = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
        const QVariant threshold = tile->property("longPressThreshold");
        if (gesture == QLatin1String("right click")) {
            QTest::mouseClick(m_app->window(), Qt::RightButton, {}, at);
        } else if (gesture == QLatin1String("long press")) {
            tile->setProperty("longPressThreshold", 0.2);
            QTest::mousePress(m_app->window(), Qt::LeftButton, {}, at);
            QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
            // The event times tell a tap from a hold: the release comes after the threshold.
            QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, at, 300);
        } else {
            tile->forceActiveFocus();
            QTest::keyClick(m_app->window(), Qt::Key_Menu);
        }
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsTitle")), QStringLiteral("Sport 2"));
        // The gesture has been handled whole: no player opened on it.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
        tile->setProperty("longPressThreshold", threshold);
    }

    // Outside the television layout Select opens the channel as it goes down, with no wait for a
    // hold, whether it is then released at once or held (Select and Enter alike).
    void selectOpensTheChannelAtOnce_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("heldMs");
        QTest::newRow("Return, short") << int(Qt::Key_Return) << 0;
        QTest::newRow("Return, held past the hold") << int(Qt::Key_Return) << 800;
        QTest::newRow("Select, held past the hold") << int(Qt::Key_Select) << 800;
        QTest::newRow("Enter, short") << int(Qt::Key_Enter) << 0;
    }
    void selectOpensTheChannelAtOnce()
    {
        QFETCH(int, key);
        QFETCH(int, heldMs);
        select(MainShellController::LivePosition);
        showAt(1000, 900);
        controller()->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("sport") && m_app->find(QStringLiteral("liveChannelTile_s2")); }));
        QQuickItem* tile = m_app->find(QStringLiteral("liveChannelTile_s2"));
        QVERIFY(!tile->property("tvLayout").toBool());
        // A hold, if one were timed, could not end before the key comes up.
        tile->setProperty("holdInterval", 60000);
        tile->forceActiveFocus();
        QVERIFY(waitUntil([&] { return tile->hasActiveFocus(); }));
        QTest::keyPress(m_app->window(), Qt::Key(key));
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        // The key is held that long, as a hand holds it (nothing here is timed by it).
        QTest::qWait(heldMs);
        QTest::keyRelease(m_app->window(), Qt::Key(key));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!m_app->find(QStringLiteral("quickActionsSheetContent")));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/live-tv"));
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        if (QQuickItem* shown = m_app->find(QStringLiteral("liveChannelTile_s2")))
            shown->setProperty("holdInterval", ChannelCardController::kHoldMs);
    }

    // In the television layout (the favourite channels' page: the Live tab is the guide there) a
    // held Select opens the quick actions and its release nothing more; a short one opens the
    // channel when it comes up.
    void theTelevisionLayoutHoldsSelect()
    {
        QList<Channel> live;
        for (const QString& id : {"s1", "s2"})
            live << Channel::fromJson(QJsonObject{{"id", id}, {"source_id", "den"}, {"name", "Sport " + id.mid(1)}, {"type", "live"},
                                                  {"created_at", "2026-12-01T00:00:00Z"},
                                                  {"stream_url", "http://127.0.0.1:9/" + id + ".ts"}});
        router().push(routes::favorites({QStringLiteral("Favorite Channels"), live}));
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kFavorites)));
        m_app->resize(1920, 1080);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == 1920; }));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_s2")));
        QQuickItem* tile = m_app->find(QStringLiteral("liveChannelTile_s2"));
        QVERIFY(tile->property("tvLayout").toBool());
        tile->forceActiveFocus();
        QVERIFY(waitUntil([&] { return tile->hasActiveFocus(); }));

        tile->setProperty("holdInterval", 150);
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(m_app->routerPath(), QString::fromLatin1(routes::kFavorites));
        m_app->screenshot(QStringLiteral("live-tile-held-select-1920"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));

        tile->setProperty("holdInterval", 60000);
        tile->forceActiveFocus();
        QVERIFY(waitUntil([&] { return tile->hasActiveFocus(); }));
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_app->routerPath(), QString::fromLatin1(routes::kFavorites));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv")));
        router().pop();
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kFavorites)));
        tile->setProperty("holdInterval", ChannelCardController::kHoldMs);
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        showAt(1000, 900);
    }

    // A title on two lines makes the row taller: the texts keep the padding all round, at every
    // width outside the television layout.
    void aTwoLineTitleFitsItsRow_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone") << 700;
        QTest::newRow("rail") << 1000;
    }
    void aTwoLineTitleFitsItsRow()
    {
        QFETCH(int, width);
        select(MainShellController::LivePosition);
        showAt(width, 900);
        controller()->selectCategory(QStringLiteral("wide"));
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("wide") && m_app->find(QStringLiteral("liveChannelTile_l1")); }));
        QQuickItem* tile = m_app->find(QStringLiteral("liveChannelTile_l1"));
        QQuickItem* title = childNamed(tile, QStringLiteral("liveChannelTitle"));
        QQuickItem* card = childNamed(tile, QStringLiteral("liveChannelCard"));
        QQuickItem* info = childNamed(tile, QStringLiteral("liveChannelInfo"));
        QVERIFY(title && card && info);
        QVERIFY(waitUntil([&] { return title->property("lineCount").toInt() == 2; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("live-tile-two-lines-%1").arg(width));
        const QRectF box = card->mapRectToScene(QRectF(0, 0, card->width(), card->height()));
        const QRectF texts = info->mapRectToScene(QRectF(0, 0, info->width(), info->height()));
        QVERIFY2(texts.top() >= box.top() + 14 - 0.5 && texts.bottom() <= box.bottom() - 14 + 0.5,
                 qPrintable(QStringLiteral("texts %1..%2 in a card %3..%4").arg(texts.top()).arg(texts.bottom()).arg(box.top()).arg(box.bottom())));
        // Each piece of the column lies inside it.
        for (const QString& name : {QStringLiteral("liveChannelTitle"), QStringLiteral("liveChannelProgramme"), QStringLiteral("liveChannelProgressTrack")}) {
            QQuickItem* piece = childNamed(tile, name);
            QVERIFY(piece);
            const QRectF at = piece->mapRectToScene(QRectF(0, 0, piece->width(), piece->height()));
            QVERIFY2(at.top() >= texts.top() - 0.5 && at.bottom() <= texts.bottom() + 0.5, qPrintable(name));
        }
        // A one-line title keeps the shorter row.
        const qreal twoLines = tile->height();
        controller()->selectCategory(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("liveChannelTile_s1")); }));
        QQuickItem* one = m_app->find(QStringLiteral("liveChannelTile_s1"));
        QCOMPARE(childNamed(one, QStringLiteral("liveChannelTitle"))->property("lineCount").toInt(), 1);
        QVERIFY2(one->height() < twoLines, qPrintable(QStringLiteral("%1 and %2").arg(one->height()).arg(twoLines)));
        showAt(1000, 900);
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
        select(MainShellController::LivePosition);
        controller()->selectCategory(QStringLiteral("news"));
        showAt(width, height);
        QVERIFY(waitUntil([&] { return controller()->shownId() == QLatin1String("news") && controller()->channelCount() >= 30; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("live-%1").arg(width));
    }
};

VELTO_TEST_MAIN(TestLiveCatalogueView)
#include "tst_live_catalogue_view.moc"
