// What the home page's gate decides from the profile's sources (the table of source states that
// lead to the shell, the waiting page, onboarding or the skeleton), what the tabs learn about the
// synchronisations that run, and the delays of the automatic reloads.
#include "features/home/HomeGate.h"
#include "features/home/HomeReadiness.h"
#include "features/sources/SourceSyncStatus.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;

namespace {

const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00Z"), Qt::ISODate);

// A source by its flags: "a" active, "c" content syncing, "l" live syncing, "t" TMDB syncing,
// "m" first match done, "s" synchronised once, "n" made 59 s ago (else a day ago).
Source source(const QString& flags)
{
    QJsonObject json{{"id", "s"},
                     {"user_id", "u"},
                     {"name", "Source"},
                     {"url", "http://m3u.example/list.m3u"},
                     {"is_active", flags.contains('a')},
                     {"content_sync_in_progress", flags.contains('c')},
                     {"live_sync_in_progress", flags.contains('l')},
                     {"tmdb_sync_in_progress", flags.contains('t')},
                     {"tmdb_initial_match_done", flags.contains('m')},
                     {"created_at", kNow.addSecs(flags.contains('n') ? -59 : -86400).toString(Qt::ISODate)}};
    if (flags.contains('s'))
        json.insert("last_synced_at", kNow.addSecs(-3600).toString(Qt::ISODate));
    return Source::fromJson(json);
}

SourceList sources(const QStringList& each)
{
    SourceList out;
    for (const QString& flags : each)
        out.append(source(flags));
    return out;
}

}  // namespace

Q_DECLARE_METATYPE(velto::HomeGate::Page)

class TestHomeGate : public QObject {
    Q_OBJECT

private slots:
    void thePageForTheSources_data()
    {
        using P = HomeGate::Page;
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<bool>("refreshing");
        QTest::addColumn<P>("page");
        QTest::addColumn<bool>("ready");
        QTest::newRow("no source") << QStringList{} << false << P::Onboarding << false;
        QTest::newRow("no source, reloading") << QStringList{} << true << P::Skeleton << false;
        QTest::newRow("all inactive, though syncing") << QStringList{"c", "tn"} << false << P::Shell << false;
        QTest::newRow("one matched while another syncs") << QStringList{"acs", "am"} << false << P::Shell << false;
        QTest::newRow("matching again after the first match") << QStringList{"atms"} << false << P::Shell << false;
        QTest::newRow("first content sync") << QStringList{"ac"} << false << P::Waiting << false;
        QTest::newRow("content done, first match running") << QStringList{"ats"} << false << P::Waiting << true;
        QTest::newRow("new and never synchronised") << QStringList{"an"} << false << P::Waiting << false;
        QTest::newRow("old and never synchronised") << QStringList{"a"} << false << P::Shell << false;
        QTest::newRow("new but synchronised") << QStringList{"ans"} << false << P::Shell << false;
        QTest::newRow("a refresh decides as for the list") << QStringList{"ac"} << true << P::Waiting << false;
    }
    void thePageForTheSources()
    {
        QFETCH(QStringList, list);
        QFETCH(bool, refreshing);
        QFETCH(HomeGate::Page, page);
        QFETCH(bool, ready);
        const auto decision = HomeGate::decideFromSources(sources(list), refreshing, false, kNow);
        QCOMPARE(decision.page, page);
        QCOMPARE(decision.contentReady, ready);
        // Having chosen to go on, only an empty list leaves the shell.
        const auto chosen = HomeGate::decideFromSources(sources(list), refreshing, true, kNow);
        QCOMPARE(chosen.page, list.isEmpty() ? page : HomeGate::Page::Shell);
    }

    void aNewSourceIsRecentForItsFirstMinute()
    {
        const SourceList fresh = sources({"an"});
        QVERIFY(hasRecentUnsyncedSource(fresh, kNow));
        QVERIFY(hasRecentUnsyncedSource(fresh, kNow.addSecs(-600)));  // made "in the future"
        QVERIFY(!hasRecentUnsyncedSource(fresh, kNow.addSecs(1)));  // 60 s old
        QVERIFY(!hasRecentUnsyncedSource(sources({"ans"}), kNow));
    }

    void whatTheActiveSourcesSynchronise()
    {
        const SyncActivity a = syncActivityOf(sources({"acl", "t", "an"}), kNow);
        QVERIFY(a.catalogueSyncing);
        QVERIFY(a.liveSyncing);
        QVERIFY(!a.tmdbSyncing);  // only an inactive source matches
        QVERIFY(a.recentUnsynced);
        QCOMPARE(syncActivityOf({}, kNow), SyncActivity{});
    }

    void theReloadsAfterAFailure()
    {
        const HomeTimings timings;
        QList<qint64> delays;
        for (int count = 0; count < 7; ++count)
            delays << (retryDelay(timings, count) ? retryDelay(timings, count)->count() : -1);
        QCOMPARE(delays, (QList<qint64>{2000, 4000, 8000, 16000, 30000, -1, -1}));
    }
};

VELTO_CORE_TEST_MAIN(TestHomeGate)
#include "tst_home_gate.moc"
