// The Replay mode of the Live tab, the programme sheet and the live channel tile in the real
// application over the stand-in backend: the archived channels by category with paging, the
// sheet's days split at local midnight with their chips, Left and Right and the programme that
// opens "/player" with its length and the next one of its day, a failed re-read under the list
// the sheet had, the tile redrawn on the shared
// programme clock and its quick actions by a hold or a right click, and screenshots at three
// widths.
#include "base/Clock.h"
#include "features/catalogue/ChannelCardController.h"
#include "features/catalogue/ProgrammeClock.h"
#include "features/catchup/CatchupProgramsController.h"
#include "features/home/MainShellController.h"
#include "features/livetv/CatchupChannelsController.h"
#include "features/livetv/LiveCatalogueController.h"
#include "nav/ArgumentMap.h"
#include "nav/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/SnackBarSpy.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::modelIds;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

QJsonArray channels(const QString& prefix, const QString& name, int count, bool archived)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i) {
        QJsonObject channel{{"id", prefix + QString::number(i)},
                            {"name", QStringLiteral("%1 %2").arg(name).arg(i)},
                            {"stream_url", "http://127.0.0.1:9/" + prefix + QString::number(i) + ".ts"},
                            {"tvg_id", prefix + QString::number(i) + ".tv"}};
        if (archived) {
            channel.insert("tv_archive", true);
            channel.insert("tv_archive_duration", 7);
        }
        list.append(channel);
    }
    return list;
}

}  // namespace

class TestCatchupChannelsView : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QString m_access;
    // Local midnight of yesterday: the sheet's programmes lie on both sides of it.
    QDateTime m_midnight;
    QDateTime m_now = QDateTime::currentDateTimeUtc();

    Router& router() { return *m_app->container().read(routerProvider); }
    MainShellController* shell() { return m_app->window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); }
    LiveCatalogueController* live()
    {
        QQuickItem* view = m_app->find(QStringLiteral("liveCatalogueView"));
        return view ? view->property("controller").value<LiveCatalogueController*>() : nullptr;
    }
    CatchupChannelsController* browser()
    {
        QQuickItem* view = m_app->find(QStringLiteral("catchupChannelsView"));
        return view ? view->property("controller").value<CatchupChannelsController*>() : nullptr;
    }
    QObject* sheet() { return m_app->window()->findChild<QObject*>(QStringLiteral("catchupProgramsSheet")); }
    CatchupProgramsController* programs()
    {
        QObject* s = sheet();
        return s ? s->property("controller").value<CatchupProgramsController*>() : nullptr;
    }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    [[nodiscard]] bool select(MainShellController::Position position)
    {
        shell()->selectNavigationIndex(position);
        return waitUntil([&] { return shell()->selectedIndex() == position && live(); });
    }
    [[nodiscard]] bool showReplay()
    {
        shell()->selectNavigationIndex(MainShellController::LivePosition);
        if (!waitUntil([&] { return live() != nullptr; }))
            return false;
        live()->setMode(LiveCatalogueController::ReplayMode);
        return waitUntil([&] { return browser() && browser()->catalogueStatus() == QLatin1String("data"); }, 10000);
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
    }
    void closeSheet()
    {
        if (!sheet())
            return;
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !sheet(); }));
    }
    // Once its programmes show and it has slid into place, where a click lands on its rows.
    [[nodiscard]] bool openSheetOf(const QString& channelId)
    {
        return m_app->waitForItem("catchupChannel_" + channelId) && m_app->click("catchupChannel_" + channelId) &&
               waitUntil([&] { return programs() && programs()->status() == QLatin1String("data"); }, 10000) &&
               waitUntil([&] { return sheet() && sheet()->property("inPlace").toBool(); });
    }
    qint64 at(int minutes) const { return m_midnight.addSecs(minutes * 60).toSecsSinceEpoch(); }

