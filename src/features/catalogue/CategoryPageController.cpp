/*
 * Runs a category page from its route: setRoute() turns the arguments into a key, follow() points
 * the feed at it, and update() copies the feed's page, sorts it into the model and signals QML.
 * The feed's callback ends in update() as well, so m_page and the model change together. The route
 * and componentComplete() may come in either order, since follow() waits for completion and for a
 * category id.
 */
#include "features/catalogue/CategoryPageController.h"

#include "nav/Routes.h"

#include <algorithm>

namespace velto {

QList<Channel> sortCategoryChannels(QList<Channel> channels, CategorySort sort)
{
    if (sort == CategorySort::Rating)
        std::stable_sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) {
            // The comparison must stay strict, as the sort requires. Ratings of 7.1, none and 8.3
            // come out as 8.3, 7.1, none.
            return a.tmdbRating().value_or(0) > b.tmdbRating().value_or(0);
        });
    else if (sort == CategorySort::Year)
        std::stable_sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) {
            return a.tmdbYear().value_or(0) > b.tmdbYear().value_or(0);
        });
    return channels;
}

CategoryPageController::CategoryPageController(QObject* parent) : QObject(parent), m_model(this) {}

void CategoryPageController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    // A null route falls back to default arguments, so the key and the name of the former route do
    // not linger.
    const CategoryArguments arguments = route ? CategoryArguments::ofRoute(*route) : CategoryArguments();
    m_key.categoryId = arguments.categoryId;
    m_key.channelType = arguments.type;
    m_name = arguments.name;
    emit keyChanged();
    follow();
}

QString CategoryPageController::status() const
{
    switch (m_feed.status()) {
    case CategoryPageFeed::Status::Error:
        return QStringLiteral("error");
    case CategoryPageFeed::Status::Data:
        return QStringLiteral("data");
    default:
        return QStringLiteral("loading");
    }
}

void CategoryPageController::setSortMode(int mode)
{
    // Values outside the enum are ignored, which keeps the cast in update() within the known
    // sorts.
    if (mode == m_sortMode || mode < SortByName || mode > SortByYear)
        return;
    m_sortMode = mode;
    emit sortModeChanged();
    update();
}

QVariantList CategoryPageController::loadedChannels() const
{
    QVariantList list;
    list.reserve(m_page.items.size());
    // Reads m_page and not the model, whose rows follow the chosen sort.
    for (const Channel& channel : m_page.items)
        list.append(QVariant::fromValue(channel));
    return list;
}

bool CategoryPageController::canGoBack() const
{
    return m_container && m_container->read(routerProvider)->canPop();
}

void CategoryPageController::goBack()
{
    if (m_container)
        m_container->read(routerProvider)->pop();
}

void CategoryPageController::scrollEnded(qreal distanceToEnd)
{
    m_feed.loadMoreNear(distanceToEnd);
}

void CategoryPageController::viewMoved(qreal distanceToEnd, qreal viewportHeight)
{
    m_feed.loadMoreAhead(distanceToEnd, viewportHeight);
}

void CategoryPageController::reload()
{
    m_feed.reload();
}

void CategoryPageController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    follow();
}

void CategoryPageController::follow()
{
    if (!m_complete)
        return;
    // The page is made before its route is given: no category yet, nothing to ask for.
    if (m_key.categoryId.isEmpty())
        m_feed.stop();
    else
        m_feed.follow(m_container, m_key, [this] { update(); });
    // Also needed after stop(): the feed then has an empty page, which clears the former
    // category's titles from the model.
    update();
}

void CategoryPageController::update()
{
    m_page = m_feed.page();
    // The cast relies on SortMode and CategorySort listing their sorts in the same order. Sorting
    // works on a copy, so going back to the name sort finds the backend's order intact in m_page.
    m_model.setChannels(sortCategoryChannels(m_page.items, CategorySort(m_sortMode)));
    emit changed();
}

}  // namespace velto
