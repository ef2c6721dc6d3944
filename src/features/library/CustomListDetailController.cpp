/*
 * Shows the titles of one list by following the provider of the list id taken from the route.
 * Route and container may come in either order: setRoute and start both call follow, which
 * subscribes once both are there. Each change then runs update, which puts the loaded titles into
 * the model and into m_shown, the copy that open indexes. The status and the error text are read
 * from the provider at each call.
 */
#include "features/library/CustomListDetailController.h"

#include "features/library/CustomListsProvider.h"

namespace velto {

CustomListDetailController::CustomListDetailController(QObject* parent) : LibraryPage(parent), m_model(this) {}

void CustomListDetailController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    const ListArguments arguments = route ? ListArguments::ofRoute(*route) : ListArguments();
    m_listId = arguments.listId;
    m_title = arguments.title;
    emit listIdChanged();
    follow();
}

void CustomListDetailController::follow()
{
    if (!m_container || m_listId.isEmpty())
        return;
    // Assigning the subscription replaces the former list's. The update after it shows what the
    // provider already holds, without waiting for a change.
    m_items = m_container->listen(customListItemsProvider(m_listId), [this] { update(); });
    update();
}

QString CustomListDetailController::status() const
{
    if (!m_container || m_listId.isEmpty())
        return QStringLiteral("loading");
    const auto items = m_container->read(customListItemsProvider(m_listId));
    const QString status = viewStatusOf(items);
    // The value is looked into only under "data"; a loaded list of no titles becomes "empty".
    return status == QLatin1String("data") && items.value().isEmpty() ? QStringLiteral("empty") : status;
}

QString CustomListDetailController::errorText() const
{
    if (!m_container || m_listId.isEmpty())
        return {};
    const auto items = m_container->read(customListItemsProvider(m_listId));
    return items.hasError() ? items.errorMessage() : QString();
}

void CustomListDetailController::update()
{
    const auto items = m_container->read(customListItemsProvider(m_listId));
    // While nothing is loaded or after a failure, the rows last shown stay; changed() still goes
    // out so that the status is read again.
    if (items.hasValue() && !items.hasError()) {
        m_shown = items.value();
        m_model.setChannels(m_shown);
    }
    emit changed();
}

void CustomListDetailController::open(int index)
{
    // An index outside the rows now shown is ignored, such as 5 when a reload has left five
    // titles.
    if (index >= 0 && index < m_shown.size())
        openEntry(m_shown.at(index), m_shown);
}

void CustomListDetailController::reload()
{
    if (m_container && !m_listId.isEmpty())
        m_container->invalidate(customListItemsProvider(m_listId));
}

}  // namespace velto
