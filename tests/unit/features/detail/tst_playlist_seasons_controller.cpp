// The seasons of a playlist series on its detail page, fed as the page feeds them: the page opens
// on the lowest season, then on that of the episode in progress once the batch progress is in (a
// failed one, or every episode watched, keeps the lowest); the user's season stands against the
// progress; another stream lets its progress choose again, and a season it lacks gives way to
// its lowest; an episode of the season shown is played; an Xtream series has none of them.
#include "base/Errors.h"
#include "features/detail/PlayTargets.h"
#include "features/detail/PlaylistSeasonsController.h"
#include "features/library/WatchHistoryProvider.h"
#include "state/Container.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// Feeds a PlaylistSeasonsController hand-made seasons and checks which season it settles on and
// which signals it sends. Each test builds a ShownStream with seasonsShown, stores the progress it
// wants under that stream's batchKey, opens the controller and then updates it: once while the
// progress is still loading, and once more through updateWithProgress when it has settled. The
// progress reaches the controller through the container, whose batch provider is overridden to ask
// batchOf. Progress has to be stored before the first read of its key, since a key not found by
// then counts as a failure.
Channel seriesChannel(const QString& id, std::optional<int> season = std::nullopt, std::optional<int> number = std::nullopt)
{
    QJsonObject json{{"id", id}, {"name", id}, {"type", "series"}, {"source_id", "s"}, {"stream_url", "http://m/" + id},
                     {"created_at", "2025-01-01T00:00:00Z"}};
    if (season)
        json["season_number"] = *season;
    if (number)
        json["episode_number"] = *number;
    return Channel::fromJson(json);
}

// The playlist and the batch key come from the same seasons, and the key is built from the ids in
// the playlist's order. A test has to store its progress under exactly this key, because batchOf
// looks it up as plain text.
ShownStream seasonsShown(const ChannelSeasons& seasons)
{
    ShownStream shown;
    shown.channelId = QStringLiteral("show");
    shown.episodes = seasons;
    shown.playlist = play::orderedEpisodes(seasons);
    QStringList ids;
    for (const Channel& e : shown.playlist)
        ids << e.id();
    shown.batchKey = batchProgressKey(ids);
    return shown;
}

QStringList episodeIds(const QList<Channel>& episodes)
{
    QStringList out;
    for (const Channel& e : episodes)
        out << e.id();
    return out;
}

// 1200 of 2700 is about 44 %, which the tests expect to count as an episode in progress.
BatchProgressEntry halfWatched() { return {1200, 2700}; }
// Both numbers are equal, so nothing is left to watch; the tests expect such an episode to be
// passed over when a season is chosen.
BatchProgressEntry wholeWatched() { return {2700, 2700}; }

}  // namespace

class TestPlaylistSeasonsController : public QObject {
    Q_OBJECT

    // The batch progress the stand-in answers by key, on a later turn of the event loop; a key it
    // lacks fails.
    QHash<QString, BatchProgressMap> m_batches;
    // Declared after m_batches and therefore destroyed before it, because the override inside
    // reads m_batches through this object.
    std::unique_ptr<Container> m_container;
    const Channel m_show = seriesChannel(QStringLiteral("show"));
    // Season 2 is left out on purpose: season 3 then sits at index 1, so a mix-up of season number
    // and index shows, and 2 can serve as a number the series does not have.
    const ChannelSeasons m_seasons{{1, {seriesChannel("a1", 1, 1), seriesChannel("a2", 1, 2)}}, {3, {seriesChannel("c1", 3, 1), seriesChannel("c2", 3, 2)}}};

    Container& container() { return *m_container; }
    // The key is taken by value because the coroutine suspends before it reads it; a reference
    // could have gone by then.
    QCoro::Task<BatchProgressMap> batchOf(QString key)
    {
        // Even a pause of zero hands control back to the event loop, so the first update of a test
        // still finds the progress loading.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // The exception becomes the error state of the provider, which is how a test gets failed
        // progress: it simply stores nothing.
        if (!m_batches.contains(key))
            throw StateError(QStringLiteral("no progress"));
        co_return m_batches.value(key);
    }
    // Updates the seasons once the batch progress of the shown episodes is in (or has failed).
    void updateWithProgress(PlaylistSeasonsController& seasons, const ShownStream& shown)
    {
        // The wait ends on a value and on an error alike, as it asks only whether loading is over.
        // On a timeout QVERIFY leaves this helper but not the test that called it, so the caller
        // goes on without the second update.
        QVERIFY(waitUntil([&] { return !container().read(batchProgressProvider(shown.batchKey)).isLoading(); }));
        seasons.update(container(), m_show, shown);
    }

private slots:
    void init()
    {
        m_batches.clear();
        // A new container per test, so that progress cached for a key in one test cannot answer in
        // the next.
        m_container = std::make_unique<Container>(std::vector<Override>{
            Override::withFamily(batchProgressProvider, [this](Ref, QString key) { return batchOf(std::move(key)); }),
        });
    }

