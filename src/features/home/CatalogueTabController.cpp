/*
 * Holds what a catalogue tab shows: its genres, the sort label, whether it is in browse mode, and
 * the chosen genre or provider. The browse filter lives in the container, keyed by channel type,
 * and is shared state: choices are written to it, and its sort comes back through a subscription.
 * Genre and provider exclude each other, so choosing one drops the other. Both subscriptions start
 * once the component is complete and the channel type is set, and follow the type when it changes.
 */
#include "features/home/CatalogueTabController.h"

#include "features/browse/BrowseProvider.h"
#include "features/browse/PlatformProviders.h"
#include "features/home/HomeFeeds.h"

namespace velto {

namespace {

QVariant nullable(const std::optional<QString>& value)
{
    // An invalid QVariant would reach QML as undefined; wrapping nullptr makes it null.
    return value ? QVariant(*value) : QVariant::fromValue(nullptr);
}

}  // namespace

CatalogueTabController::CatalogueTabController(QObject* parent) : QObject(parent) {}

void CatalogueTabController::setChannelType(const QString& type)
{
    if (m_channelType == type)
        return;
    m_channelType = type;
    emit channelTypeChanged();
    // Genres and browse filter are both keyed by the type, so both subscriptions move to the new
    // one. Before completion these calls do nothing.
    followGenres();
    followBrowse();
}

void CatalogueTabController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // The sort key stays the same but its label is translated. The genre list is keyed by language
    // and must be followed anew; the browse filter is not.
    emit sortChanged();
    followGenres();
}

QVariant CatalogueTabController::selectedGenre() const
{
    return nullable(m_selectedGenre);
}

QVariant CatalogueTabController::selectedProviderId() const
{
    return m_selectedProviderId ? QVariant(*m_selectedProviderId) : QVariant::fromValue(nullptr);
}

QString CatalogueTabController::sortLabel() const
{
    return browseSortLabel(m_sort, m_languageCode);
}

void CatalogueTabController::componentComplete()
{
    m_container = Container::of(this);
    m_complete = true;
    followGenres();
    followBrowse();
}

void CatalogueTabController::followGenres()
{
    if (!m_complete || !m_container || m_channelType.isEmpty())
        return;
    // Assigning replaces the subscription to the former key. The direct call then takes what the
    // provider already holds, without waiting for its next change.
    m_genresSubscription = m_container->listen(genresProvider(GenresKey{m_channelType, m_languageCode}), [this] { updateGenres(); });
    updateGenres();
}

void CatalogueTabController::updateGenres()
{
    QStringList next;
    // Loading, failed or empty: the bar takes no room.
    const auto value = m_container->read(genresProvider(GenresKey{m_channelType, m_languageCode}));
    // Anything but data leaves the list empty, so the genres of a former type or language do not
    // linger while new ones load.
    if (value.status() == AsyncStatus::Data)
        next = value.value();
    if (next == m_genres)
        return;
    m_genres = next;
    emit genresChanged();
}

// The filter alone, not the grid's titles: nothing is fetched for the sort chip.
void CatalogueTabController::followBrowse()
{
    if (!m_complete || !m_container || m_channelType.isEmpty())
        return;
    m_browseSubscription = m_container->listen(browseFilterProvider(m_channelType), [this] { updateSort(); });
    updateSort();
}

void CatalogueTabController::updateSort()
{
    // m_sort merely mirrors the filter. It is compared first, since the filter also changes for
    // genre, provider and country, which leave the label as it is.
    const QString next = currentBrowseFilter(*m_container, m_channelType).sort;
    if (next == m_sort)
        return;
    m_sort = next;
    emit sortChanged();
}

void CatalogueTabController::chooseMode(bool browse)
{
    // Worked out before the resets below, as it looks at the old selection. Leaving browse mode
    // counts as a change, and so does chooseMode(false) outside it while a genre or provider is
    // still chosen; chooseMode(true) in browse mode does not.
    const bool changed = browse != m_browseMode || (!browse && (m_selectedGenre || m_selectedProviderId));
    m_browseMode = browse;
    if (!browse) {
        m_selectedGenre.reset();
        m_selectedProviderId.reset();
        // The grid never comes back filtered without a chip or card that shows it.
        if (m_container)
            changeBrowseFilter(*m_container, m_channelType,
                               currentBrowseFilter(*m_container, m_channelType)
                                   .copyWith({.clearGenre = true, .clearProviderID = true, .clearCountry = true}));
    }
    if (changed)
        emit selectionChanged();
}

void CatalogueTabController::selectGenre(const QVariant& genre)
{
    std::optional<QString> chosen;
    // Undefined, null and an empty text all mean no genre.
    if (genre.isValid() && !genre.isNull() && !genre.toString().isEmpty())
        chosen = genre.toString();
    // Platform and country leave the filter; the genre reaches it through the grid.
    if (m_container)
        changeBrowseFilter(*m_container, m_channelType,
                           currentBrowseFilter(*m_container, m_channelType).copyWith({.clearProviderID = true, .clearCountry = true}));
    m_selectedGenre = chosen;
    m_selectedProviderId.reset();
    // A choice opens browse mode, but clearing one does not leave it; that is up to
    // chooseMode(false).
    if (chosen)
        m_browseMode = true;
    emit selectionChanged();
}

void CatalogueTabController::selectProvider(const QVariant& providerId)
{
    std::optional<qint64> chosen;
    if (providerId.isValid() && !providerId.isNull())
        chosen = providerId.toLongLong();
    if (m_container) {
        const BrowseFilter current = currentBrowseFilter(*m_container, m_channelType);
        // Provider and country are set and cleared together, the country being derived from the
        // tab's language. The filter is written before selectionChanged(), so handlers of that
        // signal find it up to date.
        changeBrowseFilter(*m_container, m_channelType,
                           chosen ? current.copyWith({.providerID = chosen, .country = platformCountryFor(m_languageCode), .clearGenre = true})
                                  : current.copyWith({.clearProviderID = true, .clearCountry = true}));
    }
    m_selectedProviderId = chosen;
    m_selectedGenre.reset();
    if (chosen)
        m_browseMode = true;
    emit selectionChanged();
}

void CatalogueTabController::chooseSort(const QString& key)
{
    // m_sort is not set here; the new key returns through the filter's subscription and
    // updateSort().
    if (m_container)
        changeBrowseFilter(*m_container, m_channelType, currentBrowseFilter(*m_container, m_channelType).copyWith({.sort = key}));
}

void CatalogueTabController::genreClearedInGrid()
{
    // Drops the tab's own copy of the genre without writing to the filter; browse mode stays on.
    // With no genre chosen there is nothing to announce.
    if (!m_selectedGenre)
        return;
    m_selectedGenre.reset();
    emit selectionChanged();
}

}  // namespace velto
