/*
 * Builds the rows of a Movies or Series tab from five providers: the type's catalogue, its popular
 * titles, the favourites, the titles to continue and the recommendations. Once the object is
 * complete and has a type, follow() subscribes to them; a change schedules m_update, which runs
 * update() to read all five again and hand the rows to the model. The catalogue alone decides the
 * status, while a feed that failed or has not loaded merely has no row. The model holds its own
 * copy of the type and language for the headings, so both setters write it too.
 */
#include "features/home/CategoryListController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HomeFeeds.h"
#include "features/home/HomeTabEntries.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "l10n/Localization.h"
#include "nav/PageArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"

#include <QMetaObject>

namespace velto {

namespace {

// The feed's last value; none counts as empty, a failure too.
template <class T, class P>
QList<T> lastValue(Container& c, const P& provider)
{
    const auto value = c.read(provider);
    // A value still held beside an error is dropped as well, so a failed feed loses its row
    // instead of showing old titles.
    return value.hasValue() && !value.hasError() ? value.value() : QList<T>();
}

}  // namespace

QHash<int, QByteArray> CategoryListModel::roleNames() const
{
    return {{KeyRole, "entryKey"}, {KindRole, "kind"}, {TitleRole, "title"},
            {ChannelsRole, "channels"}, {ItemsRole, "items"}, {CategoryRole, "category"}};
}

QString CategoryListModel::kindName(CategoryListEntryKind kind)
{
    switch (kind) {
    case CategoryListEntryKind::Popular:
        return QStringLiteral("popular");
    case CategoryListEntryKind::Favorites:
        return QStringLiteral("favorites");
    case CategoryListEntryKind::ContinueWatching:
        return QStringLiteral("continueWatching");
    case CategoryListEntryKind::Recommended:
        return QStringLiteral("recommended");
    case CategoryListEntryKind::Category:
        return QStringLiteral("category");
    }
    return {};
}

QString CategoryListModel::titleOf(CategoryListEntryKind kind, const QString& channelType, const QString& languageCode)
{
    const AppLocalizations t = localizationsFor(languageCode);
    switch (kind) {
    case CategoryListEntryKind::Popular:
        return t.cataloguePopular();
    case CategoryListEntryKind::Favorites:
        // Any type other than "series" gets the movie heading, just as catalogue() and popular()
        // fall back to movies.
        return channelType == QLatin1String("series") ? t.homeFavoriteSeries() : t.homeFavoriteMovies();
    case CategoryListEntryKind::Recommended:
        return t.homeRecommendations();
    case CategoryListEntryKind::ContinueWatching:
        return t.continueWatching();
    case CategoryListEntryKind::Category:
        return {};
    }
    return {};
}

QVariant CategoryListModel::dataOf(const CategoryListEntry& entry, int role) const
{
    switch (role) {
    case KeyRole:
        return entry.key;
    case KindRole:
        return kindName(entry.kind);
    case TitleRole:
        return titleOf(entry.kind, channelType, languageCode);
    case ChannelsRole:
        return toVariant(entry.channels);
    case ItemsRole:
        return toVariant(entry.items);
    case CategoryRole:
        // Only a category row fills this role; a feed row gives an invalid QVariant, which QML
        // sees as undefined.
        return entry.category ? QVariant::fromValue(*entry.category) : QVariant();
    }
    return {};
}

CategoryListController::CategoryListController(QObject* parent) : QObject(parent) {}

void CategoryListController::setChannelType(const QString& type)
{
    if (m_channelType == type)
        return;
    m_channelType = type;
    emit channelTypeChanged();
    // Set before follow(), whose update fills the model: the favourites heading depends on the
    // type.
    m_model.channelType = type;
    follow();
}

void CategoryListController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // The headings follow the language: every row is built anew.
    m_model.languageCode = code;
    // A heading is computed in dataOf() and is no part of an entry, so rebuilt entries could look
    // unchanged. Emptying the model first makes the scheduled update insert them afresh.
    m_model.setItems({});
    m_update.schedule();
}

