// One catalogue category's titles, loaded page by page (30 a page, from page 1) and shared by
// every page that shows the same category and type: the category page, the Live tab, the guide.
// Further pages are loaded only when a caller asks (loadMore).
#pragma once

#include "records/Channel.h"
#include "state/Container.h"
#include "state/PagedNotifier.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <tuple>

namespace velto {

// The titles loaded so far, in reply order, and where the paging stands.
struct CategoryPage {
    QList<Channel> items;
    // The "total" of the last page loaded.
    qint64 total = 0;
    // The last page loaded, from 1.
    int page = 0;
    bool hasMore = false;
};

struct CategoryPageKey {
    QString categoryId;
    // "movie", "series", "live"; empty for none (no "type" parameter).
    QString channelType;
    friend bool operator==(const CategoryPageKey&, const CategoryPageKey&) = default;
    friend bool operator<(const CategoryPageKey& a, const CategoryPageKey& b)
    {
        return std::tie(a.categoryId, a.channelType) < std::tie(b.categoryId, b.channelType);
    }
};

inline constexpr int kCategoryPageSize = 30;

// Further pages come with loadMore (PagedNotifier).
class CategoryPageNotifier : public PagedNotifier<CategoryPage> {
    Q_OBJECT
public:
    explicit CategoryPageNotifier(CategoryPageKey key) : PagedNotifier("[CATEGORY]"), m_key(std::move(key)) {}
    const CategoryPageKey& key() const { return m_key; }

    // Page 1, anew whenever the profile in use changes.
    QCoro::Task<CategoryPage> build() override;

protected:
    QCoro::Task<CategoryPage> fetchAfter(const CategoryPage& shown) override;

private:
    CategoryPageKey m_key;
};

// GET "/profiles/{p}/catalogue/categories/{id}" with "page", "limit" and "type" (when given):
// "category" (an object with a text "name"), "channels", "total". A rebuilt entry (invalidated,
// another profile) drops the replies of the requests made before.
extern const AsyncNotifierFamily<CategoryPageNotifier, CategoryPageKey> categoryPageProvider;

// The next page's value: `previous` followed by the reply's titles; more when the reply brought
// titles and fewer than "total" are loaded.
CategoryPage categoryPageFromReply(const QJsonValue& reply, int page, const QList<Channel>& previous);

}  // namespace velto

Q_DECLARE_METATYPE(velto::CategoryPage)
Q_DECLARE_METATYPE(velto::CategoryPageKey)
