// The current profile's favourites: the set of favourite ids (FavoriteIdsNotifier), which every
// favourite button reads and toggles, the saved order of the favourites, and the first titles of
// the list, which load again whenever the set changes. Every request is scoped to the profile in
// use.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace velto {

class FavoriteIdsNotifier : public AsyncNotifier<QSet<QString>> {
    Q_OBJECT
public:
    // GET "/profiles/{p}/favorites/ids", reply member "ids" (a list of texts).
    QCoro::Task<QSet<QString>> build() override;
    // POST "/profiles/{p}/favorites/{channelId}": the reply's "is_favorited", true when the title
    // is a favourite now. The set follows that answer once it is there (an empty set when none
    // was loaded yet); a failed request, or a reply without the boolean, leaves the set as it was.
    QCoro::Task<bool> toggle(QString channelId);
    // PUT "/profiles/{p}/favorites/reorder" with {"channel_ids": channelIds}. The set stays and
    // nothing is invalidated: the caller reloads the list.
    QCoro::Task<> reorder(QStringList channelIds);
    // The ids in the stored order, as the backend listed them, a title marked since then last and
    // the order saved by `reorder` once it is answered (the set alone has no order).
    QStringList storedOrder() const { return m_order; }

private:
    void publish(const QString& channelId, bool favorite);

    QStringList m_order;

    bool m_loading = true;
    // The answers of toggles that came while the set loaded: they are newer than a set the
    // backend may have read before them.
    QHash<QString, bool> m_answeredWhileLoading;
};

extern const AsyncNotifierProvider<FavoriteIdsNotifier> favoriteIdsProvider;

// GET "/profiles/{p}/favorites?limit=50": the first 50 favourite titles in the backend's order.
// Loads again whenever the id set changes; a set that failed to load does not fail it.
extern const FutureProvider<QList<Channel>> favoritesListProvider;

}  // namespace velto