const FutureProvider<QList<CategoryWithChannels>>& CategoryListController::catalogue() const
{
    return m_channelType == QLatin1String("series") ? seriesCatalogueProvider : moviesCatalogueProvider;
}

const FutureProvider<QList<Channel>>& CategoryListController::popular() const
{
    return m_channelType == QLatin1String("series") ? popularSeriesProvider : popularMoviesProvider;
}

void CategoryListController::componentComplete()
{
    // Properties that QML sets before this point are only stored, because follow() does nothing
    // until m_complete is true.
    m_container = Container::of(this);
    m_complete = true;
    m_model.channelType = m_channelType;
    m_model.languageCode = m_languageCode;
    follow();
}

void CategoryListController::follow()
{
    if (!m_complete || !m_container || m_channelType.isEmpty())
        return;
    // The old subscriptions go first; otherwise the previous type's feeds would go on scheduling
    // updates after a switch from "movie" to "series".
    m_subscriptions.clear();
    const ProviderBase* inputs[] = {&catalogue(), &popular(), &favoritesListProvider, &continueWatchingProvider,
                                    &recommendationsForTypeProvider(m_channelType)};
    for (const ProviderBase* input : inputs)
        m_subscriptions.push_back(m_container->listen(*input, [this] { m_update.schedule(); }));
    // The first build is direct, so the status and the rows match the new type on return, not at
    // the next change.
    update();
}

void CategoryListController::update()
{
    // Checked again here because setLanguageCode() can schedule an update before there is a
    // container or a type.
    if (!m_container || m_channelType.isEmpty())
        return;
    Container& c = *m_container;
    const auto categories = c.read(catalogue());
    QString status;
    QList<CategoryListEntry> entries;
    // The error is tested before the value, so a failed catalogue shows "error" even if it still
    // holds an earlier list. A reload without an error that holds a value stays on its rows and
    // does not go back to "loading".
    if (categories.hasError()) {
        status = QStringLiteral("error");
    } else if (!categories.hasValue()) {
        status = QStringLiteral("loading");
    } else {
        CategoryListInputs in;
        in.channelType = m_channelType;
        in.categories = categories.value();
        in.popular = lastValue<Channel>(c, popular());
        in.favorites = lastValue<Channel>(c, favoritesListProvider);
        in.continueWatching = lastValue<WatchHistoryItem>(c, continueWatchingProvider);
        in.recommendations = lastValue<Channel>(c, recommendationsForTypeProvider(m_channelType));
        entries = categoryListEntries(in);
        status = entries.isEmpty() ? QStringLiteral("empty") : QStringLiteral("data");
    }
    // Without catalogue data the entries are empty, which clears the rows. The model is filled
    // before statusChanged, so a handler that reacts to "data" already finds them.
    m_model.setItems(std::vector<CategoryListEntry>(entries.begin(), entries.end()));
    if (status != m_status) {
        m_status = status;
        emit statusChanged();
    }
}

void CategoryListController::refresh()
{
    if (!m_container || m_channelType.isEmpty())
        return;
    // The watch history is reloaded too, although follow() does not listen to it: its rows arrive
    // through continueWatchingProvider.
    const ProviderBase* inputs[] = {&catalogue(), &watchHistoryProvider, &continueWatchingProvider, &favoritesListProvider,
                                    &recommendationsForTypeProvider(m_channelType), &popular()};
    for (const ProviderBase* input : inputs)
        m_container->invalidate(*input);
}

void CategoryListController::retry()
{
    // The catalogue is enough, since no other input can put the status on "error".
    if (m_container && !m_channelType.isEmpty())
        m_container->invalidate(catalogue());
}

void CategoryListController::openFavorites()
{
    if (!m_container)
        return;
    // The list is filtered as for the favourites row but not cut to favoritesLimit. If the
    // favourites failed or have not loaded, the page still opens, with an empty list.
    m_container->read(routerProvider)->push(routes::favorites({CategoryListModel::titleOf(CategoryListEntryKind::Favorites, m_channelType, m_languageCode),
                                                               favoritesOfKind(lastValue<Channel>(*m_container, favoritesListProvider), m_channelType)}));
}

}  // namespace velto
