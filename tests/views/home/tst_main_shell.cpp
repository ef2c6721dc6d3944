// The main shell on "/home" in the real application against the stand-in backend: the three
// layouts at 1920, 1000 and 700 pixels (screenshots), one tab stack kept through a live resize,
// the television menu's keys at its ends and its pages, the focus handed from a tab's content to
// the menu and back, the phone's Back (Series, then Home, then the question to quit), and one
// reload of the feeds when TMDB matching ends while the polls before it change nothing.
#include "app/AppRouter.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HomeFeeds.h"
#include "features/home/MainShellController.h"
#include "features/sources/SourceProviders.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

constexpr int kPollMs = 60;

}  // namespace

class TestMainShell : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    std::unique_ptr<AppHarness> m_app;
    QString m_profile;
    QString m_source;

    Router& router() { return *m_app->container().read(routerProvider); }
    MainShellController* controller() { return m_app->window()->findChild<MainShellController*>(QStringLiteral("mainShellController")); }
    QQuickItem* focused() { return m_app->window()->activeFocusItem(); }
    // Whether the item of that name, or something inside it, has the focus.
    bool hasFocus(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->hasActiveFocus();
    }
    bool settled()
    {
        return waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    // The shell on "/home" at that width, on its Home tab.
    bool openHome(int width, int height = 900)
    {
        m_app->resize(width, height);
        if (m_app->routerPath() != QLatin1String("/home")) {
            router().go(QStringLiteral("/home"));
            if (!m_app->waitForPath(QStringLiteral("/home")))
                return false;
        }
        if (!m_app->waitForItem(QStringLiteral("mainShell")) || !settled() || !controller())
            return false;
        controller()->selectNavigationIndex(MainShellController::HomePosition);
        return controller()->selectedIndex() == MainShellController::HomePosition;
    }
    // A card placed in a tab that hands Left to the menu, as the tabs' cards do.
    QQuickItem* addCard(const QString& tabName, const QString& cardName, qreal x)
    {
        QQuickItem* tab = m_app->find(tabName);
        if (!tab)
            return nullptr;
        QQmlComponent component(m_app->app().engine());
        component.setData("import QtQuick\nimport Velto\n"
                          "TvFocusable { width: 180; height: 270; property var tab\n"
                          "  onKeyEvent: event => { if (event.pressed && event.key === Qt.Key_Left && tab.moveLeftToMenu) {\n"
                          "    tab.moveLeftToMenu(); event.accepted = true } }\n"
                          "  Rectangle { anchors.fill: parent; color: \"#446\" } }",
                          QUrl());
        auto* card = qobject_cast<QQuickItem*>(component.createWithInitialProperties({{QStringLiteral("tab"), QVariant::fromValue(tab)}}));
        if (!card) {
            qWarning() << component.errors();
            return nullptr;
        }
        card->setObjectName(cardName);
        card->setParent(tab);
        card->setParentItem(tab);
        card->setPosition({x, 160});
        return card;
    }
    int getsOf(const QString& rest)
    {
        return int(m_backend.requests(QStringLiteral("/profiles/%1%2").arg(m_profile, rest)).size());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("shell@example.com"), QStringLiteral("password1"));
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QJsonObject created = m_backend
                                        .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), tokens.access,
                                              QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                        .toObject();
        m_source = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
        QVERIFY(!m_source.isEmpty());
        // Synchronised and matched once, without a period: the gate lets the shell in and the
        // automatic synchronisation leaves the source.
        m_backend.setSourceState(m_source, QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_initial_match_done", true}});

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
    }
    void cleanupTestCase() { m_app.reset(); }

    void theThreeLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("navigation");  // the layout's navigation item
        QTest::addColumn<qreal>("tabsLeft");
        QTest::newRow("television 1920") << 1920 << "tvSideNavigation" << 173.0;
        QTest::newRow("rail 1000") << 1000 << "mainShellRail" << 89.0;
        QTest::newRow("phone 700") << 700 << "glassBottomNav" << 0.0;
    }
    void theThreeLayouts()
    {
        QFETCH(int, width);
        QFETCH(QString, navigation);
        QFETCH(qreal, tabsLeft);
        QVERIFY(openHome(width));
        for (const QString& name : {QStringLiteral("tvSideNavigation"), QStringLiteral("mainShellRail"), QStringLiteral("glassBottomNav")})
            QCOMPARE(m_app->find(name) != nullptr, name == navigation);
        QQuickItem* tabs = m_app->find(QStringLiteral("mainShellTabs"));
        QVERIFY(tabs);
        QCOMPARE(tabs->x(), tabsLeft);
        QCOMPARE(tabs->x() + tabs->width(), qreal(width));
        QCOMPARE(m_app->find(QStringLiteral("mainShellAppBar")) != nullptr, width < 840);
        m_app->screenshot(QStringLiteral("shell-%1-home").arg(width));
        controller()->selectNavigationIndex(MainShellController::SeriesPosition);
        QVERIFY(m_app->find(QStringLiteral("catalogueTab2")));
        // A source without titles: the Series tab's switch over its empty category view.
        QVERIFY(m_app->waitForItem(QStringLiteral("catalogueModes")));
        QVERIFY(m_app->waitForItem(QStringLiteral("catalogueEmpty")));
        if (width < 840) {
            // Away from Home the app bar is a regular one above the tab; the tab still runs under
            // the glass bar.
            QQuickItem* bar = m_app->find(QStringLiteral("mainShellAppBar"));
            QCOMPARE(tabs->y(), bar->height());
            QCOMPARE(tabs->y() + tabs->height(), m_app->window()->contentItem()->height());
            // The glass bar blurs what runs under it.
            QQuickItem* glass = m_app->find(QStringLiteral("glassBottomNav"));
            QVERIFY(glass->property("blurring").toBool());
            QQuickItem* under = addCard(QStringLiteral("catalogueTab2"), QStringLiteral("shellUnderGlass"), 16);
            QVERIFY(under);
            under->setY(tabs->height() - under->height() + 40);
            m_app->screenshot(QStringLiteral("shell-%1-series").arg(width));
            delete under;
            return;
        }
        m_app->screenshot(QStringLiteral("shell-%1-series").arg(width));
    }

    // One stack, moved and not rebuilt: the tab and the tab's own items survive the resizes.
    void aLiveResizeKeepsTheTab()
    {
        QVERIFY(openHome(1920));
        QVERIFY(m_app->click(QStringLiteral("main_shell_nav_2")));
        QCOMPARE(controller()->selectedIndex(), int(MainShellController::SeriesPosition));
        QPointer<QQuickItem> series = m_app->find(QStringLiteral("catalogueTab2"));
        QVERIFY(series);
        QPointer<QQuickItem> shell = m_app->find(QStringLiteral("mainShell"));
        for (const int width : {1000, 700, 1300}) {
            m_app->resize(width, 900);
            QCOMPARE(controller()->selectedIndex(), int(MainShellController::SeriesPosition));
            QCOMPARE(m_app->find(QStringLiteral("catalogueTab2")), series.data());
            QCOMPARE(m_app->find(QStringLiteral("mainShell")), shell.data());
        }
        QVERIFY(m_app->find(QStringLiteral("tvSideNavigation")));
    }

    void theTelevisionMenuKeys()
    {
        QVERIFY(openHome(1920));
        QQuickItem* search = m_app->find(QStringLiteral("main_shell_nav_5"));
        QVERIFY(search);
        search->forceActiveFocus(Qt::TabFocusReason);
        m_app->key(Qt::Key_Down);
        QVERIFY(hasFocus(QStringLiteral("mainShellSettings")));
        m_app->key(Qt::Key_Down);  // the last entry: nothing
        QVERIFY(hasFocus(QStringLiteral("mainShellSettings")));
        m_app->key(Qt::Key_Right);  // nothing either
        QVERIFY(hasFocus(QStringLiteral("mainShellSettings")));
        m_app->key(Qt::Key_Up);
        QVERIFY(hasFocus(QStringLiteral("main_shell_nav_5")));
        for (int i = 4; i >= 0; --i) {
            m_app->key(Qt::Key_Up);
            QVERIFY(hasFocus(QStringLiteral("main_shell_nav_%1").arg(i)));
        }
        m_app->key(Qt::Key_Up);  // the first item: nothing
        QVERIFY(hasFocus(QStringLiteral("main_shell_nav_0")));
        m_app->screenshot(QStringLiteral("shell-1920-menu-focus"));

        // My Lists and Search open their pages over the shell; the tab stays.
        controller()->selectNavigationIndex(MainShellController::MoviesPosition);
        const struct {
            const char* item;
            const char* path;
        } pages[] = {{"main_shell_nav_4", "/lists"}, {"main_shell_nav_5", "/search"}};
        for (const auto& page : pages) {
            m_app->find(QString::fromLatin1(page.item))->forceActiveFocus(Qt::TabFocusReason);
            m_app->key(Qt::Key_Return);
            QVERIFY(m_app->waitForPath(QString::fromLatin1(page.path)));
            QCOMPARE(router().depth(), 2);
            QCOMPARE(controller()->selectedIndex(), int(MainShellController::MoviesPosition));
            QVERIFY(settled());
            router().pop();
            QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
            QVERIFY(settled());
        }
        QVERIFY(m_app->find(QStringLiteral("catalogueTab1")));
    }

    // Left at a card's edge goes to the tab's own item, whatever had the focus in the menu before;
    // Right goes back to that card, or one step to the right once it has gone.
    void theFocusHandOver()
    {
        QVERIFY(openHome(1920));
        controller()->selectNavigationIndex(MainShellController::MoviesPosition);
        QQuickItem* card = addCard(QStringLiteral("catalogueTab1"), QStringLiteral("shellTestCard"), 48);
        QVERIFY(card);
        QQuickItem* other = addCard(QStringLiteral("catalogueTab1"), QStringLiteral("shellTestOther"), 248);
        QVERIFY(other);
        m_app->find(QStringLiteral("main_shell_nav_3"))->forceActiveFocus(Qt::TabFocusReason);
        other->forceActiveFocus(Qt::TabFocusReason);
        m_app->key(Qt::Key_Left);
        QVERIFY(hasFocus(QStringLiteral("main_shell_nav_1")));
        m_app->key(Qt::Key_Right);
        QCOMPARE(focused(), other);
        m_app->screenshot(QStringLiteral("shell-1920-card-focus"));

        // The card leaves its list: Right moves one step to the right of the menu.
        m_app->key(Qt::Key_Left);
        QVERIFY(hasFocus(QStringLiteral("main_shell_nav_1")));
        delete other;
        m_app->key(Qt::Key_Right);
        QCOMPARE(focused(), card);
        // Another tab never left for the menu: Right enters its content.
        delete card;
        controller()->selectNavigationIndex(MainShellController::SeriesPosition);
        QQuickItem* first = addCard(QStringLiteral("catalogueTab2"), QStringLiteral("shellTestSeries"), 48);
        QVERIFY(first);
        m_app->find(QStringLiteral("main_shell_nav_2"))->forceActiveFocus(Qt::TabFocusReason);
        m_app->key(Qt::Key_Right);
        QCOMPARE(focused(), first);
        delete first;
    }

    void backOnThePhone()
    {
        QVERIFY(openHome(700));
        // The phone layout follows the window's new width once the window system has resized it.
        QVERIFY(waitUntil([&] { return !controller()->canPop(); }));
        controller()->selectNavigationIndex(MainShellController::SeriesPosition);
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return controller()->selectedIndex() == MainShellController::HomePosition; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!m_app->find(QStringLiteral("quitDialogTitle")));

        // On Home: the question, Cancel focused; Cancel keeps the application.
        m_app->key(Qt::Key_Escape);
        QVERIFY(m_app->waitForItem(QStringLiteral("quitDialogTitle")));
        QCOMPARE(m_app->textOf(QStringLiteral("quitDialogTitle")), QStringLiteral("Quit Velto Player?"));
        QCOMPARE(m_app->textOf(QStringLiteral("quitDialogMessage")), QStringLiteral("Are you sure you want to quit the application?"));
        QCOMPARE(m_app->textOf(QStringLiteral("quitDialogCancel")), QStringLiteral("Cancel"));
        QCOMPARE(m_app->textOf(QStringLiteral("quitDialogConfirm")), QStringLiteral("Quit"));
        QVERIFY(waitUntil([&] { return hasFocus(QStringLiteral("quitDialogCancel")); }));
        m_app->screenshot(QStringLiteral("shell-700-quit"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quitDialogTitle")); }));
        QVERIFY(m_app->window()->isVisible());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));

        // A tap outside is a no as well.
        m_app->key(Qt::Key_Escape);
        QVERIFY(m_app->waitForItem(QStringLiteral("quitDialogTitle")));
        // The dialog takes the tap once it has opened.
        QVERIFY(waitUntil([&] { return velto::test::shownWhole(m_app->find(QStringLiteral("quitDialogTitle"))); }));
        QTest::mouseClick(m_app->window(), Qt::LeftButton, Qt::NoModifier, QPoint(8, 400));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("quitDialogTitle")); }));
        QVERIFY(m_app->window()->isVisible());
        QCOMPARE(m_app->routerPath(), QStringLiteral("/home"));
        QCOMPARE(router().depth(), 1);
    }

    // While matching runs the shell re-reads the sources and nothing on screen changes; when it
    // ends the feeds and catalogues are read again once.
    void theEndOfMatchingRefreshesTheFeedsOnce()
    {
        QVERIFY(openHome(1920));
        controller()->setPollInterval(kPollMs);
        controller()->selectNavigationIndex(MainShellController::MoviesPosition);
        // What the tabs will show, followed as their rows do.
        std::vector<Subscription> rows;
        for (const ProviderBase* p : {static_cast<const ProviderBase*>(&popularMoviesProvider),
                                      static_cast<const ProviderBase*>(&popularSeriesProvider),
                                      static_cast<const ProviderBase*>(&recommendationsProvider),
                                      static_cast<const ProviderBase*>(&catalogueProvider)})
            rows.push_back(m_app->container().listen(*p, [] {}));
        QVERIFY(waitUntil([&] { return !m_app->container().read(catalogueProvider).isLoading(); }));
        QQuickItem* card = addCard(QStringLiteral("catalogueTab1"), QStringLiteral("shellPollCard"), 48);
        QVERIFY(card);
        card->forceActiveFocus(Qt::TabFocusReason);
        QPointer<QQuickItem> shell = m_app->find(QStringLiteral("mainShell"));

        m_backend.setSourceState(m_source, QJsonObject{{"tmdb_sync_in_progress", true}});
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] { return controller()->polling(); }));
        m_backend.clearRequests();
        QVERIFY(waitUntil([&] { return getsOf(QStringLiteral("/sources")) >= 4; }));
        QCOMPARE(getsOf(QStringLiteral("/popular")), 0);
        QCOMPARE(focused(), card);
        QCOMPARE(m_app->find(QStringLiteral("mainShell")), shell.data());
        QCOMPARE(controller()->selectedIndex(), int(MainShellController::MoviesPosition));

        m_backend.setSourceState(m_source, QJsonObject{{"tmdb_sync_in_progress", false}});
        QVERIFY(waitUntil([&] { return !controller()->polling(); }));
        QVERIFY(waitUntil([&] { return getsOf(QStringLiteral("/popular")) == 2 && getsOf(QStringLiteral("/recommendations")) == 1 &&
                                       getsOf(QStringLiteral("/catalogue")) == 1; }));
        // Later reads of the sources without matching reload nothing more.
        const int reads = getsOf(QStringLiteral("/sources"));
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] { return getsOf(QStringLiteral("/sources")) > reads; }));
        // The re-read list is in, and what it led to has gone out before the marker.
        QVERIFY(waitUntil([&] { return !m_app->container().read(sourcesProvider).isLoading(); }));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(getsOf(QStringLiteral("/popular")), 2);
        QCOMPARE(getsOf(QStringLiteral("/recommendations")), 1);
        QCOMPARE(getsOf(QStringLiteral("/catalogue")), 1);
        QCOMPARE(focused(), card);
        delete card;
    }
};

VELTO_VIEW_TEST_MAIN(TestMainShell)
#include "tst_main_shell.moc"
