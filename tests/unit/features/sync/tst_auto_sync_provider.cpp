// Automatic synchronisation: the due rule as a table, and sweeps against the stand-in backend and
// provider: one source at a time in the list's order, the reload at the end, cancellation by
// playback, a failing source that neither stops the others nor loops, and its pauses; a source
// the user is synchronising is left to that synchronisation.
#include "features/catalogue/CatalogueProviders.h"
#include "features/sources/SourceActions.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/AutoSyncProvider.h"
#include "features/sync/ClientSyncService.h"
#include "features/sync/SourceSyncRegistry.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "support/AccountFixture.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonObject>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::LogCapture;
using velto::test::waitUntil;

namespace {

// An active source that was never synchronised and has no interval, which is due as it stands.
// Overrides replace or add keys, so a row in the table names only what sets it apart.
Source sourceOf(const QJsonObject& overrides)
{
    QJsonObject json{{"id", "s"}, {"user_id", "u"}, {"name", "S"}, {"url", "http://x/list.m3u"}, {"is_active", true},
                     {"created_at", "2024-01-01T00:00:00Z"}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        json.insert(it.key(), it.value());
    return Source::fromJson(json);
}

}  // namespace

class TestAutoSyncProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // One provider serves the whole class. It is started in `initTestCase` and reset before each
    // test, so a rule added by one test does not reach the next.
    std::unique_ptr<velto::test::StandinProvider> m_provider;

    bool sweepRunning() { return m_fx.container().read(autoSyncStateProvider); }
    // That many sweeps have ended, and the evaluation that their reload of the sources asked for
    // has found nothing to start.
    bool evaluatedAfterSweeps(const LogCapture& log, int sweeps)
    {
        // Two conditions in this order: first enough sweeps have ended, then the evaluation has
        // settled on false. Without the first, a false from an earlier moment could end the wait
        // too soon.
        return waitUntil([&] {
            if (log.count(QStringLiteral("auto_sync: the sweep is over")) < sweeps)
                return false;
            const AsyncValue<bool> evaluation = m_fx.container().read(autoSyncProvider);
            // A provider that is loading again may still carry its previous value, so the value
            // counts only once loading is over. False means that no sweep was started.
            return !evaluation.isLoading() && evaluation.hasValue() && !evaluation.value();
        }, 20000);
    }
    // Built anew on each call from the container's current client, so it also works after a test
    // has replaced the container.
    SourceActions actions() { return SourceActions(m_fx.container().read(dioProvider), m_fx.profile); }
    // The extra login details make this an Xtream source, whose upload goes to `/sync/xtream`;
    // `createM3u` passes none and its source goes to `/sync/m3u`. The tests tell the two apart by
    // those paths.
    Source createXtream(const QString& name)
    {
        return await(actions().create(name, m_provider->url(QStringLiteral("/get.php?username=user&password=pass")),
                                      {std::nullopt, m_provider->url(), QStringLiteral("pass"), QStringLiteral("user")}));
    }
    Source createM3u(const QString& name)
    {
        return await(actions().create(name, m_provider->url(QStringLiteral("/get.php?username=user&password=pass&type=m3u_plus"))));
    }
    // Asks the backend directly instead of reading the app's providers, so that looking does not
    // start or refresh anything in the container under test. An unknown id gives an empty object,
    // which `synced` reads as not synchronised.
    QJsonObject source(const QString& id)
    {
        const QJsonArray list = m_fx.backend.call("GET", QStringLiteral("/profiles/%1/sources").arg(m_fx.profile), m_fx.tokens.access)
                                    .toObject()
                                    .value(QLatin1String("sources"))
                                    .toArray();
        for (const QJsonValue& s : list)
            if (s.toObject().value(QLatin1String("id")).toString() == id)
                return s.toObject();
        return {};
    }
    // The time is a text once a synchronisation has succeeded; null or an absent key counts as
    // never.
    bool synced(const QString& id) { return source(id).value(QLatin1String("last_synced_at")).isString(); }
    // Matches the end of the path, so the ids of profile and source need not be known. The method
    // is compared too, because the list of sources is read and created under one path.
    int requestsEndingWith(const QString& suffix, const QString& method = QStringLiteral("POST"))
    {
        int n = 0;
        for (const auto& r : m_fx.backend.requests())
            if (r.method == method && r.path.endsWith(suffix))
                ++n;
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        velto::test::StandinProvider::Options options;
        options.movies = 8;
        options.series = 2;
        options.live = 4;
        m_provider = std::make_unique<velto::test::StandinProvider>(options);
        QVERIFY(m_provider->start());
        // These options are shared by the whole process, so setting them once covers every test
        // here. The short base delay keeps retries against the provider from stretching the waits.
        ClientSyncService::defaultOptions().pipelineThreads = 2;
        ClientSyncService::defaultOptions().xtream.retryBaseDelay = 20ms;
    }

