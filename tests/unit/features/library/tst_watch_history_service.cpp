// The writes of the watch history against the stand-in backend: what each sends, what it re-reads
// while every history provider is shown (the request log), the state it leaves, the series marks
// of a detail page as one sequence with one re-read at its end, the platform's watch-next row,
// and the batch progress of a long series split over several requests.
#include "base/JsonReader.h"
#include "features/library/WatchHistoryProvider.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "platform/WatchNextService.h"
#include "storage/TokenStorage.h"
#include "support/ShownProviders.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;
using velto::test::StandinBackend;
using velto::test::memoryStorage;

namespace {

// The platform's row, as a log of what it was told.
class RecordingRow final : public WatchNextPlatform {
public:
    // Stores the entry before it logs the call. entries therefore grows by upserts alone:
    // entries.at(1) is the second upsert, however many removes lie between the two in calls.
    void upsert(const WatchNextEntry& entry) override
    {
        entries.push_back(entry);
        calls << QStringLiteral("upsert ") + entry.id;
    }
    void remove(const QString& id) override { calls << QStringLiteral("remove ") + id; }
    // Leaves no trace in the log, so the exact comparisons of calls say nothing about it.
    void synchronise() override {}
    QStringList calls;
    std::vector<WatchNextEntry> entries;
};

// A set of watched keys as a notifier's state holds it.
std::optional<QSet<QString>> keys(const QStringList& list)
{
    // The optional matches the type of valueOrNone(), so QCOMPARE can take both sides. keys({}) is
    // a present but empty set and differs from std::nullopt: comparing with it also demands that
    // the provider holds a value.
    return QSet<QString>(list.begin(), list.end());
}

// Builds a season through the JSON parser, numbering the episodes from 1 by their place in the
// list. season(1, {"e1", "e2"}) gives e1 the watched key "1:1" and e2 the key "1:2"; an empty list
// gives a season without episodes.
EpisodeSeason season(qint64 number, const QStringList& ids)
{
    QJsonArray episodes;
    qint64 n = 0;
    for (const QString& id : ids)
        episodes.append(QJsonObject{{"id", id}, {"title", id}, {"episode_num", ++n}, {"season", number}, {"stream_url", ""}});
    return EpisodeSeason::fromJson({{"season_number", number}, {"episodes", episodes}});
}

}  // namespace

