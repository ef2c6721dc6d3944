// The watch history: the completion rules of its records, the keys, and the providers and the
// progress report against the stand-in backend (what is sent, in which order, and what a report
// invalidates with and without an active player).
#include "base/JsonReader.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "platform/AppLifecycleTracker.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// A title's record in which only the type varies, because the type selects the completion rule
// that applies.
QJsonObject channelJson(const QString& type)
{
    return {{"id", "c1"}, {"source_id", "s1"}, {"name", "Title"}, {"type", type}, {"created_at", "2025-01-01T00:00:00Z"}};
}

// Builds the entry through fromJson, so the rules are tested on a parsed record as the application
// gets it. The defaults stand for a title with no episode counts and no manual mark.
WatchHistoryItem item(const QString& type, qint64 progress, qint64 duration, qint64 watched = 0, qint64 total = 0, bool manual = false)
{
    return WatchHistoryItem::fromJson({{"channel", channelJson(type)},
                                       {"progress_seconds", progress},
                                       {"duration_seconds", duration},
                                       {"watched_at", "2025-02-01T10:00:00Z"},
                                       {"watched_episode_count", watched},
                                       {"total_episode_count", total},
                                       {"manually_watched", manual}});
}

}  // namespace

// Covers the history in two layers. The tests of records and keys work on values alone, while the
// others report progress through the service or with post(), read it back through the providers
// and check the request log. The state they share is the backend, which separates them by user,
// and the process-wide AppLifecycleTracker, which has to be reset around each test.
class TestWatchHistoryProvider : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    int m_users = 0;

    // Writes to the backend without the application's service, so no provider is told of the
    // change. This is how the tests create history that exists before the application looks.
    StandinBackend::Reply post(const QString& content, const QJsonObject& body)
    {
        return m_backend.send("POST", api::historyPath(m_profileId, content), m_access, body);
    }

