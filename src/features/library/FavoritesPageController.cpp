/*
 * Holds the entries a route hands over in two forms: m_given, in the order received, and m_sorted,
 * the copy the grid's model shows. A new route or sort mode passes through update(), which
 * rebuilds the second form from the first, so a change of order never loses the given one. Taps
 * come back as an index, which has meaning only against the list that was on screen.
 */
#include "features/library/FavoritesPageController.h"

#include "nav/PageArguments.h"

#include <algorithm>

namespace velto {

// The sort is stable, so equal values keep the order given: ratings 7, none, 9, 7 become 9, 7, 7,
// none. Name matches neither branch and returns the list untouched.
QList<Channel> sortFavorites(QList<Channel> channels, FavoriteSort sort)
{
    if (sort == FavoriteSort::Rating)
        std::stable_sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) {
            return a.tmdbRating().value_or(0) > b.tmdbRating().value_or(0);
        });
    else if (sort == FavoriteSort::Year)
        std::stable_sort(channels.begin(), channels.end(), [](const Channel& a, const Channel& b) {
            return a.tmdbYear().value_or(0) > b.tmdbYear().value_or(0);
        });
    return channels;
}

FavoritesPageController::FavoritesPageController(QObject* parent) : LibraryPage(parent), m_model(this) {}

QVariant FavoritesPageController::channelsValue() const
{
    QVariantList out;
    for (const Channel& c : m_given)
        out.append(QVariant::fromValue(c));
    return out;
}

void FavoritesPageController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    FavoritesArguments arguments = route ? FavoritesArguments::ofRoute(*route) : FavoritesArguments();
    m_title = std::move(arguments.title);
    m_given = std::move(arguments.channels);
    // The sorted copy and the model are rebuilt before the signal, so bindings that react to it
    // find them matching the new entries.
    update();
    emit channelsChanged();
}

bool FavoritesPageController::allLive() const
{
    // The empty check is needed because all_of is true for an empty list.
    return !m_given.isEmpty() && std::all_of(m_given.cbegin(), m_given.cend(), [](const Channel& c) { return c.isLive(); });
}

void FavoritesPageController::setSortMode(int mode)
{
    // The range check also guards the cast in update(), which relies on SortMode and FavoriteSort
    // listing their values in the same order.
    if (mode == m_sortMode || mode < SortByName || mode > SortByYear)
        return;
    m_sortMode = mode;
    update();
    emit sortModeChanged();
}

void FavoritesPageController::update()
{
    m_sorted = sortFavorites(m_given, static_cast<FavoriteSort>(m_sortMode));
    m_model.setChannels(m_sorted);
}

void FavoritesPageController::openSorted(int index)
{
    if (index < 0 || index >= m_sorted.size() || m_sorted.at(index).isComingSoon())
        return;
    openEntry(m_sorted.at(index), m_sorted);
}

void FavoritesPageController::openGiven(int index)
{
    if (index >= 0 && index < m_given.size())
        openEntry(m_given.at(index), m_given);
}

}  // namespace velto
