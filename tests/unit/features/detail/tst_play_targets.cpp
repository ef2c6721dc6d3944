// What the play buttons of a detail page choose and say: the resume time, the episode an Xtream
// series goes on with (resumed, next unwatched, wrapping round), the "/player" chain across
// seasons, a playlist series' episode and the season its page opens on; the season an Xtream
// series' episode list opens on, the earlier unwatched episodes a mark takes along, and their
// code in the question.
#include "features/detail/PlayTargets.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace velto;
using namespace velto::play;

namespace {

// Seasons of {season: episode count}; ids "e<season><episode>".
EpisodeSeasonList xtreamSeasons(const QList<std::pair<int, int>>& shape)
{
    // {{1, 2}, {2, 4}} gives e11, e12 and e21 to e24. One digit for season and number keeps the
    // ids distinct, and lastEpisode() builds its ids the same way so that they match.
    EpisodeSeasonList out;
    for (const auto& [season, count] : shape) {
        QJsonArray episodes;
        for (int n = 1; n <= count; ++n) {
            const QString id = QStringLiteral("e%1%2").arg(season).arg(n);
            episodes.append(QJsonObject{{"id", id}, {"title", "T" + id}, {"episode_num", n}, {"season", season}, {"stream_url", "http://x/" + id}});
        }
        out << EpisodeSeason::fromJson({{"season_number", season}, {"episodes", episodes}});
    }
    return out;
}

ChannelProgress progress(qint64 seconds, qint64 duration, const QJsonObject& last = {})
{
    QJsonObject json = last;
    json["progress_seconds"] = seconds;
    json["duration_seconds"] = duration;
    return ChannelProgress::fromJson(json);
}

QJsonObject lastEpisode(int season, int number, bool withUrl = true)
{
    const QString id = QStringLiteral("e%1%2").arg(season).arg(number);
    QJsonObject json{{"last_episode_id", id}, {"last_season", season}, {"last_episode", number}, {"last_episode_title", "T" + id}};
    if (withUrl)
        json["last_episode_stream_url"] = "http://x/" + id;
    return json;
}

// A missing season or number leaves its key out of the JSON altogether, which is how a case gets
// an episode that does not know its own place.
Channel episodeOf(const QString& id, std::optional<int> season, std::optional<int> number)
{
    QJsonObject json{{"id", id}, {"name", id}, {"type", "series"}, {"source_id", "s"}, {"stream_url", "http://m/" + id},
                     {"created_at", "2025-01-01T00:00:00Z"}};
    if (season)
        json["season_number"] = *season;
    if (number)
        json["episode_number"] = *number;
    return Channel::fromJson(json);
}

}  // namespace

