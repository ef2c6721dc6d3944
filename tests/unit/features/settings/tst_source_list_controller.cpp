// The settings' source list against the stand-in backend, its model under the model tester:
// the states (loading, empty, rows, a failed load and its retry), the rows' lines (never
// synchronised, the period, the counts once known, the running step of the registry), enabling
// and disabling (the stored credentials of an Xtream source sent back, no period; the catalogue
// read again), removal (the lists and the catalogue read again) and the messages of failed actions.
#include "features/catalogue/CatalogueProviders.h"
#include "features/profiles/AccountSources.h"
#include "features/settings/SourceListController.h"
#include "features/settings/SourceTexts.h"
#include "features/sources/SourceProviders.h"
#include "features/sync/SourceSyncRegistry.h"
#include "net/BackendClient.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

// Used both inside the playlist address and as the Xtream host, so the expected request bodies can
// be built from one value. Names under .example are reserved and belong to no real server.
const QString kListedHost = QStringLiteral("http://iptv.example:8080");

}  // namespace

// The tests read rows through the model's roles, as a view would, and compare them with what the
// backend has stored or received.
class TestSourceListController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    SourceListController* m_list = nullptr;

    QAbstractItemModel* model() { return m_list->model(); }
    QVariant role(int row, int role) { return model()->index(row, 0).data(role); }
    // Finds the row by its source id, for tests that do not rely on the order of the rows. With no
    // such row the result is an invalid QVariant, which reads as an empty string or false.
    QVariant roleOf(const QString& id, int role)
    {
        for (int row = 0; row < model()->rowCount(); ++row)
            if (model()->index(row, 0).data(SourceListModel::SourceIdRole).toString() == id)
                return model()->index(row, 0).data(role);
        return {};
    }
    // Waits for the state and the count together. A list without sources has the state Empty, not
    // Loaded, so rows(0) would not succeed; wait for Empty instead.
    bool rows(int count)
    {
        return waitUntil([&] { return m_list->state() == SourceListController::Loaded && model()->rowCount() == count; });
    }
    // Makes the app read the sources again after a change made directly in the backend.
    // statesAndRows() needs it because its list was already read as empty when the sources were
    // added.
    void reload()
    {
        m_fx.container().invalidate(sourcesProvider);
    }
    // The password is "p&q" as a field but "p%26q" in the address, where a bare & would begin the
    // next parameter. Having both forms lets a test notice if one is sent in place of the other.
    QString xtreamSource(const QString& name = QStringLiteral("Provider"))
    {
        return m_fx
            .addSource(QJsonObject{{"name", name}, {"url", kListedHost + "/get.php?username=u&password=p%26q&type=m3u_plus"},
                                   {"xtream_host", kListedHost}, {"xtream_username", "u"}, {"xtream_password", "p&q"}})
            .value(QLatin1String("id"))
            .toString();
    }
    QString playlistSource(const QJsonObject& extra = {})
    {
        QJsonObject body{{"name", "Den"}, {"url", "http://m3u.example/a.m3u"}};
        // insert() replaces a member that is already there, so extra can override the default name
        // and address as well as add members.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            body.insert(it.key(), it.value());
        return m_fx.addSource(body).value(QLatin1String("id")).toString();
    }
    // The raw text of the last update sent for this source. It is empty as long as none was sent,
    // which enableAndDisable() uses to wait for the request.
    QString updateBody(const QString& id) { return m_fx.lastBody(QStringLiteral("PUT"), m_fx.sourcesPath(QLatin1Char('/') + id)); }

