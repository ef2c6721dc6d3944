// The play button of a detail page, fed as the page feeds it: a title resumes from its progress,
// else plays, and without a stream cannot; an Xtream series shows a spinner while its variant's
// detail or its episodes load, then the episode to go on with, played chained to the series, and
// nothing without episodes; a playlist series opens on its first episode until its progress is
// in, then resumes the episode in progress; play() tells what to open, nothing while disabled.
#include "base/Errors.h"
#include "features/catalogue/EpisodesProvider.h"
#include "features/detail/PlayButtonController.h"
#include "features/library/WatchHistoryProvider.h"
#include "nav/ArgumentMap.h"
#include "state/Container.h"
#include "support/TestMain.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <qcoro/qcorotimer.h>

using namespace velto;
using velto::test::await;
using velto::test::waitUntil;

namespace {

// Goes through Channel::fromJson, so a field is set by its JSON key. The id doubles as the name.
// The keys in more are merged last, so one that is also a base field replaces it.
Channel playChannel(const QString& id, const QString& type, const QString& streamUrl, const QJsonObject& more = {})
{
    QJsonObject json{{"id", id}, {"name", id}, {"type", type}, {"source_id", "s"}, {"stream_url", streamUrl}, {"created_at", "2025-01-01T00:00:00Z"}};
    for (auto it = more.begin(); it != more.end(); ++it)
        json[it.key()] = it.value();
    return Channel::fromJson(json);
}

// With withStream false the address is left empty while season and number stay, which gives an
// episode that can be labelled but not opened.
Channel playlistEpisode(const QString& id, int season, int number, bool withStream = true)
{
    return playChannel(id, QStringLiteral("series"), withStream ? QStringLiteral("http://m/") + id : QString(),
                   {{"season_number", season}, {"episode_number", number}});
}

// Seasons of {season: episode count}; ids "e<season><episode>".
EpisodeSeasonList seriesSeasons(const QList<std::pair<int, int>>& shape)
{
    // A shape of {{1, 2}, {2, 4}} gives e11, e12 and e21 to e24. Keep seasons and counts to one
    // digit: season 1 episode 11 and season 11 episode 1 would both become e111.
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

// A playlist series' stream as the page shows it.
ShownStream playlistShown(const QString& id, const ChannelSeasons& seasons)
{
    ShownStream shown;
    shown.channelId = id;
    shown.episodes = seasons;
    shown.playlist = play::orderedEpisodes(seasons);
    QStringList ids;
    for (const Channel& e : shown.playlist)
        ids << e.id();
    // A case stores its batch answer under this key and the button asks with it. Made from other
    // ids it would miss the entry, and the batch would come back empty.
    shown.batchKey = batchProgressKey(ids);
    return shown;
}

// The set given at construction is the answer. Its keys are written season:episode, so 1:1 is the
// first episode of season 1.
class FixedWatched : public WatchedEpisodesNotifier {
public:
    FixedWatched(QString seriesId, QSet<QString> keys) : WatchedEpisodesNotifier(std::move(seriesId)), m_keys(std::move(keys)) {}
    QCoro::Task<QSet<QString>> build() override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return m_keys;
    }

private:
    QSet<QString> m_keys;
};

}  // namespace

// A case fills the maps, calls update() and checks the button; where a load matters, it lets the
// load finish and calls update() again with the same arguments. The button is local to the case,
// while the provider overrides reach the maps through this.
class TestPlayButtonController : public QObject {
    Q_OBJECT

    // What the stand-in providers answer, on a later turn of the event loop: a title without
    // progress or a series without episodes fails, a batch without entries is empty.
    QHash<QString, ChannelProgress> m_progress;
    // Keyed by series id. An entry holding an empty list is a load that succeeds with nothing,
    // unlike a missing entry, which throws.
    QHash<QString, EpisodeSeasonList> m_seasons;
    QHash<QString, BatchProgressMap> m_batches;
    std::unique_ptr<Container> m_container;

