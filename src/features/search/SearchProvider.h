// The catalogue search of the profile in use: GET "/profiles/{p}/search" (q, page, limit 30,
// type) page by page into one SearchState. Each new search, filter or clear starts a new
// generation; a reply or failure of an earlier one changes nothing, so the page never shows
// results of another query or filter than the one it shows, and a late failure never ends a
// newer search's loading.
#pragma once

#include "features/search/SearchState.h"
#include "net/CancelToken.h"
#include "state/Container.h"

#include <QJsonValue>
#include <cstdint>

#include <qcoro/qcorotask.h>

namespace velto {

// One page of the reply: "results" (a required list of titles), "actors" (read only when asked;
// null or absent gives none), "total" (null gives 0) and "has_more" (null gives false). Throws
// FormatError when it does not read.
struct SearchPage {
    static constexpr int kPageSize = 30;

    QList<Channel> results;
    ActorSearchResultList actors;
    qint64 total = 0;
    bool hasMore = false;

    static SearchPage fromJson(const QJsonValue& reply, bool withActors);
};

class SearchNotifier : public Notifier<SearchState> {
    Q_OBJECT
public:
    // The initial state; watches the profile in use, so another profile starts afresh.
    SearchState build() override;

    // Blank text: the initial state (the filter dropped), nothing sent. Else the first page of
    // the text as typed, under the current filter; completes once it is handled.
    QCoro::Task<> search(QString text);
    // The first page again under that filter (none: every type), the query kept; not awaited.
    void setTypeFilter(std::optional<QString> type);
    // The next page, appended; nothing while one loads or when the reply said there is no more.
    QCoro::Task<> loadMore();
    // The initial state.
    void clear();

private:
    QCoro::Task<> fetch(int page, bool append, std::uint64_t generation);
    // A newer query or filter makes the request in flight pointless: it is cut, so a slow
    // backend answers the query the user sees rather than every one typed before it.
    std::uint64_t supersede();

    std::uint64_t m_generation = 0;
    std::shared_ptr<CancelToken> m_inFlight;
};

extern const NotifierProvider<SearchNotifier> searchProvider;

}  // namespace velto
