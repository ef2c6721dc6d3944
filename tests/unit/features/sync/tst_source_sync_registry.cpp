// The synchronisations the user starts, against the stand-in backend and provider: the steps a
// requested one shows, its notice once the server has the upload, its summary, what it reads
// again; one at a time per source; a first synchronisation that says nothing but its failure;
// the failures of an error item and of a broken event stream, in English and French; and a
// sign-out that ends them without a word.
#include "features/catalogue/CatalogueProviders.h"
#include "features/sources/SourceActions.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/ClientSyncService.h"
#include "features/sync/SourceSyncRegistry.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "support/AccountFixture.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::waitUntil;

class TestSourceSyncRegistry : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    std::unique_ptr<velto::test::StandinProvider> m_provider;

    Container& container() { return m_fx.container(); }
    SourceSyncRegistry& registry() { return container().notifier(sourceSyncRegistryProvider); }
    SourceActions actions() { return SourceActions(container().read(dioProvider), m_fx.profile); }
    Source createXtream(const QString& name)
    {
        return await(actions().create(name, m_provider->url(QStringLiteral("/get.php?username=user&password=pass")),
                                      {std::nullopt, m_provider->url(), QStringLiteral("pass"), QStringLiteral("user")}));
    }
    bool synced(const QString& id) { return m_fx.stored(id).value(QLatin1String("last_synced_at")).isString(); }
    int sourceReads() { return m_fx.gets(m_fx.sourcesPath()); }
    bool finished(const QString& id) { return waitUntil([&] { return !registry().isSyncing(id); }, 20000); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        velto::test::StandinProvider::Options options;
        options.movies = 6;
        options.series = 2;
        options.live = 3;
        m_provider = std::make_unique<velto::test::StandinProvider>(options);
        QVERIFY(m_provider->start());
        ClientSyncService::defaultOptions().pipelineThreads = 2;
        ClientSyncService::defaultOptions().xtream.retryBaseDelay = 20ms;
    }
    void init() { QVERIFY(m_fx.setUp()); }
    void cleanup() { m_fx.tearDown(); }

    void aRequestedSyncShowsItsStepsAndEndsWithTheSummary()
    {
        const Source source = createXtream(QStringLiteral("Provider"));
        // The page's lists are being watched, as on the settings and home pages.
        auto sources = container().listen(sourcesProvider, [] {});
        auto stats = container().listen(sourceStatsProvider(source.id()), [] {});
        auto catalogue = container().listen(catalogueProvider, [] {});
        QVERIFY(waitUntil([&] { return container().read(sourceStatsProvider(source.id())).hasValue(); }));
        QCOMPARE(container().read(sourceStatsProvider(source.id())).value().total(), 0);
        QVERIFY(waitUntil([&] { return !container().read(catalogueProvider).isLoading(); }));
        const int readsBefore = sourceReads();
        const int catalogueReads = m_fx.gets(QStringLiteral("/catalogue"));
        // Slow events, so that the second start meets the first still running.
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 20}});

        QStringList steps;
        QObject listening;
        connect(&registry(), &SourceSyncRegistry::stateChanged, &listening, [&] {
            const QString step = registry().status(source.id());
            if (registry().isSyncing(source.id()) && (steps.isEmpty() || steps.last() != step))
                steps << step;
        });
        QVERIFY(registry().start(actions(), source, SourceSyncRegistry::Kind::Requested));
        QVERIFY(registry().isSyncing(source.id()));
        // One at a time per source.
        QVERIFY(!registry().start(actions(), source, SourceSyncRegistry::Kind::Requested));
        QVERIFY(finished(source.id()));

        QCOMPARE(steps.mid(0, 3), (QStringList{QStringLiteral("Connecting..."), QStringLiteral("Downloading from provider..."),
                                               QStringLiteral("Processing on server — you can leave the app")}));
        QVERIFY2(!steps.filter(QRegularExpression(QStringLiteral("^Parsed \\d+ channels$"))).isEmpty(), qPrintable(steps.join(" | ")));
        QVERIFY(steps.contains(QStringLiteral("Cleaning up old channels...")));
        QCOMPARE(m_fx.bars().size(), 2);
        const QString notice = QStringLiteral("Data sent to server. Sync continues in the background — you can leave the app.");
        QCOMPARE(m_fx.bars().at(0), notice);
        QCOMPARE(m_fx.barDuration(notice), 5000);
        QVERIFY2(QRegularExpression(QStringLiteral("^Sync complete: \\d+ new$")).match(m_fx.bars().at(1)).hasMatch(), qPrintable(m_fx.bars().at(1)));
        QVERIFY(synced(source.id()));
        // The list, the counts and the catalogue are read again.
        QVERIFY(waitUntil([&] { return sourceReads() > readsBefore; }));
        QVERIFY(waitUntil([&] { return m_fx.gets(QStringLiteral("/catalogue")) > catalogueReads; }));
        QVERIFY(waitUntil([&] {
            const auto value = container().read(sourceStatsProvider(source.id()));
            return value.hasValue() && value.value().total() > 0;
        }));
        QCOMPARE(m_fx.backend.requests(m_fx.sourcesPath(QStringLiteral("/%1/sync/xtream").arg(source.id()))).size(), size_t(1));
    }

    void aFirstSyncTellsOnlyItsFailure()
    {
        const Source good = createXtream(QStringLiteral("Good"));
        QVERIFY(registry().start(actions(), good, SourceSyncRegistry::Kind::First));
        QVERIFY(finished(good.id()));
        QVERIFY(synced(good.id()));
        QCOMPARE(m_fx.bars().size(), 0);

        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"error_event", true}, {"error_message", "Disk full"}});
        const Source bad = createXtream(QStringLiteral("Bad"));
        QVERIFY(registry().start(actions(), bad, SourceSyncRegistry::Kind::First));
        QVERIFY(finished(bad.id()));
        QCOMPARE(m_fx.bars().size(), 1);
        QVERIFY2(m_fx.bars().at(0).startsWith(QStringLiteral("Sync failed: ")) && m_fx.bars().at(0).contains(QStringLiteral("Disk full")),
                 qPrintable(m_fx.bars().at(0)));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QJsonObject>("switches");
        QTest::addColumn<QString>("pattern");
        // The server goes on with an upload whose stream broke under the reader.
        QTest::addColumn<bool>("imported");
        const QJsonObject errorItem{{"error_event", true}, {"error_message", "Disk full"}};
        // A block that is not JSON fails the reading of the stream itself.
        const QJsonObject brokenStream{{"bad_json", true}};
        QTest::newRow("error item, English") << "en-GB" << errorItem << "^Sync failed: .*Disk full" << false;
        // The item's text stays as the sequence gave it; only the prefix follows the language.
        QTest::newRow("error item, French") << "fr-FR" << errorItem << "^Échec de la synchronisation : The Velto server failed.*Disk full" << false;
        QTest::newRow("broken stream, English") << "en-GB" << brokenStream << "^Sync failed: \\S" << true;
        QTest::newRow("broken stream, French") << "fr-FR" << brokenStream << "^Échec de la synchronisation : \\S" << true;
    }
    void failures()
    {
        QFETCH(QString, language);
        QFETCH(QJsonObject, switches);
        QFETCH(QString, pattern);
        QFETCH(bool, imported);
        setSystemLanguages({language});
        const Source source = createXtream(QStringLiteral("Failing"));
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), switches);
        auto sources = container().listen(sourcesProvider, [] {});
        QVERIFY(waitUntil([&] { return container().read(sourcesProvider).hasValue(); }));
        const int readsBefore = sourceReads();
        QVERIFY(registry().start(actions(), source, SourceSyncRegistry::Kind::Requested));
        QVERIFY(finished(source.id()));
        const QStringList shown = m_fx.bars();
        QVERIFY(!shown.isEmpty());
        QVERIFY2(QRegularExpression(pattern).match(shown.last()).hasMatch(), qPrintable(shown.last()));
        QCOMPARE(m_fx.barDuration(shown.last()), 4000);
        // The list is read again.
        QVERIFY(waitUntil([&] { return sourceReads() > readsBefore; }));
        QCOMPARE(synced(source.id()), imported);
    }

    void signingOutEndsThemWithoutAWord()
    {
        const Source source = createXtream(QStringLiteral("Slow"));
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 300}});
        QPointer<SourceSyncRegistry> before(&registry());
        QVERIFY(before->start(actions(), source, SourceSyncRegistry::Kind::Requested));
        // The server has the upload once the notice is out.
        QVERIFY(waitUntil([&] { return m_fx.bars().size() == 1; }, 10000));
        const int shown = int(m_fx.bars().size());
        container().invalidate(Tag::Account);
        QVERIFY(waitUntil([&] { return before.isNull(); }));
        QVERIFY(!registry().isSyncing(source.id()));
        // The backend's answer to the upload has ended (the client went): nothing of it is left to come.
        QVERIFY(waitUntil([&] {
            const auto uploads = m_fx.backend.requests(m_fx.sourcesPath(QStringLiteral("/%1/sync/xtream").arg(source.id())));
            return !uploads.empty() && uploads.back().status != 0;
        }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(int(m_fx.bars().size()), shown);
        // Started again under the new registry, it runs.
        QVERIFY(registry().start(actions(), source, SourceSyncRegistry::Kind::Requested));
        QVERIFY(finished(source.id()));
    }
};

VELTO_CORE_TEST_MAIN(TestSourceSyncRegistry)
#include "tst_source_sync_registry.moc"
