// The global synchronisation banner in the real application against the stand-in backend: it
// shows on "/home" (and other ordinary pages) while a source of the profile is being imported,
// never on "/profiles" nor under a player, places itself by the window's width and the offline
// banner, re-reads the sources while an import runs (also from a backend slower than its poll)
// and reloads the catalogue once it is over.
// Screenshots of the banner with one and two pills, at television and phone widths.
#include "app/AppRouter.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/sync/GlobalSyncBannerController.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

constexpr int kPollMs = 150;

}  // namespace

class TestGlobalSyncBanner : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;
    QString m_source;

    Router& router() { return *m_app->container().read(routerProvider); }
    GlobalSyncBannerController* host() { return m_app->window()->findChild<GlobalSyncBannerController*>(QStringLiteral("globalSyncBannerController")); }
    QQuickItem* banner() { return m_app->find(QStringLiteral("globalSyncBanner")); }
    bool pillShown(const QString& name)
    {
        return m_app->find(name) != nullptr && banner() != nullptr;
    }
    void setFlags(bool content, bool live)
    {
        m_backend.setSourceState(m_source, QJsonObject{{"content_sync_in_progress", content}, {"live_sync_in_progress", live}});
    }
    int sourceReads()
    {
        int n = 0;
        for (const auto& r : m_backend.requests())
            n += r.method == QLatin1String("GET") && r.path == QStringLiteral("/profiles/%1/sources").arg(m_profile);
        return n;
    }
    bool go(const QString& path)
    {
        router().go(path);
        return m_app->waitForPath(path) &&
               waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("banner@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QJsonObject created = m_backend
                                        .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_access,
                                              QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                        .toObject();
        m_source = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
        QVERIFY(!m_source.isEmpty());
        // Synchronised already and without a period: the automatic synchronisation leaves it. Its
        // films are being imported before the application starts: its start-up reads the sources
        // on its own (it opens the stored profile), and a change made after it may miss that read.
        m_backend.setSourceState(m_source, QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}});
        setFlags(true, false);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        QVERIFY(host());
        host()->setPollInterval(kPollMs);
    }
    void cleanupTestCase() { m_app.reset(); }

    void hiddenOnProfilesShownOnHome()
    {
        setFlags(true, false);
        QVERIFY(go(QStringLiteral("/profiles")));
        // Ticks of a timer of the poll's interval: a poll running since before has had its turns.
        QVERIFY(velto::test::waitForTicks(kPollMs, 3));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(!host()->shown());
        QVERIFY(!host()->polling());
        QVERIFY(!banner());

        QVERIFY(go(QStringLiteral("/home")));
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        QVERIFY(banner());
        QVERIFY(pillShown(QStringLiteral("syncContentPill")));
        QVERIFY(!pillShown(QStringLiteral("syncLivePill")));
        QVERIFY(host()->polling());
        // At 1280 wide on "/home": beside the navigation menu, near the top.
        QCOMPARE(host()->bannerLeft(), 104.0);
        QCOMPARE(host()->bannerTop(), 14.0);
        m_app->screenshot(QStringLiteral("banner-home-content"));
    }

    void rereadsTheSourcesWhileSyncing()
    {
        QVERIFY(go(QStringLiteral("/home")));
        setFlags(true, false);
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        m_backend.clearRequests();
        // The live import begins: the next read brings the second pill, movies first.
        setFlags(true, true);
        QVERIFY(waitUntil([&] { return pillShown(QStringLiteral("syncLivePill")); }));
        QVERIFY(pillShown(QStringLiteral("syncContentPill")));
        auto* content = m_app->find(QStringLiteral("syncContentPill"));
        auto* live = m_app->find(QStringLiteral("syncLivePill"));
        QVERIFY(content->x() < live->x() || content->y() < live->y());
        // A read runs to its end before the next: on a busy machine polls come later, not fewer.
        QVERIFY2(waitUntil([&] { return sourceReads() >= 3; }), qPrintable(QString::number(sourceReads())));
        m_app->screenshot(QStringLiteral("banner-home-both"));
    }

    void followsABackendSlowerThanItsPoll()
    {
        QVERIFY(go(QStringLiteral("/home")));
        setFlags(true, false);
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        // Each read takes three polls: the reads run to their end instead of being replaced.
        m_backend.addFault({{"method", "GET"}, {"path", QStringLiteral("/profiles/%1/sources").arg(m_profile)}, {"delay_ms", 3 * kPollMs}});
        setFlags(true, true);
        QVERIFY(waitUntil([&] { return pillShown(QStringLiteral("syncLivePill")); }));
        m_backend.clearFaults();
    }

    void placesItselfByWidthAndPage()
    {
        QVERIFY(go(QStringLiteral("/home")));
        setFlags(true, true);
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        m_app->resize(839, 800);
        QVERIFY(waitUntil([&] { return host()->bannerLeft() == 12.0; }));
        QCOMPARE(host()->bannerTop(), 64.0);
        m_app->screenshot(QStringLiteral("banner-home-839"));
        m_app->resize(840, 800);
        QVERIFY(waitUntil([&] { return host()->bannerLeft() == 104.0; }));
        QCOMPARE(host()->bannerTop(), 14.0);
        // With the offline banner above the pages: 56 lower.
        host()->setOfflineBannerShown(true);
        QCOMPARE(host()->bannerTop(), 70.0);
        host()->setOfflineBannerShown(false);
        // Another ordinary page: the general place.
        QVERIFY(go(QStringLiteral("/lists")));
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        QCOMPARE(host()->bannerLeft(), 12.0);
        QCOMPARE(host()->bannerTop(), 64.0);
        m_app->resize(400, 800);
        QVERIFY(go(QStringLiteral("/home")));
        QVERIFY(waitUntil([&] { return host()->shown() && banner() && banner()->width() <= 400 - 24; }));
        m_app->screenshot(QStringLiteral("banner-home-phone"));
        m_app->resize(1280, 800);
    }

    void hidesUnderAPlayerAndReloadsWhenDone()
    {
        QVERIFY(go(QStringLiteral("/home")));
        setFlags(true, false);
        QVERIFY(waitUntil([&] { return host()->shown(); }));
        QSignalSpy completed(host(), &GlobalSyncBannerController::syncCompleted);
        // A player shows: no banner, no polling; the import ends meanwhile.
        AppLifecycleTracker::instance().setPlayerActive(true);
        QVERIFY(waitUntil([&] { return !host()->shown() && !host()->polling(); }));
        setFlags(false, false);
        // Past the ticks of the poll's interval, a marker, and what the answers queued: no look ended it.
        QVERIFY(velto::test::waitForTicks(kPollMs, 3));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(completed.count(), 0);
        // Back on the page: the next look sees the end, reloads once and stops polling.
        auto catalogue = m_app->container().listen(catalogueProvider, [] {});
        QVERIFY(waitUntil([&] { return !m_app->container().read(catalogueProvider).isLoading(); }));
        m_backend.clearRequests();
        AppLifecycleTracker::instance().setPlayerActive(false);
        QVERIFY(waitUntil([&] { return completed.count() == 1; }));
        QVERIFY(!host()->shown());
        QVERIFY(!host()->polling());
        QVERIFY(waitUntil([&] {
            for (const auto& r : m_backend.requests())
                if (r.path.endsWith(QLatin1String("/catalogue")))
                    return true;
            return false;
        }));
        QVERIFY(velto::test::waitForTicks(kPollMs, 3));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(completed.count(), 1);
    }

    void inactiveSourcesShowNothing()
    {
        QVERIFY(go(QStringLiteral("/home")));
        m_backend.call("PUT", QStringLiteral("/profiles/%1/sources/%2").arg(m_profile, m_source), m_access,
                       QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}, {"is_active", false},
                                   {"xtream_host", ""}, {"xtream_username", ""}, {"xtream_password", ""}});
        setFlags(true, true);
        m_app->container().invalidate(*ProviderBase::find(QStringLiteral("sourcesProvider")));
        // The sources are read again, and polls would have had their turns since.
        QVERIFY(velto::test::settleRequests(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForTicks(kPollMs, 4));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!host()->shown());
        QVERIFY(!banner());
    }
};

VELTO_VIEW_TEST_MAIN(TestGlobalSyncBanner)
#include "tst_global_sync_banner.moc"
