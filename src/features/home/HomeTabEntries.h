// What the Home tab lists, worked out from the values of its feeds: the hero's slides (popular
// films and series taken in turn, then the recommendations, only titles with a backdrop, each
// once, at most 8), the lists it derives (favourites by kind, the titles watched to the end, the
// newest titles), and its entries: the hero or its skeleton, then one row per home section in
// the stored order, each only while it has titles or its feed still loads.
#pragma once

#include "features/home/HomeSections.h"
#include "records/Channel.h"
#include "records/CustomList.h"
#include "records/WatchHistoryItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

// A feed's titles (empty while it has no value) and whether it is loading (a reload included).
struct HomeFeed {
    QList<Channel> items;
    bool loading = false;
};

struct HomeTabInputs {
    HomeFeed favorites;
    QList<WatchHistoryItem> history;
    bool historyLoading = false;
    QList<WatchHistoryItem> continueWatching;
    HomeFeed recentMovies;
    HomeFeed recentSeries;
    HomeFeed popularMovies;
    HomeFeed popularSeries;
    HomeFeed recommendations;
    HomeFeed comingSoon;
    QList<CustomList> lists;
    bool listsLoading = false;
    HomeSectionList sections;
    QString languageCode = QStringLiteral("en");
};

enum class HomeEntryKind { Hero, HeroSkeleton, ContinueWatching, ContinueWatchingSkeleton, MyLists, Row, RowSkeleton };

struct HomeEntry {
    // "hero", or the section's name.
    QString key;
    HomeEntryKind kind = HomeEntryKind::Row;
    QList<Channel> channels;
    QList<WatchHistoryItem> items;
    QList<CustomList> lists;
    // At most this many cards until "See All".
    std::optional<int> limit;
    // "See All" opens the favourites page with the row's whole list.
    bool opensFavorites = false;
};

QList<Channel> heroSlides(const QList<Channel>& popularMovies, const QList<Channel>& popularSeries,
                          const QList<Channel>& recommendations, const QString& languageCode);
// Favourites of one kind: "movie", "series", or anything else ("channels").
QList<Channel> favoritesOfKind(const QList<Channel>& favorites, const QString& kind);
// Titles watched to the end (series still in progress left out), in the history's order.
QList<Channel> recentlyWatched(const QList<WatchHistoryItem>& history);
// Films then series, newest first, at most 20.
QList<Channel> newTitles(const QList<Channel>& movies, const QList<Channel>& series);
// Whether anything besides the announced titles has something to show.
bool homeHasContent(const HomeTabInputs& in);
QList<HomeEntry> homeEntries(const HomeTabInputs& in);

}  // namespace velto
