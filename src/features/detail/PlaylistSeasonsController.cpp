/*
 * Keeps the season selection of a playlist series and derives the season numbers and the episodes
 * shown from it on each update. A flag records whether the selection is settled, by the progress
 * or by the user; until then an update may still move it. Selecting a season changes only the
 * selection and the flag, and the episodes follow with the next update(), which seasonChosen asks
 * for.
 */
#include "features/detail/PlaylistSeasonsController.h"

#include "base/Variant.h"
#include "features/detail/PlayTargets.h"
#include "features/library/WatchHistoryProvider.h"
#include "state/Container.h"

#include <algorithm>

namespace velto {

namespace {

// The list must not be empty, since the result of min_element() is dereferenced; both callers
// check this first.
qint64 lowestSeason(const ChannelSeasons& seasons)
{
    return std::min_element(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return a.number < b.number; })->number;
}

}  // namespace

PlaylistSeasonsController::PlaylistSeasonsController(QObject* parent) : QObject(parent) {}

QVariantList PlaylistSeasonsController::seasonNumbers() const { return toVariant(m_seasonNumbers).toList(); }

void PlaylistSeasonsController::reset()
{
    m_selectedSeason.reset();
    m_seasonFromProgressApplied = false;
}

void PlaylistSeasonsController::open(const std::optional<ChannelSeasons>& own)
{
    if (own && !own->isEmpty())
        m_selectedSeason = lowestSeason(*own);
}

void PlaylistSeasonsController::update(Container& container, const Channel& title, const ShownStream& shown)
{
    // Has to come first: the loop below copies the episodes of whichever season is selected by
    // then.
    chooseSeason(container, title, shown);
    m_seasonNumbers.clear();
    m_episodes.clear();
    if (!shown.xtreamSeries && shown.episodes) {
        for (const auto& s : *shown.episodes) {
            m_seasonNumbers << s.number;
            if (m_selectedSeason && s.number == *m_selectedSeason)
                m_episodes = s.episodes;
        }
        std::sort(m_seasonNumbers.begin(), m_seasonNumbers.end());
    }
    emit changed();
}

void PlaylistSeasonsController::chooseSeason(Container& container, const Channel& title, const ShownStream& shown)
{
    // Returns with the flag untouched, so the progress can still choose once episodes arrive.
    if (shown.xtreamSeries || !shown.episodes || shown.episodes->isEmpty())
        return;
    const ChannelSeasons& seasons = *shown.episodes;
    const auto isShown = [&](qint64 n) { return std::any_of(seasons.begin(), seasons.end(), [n](const auto& s) { return s.number == n; }); };
    // This comes before the flag is tested, so even a season the user chose gives way to the
    // lowest when the shown stream lacks it.
    if (title.type() == QLatin1String("series") && (!m_selectedSeason || !isShown(*m_selectedSeason)))
        m_selectedSeason = lowestSeason(seasons);
    if (m_seasonFromProgressApplied)
        return;
    const auto progress = container.read(batchProgressProvider(shown.batchKey));
    // Still loading: the flag stays unset so that a later update tries again. An error counts as
    // no progress and settles the choice.
    if (progress.isLoading() && !progress.hasValue())
        return;
    m_seasonFromProgressApplied = true;
    const BatchProgressMap map = progress.hasError() || !progress.hasValue() ? BatchProgressMap() : progress.value();
    if (const auto season = play::seasonFromProgress(seasons, map); season && isShown(*season))
        m_selectedSeason = season;
}

void PlaylistSeasonsController::selectSeason(int season)
{
    if (!m_seasonNumbers.contains(qint64(season)))
        return;
    m_selectedSeason = season;
    // Set before the signal, because the update that follows it would otherwise let the progress
    // replace the user's choice.
    m_seasonFromProgressApplied = true;
    emit seasonChosen();
}

void PlaylistSeasonsController::playEpisode(int index)
{
    if (index >= 0 && index < m_episodes.size())
        emit episodeChosen(m_episodes.at(index));
}

}  // namespace velto