private slots:
    void initTestCase()
    {
        clock::setForTesting([this] { return m_now; });
        m_midnight = QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0));
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("catchup-view@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", profilePath(QStringLiteral("/sources")), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        QJsonArray mixed = channels("m", "Mixed", 2, false);
        mixed.append(channels("ma", "Mixed archive", 1, true).first());
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // A channel of the live list with a programme on now, and one with only coming ones.
        QJsonArray withGuide = channels("g", "Guide", 2, false);
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "plain"}, {"type", "live"}, {"name", "Plain"}, {"items", channels("p", "Plain", 3, false)}},
                                      QJsonObject{{"id", "archive"}, {"type", "live"}, {"name", "Archive"}, {"items", channels("a", "Archive", 35, true)}},
                                      QJsonObject{{"id", "mixed"}, {"type", "live"}, {"name", "Mixed"}, {"items", mixed}},
                                      QJsonObject{{"id", "guide"}, {"type", "live"}, {"name", "Guide"}, {"items", withGuide}}}},
            {"programmes",
             QJsonArray{QJsonObject{{"tvg_id", "a1.tv"}, {"title", "Late news"}, {"start", at(-120)}, {"end", at(-60)}},
                        QJsonObject{{"tvg_id", "a1.tv"}, {"title", "Night film"}, {"description", "A long night"}, {"start", at(-60)}, {"end", at(0)}},
                        QJsonObject{{"tvg_id", "a1.tv"}, {"title", "After midnight"}, {"start", at(0)}, {"end", at(30)}},
                        QJsonObject{{"tvg_id", "a1.tv"}, {"title", "Early show"}, {"start", at(30)}, {"end", at(60)}},
                        QJsonObject{{"tvg_id", "g1.tv"}, {"title", "On now"}, {"start", now - 1800}, {"end", now + 1800}},
                        QJsonObject{{"tvg_id", "g2.tv"}, {"title", "Later"}, {"start", now + 3600}, {"end", now + 7200}}}}});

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
    // A failed case leaves neither a sheet nor a television-wide window behind.
    void cleanup()
    {
        if (sheet())
            QTest::keyClick(m_app->window(), Qt::Key_Escape);
        waitUntil([&] { return !sheet(); });
        if (m_app->routerPath() != QLatin1String("/home")) {
            router().go(QStringLiteral("/home"));
            m_app->waitForPath(QStringLiteral("/home"));
        }
        if (m_app->window()->width() != 1000)
            m_app->resize(1000, 900);
    }
    void cleanupTestCase()
    {
        ProgrammeClock::instance().setInterval(ProgrammeClock::kIntervalMs);
        clock::setForTesting({});
    }

    // Only categories with an archived channel, their archived channels, 30 a page.
    void theArchivedChannelsByCategory()
    {
        QVERIFY(showReplay());
        QCOMPARE(browser()->pills().size(), 2);
        QCOMPARE(browser()->pills().at(0).toMap().value("id").toString(), QStringLiteral("archive"));
        QCOMPARE(browser()->pills().at(1).toMap().value("id").toString(), QStringLiteral("mixed"));
        QVERIFY(!m_app->find(QStringLiteral("catchupPill_plain")));
        QVERIFY(waitUntil([&] { return browser()->selectedId() == QLatin1String("archive") && browser()->hasMore(); }));
        QCOMPARE(browser()->channelCount(), 30);
        QCOMPARE(m_app->textOf(QStringLiteral("catchupHeading")), QStringLiteral("Archive"));
        QVERIFY(m_app->find(QStringLiteral("catchupPill_archive"))->property("selected").toBool());
        m_app->screenshot(QStringLiteral("catchup-channels"));

        // A scroll that ends near the end asks for the next page.
        QQuickItem* list = m_app->find(QStringLiteral("catchupChannelList"));
        QVERIFY(list);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        QVERIFY(QMetaObject::invokeMethod(list, "movementEnded"));
        QVERIFY(waitUntil([&] { return browser()->channelCount() == 35 && !browser()->hasMore(); }, 10000));

        // The other category: its archived channel only.
        QVERIFY(m_app->click(QStringLiteral("catchupPill_mixed")));
        QVERIFY(waitUntil([&] { return modelIds(browser()->channels()) == QStringList{"ma1"}; }));
        QCOMPARE(m_app->textOf(QStringLiteral("catchupHeading")), QStringLiteral("Mixed"));
    }

    // Switching to Live and back starts again on the first category.
    void comingBackStartsOnTheFirstCategory()
    {
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("mixed"));
        QVERIFY(waitUntil([&] { return browser()->selectedId() == QLatin1String("mixed"); }));
        live()->setMode(LiveCatalogueController::LiveMode);
        QVERIFY(waitUntil([&] { return !browser(); }));
        live()->setMode(LiveCatalogueController::ReplayMode);
        QVERIFY(waitUntil([&] { return browser() && browser()->selectedId() == QLatin1String("archive"); }));
    }

    // A fast swipe to the left goes to the next category, a slow one does not.
    void swipesChangeTheCategory()
    {
        QVERIFY(showReplay());
        QVERIFY(waitUntil([&] { return browser()->selectedId() == QLatin1String("archive"); }));
        QQuickItem* list = m_app->find(QStringLiteral("catchupChannelList"));
        QVERIFY(list);
        const QPoint from = list->mapToScene(QPointF(list->width() * 0.8, 120)).toPoint();
        // Slow: 360 px over about 2.4 s, half the least speed that switches.
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 12; ++step)
            QTest::mouseMove(m_app->window(), from - QPoint(step * 30, 0), 200);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from - QPoint(360, 0), 200);
        // The release has been handled (the swipe tells its speed as it ends) and what it queued has run.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(browser()->selectedId(), QStringLiteral("archive"));
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 6; ++step)
            QTest::mouseMove(m_app->window(), from - QPoint(step * 60, 0), 8);
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from - QPoint(360, 0), 8);
        QVERIFY(waitUntil([&] { return browser()->selectedId() == QLatin1String("mixed"); }));
    }

    // The sheet: the days by local date, newest first as the list comes, with their chips; the
    // archive's length under the name; each opening reads the list again.
    void theSheetGroupsByLocalDay()
    {
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("archive"));
        m_backend.clearRequests();
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        CatchupProgramsController* c = programs();
        const QLocale english(QLocale::English);
        const QString yesterday = english.toString(m_midnight.date(), QStringLiteral("dddd dd/MM"));
        const QString dayBefore = english.toString(m_midnight.date().addDays(-1), QStringLiteral("dddd dd/MM"));
        QCOMPARE(c->dayChips(), (QStringList{yesterday, dayBefore}));
        QCOMPARE(c->shownDay(), 0);
        QCOMPARE(c->programs()->rowCount(), 2);
        QCOMPARE(m_app->textOf(QStringLiteral("catchupArchiveLength")), QStringLiteral("7 days of replay"));
        QCOMPARE(m_app->textOf(QStringLiteral("catchupProgramsTitle")), QStringLiteral("Archive 1"));
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupDayChip_0")));
        QVERIFY(m_app->find(QStringLiteral("catchupDayChip_0"))->property("selected").toBool());
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("catchup-sheet-1000"));

        QVERIFY(m_app->click(QStringLiteral("catchupDayChip_1")));
        QVERIFY(waitUntil([&] { return c->shownDay() == 1; }));
        QCOMPARE(c->programs()->index(0, 0).data(c->programs()->roleNames().key("title")).toString(), QStringLiteral("Night film"));
        closeSheet();
        QCOMPARE(m_backend.requests(profilePath(QStringLiteral("/catchup/channels/a1/programs"))).size(), size_t(1));

        // Opened again: the kept list shows at once while it is read again.
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        QCOMPARE(programs()->shownDay(), 0);
        QVERIFY(waitUntil([&] { return m_backend.requests(profilePath(QStringLiteral("/catchup/channels/a1/programs"))).size() == 2; }));
        closeSheet();
    }

    // Left and Right change the day in the television layout; at either end nothing changes.
    void leftAndRightChangeTheDay()
    {
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("archive"));
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        showAt(1920, 1080);
        CatchupProgramsController* c = programs();
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupProgram_0")));
        m_app->find(QStringLiteral("catchupProgram_0"))->forceActiveFocus();
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("catchupProgram_0"))->hasActiveFocus(); }));
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QCOMPARE(c->shownDay(), 0);
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(waitUntil([&] { return c->shownDay() == 1; }));
        QTest::keyClick(m_app->window(), Qt::Key_Right);
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(c->shownDay(), 1);
        QVERIFY(sheet());
        m_app->screenshot(QStringLiteral("catchup-sheet-1920"));
        QTest::keyClick(m_app->window(), Qt::Key_Left);
        QVERIFY(waitUntil([&] { return c->shownDay() == 0; }));
        closeSheet();
        showAt(1000, 900);
    }

    // A programme closes the sheet and opens the player with its length and the programme that
    // follows it that day (none for the day's last).
    void aProgrammeOpensThePlayer_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("next");
        QTest::newRow("the day's last") << 0 << "Early show" << "";
        QTest::newRow("one before it") << 1 << "After midnight" << "Early show";
    }
    void aProgrammeOpensThePlayer()
    {
        QFETCH(int, row);
        QFETCH(QString, title);
        QFETCH(QString, next);
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("archive"));
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        QVERIFY(m_app->click("catchupProgram_" + QString::number(row)));
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kPlayer)));
        QVERIFY(waitUntil([&] { return !sheet(); }));
        const RouteEntry& entry = *router().current();
        const PlayerArguments arguments = PlayerArguments::ofRoute(entry);
        QCOMPARE(arguments.title, title);
        QVERIFY(!arguments.isLive);
        QCOMPARE(arguments.expectedDurationSeconds, std::optional<qint64>(1800));
        QVERIFY(arguments.streamUrl.startsWith(QStringLiteral("http://127.0.0.1:9/a1.ts?utc=")));
        if (next.isEmpty()) {
            QVERIFY(!arguments.nextEpisode);
        } else {
            QVERIFY(arguments.nextEpisode);
            QCOMPARE(arguments.nextEpisode->value("title").toString(), next);
            QCOMPARE(arguments.nextEpisode->value("expectedDurationSeconds").toLongLong(), 1800);
            QCOMPARE(arguments.nextEpisode->value("isLive").toBool(), false);
            QVERIFY(!arguments.nextEpisode->contains("nextEpisode"));
        }
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("catchupChannelsView")));
    }

    // An empty list (after another channel's: none of its programmes shows) and a failed one.
    void theSheetsOtherStates()
    {
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("archive"));
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        closeSheet();
        QVERIFY(m_app->click(QStringLiteral("catchupChannel_a2")));
        QVERIFY(waitUntil([&] { return programs() && programs()->status() == QLatin1String("empty"); }, 10000));
        QCOMPARE(programs()->programs()->rowCount(), 0);
        QVERIFY(programs()->dayChips().isEmpty());
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupProgramsEmpty")));
        QVERIFY(!m_app->find(QStringLiteral("catchupProgram_0")));
        closeSheet();
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catchup/channels/a3/info"))}, {"status", 500}, {"times", 1}});
        velto::test::SnackBarSpy bars;
        QVERIFY(m_app->click(QStringLiteral("catchupChannel_a3")));
        QVERIFY(waitUntil([&] { return programs() && programs()->status() == QLatin1String("error"); }, 10000));
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupProgramsError")));
        // With no list to keep, the error view says it all.
        QVERIFY(!bars.texts().contains(QStringLiteral("Failed to load replay data")));
        programs()->retry();
        QVERIFY(waitUntil([&] { return programs()->status() == QLatin1String("empty"); }, 10000));
        closeSheet();
    }

    // Opened again, a re-read that fails keeps the list the sheet had, its days and rows, and
    // says so in a snack bar; the error view stays for a sheet with no list yet.
    void aFailedReReadKeepsTheList()
    {
        QVERIFY(showReplay());
        browser()->selectCategory(QStringLiteral("archive"));
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        const QStringList days = programs()->dayChips();
        QCOMPARE(days.size(), 2);
        closeSheet();

        velto::test::SnackBarSpy bars;
        m_backend.clearRequests();
        // A reply that cannot be read (a failed request would be answered from the response cache).
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catchup/channels/a1/info"))}, {"status", 200},
                            {"body", QJsonArray{"not", "an", "object"}}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("catchupChannel_a1")));
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/catchup/channels/a1/info"))).empty(); }, 10000));
        QVERIFY(waitUntil([&] { return bars.texts().contains(QStringLiteral("Failed to load replay data")); }, 10000));
        QCOMPARE(programs()->status(), QStringLiteral("data"));
        QCOMPARE(programs()->dayChips(), days);
        QCOMPARE(programs()->programs()->rowCount(), 2);
        QVERIFY(!m_app->find(QStringLiteral("catchupProgramsError")));
        QVERIFY(m_app->waitForItem(QStringLiteral("catchupProgram_0")));
        // Told once: a day chosen meanwhile raises no other bar.
        programs()->selectDay(1);
        QVERIFY(waitUntil([&] { return programs()->shownDay() == 1; }));
        // Whatever the choice began has run its course: its queued work, any request it made.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(bars.texts().count(QStringLiteral("Failed to load replay data")), 1);
        m_app->screenshot(QStringLiteral("catchup-sheet-kept-after-failure"));
        closeSheet();
    }

    // The tiles of the live list: the programme line and progress follow the shared clock; a
    // channel without guide data runs no clock and says "Live broadcast".
    void theTileFollowsTheSharedClock()
    {
        QVERIFY(select(MainShellController::LivePosition));
        live()->setMode(LiveCatalogueController::LiveMode);
        live()->selectCategory(QStringLiteral("guide"));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_g1")));
        QQuickItem* onNow = m_app->find(QStringLiteral("liveChannelTile_g1"));
        QQuickItem* later = m_app->find(QStringLiteral("liveChannelTile_g2"));
        QVERIFY(waitUntil([&] { return onNow->property("programmeLine").toString() == QLatin1String("On now"); }));
        QCOMPARE(later->property("programmeLine").toString(), QStringLiteral("Live broadcast"));
        auto* nowController = onNow->property("controller").value<ChannelCardController*>();
        auto* laterController = later->property("controller").value<ChannelCardController*>();
        QVERIFY(nowController->followsClock());
        QVERIFY(laterController->followsClock());
        const double before = nowController->progressFraction();
        QVERIFY(before > 0.3 && before < 0.7);
        QQuickItem* fill = velto::test::childNamed(onNow, QStringLiteral("liveChannelProgressFill"));
        QVERIFY(fill);
        const qreal widthBefore = fill->width();

        // The clock moves on 20 minutes; the next tick redraws.
        ProgrammeClock::instance().setInterval(100);
        m_now = m_now.addSecs(1200);
        QVERIFY(waitUntil([&] { return nowController->progressFraction() > before + 0.2 && fill->width() > widthBefore; }));
        ProgrammeClock::instance().setInterval(ProgrammeClock::kIntervalMs);
        m_now = m_now.addSecs(-1200);

        live()->selectCategory(QStringLiteral("plain"));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_p1")));
        QQuickItem* plain = m_app->find(QStringLiteral("liveChannelTile_p1"));
        QCOMPARE(plain->property("programmeLine").toString(), QStringLiteral("Live broadcast"));
        QVERIFY(!plain->property("controller").value<ChannelCardController*>()->followsClock());
        QCOMPARE(plain->property("longPressThreshold").toReal(), 0.55);
    }

    // Quick actions of a live tile: a 550 ms press, or a right click in a wide window; Replay
    // there opens the channel's programme sheet.
    void theTilesQuickActionsLeadToTheSheet_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<int>("width");
        QTest::newRow("press held at 420 px") << "press" << 420;
        QTest::newRow("right click at 1000 px") << "right" << 1000;
    }
    void theTilesQuickActionsLeadToTheSheet()
    {
        QFETCH(QString, gesture);
        QFETCH(int, width);
        showAt(width, 900);
        QVERIFY(select(MainShellController::LivePosition));
        live()->setMode(LiveCatalogueController::LiveMode);
        live()->selectCategory(QStringLiteral("archive"));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("liveChannelTile_a1")); }, 10000));
        QQuickItem* tile = m_app->find(QStringLiteral("liveChannelTile_a1"));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(tile); }));
        const QPoint centre = tile->mapToScene(QPointF(tile->width() / 2, tile->height() / 2)).toPoint();
        if (gesture == QLatin1String("press")) {
            QElapsedTimer held;
            held.start();
            QTest::mousePress(m_app->window(), Qt::LeftButton, {}, centre);
            // Before 550 ms nothing opens: the card comes no sooner than that after the press.
            QVERIFY(!m_app->find(QStringLiteral("quickActionsSheetContent")));
            QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
            QVERIFY2(held.elapsed() >= 550, qPrintable(QString::number(held.elapsed())));
            QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, centre, 700);
        } else {
            QTest::mouseClick(m_app->window(), Qt::RightButton, {}, centre);
            QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        }
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        m_app->screenshot(QStringLiteral("live-tile-quick-actions-%1").arg(width));
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsReplay")));
        QVERIFY(m_app->click(QStringLiteral("quickActionsReplay")));
        QVERIFY(waitUntil([&] { return programs() && programs()->channel().id() == QLatin1String("a1"); }, 10000));
        QVERIFY(waitUntil([&] { return programs()->status() == QLatin1String("data"); }, 10000));
        closeSheet();
        showAt(1000, 900);
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("phone") << 420 << 900;
        QTest::newRow("rail") << 1000 << 800;
        QTest::newRow("television") << 1920 << 1080;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        // The television layout's Live tab is the guide: its sheet is opened in a narrower window.
        showAt(width < 1200 ? width : 1000, height);
        QVERIFY(showReplay());
        if (width < 1200) {
            browser()->selectCategory(QStringLiteral("archive"));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("catchup-%1").arg(width));
            live()->setMode(LiveCatalogueController::LiveMode);
            live()->selectCategory(QStringLiteral("guide"));
            QVERIFY(m_app->waitForItem(QStringLiteral("liveChannelTile_g1")));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("live-tiles-%1").arg(width));
            QVERIFY(showReplay());
        }
        browser()->selectCategory(QStringLiteral("archive"));
        QVERIFY(openSheetOf(QStringLiteral("a1")));
        showAt(width, height);
        m_app->screenshot(QStringLiteral("catchup-sheet-%1").arg(width));
        closeSheet();
        showAt(1000, 900);
    }
};

VELTO_TEST_MAIN(TestCatchupChannelsView)
#include "tst_catchup_channels_view.moc"
