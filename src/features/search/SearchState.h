// The state of the catalogue search: the query as typed, the type filter, the titles found so
// far (later pages appended), the actors of the first page, the loading flags and the paging
// counters. A value: every change makes a new one.
#pragma once

#include "features/search/ActorSearchResult.h"
#include "records/Channel.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

struct SearchState {
    // Exactly as typed; only the test for emptiness trims it.
    QString query;
    // "movie", "series" or "live"; none for every type.
    std::optional<QString> typeFilter;
    QList<Channel> results;
    ActorSearchResultList actors;
    bool isLoading = false;
    bool isLoadingMore = false;
    // As the reply gives it, never counted from the list.
    qint64 total = 0;
    // The last page fetched, from 1.
    int page = 1;
    bool hasMore = false;

    // The results of one type, in their order.
    QList<Channel> movies() const { return ofType(QStringLiteral("movie")); }
    QList<Channel> series() const { return ofType(QStringLiteral("series")); }
    QList<Channel> live() const { return ofType(QStringLiteral("live")); }
    QList<Channel> ofType(const QString& type) const;

    friend bool operator==(const SearchState&, const SearchState&) = default;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::SearchState)