private slots:
    void initTestCase() { QVERIFY(m_backend.start()); }
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        const auto storage = memoryStorage(prefs);
        const auto account = m_backend.signInNewAccount(QStringLiteral("history%1@example.com").arg(++m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        m_container = std::make_unique<Container>(std::vector{Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
                                                              Override::value(tokenStorageProvider, storage)});
        // The tracker is one object for the whole process. Left active by one test, it would stop
        // the next one's reports from refreshing the lists.
        AppLifecycleTracker::instance().reset();
        m_backend.clearFaults();
        m_backend.clearRequests();
    }
    void cleanup()
    {
        m_container.reset();
        // Qt Test runs cleanup after a failed test too, so an active player is undone even when
        // the test stopped halfway.
        AppLifecycleTracker::instance().reset();
    }

    void completionRules_data()
    {
        QTest::addColumn<WatchHistoryItem>("entry");
        QTest::addColumn<bool>("completed");
        QTest::addColumn<bool>("continueWatching");
        // Ten seconds are still too few to continue and the next row's eleven are enough: the
        // limit itself does not count.
        QTest::newRow("movie, 10 s") << item("movie", 10, 6000) << false << false;
        QTest::newRow("movie, 11 s") << item("movie", 11, 6000) << false << true;
        // 90 / 100 is exactly 0.9 and already counts as completed, so this limit is inclusive.
        QTest::newRow("movie at exactly 90 %") << item("movie", 90, 100) << true << false;
        // Without a length there is no ratio to complete the film by, but 500 seconds are enough
        // to offer it for continuing.
        QTest::newRow("movie without a length") << item("movie", 500, 0) << false << true;
        QTest::newRow("series, every episode watched") << item("series", 0, 0, 10, 10) << true << false;
        // The mark is enough by itself, without any episode counts.
        QTest::newRow("series, manual mark, no total") << item("series", 0, 0, 0, 0, true) << true << false;
        // With episodes already watched, 95 % describes the last episode and not the series, so
        // the series is not completed.
        QTest::newRow("series, 3 watched, 95 %, no total") << item("series", 95, 100, 3) << false << true;
        // With no watched episode the ratio decides as it does for a film: 0.95 is past 0.9.
        QTest::newRow("series, nothing watched, 95 %") << item("series", 95, 100) << true << false;
        // Both answers can be false at once: too little was seen to continue and far too little to
        // be completed.
        QTest::newRow("series, 5 s in") << item("series", 5, 100) << false << false;
    }
    void completionRules()
    {
        QFETCH(WatchHistoryItem, entry);
        QFETCH(bool, completed);
        QFETCH(bool, continueWatching);
        QCOMPARE(entry.isCompleted(), completed);
        QCOMPARE(entry.shouldAppearInContinueWatching(), continueWatching);
    }

    void theProgressOfOneTitleAppliesTheSeriesRule()
    {
        // This record carries no title and so no type; the watched count alone has to tell the two
        // rules apart. The same 95 of 100 seconds completes with a count of 0 and does not with a
        // count of 1.
        const auto p = [](qint64 progress, qint64 duration, qint64 watched) {
            return ChannelProgress::fromJson({{"progress_seconds", progress}, {"duration_seconds", duration}, {"watched_episode_count", watched}});
        };
        QVERIFY(p(95, 100, 0).isCompleted());
        QVERIFY(!p(95, 100, 1).isCompleted());
        QVERIFY(!p(50, 0, 0).isCompleted());
        // A length of zero gives the ratio 0 and not a division by zero.
        QCOMPARE(progressRatio(50, 0), 0.0);
    }

    // The entries and the progress of one title read the same members; QML reads both, the
    // shared members included, as gadget properties.
    void theRecordsShareTheirProgress()
    {
        // Half watched by time, but with 4 of 4 episodes and the manual mark, so completion below
        // cannot come from the ratio.
        const QJsonObject progress{{"progress_seconds", 1200},     {"duration_seconds", 2400},
                                   {"last_episode_id", "e7"},      {"last_season", 2},
                                   {"last_episode", 3},            {"last_episode_title", "Third"},
                                   {"last_episode_stream_url", "http://host/e7.mkv"},
                                   {"watched_episode_count", 4},   {"total_episode_count", 4},
                                   {"manually_watched", true}};
        // An entry is the same progress plus the title and the time of watching, so both records
        // are parsed from identical members.
        QJsonObject entryJson = progress;
        entryJson.insert(QStringLiteral("channel"), channelJson(QStringLiteral("series")));
        entryJson.insert(QStringLiteral("watched_at"), QStringLiteral("2025-02-01T10:00:00Z"));
        const auto entry = WatchHistoryItem::fromJson(entryJson);
        const auto one = ChannelProgress::fromJson(progress);
        // Going through the common base runs the same checks on both records; a member that one of
        // them failed to read would show here.
        for (const WatchProgress* p : {static_cast<const WatchProgress*>(&entry), static_cast<const WatchProgress*>(&one)}) {
            QCOMPARE(p->progressSeconds(), 1200);
            QCOMPARE(p->durationSeconds(), 2400);
            QCOMPARE(p->lastEpisodeId(), std::optional<QString>(QStringLiteral("e7")));
            QCOMPARE(p->lastSeason(), std::optional<qint64>(2));
            QCOMPARE(p->lastEpisode(), std::optional<qint64>(3));
            QCOMPARE(p->lastEpisodeTitle(), std::optional<QString>(QStringLiteral("Third")));
            QCOMPARE(p->lastEpisodeStreamUrl(), std::optional<QString>(QStringLiteral("http://host/e7.mkv")));
            QCOMPARE(p->watchedEpisodeCount(), 4);
            QCOMPARE(p->totalEpisodeCount(), 4);
            QVERIFY(p->manuallyWatched());
            // 1200 / 2400 seconds.
            QCOMPARE(p->ratio(), 0.5);
        }
        QVERIFY(entry.isCompleted());
        QVERIFY(one.isCompleted());
        // Reads a property by name, as QML does. An unknown name gives an invalid property whose
        // value converts to 0 or false, so a property missing from the meta-object fails the
        // comparisons below.
        const auto property = [](const QMetaObject& meta, const void* gadget, const char* name) {
            return meta.property(meta.indexOfProperty(name)).readOnGadget(gadget);
        };
        QCOMPARE(property(WatchHistoryItem::staticMetaObject, &entry, "progressSeconds").toLongLong(), 1200);
        QCOMPARE(property(WatchHistoryItem::staticMetaObject, &entry, "isCompleted").toBool(), true);
        QCOMPARE(property(ChannelProgress::staticMetaObject, &one, "durationSeconds").toLongLong(), 2400);
        QCOMPARE(property(ChannelProgress::staticMetaObject, &one, "isCompleted").toBool(), true);
    }

    void recordsFailWhole_data()
    {
        // Kept as raw JSON so that 1.5, null and the quoted numbers reach the parser as written.
        QTest::addColumn<QByteArray>("json");
        // Seconds are whole numbers: a fraction is refused, not rounded.
        QTest::newRow("fractional progress") << QByteArray(R"({"progress_seconds":1.5,"duration_seconds":10})");
        QTest::newRow("text duration") << QByteArray(R"({"progress_seconds":1,"duration_seconds":"10"})");
        QTest::newRow("null progress") << QByteArray(R"({"progress_seconds":null,"duration_seconds":10})");
        // The season may be absent, as in the other rows, but when present it must be a number.
        QTest::newRow("season as a text") << QByteArray(R"({"progress_seconds":1,"duration_seconds":10,"last_season":"1"})");
    }
    void recordsFailWhole()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(FormatError, ChannelProgress::fromJson(QJsonDocument::fromJson(json).object()));
    }

    void keys()
    {
        // The episode is not padded with zeros; theListsAgainstTheBackend finds the same form in
        // the set of watched episodes.
        QCOMPARE(watchedEpisodeKey(1, 10), QStringLiteral("1:10"));
        QCOMPARE(batchProgressKey({"a", "b", "c"}), QStringLiteral("a,b,c"));
    }

    void aReportSendsItsMembersInOrder_data()
    {
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QByteArray>("body");
        // For a film the episode members are left out altogether, not sent as null.
        QTest::newRow("film") << false << QByteArray(R"({"progress_seconds":42,"duration_seconds":5400})");
        // The bodies are compared as bytes, so the order counts. A QJsonObject keeps its keys
        // sorted and would put the duration before the progress, so a body written from one would
        // not match.
        QTest::newRow("episode") << true
                                 << QByteArray("{\"progress_seconds\":42,\"duration_seconds\":5400,\"episode_id\":\"e5\",\"episode_season\":2,"
                                               "\"episode_number\":5,\"episode_title\":\"The Fifth\",\"episode_stream_url\":\"http://m/e5.mkv\"}");
    }
    void aReportSendsItsMembersInOrder()
    {
        QFETCH(bool, episode);
        QFETCH(QByteArray, body);
        // Left at its defaults it stands for "no episode", which is what makes the report a
        // film's.
        ProgressEpisode e;
        if (episode)
            e = {QStringLiteral("e5"), 2, 5, QStringLiteral("The Fifth"), QStringLiteral("http://m/e5.mkv")};
        const auto service = m_container->read(watchHistoryServiceProvider);
        await(service->updateProgress(QStringLiteral("series 1?"), 42, 5400, e));
        // The id stays one path segment: its "?" opens no query (the log shows paths decoded).
        const auto posts = m_backend.requests(QStringLiteral("/profiles/%1/history/series 1?").arg(m_profileId));
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(posts[0].method, QStringLiteral("POST"));
        QCOMPARE(posts[0].body, body);
        QVERIFY(posts[0].query.isEmpty());
        // Reads the progress back under the same odd id, so the path of the GET has to be escaped
        // as well as that of the POST.
        const auto progress = await(m_container->future(channelProgressProvider(QStringLiteral("series 1?"))));
        QCOMPARE(progress.progressSeconds(), 42);
        QCOMPARE(progress.lastEpisode(), episode ? std::optional<qint64>(5) : std::nullopt);
    }

    void aReportRefreshesTheListsOnlyWithoutAPlayer_data()
    {
        QTest::addColumn<bool>("playerActive");
        QTest::newRow("no player") << false;
        QTest::newRow("a player shows") << true;
    }
    void aReportRefreshesTheListsOnlyWithoutAPlayer()
    {
        QFETCH(bool, playerActive);
        post(QStringLiteral("m1"), {{"progress_seconds", 100}, {"duration_seconds", 1000}});
        // The three reads before the report matter: they fill the providers with 100. A provider
        // first read after the report would load 300 in both rows, and the player would make no
        // difference.
        QCOMPARE(await(m_container->future(watchHistoryProvider)).size(), 1);
        QCOMPARE(await(m_container->future(channelProgressProvider(QStringLiteral("m1")))).progressSeconds(), 100);
        // The map is read at once, without waiting, so it has to come after the history has been
        // awaited.
        QCOMPARE(m_container->read(watchHistoryMapProvider).value(QStringLiteral("m1")).progressSeconds(), 100);
        if (playerActive)
            AppLifecycleTracker::instance().setPlayerActive(true);
        const auto service = m_container->read(watchHistoryServiceProvider);
        await(service->updateProgress(QStringLiteral("m1"), 300, 1000));
        // The report reaches the backend in both rows. With an active player nothing is
        // invalidated, so the providers go on showing the 100 they loaded before.
        const int expected = playerActive ? 100 : 300;
        QCOMPARE(await(m_container->future(channelProgressProvider(QStringLiteral("m1")))).progressSeconds(), expected);
        QCOMPARE(await(m_container->future(watchHistoryProvider)).front().progressSeconds(), expected);
        QCOMPARE(m_container->read(watchHistoryMapProvider).value(QStringLiteral("m1")).progressSeconds(), expected);
    }

    void aFailedReportFailsTheCall()
    {
        // The error must reach the caller who awaits the report; it is not swallowed by the
        // service.
        m_backend.addFault({{"method", "POST"}, {"path", api::historyPath(m_profileId, QStringLiteral("m1"))}, {"status", 500}});
        const auto service = m_container->read(watchHistoryServiceProvider);
        QVERIFY_THROWS_EXCEPTION(HttpException, await(service->updateProgress(QStringLiteral("m1"), 300, 1000)));
    }

    void theListsAgainstTheBackend()
    {
        // 95 of 100 seconds is past the 90 % limit, so this title belongs to the history but not
        // to continue watching.
        post(QStringLiteral("done"), {{"progress_seconds", 95}, {"duration_seconds", 100}});
        post(QStringLiteral("started"), {{"progress_seconds", 50}, {"duration_seconds", 100}});
        post(QStringLiteral("show"), {{"progress_seconds", 1500}, {"duration_seconds", 1500}, {"episode_id", "e1"}, {"episode_season", 1},
                                      {"episode_number", 1}});
        // The second report for the same series: the first episode was played to its end, this one
        // to 600 / 1500 = 0.4.
        post(QStringLiteral("show"), {{"progress_seconds", 600}, {"duration_seconds", 1500}, {"episode_id", "e2"}, {"episode_season", 1},
                                      {"episode_number", 2}});
        // Four reports but three entries, since both episodes of "show" belong to one.
        QCOMPARE(await(m_container->future(watchHistoryProvider)).size(), 3);
        QStringList continuing;
        for (const auto& i : await(m_container->future(continueWatchingProvider)))
            continuing << i.channel().id();
        // The most recently reported title comes first, and "done" is left out as completed.
        QCOMPARE(continuing, (QStringList{"show", "started"}));
        // No history: the progress fails, so a player does not resume.
        QVERIFY_THROWS_EXCEPTION(HttpException, await(m_container->future(channelProgressProvider(QStringLiteral("never")))));
        const auto progress = await(m_container->future(channelProgressProvider(QStringLiteral("show"))));
        QCOMPARE(progress.lastSeason(), std::optional<qint64>(1));
        QCOMPARE(progress.lastEpisode(), std::optional<qint64>(2));
        // Only the first episode counts as watched. The last episode is nevertheless the second,
        // as it was reported last.
        QCOMPARE(progress.watchedEpisodeCount(), 1);
        QCOMPARE(await(m_container->future(watchedEpisodesProvider(QStringLiteral("show")))), QSet<QString>{QStringLiteral("1:1")});
        // A key may name a title or an episode. The unknown id is missing from the result and does
        // not fail the batch, so three ids give two entries.
        const auto batch = await(m_container->future(batchProgressProvider(batchProgressKey({"done", "e2", "unknown"}))));
        QCOMPARE(batch.size(), 2);
        QCOMPARE(batch.value(QStringLiteral("e2")), (BatchProgressEntry{600, 1500}));
    }

    // A series stays in continue watching while episodes remain, however far its last episode
    // got; it leaves once every episode the backend knows is watched.
    void aSeriesContinuesUntilEveryEpisodeIsWatched_data()
    {
        QTest::addColumn<int>("episodes");  // the series' episodes
        QTest::addColumn<int>("finished");  // played to their end, in order
        QTest::addColumn<bool>("continuing");
        // Each report below plays its episode to the end, so the ratio is 1.0 here as well; 33
        // unwatched episodes must outweigh it.
        QTest::newRow("2 of 35") << 35 << 2 << true;
        QTest::newRow("1 of 2") << 2 << 1 << true;
        QTest::newRow("3 of 3") << 3 << 3 << false;
    }
    void aSeriesContinuesUntilEveryEpisodeIsWatched()
    {
        QFETCH(int, episodes);
        QFETCH(int, finished);
        QFETCH(bool, continuing);
        // Gives back the id of the source it created, which the series is then added to. It also
        // supplies m1, the film used as a counter-example.
        const QString source = m_backend.seedMovies(m_access, m_profileId, 1);
        QJsonArray season;
        for (int e = 1; e <= episodes; ++e)
            season.append(QJsonObject{{"id", QStringLiteral("x1e%1").arg(e)}, {"name", QStringLiteral("Episode %1").arg(e)},
                                      {"episode_number", e}, {"season_number", 1}});
        // The episodes are grouped under the season number as a text key, here "1", which matches
        // the season_number of each episode.
        m_backend.seedCatalogue({{"source_id", source},
                                 {"categories", QJsonArray{QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                                                       {"items", QJsonArray{QJsonObject{{"id", "x1"}, {"name", "Show"},
                                                                                                        {"episodes", QJsonObject{{"1", season}}}}}}}}}});
        // A film played to its end. It must not appear in the result, so the list comes out empty
        // in the last row and holds x1 alone in the others.
        post(QStringLiteral("m1"), {{"progress_seconds", 5400}, {"duration_seconds", 5400}});
        const auto service = m_container->read(watchHistoryServiceProvider);
        // Reported through the service and one at a time, each awaited, so the last finished
        // episode is also the last one the backend hears of.
        for (int e = 1; e <= finished; ++e)
            await(service->updateProgress(QStringLiteral("x1"), 1500, 1500,
                                          ProgressEpisode{QStringLiteral("x1e%1").arg(e), 1, e, QStringLiteral("Episode %1").arg(e), {}}));

        const auto list = await(m_container->future(continueWatchingProvider));
        QStringList ids;
        for (const auto& i : list)
            ids << i.channel().id();
        QCOMPARE(ids, continuing ? QStringList{"x1"} : QStringList{});
        const auto entry = await(m_container->future(channelProgressProvider(QStringLiteral("x1"))));
        QCOMPARE(entry.watchedEpisodeCount(), finished);
        // No report carried a total, so this number comes from the catalogue seeded above.
        QCOMPARE(entry.totalEpisodeCount(), episodes);
    }

    void anEmptyBatchKeySendsNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << QString();
        // Split at the comma, this key has nothing but empty parts, so it must be treated like the
        // empty key.
        QTest::newRow("one comma") << QStringLiteral(",");
    }
    void anEmptyBatchKeySendsNothing()
    {
        QFETCH(QString, key);
        QVERIFY(await(m_container->future(batchProgressProvider(key))).isEmpty());
        // The whole log is checked, not one path: the empty result has to come without a request
        // of any kind.
        QVERIFY(m_backend.requests().empty());
    }

    void theEpisodesOfASeries()
    {
        // The catalogue is not part of the stand-in: the replies are scripted. The episodes wait
        // for the title's detail, a playlist series here.
        const QString path = QStringLiteral("/profiles/%1/channels/show/episodes").arg(m_profileId);
        // Kept in a variable because it is scripted twice: clearFaults() below removes it together
        // with the first episodes.
        const QJsonObject detail{{"method", "GET"},
                                 {"path", QStringLiteral("/profiles/%1/channels/show").arg(m_profileId)},
                                 {"status", 200},
                                 {"body", QJsonObject{{"channel", QJsonObject{{"id", "show"},
                                                                              {"source_id", "src"},
                                                                              {"name", "Show"},
                                                                              {"type", "series"},
                                                                              {"stream_url", ""},
                                                                              {"created_at", "2024-01-01T00:00:00Z"}}}}}};
        m_backend.addFault(detail);
        m_backend.addFault({{"method", "GET"},
                            {"path", path},
                            {"status", 200},
                            {"body", QJsonDocument::fromJson(R"({"seasons":[{"season_number":2,"episodes":[
                                {"id":"e5","title":"Five","episode_num":5,"season":2,"stream_url":"","rating":8},
                                {"id":"e6","title":"Six","episode_num":6,"season":2,"stream_url":"u6"}]}]})")
                                         .object()}});
        const auto seasons = await(m_container->future(episodesProvider(QStringLiteral("show"))));
        QCOMPARE(seasons.size(), 1);
        QCOMPARE(seasons[0].episodes().size(), 2);
        // The reply has the whole number 8, which is read as a double.
        QCOMPARE(seasons[0].episodes()[0].rating(), std::optional<double>(8.0));
        QVERIFY(seasons[0].episodes()[0].streamUrl().isEmpty());
        // The second episode has neither plot nor rating; a missing optional key leaves the member
        // empty and does not fail the load.
        QVERIFY(!seasons[0].episodes()[1].plot());
        // Removes the first reply so that it cannot answer the second load in place of the new
        // one.
        m_backend.clearFaults();
        m_backend.addFault(detail);
        m_backend.addFault({{"method", "GET"},
                            {"path", path},
                            {"status", 200},
                            {"body", QJsonDocument::fromJson(R"({"seasons":[{"season_number":1,"episodes":[
                                {"id":"e1","title":"One","episode_num":1,"season":1,"stream_url":"","duration":45}]}]})")
                                         .object()}});
        // Without this the provider could hand back the seasons it already holds, and the new
        // reply would not be read.
        m_container->invalidate(episodesProvider(QStringLiteral("show")));
        // The other members have the same form as in the first reply. The duration given as the
        // number 45 is what fails the load, and it fails the whole load, not that episode alone.
        QVERIFY_THROWS_EXCEPTION(FormatError, await(m_container->future(episodesProvider(QStringLiteral("show")))));
    }
};

VELTO_CORE_TEST_MAIN(TestWatchHistoryProvider)
#include "tst_watch_history_provider.moc"
