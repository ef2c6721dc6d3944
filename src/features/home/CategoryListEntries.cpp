/*
 * Turns the tab's inputs into an ordered list of keyed rows, without requests or stored state.
 * categoryListEntries() first drops the categories without titles and stops if none remain; then
 * it adds the feed rows that have something to show, and the categories last. A row fills
 * channels, items or category according to its kind.
 */
#include "features/home/CategoryListEntries.h"

#include "features/home/HomeTabEntries.h"

namespace velto {

namespace {

CategoryListEntry feedRow(const char* key, CategoryListEntryKind kind, QList<Channel> channels)
{
    CategoryListEntry e;
    e.key = QString::fromLatin1(key);
    e.kind = kind;
    e.channels = std::move(channels);
    return e;
}

}  // namespace

QList<CategoryWithChannels> categoriesWithTitles(const QList<CategoryWithChannels>& categories)
{
    QList<CategoryWithChannels> kept;
    for (const CategoryWithChannels& category : categories)
        if (!category.channels().isEmpty())
            kept.append(category);
    return kept;
}

QList<CategoryListEntry> categoryListEntries(const CategoryListInputs& in)
{
    QList<CategoryListEntry> out;
    const QList<CategoryWithChannels> kept = categoriesWithTitles(in.categories);
    // Tested before any feed, because the controller reports an empty result as "empty": popular
    // titles alone do not make a page.
    if (kept.isEmpty())
        return out;
    if (!in.popular.isEmpty())
        out.append(feedRow("popular", CategoryListEntryKind::Popular, in.popular));
    // Favourites mix both types: with three movies and two series, the "series" tab gets a row of
    // two, and with no series it gets no row. Popular and Recommended are not filtered here, so
    // the caller must pass lists of the right type.
    if (QList<Channel> favorites = favoritesOfKind(in.favorites, in.channelType); !favorites.isEmpty())
        out.append(feedRow("favorites", CategoryListEntryKind::Favorites, std::move(favorites)));
    QList<WatchHistoryItem> toContinue;
    for (const WatchHistoryItem& item : in.continueWatching)
        if (item.channel().type() == in.channelType)
            toContinue.append(item);
    if (!toContinue.isEmpty()) {
        CategoryListEntry e;
        e.key = QStringLiteral("continueWatching");
        e.kind = CategoryListEntryKind::ContinueWatching;
        e.items = std::move(toContinue);
        out.append(std::move(e));
    }
    if (!in.recommendations.isEmpty())
        out.append(feedRow("recommended", CategoryListEntryKind::Recommended, in.recommendations));
    for (const CategoryWithChannels& category : kept) {
        CategoryListEntry e;
        // The prefix keeps ids apart from the feed keys: a category with the id "popular" becomes
        // "category:popular" and cannot clash with the Popular row.
        e.key = QStringLiteral("category:") + category.id();
        e.kind = CategoryListEntryKind::Category;
        e.category = category;
        out.append(std::move(e));
    }
    return out;
}

}  // namespace velto