    void init()
    {
        // The tracker is a single instance that outlives the container. A player left active by an
        // earlier test would otherwise hold back the sweeps of the next one.
        AppLifecycleTracker::instance().reset();
        QVERIFY(m_fx.setUp());
        m_provider->reset();
        // The pace of the events is set at the backend, which also outlives a test, so it is
        // cleared before every one.
        m_fx.backend.control("DELETE", QStringLiteral("/__control/sync"));
    }
    void cleanup()
    {
        // No sweep may outlive its test.
        QVERIFY(waitUntil([this] { return !sweepRunning(); }, 10000));
        m_fx.tearDown();
        AppLifecycleTracker::instance().reset();
    }

    void dueRule_data()
    {
        QTest::addColumn<QJsonObject>("source");
        QTest::addColumn<bool>("due");
        const QString now = QStringLiteral("2024-03-10T12:00:00Z");
        // A source that was never synchronised is due whatever its interval says, even 0 as in the
        // next row.
        QTest::newRow("never synchronised, no interval") << QJsonObject{} << true;
        QTest::newRow("never synchronised, interval 0") << QJsonObject{{"auto_sync_every_days", 0}} << true;
        // One hour short of the interval. The next row is exactly seven days and is due, so the
        // limit itself counts.
        QTest::newRow("6 days 23 hours of 7") << QJsonObject{{"auto_sync_every_days", 7}, {"last_synced_at", "2024-03-03T13:00:00Z"}} << false;
        QTest::newRow("7 days of 7") << QJsonObject{{"auto_sync_every_days", 7}, {"last_synced_at", "2024-03-03T12:00:00Z"}} << true;
        // Without an interval a source is synchronised once and then left alone, however long ago
        // that was.
        QTest::newRow("synchronised, no interval") << QJsonObject{{"last_synced_at", "2020-01-01T00:00:00Z"}} << false;
        // An interval of 0 must not be taken as always over, or a source would be due again right
        // after every sweep.
        QTest::newRow("synchronised, interval 0: no period") << QJsonObject{{"auto_sync_every_days", 0}, {"last_synced_at", "2024-03-10T11:00:00Z"}}
                                                             << false;
        // With a last time ahead of the clock the elapsed time is negative, which must not count
        // as a passed interval.
        QTest::newRow("synchronised in the future") << QJsonObject{{"auto_sync_every_days", 1}, {"last_synced_at", "2024-03-12T00:00:00Z"}}
                                                    << false;
        // This row and the three after it were never synchronised and would be due by time alone,
        // so each result rests on its one flag.
        QTest::newRow("inactive") << QJsonObject{{"is_active", false}} << false;
        QTest::newRow("content import running") << QJsonObject{{"content_sync_in_progress", true}} << false;
        QTest::newRow("live import running") << QJsonObject{{"live_sync_in_progress", true}} << false;
        QTest::newRow("matching running does not count") << QJsonObject{{"tmdb_sync_in_progress", true}} << true;
        Q_UNUSED(now);
    }
    void dueRule()
    {
        QFETCH(QJsonObject, source);
        QFETCH(bool, due);
        const QDateTime now = QDateTime::fromString(QStringLiteral("2024-03-10T12:00:00Z"), Qt::ISODate);
        // The list holds a single source, so its size after the rule is 1 or 0.
        QCOMPARE(auto_sync_detail::sourcesDueForSync({sourceOf(source)}, now).size(), due ? 1 : 0);
    }

