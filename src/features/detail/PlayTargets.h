// What the play buttons of a detail page play and say: the resume time of a title, the episode
// a series goes on with (resumed, or the next one not yet watched, wrapping round to the start),
// the player's chain of an Xtream series, the season each kind of series opens on, and the
// earlier episodes a mark may take along.
#pragma once

#include "features/catalogue/ChannelDetail.h"
#include "nav/ArgumentMap.h"
#include "records/EpisodeSeason.h"
#include "records/WatchHistoryItem.h"

#include <QSet>
#include <QString>
#include <optional>

namespace velto::play {

// Played more than this, a title or episode resumes.
constexpr qint64 kResumeAfterSeconds = 10;
// At this share of its length an episode counts as finished.
constexpr double kFinishedRatio = 0.9;

// "1h 02min", "2min 05s", "45s".
QString formatResumeTime(qint64 seconds);
// A title resumes from its progress (more than 10 s played).
bool resumes(const std::optional<ChannelProgress>& progress);

// The episode a button plays.
struct EpisodeTarget {
    QString streamUrl;
    QString title;
    QString id;
    qint64 season = 0;
    qint64 number = 0;
    bool resumes = false;
    qint64 resumeSeconds = 0;

    // "S01E04", then the resume time when it resumes ("S01E04 12min 05s").
    QString label() const;
};

// An Xtream series: the first episode after the last one watched (from the progress) that is
// not marked watched and is not the nearly finished last episode, wrapping round; none when
// every episode is out.
std::optional<EpisodeDetail> findFirstUnwatched(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys,
                                                const std::optional<ChannelProgress>& progress);
// The last episode in progress when it may resume, else the first unwatched one, else the
// first of the series; none for a series without episodes.
std::optional<EpisodeTarget> seriesTarget(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys,
                                          const std::optional<ChannelProgress>& progress);
// The player's map of one episode, made in store and chained both ways to every other episode
// of the series (across seasons). Every map carries the series' id as the channel's.
ArgumentMap* episodeChain(ArgumentStore& store, const EpisodeSeasonList& seasons, const QString& seriesId, int seasonIndex,
                          int episodeIndex);
// The map of the target: found by id, else by season and number, else a lone map of its own.
ArgumentMap* seriesArguments(ArgumentStore& store, const EpisodeSeasonList& seasons, const QString& seriesId,
                             const EpisodeTarget& target);

// A playlist series: its episodes season by season (ascending), each season in its order.
QList<Channel> orderedEpisodes(const ChannelSeasons& seasons);
// The episode in progress, else the first not finished after the last finished one (wrapping
// round), else the first; -1 without episodes. resumeSeconds > 0 when it resumes.
struct PlaylistTarget {
    int index = -1;
    bool resumes = false;
    qint64 resumeSeconds = 0;
};
PlaylistTarget playlistTarget(const QList<Channel>& episodes, const BatchProgressMap& progress);
// "S01E01" for an episode without numbers, then the resume time when it resumes.
QString playlistLabel(const Channel& episode, const PlaylistTarget& target);

// The season a playlist series opens on: that of the first episode in progress, else of the
// first not yet watched; none when every episode is watched (the page keeps the lowest).
std::optional<qint64> seasonFromProgress(const ChannelSeasons& seasons, const BatchProgressMap& progress);

// The season an Xtream series' episode list opens on, by index: that of the episode in progress
// (more than 10 s played, not completed), else the first holding an episode not marked watched
// (a completed series' last episode does not count); none to keep the first.
std::optional<int> initialSeasonIndex(const EpisodeSeasonList& seasons, const std::optional<ChannelProgress>& progress,
                                      const QSet<QString>& watchedKeys);
// The episodes before season S episode E (an earlier season number, or the same one and an
// earlier episode number) whose keys are not in the set, in series order.
QList<EpisodeDetail> earlierUnwatched(const EpisodeSeasonList& seasons, qint64 season, qint64 episode, const QSet<QString>& watchedKeys);
// "S01E05", "S12E100".
QString episodeCode(qint64 season, qint64 episode);

}  // namespace velto::play
