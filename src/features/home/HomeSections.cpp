/*
 * Turns the order of the home page's rows into comma-joined text and back, and keeps the current
 * order as provider state. The enum's meta-object supplies the names, so stored text depends on
 * how the enumerators are spelled. Reading a text yields every section exactly once, whatever it
 * held. Each change edits a copy of the current order and hands it to persist(), which publishes
 * it before saving.
 */
#include "features/home/HomeSections.h"

#include "storage/TokenStorage.h"

#include <QMetaEnum>

namespace velto {

namespace {

const QMetaEnum& sectionEnum()
{
    static const QMetaEnum e = QMetaEnum::fromType<HomeSection>();
    return e;
}

}  // namespace

// This list has to name every enumerator: homeSectionsFromText() fills the gaps of a stored order
// from it, so a section left out here would be missing wherever the stored text lacks it.
HomeSectionList defaultHomeSections()
{
    using S = HomeSection;
    return {S::continueWatching, S::myLists,         S::popularMovies, S::favoriteMovies,   S::popularSeries,
            S::favoriteSeries,   S::recommendations, S::newContent,    S::comingSoon,       S::favoriteChannels,
            S::recentlyWatched,  S::recentMovies,    S::recentSeries};
}

QString homeSectionName(HomeSection section)
{
    // A value outside the enum has no key and gives an empty name. sectionNamed() relies on this:
    // "99" may be accepted as a number, but its name is empty and so differs from the text.
    return QString::fromLatin1(sectionEnum().valueToKey(int(section)));
}

std::optional<HomeSection> sectionNamed(QStringView name)
{
    if (name.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int value = sectionEnum().keyToValue(name.toLatin1().constData(), &ok);
    // keyToValue also accepts a number or "A|B"; only a value name exactly as written counts.
    if (!ok || homeSectionName(HomeSection(value)) != name)
        return std::nullopt;
    return HomeSection(value);
}

HomeSectionList homeSectionsFromText(const std::optional<QString>& stored)
{
    if (!stored || stored->isEmpty())
        return defaultHomeSections();
    // For example, "myLists,foo,myLists,comingSoon" gives myLists and comingSoon, then the other
    // eleven sections in the default order; the unknown foo is dropped.
    HomeSectionList sections;
    for (QStringView piece : QStringView(*stored).split(QLatin1Char(','))) {
        // A section named twice keeps its first place: the order sheet keys its rows by section.
        if (const auto section = sectionNamed(piece); section && !sections.contains(*section))
            sections.append(*section);
    }
    for (HomeSection section : defaultHomeSections())
        if (!sections.contains(section))
            sections.append(section);
    return sections;
}

QString homeSectionsText(const HomeSectionList& sections)
{
    QStringList names;
    names.reserve(sections.size());
    for (HomeSection section : sections)
        names.append(homeSectionName(section));
    return names.join(QLatin1Char(','));
}

QCoro::Task<HomeSectionList> HomeSectionsNotifier::build()
{
    co_return homeSectionsFromText(co_await ref().read(tokenStorageProvider)->getHomeSections());
}

HomeSectionList HomeSectionsNotifier::current() const
{
    return state().hasValue() ? state().value() : defaultHomeSections();
}

QCoro::Task<> HomeSectionsNotifier::reorder(int oldIndex, int newIndex)
{
    HomeSectionList sections = current();
    // A drop after the last row reports the length.
    if (oldIndex < 0 || oldIndex >= sections.size() || newIndex < 0 || newIndex > sections.size())
        co_return;
    // Taking the row out shifts the later ones up by one place, so a move down the list subtracts
    // one. With A, B, C, D, reorder(0, 2) leaves B, C, D and inserts A at 1: B, A, C, D. A move up
    // needs no correction: reorder(3, 1) gives A, D, B, C.
    const HomeSection moved = sections.takeAt(oldIndex);
    sections.insert(oldIndex < newIndex ? newIndex - 1 : newIndex, moved);
    co_await persist(std::move(sections));
}

QCoro::Task<> HomeSectionsNotifier::moveUp(int index)
{
    HomeSectionList sections = current();
    // The first row has nothing above it, so index 0 ends here with nothing published or saved.
    if (index <= 0 || index >= sections.size())
        co_return;
    sections.swapItemsAt(index, index - 1);
    co_await persist(std::move(sections));
}

QCoro::Task<> HomeSectionsNotifier::moveDown(int index)
{
    HomeSectionList sections = current();
    if (index < 0 || index >= sections.size() - 1)
        co_return;
    sections.swapItemsAt(index, index + 1);
    co_await persist(std::move(sections));
}

QCoro::Task<> HomeSectionsNotifier::reset()
{
    co_await persist(defaultHomeSections());
}

QCoro::Task<> HomeSectionsNotifier::persist(HomeSectionList sections)
{
    // The text has to be built first, because the next statement moves the list away.
    const QString text = homeSectionsText(sections);
    setState(AsyncValue<HomeSectionList>::data(std::move(sections)));
    co_await ref().read(tokenStorageProvider)->saveHomeSections(text);
}

const AsyncNotifierProvider<HomeSectionsNotifier> homeSectionsProvider(QStringLiteral("homeSectionsProvider"), Tag::Account);

QString localizedLabel(HomeSection section, const AppLocalizations& t)
{
    // There is no default case, so a compiler that checks enum switches can warn about a section
    // without a label. The empty string below is only for values outside the enum.
    switch (section) {
    case HomeSection::continueWatching:
        return t.continueWatching();
    case HomeSection::myLists:
        return t.myLists();
    case HomeSection::newContent:
        return t.homeNewContent();
    case HomeSection::popularMovies:
        return t.homePopularMovies();
    case HomeSection::popularSeries:
        return t.homePopularSeries();
    case HomeSection::recommendations:
        return t.homeRecommendations();
    case HomeSection::comingSoon:
        return t.homeComingSoon();
    case HomeSection::recentMovies:
        return t.homeRecentMovies();
    case HomeSection::recentSeries:
        return t.homeRecentSeries();
    case HomeSection::favoriteMovies:
        return t.homeFavoriteMovies();
    case HomeSection::favoriteSeries:
        return t.homeFavoriteSeries();
    case HomeSection::favoriteChannels:
        return t.homeFavoriteChannels();
    case HomeSection::recentlyWatched:
        return t.homeRecentlyWatched();
    }
    return {};
}

}  // namespace velto
