// The programme guide in the real application at 1920x1080 over the stand-in backend, with
// 1,000 live channels in a first category (a small second one, a third of 48), each with six
// hours of half-hour programmes at fixed times, and the application's and the backend's clocks on 12:47
// of one day: the first category selected, the ruler from "Now", Right and Left through the
// programmes with the 30-minute shifts, Escape back to live, a merged run of one title, the
// 550 ms hold of Select opening the quick actions, the next page near the end, the refresh rule
// of tab switches, the list following a held Down while the next page arrives, another category
// shown from its top, the sidebar after a tap, a channel opened and the focus back on its row
// after the player, and screenshots at 1280 and 1920 pixels.
#include "base/Clock.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/guide/EpgChannelListController.h"
#include "features/guide/TvEpgGuideController.h"
#include "features/home/MainShellController.h"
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
#include <QKeyEvent>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>
#include <functional>

using namespace velto;
using velto::test::AppHarness;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::waitUntil;

namespace {

constexpr int kChannels = 1000;
// A third category a page and a half long: 30 channels first, 18 more on the next page.
constexpr int kSportChannels = 48;
// Half-hour slots of the day with a programme: 11:00 to 17:00.
constexpr int kFirstSlot = 22;
constexpr int kLastSlot = 34;
const QDate kDay(2026, 12, 17);

QDateTime at(int hour, int minute)
{
    return QDateTime(kDay, QTime(hour, minute), Qt::LocalTime);
}

// Channel 1's 13:00 and 13:30 programmes are both "News"; the others are "Show <slot>".
QString titleOf(int channel, int slot)
{
    if (channel == 1 && (slot == 26 || slot == 27))
        return QStringLiteral("News");
    return QStringLiteral("Show %1").arg(slot);
}

}  // namespace

class TestTvEpgGuide : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QDateTime m_now = at(12, 47);

    MainShellController* shell() { return m_app->window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); }
    QQuickItem* guideItem() { return m_app->find(QStringLiteral("tvEpgGuide")); }
    TvEpgGuideController* guide() { return guideItem()->property("controller").value<TvEpgGuideController*>(); }
    EpgChannelListController* list() { return guideItem()->property("listController").value<EpgChannelListController*>(); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    size_t catalogueRequests() { return m_backend.requests(profilePath(QStringLiteral("/catalogue/live"))).size(); }
    void select(MainShellController::Position position)
    {
        shell()->selectNavigationIndex(position);
        QVERIFY(waitUntil([&] { return shell()->selectedIndex() == position; }));
    }
    QStringList rulerLabels()
    {
        QStringList labels;
        for (int i = 0; i < 4; ++i)
            labels << m_app->textOf(QStringLiteral("epgRulerLabel%1").arg(i));
        return labels;
    }
    // The cells a row shows: "title@x+width" in timeline pixels, rounded.
    QQuickItem* cell(const QString& programId) { return m_app->find(QStringLiteral("epgCell_") + programId); }
    QString programmeId(int channel, int slot) const { return QStringLiteral("p%1-%2").arg(channel).arg(slot); }
    QQuickItem* rows() { return m_app->find(QStringLiteral("epgRows")); }
    QQuickItem* sidebarItem() { return m_app->find(QStringLiteral("epgCategorySidebar")); }
    QQuickItem* channelListItem() { return m_app->find(QStringLiteral("epgChannelList")); }
    QQuickItem* entry(const QString& id) { return m_app->find(QStringLiteral("epgCategory_") + id); }
    // The row built for `index`, if any (a recycled row keeps its name while it waits in the pool).
    QQuickItem* rowAt(int index)
    {
        QQuickItem* view = rows();
        QQuickItem* row = nullptr;
        if (view)
            QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row), Q_ARG(int, index));
        return row;
    }
    // Whether row `index` is built and lies whole inside the list's viewport.
    bool rowShown(int index)
    {
        QQuickItem* view = rows();
        QQuickItem* row = rowAt(index);
        if (!row || !row->isVisible())
            return false;
        const QRectF r = row->mapRectToItem(view, QRectF(0, 0, row->width(), row->height()));
        return r.top() >= -0.5 && r.bottom() <= view->height() + 0.5;
    }
    bool atTop()
    {
        QQuickItem* view = rows();
        return view && qAbs(view->property("contentY").toReal() - view->property("originY").toReal()) < 0.5;
    }
    // In the sidebar, which has the focus: Up or Down to the entry, then Select.
    void chooseWithKeys(const QString& id)
    {
        const int target = guide()->indexOfId(id);
        while (guide()->sidebarFocusedIndex() != target) {
            const int before = guide()->sidebarFocusedIndex();
            m_app->key(before < target ? Qt::Key_Down : Qt::Key_Up);
            QVERIFY(guide()->sidebarFocusedIndex() != before);
        }
        m_app->key(Qt::Key_Return);
        QCOMPARE(guide()->selectedCategoryId(), id);
    }
    // A key held: presses that repeat every `everyMs` until `done` (at most `limit`), then the
    // release. The pause between the presses is the rhythm of a held key; nothing is asserted on
    // its length.
    void holdKey(Qt::Key key, const std::function<bool()>& done, int everyMs, int limit)
    {
        QKeyEvent first(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_app->window(), &first);
        for (int i = 0; i < limit && !done(); ++i) {
            QTest::qWait(everyMs);
            QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
            QCoreApplication::sendEvent(m_app->window(), &repeat);
        }
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(m_app->window(), &release);
    }
    bool isInside(QQuickItem* item, QQuickItem* ancestor)
    {
        for (; item; item = item->parentItem())
            if (item == ancestor)
                return true;
        return false;
    }
    void focusChannels()
    {
        QQuickItem* sidebar = m_app->find(QStringLiteral("epgCategorySidebar"));
        QVERIFY(sidebar);
        sidebar->forceActiveFocus();
        QVERIFY(waitUntil([&] { return sidebar->hasActiveFocus(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("epgChannelList"))->hasActiveFocus(); }));
    }

