/*
 * Gives access to one entry of the category pages by a stored container and key. The feed holds no
 * page itself: each query reads the entry again. Without a container or a key it reports loading
 * with an empty page, and paging and reloading do nothing.
 */
#include "features/catalogue/CategoryPageFeed.h"

#include <algorithm>

namespace velto {

void CategoryPageFeed::follow(Container* container, const CategoryPageKey& key, std::function<void()> onChange)
{
    m_container = container;
    m_key = key;
    m_subscription = container ? container->listen(categoryPageProvider(key), std::move(onChange)) : Subscription();
}

void CategoryPageFeed::stop()
{
    // Cancelling ends the callbacks; dropping the key makes later reads report loading instead of
    // the former category.
    m_subscription.cancel();
    m_key.reset();
}

AsyncValue<CategoryPage> CategoryPageFeed::value() const
{
    if (!m_container || !m_key)
        return AsyncValue<CategoryPage>::loading();
    return m_container->read(categoryPageProvider(*m_key));
}

CategoryPageFeed::Status CategoryPageFeed::status() const
{
    const auto current = value();
    if (current.hasError())
        return Status::Error;
    return current.hasValue() ? Status::Data : Status::Loading;
}

CategoryPage CategoryPageFeed::page() const
{
    return value().valueOrNone().value_or(CategoryPage());
}

void CategoryPageFeed::loadMoreNear(qreal distanceToEnd)
{
    if (!m_container || !m_key || std::max<qreal>(0, distanceToEnd) >= kLoadMoreDistance || !page().hasMore)
        return;
    m_container->notifier(categoryPageProvider(*m_key)).loadMore();
}

void CategoryPageFeed::loadMoreAhead(qreal distanceToEnd, qreal viewportHeight)
{
    // Passing 0 forces the near test to succeed. In a view 800 high, 1500 is under 1600 and loads;
    // in one 100 high, 250 is passed on as it is and still loads, being under 300.
    loadMoreNear(std::max<qreal>(0, distanceToEnd) < kLoadAheadScreens * viewportHeight ? 0 : distanceToEnd);
}

void CategoryPageFeed::reload()
{
    if (m_container && m_key)
        m_container->invalidate(categoryPageProvider(*m_key));
}

}  // namespace velto