    void retryPauses()
    {
        using auto_sync_detail::retryPause;
        // The pause starts at one minute and doubles with each failure: the sixth is 32 minutes,
        // or 1920000 ms.
        QCOMPARE(retryPause(1), 60'000ms);
        QCOMPARE(retryPause(2), 120'000ms);
        QCOMPARE(retryPause(3), 240'000ms);
        QCOMPARE(retryPause(6), 1'920'000ms);
        // Doubling again would give 64 minutes; the pause is held at one hour.
        QCOMPARE(retryPause(7), 3'600'000ms);
        // A long run of failures has to stay at the hour. Doubling 39 times would leave the range
        // of a 32-bit number long before, so the limit must hold without such a product.
        QCOMPARE(retryPause(40), 3'600'000ms);
    }

    void sweepsOneSourceAtATimeThenReloads()
    {
        const Source first = createXtream(QStringLiteral("First"));
        const Source second = createM3u(QStringLiteral("Second"));
        // Slow events: the sweep is seen doing one source after the other.
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 30}});
        // The listener keeps the catalogue in use, so the reload after the sweep leads to a new
        // read. Its first load is awaited, so that it falls into the count taken below and is not
        // mistaken for the reload.
        auto catalogue = m_fx.container().listen(catalogueProvider, [] {});
        QVERIFY(waitUntil([&] { return !m_fx.container().read(catalogueProvider).isLoading(); }));
        const int catalogueReads = [&] {
            int n = 0;
            for (const auto& r : m_fx.backend.requests())
                n += r.path.endsWith(QLatin1String("/catalogue"));
            return n;
        }();
        // Capturing starts before the listener, as listening is what sets off the evaluation and
        // its first lines.
        LogCapture log;
        auto sweep = m_fx.container().listen(autoSyncProvider, [] {});
        QVERIFY(waitUntil([&] { return synced(first.id()) && synced(second.id()) && !sweepRunning(); }, 20000));
        // The pattern keeps the number due, starts, ends and errors and leaves out other lines.
        // Comparing the whole list proves the order: the second source starts only after the first
        // has finished, and no error lies between.
        QCOMPARE(log.matching(QRegularExpression(QStringLiteral("^auto_sync: (starting|finished|sync error|exception|\\d)"))),
                 (QStringList{QStringLiteral("auto_sync: 2 source(s) due for sync"),
                              QStringLiteral("auto_sync: starting sync for \"First\" (%1)").arg(first.id()),
                              QStringLiteral("auto_sync: finished sync for \"First\""),
                              QStringLiteral("auto_sync: starting sync for \"Second\" (%1)").arg(second.id()),
                              QStringLiteral("auto_sync: finished sync for \"Second\"")}));
        // The catalogue is read again, and the new list leaves nothing due.
        QVERIFY(waitUntil([&] {
            int n = 0;
            for (const auto& r : m_fx.backend.requests())
                n += r.path.endsWith(QLatin1String("/catalogue"));
            return n > catalogueReads;
        }));
        // The reload evaluates the sources once more; the counts below mean something only after
        // that evaluation has ended without a new sweep.
        QVERIFY(evaluatedAfterSweeps(log, 1));
        QCOMPARE(requestsEndingWith(QStringLiteral("/sync/xtream")), 1);
        QCOMPARE(requestsEndingWith(QStringLiteral("/sync/m3u")), 1);
        // A second line of this kind would mean that the reload had found a source due again.
        QCOMPARE(log.count(QStringLiteral("source(s) due for sync")), 1);
    }

