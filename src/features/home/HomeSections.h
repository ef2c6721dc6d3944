// The rows of the home page and the order the user keeps them in. The order is stored on the
// device (the preference "home_section_order": the value names joined by ","), shared by every
// profile; HomeSectionsNotifier loads it once, publishes every change at once and saves it.
#pragma once

#include "l10n/Localization.h"
#include "state/Container.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace velto {

class HomeSectionNames {
    Q_GADGET
public:
    // Declaration order: only for looking names up; the display default is defaultHomeSections().
    enum class HomeSection {
        continueWatching,
        myLists,
        newContent,
        popularMovies,
        popularSeries,
        recommendations,
        comingSoon,
        recentMovies,
        recentSeries,
        favoriteMovies,
        favoriteSeries,
        favoriteChannels,
        recentlyWatched,
    };
    Q_ENUM(HomeSection)
};

using HomeSection = HomeSectionNames::HomeSection;
using HomeSectionList = QList<HomeSection>;

HomeSectionList defaultHomeSections();
// The value name ("continueWatching"); sectionNamed() reads one back, exactly (case included).
QString homeSectionName(HomeSection section);
std::optional<HomeSection> sectionNamed(QStringView name);

// The order a stored text holds: the known names in their order (each section once, at its first
// place), then every other section in the default order. Nothing or "" is the default order.
HomeSectionList homeSectionsFromText(const std::optional<QString>& stored);
QString homeSectionsText(const HomeSectionList& sections);
// The section's label in that language ("Continue Watching"), as its row and the order sheet show it.
QString localizedLabel(HomeSection section, const AppLocalizations& texts);

class HomeSectionsNotifier : public AsyncNotifier<HomeSectionList> {
    Q_OBJECT
public:
    QCoro::Task<HomeSectionList> build() override;

    // Each operation publishes its new order before the save starts, so quick ones build on each
    // other; each completes once its save has (and fails when it failed, the order staying).
    // A drag list's move: newIndex counts places before the removal (the length drops at the end).
    QCoro::Task<> reorder(int oldIndex, int newIndex);
    QCoro::Task<> moveUp(int index);
    QCoro::Task<> moveDown(int index);
    QCoro::Task<> reset();

private:
    HomeSectionList current() const;
    QCoro::Task<> persist(HomeSectionList sections);
};

// The section order: loading until the preference is read.
extern const AsyncNotifierProvider<HomeSectionsNotifier> homeSectionsProvider;

}  // namespace velto
