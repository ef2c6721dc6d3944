// The main shell's logic: the layout by width, which positions become the selected tab and which
// open pages, the phone's Back, the content item each tab remembers for the side menu and when it
// no longer counts, and, against the stand-in backend, the reload of the feeds and catalogues in
// order once per end of TMDB matching and the poll of the sources while only matching runs, also
// against a server slower than the poll.
#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HomeFeeds.h"
#include "features/home/MainShellController.h"
#include "features/sources/SourceProviders.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// Short, so that several polls fit in a test. The slow-server test derives its delay from it and
// keeps the delay longer than the interval if this changes.
constexpr int kPollMs = 40;

// A started router standing on the home path at depth 1. The four routes share one page name,
// since the tests look at the path and the depth and not at what is shown.
std::shared_ptr<Router> testRouter()
{
    std::vector<RouteDefinition> table;
    for (const char* path : {routes::kHome, routes::kLists, routes::kSearch, routes::kSettings})
        table.push_back({QString::fromLatin1(path), QStringLiteral("Page")});
    auto router = std::make_shared<Router>(std::move(table), QString::fromLatin1(routes::kHome));
    router->start();
    return router;
}

// A controller of a QML engine served by the container.
struct Shell {
    // No QML creates this controller, so the constructor does those steps by hand. The engine is
    // tied to the container and the controller given its context before componentComplete, and the
    // interval is set by then too, so that no poll starts with another one.
    explicit Shell(Container& container)
    {
        container.attachTo(&engine);
        QQmlEngine::setContextForObject(&controller, engine.rootContext());
        controller.setPollInterval(kPollMs);
        controller.componentComplete();
    }
    // Declared before the controller, so it is destroyed after it and the context given to the
    // controller outlives it.
    QQmlEngine engine;
    MainShellController controller;
};

// Each provider the end of matching reloads, overridden to write its name when invalidated.
template <class T>
Override logged(const FutureProvider<T>& provider, QStringList* log)
{
    // The name is written when the provider's built state is disposed of, so a provider that was
    // never built logs nothing. The list behind the pointer must outlive the container. The value
    // is an empty T, made without asking the backend.
    return Override::with(provider, [&provider, log](Ref ref) -> QCoro::Task<T> {
        ref.onDispose([&provider, log] { log->append(provider.name()); });
        co_return T();
    });
}

}  // namespace

class TestMainShellController : public QObject {
    Q_OBJECT

    velto::test::StandinBackend m_backend;
    QTemporaryDir m_dir;
    QString m_access;
    QString m_profile;
    QString m_source;
    // Numbers the preferences file, the e-mail and the cache folder, so that no run meets the data
    // of an earlier one.
    int m_accounts = 0;
    std::shared_ptr<TokenStorage> m_storage;

    // The container's response cache, in the account's folder, as the application opens it.
    void openCache(Container& container) { velto::test::openCache(container, m_dir.filePath(QStringLiteral("cache%1").arg(m_accounts))); }

    // Changes the state on the server only. A client learns of it with its next read of the
    // sources, from a poll or after an invalidation.
    void setFlags(const QJsonObject& flags) { m_backend.setSourceState(m_source, flags); }
    // Counts the requests for this path since the last clearRequests, whether or not their answers
    // have reached the client.
    int sourceReads()
    {
        return int(m_backend.requests(QStringLiteral("/profiles/%1/sources").arg(m_profile)).size());
    }

private slots:
    // Started once for all tests; if this fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(m_backend.start()); }