    void theLowestSeasonThenTheOneInProgress()
    {
        const ShownStream shown = seasonsShown(m_seasons);
        m_batches.insert(shown.batchKey, {{QStringLiteral("a1"), wholeWatched()}, {QStringLiteral("c1"), halfWatched()}});
        PlaylistSeasonsController seasons;
        int changes = 0;
        connect(&seasons, &PlaylistSeasonsController::changed, this, [&] { ++changes; });
        seasons.open(m_seasons);
        // Opening alone already selects the lowest season, before any stream or progress is known.
        QCOMPARE(seasons.selectedSeason(), 1);

        seasons.update(container(), m_show, shown);
        // The counter was connected before open, so open and the first update together announce
        // one change.
        QCOMPARE(changes, 1);
        QCOMPARE(seasons.seasonNumbers(), (QVariantList{1, 3}));
        QCOMPARE(seasons.selectedSeason(), 1);
        QCOMPARE(seasons.selectedIndex(), 0);
        QCOMPARE(episodeIds(seasons.episodes()), (QStringList{"a1", "a2"}));
        // The progress is still on its way, so season 1 is provisional here.
        QVERIFY(seasons.waitsForProgress());

        updateWithProgress(seasons, shown);
        // a1 is watched to its end and c1 only to 1200 of 2700, so the choice moves from season 1
        // to the season of c1, which is 3 at index 1.
        QCOMPARE(seasons.selectedSeason(), 3);
        QCOMPARE(seasons.selectedIndex(), 1);
        QCOMPARE(episodeIds(seasons.episodes()), (QStringList{"c1", "c2"}));
        QVERIFY(!seasons.waitsForProgress());
    }

