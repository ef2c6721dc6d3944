// The home page's readiness gate in the real application against the stand-in backend, with
// shortened periods: the loading page of a first read, a failure and its automatic reloads (five, then none until Retry), the
// hand-over to onboarding without a source, the waiting page (its button only once content is
// ready, after the patience; a backend slower than its poll), a new source's first minute, and the shell kept through reloads
// that fail or change nothing; the empty Home tab's waiting card and its turning messages.
// Screenshots of the failure and waiting pages and of the Home tab's card.
#include "app/AppRouter.h"
#include "base/Clock.h"
#include "features/home/HomeGate.h"
#include "features/profiles/ProfileProviders.h"
#include "features/sources/SourceProviders.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

using namespace std::chrono_literals;

HomeTimings shortTimings()
{
    HomeTimings t;
    t.retryBase = 40ms;
    t.retryCap = 250ms;
    t.waitingPoll = 60ms;
    t.waitingPatience = 500ms;
    t.messageRotation = 150ms;
    return t;
}

}  // namespace

class TestHomeScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;
    QString m_source;

    Router& router() { return *m_app->container().read(routerProvider); }
    HomeGate* gate() { return m_app->window()->findChild<HomeGate*>(QStringLiteral("homeGate")); }
    HomeGate::Page page() { return gate() ? gate()->page() : HomeGate::Page::Loading; }
    // The sources read again (after an invalidation) have come, and what the page does with them
    // has run.
    bool reloaded()
    {
        return waitUntil([&] { return !m_app->container().read(sourcesProvider).isLoading(); }, 10000) && velto::test::waitForQueuedWork();
    }
    QString sourcesPath() const { return QStringLiteral("/profiles/%1/sources").arg(m_profile); }
    int sourceReads()
    {
        int n = 0;
        for (const auto& r : m_backend.requests())
            n += r.method == QLatin1String("GET") && r.path == sourcesPath();
        return n;
    }
    bool openHome()
    {
        router().go(QStringLiteral("/profiles"));
        if (!m_app->waitForPath(QStringLiteral("/profiles")))
            return false;
        // The profile page reads the profiles again; once the profile in use is settled, it does
        // not make the home page read the sources again behind the test's back.
        if (!waitUntil([&] { return !m_app->container().read(profilesProvider).isLoading() &&
                                    !m_app->container().read(currentProfileProvider).isLoading(); }))
            return false;
        m_app->container().invalidate(sourcesProvider);
        router().go(QStringLiteral("/home"));
        return m_app->waitForPath(QStringLiteral("/home")) && waitUntil([&] { return gate() != nullptr; });
    }
    void addSource()
    {
        const QJsonObject created = m_backend
                                        .call("POST", sourcesPath(), m_access,
                                              QJsonObject{{"name", "Playlist"}, {"url", "http://127.0.0.1:9/list.m3u"}})
                                        .toObject();
        m_source = created.value(QLatin1String("source")).toObject().value(QLatin1String("id")).toString();
        QVERIFY(!m_source.isEmpty());
    }
    void setSource(const QJsonObject& state) { m_backend.setSourceState(m_source, state); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("home@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.overrides.push_back(Override::value(homeTimingsProvider, shortTimings()));
        options.startLocation = QStringLiteral("/profiles");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
    }
    void cleanup()
    {
        m_backend.clearFaults();
        clock::setForTesting({});
    }
    void cleanupTestCase() { m_app.reset(); }

    // Runs first: the profile has no source yet.
    void withoutASourceOnboardingTakesOver()
    {
        // The first read is slow: the loading page shows meanwhile. A start of its own, since the
        // one of the harness may have read the sources already on its way to onboarding.
        m_backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"delay_ms", 400}});
        QVERIFY(m_app->restart());
        QVERIFY(openHome());
        QVERIFY(m_app->waitForItem(QStringLiteral("homeLoading")));
        QCOMPARE(page(), HomeGate::Page::Loading);
        QCOMPARE(m_app->textOf(QStringLiteral("loadingTitle")), QStringLiteral("Preparing your content..."));
        QVERIFY(m_app->waitForPath(QStringLiteral("/onboarding")));
        // Replaced, not pushed: Back does not return to the gate.
        QVERIFY(!router().canPop());
    }

    void aFailureReloadsFiveTimesThenWaitsForRetry()
    {
        // The application holds the profile's empty list from before the source: a reload after
        // the failure still carries it, and must not take the user to onboarding.
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] {
            const auto sources = m_app->container().read(sourcesProvider);
            return sources.hasValue() && !sources.isLoading() && sources.value().isEmpty();
        }));
        addSource();
        // Not a status the response cache stands in for.
        m_backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"status", 400}});
        m_backend.clearRequests();
        QVERIFY(openHome());
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Failure; }));
        m_backend.clearRequests();
        QVERIFY(m_app->waitForItem(QStringLiteral("homeFailure")));
        QCOMPARE(m_app->textOf(QStringLiteral("errorMessage")), QStringLiteral("Failed to load sources"));
        // 40, 80, 160, 250, 250 ms: five reloads, then none.
        QVERIFY(waitUntil([&] { return sourceReads() == 5; }, 5000));
        // Twice the longest pause since, and what the client began is in.
        QVERIFY(velto::test::waitForTicks(int(shortTimings().retryCap.count()), 2));
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        QCOMPARE(sourceReads(), 5);
        QCOMPARE(page(), HomeGate::Page::Failure);  // no loading page between the reloads
        m_app->screenshot(QStringLiteral("home-failure"));

        // Retry starts over at the first delay.
        QVERIFY(m_app->click(QStringLiteral("errorRetry")));
        QVERIFY(waitUntil([&] { return sourceReads() == 7; }, 2000));
        m_backend.clearFaults();
        setSource({{"last_synced_at", "2024-01-01T00:00:00Z"}});
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Shell; }, 3000));
    }

    void theWaitingPageOffersToGoOnOnlyOnceContentIsReady()
    {
        // The first synchronisation runs: nothing is ready, however long it takes.
        setSource({{"content_sync_in_progress", true}, {"last_synced_at", QJsonValue::Null}, {"tmdb_initial_match_done", false}});
        QVERIFY(openHome());
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Waiting; }));
        QVERIFY(m_app->waitForItem(QStringLiteral("homeWaiting")));
        QSignalSpy decisions(gate(), &HomeGate::decisionChanged);
        // Past the page's patience, the polls going on meanwhile.
        QVERIFY(velto::test::waitForTicks(int(shortTimings().waitingPatience.count()), 2));
        QVERIFY(waitUntil([&] { return sourceReads() >= 5; }));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_app->find(QStringLiteral("continueWithoutWaiting")));
        QCOMPARE(m_app->textOf(QStringLiteral("loadingSubtitle")),
                 QStringLiteral("Fetching movie and series information. This will only take a moment."));
        // The polls re-read the sources without touching the page.
        QVERIFY(sourceReads() >= 5);
        QCOMPARE(decisions.count(), 0);

        // Content synchronised once, TMDB matching still before its first match; the backend now
        // answers slower than the page polls, and every answer still reaches the page.
        m_backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"delay_ms", 200}});
        setSource({{"content_sync_in_progress", false}, {"last_synced_at", "2024-01-01T00:00:00Z"}, {"tmdb_sync_in_progress", true}});
        QVERIFY(waitUntil([&] { return gate()->contentReady(); }));
        QCOMPARE(page(), HomeGate::Page::Waiting);
        QVERIFY(m_app->waitForItem(QStringLiteral("continueWithoutWaiting")));
        QCOMPARE(m_app->textOf(QStringLiteral("loadingSubtitle")),
                 QStringLiteral("This is taking longer than expected. You can continue to the app."));
        m_app->screenshot(QStringLiteral("home-waiting-continue"));
        QVERIFY(m_app->click(QStringLiteral("continueWithoutWaiting")));
        QCOMPARE(page(), HomeGate::Page::Shell);
        // The choice holds for the page's life, whatever the flags say next.
        setSource({{"content_sync_in_progress", true}});
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(reloaded());
        QCOMPARE(page(), HomeGate::Page::Shell);
    }

    void aNewSourceWaitsItsFirstMinute()
    {
        setSource({{"content_sync_in_progress", false}, {"tmdb_sync_in_progress", false}, {"tmdb_initial_match_done", false},
                   {"last_synced_at", QJsonValue::Null}});
        const QDateTime created =
            QDateTime::fromString(m_backend.call("GET", sourcesPath(), m_access).toObject().value("sources").toArray().first().toObject()
                                      .value("created_at").toString(), Qt::ISODateWithMs);
        QVERIFY(created.isValid());
        QDateTime now = created.addSecs(59);
        clock::setForTesting([&now] { return now; });
        QVERIFY(openHome());
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Waiting; }));
        // From the 60th second on, the next poll lets the user in.
        now = created.addSecs(60);
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Shell; }));
    }

    void theEmptyHomeTabSaysWhatSynchronises()
    {
        setSource({{"tmdb_initial_match_done", true}, {"last_synced_at", "2024-01-01T00:00:00Z"}, {"content_sync_in_progress", true},
                   {"tmdb_sync_in_progress", true}});
        QVERIFY(openHome());
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Shell; }));
        QVERIFY(m_app->waitForItem(QStringLiteral("initialSyncWaiting")));
        QCOMPARE(m_app->textOf(QStringLiteral("waitingTitle")), QStringLiteral("Votre catalogue arrive"));
        // Five messages take turns (French in every language), with both pills.
        QSet<QString> seen;
        QVERIFY(waitUntil([&] {
            seen.insert(m_app->textOf(QStringLiteral("waitingMessage")));
            return seen.size() == 5;
        }, 3000));
        QVERIFY(seen.contains(QStringLiteral("On prépare vos films et séries…")));
        QVERIFY(seen.contains(QStringLiteral("Les visuels et résumés arrivent en arrière-plan…")));
        QVERIFY(m_app->find(QStringLiteral("waitingPills")));
        m_app->screenshot(QStringLiteral("home-tab-waiting"));

        // Nothing synchronises any more: the empty state.
        setSource({{"content_sync_in_progress", false}, {"tmdb_sync_in_progress", false}});
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(m_app->waitForItem(QStringLiteral("homeEmpty")));
        QVERIFY(!m_app->find(QStringLiteral("initialSyncWaiting")));
    }

    void theShellStaysThroughReloads()
    {
        setSource({{"tmdb_initial_match_done", true}, {"last_synced_at", "2024-01-01T00:00:00Z"}});
        QVERIFY(openHome());
        QVERIFY(waitUntil([&] { return page() == HomeGate::Page::Shell; }));
        QSignalSpy decisions(gate(), &HomeGate::decisionChanged);
        // Reloads that change nothing, one that fails (retried every 40 ms while it lasts), and
        // other sources that still synchronise.
        for (int i = 0; i < 3; ++i) {
            m_app->container().invalidate(sourcesProvider);
            QVERIFY(reloaded());
        }
        m_backend.clearRequests();
        m_backend.addFault({{"method", "GET"}, {"path", sourcesPath()}, {"status", 400}});
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(waitUntil([&] { return sourceReads() >= 4; }));
        m_backend.clearFaults();
        setSource({{"content_sync_in_progress", true}});
        m_app->container().invalidate(sourcesProvider);
        QVERIFY(reloaded());
        QCOMPARE(page(), HomeGate::Page::Shell);
        QCOMPARE(decisions.count(), 0);
    }
};

VELTO_VIEW_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
