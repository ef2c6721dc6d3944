/*
 * Builds the home page's entries from one set of feed values, with functions that keep no state
 * between calls. homeEntries() puts the hero first, then walks the sections in order and adds a
 * filled row, a skeleton or nothing for each. A skeleton appears only while there is nothing to
 * show and a feed is loading, so a reload does not hide titles already there. A skeleton and the
 * row that replaces it share a key, which lets the keyed model treat them as the same row.
 */
#include "features/home/HomeTabEntries.h"

#include <QSet>
#include <algorithm>

namespace velto {

namespace {

// The first two limits cut the lists themselves. kRowLimit is only passed along in the entry,
// whose channels stay complete.
constexpr int kHeroSlides = 8;
constexpr int kNewTitles = 20;
constexpr int kRowLimit = 20;

// The key is the section's name, from which HomeEntryModel::titleOf() later finds the title, so it
// must stay a name that sectionNamed() can read.
HomeEntry row(HomeSection section, QList<Channel> channels, std::optional<int> limit = std::nullopt, bool favorites = false)
{
    HomeEntry e;
    e.key = homeSectionName(section);
    e.kind = HomeEntryKind::Row;
    e.channels = std::move(channels);
    e.limit = limit;
    e.opensFavorites = favorites;
    return e;
}

// Sets only the key and the kind. homeEntries() also uses it as the start of the hero,
// continue-watching and list entries, then fills in their content.
HomeEntry skeleton(const QString& key, HomeEntryKind kind)
{
    HomeEntry e;
    e.key = key;
    e.kind = kind;
    return e;
}

}  // namespace

QList<Channel> heroSlides(const QList<Channel>& popularMovies, const QList<Channel>& popularSeries,
                          const QList<Channel>& recommendations, const QString& languageCode)
{
    QList<Channel> candidates;
    // Movies and series alternate, and the longer list carries on alone: movies M1, M2, M3 with
    // series S1 give M1, S1, M2, M3. Recommendations come after them and so fill only the slides
    // left over.
    for (qsizetype i = 0; i < std::max(popularMovies.size(), popularSeries.size()); ++i) {
        if (i < popularMovies.size())
            candidates << popularMovies[i];
        if (i < popularSeries.size())
            candidates << popularSeries[i];
    }
    candidates << recommendations;
    QList<Channel> slides;
    QSet<QString> taken;
    for (const Channel& c : std::as_const(candidates)) {
        if (slides.size() == kHeroSlides)
            break;
        // The limit of 8 counts accepted slides, so a title without a backdrop for this language,
        // or one already taken, does not use up a place. The first occurrence of an id wins.
        if (!c.localizedBackdropImage(languageCode) || taken.contains(c.id()))
            continue;
        taken.insert(c.id());
        slides << c;
    }
    return slides;
}

QList<Channel> favoritesOfKind(const QList<Channel>& favorites, const QString& kind)
{
    QList<Channel> out;
    for (const Channel& c : favorites) {
        const bool movieOrSeries = c.type() == QLatin1String("movie") || c.type() == QLatin1String("series");
        // "channels" is the catch-all: it takes whatever is neither a movie nor a series, whatever
        // its type says. Any other kind must equal the type exactly.
        if (kind == QLatin1String("channels") ? !movieOrSeries : c.type() == kind)
            out << c;
    }
    return out;
}

QList<Channel> recentlyWatched(const QList<WatchHistoryItem>& history)
{
    QList<Channel> out;
    // A finished item of a series still in progress is left out. The history's order is kept, and
    // repeated channels are not merged.
    for (const WatchHistoryItem& item : history)
        if (item.isCompleted() && !item.isSeriesInProgress())
            out << item.channel();
    return out;
}

QList<Channel> newTitles(const QList<Channel>& movies, const QList<Channel>& series)
{
    QList<Channel> all = movies + series;
    // Newest first. The sort is stable, so titles created at the same moment keep their order,
    // with movies before series. With 15 movies and 12 series, the oldest 7 of the 27 are then
    // cut.
    std::stable_sort(all.begin(), all.end(), [](const Channel& a, const Channel& b) { return a.createdAt() > b.createdAt(); });
    if (all.size() > kNewTitles)
        all.resize(kNewTitles);
    return all;
}

bool homeHasContent(const HomeTabInputs& in)
{
    // Coming-soon titles and custom lists do not count here, and watch history counts only through
    // its finished items.
    return !in.continueWatching.isEmpty() || !recentlyWatched(in.history).isEmpty() || !in.recentMovies.items.isEmpty()
           || !in.recentSeries.items.isEmpty() || !in.popularMovies.items.isEmpty() || !in.popularSeries.items.isEmpty()
           || !in.recommendations.items.isEmpty() || !in.favorites.items.isEmpty();
}

QList<HomeEntry> homeEntries(const HomeTabInputs& in)
{
    QList<HomeEntry> entries;
    const QList<Channel> slides = heroSlides(in.popularMovies.items, in.popularSeries.items, in.recommendations.items, in.languageCode);
    if (!slides.isEmpty()) {
        HomeEntry hero = skeleton(QStringLiteral("hero"), HomeEntryKind::Hero);
        hero.channels = slides;
        entries << hero;
    } else if (in.popularMovies.loading && in.popularMovies.items.isEmpty()) {
        // Only the popular movies decide on the skeleton. If they have loaded empty while series
        // or recommendations are still loading, there is no hero entry until a slide is found.
        entries << skeleton(QStringLiteral("hero"), HomeEntryKind::HeroSkeleton);
    }

    const HomeSectionList sections = in.sections.isEmpty() ? defaultHomeSections() : in.sections;
    for (HomeSection section : sections) {
        const QString key = homeSectionName(section);
        // A feed's row while it has titles, its skeleton while an empty one loads.
        auto plain = [&](const HomeFeed& feed) {
            // A feed that has finished loading without titles adds nothing, so its section
            // disappears from the page.
            if (!feed.items.isEmpty())
                entries << row(section, feed.items);
            else if (feed.loading)
                entries << skeleton(key, HomeEntryKind::RowSkeleton);
        };
        switch (section) {
        case HomeSection::continueWatching:
            if (!in.continueWatching.isEmpty()) {
                HomeEntry e = skeleton(key, HomeEntryKind::ContinueWatching);
                e.items = in.continueWatching;
                entries << e;
            } else if (in.historyLoading && in.history.isEmpty()) {
                // An empty continue-watching list beside a known history adds nothing, even while
                // that history reloads: there is simply nothing to continue.
                entries << skeleton(key, HomeEntryKind::ContinueWatchingSkeleton);
            }
            break;
        case HomeSection::myLists:
            if (!in.lists.isEmpty()) {
                HomeEntry e = skeleton(key, HomeEntryKind::MyLists);
                e.lists = in.lists;
                entries << e;
            } else if (in.listsLoading) {
                entries << skeleton(key, HomeEntryKind::RowSkeleton);
            }
            break;
        case HomeSection::popularMovies:
            plain(in.popularMovies);
            break;
        case HomeSection::popularSeries:
            plain(in.popularSeries);
            break;
        case HomeSection::recommendations:
            plain(in.recommendations);
            break;
        case HomeSection::recentMovies:
            plain(in.recentMovies);
            break;
        case HomeSection::recentSeries:
            plain(in.recentSeries);
            break;
        case HomeSection::favoriteMovies: {
            const auto movies = favoritesOfKind(in.favorites.items, QStringLiteral("movie"));
            if (!movies.isEmpty())
                entries << row(section, movies, kRowLimit, true);
            else if (in.favorites.loading && in.favorites.items.isEmpty())
                entries << skeleton(key, HomeEntryKind::RowSkeleton);
            break;
        }
        case HomeSection::favoriteSeries:
            if (const auto series = favoritesOfKind(in.favorites.items, QStringLiteral("series")); !series.isEmpty())
                entries << row(section, series, kRowLimit, true);
            break;
        case HomeSection::favoriteChannels:
            if (const auto channels = favoritesOfKind(in.favorites.items, QStringLiteral("channels")); !channels.isEmpty())
                entries << row(section, channels, kRowLimit, true);
            break;
        case HomeSection::recentlyWatched:
            if (const auto watched = recentlyWatched(in.history); !watched.isEmpty())
                entries << row(section, watched, kRowLimit);
            break;
        case HomeSection::newContent: {
            // One feed is enough for the row: with 3 recent movies and the series still loading,
            // it shows those 3 at once and grows later. The skeleton needs both lists to be empty
            // and at least one of them to be loading.
            const auto fresh = newTitles(in.recentMovies.items, in.recentSeries.items);
            if (!fresh.isEmpty())
                entries << row(section, fresh);
            else if ((in.recentMovies.loading && in.recentMovies.items.isEmpty()) || (in.recentSeries.loading && in.recentSeries.items.isEmpty()))
                entries << skeleton(key, HomeEntryKind::RowSkeleton);
            break;
        }
        case HomeSection::comingSoon:
            if (!in.comingSoon.items.isEmpty()) {
                // Coming-soon titles do not make a row on their own; they wait until
                // homeHasContent() finds something else.
                if (homeHasContent(in))
                    entries << row(section, in.comingSoon.items);
            } else if (in.comingSoon.loading) {
                entries << skeleton(key, HomeEntryKind::RowSkeleton);
            }
            break;
        }
    }
    return entries;
}

}  // namespace velto
