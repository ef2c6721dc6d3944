// The current profile's custom lists and the titles of one list, as the backend keeps them.
// Every request is scoped to the profile in use; each load keeps the order of its reply.
#pragma once

#include "records/Channel.h"
#include "records/CustomList.h"
#include "state/Container.h"

#include <QList>
#include <QString>

namespace velto {

// GET "/profiles/{p}/lists/": the lists; one that does not parse fails the whole load.
extern const FutureProvider<CustomListList> customListsProvider;
// GET "/profiles/{p}/lists/{listId}/items?limit=50&page=1": the first 50 titles of a list (its
// item count may be larger).
extern const FutureFamily<QList<Channel>, QString> customListItemsProvider;

}  // namespace velto