class TestPlayTargets : public QObject {
    Q_OBJECT

private slots:
    void resumeTimes_data()
    {
        // The rows sit on both sides of the unit changes, such as 3599 and 3600. From an hour on
        // the seconds are dropped: 3725 is 1 hour, 2 minutes and 5 seconds and reads 1h 02min.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("45") << qint64(45) << "45s";
        QTest::newRow("60") << qint64(60) << "1min 00s";
        QTest::newRow("125") << qint64(125) << "2min 05s";
        QTest::newRow("3599") << qint64(3599) << "59min 59s";
        QTest::newRow("3600") << qint64(3600) << "1h 00min";
        QTest::newRow("3725") << qint64(3725) << "1h 02min";
    }
    void resumeTimes()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(formatResumeTime(seconds), text);
    }

    void aTitleResumesAfterTenSeconds()
    {
        // The limit is strict: no progress and exactly 10 seconds do not resume, 11 seconds does.
        QVERIFY(!resumes(std::nullopt));
        QVERIFY(!resumes(progress(10, 100)));
        QVERIFY(resumes(progress(11, 100)));
        QVERIFY(resumes(progress(100, 100)));  // a finished movie shows its time as well
    }

    void theSeriesTarget_data()
    {
        QTest::addColumn<QJsonObject>("progressJson");  // empty: no progress
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("id");
        const QJsonObject inProgress = [] {
            QJsonObject p = lastEpisode(2, 3);
            p["progress_seconds"] = 1200;
            p["duration_seconds"] = 2700;
            return p;
        }();
        QJsonObject nearlyDone = inProgress;
        // 2600 of 2700 is about 96 percent, which counts as finished, so the search moves on from
        // S02E03 instead of resuming it.
        nearlyDone["progress_seconds"] = 2600;
        QJsonObject noUrl = inProgress;
        noUrl.remove("last_episode_stream_url");
        QTest::newRow("no progress") << QJsonObject() << QStringList() << "S01E01" << "e11";
        QTest::newRow("in progress") << inProgress << QStringList() << "S02E03 20min 00s" << "e23";
        // The mark 2:3 outweighs progress of 1200 in 2700 seconds: the episode is not resumed and
        // the search goes on behind it.
        QTest::newRow("marked watched goes on") << inProgress << QStringList{"2:3"} << "S02E04" << "e24";
        QTest::newRow("nearly done goes on, skipping the watched") << nearlyDone << QStringList{"2:4"} << "S03E01" << "e31";
        // Without an address there is nothing to resume, yet the last episode still marks the
        // place the search goes on from.
        QTest::newRow("no stream for the last episode") << noUrl << QStringList() << "S02E04" << "e24";
        // From S02E03 the search finds 2:4, 3:1 and 3:2 watched, starts again at the front, passes
        // 1:1 and stops at 1:2.
        QTest::newRow("wraps round") << nearlyDone << QStringList{"2:4", "3:1", "3:2", "1:1"} << "S01E02" << "e12";
        // With nothing unwatched the target falls back to the first episode instead of being
        // empty.
        QTest::newRow("every episode watched") << QJsonObject() << QStringList{"1:1", "1:2", "2:1", "2:2", "2:3", "2:4", "3:1", "3:2"} << "S01E01"
                                               << "e11";
    }
    void theSeriesTarget()
    {
        QFETCH(QJsonObject, progressJson);
        QFETCH(QStringList, watched);
        QFETCH(QString, label);
        QFETCH(QString, id);
        const EpisodeSeasonList seasons = xtreamSeasons({{1, 2}, {2, 4}, {3, 2}});
        std::optional<ChannelProgress> p;
        // An empty object stands for no progress and must stay nullopt; parsed, it would be a
        // progress object and the rows would test something else.
        if (!progressJson.isEmpty())
            p = ChannelProgress::fromJson(progressJson);
        const auto target = seriesTarget(seasons, QSet<QString>(watched.begin(), watched.end()), p);
        QVERIFY(target);
        QCOMPARE(target->label(), label);
        QCOMPARE(target->id, id);
        QVERIFY(!seriesTarget({}, {}, p));
    }

    void theChainCrossesSeasonsBothWays()
    {
        // The maps come back as plain pointers made with this store, so keep it alive until the
        // last of them has been read.
        auto store = ArgumentStore::create();
        const EpisodeSeasonList seasons = xtreamSeasons({{1, 2}, {2, 4}});
        // The last two arguments are positions counted from 0, not season and episode numbers: 1,
        // 2 is the second season's third episode, e23.
        ArgumentMap* map = episodeChain(*store, seasons, QStringLiteral("series"), 1, 2);
        QCOMPARE(map->value("episodeId").toString(), QStringLiteral("e23"));
        QCOMPARE(map->value("channelId").toString(), QStringLiteral("series"));
        QCOMPARE(map->value("episodeSeason").toLongLong(), 2);
        QCOMPARE(map->value("episodeNumber").toLongLong(), 3);
        QCOMPARE(map->value("streamUrl").toString(), QStringLiteral("http://x/e23"));
        QCOMPARE(map->map("previousEpisode")->value("episodeId").toString(), QStringLiteral("e22"));
        QCOMPARE(map->map("nextEpisode")->value("episodeId").toString(), QStringLiteral("e24"));
        // Walk the whole series forward from the first episode, then back.
        ArgumentMap* first = episodeChain(*store, seasons, QStringLiteral("series"), 0, 0);
        QVERIFY(!first->contains("previousEpisode"));
        QStringList forward;
        ArgumentMap* last = first;
        // Ends where map() gives null for the absent next episode. By then last holds the map of
        // e24, from which the step back is checked.
        for (ArgumentMap* m = first; m; m = m->map("nextEpisode")) {
            forward << m->value("episodeId").toString();
            last = m;
        }
        QCOMPARE(forward, (QStringList{"e11", "e12", "e21", "e22", "e23", "e24"}));
        // Pointers are compared, not contents: going back and forward again has to reach the very
        // same map, so the links form one chain and not copies.
        QCOMPARE(last->map("previousEpisode")->map("nextEpisode"), last);
        ArgumentMap* endOfSeasonOne = first->map("nextEpisode");
        QCOMPARE(endOfSeasonOne->map("nextEpisode")->map("previousEpisode"), endOfSeasonOne);
    }

    void theArgumentsOfATarget()
    {
        auto store = ArgumentStore::create();
        const EpisodeSeasonList seasons = xtreamSeasons({{1, 2}, {2, 2}});
        // By id.
        EpisodeTarget byId{"http://x/e21", "Te21", "e21", 2, 1, false, 0};
        // e21 opens season 2, so its previous episode is e12 from season 1: the id was found and
        // the chain built around it.
        QCOMPARE(seriesArguments(*store, seasons, "s", byId)->map("previousEpisode")->value("episodeId").toString(), QStringLiteral("e12"));
        // An id the list does not know, but its season and number.
        EpisodeTarget bySeason{"http://x/old", "Old", "old-id", 2, 2, true, 50};
        ArgumentMap* m = seriesArguments(*store, seasons, "s", bySeason);
        // The map carries the id from the list, not the old-id of the target.
        QCOMPARE(m->value("episodeId").toString(), QStringLiteral("e22"));
        QVERIFY(m->contains("previousEpisode"));
        // Neither: a lone map of the target.
        EpisodeTarget lost{"http://x/lost", "Lost", "lost", 9, 9, true, 50};
        // There is no season 9, so the target's own address is passed on and both neighbour keys
        // stay out.
        m = seriesArguments(*store, seasons, "s", lost);
        QCOMPARE(m->value("streamUrl").toString(), QStringLiteral("http://x/lost"));
        QVERIFY(!m->contains("previousEpisode"));
        QVERIFY(!m->contains("nextEpisode"));
    }

    void thePlaylistTarget_data()
    {
        QTest::addColumn<QList<qint64>>("seconds");  // per episode of 100 s; -1: no entry
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("resumes");
        QTest::newRow("no progress") << QList<qint64>{-1, -1, -1, -1} << 0 << false;
        // The last finished is index 3 with nothing behind it, so the search restarts at 0, passes
        // 95 and 90 as finished and stops at index 2, which has no entry.
        QTest::newRow("after the last finished, then from the start") << QList<qint64>{95, 90, -1, 99} << 2 << false;
        // Five seconds is under the resume limit, but the episode is unfinished, so it is still
        // the choice and plays from the start.
        QTest::newRow("five seconds does not resume") << QList<qint64>{5, -1, -1, -1} << 0 << false;
        QTest::newRow("twelve seconds resumes") << QList<qint64>{95, 12, -1, -1} << 1 << true;
        QTest::newRow("every episode finished") << QList<qint64>{90, 90, 90, 90} << 0 << false;
    }
    void thePlaylistTarget()
    {
        QFETCH(QList<qint64>, seconds);
        QFETCH(int, index);
        QFETCH(bool, resumes);
        QList<Channel> episodes;
        BatchProgressMap batch;
        for (int i = 0; i < seconds.size(); ++i) {
            episodes << episodeOf(QStringLiteral("m%1").arg(i), 1, i + 1);
            // -1 adds no entry, which is not the same input as an entry at 0 seconds.
            if (seconds[i] >= 0)
                batch.insert(episodes.last().id(), {seconds[i], 100});
        }
        const PlaylistTarget target = playlistTarget(episodes, batch);
        QCOMPARE(target.index, index);
        QCOMPARE(target.resumes, resumes);
        // Index -1 tells that there is no episode, so it has to be tested before it is used on the
        // list.
        QCOMPARE(playlistTarget({}, batch).index, -1);
    }

    void playlistLabels()
    {
        // A missing season or number reads as 1. The time is added when the target resumes: 12
        // seconds gives 12s.
        QCOMPARE(playlistLabel(episodeOf("a", std::nullopt, std::nullopt), {0, false, 0}), QStringLiteral("S01E01"));
        QCOMPARE(playlistLabel(episodeOf("a", 2, 7), {0, true, 12}), QStringLiteral("S02E07 12s"));
    }

    void theSeasonFromProgress()
    {
        // Season 3 is written first, yet a1 must lead: the order follows the season number and not
        // the order of writing.
        const ChannelSeasons seasons{{3, {episodeOf("c1", 3, 1), episodeOf("c2", 3, 2)}}, {1, {episodeOf("a1", 1, 1), episodeOf("a2", 1, 2)}}};
        QCOMPARE(orderedEpisodes(seasons).first().id(), QStringLiteral("a1"));
        // Nothing known: the first not watched, in season 1.
        QCOMPARE(seasonFromProgress(seasons, {}), std::optional<qint64>(1));
        // 20 minutes of 45 in season 3.
        QCOMPARE(seasonFromProgress(seasons, {{"c2", {1200, 2700}}}), std::optional<qint64>(3));
        // Season 1 watched: the first not watched is in season 3.
        QCOMPARE(seasonFromProgress(seasons, {{"a1", {95, 100}}, {"a2", {100, 100}}}), std::optional<qint64>(3));
        // Everything watched to 90 % or more: none (the page keeps the lowest).
        QCOMPARE(seasonFromProgress(seasons, {{"a1", {90, 100}}, {"a2", {90, 100}}, {"c1", {90, 100}}, {"c2", {99, 100}}}), std::nullopt);
        // An episode without its own season number counts as the lowest.
        const ChannelSeasons unnumbered{{2, {episodeOf("x", std::nullopt, 1)}}, {4, {episodeOf("y", 4, 1)}}};
        // x has no season of its own but sits under 2, the lowest key here, so the answer is 2 and
        // not 1.
        QCOMPARE(seasonFromProgress(unnumbered, {}), std::optional<qint64>(2));
    }

    void theInitialSeasonOfAnXtreamList_data()
    {
        QTest::addColumn<QJsonObject>("progressJson");  // empty: no progress
        QTest::addColumn<QStringList>("watched");
        QTest::addColumn<int>("index");  // -1: none, the first stays
        const auto at = [](int season, int number, int seconds, int duration = 2700) {
            QJsonObject p = lastEpisode(season, number);
            p["progress_seconds"] = seconds;
            p["duration_seconds"] = duration;
            return p;
        };
        // 42 seconds is enough to count, but the list has no season 9, so the choice falls to the
        // first unwatched episode.
        QJsonObject unknownSeason = at(3, 1, 42);
        unknownSeason["last_season"] = 9;
        // The index is a position from 0, so 2 means season 3 of this list. Nothing is marked
        // watched, yet progress goes before the first unwatched episode in season 1.
        QTest::newRow("in progress in season 3") << at(3, 1, 42) << QStringList() << 2;
        // The limit is strict here too: 10 seconds is ignored, and with 1:1 and 1:2 watched the
        // first unwatched is e21, at index 1.
        QTest::newRow("ten seconds do not count") << at(3, 1, 10) << QStringList{"1:1", "1:2"} << 1;
        QTest::newRow("an unknown season: first unwatched") << unknownSeason << QStringList{"1:1", "1:2"} << 1;
        QTest::newRow("no progress: first unwatched") << QJsonObject() << QStringList{"1:1", "1:2", "2:1", "2:2", "2:3", "2:4"} << 2;
        // 3:2 is unmarked, but 2650 of 2700 seconds makes it finished, so no unwatched episode is
        // left and there is no index.
        QTest::newRow("completed, its last episode alone left")
            << at(3, 2, 2650) << QStringList{"1:1", "1:2", "2:1", "2:2", "2:3", "2:4", "3:1"} << -1;
        QTest::newRow("everything watched") << QJsonObject() << QStringList{"1:1", "1:2", "2:1", "2:2", "2:3", "2:4", "3:1", "3:2"} << -1;
    }
    void theInitialSeasonOfAnXtreamList()
    {
        QFETCH(QJsonObject, progressJson);
        QFETCH(QStringList, watched);
        QFETCH(int, index);
        const EpisodeSeasonList seasons = xtreamSeasons({{1, 2}, {2, 4}, {3, 2}});
        std::optional<ChannelProgress> p;
        if (!progressJson.isEmpty())
            p = ChannelProgress::fromJson(progressJson);
        QCOMPARE(initialSeasonIndex(seasons, p, QSet<QString>(watched.begin(), watched.end())).value_or(-1), index);
        QVERIFY(!initialSeasonIndex({}, p, {}));
    }

    void theEarlierUnwatchedEpisodes()
    {
        const EpisodeSeasonList seasons = xtreamSeasons({{1, 2}, {2, 4}, {3, 2}});
        const auto ids = [](const QList<EpisodeDetail>& episodes) {
            QStringList out;
            for (const auto& e : episodes)
                out << e.id();
            return out;
        };
        // Before S02E03 come e11, e12, e21 and e22; 1:2 and 2:2 are watched, which leaves e11 and
        // e21. The episode asked about is not part of the list.
        QCOMPARE(ids(earlierUnwatched(seasons, 2, 3, {QStringLiteral("1:2"), QStringLiteral("2:2")})), (QStringList{"e11", "e21"}));
        QCOMPARE(ids(earlierUnwatched(seasons, 1, 1, {})), QStringList());
        QCOMPARE(ids(earlierUnwatched(seasons, 3, 1, {})), (QStringList{"e11", "e12", "e21", "e22", "e23", "e24"}));
        QCOMPARE(episodeCode(1, 5), QStringLiteral("S01E05"));
        // Two digits is the least width and not a limit: 5 becomes 05, while 100 stays whole.
        QCOMPARE(episodeCode(12, 100), QStringLiteral("S12E100"));
    }
};

VELTO_CORE_TEST_MAIN(TestPlayTargets)
#include "tst_play_targets.moc"
