/*
 * Marks each library provider as stale, the derived ones included, so that what is shown of
 * favourites, history and custom lists is read anew. A new provider that holds profile library
 * data needs its own line here.
 */
#include "features/library/LibraryReload.h"

#include "features/library/CustomListsProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"

namespace velto {

void reloadLibrary(Container& container)
{
    container.invalidate(favoriteIdsProvider);
    container.invalidate(favoritesListProvider);
    container.invalidate(watchHistoryProvider);
    container.invalidate(continueWatchingProvider);
    container.invalidate(watchHistoryMapProvider);
    container.invalidate(channelProgressProvider);
    container.invalidate(batchProgressProvider);
    container.invalidate(watchedEpisodesProvider);
    container.invalidate(customListsProvider);
    container.invalidate(customListItemsProvider);
    container.invalidate(listsForChannelProvider);
}

}  // namespace velto
