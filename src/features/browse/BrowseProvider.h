// The browse grid's data: the filter of a content type (genre, sort order, streaming platform and
// its country) and its titles loaded page by page from the backend's browse endpoint. The filter
// lives in browseFilterProvider; browseProvider's entry of the type is built anew from it on every
// change, so a new filter, a refresh or another profile supersedes every request made before:
// their replies and failures go nowhere.
#pragma once

#include "records/Channel.h"
#include "state/Container.h"
#include "state/PagedNotifier.h"

#include <QJsonValue>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velto {

// The parts of a filter that change; a genre is never set this way (see BrowseFilter::withGenre).
struct BrowseFilterChanges {
    std::optional<QString> sort;
    std::optional<qint64> providerID;
    std::optional<QString> country;
    bool clearGenre = false;
    bool clearProviderID = false;
    bool clearCountry = false;
};

struct BrowseFilter {
    static constexpr auto kDefaultSort = "year";

    // "movie", "series"; none for every type.
    std::optional<QString> type;
    // A genre name as the genre lists give it.
    std::optional<QString> genre;
    // "rating", "recent", "name" or "year".
    QString sort = QString::fromLatin1(kDefaultSort);
    // A streaming platform, with the country ("FR", "US") it streams in.
    std::optional<qint64> providerID;
    std::optional<QString> country;

    // The default filter of a content type (the empty text: every type).
    static BrowseFilter forType(const QString& channelType);
    BrowseFilter copyWith(const BrowseFilterChanges& changes) const;
    // The same filter with that genre (none: without one).
    BrowseFilter withGenre(std::optional<QString> genre) const;
    // A genre or a platform narrows the titles (a sort order alone does not).
    bool isFiltered() const { return genre.has_value() || providerID.has_value(); }

    friend bool operator==(const BrowseFilter&, const BrowseFilter&) = default;
};

// Every title loaded so far (pages appended in reply order), the last page loaded (from 1) and
// whether a further one exists.
struct BrowseResult {
    QList<Channel> items;
    int page = 0;
    bool hasMore = false;
};

inline constexpr int kBrowsePageSize = 30;

// The query of one page: "page", "limit", "sort", then "type", "genre", "provider" and "country",
// each only when set.
std::vector<std::pair<QString, QString>> browseQuery(const BrowseFilter& filter, int page);
// The page's result: `previous` followed by the reply's "channels"; more while the reply brought
// titles and fewer than its "total" are loaded. Throws FormatError when the reply does not read.
BrowseResult browseResultFromReply(const QJsonValue& reply, int page, const QList<Channel>& previous);
// The sort order's label in a language: "Rating", "Year", "Recent", and "Name" for any other key.
QString browseSortLabel(const QString& sort, const QString& languageCode);
// The keys the sort menus offer, in their order.
QStringList browseSortKeys();

// The current filter of a content type; the default one whenever the profile in use changes.
class BrowseFilterNotifier : public Notifier<BrowseFilter> {
    Q_OBJECT
public:
    explicit BrowseFilterNotifier(QString channelType) : m_channelType(std::move(channelType)) {}
    BrowseFilter build() override;

private:
    QString m_channelType;
};

extern const NotifierFamily<BrowseFilterNotifier, QString> browseFilterProvider;

// The current filter of a content type.
BrowseFilter currentBrowseFilter(Container& container, const QString& channelType);
// Makes `filter` the type's filter (nothing when it is already): the type's entry is built anew
// from it, its page 1 asked once someone reads or follows the entry, so several changes in a row
// ask once.
void changeBrowseFilter(Container& container, const QString& channelType, const BrowseFilter& filter);

// Further pages come with loadMore (PagedNotifier).
class BrowseNotifier : public PagedNotifier<BrowseResult> {
    Q_OBJECT
public:
    explicit BrowseNotifier(QString channelType) : PagedNotifier("[BROWSE]"), m_channelType(std::move(channelType)) {}

    const QString& channelType() const { return m_channelType; }
    // The filter this entry shows.
    const BrowseFilter& filter() const { return m_filter; }

    // Page 1 under the type's current filter.
    QCoro::Task<BrowseResult> build() override;
    // Page 1 under that filter (the same filter loads page 1 again); completes once it is
    // handled (its failure is the entry's value).
    QCoro::Task<> applyFilter(BrowseFilter filter);
    // Page 1 again under the current filter.
    QCoro::Task<> refresh();

protected:
    QCoro::Task<BrowseResult> fetchAfter(const BrowseResult& shown) override;

private:
    QString m_channelType;
    BrowseFilter m_filter;
};

// GET "/profiles/{p}/browse" through the response cache, one entry per content type ("movie",
// "series"; the empty text for every type).
extern const AsyncNotifierFamily<BrowseNotifier, QString> browseProvider;

}  // namespace velto

Q_DECLARE_METATYPE(velto::BrowseFilter)
Q_DECLARE_METATYPE(velto::BrowseResult)