    void withoutAnEpisodeToGoOnWithTheLowestStays_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("every episode watched") << false;
        QTest::newRow("the progress failed") << true;
    }
    void withoutAnEpisodeToGoOnWithTheLowestStays()
    {
        QFETCH(bool, fails);
        const ShownStream shown = seasonsShown(m_seasons);
        // In the failing row nothing is stored, so batchOf throws for the key.
        if (!fails)
            m_batches.insert(shown.batchKey, {{"a1", wholeWatched()}, {"a2", wholeWatched()}, {"c1", wholeWatched()}, {"c2", wholeWatched()}});
        PlaylistSeasonsController seasons;
        seasons.open(m_seasons);
        seasons.update(container(), m_show, shown);
        updateWithProgress(seasons, shown);
        QCOMPARE(seasons.selectedSeason(), 1);
        // Waiting ends on a failure too; otherwise a page would wait for a choice that never
        // comes.
        QVERIFY(!seasons.waitsForProgress());
    }

    void theUsersSeasonStands()
    {
        const ShownStream shown = seasonsShown(m_seasons);
        m_batches.insert(shown.batchKey, {{QStringLiteral("c1"), halfWatched()}});
        PlaylistSeasonsController seasons;
        int chosen = 0;
        connect(&seasons, &PlaylistSeasonsController::seasonChosen, this, [&] { ++chosen; });
        seasons.open(m_seasons);
        seasons.update(container(), m_show, shown);
        updateWithProgress(seasons, shown);
        QCOMPARE(seasons.selectedSeason(), 3);

        seasons.selectSeason(1);
        QCOMPARE(chosen, 1);
        QCOMPARE(seasons.selectedSeason(), 1);
        // c1 is still in progress and would point to season 3 again, so this update shows that the
        // user's choice outweighs it.
        seasons.update(container(), m_show, shown);
        QCOMPARE(seasons.selectedSeason(), 1);
        QCOMPARE(episodeIds(seasons.episodes()), (QStringList{"a1", "a2"}));
        // Not a season of the series.
        seasons.selectSeason(2);
        // Season 2 lies between 1 and 3 but does not exist: neither the signal nor the selection
        // may react to it.
        QCOMPARE(chosen, 1);
        QCOMPARE(seasons.selectedSeason(), 1);
    }

    void aChoiceBeforeTheProgressStands()
    {
        const ShownStream shown = seasonsShown(m_seasons);
        // The progress points to season 1, so a final season 3 can only come from the user.
        m_batches.insert(shown.batchKey, {{QStringLiteral("a2"), halfWatched()}});
        PlaylistSeasonsController seasons;
        seasons.open(m_seasons);
        seasons.update(container(), m_show, shown);
        seasons.selectSeason(3);
        // A choice by the user ends the waiting even though the progress has not arrived.
        QVERIFY(!seasons.waitsForProgress());
        updateWithProgress(seasons, shown);
        QCOMPARE(seasons.selectedSeason(), 3);
    }

    void anotherStreamChoosesAgain()
    {
        const ShownStream own = seasonsShown(m_seasons);
        m_batches.insert(own.batchKey, {{QStringLiteral("c1"), halfWatched()}});
        PlaylistSeasonsController seasons;
        seasons.open(m_seasons);
        seasons.update(container(), m_show, own);
        updateWithProgress(seasons, own);
        QCOMPARE(seasons.selectedSeason(), 3);

        // A variant with seasons 2 and 4, its episode in progress in season 4.
        const ShownStream variant = seasonsShown({{2, {seriesChannel("b1", 2, 1)}}, {4, {seriesChannel("d1", 4, 1), seriesChannel("d2", 4, 2)}}});
        m_batches.insert(variant.batchKey, {{QStringLiteral("d2"), halfWatched()}});
        // Called before the update with the variant: it puts the controller back to waiting, so
        // that the variant's own progress may choose.
        seasons.chooseFromProgressAgain();
        QVERIFY(seasons.waitsForProgress());
        seasons.update(container(), m_show, variant);
        QCOMPARE(seasons.seasonNumbers(), (QVariantList{2, 4}));
        // Season 3 was selected, but the variant has only 2 and 4, so the lowest, 2, holds until
        // d2 brings season 4.
        QCOMPARE(seasons.selectedSeason(), 2);
        QCOMPARE(episodeIds(seasons.episodes()), QStringList{"b1"});
        updateWithProgress(seasons, variant);
        QCOMPARE(seasons.selectedSeason(), 4);
        QCOMPARE(episodeIds(seasons.episodes()), (QStringList{"d1", "d2"}));
    }

    void anEpisodeOfTheSeasonPlays()
    {
        const ShownStream shown = seasonsShown(m_seasons);
        // An empty map is a success with nothing watched, unlike a key that is not stored, which
        // fails.
        m_batches.insert(shown.batchKey, {});
        PlaylistSeasonsController seasons;
        QStringList played;
        connect(&seasons, &PlaylistSeasonsController::episodeChosen, this, [&](const Channel& e) { played << e.id(); });
        seasons.open(m_seasons);
        seasons.update(container(), m_show, shown);
        seasons.playEpisode(1);
        // The season shown has two episodes, so 0 and 1 are its indexes; 2 is one past the end and
        // -1 lies before the start, and neither may send the signal.
        seasons.playEpisode(2);
        seasons.playEpisode(-1);
        QCOMPARE(played, QStringList{"a2"});
    }

    void aNewTitleStartsAfresh()
    {
        const ShownStream shown = seasonsShown(m_seasons);
        m_batches.insert(shown.batchKey, {{QStringLiteral("c1"), halfWatched()}});
        PlaylistSeasonsController seasons;
        seasons.open(m_seasons);
        seasons.update(container(), m_show, shown);
        updateWithProgress(seasons, shown);
        seasons.reset();
        // The progress had already settled on season 3; after the reset nothing of that may
        // remain, and the wait begins anew.
        QCOMPARE(seasons.selectedSeason(), -1);
        QVERIFY(seasons.waitsForProgress());
    }

    void anXtreamSeriesHasNone()
    {
        ShownStream shown;
        shown.channelId = QStringLiteral("xs");
        shown.xtreamSeries = true;
        PlaylistSeasonsController seasons;
        // There is no call to open, as there are no seasons to open on. Everything keeps its empty
        // value: no numbers, -1 for season and index, and the state of still waiting.
        seasons.update(container(), seriesChannel(QStringLiteral("xs")), shown);
        QCOMPARE(seasons.seasonNumbers(), QVariantList());
        QCOMPARE(seasons.selectedSeason(), -1);
        QCOMPARE(seasons.selectedIndex(), -1);
        QVERIFY(seasons.episodes().isEmpty());
        QVERIFY(seasons.waitsForProgress());
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated moc code has to be
// included at the end.
VELTO_TEST_MAIN(TestPlaylistSeasonsController)
#include "tst_playlist_seasons_controller.moc"
