// The statistics page in the real application against the stand-in backend, its dates against
// a clock set to a known day: the header with the total and its pills, the three kinds, eight
// genre bars, the most-watched titles that open their detail page, seven days labelled today,
// yesterday and by weekday; the sections an empty reply leaves out; the error view and its retry;
// the numbers kept for a later visit; the pull that reads them again; the numbers of a profile
// computed from what it watched. Screenshots at 420, 1000 and 1920 wide.
#include "base/Clock.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/profiles/ProfileProviders.h"
#include "features/stats/ProfileStatsProvider.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

// Thursday 17 December 2026, 15:30 local time.
const QDateTime kNow(QDate(2026, 12, 17), QTime(15, 30));

QJsonObject fullStats()
{
    QJsonArray genres;
    const QStringList names{"Drama", "Comedy", "Science Fiction and Fantasy", "Action", "Horror", "Romance", "Documentary", "Animation", "Thriller",
                            "Western"};
    // Deliberately unsorted, with the largest count at index 8, outside the eight shown. A bar
    // scaled by the shown genres alone would come out too long: 12 of 12 instead of 12 of 20.
    const QList<int> counts{12, 9, 8, 7, 6, 5, 4, 3, 20, 1};
    for (int i = 0; i < names.size(); ++i)
        genres.append(QJsonObject{{"name", names[i]}, {"count", counts[i]}});
    QJsonArray days;
    // Index 7 holds by far the largest value but lies outside the seven days shown, so it must not
    // shrink their bars.
    const QList<int> seconds{45, 3660, 1800, 60, 7200, 0, 600, 99999, 300};
    // Entry i lies i days before the fixed day: 0 is 17 December, 2 is Tuesday the 15th.
    for (int i = 0; i < seconds.size(); ++i)
        days.append(QJsonObject{{"date", kNow.date().addDays(-i).toString(Qt::ISODate)}, {"seconds", seconds[i]}});
    // Swaps the seventh day for one whose date cannot be read. The page has to show such a text as
    // it came and keep its 600 seconds.
    days.replace(6, QJsonObject{{"date", "sometime"}, {"seconds", 600}});
    QJsonArray titles;
    // Six titles, m1 to m6, with times from 3660 to 21660 seconds. They have no poster, so the
    // page must cope with a null address.
    for (int i = 1; i <= 6; ++i)
        titles.append(QJsonObject{{"channel_id", QStringLiteral("m%1").arg(i)},
                                  {"name", QStringLiteral("A film with a rather long title %1").arg(i)},
                                  {"type", "movie"},
                                  {"poster_url", QJsonValue::Null},
                                  {"total_time_seconds", 3600 * i + 60}});
    // The total is 25 hours, 1 minute and 1 second (90000 + 60 + 1), so the text also shows that
    // leftover seconds are dropped.
    return QJsonObject{{"total_watch_time_seconds", 90061}, {"total_items_watched", 42}, {"movies_watched", 20},
                       {"series_watched", 15},              {"live_watched", 7},         {"episodes_watched", 88},
                       {"favorite_genres", genres},         {"watch_time_by_day", days}, {"most_watched_channels", titles}};
}

// A valid reply with no content except the given total. It has no episodes_watched key, and the
// page answers that by leaving out the episodes pill, so that key is optional, unlike
// live_watched.
QJsonObject emptyStats(qint64 total)
{
    return QJsonObject{{"total_watch_time_seconds", total}, {"total_items_watched", 0}, {"movies_watched", 0},
                       {"series_watched", 0},               {"live_watched", 0},        {"favorite_genres", QJsonArray{}},
                       {"watch_time_by_day", QJsonArray{}}, {"most_watched_channels", QJsonArray{}}};
}

}  // namespace

class TestStatsScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Created after the backend has started and the clock is fixed, and destroyed before the clock
    // is released.
    std::unique_ptr<AppHarness> m_app;
    // The profile whose reply the tests set. The last test switches to a second profile, which has
    // no set reply.
    QString m_profile;
    QString m_access;

    Router& router() { return *m_app->container().read(routerProvider); }
    QString statsPath() const { return QStringLiteral("/profiles/%1/stats").arg(m_profile); }
    // Counts only reads for the main profile, and only those since init last cleared the recorded
    // requests.
    int reads() { return int(m_backend.requests(statsPath()).size()); }
    // Can be called whether or not the page is open, since it pushes the route only from
    // elsewhere. Each step waits for the one before, and the first to fail is logged, so a false
    // result can be traced to the route, the page or its settling.
    bool openStats()
    {
        if (m_app->routerPath() != QStringLiteral("/stats"))
            router().push(QStringLiteral("/stats"));
        if (!m_app->waitForPath(QStringLiteral("/stats")))
            qWarning() << "not at /stats:" << m_app->routerPath();
        else if (!m_app->waitForItem(QStringLiteral("statsPage")))
            qWarning() << "no stats page";
        else if (!m_app->waitForPageSettled(QStringLiteral("statsPage")))
            qWarning() << "the stats page did not settle";
        else
            return true;
        return false;
    }
    // Expects the statistics page to lie directly on the settings page. It waits until that page
    // has settled, so that the next push does not begin in the middle of a transition.
    void leave()
    {
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/settings")));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("sourcesSection")));
    }
    // Gives the text of a named part inside one row. A missing row or part gives an empty string,
    // so the comparison fails with both values printed.
    QString partOf(const QString& row, const char* part)
    {
        QQuickItem* r = m_app->find(row);
        QQuickItem* item = r ? childNamed(r, QString::fromLatin1(part)) : nullptr;
        return item ? item->property("text").toString() : QString();
    }
    // The bar's share of its track, from 0 to 1. A missing bar or a track without width gives -1,
    // which keeps it apart from a real bar of length 0.
    double barOf(const QString& row)
    {
        QQuickItem* r = m_app->find(row);
        QQuickItem* bar = r ? childNamed(r, QStringLiteral("bar")) : nullptr;
        return bar && bar->parentItem()->width() > 0 ? bar->width() / bar->parentItem()->width() : -1;
    }
    // Counts the rows that exist among the numbers 0 to upTo - 1. Callers ask for more than they
    // expect, for example 10 where 8 are right, so surplus rows are noticed.
    int countNamed(const QString& prefix, int upTo)
    {
        int n = 0;
        for (int i = 0; i < upTo; ++i)
            n += m_app->find(prefix + QString::number(i)) != nullptr;
        return n;
    }
    void screenshots(const QString& name)
    {
        for (const int width : {420, 1000, 1920}) {
            m_app->resize(width, width == 1920 ? 1080 : 800);
            // The new size arrives later, and a picture taken too early would show the old layout.
            QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
            QVERIFY(velto::test::waitForAnimations(m_app->window()));
            m_app->screenshot(QStringLiteral("%1-%2").arg(name).arg(width));
        }
        // Goes back to the size that initTestCase set, because the scrolling and clicking after it
        // assume that layout.
        m_app->resize(1000, 800);
    }
    // Scrolls to a share of the possible way, with 0 at the top and 1 at the bottom.
    void scrollTo(qreal fraction)
    {
        QQuickItem* content = m_app->find(QStringLiteral("statsContent"));
        const qreal max = content->property("contentHeight").toReal() - content->height();
        // If the content is shorter than the view, the possible way is negative; the lower bound
        // of 0 keeps the page at its top.
        content->setProperty("contentY", std::max(0.0, max * fraction));
        QVERIFY(velto::test::waitForFrame(m_app->window()));
    }