    void init()
    {
        m_storage = memoryStorage(m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_accounts)));
        const auto tokens = m_backend.registerUser(QStringLiteral("shell%1@example.com").arg(m_accounts), QStringLiteral("password1"));
        // Saved before a container exists, so its client finds a signed-in account from the first
        // request.
        await(m_storage->saveTokens(tokens.access, tokens.refresh));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QJsonObject created = m_backend
                                        .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_access,
                                              QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                        .toObject();
        m_source = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
        // The flags are set by this id, so an empty one would make the later tests fail for a
        // misleading reason.
        QVERIFY(!m_source.isEmpty());
        // Without a synchronisation date the source, made a moment ago, would count as recent and
        // unsynchronised.
        setFlags(QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}});
        // Comes last, so that sourceReads() starts from zero and the setup's own requests are not
        // counted.
        m_backend.clearRequests();
    }
    // Also runs after a failed test. The player flag belongs to one tracker for the whole process,
    // and a delay left in the backend would slow the next test.
    void cleanup()
    {
        m_backend.clearFaults();
        AppLifecycleTracker::instance().setPlayerActive(false);
        m_storage.reset();
    }

    void theLayoutFollowsTheWidth_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("layout");
        QTest::addColumn<bool>("canPop");
        // The rows stand on both sides of each limit: 1200 is the smallest television width and
        // 840 the smallest rail width, while 1199 and 839 fall to the next layout down.
        QTest::newRow("1920") << 1920.0 << int(MainShellController::Television) << true;
        QTest::newRow("1200") << 1200.0 << int(MainShellController::Television) << true;
        QTest::newRow("1199") << 1199.0 << int(MainShellController::Rail) << true;
        QTest::newRow("840") << 840.0 << int(MainShellController::Rail) << true;
        QTest::newRow("839") << 839.0 << int(MainShellController::Phone) << false;
        QTest::newRow("700") << 700.0 << int(MainShellController::Phone) << false;
    }
    void theLayoutFollowsTheWidth()
    {
        QFETCH(qreal, width);
        QFETCH(int, layout);
        QFETCH(bool, canPop);
        MainShellController controller;
        controller.setWindowWidth(width);
        QCOMPARE(int(controller.layout()), layout);
        QCOMPARE(controller.canPop(), canPop);
    }

    // The same position can mean different things: 4 opens the lists page on the television layout
    // but is a tab on the rail.
    void choosingAPosition_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("path");  // the router's after the choice
        QTest::newRow("television: a tab") << 1920.0 << 2 << 2 << "/home";
        QTest::newRow("television: My Lists opens its page") << 1920.0 << 4 << 1 << "/lists";
        QTest::newRow("television: Search opens its page") << 1920.0 << 5 << 1 << "/search";
        QTest::newRow("rail: a tab") << 1000.0 << 3 << 3 << "/home";
        QTest::newRow("rail: every position is a tab") << 1000.0 << 4 << 4 << "/home";
        QTest::newRow("phone: a tab") << 700.0 << 0 << 0 << "/home";
        // Refused positions leave both the tab and the path as they were; 1 is the tab the test
        // starts from.
        QTest::newRow("no such position") << 1920.0 << 6 << 1 << "/home";
        QTest::newRow("no such position below") << 700.0 << -1 << 1 << "/home";
    }
    void choosingAPosition()
    {
        QFETCH(qreal, width);
        QFETCH(int, position);
        QFETCH(int, selected);
        QFETCH(QString, path);
        auto router = testRouter();
        // The test hands in its own router and keeps a pointer to it, to see where the controller
        // navigates.
        Container container({Override::value(routerProvider, router), Override::value(tokenStorageProvider, m_storage)});
        Shell shell(container);
        // Set before any choice, because the layout decides what a position does.
        shell.controller.setWindowWidth(width);
        // Starting on Movies, tab 1, makes a tab that stays put distinguishable from one that
        // falls back to Home.
        shell.controller.selectNavigationIndex(MainShellController::MoviesPosition);
        shell.controller.selectNavigationIndex(position);
        QCOMPARE(shell.controller.selectedIndex(), selected);
        QCOMPARE(router->path(), path);
        // A page is pushed on top of home, giving depth 2, so that leaving it returns to the
        // shell; changing tabs pushes nothing.
        QCOMPARE(router->depth(), path == QLatin1String("/home") ? 1 : 2);
    }

    void theSettingsAndSearchButtonsOpenTheirPages()
    {
        auto router = testRouter();
        Container container({Override::value(routerProvider, router), Override::value(tokenStorageProvider, m_storage)});
        Shell shell(container);
        shell.controller.setWindowWidth(700);
        shell.controller.openSearch();
        QCOMPARE(router->path(), QStringLiteral("/search"));
        // Back to home first, so that the settings page is opened from the shell and not from the
        // search page.
        router->pop();
        shell.controller.openSettings();
        QCOMPARE(router->path(), QStringLiteral("/settings"));
        QCOMPARE(shell.controller.selectedIndex(), 0);
    }

    // The selected tab survives every change of layout.
    void theTabSurvivesTheLayouts()
    {
        MainShellController controller;
        controller.setWindowWidth(1920);
        controller.selectNavigationIndex(MainShellController::SeriesPosition);
        // From television through rail and phone and back to television.
        for (const qreal width : {1000.0, 700.0, 1300.0}) {
            controller.setWindowWidth(width);
            QCOMPARE(controller.selectedIndex(), int(MainShellController::SeriesPosition));
        }
    }

    // The result of back() is true only where the shell should ask to quit. It is false both when
    // the tab changed to Home and when the press is left to the application; the tab afterwards
    // tells these apart: 2 becomes 0 on the phone and stays 2 on the rail.
    void backOnThePhone_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("asks");  // whether the shell asks to quit
        QTest::addColumn<int>("after");  // the selected tab afterwards
        QTest::newRow("phone, Series: Home") << 700.0 << 2 << false << 0;
        QTest::newRow("phone, Live: Home") << 700.0 << 3 << false << 0;
        QTest::newRow("phone, Home: ask") << 700.0 << 0 << true << 0;
        QTest::newRow("rail: left to the application") << 1000.0 << 2 << false << 2;
        QTest::newRow("television: left to the application") << 1920.0 << 0 << false << 0;
    }
    void backOnThePhone()
    {
        QFETCH(qreal, width);
        QFETCH(int, tab);
        QFETCH(bool, asks);
        QFETCH(int, after);
        MainShellController controller;
        controller.setWindowWidth(width);
        controller.selectNavigationIndex(tab);
        // Must run before the tab is compared, since the call itself may change it.
        QCOMPARE(controller.back(), asks);
        QCOMPARE(controller.selectedIndex(), after);
    }

    // The item is changed after it was remembered, so the controller has to judge it when asked
    // for it and not when it was stored.
    void theRememberedContentItem_data()
    {
        QTest::addColumn<QString>("change");  // what happens to the item after it was left
        QTest::addColumn<bool>("restored");
        QTest::newRow("unchanged") << "none" << true;
        QTest::newRow("deleted") << "deleted" << false;
        QTest::newRow("out of the window") << "detached" << false;
        QTest::newRow("hidden") << "hidden" << false;
        QTest::newRow("disabled") << "disabled" << false;
        QTest::newRow("no longer takes the focus") << "unfocusable" << false;
    }
    void theRememberedContentItem()
    {
        QFETCH(QString, change);
        QFETCH(bool, restored);
        QQuickWindow window;
        // The window's content item is its parent, which places it in the window and has the
        // window delete it at the end.
        auto* card = new QQuickItem(window.contentItem());
        card->setSize({180, 270});
        // Makes the card one that takes the focus; the "unfocusable" row withdraws just this.
        card->setActiveFocusOnTab(true);
        MainShellController controller;
        controller.setWindowWidth(1920);
        controller.selectNavigationIndex(MainShellController::MoviesPosition);
        controller.rememberContentFocus(card);
        if (change == QLatin1String("deleted"))
            delete card;
        else if (change == QLatin1String("detached"))
            card->setParentItem(nullptr);
        else if (change == QLatin1String("hidden"))
            card->setVisible(false);
        else if (change == QLatin1String("disabled"))
            card->setEnabled(false);
        else if (change == QLatin1String("unfocusable"))
            card->setActiveFocusOnTab(false);
        // Compared with null only, as the "deleted" row leaves card dangling. The pointer itself
        // is compared just for the row where the item still exists.
        QCOMPARE(controller.contentFocusToRestore() != nullptr, restored);
        if (restored)
            QCOMPARE(controller.contentFocusToRestore(), card);
        if (change == QLatin1String("detached"))
            delete card;
    }

    // One item per tab, the latest left replacing the earlier one.
    void eachTabRemembersItsOwnItem()
    {
        QQuickWindow window;
        auto card = [&] {
            auto* item = new QQuickItem(window.contentItem());
            item->setSize({180, 270});
            item->setActiveFocusOnTab(true);
            return item;
        };
        QQuickItem* movies = card();
        QQuickItem* later = card();
        // The first two cards are left on the Movies tab one after the other, this one on the
        // Series tab.
        QQuickItem* series = card();
        MainShellController controller;
        controller.setWindowWidth(1920);
        QCOMPARE(controller.contentFocusToRestore(), nullptr);  // never left: nothing
        controller.selectNavigationIndex(MainShellController::MoviesPosition);
        controller.rememberContentFocus(movies);
        controller.rememberContentFocus(nullptr);  // no focus: the earlier item stays
        QCOMPARE(controller.contentFocusToRestore(), movies);
        controller.rememberContentFocus(later);
        QCOMPARE(controller.contentFocusToRestore(), later);
        controller.selectNavigationIndex(MainShellController::SeriesPosition);
        // Nothing was left on Series yet, and the item of Movies is not offered in its place.
        QCOMPARE(controller.contentFocusToRestore(), nullptr);
        controller.rememberContentFocus(series);
        QCOMPARE(controller.contentFocusToRestore(), series);
        controller.selectNavigationIndex(MainShellController::MoviesPosition);
        // Movies still has the item left last, untouched by what Series remembered in between.
        QCOMPARE(controller.contentFocusToRestore(), later);
    }

    // The feeds and catalogues reload in their order once when matching ends, never while it
    // runs, never again on later reads without matching, and not when the shell opened without it.
    void theEndOfMatchingReloadsTheContentOnce()
    {
        // Declared before the container, because the overrides keep a pointer or reference to it
        // and may write while the container is torn down.
        QStringList log;
        // The genres are a family with one provider per key, which logged() does not cover. The
        // channel type is added to the name to tell the film and series instances apart.
        Container container({Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())), Override::value(tokenStorageProvider, m_storage),
                             Override::withFamily(genresProvider,
                                                  [&log](Ref ref, GenresKey key) -> QCoro::Task<QStringList> {
                                                      ref.onDispose([&log, key] { log.append(QStringLiteral("genresProvider:") + key.channelType); });
                                                      co_return QStringList();
                                                  }),
                             logged(popularMoviesProvider, &log), logged(popularSeriesProvider, &log),
                             logged(recentlyAddedMoviesProvider, &log), logged(recentlyAddedSeriesProvider, &log),
                             logged(recommendationsProvider, &log), logged(catalogueProvider, &log),
                             logged(moviesCatalogueProvider, &log), logged(seriesCatalogueProvider, &log)});
        openCache(container);
        // Everything built and followed, as the tabs would.
        std::vector<Subscription> followed;
        // Only a built provider can report its disposal, so each one is listened to first. The
        // casts give the differently typed providers a common base. With two genre keys this makes
        // ten.
        for (const ProviderBase* p : {static_cast<const ProviderBase*>(&genresProvider(GenresKey{"movie", "en"})),
                                      static_cast<const ProviderBase*>(&genresProvider(GenresKey{"series", "en"})),
                                      static_cast<const ProviderBase*>(&popularMoviesProvider),
                                      static_cast<const ProviderBase*>(&popularSeriesProvider),
                                      static_cast<const ProviderBase*>(&recentlyAddedMoviesProvider),
                                      static_cast<const ProviderBase*>(&recentlyAddedSeriesProvider),
                                      static_cast<const ProviderBase*>(&recommendationsProvider),
                                      static_cast<const ProviderBase*>(&catalogueProvider),
                                      static_cast<const ProviderBase*>(&moviesCatalogueProvider),
                                      static_cast<const ProviderBase*>(&seriesCatalogueProvider)})
            followed.push_back(container.listen(*p, [] {}));

        Shell shell(container);
        // Both conditions are needed: the backend can have counted the request while the client
        // still waits for the answer.
        QVERIFY(waitUntil([&] { return sourceReads() == 1 && !container.read(sourcesProvider).isLoading(); }));
        // The sources are read again and again without matching: nothing.
        container.invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] { return sourceReads() == 2 && !container.read(sourcesProvider).isLoading(); }));
        QVERIFY(log.isEmpty());

        // No poll runs yet, so the shell would not notice the new flag by itself; the invalidation
        // brings the read that starts the polling.
        setFlags(QJsonObject{{"tmdb_sync_in_progress", true}});
        container.invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] { return shell.controller.polling(); }));
        // Two reads came before and one from the invalidation, so reaching five takes at least two
        // made by the poll.
        QVERIFY(waitUntil([&] { return sourceReads() >= 5; }));  // the poll runs
        QVERIFY(log.isEmpty());

        // No invalidation this time: the poll has to find the end of matching by itself.
        setFlags(QJsonObject{{"tmdb_sync_in_progress", false}});
        QVERIFY(waitUntil([&] { return !log.isEmpty(); }));
        // Genres come first, then the feeds, then the catalogues. The wait above ends at the first
        // entry, so this also expects the whole series to be written in one go.
        QCOMPARE(log, (QStringList{"genresProvider:movie", "genresProvider:series", "popularMoviesProvider", "popularSeriesProvider",
                                   "recentlyAddedMoviesProvider", "recentlyAddedSeriesProvider", "recommendationsProvider",
                                   "catalogueProvider", "moviesCatalogueProvider", "seriesCatalogueProvider"}));
        QVERIFY(!shell.controller.polling());
        // Taken once the polling has stopped, so that each invalidation below accounts for exactly
        // one more read.
        const int reads = sourceReads();
        for (int i = 1; i <= 2; ++i) {
            container.invalidate(sourcesProvider);
            QVERIFY(waitUntil([&] { return sourceReads() == reads + i && !container.read(sourcesProvider).isLoading(); }));
        }
        // Still the ten entries of the one reload; the two later reads added none.
        QCOMPARE(log.size(), 10);
    }

    // Reads slower than the interval still land: a tick never discards the read on its way.
    void aSlowServerStillAnswersThePoll()
    {
        setFlags(QJsonObject{{"tmdb_sync_in_progress", true}});
        // Each read takes 160 ms against a poll of 40 ms, so several ticks fall within one read.
        // If a tick started the read anew, no answer would arrive and polling() would not change.
        m_backend.addFault({{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/sources").arg(m_profile)}, {"delay_ms", 4 * kPollMs}});
        Container container({Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())), Override::value(tokenStorageProvider, m_storage)});
        openCache(container);
        Shell shell(container);
        QVERIFY(waitUntil([&] { return shell.controller.polling(); }));
        QVERIFY(waitUntil([&] { return sourceReads() >= 3; }));
        setFlags(QJsonObject{{"tmdb_sync_in_progress", false}});
        // The end of matching reaches the shell through a delayed read as well.
        QVERIFY(waitUntil([&] { return !shell.controller.polling(); }));
        m_backend.clearFaults();
    }

    // While only matching runs and no player shows, the shell reads the sources every interval;
    // an import (which the global banner polls for), a player or an inactive source stops it.
    void thePoll_data()
    {
        QTest::addColumn<QJsonObject>("flags");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("polls");
        QTest::newRow("matching") << QJsonObject{{"tmdb_sync_in_progress", true}} << false << true;
        // A first match already done makes no difference here; matching that still runs is enough
        // to poll.
        QTest::newRow("matching after the first match") << QJsonObject{{"tmdb_sync_in_progress", true}, {"tmdb_initial_match_done", true}}
                                                        << false << true;
        QTest::newRow("matching under a player") << QJsonObject{{"tmdb_sync_in_progress", true}} << true << false;
        QTest::newRow("matching while the content imports")
            << QJsonObject{{"tmdb_sync_in_progress", true}, {"content_sync_in_progress", true}} << false << false;
        QTest::newRow("matching while the live channels import")
            << QJsonObject{{"tmdb_sync_in_progress", true}, {"live_sync_in_progress", true}} << false << false;
        QTest::newRow("matching on an inactive source") << QJsonObject{{"tmdb_sync_in_progress", true}, {"is_active", false}} << false << false;
        QTest::newRow("nothing runs") << QJsonObject{} << false << false;
    }
    void thePoll()
    {
        QFETCH(QJsonObject, flags);
        QFETCH(bool, player);
        QFETCH(bool, polls);
        // Whether a source is active is changed by an edit of the source and not through the state
        // flags, so it goes out as a request and is taken from the flags before they are set.
        if (flags.contains(QLatin1String("is_active"))) {
            m_backend.call("PUT", QStringLiteral("/profiles/%1/sources/%2").arg(m_profile, m_source), m_access,
                           QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}, {"is_active", false},
                                       {"xtream_host", ""}, {"xtream_username", ""}, {"xtream_password", ""}});
            flags.remove(QLatin1String("is_active"));
        }
        setFlags(flags);
        // Set before the shell opens, so that its first decision already takes the player into
        // account.
        AppLifecycleTracker::instance().setPlayerActive(player);
        m_backend.clearRequests();
        Container container({Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())), Override::value(tokenStorageProvider, m_storage)});
        openCache(container);
        Shell shell(container);
        // The sources must have arrived before polling() is asked, since their flags decide it.
        QVERIFY(waitUntil([&] { return sourceReads() == 1 && !container.read(sourcesProvider).isLoading(); }));
        QCOMPARE(shell.controller.polling(), polls);
        if (polls) {
            // The first read comes from opening the shell, so three mean two polls. On failure the
            // message gives the count reached.
            QVERIFY2(waitUntil([&] { return sourceReads() >= 3; }, 10000), qPrintable(QString::number(sourceReads())));
        } else {
            // Long enough for a poll to have read twice, and its reads in before a marker's.
            QVERIFY(velto::test::waitForTicks(kPollMs, 3));
            QVERIFY(velto::test::sendMarker(m_backend, container));
            // The one read is that of the opening shell.
            QCOMPARE(sourceReads(), 1);
        }
        // The rows that do not poll end here; the rest go on to a player that comes and goes while
        // the shell is open.
        if (!polls || player)
            return;
        // A player shows: the poll stops, and starts again once it has gone.
        AppLifecycleTracker::instance().setPlayerActive(true);
        QVERIFY(waitUntil([&] { return !shell.controller.polling(); }));
        AppLifecycleTracker::instance().setPlayerActive(false);
        QVERIFY(waitUntil([&] { return shell.controller.polling(); }));
    }
};

VELTO_TEST_MAIN(TestMainShellController)
#include "tst_main_shell_controller.moc"
