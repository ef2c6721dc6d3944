// What the Home tab lists for given feed values: the hero's slides (films and series in turn,
// then recommendations; backdrops only, each title once, at most 8), the derived lists
// (favourites by kind with their limit of 20, titles watched to the end, the newest titles), the
// rows in the stored order, the skeletons of feeds still loading empty, and "Coming Soon" only
// beside other content.
#include "features/home/HomeTabEntries.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace velto;

namespace {

// Titles share one creation date unless a test passes its own, so a test of the newest titles must
// give dates to those whose order it checks.
Channel title(const QString& id, const QString& type, bool backdrop = true, const QString& created = QStringLiteral("2024-03-09T21:00:00Z"))
{
    QJsonObject json{{"id", id}, {"source_id", "s1"}, {"name", "Title " + id}, {"type", type}, {"created_at", created}};
    // Without a backdrop the key is left out of the JSON altogether.
    if (backdrop)
        json.insert("tmdb_backdrop_url", "http://img.example/" + id + ".jpg");
    return Channel::fromJson(json);
}

// Numbers start at 1: prefix "m" and count 3 give m1, m2, m3.
QList<Channel> titles(const QString& prefix, const QString& type, int count)
{
    QList<Channel> out;
    for (int i = 1; i <= count; ++i)
        out << title(prefix + QString::number(i), type);
    return out;
}

QStringList ids(const QList<Channel>& channels)
{
    QStringList out;
    for (const Channel& c : channels)
        out << c.id();
    return out;
}

// A skeleton's key gets a trailing "~", so one list of texts shows both the order and whether a
// row is loaded: "popularMovies~" is loading, "popularMovies" has content.
QStringList keys(const QList<HomeEntry>& entries)
{
    QStringList out;
    for (const HomeEntry& e : entries)
        out << e.key + (e.kind == HomeEntryKind::RowSkeleton || e.kind == HomeEntryKind::HeroSkeleton
                                || e.kind == HomeEntryKind::ContinueWatchingSkeleton
                            ? QStringLiteral("~")
                            : QString());
    return out;
}

WatchHistoryItem watched(const QString& id, qint64 progress, qint64 duration, const QString& type = QStringLiteral("movie"))
{
    QJsonObject channel{{"id", id}, {"source_id", "s1"}, {"name", id}, {"type", type}, {"created_at", "2024-03-09T21:00:00Z"}};
    return WatchHistoryItem::fromJson(QJsonObject{
        {"channel", channel}, {"progress_seconds", progress}, {"duration_seconds", duration}, {"watched_at", "2024-03-10T21:00:00Z"}});
}

}  // namespace

// Most tests fill a HomeTabInputs by hand and compare the entries homeEntries makes of it; the
// list helpers are also called directly. No container or backend takes part.
class TestHomeTabEntries : public QObject {
    Q_OBJECT

private slots:
    void heroSlides()
    {
        // The slot has the same name as the function and hides it, hence velto::. Films and series
        // alternate up to m3, s3; then the series run out and m4, m5 fill the 8 places before any
        // recommendation is reached.
        QCOMPARE(ids(velto::heroSlides(titles("m", "movie", 10), titles("s", "series", 3), titles("r", "movie", 40), "en")),
                 (QStringList{"m1", "s1", "m2", "s2", "m3", "s3", "m4", "m5"}));
        // A title twice is taken once; one without a backdrop never.
        const QList<Channel> movies{title("a", "movie"), title("bare", "movie", false)};
        QCOMPARE(ids(velto::heroSlides(movies, {}, {title("a", "movie"), title("r", "movie")}, "en")), (QStringList{"a", "r"}));
    }

