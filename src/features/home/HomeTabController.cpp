/*
 * Gathers the values of the home feeds from the container, has homeEntries() turn them into
 * entries and puts those into the keyed model that the view reads. A change in a listened feed
 * only schedules an update, so a burst of changes shares one rebuild. Feeds are read only once
 * componentComplete() has found the container. The language is held twice, by the controller for
 * building entries and by the model for titles, so the two must be set together.
 */
#include "features/home/HomeTabController.h"

#include "features/catalogue/CatalogueProviders.h"
#include "features/home/HomeFeeds.h"
#include "features/library/CustomListsProvider.h"
#include "features/library/FavoritesProvider.h"
#include "features/library/WatchHistoryProvider.h"
#include "features/sources/SourceProviders.h"
#include "l10n/Localization.h"
#include "nav/PageArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"

#include <QMetaObject>

namespace velto {

namespace {

// Each value is wrapped on its own because QML can walk a QVariantList like a JavaScript array.
template <class T>
QVariantList variants(const QList<T>& values)
{
    QVariantList out;
    out.reserve(values.size());
    for (const T& v : values)
        out << QVariant::fromValue(v);
    return out;
}

// The feed's last value (none counts as empty) and whether it is loading, a reload included.
template <class P>
HomeFeed feedOf(Container& c, const P& provider)
{
    // One read supplies both fields, so they describe the same state. During a reload that still
    // holds its value, the old titles come with loading set, and homeEntries() then keeps the row
    // instead of a skeleton.
    const auto value = c.read(provider);
    return {value.hasValue() ? value.value() : ChannelList(), value.isLoading()};
}

}  // namespace

// Delegates find the fields by these names, so renaming one means changing the QML that uses it.
QHash<int, QByteArray> HomeEntryModel::roleNames() const
{
    return {{KeyRole, "entryKey"},   {KindRole, "kind"},   {TitleRole, "title"},
            {ChannelsRole, "channels"}, {ItemsRole, "items"}, {ListsRole, "lists"},
            {LimitRole, "limit"},    {OpensFavoritesRole, "opensFavorites"}};
}

QString HomeEntryModel::kindName(HomeEntryKind kind)
{
    // A new kind needs its own string here; without one the view would receive an empty kind.
    switch (kind) {
    case HomeEntryKind::Hero:
        return QStringLiteral("hero");
    case HomeEntryKind::HeroSkeleton:
        return QStringLiteral("heroSkeleton");
    case HomeEntryKind::ContinueWatching:
        return QStringLiteral("continueWatching");
    case HomeEntryKind::ContinueWatchingSkeleton:
        return QStringLiteral("continueWatchingSkeleton");
    case HomeEntryKind::MyLists:
        return QStringLiteral("myLists");
    case HomeEntryKind::Row:
        return QStringLiteral("row");
    case HomeEntryKind::RowSkeleton:
        return QStringLiteral("rowSkeleton");
    }
    return {};
}

QString HomeEntryModel::titleOf(const QString& key, const QString& languageCode)
{
    const AppLocalizations t = localizationsFor(languageCode);
    // Section rows use the section's name as their key, so the title can be worked out whenever it
    // is read and is not stored in the entry. The key "hero" names no section and gives an empty
    // title.
    const auto section = sectionNamed(key);
    return section ? localizedLabel(*section, t) : QString();
}

QVariant HomeEntryModel::dataOf(const HomeEntry& entry, int role) const
{
    switch (role) {
    case KeyRole:
        return entry.key;
    case KindRole:
        return kindName(entry.kind);
    case TitleRole:
        return titleOf(entry.key, languageCode);
    case ChannelsRole:
        return variants(entry.channels);
    case ItemsRole:
        return variants(entry.items);
    case ListsRole:
        return variants(entry.lists);
    case LimitRole:
        // A row without a limit gives an invalid QVariant, which QML sees as undefined rather than
        // as a limit of 0.
        return entry.limit ? QVariant(*entry.limit) : QVariant();
    case OpensFavoritesRole:
        return entry.opensFavorites;
    }
    return {};
}

HomeTabController::HomeTabController(QObject* parent) : QObject(parent) {}

void HomeTabController::setLanguageCode(const QString& code)
{
    if (m_languageCode == code)
        return;
    m_languageCode = code;
    emit languageCodeChanged();
    // Titles and the hero's images follow the language: every row is built anew.
    m_model.languageCode = code;
    // Keys do not depend on the language, so rows left in the model would be matched with their
    // successors. Emptying it first prevents that.
    m_model.setItems({});
    m_update.schedule();
}

bool HomeTabController::heroShown() const
{
    const auto& items = m_model.items();
    // The skeleton has the same key as the hero, so the kind is what tells them apart. The empty
    // test must come first, since front() needs an element.
    return !items.empty() && items.front().kind == HomeEntryKind::Hero;
}

void HomeTabController::componentComplete()
{
    m_container = Container::of(this);
    if (!m_container)
        return;
    m_model.languageCode = m_languageCode;
    // Pointers to the common base let providers of different value types share one loop. The
    // section order is listened to here but is not part of refresh(); the sources are the reverse.
    const ProviderBase* feeds[] = {&favoritesListProvider,        &watchHistoryProvider,        &continueWatchingProvider,
                                   &recentlyAddedMoviesProvider, &recentlyAddedSeriesProvider, &popularMoviesProvider,
                                   &popularSeriesProvider,       &recommendationsProvider,     &comingSoonProvider,
                                   &customListsProvider,         &homeSectionsProvider};
    for (const ProviderBase* feed : feeds)
        m_subscriptions.push_back(m_container->listen(*feed, [this] { m_update.schedule(); }));
    // The first build is called directly, not scheduled, so the model is filled before this method
    // returns.
    update();
}

HomeTabInputs HomeTabController::inputs() const
{
    Container& c = *m_container;
    HomeTabInputs in;
    in.languageCode = m_languageCode;
    in.favorites = feedOf(c, favoritesListProvider);
    const auto history = c.read(watchHistoryProvider);
    if (history.hasValue())
        in.history = history.value();
    in.historyLoading = history.isLoading();
    // No loading flag is taken from this provider: the skeleton of the continue-watching row
    // depends on historyLoading instead.
    if (const auto cw = c.read(continueWatchingProvider); cw.hasValue())
        in.continueWatching = cw.value();
    in.recentMovies = feedOf(c, recentlyAddedMoviesProvider);
    in.recentSeries = feedOf(c, recentlyAddedSeriesProvider);
    in.popularMovies = feedOf(c, popularMoviesProvider);
    in.popularSeries = feedOf(c, popularSeriesProvider);
    in.recommendations = feedOf(c, recommendationsProvider);
    in.comingSoon = feedOf(c, comingSoonProvider);
    const auto lists = c.read(customListsProvider);
    if (lists.hasValue())
        in.lists = lists.value();
    in.listsLoading = lists.isLoading();
    // The default order until the stored one is known.
    if (const auto sections = c.read(homeSectionsProvider); sections.hasValue())
        in.sections = sections.value();
    return in;
}

void HomeTabController::update()
{
    if (!m_container)
        return;
    // Both values must be taken before setItems() replaces the rows. The one signal serves both
    // properties: when a skeleton becomes the hero and the count stays at 6, heroShown has still
    // changed and the signal is sent.
    const int before = entryCount();
    const bool heroBefore = heroShown();
    const QList<HomeEntry> entries = homeEntries(inputs());
    m_model.setItems(std::vector<HomeEntry>(entries.begin(), entries.end()));
    if (entryCount() != before || heroShown() != heroBefore)
        emit entryCountChanged();
}

void HomeTabController::refresh()
{
    if (!m_container)
        return;
    // The model is not touched here. The listeners set up in componentComplete() schedule the
    // rebuild when the feeds change.
    const ProviderBase* feeds[] = {&sourcesProvider,
                                   &favoritesListProvider,
                                   &watchHistoryProvider,
                                   &continueWatchingProvider,
                                   &recentlyAddedMoviesProvider,
                                   &recentlyAddedSeriesProvider,
                                   &popularMoviesProvider,
                                   &popularSeriesProvider,
                                   &recommendationsProvider,
                                   &comingSoonProvider,
                                   &customListsProvider};
    for (const ProviderBase* feed : feeds)
        m_container->invalidate(*feed);
}

void HomeTabController::openFavorites(const QString& key)
{
    if (!m_container)
        return;
    for (const HomeEntry& entry : m_model.items()) {
        // A key may belong to a row that has since gone or that holds no favourites; then the loop
        // runs out and no page opens.
        if (entry.key != key || !entry.opensFavorites)
            continue;
        // The entry holds the full list, and its limit is a separate field: with 35 favourite
        // movies the page receives all 35, although the row's limit is 20.
        m_container->read(routerProvider)->push(routes::favorites({HomeEntryModel::titleOf(key, m_languageCode), entry.channels}));
        return;
    }
}

qreal HomeTabController::rowViewportInset(qreal viewportHeight, qreal rowExtent)
{
    // A row of 300 in a viewport of 800 gets 250 on either side. A row of 900 would give -50,
    // which becomes 0.
    const qreal inset = (viewportHeight - rowExtent) / 2;
    return inset > 0 ? inset : 0;
}

}  // namespace velto
