// What the category view of a Movies or Series tab lists, worked out from its inputs: Popular,
// the favourites of the type, the titles of the type to continue, Recommended, then one row per
// catalogue category that holds titles, each feed row only while it has titles. A catalogue
// without a category that holds titles lists nothing, whatever the feeds hold.
#pragma once

#include "records/CategoryWithChannels.h"
#include "records/Channel.h"
#include "records/WatchHistoryItem.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct CategoryListInputs {
    // "movie" or "series".
    QString channelType;
    QList<CategoryWithChannels> categories;
    QList<Channel> popular;
    // Of every type; the entries keep the tab's.
    QList<Channel> favorites;
    QList<WatchHistoryItem> continueWatching;
    QList<Channel> recommendations;
};

enum class CategoryListEntryKind { Popular, Favorites, ContinueWatching, Recommended, Category };

struct CategoryListEntry {
    // "popular", "favorites", "continueWatching", "recommended", or "category:" and the id.
    QString key;
    CategoryListEntryKind kind = CategoryListEntryKind::Category;
    QList<Channel> channels;
    QList<WatchHistoryItem> items;
    std::optional<CategoryWithChannels> category;
};

// At most this many favourites show before the row's see-all action.
inline constexpr int kCategoryListFavoritesLimit = 20;

QList<CategoryListEntry> categoryListEntries(const CategoryListInputs& in);
// The categories that hold at least one title, in catalogue order.
QList<CategoryWithChannels> categoriesWithTitles(const QList<CategoryWithChannels>& categories);

}  // namespace velto
