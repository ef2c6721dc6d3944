// The player page's progress reports and resume against the stand-in backend, over a scripted
// engine and a stand-in page: what a pause reports (nothing below 30 s, the whole length from
// 90 %, nothing without a content id or offline), the saves while playing, what leaving reports,
// and where an item resumes.
#include "features/player/PlaybackProgress.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/FakeControlsHost.h"
#include "support/FakePlayer.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::FakeControlsHost;
using velto::test::FakePlayer;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// Only the save period and the pause before a seek are shortened; the other timings keep their
// defaults. The tests read both values back from here for their waits, so a change here moves the
// waits along with it.
PlaybackTimings progressTimings()
{
    PlaybackTimings t;
    t.progressSave = 250ms;
    t.resumeDelay = 20ms;
    return t;
}

}  // namespace

// One backend serves the whole class, while each test, and each data row, gets its own account,
// profile and container from init(). History seeded by one row therefore sits under a profile that
// the next row does not use. The stages are locals of the test functions, so they are gone before
// cleanup() drops the container they were built on.
class TestPlaybackProgress : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    // Raised on each init(). Rows of one test share its function name, so this number is what
    // keeps their settings files and account addresses apart.
    int m_users = 0;

    // A scripted engine, the page over it, and the progress of an item with these arguments.
    struct Stage {
        // The order of these members matters: they are destroyed in reverse, so the progress goes
        // before the page it was given, and the page before the player it points to.
        FakePlayer player;
        FakeControlsHost page{&player};
        std::unique_ptr<PlaybackProgress> progress;
    };
    // Builds the stage but does not call start(); a test that needs it does so itself. The address
    // and the content id overwrite whatever the given arguments hold, and an empty optional makes
    // an item without a content id.
    std::unique_ptr<Stage> stage(const std::optional<QString>& channelId, PlayerArguments arguments = {})
    {
        auto s = std::make_unique<Stage>();
        arguments.streamUrl = QStringLiteral("http://media.test/film.mkv");
        arguments.channelId = channelId;
        s->progress = std::make_unique<PlaybackProgress>(*m_container, s->page, arguments, progressTimings());
        // The engine's playing state reaches the progress as the page passes it on.
        PlaybackProgress* progress = s->progress.get();
        // The progress is the receiver, so the connection ends with it. The connection also has to
        // exist before playAt(), or the progress would miss the change to playing.
        connect(&s->player, &UnifiedPlayer::playingStream, progress, &PlaybackProgress::onPlaying);
        return s;
    }
    // Length and position are published before the playing state, so they are in place when
    // onPlaying runs. Seconds become whole microseconds, cut and not rounded: 0.5 becomes 500000.
    // A duration of 0 stands for an unknown length.
    static void playAt(FakePlayer& p, double positionSeconds, double durationSeconds)
    {
        p.publishDuration(std::chrono::microseconds(qint64(durationSeconds * 1e6)));
        p.publishPosition(std::chrono::microseconds(qint64(positionSeconds * 1e6)));
        p.publishPlaying(true);
    }
    // Keeps only the POSTs, since other requests to the same history path are not reports.
    std::vector<StandinBackend::Request> historyPosts(const QString& content)
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content)))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    // Looks across all contents and profiles, so a report sent under an unexpected id is found as
    // well.
    std::vector<StandinBackend::Request> historyPosts()
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests())
            if (r.method == QLatin1String("POST") && r.path.contains(QLatin1String("/history/")))
                out.push_back(std::move(r));
        return out;
    }
    // Writes straight to the backend with the account's token, past the container. A failed
    // comparison here leaves only this helper, and the test goes on with its failure recorded. The
    // POST is the test's own, so a test that counts reports clears the request log afterwards.
    void seedHistory(const QString& content, const QJsonObject& body)
    {
        QCOMPARE(m_backend.send("POST", QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content), m_access, body).status, 200);
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QString::number(++m_users)));
        const auto storage = memoryStorage(prefs);
        // The storage used for signing in is the same one the container gets below, so the code
        // under test works with this account.
        const auto account = m_backend.signInNewAccount(QStringLiteral("progress%1@example.com").arg(m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        QVERIFY(!m_profileId.isEmpty());
        // Drops the requests made by signing in, so the log begins with the test's own.
        m_backend.clearRequests();
        m_container = std::make_unique<Container>(std::vector<Override>{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                                        Override::value(tokenStorageProvider, storage)});
    }
    void cleanup()
    {
        m_container.reset();
    }

    // The lower bound counts as reached: 30 s is reported, 25 s is not. At 90 of 100 the report is
    // the full 100, while 89.9 stays below the 90 % mark and is cut to 89, not rounded up to 90.
    // With a length of 0 there is no percentage to take, and the position goes out as it is.
    void aPauseReportsThePosition_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("duration");
        QTest::addColumn<int>("progress");  // -1: nothing reported
        QTest::newRow("25 s") << 25.0 << 6000.0 << -1;
        QTest::newRow("30 s") << 30.0 << 6000.0 << 30;
        QTest::newRow("90 of 100") << 90.0 << 100.0 << 100;
        QTest::newRow("89.9 of 100") << 89.9 << 100.0 << 89;
        QTest::newRow("unknown length") << 45.0 << 0.0 << 45;
    }
    void aPauseReportsThePosition()
    {
        QFETCH(double, position);
        QFETCH(double, duration);
        QFETCH(int, progress);
        auto s = stage(QStringLiteral("m1"));
        playAt(s->player, position, duration);
        s->player.publishPlaying(false);
        // The marker goes through the same container after the pause, so that an empty log in the
        // 25 s row means no report, not a late one.
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        const auto posts = historyPosts(QStringLiteral("m1"));
        if (progress < 0) {
            QVERIFY(posts.empty());
            return;
        }
        QCOMPARE(posts.size(), size_t(1));
        // Compares the exact bytes: whole seconds, these two keys in this order and nothing else.
        // The 89.9 row expects 89 and 100; the row of unknown length sends a duration of 0.
        QCOMPARE(posts[0].body, QStringLiteral("{\"progress_seconds\":%1,\"duration_seconds\":%2}").arg(progress).arg(qint64(duration)).toUtf8());
    }

    void nothingWithoutAContentIdOrOffline_data()
    {
        QTest::addColumn<bool>("withId");
        QTest::addColumn<bool>("offline");
        QTest::newRow("without a content id") << false << false;
        QTest::newRow("a downloaded file offline") << true << true;
    }
    void nothingWithoutAContentIdOrOffline()
    {
        QFETCH(bool, withId);
        QFETCH(bool, offline);
        // 600 of 1800 s is a point that would be resumed, as the rows of resume() show, so a
        // missing seek at the end comes from the missing id or the offline state.
        seedHistory(QStringLiteral("d1"), {{"progress_seconds", 600}, {"duration_seconds", 1800}});
        m_backend.clearRequests();
        auto s = stage(withId ? std::optional<QString>(QStringLiteral("d1")) : std::nullopt);
        if (offline)
            s->progress->setOffline();
        s->progress->start();
        // 120 s is well past the 30 s minimum, so the position itself gives no reason to stay
        // silent. The calls that follow try the pause, leaving and completion in turn.
        playAt(s->player, 120, 1800);
        s->progress->tick();
        s->player.publishPlaying(false);
        await(s->progress->saveOnLeaving());
        await(s->progress->saveCompleted());
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QVERIFY(historyPosts().empty());
        // Nor does it resume.
        QVERIFY(s->page.calls.isEmpty());
    }

    void whilePlayingItSavesPeriodically()
    {
        auto s = stage(QStringLiteral("m1"));
        s->progress->start();
        playAt(s->player, 40, 6000);
        // Two reports are awaited because a single one would not show that the saving repeats. The
        // limit of 2 s leaves room for eight periods of 250 ms.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() >= 2; }, 2000));
        // Paused: only the pause's own report, then nothing for more than two periods.
        const int period = int(progressTimings().progressSave.count());
        s->player.publishPlaying(false);
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        // Counted after the marker, so that the pause's own report is already included and cannot
        // pass for a periodic save later.
        const auto count = historyPosts(QStringLiteral("m1")).size();
        QVERIFY(velto::test::waitForTicks(period, 3));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(historyPosts(QStringLiteral("m1")).size(), count);
        // Closed: no more saves.
        s->player.publishPlaying(true);
        // Closed while playing and before the event loop runs again, so no period can end in
        // between. The unchanged count also shows that neither playing on nor closing sends a
        // report.
        s->progress->close();
        QVERIFY(velto::test::waitForTicks(period, 3));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(historyPosts(QStringLiteral("m1")).size(), count);
    }

    // 2280 of 2400 s is 95 %, so the film is reported with its whole length, 2400. The live row
    // has the same numbers but keeps its position, 2280: the 90 % rule does not apply to live
    // items.
    void leavingReports_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("progress");
        QTest::newRow("at 95 %") << false << 2280.0 << 2400;
        QTest::newRow("at 50 %") << false << 1200.0 << 1200;
        QTest::newRow("live at 95 %") << true << 2280.0 << 2280;
    }
    void leavingReports()
    {
        QFETCH(bool, live);
        QFETCH(double, position);
        QFETCH(int, progress);
        PlayerArguments arguments;
        arguments.isLive = live;
        auto s = stage(QStringLiteral("m1"), arguments);
        playAt(s->player, position, 2400);
        // Awaiting the save itself makes a marker needless. Nothing was paused and start() was not
        // called, so the single POST can only come from leaving.
        await(s->progress->saveOnLeaving());
        const auto posts = historyPosts(QStringLiteral("m1"));
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(posts[0].json().value(QStringLiteral("progress_seconds")).toInt(), progress);
    }

    // The saved length is 1800 s in each row; the duration column is what the engine tells. The
    // end bound lies between the second and third rows: with 10 s left (1790) there is no seek,
    // with 11 s left (1789) there is one, to 1789000 ms.
    void resume_data()
    {
        QTest::addColumn<int>("saved");
        QTest::addColumn<QVariantMap>("savedEpisode");  // season, episode of the history; empty: none
        QTest::addColumn<QVariantMap>("episode");       // season and number of the item; empty: a film
        QTest::addColumn<bool>("skip");
        QTest::addColumn<double>("duration");
        QTest::addColumn<qint64>("seekMs");  // -1: none
        const QVariantMap film;
        const QVariantMap s1e3{{"s", 1}, {"e", 3}};
        QTest::newRow("5 s saved") << 5 << film << film << false << 1800.0 << qint64(-1);
        QTest::newRow("1790 of 1800") << 1790 << film << film << false << 1800.0 << qint64(-1);
        QTest::newRow("1789 of 1800") << 1789 << film << film << false << 1800.0 << qint64(1789000);
        QTest::newRow("length unknown") << 600 << film << film << false << 0.0 << qint64(-1);
        QTest::newRow("the same episode") << 600 << s1e3 << s1e3 << false << 1800.0 << qint64(600000);
        QTest::newRow("another episode") << 600 << QVariantMap{{"s", 1}, {"e", 2}} << s1e3 << false << 1800.0 << qint64(-1);
        QTest::newRow("skip resume") << 600 << film << film << true << 1800.0 << qint64(-1);
    }
    void resume()
    {
        QFETCH(int, saved);
        QFETCH(QVariantMap, savedEpisode);
        QFETCH(QVariantMap, episode);
        QFETCH(bool, skip);
        QFETCH(double, duration);
        QFETCH(qint64, seekMs);
        QJsonObject history{{"progress_seconds", saved}, {"duration_seconds", 1800}};
        if (!savedEpisode.isEmpty()) {
            // Season 1, episode 3 gives "e13", the id the item carries below; episode 2 gives
            // "e12" and so does not match. That id is fixed, so a row with another item episode
            // needs it changed too.
            history.insert(QStringLiteral("episode_id"), QStringLiteral("e%1%2").arg(savedEpisode.value("s").toInt()).arg(savedEpisode.value("e").toInt()));
            history.insert(QStringLiteral("episode_season"), savedEpisode.value("s").toInt());
            history.insert(QStringLiteral("episode_number"), savedEpisode.value("e").toInt());
        }
        seedHistory(QStringLiteral("m1"), history);
        PlayerArguments arguments;
        if (!episode.isEmpty()) {
            arguments.episodeId = QStringLiteral("e13");
            arguments.episodeSeason = episode.value("s").toInt();
            arguments.episodeNumber = episode.value("e").toInt();
        }
        arguments.skipResumeRestore = skip;
        auto s = stage(QStringLiteral("m1"), arguments);
        playAt(s->player, 0.5, duration);
        // The page's ticks.
        QTimer ticks;
        connect(&ticks, &QTimer::timeout, s->progress.get(), &PlaybackProgress::tick);
        ticks.start(40);
        // A few ticks; the saved position they asked for has come, and the pause before a seek
        // has passed.
        const auto attempted = [&] {
            // The order follows the resume: ticks ask for the saved position, the marker lets the
            // answer come in, then three times the resume delay passes. Only after that does an
            // empty call list mean that no seek was chosen.
            return velto::test::waitForTicks(40, 3) && velto::test::sendMarker(m_backend, *m_container) &&
                   velto::test::waitForTicks(int(progressTimings().resumeDelay.count()), 3);
        };
        const QStringList seeks = seekMs < 0 ? QStringList{} : QStringList{QStringLiteral("seek %1").arg(seekMs)};
        QVERIFY(attempted());
        // Extra time for a slow run, only where a seek is expected; the other rows have nothing to
        // wait for.
        if (seekMs >= 0)
            QVERIFY(waitUntil([&] { return !s->page.calls.isEmpty(); }, 10000));
        // Compares the whole list, so a second seek or a different call to the page fails as well.
        QCOMPARE(s->page.calls, seeks);
        if (duration <= 0)
            return;
        // One attempt per page, even as the length changes.
        s->player.publishDuration(std::chrono::microseconds(qint64(1700e6)));
        // At the new length of 1700 s a saved 600 s could still be resumed, so a second attempt
        // would add another seek to the list.
        QVERIFY(attempted());
        QCOMPARE(s->page.calls, seeks);
    }
};

VELTO_CORE_TEST_MAIN(TestPlaybackProgress)
#include "tst_playback_progress.moc"