    void playbackCancelsTheSweep()
    {
        const Source first = createXtream(QStringLiteral("First"));
        const Source second = createM3u(QStringLiteral("Second"));
        // Slower than in the test above, so the first upload is still running when playback
        // starts.
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 200}});
        LogCapture log;
        auto sweep = m_fx.container().listen(autoSyncProvider, [] {});
        QVERIFY(waitUntil([&] { return log.count(QStringLiteral("starting sync for \"First\"")) == 1; }, 10000));
        // The log line comes before the upload. Waiting for the request as well makes sure that
        // playback interrupts a running synchronisation and not one about to begin.
        QVERIFY(waitUntil([&] { return requestsEndingWith(QStringLiteral("/sync/xtream")) == 1; }, 10000));
        // Taken during the sweep, so that a reload at its end would show as one read more.
        const int sourceReads = requestsEndingWith(QStringLiteral("/sources"), QStringLiteral("GET"));
        AppLifecycleTracker::instance().setPlayerActive(true);
        QVERIFY(waitUntil([this] { return !sweepRunning(); }));
        // The cancelled sweep has ended; what the upload still had to say arrives before a marker's answer.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QCOMPARE(log.count(QStringLiteral("finished sync")), 0);
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Second\"")), 0);
        // Nothing reloaded, and the second source is still due.
        QCOMPARE(requestsEndingWith(QStringLiteral("/sources"), QStringLiteral("GET")), sourceReads);
        // Cancelling must not mark sources as done; the second one stays due for a later sweep.
        QVERIFY(!synced(second.id()));
        QCOMPARE(requestsEndingWith(QStringLiteral("/sync/m3u")), 0);
    }

    void aFailingSourceNeitherStopsTheOthersNorLoops()
    {
        // The same notifier with short pauses: 400 ms after the first failure, doubling up to 1000
        // ms. It has to be in place before anything reads the state, hence a new container.
        m_fx.newContainer({Override::with(autoSyncStateProvider,
                                          [](Ref) { return std::make_unique<AutoSyncNotifier>(auto_sync_detail::RetryPauses{400ms, 1000ms}); })});
        m_provider->addRule(QJsonObject{{"path", "/get.php"}, {"status", 404}});
        // Created before the good source, so the failure comes first and the good source is
        // reached only if the sweep goes on after it.
        const Source broken = createM3u(QStringLiteral("Broken"));
        const Source good = createXtream(QStringLiteral("Good"));
        LogCapture log;
        QElapsedTimer clock;
        // Started before the listener, so the measured time includes both pauses in full.
        clock.start();
        auto sweep = m_fx.container().listen(autoSyncProvider, [] {});
        QVERIFY(waitUntil([&] { return synced(good.id()); }, 10000));
        QVERIFY(log.count(QStringLiteral("auto_sync: sync error for \"Broken\": The remote source rejected")) == 1);
        // The end of the sweep reloads the list; the failed source waits for its pause.
        QVERIFY(waitUntil([&] { return requestsEndingWith(QStringLiteral("/sources"), QStringLiteral("GET")) >= 2; }));
        // The reload finds the source still unsynchronised and due by the rule. Only its pause
        // keeps it from starting at once, over and over.
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Broken\"")), 1);
        // Then it is tried again after 400 ms, then 800 ms: three attempts in about 1.2 s, not more.
        QVERIFY(waitUntil([&] { return log.count(QStringLiteral("starting sync for \"Broken\"")) == 3; }, 5000));
        // 400 and 800 ms make 1200 at least. Only the lower bound is checked, as a slow machine
        // may take longer.
        QVERIFY2(clock.elapsed() >= 1200, qPrintable(QString::number(clock.elapsed())));
        // The third sweep's end found the source paused again.
        QVERIFY(evaluatedAfterSweeps(log, 3));
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Broken\"")), 3);
        // The later sweeps are there for the broken source alone; the good one is already
        // synchronised and is not repeated.
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Good\"")), 1);
        // Fixed at the provider: the next attempt succeeds and the pauses end.
        m_provider->clearRules();
        // The third pause would be 1600 ms but is held at 1000, so the next attempt falls well
        // within this wait.
        QVERIFY(waitUntil([&] { return synced(broken.id()); }, 5000));
        QVERIFY(waitUntil([this] { return !sweepRunning(); }));
        // Read from the log instead of assumed to be four, since another attempt may have begun
        // before the rule was removed. Every sweep here tries this source once, so the number also
        // tells how many sweeps must have ended.
        const int attempts = log.count(QStringLiteral("starting sync for \"Broken\""));
        // The successful sweep's end found nothing due, and no pause is left to wake it.
        QVERIFY(evaluatedAfterSweeps(log, attempts));
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Broken\"")), attempts);
    }

    void aSourceTheUserSynchronisesIsLeftOut()
    {
        const Source mine = createXtream(QStringLiteral("Mine"));
        const Source other = createM3u(QStringLiteral("Other"));
        // Slow events: the user's synchronisation still runs while the sweep is evaluated.
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 60}});
        auto& registry = m_fx.container().notifier(sourceSyncRegistryProvider);
        // Started before the sweep's listener, so the first evaluation already finds this source
        // being synchronised.
        QVERIFY(registry.start(actions(), mine, SourceSyncRegistry::Kind::Requested));
        LogCapture log;
        auto sweep = m_fx.container().listen(autoSyncProvider, [] {});
        // Waits for both ways of working to end: the sweep has done the other source and the
        // registry has let go of the user's one.
        QVERIFY(waitUntil([&] { return synced(other.id()) && synced(mine.id()) && !sweepRunning() && !registry.isSyncing(mine.id()); }, 20000));
        QVERIFY(evaluatedAfterSweeps(log, 1));
        // One source due, not two: the user's source is left out of the count itself, not merely
        // skipped when its turn comes.
        QCOMPARE(log.count(QStringLiteral("auto_sync: 1 source(s) due for sync")), 1);
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Mine\"")), 0);
        QCOMPARE(log.count(QStringLiteral("starting sync for \"Other\"")), 1);
        // The single Xtream upload is the user's own; a second would mean that the sweep had
        // repeated it.
        QCOMPARE(requestsEndingWith(QStringLiteral("/sync/xtream")), 1);
    }

    void nothingDueDoesNothing()
    {
        const Source done = createM3u(QStringLiteral("Done"));
        // Synchronised once and without an interval, so by the rule it is never due again.
        m_fx.backend.setSourceState(done.id(), QJsonObject{{"last_synced_at", "2024-01-01T00:00:00Z"}});
        LogCapture log;
        m_fx.backend.clearRequests();
        auto sweep = m_fx.container().listen(autoSyncProvider, [] {});
        // Waits for the evaluation to give a value, so the checks below do not pass merely because
        // nothing has run yet.
        QVERIFY(waitUntil([&] { return m_fx.container().read(autoSyncProvider).hasValue(); }));
        QCOMPARE(m_fx.container().read(autoSyncProvider).value(), false);
        // Not even a line saying that 0 sources are due may appear: an evaluation that finds
        // nothing stays silent.
        QCOMPARE(log.count(QStringLiteral("auto_sync: ")), 0);
        QCOMPARE(requestsEndingWith(QStringLiteral("/sync/m3u")), 0);
    }
};

VELTO_CORE_TEST_MAIN(TestAutoSyncProvider)
#include "tst_auto_sync_provider.moc"