private slots:
    void initTestCase()
    {
        // Both clocks on 12:47 of the day, before any token is made.
        clock::setForTesting([this] { return m_now; });
        QVERIFY(m_backend.start());
        const qint64 serverNow = m_backend.control("GET", QStringLiteral("/__control/clock")).toObject().value("now").toInteger();
        m_backend.advanceClock(m_now.toSecsSinceEpoch() - serverNow);
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        m_backend.setEpgFuturePrograms(kLastSlot - kFirstSlot);
        const auto tokens = m_backend.registerUser(QStringLiteral("guide@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", profilePath(QStringLiteral("/sources")), tokens.access,
                                         {{"name", "Den"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        QJsonArray all;
        QJsonArray sport;
        QJsonArray programmes;
        for (int c = 1; c <= kSportChannels; ++c)
            sport.append(QJsonObject{{"id", QStringLiteral("s%1").arg(c)},
                                     {"name", QStringLiteral("Sport %1").arg(c)},
                                     {"tvg_id", QStringLiteral("t%1").arg(c)},
                                     {"stream_url", QStringLiteral("http://127.0.0.1:9/s%1.ts").arg(c)}});
        for (int c = 1; c <= kChannels; ++c) {
            all.append(QJsonObject{{"id", QStringLiteral("c%1").arg(c)},
                                   {"name", QStringLiteral("Channel %1").arg(c)},
                                   {"tvg_id", QStringLiteral("t%1").arg(c)},
                                   {"stream_url", QStringLiteral("http://127.0.0.1:9/c%1.ts").arg(c)}});
            for (int slot = kFirstSlot; slot < kLastSlot; ++slot) {
                const QDateTime start = at(0, 0).addSecs(slot * 1800);
                programmes.append(QJsonObject{{"id", programmeId(c, slot)},
                                              {"tvg_id", QStringLiteral("t%1").arg(c)},
                                              {"title", titleOf(c, slot)},
                                              {"description", QStringLiteral("Programme %1 of channel %2").arg(slot).arg(c)},
                                              {"start", start.toSecsSinceEpoch()},
                                              {"end", start.addSecs(1800).toSecsSinceEpoch()}});
            }
        }
        const QJsonValue seeded = m_backend.seedCatalogue(QJsonObject{
            {"source_id", source},
            {"categories", QJsonArray{QJsonObject{{"id", "all"}, {"type", "live"}, {"name", "All channels"}, {"items", all}},
                                      QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "solo"}, {"name", "Solo"}, {"stream_url", "http://127.0.0.1:9/solo.ts"}}}}},
                                      QJsonObject{{"id", "sport"}, {"type", "live"}, {"name", "Sport"}, {"items", sport}}}},
            {"programmes", programmes}});
        QCOMPARE(seeded.toObject().value("items").toInt(), kChannels + 1 + kSportChannels);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->resize(1920, 1080);
        m_app->container().read(routerProvider)->go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QVERIFY(waitUntil([&] { return shell() != nullptr; }, 10000));
    }
    void cleanupTestCase() { clock::setForTesting({}); }

    // The first category, the preview of its first channel, and the ruler from "Now".
    void theGuideOpens()
    {
        select(MainShellController::LivePosition);
        QVERIFY(m_app->waitForItem(QStringLiteral("tvEpgGuide")));
        QVERIFY(!m_app->find(QStringLiteral("liveModes")));
        // The stand-in takes its time over a thousand channels with their programmes.
        QVERIFY(waitUntil([&] { return guide()->status() == QLatin1String("data") && guide()->hasMore(); }, 90000));
        QCOMPARE(guide()->selectedCategoryId(), QStringLiteral("all"));
        QCOMPARE(guide()->channelCount(), 30);
        QVERIFY(m_app->find(QStringLiteral("epgCategory_all"))->property("selected").toBool());
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewTitle")), QStringLiteral("Channel 1"));
        QCOMPARE(rulerLabels(), (QStringList{"Now", "13:00", "13:30", "14:00"}));
        QVERIFY(m_app->find(QStringLiteral("epgRow_c1")));
        QVERIFY(cell(programmeId(1, 25))->property("current").toBool());
        m_app->screenshot(QStringLiteral("epg-guide-1920"));
    }

    // One title twice in a row shows as one cell from 13:00 to 14:00: half the timeline.
    void aMergedRun()
    {
        select(MainShellController::LivePosition);
        QQuickItem* news = cell(programmeId(1, 26));
        QVERIFY(news);
        QVERIFY(!cell(programmeId(1, 27)));
        QQuickItem* timeline = news->parentItem();
        QCOMPARE(news->property("title").toString(), QStringLiteral("News"));
        QVERIFY(qAbs(news->width() - (timeline->width() / 2 - 2)) < 0.5);
        QVERIFY(qAbs(news->x() - (timeline->width() / 4 + 1)) < 0.5);
    }

    // Right moves from programme to programme, a 30-minute shift when one runs past the window;
    // Left walks back; Escape returns to live.
    void rightLeftAndEscape()
    {
        select(MainShellController::LivePosition);
        focusChannels();
        QCOMPARE(list()->focusedIndex(), 0);
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return cell(programmeId(1, 26))->property("focused").toBool(); }));
        QCOMPARE(list()->windowStart(), at(12, 30));
        m_app->key(Qt::Key_Down);
        QCOMPARE(list()->focusedIndex(), 1);
        QCOMPARE(list()->focusedProgramIndex(), -1);
        // 13:00, 13:30, 14:00 fit; 14:30 runs past 14:30 and shifts.
        for (int i = 0; i < 3; ++i)
            m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return cell(programmeId(2, 28)) && cell(programmeId(2, 28))->property("focused").toBool(); }));
        QCOMPARE(list()->windowStart(), at(12, 30));
        m_app->key(Qt::Key_Right);
        QCOMPARE(list()->windowStart(), at(13, 0));
        QVERIFY(waitUntil([&] { return rulerLabels() == QStringList{"13:00", "13:30", "14:00", "14:30"}; }));
        QVERIFY(waitUntil([&] { return cell(programmeId(2, 29))->property("focused").toBool(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewBadgeText")), QStringLiteral("14:30"));
        m_app->screenshot(QStringLiteral("epg-guide-shifted"));
        m_app->key(Qt::Key_Left);
        QCOMPARE(list()->focusedProgramIndex(), 3);
        QVERIFY(waitUntil([&] { return cell(programmeId(2, 28))->property("focused").toBool(); }));
        QCOMPARE(list()->windowStart(), at(13, 0));
        m_app->key(Qt::Key_Escape);
        QCOMPARE(list()->focusedProgramIndex(), -1);
        QCOMPARE(list()->windowStart(), at(12, 30));
        QVERIFY(waitUntil([&] { return rulerLabels().first() == QLatin1String("Now"); }));
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewBadgeText")), QStringLiteral("LIVE"));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        // Left at live gives the focus to the sidebar.
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("epgCategorySidebar"))->hasActiveFocus(); }));
        QCOMPARE(guide()->focusPanel(), int(TvEpgGuideController::Categories));
    }

    // Select held 550 ms (shortened here) opens the channel's quick actions; its release opens no
    // player.
    void theHoldOpensTheQuickActions()
    {
        select(MainShellController::LivePosition);
        focusChannels();
        m_app->key(Qt::Key_Up);
        QCOMPARE(list()->holdInterval(), 550);
        list()->setHoldInterval(120);
        const auto restore = qScopeGuard([&] { list()->setHoldInterval(EpgChannelListController::kHoldMs); });
        QTest::keyPress(m_app->window(), Qt::Key_Return);
        QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        QTest::keyRelease(m_app->window(), Qt::Key_Return);
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsTitle")), QStringLiteral("Channel 1"));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        m_app->screenshot(QStringLiteral("epg-guide-quick-actions"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
    }

    // With the pointer: a right click or a long press on a row opens its channel's quick actions,
    // and no player.
    void thePointerOpensTheQuickActions_data()
    {
        QTest::addColumn<bool>("longPress");
        QTest::newRow("right click") << false;
        QTest::newRow("long press") << true;
    }
    void thePointerOpensTheQuickActions()
    {
        QFETCH(bool, longPress);
        select(MainShellController::LivePosition);
        list()->setHoldInterval(120);
        const auto restore = qScopeGuard([&] { list()->setHoldInterval(EpgChannelListController::kHoldMs); });
        QVERIFY(m_app->waitForItem(QStringLiteral("epgRow_c3")));
        QQuickItem* row = m_app->find(QStringLiteral("epgRow_c3"));
        // On the channel's name, left of its timeline.
        const QPoint point = row->mapToScene(QPointF(100, row->height() / 2)).toPoint();
        if (longPress) {
            QTest::mousePress(m_app->window(), Qt::LeftButton, Qt::NoModifier, point);
            QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
            QTest::mouseRelease(m_app->window(), Qt::LeftButton, Qt::NoModifier, point);
        } else {
            QTest::mouseClick(m_app->window(), Qt::RightButton, Qt::NoModifier, point);
            QVERIFY(m_app->waitForItem(QStringLiteral("quickActionsSheetContent")));
        }
        QCOMPARE(m_app->textOf(QStringLiteral("quickActionsTitle")), QStringLiteral("Channel 3"));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QTest::keyClick(m_app->window(), Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quickActionsSheetContent")); }));
    }

    // Within the last five rows each move asks for the next page.
    void moreChannelsNearTheEnd()
    {
        select(MainShellController::LivePosition);
        focusChannels();
        m_backend.clearRequests();
        for (int i = 0; i < 24; ++i)
            m_app->key(Qt::Key_Down);
        QCOMPARE(list()->focusedIndex(), 24);
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(guide()->channelCount(), 30);
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return guide()->channelCount() == 60; }));
        QCOMPARE(list()->focusedIndex(), 25);
        QVERIFY(m_app->find(QStringLiteral("epgRow_c26")));
        const auto pages = m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/all")));
        QCOMPARE(pages.size(), size_t(1));
        QVERIFY(pages.front().query.contains(QStringLiteral("page=2")));
        m_app->screenshot(QStringLiteral("epg-guide-scrolled"));
    }

    // Back within 45 s fetches nothing; after 45 s the catalogue and the selected page again.
    void switchingTabs()
    {
        select(MainShellController::LivePosition);
        m_backend.clearRequests();
        select(MainShellController::MoviesPosition);
        m_now = m_now.addSecs(30);
        select(MainShellController::LivePosition);
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(catalogueRequests(), size_t(0));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/all"))).empty());
        select(MainShellController::MoviesPosition);
        m_now = m_now.addSecs(46);
        select(MainShellController::LivePosition);
        QVERIFY(waitUntil([&] { return catalogueRequests() == 1; }));
        QVERIFY(waitUntil([&] { return !m_backend.requests(profilePath(QStringLiteral("/catalogue/categories/all"))).empty(); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(catalogueRequests(), size_t(1));
        QVERIFY(waitUntil([&] { return guide()->channelCount() == 30; }, 10000));
    }

    void screenshots_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("1280") << 1280 << 800;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void screenshots()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        select(MainShellController::LivePosition);
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width && guideItem() && guideItem()->width() > 0; }));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        m_app->screenshot(QStringLiteral("epg-guide-at-%1").arg(width));
    }

    // Down held through a category whose next page arrives meanwhile: the list keeps the focused
    // row in view all the way to the last one, and stays there.
    void theListFollowsTheFocusWhileMoreLoad()
    {
        m_app->resize(1920, 1080);
        select(MainShellController::LivePosition);
        focusChannels();
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        chooseWithKeys(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return guide()->channelCount() == 30 && guide()->hasMore(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
        // The next page takes a while, so that the presses run past the rows loaded first.
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/catalogue/categories/sport"))}, {"delay_ms", 600}, {"times", 1}});
        const auto clear = qScopeGuard([&] { m_backend.clearFaults(); });
        int worstBehind = 0;
        holdKey(Qt::Key_Down, [&] {
            if (!rowShown(list()->focusedIndex()))
                ++worstBehind;
            return list()->focusedIndex() == kSportChannels - 1;
        }, 33, 400);
        QCOMPARE(guide()->channelCount(), kSportChannels);
        QCOMPARE(list()->focusedIndex(), kSportChannels - 1);
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewTitle")), QStringLiteral("Sport 48"));
        QVERIFY(waitUntil([&] { return rowShown(kSportChannels - 1); }));
        m_app->screenshot(QStringLiteral("epg-guide-held-down-to-the-end"));
        m_app->key(Qt::Key_Down);
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QCOMPARE(list()->focusedIndex(), kSportChannels - 1);
        QVERIFY(rowShown(kSportChannels - 1));
        m_app->key(Qt::Key_Up);
        QVERIFY(waitUntil([&] { return rowShown(kSportChannels - 2); }));
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return rowShown(kSportChannels - 1); }));
        // A scroll takes 200 ms: a row may trail the focus for that long, never for the whole hold.
        QVERIFY2(worstBehind < 15, qPrintable(QStringLiteral("%1 presses found the focused row out of view").arg(worstBehind)));
        // A refresh brings the first page back alone: the focus falls back on its last row, in view.
        guide()->retry();
        QVERIFY(waitUntil([&] { return list()->focusedIndex() == 29; }, 10000));
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewTitle")), QStringLiteral("Sport 30"));
        QVERIFY(waitUntil([&] { return rowShown(29); }));
        m_app->screenshot(QStringLiteral("epg-guide-after-a-refresh"));
    }

    // From the last row of a long category to another category: it shows from its first row,
    // scrolled to the top, with the focus on that row, and Down moves on from there.
    void aNewCategoryStartsAtItsTop()
    {
        select(MainShellController::LivePosition);
        QCOMPARE(guide()->selectedCategoryId(), QStringLiteral("sport"));
        focusChannels();
        // The second page comes while the presses go on, one every 10 ms (a rhythm of keys; the
        // presses end when the last row has the focus).
        QElapsedTimer pressing;
        pressing.start();
        while (pressing.elapsed() < 20000 && list()->focusedIndex() < kSportChannels - 1) {
            m_app->key(Qt::Key_Down);
            QTest::qWait(10);
        }
        QCOMPARE(guide()->channelCount(), kSportChannels);
        QVERIFY(waitUntil([&] { return rowShown(kSportChannels - 1); }));
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        chooseWithKeys(QStringLiteral("all"));
        QVERIFY(waitUntil([&] { return guide()->channelCount() >= 30; }));
        // Shown from the top while the focus is still in the sidebar.
        QVERIFY(waitUntil([&] { return rowShown(0) && atTop(); }));
        QVERIFY(sidebarItem()->hasActiveFocus());
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
        QCOMPARE(list()->focusedIndex(), 0);
        QVERIFY(waitUntil([&] { return rowShown(0) && atTop(); }));
        QVERIFY(rowAt(0)->property("focusedRow").toBool());
        QCOMPARE(m_app->textOf(QStringLiteral("epgPreviewTitle")), QStringLiteral("Channel 1"));
        m_app->screenshot(QStringLiteral("epg-guide-new-category"));
        for (int i = 1; i <= 20; ++i) {
            m_app->key(Qt::Key_Down);
            QCOMPARE(list()->focusedIndex(), i);
            QVERIFY2(waitUntil([&] { return rowShown(i); }), qPrintable(QStringLiteral("row %1").arg(i)));
        }
        // And back to a short category and again to the long one, at its top each time.
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        chooseWithKeys(QStringLiteral("news"));
        QVERIFY(waitUntil([&] { return guide()->channelCount() == 1 && rowShown(0) && atTop(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus() && guide()->channelCount() == 1; }));
        QVERIFY(waitUntil([&] { return rowShown(0) && atTop(); }));
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        chooseWithKeys(QStringLiteral("sport"));
        QVERIFY(waitUntil([&] { return guide()->channelCount() >= 30 && rowShown(0) && atTop(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
        QVERIFY(waitUntil([&] { return rowShown(0) && atTop(); }));
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        chooseWithKeys(QStringLiteral("all"));
    }

    // The sidebar with the pointer: a tap selects and its entry takes the highlight, while the
    // focus stays in the sidebar; the favourites' star fills when selected; every category shows
    // its count; Left goes on to the side menu.
    void theSidebarFollowsATap()
    {
        select(MainShellController::LivePosition);
        focusChannels();
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return sidebarItem()->hasActiveFocus(); }));
        QCOMPARE(guide()->selectedCategoryId(), QStringLiteral("all"));
        QVERIFY(entry(QStringLiteral("all"))->property("focused").toBool());
        QQuickItem* favorites = entry(QStringLiteral("__live_favorites__"));
        QQuickItem* star = favorites->findChild<QQuickItem*>(QStringLiteral("epgFavoritesStar"));
        QVERIFY(star);
        QCOMPARE(star->property("name").toString(), QStringLiteral("star_border"));
        QVERIFY(!favorites->findChild<QQuickItem*>(QStringLiteral("epgCategoryCount"))->isVisible());
        const QList<std::pair<QString, QString>> counts{{"all", "1000"}, {"news", "1"}, {"sport", "48"}};
        for (const auto& [id, count] : counts)
            QCOMPARE(entry(id)->findChild<QQuickItem*>(QStringLiteral("epgCategoryCount"))->property("text").toString(), count);

        QVERIFY(m_app->click(QStringLiteral("epgCategory_news")));
        QVERIFY(waitUntil([&] { return guide()->selectedCategoryId() == QLatin1String("news"); }));
        QVERIFY(sidebarItem()->hasActiveFocus());
        QVERIFY(waitUntil([&] { return entry(QStringLiteral("news"))->property("focused").toBool(); }));
        QVERIFY(!entry(QStringLiteral("all"))->property("focused").toBool());
        QVERIFY(!entry(QStringLiteral("all"))->property("selected").toBool());
        // The keys go on from the entry tapped.
        m_app->key(Qt::Key_Down);
        QVERIFY(entry(QStringLiteral("sport"))->property("focused").toBool());
        m_app->key(Qt::Key_Up);

        QVERIFY(m_app->click(QStringLiteral("epgCategory___live_favorites__")));
        QVERIFY(waitUntil([&] { return guide()->selectedCategoryId() == QLatin1String("__live_favorites__"); }));
        QVERIFY(waitUntil([&] { return favorites->property("focused").toBool(); }));
        QVERIFY(!entry(QStringLiteral("news"))->property("focused").toBool());
        QCOMPARE(star->property("name").toString(), QStringLiteral("star"));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        m_app->screenshot(QStringLiteral("epg-guide-sidebar-tapped"));

        QVERIFY(m_app->click(QStringLiteral("epgCategory_all")));
        QVERIFY(waitUntil([&] { return guide()->selectedCategoryId() == QLatin1String("all"); }));
        QVERIFY(entry(QStringLiteral("all"))->property("focused").toBool());
        QCOMPARE(star->property("name").toString(), QStringLiteral("star_border"));
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return isInside(m_app->window()->activeFocusItem(), m_app->find(QStringLiteral("tvSideNavigation"))); }));
        QVERIFY(!entry(QStringLiteral("all"))->property("focused").toBool());
        QVERIFY(entry(QStringLiteral("all"))->property("selected").toBool());
    }

    // A short Select opens the channel in the zapping player over the list's channels.
    void aChannelOpens()
    {
        m_app->resize(1920, 1080);
        select(MainShellController::LivePosition);
        focusChannels();
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv"), 10000));
    }

    // Back from the player (Escape twice): the row that was played has the focus again, Down
    // goes on from it and Select opens the next channel.
    void backFromThePlayer()
    {
        QCOMPARE(m_app->routerPath(), QStringLiteral("/live-tv"));
        const auto leavePlayer = [&] {
            for (int i = 0; i < 3 && m_app->routerPath() != QLatin1String("/home"); ++i) {
                m_app->key(Qt::Key_Escape);
                waitUntil([&] { return m_app->routerPath() == QLatin1String("/home"); }, 1500);
            }
            return m_app->routerPath() == QLatin1String("/home");
        };
        QVERIFY(leavePlayer());
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
        QCOMPARE(list()->focusedIndex(), 0);
        QVERIFY(rowAt(0)->property("focusedRow").toBool());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        m_app->screenshot(QStringLiteral("epg-guide-back-from-the-player"));
        m_app->key(Qt::Key_Down);
        QCOMPARE(list()->focusedIndex(), 1);
        QVERIFY(channelListItem()->hasActiveFocus());
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv"), 10000));
        QVERIFY(leavePlayer());
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
        QCOMPARE(list()->focusedIndex(), 1);
        QVERIFY(rowAt(1)->property("focusedRow").toBool());
        QVERIFY(rowShown(1));
        // A held Select waits for its release, then opens the channel.
        holdKey(Qt::Key_Return, [] { return false; }, 30, 5);
        QVERIFY(m_app->waitForPath(QStringLiteral("/live-tv"), 10000));
        QVERIFY(leavePlayer());
        QVERIFY(waitUntil([&] { return channelListItem()->hasActiveFocus(); }));
    }
};

VELTO_TEST_MAIN(TestTvEpgGuide)
#include "tst_tv_epg_guide.moc"