private slots:
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init()
    {
        QVERIFY(m_fx.setUp("SourceListController"));
        m_list = m_fx.element<SourceListController>();
        QVERIFY(m_list);
    }
    void cleanup() { m_fx.tearDown(); }

    void statesAndRows()
    {
        // The tester checks the model's signals and indexes from here to the end of the test, so
        // it is created before any rows arrive. A broken rule is reported as a test failure.
        QAbstractItemModelTester tester(model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // This must come before the first wait: once the event loop runs, the load can finish and
        // the state moves on.
        QCOMPARE(m_list->state(), SourceListController::Loading);
        QVERIFY(waitUntil([&] { return m_list->state() == SourceListController::Empty; }));

        const QString daily = playlistSource({{"auto_sync_every_days", 1}});
        const QString xtream = xtreamSource();
        // Only the Xtream source gets a time, so the other row still shows the text for a source
        // never synchronised.
        m_fx.backend.setSourceState(xtream, QJsonObject{{"last_synced_at", "2025-03-05T09:07:00Z"}});
        reload();
        QVERIFY(rows(2));
        // The rows stand in the order in which the sources were added, so row 0 is the playlist
        // and row 1 the Xtream source throughout this test.
        QCOMPARE(role(0, SourceListModel::SourceIdRole).toString(), daily);
        QCOMPARE(role(0, SourceListModel::StatusLineRole).toString(), QStringLiteral("Never synced"));
        QCOMPARE(role(0, SourceListModel::PeriodLineRole).toString(), QStringLiteral("Auto-sync every day"));
        QCOMPARE(role(0, SourceListModel::IsXtreamRole).toBool(), false);
        QCOMPARE(role(1, SourceListModel::IsXtreamRole).toBool(), true);
        QCOMPARE(role(1, SourceListModel::PeriodLineRole).toString(), QStringLiteral("Auto-sync disabled"));
        // The expected text is made with the same formatting function as the row's, so the test
        // holds in any time zone. The Z in the text marks the moment as UTC.
        const QDateTime synced = QDateTime::fromString(QStringLiteral("2025-03-05T09:07:00Z"), Qt::ISODate);
        QCOMPARE(role(1, SourceListModel::StatusLineRole).toString(), QStringLiteral("Last synced: ") + source_texts::shortDateTime(synced));
        // A new source: one profile holds it.
        QCOMPARE(role(1, SourceListModel::RemovalTitleRole).toString(), QStringLiteral("Remove from account"));
        // Counts arrive once the backend has some.
        QCOMPARE(role(1, SourceListModel::CountsLineRole).toString(), QString());
        // One category with one film gives the line "1 movies, 0 series, 0 live" further down.
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", xtream},
            {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "m1"}, {"name", "One"},
                                                                                   {"stream_url", "http://media.example/m1"}}}}}}}});
        // A finished synchronisation reads the counts again with the catalogue.
        reloadCatalogueAndFeeds(m_fx.container());
        QVERIFY(waitUntil([&] { return role(1, SourceListModel::CountsLineRole).toString() == QStringLiteral("1 movies, 0 series, 0 live"); }));

        // The registry's running step shows in the row.
        auto& registry = m_fx.container().notifier(sourceSyncRegistryProvider);
        // The events are slowed down so that the synchronisation is still running while the row is
        // looked at.
        m_fx.backend.control("POST", QStringLiteral("/__control/sync"), QJsonObject{{"event_delay_ms", 100}});
        QVERIFY(registry.start(SourceActions(m_fx.container().read(dioProvider), m_fx.profile),
                               Source::fromJson(m_fx.stored(daily)), SourceSyncRegistry::Kind::Requested));
        // Read without waiting: the row has to show the synchronisation as soon as start() has
        // returned.
        QVERIFY(role(0, SourceListModel::SyncingRole).toBool());
        QCOMPARE(role(0, SourceListModel::StatusLineRole).toString(), registry.status(daily));
        // Without this check, two empty strings would satisfy the comparison above.
        QVERIFY(!registry.status(daily).isEmpty());
        QVERIFY(role(0, SourceListModel::ShowsSyncStatusRole).toBool());
        // A longer limit than the other waits have, because the delayed events add up.
        QVERIFY(waitUntil([&] { return !role(0, SourceListModel::SyncingRole).toBool(); }, 20000));
        QVERIFY(!role(0, SourceListModel::ShowsSyncStatusRole).toBool());
    }

    void aFailedLoadAndItsRetry()
    {
        // The first load must be over before the fault is set. The fault works once only, and a
        // load still under way could use it up.
        QVERIFY(waitUntil([&] { return m_list->state() == SourceListController::Empty; }));
        // A refusal the response cache does not stand in for.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", m_fx.sourcesPath()}, {"status", 403}, {"times", 1}});
        reload();
        QVERIFY(waitUntil([&] { return m_list->state() == SourceListController::Failed; }));
        QVERIFY2(m_list->errorText().startsWith(QStringLiteral("Failed to load: ")), qPrintable(m_list->errorText()));
        // The single fault is spent by now, so the retry gets the backend's real answer.
        m_list->retry();
        QVERIFY(waitUntil([&] { return m_list->state() == SourceListController::Empty; }));
        QCOMPARE(m_list->errorText(), QString());
    }

    void enableAndDisable()
    {
        const QString xtream = xtreamSource();
        const QString playlist = playlistSource({{"auto_sync_every_days", 5}});
        QVERIFY(rows(2));
        auto catalogue = m_fx.container().listen(catalogueProvider, [] {});
        QVERIFY(waitUntil([&] { return !m_fx.container().read(catalogueProvider).isLoading(); }));
        // Taken only after the catalogue has loaded, so the first reading is not mistaken for the
        // one the toggle should cause. The exact number of later readings is left open.
        const int catalogueReads = m_fx.gets(QStringLiteral("/catalogue"));

        // The Xtream source sends its stored credentials back unchanged, and no period.
        m_list->toggle(xtream);
        // Asks the backend what it has stored, so the request has arrived by the time its body is
        // compared.
        QVERIFY(waitUntil([&] { return !Source::fromJson(m_fx.stored(xtream)).isActive(); }));
        // The body is compared as text, so the order of the members counts too. To arg(), %26
        // looks like a place marker, but a single call replaces only the lowest number, here every
        // %1. A second arg() would overwrite the %26.
        QCOMPARE(updateBody(xtream), QStringLiteral("{\"name\":\"Provider\",\"url\":\"%1/get.php?username=u&password=p%26q&type=m3u_plus\","
                                                    "\"is_active\":false,\"xtream_host\":\"%1\",\"xtream_username\":\"u\",\"xtream_password\":\"p&q\"}")
                                         .arg(kListedHost));
        QVERIFY(waitUntil([&] { return roleOf(xtream, SourceListModel::IsActiveRole).toBool() == false; }));
        // The home screen follows.
        QVERIFY(waitUntil([&] { return m_fx.gets(QStringLiteral("/catalogue")) > catalogueReads; }));

        // A playlist sends empty credentials; its period stays stored.
        m_list->toggle(playlist);
        QVERIFY(waitUntil([&] { return !updateBody(playlist).isEmpty(); }));
        QCOMPARE(updateBody(playlist), QStringLiteral("{\"name\":\"Den\",\"url\":\"http://m3u.example/a.m3u\",\"is_active\":false,"
                                                      "\"xtream_host\":\"\",\"xtream_username\":\"\",\"xtream_password\":\"\"}"));
        QVERIFY(waitUntil([&] { return roleOf(playlist, SourceListModel::IsActiveRole).toBool() == false; }));
        // The body above names no period, and the 5 days set at the start are still stored, so
        // leaving it out does not clear it.
        QCOMPARE(Source::fromJson(m_fx.stored(playlist)).autoSyncEveryDays(), 5);
        // And on again.
        m_list->toggle(xtream);
        // The row was seen inactive earlier, so active can only come from this second toggle.
        QVERIFY(waitUntil([&] { return roleOf(xtream, SourceListModel::IsActiveRole).toBool(); }));
        QCOMPARE(m_fx.bars(), QStringList());
    }

    void removal()
    {
        const QString first = playlistSource();
        const QString second = xtreamSource(QStringLiteral("Second"));
        QVERIFY(rows(2));
        auto account = m_fx.container().listen(userSourcesProvider, [] {});
        QVERIFY(waitUntil([&] { return m_fx.container().read(userSourcesProvider).hasValue(); }));
        // Both counts of readings are taken after their first load and before the removal, so any
        // increase comes later than this point.
        const int accountReads = m_fx.gets(QStringLiteral("/users/me/sources"));
        auto catalogue = m_fx.container().listen(catalogueProvider, [] {});
        QVERIFY(waitUntil([&] { return !m_fx.container().read(catalogueProvider).isLoading(); }));
        const int catalogueReads = m_fx.gets(QStringLiteral("/catalogue"));
        m_list->remove(first);
        QVERIFY(rows(1));
        QCOMPARE(role(0, SourceListModel::SourceIdRole).toString(), second);
        // Exactly one request may be sent. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(m_fx.requests(QStringLiteral("DELETE"), m_fx.sourcesPath(QLatin1Char('/') + first)).size(), size_t(1));
        QVERIFY(waitUntil([&] { return m_fx.gets(QStringLiteral("/users/me/sources")) > accountReads; }));
        // The home screen stops showing it.
        QVERIFY(waitUntil([&] { return m_fx.gets(QStringLiteral("/catalogue")) > catalogueReads; }));
        QCOMPARE(m_fx.bars(), QStringList());
    }

    void failedActionsAreTold()
    {
        const QString id = playlistSource();
        QVERIFY(rows(1));
        // The shared part of two faults, without a method. Copies add DELETE or PUT, so each kind
        // of request is refused on its own.
        const QJsonObject refused{{"path", m_fx.sourcesPath(QLatin1Char('/') + id)}, {"status", 500}, {"body", QJsonObject{{"error", "nope"}}}};
        QJsonObject del = refused;
        del.insert("method", "DELETE");
        // No number of times is given, and the fault answers both deletions below, the plain one
        // and the swiped one.
        m_fx.backend.addFault(del);
        m_list->remove(id);
        QVERIFY(waitUntil([&] { return m_fx.bars().size() == 1; }));
        QVERIFY2(m_fx.bars().at(0).startsWith(QStringLiteral("Failed: ")), qPrintable(m_fx.bars().at(0)));

        // A swiped row that stays is put back.
        QSignalSpy back(m_list, &SourceListController::swipeRemovalFailed);
        m_list->removeSwiped(id);
        // After this wait the second bar is read at once, so it has to be there by the time the
        // signal has been handled.
        QVERIFY(back.wait());
        QCOMPARE(back.at(0).at(0).toString(), id);
        QVERIFY2(m_fx.bars().at(1).startsWith(QStringLiteral("Failed to delete: ")), qPrintable(m_fx.bars().at(1)));
        QVERIFY(rows(1));

        QJsonObject put = refused;
        put.insert("method", "PUT");
        m_fx.backend.addFault(put);
        m_list->toggle(id);
        // The third bar in all, after those of the two failed removals. The index below relies on
        // that order.
        QVERIFY(waitUntil([&] { return m_fx.bars().size() == 3; }));
        QVERIFY(m_fx.bars().at(2).startsWith(QStringLiteral("Failed: ")));
        // The refused update must leave the stored source as it was, still active.
        QVERIFY(Source::fromJson(m_fx.stored(id)).isActive());
    }
};

VELTO_CORE_TEST_MAIN(TestSourceListController)
#include "tst_source_list_controller.moc"
