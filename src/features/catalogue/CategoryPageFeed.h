// What a page follows of one category's entry of categoryPageProvider: its state, told on every
// change, the next page when a scroll ends near the end, and the reload. Several feeds over the
// same key share one entry.
#pragma once

#include "features/catalogue/CategoryPageProvider.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

namespace velto {

class CategoryPageFeed {
public:
    enum class Status { Loading, Error, Data };
    // A scroll that ends nearer than this to the end of the list asks for the next page.
    static constexpr qreal kLoadMoreDistance = 300;
    static constexpr qreal kLoadAheadScreens = 2;

    // Follows `key` in `container`; `onChange` runs after each change of the entry.
    void follow(Container* container, const CategoryPageKey& key, std::function<void()> onChange);
    void stop();
    const std::optional<CategoryPageKey>& key() const { return m_key; }

    // A failure wins over the data kept from before; data kept while reloading counts as data.
    Status status() const;
    // The loaded page (an empty one while there is none).
    CategoryPage page() const;
    // The next page when `distanceToEnd` (below 0 counts as 0) is under kLoadMoreDistance and the
    // page has more.
    void loadMoreNear(qreal distanceToEnd);
    // While the list moves: the next page once its loaded end is kLoadAheadScreens screens of
    // `viewportHeight` away or nearer (at least kLoadMoreDistance), so scrolling never waits there.
    void loadMoreAhead(qreal distanceToEnd, qreal viewportHeight);
    // Page 1 again.
    void reload();

private:
    AsyncValue<CategoryPage> value() const;

    QPointer<Container> m_container;
    std::optional<CategoryPageKey> m_key;
    Subscription m_subscription;
};

}  // namespace velto