class TestWatchHistoryService : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    // Rebuilt by init() for each test function and data row, so no provider value survives from
    // one to the next, while the backend and the directory live as long as the class.
    std::unique_ptr<Container> m_container;
    velto::test::ShownProviders m_shown;
    std::shared_ptr<RecordingRow> m_row;
    QString m_profileId;
    QString m_access;
    // Counts up over the whole run and is not reset in init(): the backend keeps running, so each
    // sign-in needs an address it has not seen yet.
    int m_users = 0;

    // Posts straight to the backend, past the container. The service takes no part in it, so no
    // provider is read again and the platform's row hears nothing. That makes it fit for preparing
    // a state. A QCOMPARE that fails in a helper leaves only the helper; the test is marked failed
    // but goes on.
    void report(const QString& content, const QJsonObject& body)
    {
        QCOMPARE(m_backend.send("POST", api::historyPath(m_profileId, content), m_access, body).status, 200);
    }
    // The duration is fixed at 1000 s, so the progress reads as per mille: 1000 is an episode seen
    // to its end, which puts "season:episode" among the watched keys.
    void reportEpisode(const QString& series, const QString& episodeId, qint64 seasonNumber, qint64 episode, qint64 progress)
    {
        report(series, {{"progress_seconds", progress}, {"duration_seconds", 1000}, {"episode_id", episodeId},
                        {"episode_season", seasonNumber}, {"episode_number", episode}});
    }
    std::shared_ptr<WatchHistoryService> service() { return m_container->read(watchHistoryServiceProvider); }
    WatchedEpisodesNotifier& episodes(const QString& series) { return m_container->notifier(watchedEpisodesProvider(series)); }
    ChannelProgress progress(const QString& id) { return await(m_container->future(channelProgressProvider(id))); }

    template <class P>
    void show(const P& provider)
    {
        m_shown.show(*m_container, provider);
    }
    // Needed before reads() is judged: a write's await ends with the write, and the reads it sets
    // off come after it.
    void settle() { m_shown.settle(); }

    // The GETs the backend saw, by what they read, sorted.
    QStringList reads()
    {
        // The part below the history path decides the label. Nothing left is the history itself,
        // or the continue-watching list if there is a query; "/batch" is a batch;
        // "/s1/episodes/watched" becomes "watched s1"; any other rest such as "/m1" becomes
        // "progress m1".
        const QString history = api::historyPath(m_profileId);
        QStringList out;
        for (const auto& r : m_backend.requests()) {
            if (r.method != QLatin1String("GET") || !r.path.startsWith(history))
                continue;
            const QString rest = r.path.mid(history.size());
            if (rest.isEmpty())
                out << (r.query.isEmpty() ? QStringLiteral("history") : QStringLiteral("continue"));
            else if (rest == QLatin1String("/batch"))
                out << QStringLiteral("batch");
            else if (rest.endsWith(QLatin1String("/episodes/watched")))
                out << QStringLiteral("watched ") + rest.mid(1).section(QLatin1Char('/'), 0, 0);
            else
                out << QStringLiteral("progress ") + rest.mid(1);
        }
        // The order of parallel reads carries no meaning here, so it is sorted away. Duplicates
        // stay in the list, which is how a provider read twice makes a comparison fail.
        out.sort();
        return out;
    }
    // The requests to the history that are no GET, as "METHOD path?query body" below it.
    QStringList writes()
    {
        // Unlike reads(), this keeps the order of sending, since the sequences below depend on it.
        // The path is logged decoded and the query as sent, so an id "m 1?" appears in plain form
        // in the path.
        const QString history = api::historyPath(m_profileId);
        QStringList out;
        for (const auto& r : m_backend.requests()) {
            if (r.method == QLatin1String("GET") || !r.path.startsWith(history))
                continue;
            QString line = r.method + QLatin1Char(' ') + r.path.mid(history.size());
            // Added only if present, so a bare POST gives "POST /m1/mark-watched" without a
            // trailing mark, and a DELETE with parameters gives "DELETE
            // /s1/episodes/e1/mark-watched?season=1&episode_num=1".
            if (!r.query.isEmpty())
                line += QLatin1Char('?') + r.query;
            if (!r.body.isEmpty())
                line += QLatin1Char(' ') + QString::fromUtf8(r.body);
            out << line;
        }
        return out;
    }

    // A history of a film half seen (m1), another (m3) and a series with its first episode seen
    // (s1), with every provider of it shown.
    void showHistory()
    {
        // The reports go in before the providers are shown, so the first load already sees them:
        // m1 at 50 %, m3 at 30 %, s1 with the key "1:1". The first loads are settled and then
        // cleared from the log, which leaves the log to the write under test.
        report(QStringLiteral("m1"), {{"progress_seconds", 500}, {"duration_seconds", 1000}});
        report(QStringLiteral("m3"), {{"progress_seconds", 300}, {"duration_seconds", 1000}});
        reportEpisode(QStringLiteral("s1"), QStringLiteral("e1"), 1, 1, 1000);
        show(watchHistoryProvider);
        show(continueWatchingProvider);
        show(channelProgressProvider(QStringLiteral("m1")));
        show(channelProgressProvider(QStringLiteral("m3")));
        show(channelProgressProvider(QStringLiteral("s1")));
        // The comma-joined string is the provider's key. s1 is not part of it, yet the writes to
        // s1 below still expect this batch to be read again.
        show(batchProgressProvider(QStringLiteral("m1,m3")));
        show(watchedEpisodesProvider(QStringLiteral("s1")));
        settle();
        m_backend.clearRequests();
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        // This one storage goes to the sign-in and then to the container, which is how the
        // container's requests come to run as the new account.
        const auto storage = memoryStorage(m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction())));
        const auto account = m_backend.signInNewAccount(QStringLiteral("writes%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        m_row = std::make_shared<RecordingRow>();
        // The row and the lifecycle tracker are process-wide, outside the container, so a new
        // container does not reset them. They are set here and taken back in cleanup().
        WatchNextService::setPlatform(m_row);
        AppLifecycleTracker::instance().reset();
        // A fault without "times" stays in force until it is cleared, and would otherwise hit the
        // next row. The log is cleared last so that the sign-in's requests do not count.
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        // The shown providers are let go while their container still exists; the container goes
        // after them, and the global row last, so a late call still finds a platform.
        m_shown.clear();
        m_container.reset();
        WatchNextService::setPlatform(nullptr);
        AppLifecycleTracker::instance().reset();
    }

    // Each write re-reads exactly what it changed; an episode mark's revision bump reads every
    // shown progress and set again, each once.
    void eachWriteReReadsWhatItChanged_data()
    {
        // The write is a label that the test compares in full, not a method looked up by name. The
        // second column holds the output of reads(), which is sorted, so the expected lists must
        // be in alphabetical order too.
        QTest::addColumn<QString>("write");
        QTest::addColumn<QStringList>("reread");
        const QStringList all{"batch", "continue", "history", "progress m1", "progress m3", "progress s1", "watched s1"};
        QTest::newRow("progress report") << "updateProgress" << QStringList{"batch", "history", "progress m1"};
        // The progress of a film already under way leaves the continue-watching list alone:
        // "continue" is missing here, while the marks, the toggle and the delete below do read it.
        QTest::newRow("progress report under a player") << "updateProgress, player" << QStringList{};
        QTest::newRow("mark as watched") << "markAsWatched" << QStringList{"continue", "history", "progress m1"};
        // Progress m1 appears once, although the toggle also decides by that progress: it is
        // already loaded because it is shown.
        QTest::newRow("toggle a title") << "toggleMarkAsWatched" << QStringList{"batch", "continue", "history", "progress m1"};
        QTest::newRow("delete") << "deleteHistory" << QStringList{"batch", "continue", "history", "progress m1"};
        QTest::newRow("toggle an episode") << "toggle" << all;
        QTest::newRow("batch of episodes") << "markBatch" << all;
        QTest::newRow("empty batch") << "markBatch, empty" << QStringList{};
    }
    void eachWriteReReadsWhatItChanged()
    {
        QFETCH(QString, write);
        QFETCH(QStringList, reread);
        showHistory();
        const QString m1 = QStringLiteral("m1");
        // The labels are compared whole, so "updateProgress, player" does not also match
        // "updateProgress" and exactly one branch runs for a row.
        if (write == QLatin1String("updateProgress"))
            await(service()->updateProgress(m1, 600, 1000));
        if (write == QLatin1String("updateProgress, player")) {
            // Has to be set before the report, since the report decides by it whether to read
            // anything again. The write itself still goes out; the row expects one write and no
            // read.
            AppLifecycleTracker::instance().setPlayerActive(true);
            await(service()->updateProgress(m1, 600, 1000));
        }
        if (write == QLatin1String("markAsWatched"))
            await(service()->markAsWatched(m1));
        if (write == QLatin1String("toggleMarkAsWatched"))
            await(service()->toggleMarkAsWatched(m1));
        if (write == QLatin1String("deleteHistory"))
            await(service()->deleteHistory(m1));
        if (write == QLatin1String("toggle"))
            await(episodes(QStringLiteral("s1")).toggle(QStringLiteral("e2"), 1, 2));
        if (write == QLatin1String("markBatch"))
            await(episodes(QStringLiteral("s1")).markBatch({{QStringLiteral("e2"), 1, 2}}));
        if (write == QLatin1String("markBatch, empty"))
            await(episodes(QStringLiteral("s1")).markBatch({}));
        // "markBatch, empty" is the one label with this ending. Its batch has no episodes, and
        // neither a request nor a read may follow.
        const bool sends = !write.endsWith(QLatin1String("empty"));
        QCOMPARE(writes().size(), sends ? 1 : 0);
        settle();
        QCOMPARE(reads(), reread);
    }

    void whatTheWritesSend_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("request");
        // The id with a space and a question mark shows that ids are percent-encoded on the way: a
        // bare "?" would end the path there and turn "/mark-watched" into a query.
        QTest::newRow("mark as watched") << "markAsWatched" << "POST /m 1?/mark-watched";
        QTest::newRow("delete") << "deleteHistory" << "DELETE /m 1?";
        // Marking carries season and number in a JSON body, unmarking carries the same two in the
        // query of a DELETE. The key order in the bodies counts, because the text is compared as a
        // whole.
        QTest::newRow("mark an episode") << "toggle e2" << R"(POST /s1/episodes/e 2?/mark-watched {"season":1,"episode_num":2})";
        QTest::newRow("unmark an episode") << "toggle e1" << "DELETE /s1/episodes/e1/mark-watched?season=1&episode_num=1";
        QTest::newRow("batch")
            << "markBatch"
            << R"(POST /s1/episodes/mark-watched-batch {"episodes":[{"episode_id":"e 2?","season":1,"episode_num":2},{"episode_id":"e9","season":3,"episode_num":10}]})";
    }
    void whatTheWritesSend()
    {
        QFETCH(QString, write);
        QFETCH(QString, request);
        // e1 is seen to its end, so its key "1:1" is in the set and toggling it unmarks; "1:2" is
        // absent, so toggling "e 2?" marks.
        reportEpisode(QStringLiteral("s1"), QStringLiteral("e1"), 1, 1, 1000);
        report(QStringLiteral("m 1?"), {{"progress_seconds", 5}, {"duration_seconds", 100}});
        // The set is loaded before the toggles, which choose between POST and DELETE by the keys
        // in it. The log is cleared after this, so it starts with the write.
        await(m_container->future(watchedEpisodesProvider(QStringLiteral("s1"))));
        m_backend.clearRequests();
        WatchedEpisodesNotifier& s1 = episodes(QStringLiteral("s1"));
        if (write == QLatin1String("markAsWatched"))
            await(service()->markAsWatched(QStringLiteral("m 1?")));
        if (write == QLatin1String("deleteHistory"))
            await(service()->deleteHistory(QStringLiteral("m 1?")));
        if (write == QLatin1String("toggle e2"))
            await(s1.toggle(QStringLiteral("e 2?"), 1, 2));
        if (write == QLatin1String("toggle e1"))
            await(s1.toggle(QStringLiteral("e1"), 1, 1));
        if (write == QLatin1String("markBatch"))
            await(s1.markBatch({{QStringLiteral("e 2?"), 1, 2}, {QStringLiteral("e9"), 3, 10}}));
        QCOMPARE(writes(), QStringList{request});
    }

    // The set shows the write at once, then the backend's set replaces it.
    void theWatchedEpisodesFollowTheMarks()
    {
        // Two ways of looking at the same set are used: watched() waits for the provider's future,
        // while read() takes whatever the state holds at that moment without giving a re-read time
        // to finish.
        reportEpisode(QStringLiteral("s1"), QStringLiteral("e1"), 1, 1, 1000);
        const auto watched = [&] { return await(m_container->future(watchedEpisodesProvider(QStringLiteral("s1")))); };
        QCOMPARE(watched(), QSet<QString>{"1:1"});
        await(episodes(QStringLiteral("s1")).toggle(QStringLiteral("e2"), 1, 2));
        // Must follow the toggle directly. Another await in between would let the backend's answer
        // arrive, and the comparison would no longer show what the notifier put in by itself.
        const auto shown = m_container->read(watchedEpisodesProvider(QStringLiteral("s1")));
        QCOMPARE(shown.valueOrNone(), keys({"1:1", "1:2"}));
        QCOMPARE(watched(), (QSet<QString>{"1:1", "1:2"}));
        // Seen to 90 % or marked: unmarking takes either away.
        await(episodes(QStringLiteral("s1")).toggle(QStringLiteral("e1"), 1, 1));
        QCOMPARE(m_container->read(watchedEpisodesProvider(QStringLiteral("s1"))).valueOrNone(), keys({"1:2"}));
        QCOMPARE(watched(), QSet<QString>{"1:2"});
        // The batch adds to the set instead of replacing it: "1:2" stays beside "1:3" and "2:10".
        // The key comes from season and number, so the id e10 plays no part in "2:10".
        await(episodes(QStringLiteral("s1")).markBatch({{QStringLiteral("e3"), 1, 3}, {QStringLiteral("e10"), 2, 10}}));
        QCOMPARE(watched(), (QSet<QString>{"1:2", "1:3", "2:10"}));
        // The series' own progress counts the same three episodes as the set, 1:2, 1:3 and 2:10.
        QCOMPARE(progress(QStringLiteral("s1")).watchedEpisodeCount(), 3);
    }

    // A set that failed to load counts as empty: the toggle marks.
    void aToggleOverASetThatFailedMarks()
    {
        // Once only: the first load fails, and the read after the toggle reaches the backend and
        // gets the real set.
        m_backend.addFault({{"method", "GET"}, {"path", api::watchedEpisodesPath(m_profileId, QStringLiteral("s1"))}, {"status", 403}, {"times", 1}});
        // The failure has to happen before the toggle, so that the notifier holds an error and no
        // set when it looks for "1:1".
        QVERIFY_THROWS_EXCEPTION(HttpException, await(m_container->future(watchedEpisodesProvider(QStringLiteral("s1")))));
        await(episodes(QStringLiteral("s1")).toggle(QStringLiteral("e1"), 1, 1));
        QCOMPARE(writes(), QStringList{R"(POST /s1/episodes/e1/mark-watched {"season":1,"episode_num":1})"});
        QCOMPARE(await(m_container->future(watchedEpisodesProvider(QStringLiteral("s1")))), QSet<QString>{"1:1"});
    }

    // A batch marks the series watched by hand, and its total follows the episodes the backend
    // knows; unmarking one episode takes the mark back.
    void aBatchCompletesTheSeries()
    {
        // The series is added to the same source the films were seeded in, which is why the id
        // returned here goes into the catalogue.
        const QString source = m_backend.seedMovies(m_access, m_profileId, 1);
        m_backend.seedCatalogue({{"source_id", source},
                                 {"categories", QJsonArray{QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                                                       {"items", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "Show"}}}}}}}});
        // Episodes are grouped under the season number as a string: two in "1" and one in "2" make
        // the total of 3 expected below.
        const QJsonObject info{{"episodes", QJsonObject{{"1", QJsonArray{QJsonObject{{"id", "e1"}, {"episode_num", 1}},
                                                                         QJsonObject{{"id", "e2"}, {"episode_num", 2}}}},
                                                        {"2", QJsonArray{QJsonObject{{"id", "e3"}, {"episode_num", 1}}}}}}};
        QCOMPARE(m_backend.send("POST", api::episodesPath(m_profileId, QStringLiteral("x1")), m_access,
                                {{"series_info", info}, {"stream_urls", QJsonObject{}}}).status, 200);
        // Asks for the progress anew at each call, so the checks after the toggle do not look at a
        // value kept from before it.
        const auto x1 = [&] { return progress(QStringLiteral("x1")); };
        await(episodes(QStringLiteral("x1")).markBatch({{QStringLiteral("e1"), 1, 1}, {QStringLiteral("e2"), 1, 2}, {QStringLiteral("e3"), 2, 1}}));
        QVERIFY(x1().manuallyWatched());
        QCOMPARE(x1().totalEpisodeCount(), 3);
        QCOMPARE(x1().watchedEpisodeCount(), 3);
        QVERIFY(x1().isCompleted());
        // "1:2" was marked by the batch, so this toggle unmarks it. Two of three episodes remain,
        // and with the mark by hand gone too, nothing makes the series complete any more.
        await(episodes(QStringLiteral("x1")).toggle(QStringLiteral("e2"), 1, 2));
        QVERIFY(!x1().manuallyWatched());
        QCOMPARE(x1().watchedEpisodeCount(), 2);
        QVERIFY(!x1().isCompleted());
    }

    // The toggle of a title follows its progress: a completed one is reset to 0 of 0, anything
    // else (also a title never played) is marked watched.
    void aTitleToggles_data()
    {
        QTest::addColumn<qint64>("seen");  // of 1000 s; -1: never played
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("completedAfter");
        // 950 of 1000 s is past the 90 % at which a title counts as completed, so this toggle
        // resets. The 50 % and the unplayed title fall below it and are marked.
        QTest::newRow("at 95 %") << qint64(950) << R"(POST /m1 {"progress_seconds":0,"duration_seconds":0})" << false;
        QTest::newRow("at 50 %") << qint64(500) << "POST /m1/mark-watched" << true;
        QTest::newRow("never played") << qint64(-1) << "POST /m1/mark-watched" << true;
    }
    void aTitleToggles()
    {
        QFETCH(qint64, seen);
        QFETCH(QString, request);
        QFETCH(bool, completedAfter);
        m_backend.seedMovies(m_access, m_profileId, 1);
        // With -1 nothing is reported, so the toggle meets a title that has no history at all.
        if (seen >= 0)
            report(QStringLiteral("m1"), {{"progress_seconds", seen}, {"duration_seconds", 1000}});
        m_backend.clearRequests();
        await(service()->toggleMarkAsWatched(QStringLiteral("m1")));
        QCOMPARE(writes(), QStringList{request});
        QCOMPARE(progress(QStringLiteral("m1")).isCompleted(), completedAfter);
        // The history's entry reads the same: a film watched by hand counts its whole length.
        await(m_container->future(watchHistoryProvider));
        // The map is read without waiting, so the history it is made from has to be loaded first;
        // the await before it sees to that.
        const WatchHistoryItem entry = m_container->read(watchHistoryMapProvider).value(QStringLiteral("m1"));
        QCOMPARE(entry.isCompleted(), completedAfter);
        // Empty in all three rows, for opposite reasons: a film reset to 0 of 0 has not begun, and
        // a completed one has nothing left to continue.
        QCOMPARE(await(m_container->future(continueWatchingProvider)).isEmpty(), true);
        m_backend.clearRequests();
        // The second toggle goes the other way in each row: 0 of 0 does not count as completed and
        // is marked, and the marked film is reset.
        await(service()->toggleMarkAsWatched(QStringLiteral("m1")));
        QCOMPARE(progress(QStringLiteral("m1")).isCompleted(), !completedAfter);
    }

    void failedWritesChangeNothing_data()
    {
        QTest::addColumn<QString>("write");
        QTest::addColumn<QString>("failing");  // method and path below the history
        QTest::addColumn<QStringList>("read");
        // The last column lists the reads seen after the failure. The title toggle shows "progress
        // m1" because it must know the progress first, and nothing in this test has loaded it;
        // that is the read before the write and not one after it.
        QTest::newRow("mark as watched") << "markAsWatched" << "POST /m1/mark-watched" << QStringList{};
        QTest::newRow("delete") << "deleteHistory" << "DELETE /m1" << QStringList{};
        QTest::newRow("toggle, the write") << "toggleMarkAsWatched" << "POST /m1/mark-watched" << QStringList{"progress m1"};
        // The toggle stops when it cannot learn the progress: guessing "not completed" here would
        // mark a title the user may have wanted reset.
        QTest::newRow("toggle, the read of the progress") << "toggleMarkAsWatched" << "GET /m1" << QStringList{"progress m1"};
        QTest::newRow("an episode") << "toggle" << "POST /s1/episodes/e2/mark-watched" << QStringList{};
        QTest::newRow("a batch") << "markBatch" << "POST /s1/episodes/mark-watched-batch" << QStringList{};
    }
    void failedWritesChangeNothing()
    {
        QFETCH(QString, write);
        QFETCH(QString, failing);
        QFETCH(QStringList, read);
        // s1 gets no report, so its watched set loads as empty and stays the known state to
        // compare with at the end.
        report(QStringLiteral("m1"), {{"progress_seconds", 500}, {"duration_seconds", 1000}});
        show(watchHistoryProvider);
        show(continueWatchingProvider);
        show(batchProgressProvider(QStringLiteral("m1")));
        show(watchedEpisodesProvider(QStringLiteral("s1")));
        settle();
        // Not a status the response cache answers for.
        m_backend.addFault({{"method", failing.section(' ', 0, 0)},
                            {"path", api::historyPath(m_profileId) + failing.section(' ', 1)},
                            {"status", 403}});
        m_backend.clearRequests();
        // Wrapped in a lambda so that failureOf can run it and hand back the message of the
        // exception, whichever write threw.
        const auto run = [&] {
            if (write == QLatin1String("markAsWatched"))
                await(service()->markAsWatched(QStringLiteral("m1")));
            if (write == QLatin1String("deleteHistory"))
                await(service()->deleteHistory(QStringLiteral("m1")));
            if (write == QLatin1String("toggleMarkAsWatched"))
                await(service()->toggleMarkAsWatched(QStringLiteral("m1")));
            if (write == QLatin1String("toggle"))
                await(episodes(QStringLiteral("s1")).toggle(QStringLiteral("e2"), 1, 2));
            if (write == QLatin1String("markBatch"))
                await(episodes(QStringLiteral("s1")).markBatch({{QStringLiteral("e2"), 1, 2}}));
        };
        const QString message = failureOf(run);
        QVERIFY2(message.contains(QLatin1String("403")), qPrintable(message));
        // The failed read sends no write.
        QCOMPARE(writes().size(), failing.startsWith(QLatin1String("GET")) ? 0 : 1);
        settle();
        QCOMPARE(reads(), read);
        // The set is still loaded and empty: after a failed toggle or batch the key "1:2" of e2 is
        // not left in it.
        QCOMPARE(m_container->read(watchedEpisodesProvider(QStringLiteral("s1"))).valueOrNone(), keys({}));
    }

    // --- the series marks of a detail page ---

    // Marking an Xtream series sends one batch of the episodes not yet watched; unmarking deletes
    // each mark the page showed; either way everything is read again once, at the end.
    void anXtreamSeriesIsOneSequence_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QStringList>("requests");
        // Two adjacent literals form one string, so the list holds a single request. e1 is missing
        // from its body because "1:1" is among the shown keys.
        QTest::newRow("marking") << true
                                 << QStringList{R"(POST /s1/episodes/mark-watched-batch {"episodes":[{"episode_id":"e2","season":1,"episode_num":2},)"
                                                R"({"episode_id":"e3","season":2,"episode_num":1}]})"};
        // One DELETE for each episode whose key was shown, in the order of the seasons. e2 is
        // skipped, as "1:2" is not among the keys.
        QTest::newRow("unmarking") << false
                                   << QStringList{"DELETE /s1/episodes/e1/mark-watched?season=1&episode_num=1",
                                                  "DELETE /s1/episodes/e3/mark-watched?season=2&episode_num=1"};
    }
    void anXtreamSeriesIsOneSequence()
    {
        QFETCH(bool, watched);
        QFETCH(QStringList, requests);
        showHistory();
        const EpisodeSeasonList seasons{season(1, {"e1", "e2"}), season(2, {"e3"})};
        // The keys handed over decide, not the set the backend holds. For unmarking they include
        // "2:1", which the backend does not have, and the DELETE of e3 is sent all the same.
        const QSet<QString> shownKeys = watched ? QSet<QString>{"1:1"} : QSet<QString>{"1:1", "2:1"};
        // The result counts requests and not episodes: marking e2 and e3 gives 1, unmarking e1 and
        // e3 gives 2.
        QCOMPARE(await(service()->setXtreamSeriesWatched(QStringLiteral("s1"), seasons, shownKeys, watched)), int(requests.size()));
        QCOMPARE(writes(), requests);
        // Checked before settle(), so this is the state the writes left by themselves, with the
        // backend's answer still to come.
        QCOMPARE(m_container->read(watchedEpisodesProvider(QStringLiteral("s1"))).valueOrNone(), watched ? keys({"1:1", "1:2", "2:1"}) : keys({}));
        settle();
        QCOMPARE(reads(), (QStringList{"batch", "continue", "history", "progress m1", "progress m3", "progress s1", "watched s1"}));
        QCOMPARE(await(m_container->future(watchedEpisodesProvider(QStringLiteral("s1")))),
                 watched ? (QSet<QString>{"1:1", "1:2", "2:1"}) : QSet<QString>{});
    }

    void nothingToMarkSendsNothing_data()
    {
        QTest::addColumn<EpisodeSeasonList>("seasons");
        QTest::addColumn<bool>("watched");
        QTest::newRow("no seasons") << EpisodeSeasonList{} << true;
        QTest::newRow("a season without episodes") << EpisodeSeasonList{season(1, {})} << true;
        // The test passes "1:1" as the one shown key. Marking e1 has nothing to add, and in the
        // next row the key of e2 is "2:1" (first in season 2), so there is nothing to remove.
        QTest::newRow("every key already there") << EpisodeSeasonList{season(1, {"e1"})} << true;
        QTest::newRow("no key to remove") << EpisodeSeasonList{season(2, {"e2"})} << false;
    }
    void nothingToMarkSendsNothing()
    {
        QFETCH(EpisodeSeasonList, seasons);
        QFETCH(bool, watched);
        showHistory();
        QCOMPARE(await(service()->setXtreamSeriesWatched(QStringLiteral("s1"), seasons, {"1:1"}, watched)), 0);
        settle();
        // The whole log must be empty, reads included: a sequence that wrote nothing does not end
        // with a re-read either. showHistory() has cleared its own requests before.
        QVERIFY(m_backend.requests().empty());
    }

    // A playlist series: each episode whose state differs is toggled after its progress was
    // read, and the progress of each one written is read again once, with the history.
    void aPlaylistSeriesIsOneSequence_data()
    {
        QTest::addColumn<bool>("watched");
        QTest::addColumn<QStringList>("requests");
        QTest::addColumn<QStringList>("reread");
        // p1 is seen, p2 half seen, p3 never played.
        QTest::newRow("marking") << true << QStringList{"POST /p2/mark-watched", "POST /p3/mark-watched"}
                                 << QStringList{"batch", "continue", "history", "progress p2", "progress p3"};
        // Only p1 counts as watched, so only p1 is reset. p2 keeps its 50 % and p3 stays without
        // history, as neither differs from the wanted state.
        QTest::newRow("unmarking") << false << QStringList{R"(POST /p1 {"progress_seconds":0,"duration_seconds":0})"}
                                   << QStringList{"batch", "continue", "history", "progress p1"};
    }
    void aPlaylistSeriesIsOneSequence()
    {
        QFETCH(bool, watched);
        QFETCH(QStringList, requests);
        QFETCH(QStringList, reread);
        report(QStringLiteral("p1"), {{"progress_seconds", 950}, {"duration_seconds", 1000}});
        report(QStringLiteral("p2"), {{"progress_seconds", 500}, {"duration_seconds", 1000}});
        show(watchHistoryProvider);
        show(continueWatchingProvider);
        for (const char* id : {"p1", "p2", "p3"})
            show(channelProgressProvider(QString::fromLatin1(id)));
        // The same string must be used for the read at the end, since the key names the provider.
        show(batchProgressProvider(QStringLiteral("p1,p2,p3")));
        settle();
        m_backend.clearRequests();
        const QStringList ids{"p1", "p2", "p3"};
        QCOMPARE(await(service()->setPlaylistSeriesWatched(ids, watched)), int(requests.size()));
        QCOMPARE(writes(), requests);
        settle();
        QCOMPARE(reads(), reread);
        const BatchProgressMap after = await(m_container->future(batchProgressProvider(QStringLiteral("p1,p2,p3"))));
        // One title below 90 % is enough to make the series unwatched, so after unmarking the
        // reset of p1 settles the answer.
        QCOMPARE(isPlaylistSeriesWatched(ids, after), watched);
    }

    // A failed write ends the sequence: the writes before it stay, and what was written (the
    // failed one included) is read again once.
    void aSequenceThatFailsStillReReadsOnce()
    {
        showHistory();
        m_backend.addFault({{"method", "DELETE"}, {"path", api::episodeMarkWatchedPath(m_profileId, QStringLiteral("s1"), QStringLiteral("e3"))},
                            {"status", 500}});
        // The keys "1:1", "2:1" and "2:2" belong to e1, e3 and e4; e2 is not shown as watched. The
        // sequence is thus e1, e3, e4 and breaks at e3, so no DELETE for e4 may appear.
        const EpisodeSeasonList seasons{season(1, {"e1", "e2"}), season(2, {"e3", "e4"})};
        QVERIFY_THROWS_EXCEPTION(HttpException, await(service()->setXtreamSeriesWatched(QStringLiteral("s1"), seasons, {"1:1", "2:1", "2:2"}, false)));
        QCOMPARE(writes(), (QStringList{"DELETE /s1/episodes/e1/mark-watched?season=1&episode_num=1",
                                        "DELETE /s1/episodes/e3/mark-watched?season=2&episode_num=1"}));
        settle();
        QCOMPARE(reads(), (QStringList{"batch", "continue", "history", "progress m1", "progress m3", "progress s1", "watched s1"}));

        m_backend.clearFaults();
        // The second half repeats this for a playlist series: p1 barely begun, p2 and p3 without
        // history. The earlier fault is cleared first, leaving p2's mark as the one that fails.
        report(QStringLiteral("p1"), {{"progress_seconds", 10}, {"duration_seconds", 1000}});
        show(channelProgressProvider(QStringLiteral("p1")));
        show(channelProgressProvider(QStringLiteral("p2")));
        settle();
        m_backend.addFault({{"method", "POST"}, {"path", api::historyMarkWatchedPath(m_profileId, QStringLiteral("p2"))}, {"status", 500}});
        m_backend.clearRequests();
        QVERIFY_THROWS_EXCEPTION(HttpException, await(service()->setPlaylistSeriesWatched({"p1", "p2", "p3"}, true)));
        QCOMPARE(writes(), (QStringList{"POST /p1/mark-watched", "POST /p2/mark-watched"}));
        settle();
        // p3 is missing even as a read: the sequence gets to a title's progress only when its turn
        // comes, and it ended at p2. The batch of m1 and m3 is read again although neither was
        // written.
        QCOMPARE(reads(), (QStringList{"batch", "continue", "history", "progress p1", "progress p2"}));
    }

    // 900 of 1000 is exactly 90 % and counts as seen; 10 s of a zero duration does not, nor does
    // an id without an entry. Keys that belong to no episode, like "9:9", do no harm. A series
    // without episodes is not watched, although "every episode is seen" would hold for an empty
    // list.
    void theWatchedRulesOfASeries()
    {
        const BatchProgressMap progress{{"a", {900, 1000}}, {"b", {95, 100}}, {"c", {10, 0}}};
        QVERIFY(isPlaylistSeriesWatched({"a", "b"}, progress));
        QVERIFY(!isPlaylistSeriesWatched({"a", "b", "missing"}, progress));
        QVERIFY(!isPlaylistSeriesWatched({"a", "c"}, progress));
        QVERIFY(!isPlaylistSeriesWatched({}, progress));
        const EpisodeSeasonList seasons{season(1, {"e1", "e2"}), season(2, {"e3"})};
        QVERIFY(isXtreamSeriesWatched(seasons, {"1:1", "1:2", "2:1"}));
        QVERIFY(!isXtreamSeriesWatched(seasons, {"1:1", "1:2"}));
        QVERIFY(isXtreamSeriesWatched(seasons, {"1:1", "1:2", "2:1", "9:9"}));
        QVERIFY(!isXtreamSeriesWatched({}, {"1:1"}));
    }

    // --- the platform's row ---

    void theWatchNextRowFollowsTheReports_data()
    {
        QTest::addColumn<qint64>("progress");
        QTest::addColumn<qint64>("duration");
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("entry");  // kind, type, position, duration, season, episode, episode title
        // A film leaves the row near its start and once past 90 %. At exactly 90 % it stays,
        // although the completion rule already counts it as seen there. Reports are in seconds and
        // the row in milliseconds, so 50 becomes 50000.
        QTest::newRow("film begun") << qint64(10) << qint64(100) << false << "remove m1" << "";
        QTest::newRow("film under way") << qint64(50) << qint64(100) << false << "upsert m1" << "movie continue 50000 100000 - - -";
        QTest::newRow("film at exactly 90 %") << qint64(90) << qint64(100) << false << "upsert m1" << "movie continue 90000 100000 - - -";
        QTest::newRow("film finished") << qint64(91) << qint64(100) << false << "remove m1" << "";
        // A finished episode turns into the one after it: episode 5 of season 2 gives episode 6 at
        // position 0, with duration 0 and no title because the report knows neither.
        QTest::newRow("episode finished") << qint64(95) << qint64(100) << true << "upsert m1" << "series next 0 0 2 6 -";
        QTest::newRow("episode under way") << qint64(50) << qint64(100) << true << "upsert m1" << "series continue 50000 100000 2 5 Five";
        // Unlike a film just begun, an episode just begun leaves the row as it is, without even a
        // remove: an entry put there as the next episode stays.
        QTest::newRow("episode begun") << qint64(5) << qint64(100) << true << "" << "";
    }
    void theWatchNextRowFollowsTheReports()
    {
        QFETCH(qint64, progress);
        QFETCH(qint64, duration);
        QFETCH(bool, episode);
        QFETCH(QString, call);
        QFETCH(QString, entry);
        m_backend.seedMovies(m_access, m_profileId, 1);
        // Puts m1 into the history without touching the row, so the log compared below holds the
        // effect of updateProgress alone.
        report(QStringLiteral("m1"), {{"progress_seconds", 1}, {"duration_seconds", 100}});
        // Loads the history before the report, which is where the row's title comes from.
        const Channel title = await(m_container->future(watchHistoryProvider)).at(0).channel();
        // The comparisons at the end rest on these three being present; without them the title
        // would be dereferenced empty and missing values would compare as equal.
        QVERIFY(title.tmdbTitle() && title.tmdbPosterUrl() && title.tmdbOverview());
        // Left as it is, this means a report without an episode, which the row treats as a film.
        ProgressEpisode e;
        if (episode)
            e = {QStringLiteral("e5"), 2, 5, QStringLiteral("Five"), std::nullopt};
        await(service()->updateProgress(QStringLiteral("m1"), progress, duration, e));
        QCOMPARE(m_row->calls, call.isEmpty() ? QStringList{} : QStringList{call});
        // A remove or no call at all leaves entries empty, and at(0) below would throw.
        if (entry.isEmpty())
            return;
        const WatchNextEntry& w = m_row->entries.at(0);
        const auto text = [](const std::optional<QString>& v) { return v.value_or(QStringLiteral("-")); };
        QCOMPARE(QStringList({w.kind, w.watchNextType, QString::number(w.positionMs), QString::number(w.durationMs), text(w.seasonNumber),
                              text(w.episodeNumber), text(w.episodeTitle)})
                     .join(' '),
                 entry);
        // It shows the title of the history's entry, which the report found: a matched film's
        // TMDB title, poster and synopsis.
        QCOMPARE(w.title, *title.tmdbTitle());
        QCOMPARE(w.posterUrl, title.tmdbPosterUrl());
        QCOMPARE(w.description, title.tmdbOverview());
    }

    void theOtherWritesTakeTheTitleOffTheRow()
    {
        report(QStringLiteral("m1"), {{"progress_seconds", 500}, {"duration_seconds", 1000}});
        await(service()->markAsWatched(QStringLiteral("m1")));
        // The mark before it made m1 completed, so this toggle takes the path of the reset and
        // accounts for two of the four removes.
        await(service()->toggleMarkAsWatched(QStringLiteral("m1")));
        await(service()->deleteHistory(QStringLiteral("m1")));
        // The toggle's reset is a report first (taken off as barely begun), then taken off.
        QCOMPARE(m_row->calls, (QStringList{"remove m1", "remove m1", "remove m1", "remove m1"}));
        // Without a title in the history the row names it by the report's episode, else its id.
        m_row->calls.clear();
        // 50 of 100 is under way, so both reports upsert. The removes above added no entries, so
        // these two are at 0 and 1.
        await(service()->updateProgress(QStringLiteral("unknown"), 50, 100, {QStringLiteral("e1"), 1, 1, QStringLiteral("Pilot"), {}}));
        await(service()->updateProgress(QStringLiteral("other"), 50, 100));
        QCOMPARE(m_row->entries.at(0).title, QStringLiteral("Pilot"));
        QCOMPARE(m_row->entries.at(1).title, QStringLiteral("other"));
        QCOMPARE(m_row->entries.at(1).posterUrl, std::nullopt);
    }

    // --- the batch progress of a long series ---

    void aLongSeriesProgressArrivesWhole()
    {
        // Each id has 33 characters, so the 300 with their 299 commas make a key of 10199, and
        // 10797 once each comma is encoded as three characters.
        QStringList ids;
        for (int i = 1; i <= 300; ++i)
            ids << QStringLiteral("series-0042-season-01-episode-%1").arg(i, 3, 10, QLatin1Char('0'));
        // The progress differs for each id (1 to 300), so an entry that landed under the wrong id
        // would show up.
        for (int i = 0; i < ids.size(); ++i)
            report(ids[i], {{"progress_seconds", i + 1}, {"duration_seconds", 3000}});
        const QString key = batchProgressKey(ids);
        // One request of the whole key is refused.
        QCOMPARE(m_backend.send("GET", api::historyBatchPath(m_profileId) + QStringLiteral("?ids=") + QString::fromLatin1(QUrl::toPercentEncoding(key)),
                                m_access)
                     .status,
                 414);
        // Drops the refused request, which went to the same path and would be counted among the
        // parts below.
        m_backend.clearRequests();
        const BatchProgressMap map = await(m_container->future(batchProgressProvider(key)));
        QCOMPARE(map.size(), 300);
        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(map.value(ids[i]), (BatchProgressEntry{i + 1, 3000}));
        const auto gets = m_backend.requests(api::historyBatchPath(m_profileId));
        QVERIFY(gets.size() >= 3);
        QStringList sent;
        for (const auto& get : gets) {
            QCOMPARE(get.status, 200);
            // The limit applies to the whole address, host and encoded query included, so it is
            // put together here as it was sent.
            const QString address = m_backend.apiUrl() + get.path + QLatin1Char('?') + get.query;
            QVERIFY2(address.size() <= kMaxAddressLength, qPrintable(QString::number(address.size())));
            QVERIFY(get.query.startsWith(QLatin1String("ids=")));
            // Removes the four characters of "ids=" and decodes the rest, giving back a run of ids
            // joined by commas.
            sent << QUrl::fromPercentEncoding(get.query.mid(4).toUtf8());
        }
        // Whole ids in runs of the key, each once (the parts go side by side, in any order).
        std::sort(sent.begin(), sent.end(), [&](const QString& a, const QString& b) {
            return ids.indexOf(a.section(QLatin1Char(','), 0, 0)) < ids.indexOf(b.section(QLatin1Char(','), 0, 0));
        });
        // Equal only if no id was cut, lost or sent twice, and if the parts are unbroken runs in
        // the order of the key.
        QCOMPARE(sent.join(QLatin1Char(',')), key);

        // A failed part fails the value; the next read asks every part again.
        // Not a status the response cache answers for.
        m_backend.addFault({{"method", "GET"}, {"path", api::historyBatchPath(m_profileId)}, {"status", 403}, {"times", 1}});
        m_backend.clearRequests();
        // Without this the future would give the map already loaded and the fault would meet no
        // request.
        m_container->invalidate(batchProgressProvider(key));
        QVERIFY_THROWS_EXCEPTION(HttpException, await(m_container->future(batchProgressProvider(key))));
        m_container->invalidate(batchProgressProvider(key));
        QCOMPARE(await(m_container->future(batchProgressProvider(key))).size(), 300);
        // The failed read sent its full number of parts, the refused one included, and the second
        // read sent them all again. With 4 parts this makes 8; no part that succeeded is kept for
        // the retry.
        QCOMPARE(m_backend.requests(api::historyBatchPath(m_profileId)).size(), 2 * gets.size());
    }

    // A short key goes out unchanged, its empty pieces included.
    void aShortKeyIsOneRequest()
    {
        report(QStringLiteral("a"), {{"progress_seconds", 5}, {"duration_seconds", 10}});
        const QString key = QStringLiteral("a,,b");
        // Of the three pieces "a", "" and "b" only a has a history, so the map holds one entry;
        // the other two add none and cause no failure.
        QCOMPARE(await(m_container->future(batchProgressProvider(key))).size(), 1);
        const auto gets = m_backend.requests(api::historyBatchPath(m_profileId));
        QCOMPARE(gets.size(), size_t(1));
        QCOMPARE(gets[0].query, QStringLiteral("ids=a%2C%2Cb"));
    }
};

VELTO_CORE_TEST_MAIN(TestWatchHistoryService)
#include "tst_watch_history_service.moc"
