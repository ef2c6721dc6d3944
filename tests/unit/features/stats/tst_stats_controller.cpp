// The statistics page's logic against the stand-in backend: the rows it shows (eight genres
// against the largest count of all, seven days against the largest of those seven, every
// title), the states of `profileStatsProvider` (loading, the numbers, a reply that fails as a
// whole), the numbers kept for a later visit and while a refresh runs, a retry, another profile,
// and the detail page of a title.
#include "features/profiles/ProfileProviders.h"
#include "features/stats/ProfileStatsProvider.h"
#include "features/stats/StatsController.h"
#include "nav/Router.h"
#include "support/AccountFixture.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::waitUntil;

namespace {

// Every argument has a default, so a test names only the part it is about. `episodes_watched` is
// left out on purpose of the record's rule for it: the page then shows 0 episodes.
QJsonObject replyWith(const QJsonArray& genres = {}, const QJsonArray& days = {}, const QJsonArray& titles = {}, qint64 total = 3600)
{
    return QJsonObject{{"total_watch_time_seconds", total},
                       {"total_items_watched", 12},
                       {"movies_watched", 5},
                       {"series_watched", 4},
                       {"live_watched", 3},
                       {"favorite_genres", genres},
                       {"watch_time_by_day", days},
                       {"most_watched_channels", titles}};
}

// Names are numbered from 1 in list order, so a test can work out the name expected in row i
// without a second table.
QJsonArray genres(const QList<int>& counts)
{
    QJsonArray out;
    for (int i = 0; i < counts.size(); ++i)
        out.append(QJsonObject{{"name", QStringLiteral("Genre %1").arg(i + 1)}, {"count", counts[i]}});
    return out;
}

// Element i lies i days before 17 December 2026, the newest first. `dayRows` uses that same date
// as now, so the labels begin with today and yesterday.
QJsonArray days(const QList<int>& seconds)
{
    QJsonArray out;
    for (int i = 0; i < seconds.size(); ++i)
        out.append(QJsonObject{{"date", QDate(2026, 12, 17).addDays(-i).toString(Qt::ISODate)}, {"seconds", seconds[i]}});
    return out;
}

// A row without the key would read as 0, and the list keeps one entry per row, so comparing it
// also checks the number of rows.
QList<double> fractionsOf(const QVariantList& rows)
{
    QList<double> out;
    for (const QVariant& row : rows)
        out << row.toMap().value(QStringLiteral("fraction")).toDouble();
    return out;
}

// A null or missing value becomes an empty text, which is what the title without a poster is
// compared with.
QStringList valuesOf(const QVariantList& rows, const char* key)
{
    QStringList out;
    for (const QVariant& row : rows)
        out << row.toMap().value(QLatin1String(key)).toString();
    return out;
}

}  // namespace

class TestStatsController : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    // Set anew by `init` for each test. It must not be used once the harness has destroyed the
    // element.
    StatsController* m_page = nullptr;

    QString statsPath(const QString& profile) const { return QStringLiteral("/profiles/%1/stats").arg(profile); }
    // Counts the reads the backend has recorded for this profile, so tests compare against an
    // earlier count instead of assuming a fixed total.
    int statsReads(const QString& profile) { return int(m_fx.requests(QStringLiteral("GET"), statsPath(profile)).size()); }
    // Holds at once if numbers are already shown, and the page stays Loaded during a refresh.
    // After a refresh, wait for a new value instead of this.
    bool loaded() { return waitUntil([&] { return m_page->state() == StatsController::Loaded; }); }
    // The stand-in's reply from now on, read again.
    void showStats(const QJsonObject& stats)
    {
        // The reply is stored before the refresh; the other way round the refresh could still
        // fetch the old one.
        m_fx.backend.setProfileStats(m_fx.profile, stats);
        m_page->refresh();
    }