    void derivedLists()
    {
        const QList<Channel> favourites{title("m", "movie"), title("l", "live"), title("s", "series"), title("x", "radio")};
        QCOMPARE(ids(favoritesOfKind(favourites, "movie")), QStringList{"m"});
        QCOMPARE(ids(favoritesOfKind(favourites, "series")), QStringList{"s"});
        // The radio title lands here too: "channels" takes what is neither film nor series.
        QCOMPARE(ids(favoritesOfKind(favourites, "channels")), (QStringList{"l", "x"}));
        // Halfway and a series with episodes left are not watched to the end.
        const QList<WatchHistoryItem> history{watched("done", 95, 100), watched("half", 50, 100), watched("show", 300, 1000, "series")};
        QCOMPARE(ids(recentlyWatched(history)), QStringList{"done"});
        QList<Channel> series;
        // The dates run from 10 January for s0 to 24 January for s14, so the series added last is
        // the newest.
        for (int i = 0; i < 15; ++i)
            series << title(QStringLiteral("s%1").arg(i), "series", true, QStringLiteral("2024-01-%1T00:00:00Z").arg(i + 10));
        const QList<Channel> fresh = newTitles({title("new", "movie", true, "2024-02-01T00:00:00Z"), titles("m", "movie", 10)[0]}, series);
        // Two films and fifteen series stay below the limit of 20, so none is cut and the order by
        // date can be checked across both lists.
        QCOMPARE(fresh.size(), 17);
        QCOMPARE(fresh.first().id(), QStringLiteral("m1"));  // 2024-03-09
        QCOMPARE(fresh[1].id(), QStringLiteral("new"));
        QCOMPARE(fresh[2].id(), QStringLiteral("s14"));
        QCOMPARE(newTitles(titles("m", "movie", 30), {}).size(), 20);
    }

    void entriesFollowTheStoredOrder()
    {
        HomeTabInputs in;
        in.popularMovies.items = titles("m", "movie", 3);
        in.recentSeries.items = titles("rs", "series", 2);
        in.sections = homeSectionsFromText(QStringLiteral("recentSeries,popularMovies"));
        const QList<HomeEntry> entries = homeEntries(in);
        // The hero leads although the stored text does not name it. Only the first three keys are
        // compared, since default sections with content follow.
        QCOMPARE(keys(entries).mid(0, 3), (QStringList{"hero", "recentSeries", "popularMovies"}));
        // newContent follows in the default order, from the recent series.
        QVERIFY(keys(entries).contains(QStringLiteral("newContent")));
    }

    void favouritesRowsKeepTheirWholeList()
    {
        HomeTabInputs in;
        in.favorites.items = titles("f", "movie", 25);
        const QList<HomeEntry> entries = homeEntries(in);
        const auto it = std::find_if(entries.begin(), entries.end(), [](const HomeEntry& e) { return e.key == QLatin1String("favoriteMovies"); });
        // Must hold before the iterator is read below; a missing row would otherwise mean reading
        // past the end.
        QVERIFY(it != entries.end());
        // The limit travels beside the list and does not shorten it: 25 titles arrive with a limit
        // of 20.
        QCOMPARE(it->channels.size(), 25);
        QCOMPARE(it->limit, std::optional<int>(20));
        QVERIFY(it->opensFavorites);
    }

    void skeletonsAndFallbacks_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<QStringList>("expected");
        // The loading favourites feed shows one skeleton, under favoriteMovies, and not one for
        // each kind.
        QTest::newRow("everything loading") << 0
                                            << QStringList{"hero~", "continueWatching~", "myLists~", "popularMovies~", "favoriteMovies~",
                                                           "popularSeries~", "recommendations~", "newContent~", "comingSoon~",
                                                           "recentMovies~", "recentSeries~"};
        // An announced title alone gives no entry at all, not even its own row.
        QTest::newRow("only announced titles") << 1 << QStringList{};
        // The half-watched film is the other content that lets comingSoon appear. There is no
        // hero, as no films, series or recommendations are there to fill it.
        QTest::newRow("announced beside a film") << 2 << QStringList{"continueWatching", "comingSoon"};
    }
    void skeletonsAndFallbacks()
    {
        QFETCH(int, setup);
        HomeTabInputs in;
        if (setup == 0) {
            for (HomeFeed* f : {&in.favorites, &in.recentMovies, &in.recentSeries, &in.popularMovies, &in.popularSeries,
                                &in.recommendations, &in.comingSoon})
                f->loading = true;
            // The history and the lists are not of type HomeFeed, so their loading flags are set
            // apart from the loop.
            in.historyLoading = true;
            in.listsLoading = true;
        } else {
            in.comingSoon.items = {title("coming_soon_1", "movie", false)};
            if (setup == 2)
                in.continueWatching = {watched("half", 50, 100)};
        }
        // QTEST fetches the "expected" column itself, which is why the row's list is not fetched
        // above.
        QTEST(keys(homeEntries(in)), "expected");
    }
};

VELTO_CORE_TEST_MAIN(TestHomeTabEntries)
#include "tst_home_tab_entries.moc"