    Container& container() { return *m_container; }
    // The id is taken by value because the coroutine still needs it after suspending, when a
    // reference to the caller's string could be gone.
    QCoro::Task<ChannelProgress> progressOf(QString id)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Looked up after the suspension, so what counts is the map's content when the load
        // resumes. Without this test value() would hand back a default ChannelProgress, and a
        // title without history would look loaded.
        if (!m_progress.contains(id))
            throw StateError(QStringLiteral("no history"));
        co_return m_progress.value(id);
    }
    QCoro::Task<EpisodeSeasonList> seasonsOf(QString id)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!m_seasons.contains(id))
            throw StateError(QStringLiteral("no episodes"));
        co_return m_seasons.value(id);
    }
    QCoro::Task<BatchProgressMap> batchOf(QString key)
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // No contains() test here: value() gives an empty map for an unknown key, so the load
        // succeeds and simply holds no progress.
        co_return m_batches.value(key);
    }

private slots:
    void init()
    {
        m_progress.clear();
        m_seasons.clear();
        m_batches.clear();
        // The overrides read the maps when a load runs, so a case can fill them after init() as
        // long as it does so before that. The watched set is the same for whichever series is
        // asked: the first episode of season 1.
        m_container = std::make_unique<Container>(std::vector<Override>{
            Override::withFamily(channelProgressProvider, [this](Ref, QString id) { return progressOf(std::move(id)); }),
            Override::withFamily(episodesProvider, [this](Ref, QString id) { return seasonsOf(std::move(id)); }),
            Override::withFamily(watchedEpisodesProvider, [](Ref, QString id) { return std::make_unique<FixedWatched>(id, QSet<QString>{QStringLiteral("1:1")}); }),
            Override::withFamily(batchProgressProvider, [this](Ref, QString key) { return batchOf(std::move(key)); }),
        });
    }

    // The loads a case left running end before the next case (or the run) does, so their cells
    // are let go with the container.
    void cleanup()
    {
        m_container.reset();
        QCoreApplication::processEvents();
    }

    // One button goes through both states: 3600 of 7200 seconds are stored, but the first update()
    // finds them still loading, and the second turns them into 1h 00min.
    void aTitleResumesFromItsProgress()
    {
        m_progress.insert(QStringLiteral("film"), ChannelProgress::fromJson({{"progress_seconds", 3600}, {"duration_seconds", 7200}}));
        const Channel film = playChannel(QStringLiteral("film"), QStringLiteral("movie"), QStringLiteral("http://m/film"));
        const ShownStream shown{QStringLiteral("http://m/film"), QStringLiteral("film")};
        PlayButtonController button;
        int changes = 0;
        connect(&button, &PlayButtonController::changed, this, [&] { ++changes; });
        button.update(container(), film, shown);
        // Compared straight after the call, so changed must be emitted inside update(), and once
        // for the whole switch rather than per property.
        QCOMPARE(changes, 1);
        QCOMPARE(button.kind(), PlayButtonController::Title);
        // The progress still loading: the button plays from the start.
        QCOMPARE(button.label(), QStringLiteral("Play"));
        QVERIFY(!button.resumes());
        QVERIFY(button.enabled());

        await(container().future(channelProgressProvider(QStringLiteral("film"))));
        button.update(container(), film, shown);
        QCOMPARE(button.kind(), PlayButtonController::Title);
        QCOMPARE(button.label(), QStringLiteral("1h 00min"));
        QVERIFY(button.resumes());

        int opened = 0;
        // Connected after the updates, so what is counted comes from play(). No wait follows: the
        // signal has to arrive within the call.
        connect(&button, &PlayButtonController::shownStreamChosen, this, [&] { ++opened; });
        button.play();
        QCOMPARE(opened, 1);
    }

    void aTitleWithoutAStreamCannotPlay()
    {
        const Channel live = playChannel(QStringLiteral("live"), QStringLiteral("live"), QString());
        const ShownStream shown{QString(), QStringLiteral("live")};
        PlayButtonController button;
        button.update(container(), live, shown);
        // Nothing is stored for this id, so progressOf() throws. The case waits for the error
        // state, as there is no value to await, and the update after it shows that a failed load
        // counts as no progress.
        QVERIFY(waitUntil([&] { return container().read(channelProgressProvider(QStringLiteral("live"))).hasError(); }));
        button.update(container(), live, shown);
        QCOMPARE(button.kind(), PlayButtonController::Title);
        QCOMPARE(button.label(), QStringLiteral("Play"));
        QVERIFY(!button.resumes());
        QVERIFY(!button.enabled());
        int opened = 0;
        connect(&button, &PlayButtonController::shownStreamChosen, this, [&] { ++opened; });
        button.play();
        QCOMPARE(opened, 0);
    }

    void anXtreamSeriesGoesOnWithItsEpisodeInProgress()
    {
        m_seasons.insert(QStringLiteral("xs"), seriesSeasons({{1, 2}, {2, 4}}));
        // 1200 of 2700 seconds is about 44 percent, well short of finished. The last_ fields name
        // an episode of the list above, so its place there can be found.
        m_progress.insert(QStringLiteral("xs"), ChannelProgress::fromJson({{"progress_seconds", 1200},
                                                                           {"duration_seconds", 2700},
                                                                           {"last_episode_id", "e23"},
                                                                           {"last_season", 2},
                                                                           {"last_episode", 3},
                                                                           {"last_episode_title", "Te23"},
                                                                           {"last_episode_stream_url", "http://x/e23"}}));
        const Channel series = playChannel(QStringLiteral("xs"), QStringLiteral("series"), QString(), {{"xtream_id", 42}});
        ShownStream shown{QString(), QStringLiteral("xs")};
        shown.xtreamSeries = true;
        PlayButtonController button;

        // The variant's detail loading, then the episodes.
        shown.variantLoading = true;
        button.update(container(), series, shown);
        QCOMPARE(button.kind(), PlayButtonController::Spinner);
        QVERIFY(!button.enabled());
        shown.variantLoading = false;
        // The event loop has not run since the first update(), so the episodes cannot have
        // arrived: the spinner now stands for them and no longer for the variant.
        button.update(container(), series, shown);
        QCOMPARE(button.kind(), PlayButtonController::Spinner);

        // Episodes, progress and watched set are waited for in turn, since the choice draws on the
        // three of them. The watched set holds 1:1, which leaves e23 untouched.
        await(container().future(episodesProvider(QStringLiteral("xs"))));
        await(container().future(channelProgressProvider(QStringLiteral("xs"))));
        QVERIFY(waitUntil([&] { return container().read(watchedEpisodesProvider(QStringLiteral("xs"))).hasValue(); }));
        button.update(container(), series, shown);
        QCOMPARE(button.kind(), PlayButtonController::Series);
        QCOMPARE(button.label(), QStringLiteral("S02E03 20min 00s"));
        QVERIFY(button.resumes());
        QVERIFY(button.enabled());

        // The map of the episode, chained both ways to the rest of the series.
        QString episodeId, seriesId, next, previous;
        // The values are copied out inside the slot, so the checks after play() do not touch the
        // map. Both neighbours are dereferenced without a test, which holds because e23 is neither
        // first nor last in the series.
        connect(&button, &PlayButtonController::chainChosen, this, [&](ArgumentMap* map) {
            episodeId = map->value("episodeId").toString();
            seriesId = map->value("channelId").toString();
            next = map->map("nextEpisode")->value("episodeId").toString();
            previous = map->map("previousEpisode")->value("episodeId").toString();
        });
        button.play();
        QCOMPARE(episodeId, QStringLiteral("e23"));
        QCOMPARE(seriesId, QStringLiteral("xs"));
        QCOMPARE(next, QStringLiteral("e24"));
        QCOMPARE(previous, QStringLiteral("e22"));
    }

    void anXtreamSeriesWithoutEpisodesHasNoButton()
    {
        // The empty list makes the load succeed. Without this entry seasonsOf() would throw, and
        // the case would test a failed load instead.
        m_seasons.insert(QStringLiteral("empty"), EpisodeSeasonList());
        const Channel series = playChannel(QStringLiteral("empty"), QStringLiteral("series"), QString(), {{"xtream_id", 7}});
        ShownStream shown{QString(), QStringLiteral("empty")};
        shown.xtreamSeries = true;
        // Loaded before the button exists, so the first update() already knows there are no
        // episodes and goes to Hidden without a spinner.
        await(container().future(episodesProvider(QStringLiteral("empty"))));
        PlayButtonController button;
        button.update(container(), series, shown);
        QCOMPARE(button.kind(), PlayButtonController::Hidden);
        QCOMPARE(button.label(), QString());
        QVERIFY(!button.enabled());
        int opened = 0;
        connect(&button, &PlayButtonController::chainChosen, this, [&] { ++opened; });
        button.play();
        QCOMPARE(opened, 0);
    }

    void aPlaylistSeriesResumesItsEpisodeInProgress()
    {
        const ChannelSeasons seasons{{1, {playlistEpisode("a1", 1, 1), playlistEpisode("a2", 1, 2)}}, {3, {playlistEpisode("c1", 3, 1), playlistEpisode("c2", 3, 2)}}};
        const ShownStream shown = playlistShown(QStringLiteral("show"), seasons);
        // c2 is last in the order and the sole entry, so reaching it takes the progress: without
        // that the choice is a1.
        m_batches.insert(shown.batchKey, BatchProgressMap{{QStringLiteral("c2"), BatchProgressEntry{1200, 2700}}});
        const Channel show = playChannel(QStringLiteral("show"), QStringLiteral("series"), QString());
        PlayButtonController button;

        // The progress still loading: the first episode.
        button.update(container(), show, shown);
        QCOMPARE(button.kind(), PlayButtonController::Playlist);
        QCOMPARE(button.label(), QStringLiteral("S01E01"));
        QVERIFY(!button.resumes());

        await(container().future(batchProgressProvider(shown.batchKey)));
        button.update(container(), show, shown);
        QCOMPARE(button.kind(), PlayButtonController::Playlist);
        QCOMPARE(button.label(), QStringLiteral("S03E02 20min 00s"));
        QVERIFY(button.resumes());
        QVERIFY(button.enabled());

        QStringList opened;
        connect(&button, &PlayButtonController::episodeChosen, this, [&](const Channel& e) { opened << e.id(); });
        button.play();
        QCOMPARE(opened, QStringList{"c2"});
    }

    void aPlaylistEpisodeWithoutAStreamCannotPlay()
    {
        const ChannelSeasons seasons{{1, {playlistEpisode("a1", 1, 1, false)}}};
        const ShownStream shown = playlistShown(QStringLiteral("show"), seasons);
        PlayButtonController button;
        // No wait for the batch is needed: a1 is the one episode there is, so it is chosen with or
        // without progress, and its missing address disables the button.
        button.update(container(), playChannel(QStringLiteral("show"), QStringLiteral("series"), QString()), shown);
        QCOMPARE(button.kind(), PlayButtonController::Playlist);
        QVERIFY(!button.enabled());
        int opened = 0;
        connect(&button, &PlayButtonController::episodeChosen, this, [&] { ++opened; });
        button.play();
        QCOMPARE(opened, 0);
    }

    void aPlaylistSeriesWithoutEpisodesHasNoButton()
    {
        PlayButtonController button;
        // With no seasons the ordered list is empty, and the button is Hidden on the first
        // update(), with no batch awaited.
        button.update(container(), playChannel(QStringLiteral("show"), QStringLiteral("series"), QString()), playlistShown(QStringLiteral("show"), {}));
        QCOMPARE(button.kind(), PlayButtonController::Hidden);
        QVERIFY(!button.enabled());
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated .moc has to be included
// after it.
VELTO_TEST_MAIN(TestPlayButtonController)
#include "tst_play_button_controller.moc"