private slots:
    // The backend is started once for the whole class; `init` and `cleanup` set up and tear down
    // the fixture around every test and every data row.
    void initTestCase() { QVERIFY(m_fx.backend.start()); }
    void init()
    {
        QVERIFY(m_fx.setUp("StatsController"));
        m_page = m_fx.element<StatsController>();
        QVERIFY(m_page);
    }
    void cleanup() { m_fx.tearDown(); }

    void genreRows_data()
    {
        QTest::addColumn<QList<int>>("counts");
        QTest::addColumn<QList<double>>("fractions");
        // The tenth count, 20, is the divisor although only eight rows are shown: 5/20 is 0.25 and
        // 10/20 is 0.5. Dividing by the largest visible count, 10, would give 0.5 and 1.
        QTest::newRow("ten genres, the largest count past the eighth")
            << QList<int>{5, 10, 1, 2, 3, 4, 6, 7, 8, 20} << QList<double>{0.25, 0.5, 0.05, 0.1, 0.15, 0.2, 0.3, 0.35};
        // With a largest count of 0 there is nothing to divide by; the bars have to be 0, not an
        // undefined number.
        QTest::newRow("every count 0") << QList<int>{0, 0, 0} << QList<double>{0, 0, 0};
        QTest::newRow("one genre") << QList<int>{4} << QList<double>{1};
        QTest::newRow("none") << QList<int>{} << QList<double>{};
    }
    void genreRows()
    {
        QFETCH(QList<int>, counts);
        QFETCH(QList<double>, fractions);
        const QVariantList rows = StatsController::genreRows(ProfileStats::fromJson(replyWith(genres(counts))));
        // Lists of different length do not compare equal, so this also holds the limit of eight
        // rows.
        QCOMPARE(fractionsOf(rows), fractions);
        // In the reply's order.
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].toMap().value(QStringLiteral("name")).toString(), QStringLiteral("Genre %1").arg(i + 1));
    }

    void dayRows_data()
    {
        QTest::addColumn<QList<int>>("seconds");
        QTest::addColumn<QList<double>>("fractions");
        QTest::addColumn<QStringList>("times");
        // The divisor is 3660, the largest of the first seven; 99999 and 7320 lie beyond them and
        // must not shrink the bars. So 1830 gives 0.5 and 366 gives 0.1. The times follow the
        // day's rule: 366 s are 6 minutes and the last 6 seconds are dropped.
        QTest::newRow("nine days, the largest past the seventh")
            << QList<int>{45, 60, 3660, 0, 1830, 915, 366, 99999, 7320} << QList<double>{45.0 / 3660, 60.0 / 3660, 1, 0, 0.5, 0.25, 0.1}
            << QStringList{"45s", "1m", "1h 1m", "0s", "30m", "15m", "6m"};
        QTest::newRow("every day 0") << QList<int>{0, 0} << QList<double>{0, 0} << QStringList{"0s", "0s"};
    }
    void dayRows()
    {
        QFETCH(QList<int>, seconds);
        QFETCH(QList<double>, fractions);
        QFETCH(QStringList, times);
        const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
        const QVariantList rows = StatsController::dayRows(ProfileStats::fromJson(replyWith({}, days(seconds))), now);
        QCOMPARE(fractionsOf(rows), fractions);
        QCOMPARE(valuesOf(rows, "time"), times);
        // Both sides are cut to what exists: at most three labels are compared, and only two for
        // the row with two days.
        QCOMPARE(valuesOf(rows, "label").mid(0, 3), (QStringList{"today", "yesterday", "Tue, 15/12"}).mid(0, rows.size()));
    }

    void titleRows()
    {
        const QJsonArray titles{
            QJsonObject{{"channel_id", "s1"}, {"name", "Show"}, {"type", "series"}, {"poster_url", "http://img/s1.jpg"}, {"total_time_seconds", 3660}},
            QJsonObject{{"channel_id", "m1"}, {"name", "Film"}, {"type", "movie"}, {"poster_url", QJsonValue::Null}, {"total_time_seconds", 45}}};
        const QVariantList rows = StatsController::titleRows(ProfileStats::fromJson(replyWith({}, {}, titles)));
        QCOMPARE(valuesOf(rows, "channelId"), (QStringList{"s1", "m1"}));
        QCOMPARE(valuesOf(rows, "posterUrl"), (QStringList{"http://img/s1.jpg", ""}));
        // The total's rule: no seconds.
        QCOMPARE(valuesOf(rows, "time"), (QStringList{"1h 1m", "0m"}));
    }

    // Fetched once: a later visit shows the kept numbers at once, without a request.
    void loadsOnceAndKeepsTheNumbers()
    {
        QCOMPARE(m_page->state(), StatsController::Loading);
        // Nothing counted yet.
        QVERIFY(loaded());
        QCOMPARE(m_page->watchTime(), QStringLiteral("0m"));
        showStats(replyWith(genres({3, 1}), days({60}), {}, 90061));
        // Waits for the new text, not for the state: the page is already Loaded with "0m", so
        // waiting for Loaded would return before the refresh is answered.
        QVERIFY(waitUntil([&] { return m_page->watchTime() == QStringLiteral("25h 1m"); }));
        QCOMPARE(m_page->itemsWatched(), 12);
        QCOMPARE(m_page->moviesWatched(), 5);
        QCOMPARE(m_page->seriesWatched(), 4);
        QCOMPARE(m_page->liveWatched(), 3);
        QCOMPARE(m_page->episodesWatched(), 0);
        QCOMPARE(m_page->genres().size(), 2);
        QCOMPARE(m_page->days().size(), 1);
        QCOMPARE(m_page->mostWatched().size(), 0);
        // Taken after the refreshed numbers have arrived, so the first read and the refresh are
        // both counted and any later read would stand out.
        const int read = statsReads(m_fx.profile);

        // The page closes; the provider keeps the numbers for the next visit.
        m_fx.harness().destroyElement();
        // The page is gone, so the provider is read directly. Not loading matters as much as
        // having a value: a fetch started by this read could still carry the old numbers.
        const AsyncValue<ProfileStats> kept = m_fx.container().read(profileStatsProvider);
        QVERIFY(kept.hasValue() && !kept.isLoading());
        QCOMPARE(kept.value().totalWatchTimeSeconds(), 90061);
        // Without a round trip to the backend first, the count below could be compared before an
        // unwanted request had arrived, and would match too early.
        QVERIFY(velto::test::sendMarker(m_fx.backend, m_fx.container()));
        QCOMPARE(statsReads(m_fx.profile), read);
    }

    // A refresh reads again; the old numbers stay meanwhile.
    void aRefreshKeepsTheOldNumbersMeanwhile()
    {
        QVERIFY(loaded());
        showStats(replyWith({}, {}, {}, 60));
        QVERIFY(waitUntil([&] { return m_page->watchTime() == QStringLiteral("1m"); }));
        const int read = statsReads(m_fx.profile);
        // Stored without `showStats`, because that would refresh at once, before the delay below
        // is in place.
        m_fx.backend.setProfileStats(m_fx.profile, replyWith({}, {}, {}, 7200));
        // Holds back one reply for 400 ms, which leaves time to look at the page while the refresh
        // is under way.
        m_fx.backend.addFault(QJsonObject{{"method", "GET"}, {"path", statsPath(m_fx.profile)}, {"delay_ms", 400}, {"times", 1}});
        m_page->refresh();
        // Once the backend has recorded the request, the refresh is truly running and its answer
        // is still held back; only then do the two checks below say something about the old
        // numbers.
        QVERIFY(waitUntil([&] { return statsReads(m_fx.profile) == read + 1; }));
        QCOMPARE(m_page->state(), StatsController::Loaded);
        QCOMPARE(m_page->watchTime(), QStringLiteral("1m"));
        QVERIFY(waitUntil([&] { return m_page->watchTime() == QStringLiteral("2h 0m"); }));
    }

    // A refused request or a reply that does not read fails the whole page, also after numbers
    // were shown; a retry reads again.
    void failuresShowTheErrorAndRetry_data()
    {
        QTest::addColumn<QJsonObject>("fault");
        QTest::addColumn<QJsonObject>("stored");
        QTest::newRow("a refused request") << QJsonObject{{"status", 403}} << replyWith();
        // The status says success, so this fails only when the body is read.
        QTest::newRow("a list instead of an object") << QJsonObject{{"status", 200}, {"body", QJsonArray{1, 2}}} << replyWith();
        QJsonObject missing = replyWith();
        missing.remove(QStringLiteral("total_watch_time_seconds"));
        // An empty fault means that none is added: the request succeeds and the stored reply
        // itself is what cannot be read.
        QTest::newRow("a required key missing") << QJsonObject{} << missing;
        QTest::newRow("a genre that is no object") << QJsonObject{} << replyWith(QJsonArray{"Drama"});
    }
    void failuresShowTheErrorAndRetry()
    {
        QFETCH(QJsonObject, fault);
        QFETCH(QJsonObject, stored);
        // Numbers are shown first, so the failure has to replace them rather than leave them
        // standing as a running refresh does.
        QVERIFY(loaded());
        m_fx.backend.setProfileStats(m_fx.profile, stored);
        // Method and path are added here because the data function runs before `init`, when this
        // test's profile is not yet known.
        if (!fault.isEmpty()) {
            fault.insert(QStringLiteral("method"), QStringLiteral("GET"));
            fault.insert(QStringLiteral("path"), statsPath(m_fx.profile));
            m_fx.backend.addFault(fault);
        }
        m_page->refresh();
        QVERIFY(waitUntil([&] { return m_page->state() == StatsController::Failed; }));
        // Removed before the retry, so that the fault cannot hit the second read too.
        m_fx.backend.clearFaults();
        showStats(replyWith(genres({2})));
        // One genre can come only from the retry's reply; the stored replies before it had none or
        // could not be read.
        QVERIFY(waitUntil([&] { return m_page->state() == StatsController::Loaded && m_page->genres().size() == 1; }));
    }

    // Another profile shows its own numbers.
    void anotherProfileReadsItsOwn()
    {
        QVERIFY(loaded());
        const QString other = m_fx.backend.createProfile(m_fx.tokens.access, QStringLiteral("Other"));
        // Stored before the profile is selected, so the first read already gets 10800 s, "3h 0m".
        m_fx.backend.setProfileStats(other, replyWith({}, {}, {}, 3600 * 3));
        // The profile was created directly at the backend, so the app's list of profiles is out of
        // date and is read again before the new one is selected.
        m_fx.container().invalidate(profilesProvider);
        m_fx.container().notifier(selectedProfileIdProvider).select(other);
        QVERIFY(waitUntil([&] { return m_page->watchTime() == QStringLiteral("3h 0m"); }));
        // Changing the profile must cause one read of the new profile's numbers, not one for each
        // provider that changed on the way.
        QCOMPARE(statsReads(other), 1);
    }

    void aTitleOpensItsDetailPage()
    {
        QVERIFY(loaded());
        // The space in the id shows that it is encoded for the path: "m 1" has to arrive as
        // "m%201".
        m_page->openTitle(QStringLiteral("m 1"));
        QVERIFY(waitUntil([&] { return m_fx.harness().router().location() == QStringLiteral("/channel/m%201"); }));
    }
};

VELTO_CORE_TEST_MAIN(TestStatsController)
#include "tst_stats_controller.moc"