private slots:
    void initTestCase()
    {
        // Fixed before the application exists, so no date is worked out from the real day.
        clock::setForTesting([] { return kNow; });
        QVERIFY(m_backend.start());
        const auto tokens = m_backend.registerUser(QStringLiteral("stats@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        // Set before the application starts, so the page's first read already finds it.
        m_backend.setProfileStats(m_profile, fullStats());

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.startLocation = QStringLiteral("/profiles?manual=1");
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->container().notifier(selectedProfileIdProvider).select(m_profile);
        // The settings page is placed beneath the statistics page and gives leave() something to
        // return to.
        router().push(QStringLiteral("/settings"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/settings")));
        QVERIFY(m_app->waitForItem(QStringLiteral("sourcesSection")));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("sourcesSection")));
        m_app->resize(1000, 800);
    }
    // Runs before each test and each data row, so the request counts start at 0, but the page and
    // the numbers it holds stay as they are.
    void init()
    {
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanupTestCase()
    {
        m_app.reset();
        // The empty function takes the fixed time away again, after the application that used it
        // is gone.
        clock::setForTesting({});
    }

    void showsEveryBlock()
    {
        QVERIFY(openStats());
        QVERIFY(m_app->waitForItem(QStringLiteral("statsWatchTime")));
        QCOMPARE(m_app->textOf(QStringLiteral("statsWatchTime")), QStringLiteral("25h 1m"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsItemsPill")), QStringLiteral("42 items watched"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsEpisodesPill")), QStringLiteral("88 episodes"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsMoviesCount")), QStringLiteral("20"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsSeriesCount")), QStringLiteral("15"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsLiveCount")), QStringLiteral("7"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsGenresTitle")), QStringLiteral("Favorite Genres"));

        // Eight of the ten genres, against the largest count of all ten (20, the ninth).
        QCOMPARE(countNamed(QStringLiteral("statsGenre_"), 10), 8);
        // 12 of 20 is 0.6. Measured against the shown genres only, this bar would be full.
        QVERIFY(qAbs(barOf(QStringLiteral("statsGenre_0")) - 12.0 / 20) < 0.01);
        // The eighth genre has 3 of 20, which is 0.15. Its place shows that the page keeps the
        // order of the reply.
        QVERIFY(qAbs(barOf(QStringLiteral("statsGenre_7")) - 3.0 / 20) < 0.01);
        screenshots(QStringLiteral("stats-top"));

        // Seven of the nine days, against the largest of those seven (7200 s).
        scrollTo(1);
        QCOMPARE(m_app->textOf(QStringLiteral("statsDaysTitle")), QStringLiteral("Recent Activity"));
        QCOMPARE(countNamed(QStringLiteral("statsDay_"), 9), 7);
        // The first two days have words, the next four a weekday with day and month, and the
        // unreadable date appears unchanged.
        const QStringList labels{"today", "yesterday", "Tue, 15/12", "Mon, 14/12", "Sun, 13/12", "Sat, 12/12", "sometime"};
        // In the order of the reply: 3660 seconds give 1h 1m and 7200 give 2h 0m. Below a minute a
        // day shows its seconds, so 0 reads 0s here, while the total at the top would read 0m.
        const QStringList times{"45s", "1h 1m", "30m", "1m", "2h 0m", "0s", "10m"};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(partOf(QStringLiteral("statsDay_%1").arg(i), "label"), labels[i]);
            QCOMPARE(partOf(QStringLiteral("statsDay_%1").arg(i), "time"), times[i]);
        }
        QVERIFY(qAbs(barOf(QStringLiteral("statsDay_4")) - 1.0) < 0.01);
        // 3660 of 7200 is about 0.51. Had the 99999 of the eighth day counted, the bar would be
        // under 0.04.
        QVERIFY(qAbs(barOf(QStringLiteral("statsDay_1")) - 3660.0 / 7200) < 0.01);
        // A day without watching keeps its row with an empty bar; a missing bar would give -1.
        QCOMPARE(barOf(QStringLiteral("statsDay_5")), 0.0);
        screenshots(QStringLiteral("stats-bottom"));
        // One request fed all the blocks, and neither scrolling nor changing the window's size
        // caused another.
        QCOMPARE(reads(), 1);
    }

    void aTitleOpensItsDetailPage()
    {
        QVERIFY(openStats());
        // Brings the list of titles into view, because the click needs the row on screen.
        scrollTo(0.6);
        QVERIFY(m_app->waitForItem(QStringLiteral("statsTitle_m2")));
        QCOMPARE(m_app->textOf(QStringLiteral("statsMostWatchedTitle")), QStringLiteral("Most Watched"));
        QVERIFY(m_app->click(QStringLiteral("statsTitle_m2")));
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/m2")));
        // Goes back to the statistics page, which the next test expects to be open when it leaves.
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/stats")));
    }

    // A later visit shows the kept numbers without a request; a pull reads them again.
    void keptForALaterVisitAndPulledAgain()
    {
        // The page is still open from the test before, so leaving comes first; otherwise openStats
        // would find it there and no second visit would take place.
        leave();
        QVERIFY(openStats());
        QCOMPARE(m_app->textOf(QStringLiteral("statsWatchTime")), QStringLiteral("25h 1m"));
        // A marker sent after the visit began is answered after any read it made.
        QVERIFY(velto::test::sendMarker(m_backend, m_app->container()));
        // Checked only after the marker. Without it, a late request could arrive after the count
        // and go unnoticed.
        QCOMPARE(reads(), 0);

        // The new reply is set before the pull and differs from the kept numbers, so 59m on the
        // page can only come from a new read.
        m_backend.setProfileStats(m_profile, emptyStats(3599));
        // The pull has to begin at the top of the content; further down, the same movement would
        // merely scroll.
        scrollTo(0);
        QQuickItem* content = m_app->find(QStringLiteral("statsContent"));
        // Starts in the middle of the content, 40 pixels below its top edge.
        const QPoint from = content->mapToScene(QPointF(content->width() / 2, 40)).toPoint();
        QTest::mousePress(m_app->window(), Qt::LeftButton, {}, from);
        // Goes down 240 pixels in 24 moves of 10, with a pause at each, so that the page takes it
        // for a drag and not for a jump.
        for (int dy = 10; dy <= 240; dy += 10) {
            QTest::mouseMove(m_app->window(), from + QPoint(0, dy), 10);
        }
        QTest::mouseRelease(m_app->window(), Qt::LeftButton, {}, from + QPoint(0, 240), 10);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("statsWatchTime")) == QStringLiteral("59m"); }));
        // The whole pull leads to a single request, however many moves it consists of.
        QCOMPARE(reads(), 1);

        // The empty lists leave out their sections; the header and the three kinds stay.
        QVERIFY(!m_app->find(QStringLiteral("statsGenresTitle")));
        QVERIFY(!m_app->find(QStringLiteral("statsMostWatchedTitle")));
        QVERIFY(!m_app->find(QStringLiteral("statsDaysTitle")));
        // Missing because the reply has no such key; the items pill below stays even with the
        // value 0.
        QVERIFY(!m_app->find(QStringLiteral("statsEpisodesPill")));
        QCOMPARE(m_app->textOf(QStringLiteral("statsItemsPill")), QStringLiteral("0 items watched"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsMoviesCount")), QStringLiteral("0"));
        screenshots(QStringLiteral("stats-empty"));
    }

    // The formats of the total, one reply at a time.
    void totals_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("shown");
        // The rows run in this order, and each expects a text other than the one left by the row
        // before (59m, 0m, 59m, 1h 0m), so the old text can never satisfy the wait.
        QTest::newRow("0") << qint64(0) << "0m";
        // One second short of an hour: the minutes are cut off, not rounded up.
        QTest::newRow("3599") << qint64(3599) << "59m";
        // The first value with hours, which keeps its zero minutes.
        QTest::newRow("3600") << qint64(3600) << "1h 0m";
    }
    void totals()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, shown);
        m_backend.setProfileStats(m_profile, emptyStats(seconds));
        QVERIFY(openStats());
        // The page keeps its numbers and would not ask again by itself, so the provider is told to
        // drop them.
        m_app->container().invalidate(profileStatsProvider);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("statsWatchTime")) == shown; }));
    }

    // A reply that lacks a required key fails the page; the retry reads again.
    void failsAsAWholeAndRetries()
    {
        QJsonObject broken = fullStats();
        // All the other keys stay valid, so the failure can only come from this one.
        broken.remove(QStringLiteral("live_watched"));
        m_backend.setProfileStats(m_profile, broken);
        QVERIFY(openStats());
        m_app->container().invalidate(profileStatsProvider);
        QVERIFY(m_app->waitForItem(QStringLiteral("statsError")));
        // The page shows the error alone, without the parts of the reply that could be read.
        QVERIFY(!m_app->find(QStringLiteral("statsContent")));
        QQuickItem* error = m_app->find(QStringLiteral("statsError"));
        QCOMPARE(error->property("message").toString(), QStringLiteral("Failed to load statistics"));
        screenshots(QStringLiteral("stats-error"));

        // The good reply has to be in place before the click, because the retry reads at once.
        m_backend.setProfileStats(m_profile, fullStats());
        // Searched within the error view, since the name is not special to this page.
        QQuickItem* retry = childNamed(error, QStringLiteral("errorRetry"));
        QVERIFY(retry);
        QVERIFY(m_app->clickItem(retry));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("statsWatchTime")) == QStringLiteral("25h 1m"); }));
        QVERIFY(!m_app->find(QStringLiteral("statsError")));
    }

    // Another profile that set nothing: its numbers come from what it watched, reported as the
    // player reports it, a film yesterday and again today, a second film and two episodes today.
    void computedFromWhatWasWatched()
    {
        // No reply is set for this profile, so the backend has to work the numbers out from the
        // progress reported below.
        const QString viewer = m_backend.createProfile(m_access, QStringLiteral("Viewer"));
        const QString source = m_backend.seedMovies(m_access, viewer, 2);
        QJsonArray season;
        // Eight episodes exist but only two are watched, so the counts must follow the history and
        // not the catalogue.
        for (int e = 1; e <= 8; ++e)
            season.append(QJsonObject{{"id", QStringLiteral("x1e%1").arg(e)}, {"name", QStringLiteral("Episode %1").arg(e)},
                                      {"episode_number", e}, {"season_number", 1}});
        // Gives m1 and m2 known names, which the list of most-watched titles is compared with
        // later.
        const QJsonArray films{QJsonObject{{"id", "m1"}, {"name", "The First Film"}, {"stream_url", "http://media.example/m1"}},
                               QJsonObject{{"id", "m2"}, {"name", "The Second Film"}, {"stream_url", "http://media.example/m2"}}};
        m_backend.seedCatalogue({{"source_id", source},
                                 {"categories", QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", films}},
                                                           QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                                                       {"items", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "The Show"},
                                                                                                        {"episodes", QJsonObject{{"1", season}}}}}}}}}});
        // The backend's day follows the page's: yesterday at this time first.
        const qint64 shift = kNow.toSecsSinceEpoch() - QDateTime::currentSecsSinceEpoch();
        m_backend.advanceClock(shift - 86400);

        Container& app = m_app->container();
        // The list of profiles was read before this one existed, so it has to be read again for
        // the selection to find it.
        app.invalidate(profilesProvider);
        app.notifier(selectedProfileIdProvider).select(viewer);
        // Asks for a value before looking at it, as the profile may still be loading. Progress
        // reported before the switch is complete could count for the other profile.
        QVERIFY(waitUntil([&] { return app.read(currentProfileProvider).hasValue() && app.read(currentProfileProvider).value().id() == viewer; }));
        const auto service = app.read(watchHistoryServiceProvider);
        // Describes an episode of season 1 with the id used in the catalogue, such as x1e2 for
        // number 2.
        const auto episode = [](int e) {
            return ProgressEpisode{QStringLiteral("x1e%1").arg(e), 1, e, QStringLiteral("Episode %1").arg(e), {}};
        };
        // The numbers are the position reached and the full length. This first half hour falls on
        // the day before.
        test::await(service->updateProgress(QStringLiteral("m1"), 1800, 5400));
        // Adds back the day taken off above, so what follows happens at the page's own time.
        m_backend.advanceClock(86400);
        // Going from 1800 to 3600 adds only the difference, so today gains 1800 seconds for this
        // film.
        test::await(service->updateProgress(QStringLiteral("m1"), 3600, 5400));
        test::await(service->updateProgress(QStringLiteral("m2"), 1200, 2700));
        // The second film reaches its end: 1200 and then 1500 more make 2700 seconds.
        test::await(service->updateProgress(QStringLiteral("m2"), 2700, 2700));
        test::await(service->updateProgress(QStringLiteral("x1"), 1500, 1500, episode(1)));
        // This episode stops at 600 of 1500, so its time counts although it is not finished.
        test::await(service->updateProgress(QStringLiteral("x1"), 600, 1500, episode(2)));

        QVERIFY(openStats());
        app.invalidate(profileStatsProvider);
        // 3600 for the first film, 2700 for the second and 1500 + 600 for the series make 8400
        // seconds, which is 2h 20m.
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("statsWatchTime")) == QStringLiteral("2h 20m"); }));
        // Two films and one series; the two episodes count as a single item.
        QCOMPARE(m_app->textOf(QStringLiteral("statsItemsPill")), QStringLiteral("3 items watched"));
        // Only the episode played to its end counts as watched.
        QCOMPARE(m_app->textOf(QStringLiteral("statsEpisodesPill")), QStringLiteral("1 episodes"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsMoviesCount")), QStringLiteral("2"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsSeriesCount")), QStringLiteral("1"));
        QCOMPARE(m_app->textOf(QStringLiteral("statsLiveCount")), QStringLiteral("0"));

        // The genres of the three titles, each counted once per title, most first.
        const ProfileStats stats = test::await(app.future(profileStatsProvider));
        int genresOfTitles = 0;
        // Adds up the genres that the backend lists for the three titles. If each genre counts
        // once for each title, the counts on the page must come to the same sum.
        for (const char* id : {"m1", "m2", "x1"})
            genresOfTitles += m_backend.call("GET", QStringLiteral("/profiles/%1/channels/%2").arg(viewer, QLatin1String(id)), m_access)
                                  .toObject()
                                  .value(QLatin1String("channel"))
                                  .toObject()
                                  .value(QLatin1String("tmdb_genres"))
                                  .toArray()
                                  .size();
        // Without any genre the comparison of sums would pass as 0 against 0 and prove nothing.
        QVERIFY(genresOfTitles > 0);
        qint64 counted = 0;
        for (qsizetype i = 0; i < stats.favoriteGenres().size(); ++i) {
            counted += stats.favoriteGenres()[i].count;
            // Three titles were watched, so a larger count would mean that a title was counted by
            // episode or by report.
            QVERIFY(stats.favoriteGenres()[i].count <= 3);
            if (i > 0)
                QVERIFY(stats.favoriteGenres()[i].count <= stats.favoriteGenres()[i - 1].count);
        }
        QCOMPARE(counted, genresOfTitles);
        QVERIFY(m_app->find(QStringLiteral("statsGenresTitle")));
        QCOMPARE(countNamed(QStringLiteral("statsGenre_"), 10), std::min(8, int(stats.favoriteGenres().size())));
        // The list is sorted, so its first genre has the largest count and fills its track.
        QVERIFY(qAbs(barOf(QStringLiteral("statsGenre_0")) - 1.0) < 0.01);

        // The titles watched longest first, with their posters.
        QStringList titles;
        QList<qint64> times;
        for (const WatchedChannel& c : stats.mostWatchedChannels()) {
            titles << c.channelId;
            times << c.totalTimeSeconds;
            QVERIFY(c.posterUrl.has_value());
        }
        QCOMPARE(titles, (QStringList{"m1", "m2", "x1"}));
        // The series has one entry with the time of both episodes, 1500 + 600. Together the three
        // values make the 8400 seconds of the total.
        QCOMPARE(times, (QList<qint64>{3600, 2700, 2100}));
        QCOMPARE(stats.mostWatchedChannels()[0].name, QStringLiteral("The First Film"));
        screenshots(QStringLiteral("stats-watched-top"));

        // Today and yesterday, each against the larger.
        scrollTo(1);
        QVERIFY(m_app->waitForItem(QStringLiteral("statsTitle_m1")));
        // Only days on which something was watched have a row; the other days of the week are not
        // filled in.
        QCOMPARE(countNamed(QStringLiteral("statsDay_"), 7), 2);
        QCOMPARE(partOf(QStringLiteral("statsDay_0"), "label"), QStringLiteral("today"));
        // Today's part is 1800 + 2700 + 1500 + 600 = 6600 seconds.
        QCOMPARE(partOf(QStringLiteral("statsDay_0"), "time"), QStringLiteral("1h 50m"));
        QCOMPARE(partOf(QStringLiteral("statsDay_1"), "label"), QStringLiteral("yesterday"));
        QCOMPARE(partOf(QStringLiteral("statsDay_1"), "time"), QStringLiteral("30m"));
        // 1800 of 6600 is about 0.27, as today's time is the larger of the two.
        QVERIFY(qAbs(barOf(QStringLiteral("statsDay_1")) - 1800.0 / 6600) < 0.01);
        screenshots(QStringLiteral("stats-watched-bottom"));

        // A title taken out of the history takes its time with it.
        test::await(service->deleteHistory(QStringLiteral("m2")));
        app.invalidate(profileStatsProvider);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("statsWatchTime")) == QStringLiteral("1h 35m"); }));
        QCOMPARE(m_app->textOf(QStringLiteral("statsMoviesCount")), QStringLiteral("1"));
        // The moves of the backend's clock add up to zero: shift - 86400, then + 86400, then -
        // shift.
        m_backend.advanceClock(-shift);
    }
};

VELTO_TEST_MAIN(TestStatsScreen)
#include "tst_stats_screen.moc"
