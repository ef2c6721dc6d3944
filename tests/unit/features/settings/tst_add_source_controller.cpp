// The add-source sheet's logic against the stand-in backend and provider: the form's messages in
// order with nothing sent, the creation body (the address built with the encoded credentials,
// the period only while switched on), the first synchronisation that runs in the registry, also
// when the sheet was closed meanwhile, a refused creation, the existing sources of the account
// that the profile lacks, and linking one (no synchronisation).
#include "features/profiles/AccountSources.h"
#include "features/settings/AddSourceController.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/ClientSyncService.h"
#include "features/sync/SourceSyncRegistry.h"
#include "support/AccountFixture.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::waitUntil;

// Fills an AddSourceController through its setters, calls submit() or link(), and judges the
// outcome by the requests the backend recorded, the messages in bars() and the finished signal. A
// creation ends when finished comes or loading goes off; the synchronisation runs on after that,
// so its result is polled from the stored source. The backend and the provider start once for the
// class, while the fixture and the sheet are made again for each test.
class TestAddSourceController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    velto::test::StandinProvider m_provider;
    // Borrowed from the fixture, which destroys it. After destroyElement() the pointer must not be
    // used until init() sets it again.
    AddSourceController* m_sheet = nullptr;

    // Leaves the name alone, so a test that does not call setName relies on the sheet's default
    // name being accepted.
    void fillXtream(const QString& host, const QString& username, const QString& password)
    {
        m_sheet->setMode(AddSourceController::Xtream);
        m_sheet->setHost(host);
        m_sheet->setUsername(username);
        m_sheet->setPassword(password);
    }
    // The body as raw text, so the order of the keys and the absence of optional ones are compared
    // as well.
    QString createBody() { return m_fx.lastBody(QStringLiteral("POST"), m_fx.sourcesPath()); }
    bool finishes()
    {
        // The spy's wait counts only signals that arrive while it runs. The helper therefore needs
        // finished to come from the event loop and not from within submit(), and it gives false
        // after ten seconds.
        QSignalSpy finished(m_sheet, &SourceSheetController::finished);
        m_sheet->submit();
        return finished.wait(10000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        QVERIFY(m_provider.start());
        // These options are shared, so they are set once here, before any test can start a
        // synchronisation.
        ClientSyncService::defaultOptions().pipelineThreads = 2;
    }
    void init()
    {
        QVERIFY(m_fx.setUp("AddSourceController"));
        m_sheet = m_fx.element<AddSourceController>();
        QVERIFY(m_sheet);
    }
    void cleanup() { m_fx.tearDown(); }

    void messagesInOrderAndNothingSent_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("message");
        const int xtream = AddSourceController::Xtream;
        const int m3u = AddSourceController::M3u;
        // The host and password are empty here too, yet only the name is reported: it is checked
        // first.
        QTest::newRow("blank name") << xtream << "   " << "" << "" << "Name is required";
        QTest::newRow("xtream without a password") << xtream << "My IPTV" << "http://h" << "" << "All fields are required";
        // An address of blanks counts as none, while the default name passes the name check.
        QTest::newRow("default name, m3u of blanks") << m3u << "My IPTV" << "   " << "" << "URL is required";
        // 0 and 366 are the nearest values outside the accepted range of 1 to 365. The name and
        // address are valid, so the check of the period is reached.
        QTest::newRow("period 0") << m3u << "Den" << "http://m3u.example/a.m3u" << "0" << "Auto-sync frequency must be between 1 and 365 days";
        QTest::newRow("period 366") << m3u << "Den" << "http://m3u.example/a.m3u" << "366" << "Auto-sync frequency must be between 1 and 365 days";
    }
    void messagesInOrderAndNothingSent()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, interval);
        QFETCH(QString, message);
        m_sheet->setMode(AddSourceController::Mode(mode));
        m_sheet->setName(name);
        if (mode == AddSourceController::Xtream) {
            m_sheet->setHost(address);
            // The password is left unset, which is what the second row is about.
            m_sheet->setUsername(QStringLiteral("user"));
        } else {
            m_sheet->setM3uUrl(address);
        }
        // An empty interval in the row leaves the switch off, so the period plays no part in the
        // messages about the name and address.
        if (!interval.isEmpty()) {
            m_sheet->setAutoSync(true);
            m_sheet->setInterval(interval);
        }
        m_sheet->submit();
        QCOMPARE(m_sheet->error(), message);
        QVERIFY(!m_sheet->loading());
        // Gives anything that submit() might have sent time to reach the backend, so the zero
        // below is not read too early.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QCOMPARE(m_fx.requests(QStringLiteral("POST"), m_fx.sourcesPath()).size(), size_t(0));
        // Another form clears the message; the texts stay.
        m_sheet->setMode(mode == AddSourceController::Xtream ? AddSourceController::M3u : AddSourceController::Xtream);
        QCOMPARE(m_sheet->error(), QString());
        QCOMPARE(m_sheet->name(), name);
    }

    void createsTheSourceAndItsFirstSyncRuns()
    {
        // The credentials go into the address encoded; the period field cleared means 7.
        fillXtream(m_provider.url(QStringLiteral("/")), QStringLiteral("user"), QStringLiteral("pass"));
        // The blanks around the name are trimmed: the body below carries Provider alone.
        m_sheet->setName(QStringLiteral(" Provider "));
        m_sheet->setAutoSync(true);
        m_sheet->setInterval(QString());
        QVERIFY(finishes());
        const QString host = m_provider.url(QStringLiteral("/"));
        // The typed host ends in a slash. The built address drops it, so that /get.php follows a
        // single slash, while xtream_host keeps it as typed.
        QCOMPARE(createBody(),
                 QStringLiteral("{\"name\":\"Provider\",\"url\":\"%1/get.php?username=user&password=pass&type=m3u_plus\","
                                "\"auto_sync_every_days\":7,\"xtream_host\":\"%2\",\"xtream_username\":\"user\",\"xtream_password\":\"pass\"}")
                     .arg(m_provider.url(), host));
        QCOMPARE(m_fx.bars(), QStringList{QStringLiteral("Source added! Syncing...")});
        const QString id = m_fx.storedSources().at(0).toObject().value(QLatin1String("id")).toString();
        // The registry has it at once: the automatic synchronisation leaves it alone.
        QVERIFY(m_fx.container().notifier(sourceSyncRegistryProvider).isSyncing(id));
        // The date is stored only as the synchronisation completes, long after finished, hence the
        // wider limit.
        QVERIFY(waitUntil([&] { return m_fx.stored(id).value(QLatin1String("last_synced_at")).isString(); }, 20000));
        // Polled apart from the date, because the registry may let go of the id a little after the
        // backend has stored it.
        QVERIFY(waitUntil([&] { return !m_fx.container().notifier(sourceSyncRegistryProvider).isSyncing(id); }));
        // A first synchronisation that succeeds says nothing more.
        QCOMPARE(m_fx.bars().size(), 1);
    }

    void withTheSwitchOffNoPeriodIsSent()
    {
        m_sheet->setMode(AddSourceController::M3u);
        m_sheet->setName(QStringLiteral("Den"));
        m_sheet->setM3uUrl(QStringLiteral("http://127.0.0.1:1/a.m3u"));
        m_sheet->setAutoSync(true);
        // With the switch on, 0 would be refused, as in the row for period 0. Switching off
        // afterwards must skip both that check and the field in the body.
        m_sheet->setInterval(QStringLiteral("0"));
        m_sheet->setAutoSync(false);
        // The creation succeeds although nothing can be read from the address, since submitting
        // does not try the playlist first.
        QVERIFY(finishes());
        QCOMPARE(createBody(), QStringLiteral("{\"name\":\"Den\",\"url\":\"http://127.0.0.1:1/a.m3u\"}"));
        // A playlist that never answers: the first synchronisation fails and says so.
        QVERIFY(waitUntil([&] { return m_fx.bars().size() == 2; }, 20000));
        // Only the start is compared, as the rest is the text of the error itself.
        QVERIFY2(m_fx.bars().at(1).startsWith(QStringLiteral("Sync failed: ")), qPrintable(m_fx.bars().at(1)));
    }

    void aSheetClosedMeanwhileStillSyncsTheCreatedSource()
    {
        // Only a delay is given and no status, so the backend still creates the source, 300 ms
        // later. That leaves time to destroy the sheet while the request is pending.
        m_fx.backend.addFault(QJsonObject{{"method", "POST"}, {"path", m_fx.sourcesPath()}, {"delay_ms", 300}, {"times", 1}});
        fillXtream(m_provider.url(), QStringLiteral("user"), QStringLiteral("pass"));
        // The handle must live to the end of the test, as it keeps the listener on the list of
        // sources.
        auto sources = m_fx.container().listen(sourcesProvider, [] {});
        // The list is loaded while still empty, so the single source seen later can only come from
        // a refresh after the creation.
        QVERIFY(waitUntil([&] { return m_fx.container().read(sourcesProvider).hasValue(); }));
        m_sheet->submit();
        QVERIFY(m_sheet->loading());
        // From here on only the container and the backend are read, since m_sheet no longer points
        // to a live sheet.
        m_fx.harness().destroyElement();
        // The list shows it and it synchronises, without the sheet.
        QVERIFY(waitUntil([&] {
            const auto list = m_fx.container().read(sourcesProvider);
            return list.hasValue() && list.value().size() == 1;
        }));
        const QString id = m_fx.container().read(sourcesProvider).value().at(0).id();
        QVERIFY(waitUntil([&] { return m_fx.stored(id).value(QLatin1String("last_synced_at")).isString(); }, 20000));
    }

    void aRefusedCreationIsShownInTheBox()
    {
        // Used once: the creation itself is answered with a 500, so no source is stored and no
        // synchronisation can follow.
        m_fx.backend.addFault(QJsonObject{{"method", "POST"}, {"path", m_fx.sourcesPath()}, {"status", 500},
                                          {"body", QJsonObject{{"error", "boom"}}}, {"times", 1}});
        fillXtream(QStringLiteral("http://h"), QStringLiteral("u"), QStringLiteral("p"));
        QSignalSpy finished(m_sheet, &SourceSheetController::finished);
        m_sheet->submit();
        QVERIFY(waitUntil([&] { return !m_sheet->loading(); }));
        QVERIFY2(m_sheet->error().contains(QStringLiteral("500")), qPrintable(m_sheet->error()));
        QCOMPARE(finished.size(), 0);
        // The refusal appears in the sheet's own error text only; no message bar repeats it.
        QCOMPARE(m_fx.bars().size(), 0);
    }

    void linksAnExistingSourceWithoutSync()
    {
        // A second profile of the same account holds the source to be linked, so it belongs to the
        // account but not yet to this profile.
        const QString other = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Other"));
        const QString shared = m_fx.backend.call("POST", QStringLiteral("/profiles/%1/sources").arg(other), m_fx.tokens.access,
                                                 QJsonObject{{"name", "Shared"}, {"url", "http://127.0.0.1:1/s.m3u"}})
                                   .toObject()
                                   .value(QLatin1String("source"))
                                   .toObject()
                                   .value(QLatin1String("id"))
                                   .toString();
        // This one is already on the profile and must be left out of the candidates, which is why
        // the count below is 1 and not 2.
        m_fx.addSource(QJsonObject{{"name", "Mine"}, {"url", "http://127.0.0.1:1/m.m3u"}});
        QAbstractItemModelTester tester(m_sheet->candidates(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Both sources were made directly on the backend, behind the container's back. The
        // candidates are the account's sources less the profile's, so both lists have to be read
        // again.
        m_fx.container().invalidate(userSourcesProvider);
        m_fx.container().invalidate(sourcesProvider);
        m_sheet->setMode(AddSourceController::Existing);
        // State and count are awaited together, as a loaded state alone could still belong to the
        // lists from before.
        QVERIFY(waitUntil([&] { return m_sheet->candidatesState() == AddSourceController::CandidatesLoaded && m_sheet->candidateCount() == 1; }));
        QCOMPARE(m_sheet->candidates()->index(0, 0).data(SourceListModel::SourceIdRole).toString(), shared);
        QCOMPARE(m_sheet->candidates()->index(0, 0).data(SourceListModel::NameRole).toString(), QStringLiteral("Shared"));
        QCOMPARE(m_sheet->candidates()->index(0, 0).data(SourceListModel::IsXtreamRole).toBool(), false);

        QSignalSpy finished(m_sheet, &SourceSheetController::finished);
        m_sheet->link(shared);
        // Loading is on as soon as link() returns, before the backend has answered.
        QVERIFY(m_sheet->loading());
        QVERIFY(finished.wait(10000));
        QCOMPARE(m_fx.requests(QStringLiteral("POST"), m_fx.sourcesPath(QStringLiteral("/%1/link").arg(shared))).size(), size_t(1));
        QCOMPARE(m_fx.bars(), QStringList{QStringLiteral("Source linked successfully")});
        QCOMPARE(m_fx.storedSources().size(), 2);
        // Now every source of the account is on the profile.
        QVERIFY(waitUntil([&] { return m_sheet->candidatesState() == AddSourceController::CandidatesLoaded && m_sheet->candidateCount() == 0; }));
        // Lets late requests come in before the search for synchronisation paths, so that their
        // absence means something.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        for (const auto& r : m_fx.backend.requests())
            QVERIFY2(!r.path.contains(QLatin1String("/sync/")), qPrintable(r.path));
    }

    void aFailedListShowsItsError()
    {
        m_sheet->setMode(AddSourceController::Existing);
        // A good load comes first, so the failure below has to replace a list that was already
        // shown.
        QVERIFY(waitUntil([&] { return m_sheet->candidatesState() == AddSourceController::CandidatesLoaded; }));
        // A refusal the response cache does not stand in for.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", "/users/me/sources"}, {"status", 403}});
        // The list is already loaded, so the refusal is met only once the provider is made to read
        // again.
        m_fx.container().invalidate(userSourcesProvider);
        QVERIFY(waitUntil([&] { return m_sheet->candidatesState() == AddSourceController::CandidatesFailed; }));
        QVERIFY(!m_sheet->candidatesError().isEmpty());
    }
};

VELTO_CORE_TEST_MAIN(TestAddSourceController)
#include "tst_add_source_controller.moc"
