/*
 * Picks the episode or season a detail page goes on with, from the episode lists, the watched
 * marks and the stored progress, and builds the player's arguments for it. The functions keep no
 * state of their own; the maps they make live in the store the caller passes. Most choices run in
 * the same steps: something in progress first, then something not yet finished, then a fallback.
 * Xtream series go by watched keys plus one progress record for the whole series, playlist series
 * by one progress entry per episode.
 */
#include "features/detail/PlayTargets.h"

#include "nav/PlayerArguments.h"

#include <algorithm>
#include <functional>

namespace velto::play {

namespace {

// Pads to at least two digits and never cuts: 5 gives "05", 100 stays "100".
QString twoDigits(qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString episodeTag(qint64 season, qint64 number) { return QLatin1Char('S') + twoDigits(season) + QLatin1Char('E') + twoDigits(number); }

// Keeps the seasons in the order of the list, without sorting; "next episode" below means next in
// this order.
QList<EpisodeDetail> flatten(const EpisodeSeasonList& seasons)
{
    QList<EpisodeDetail> out;
    for (const auto& s : seasons)
        out.append(s.episodes());
    return out;
}

// Without a known length of at least one second the share played says nothing, so such an episode
// is not taken as nearly done.
bool nearlyDone(const ChannelProgress& p) { return p.durationSeconds() >= 1 && p.ratio() >= kFinishedRatio; }

ArgumentMap* episodeMap(ArgumentStore& store, const QString& seriesId, const QString& streamUrl, const QString& title, const QString& id,
                        qint64 season, qint64 number)
{
    PlayerArguments arguments;
    arguments.streamUrl = streamUrl;
    arguments.title = title;
    arguments.channelId = seriesId;
    arguments.episodeId = id;
    arguments.episodeSeason = season;
    arguments.episodeNumber = number;
    return store.createMap(arguments.toMap());
}

bool finished(const BatchProgressEntry& e) { return progressRatio(e.progressSeconds, e.durationSeconds) >= kFinishedRatio; }

}  // namespace

// Shows the two largest units and drops the rest: 3725 seconds is 1 h, 2 min and 5 s, and gives
// "1h 02min". Only the second unit is padded.
QString formatResumeTime(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    if (h > 0)
        return QStringLiteral("%1h %2min").arg(h).arg(twoDigits(m));
    if (m > 0)
        return QStringLiteral("%1min %2s").arg(m).arg(twoDigits(s));
    return QStringLiteral("%1s").arg(s);
}

// The bound is exclusive: 10 seconds played does not resume, 11 does. The share played is not
// looked at here.
bool resumes(const std::optional<ChannelProgress>& progress) { return progress && progress->progressSeconds() > kResumeAfterSeconds; }

QString EpisodeTarget::label() const
{
    const QString tag = episodeTag(season, number);
    return resumes ? tag + QLatin1Char(' ') + formatResumeTime(resumeSeconds) : tag;
}

std::optional<EpisodeDetail> findFirstUnwatched(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys,
                                                const std::optional<ChannelProgress>& progress)
{
    // An episode played nearly to its end may carry no watched mark yet; its id is kept so that
    // the search does not offer it again.
    std::optional<QString> skipId;
    if (progress && progress->durationSeconds() > 0 && progress->ratio() >= kFinishedRatio)
        skipId = progress->lastEpisodeId();
    const QList<EpisodeDetail> all = flatten(seasons);
    // Stays 0 when the progress names no episode or one not in the list; the first loop then
    // covers everything and the second nothing.
    qsizetype start = 0;
    if (progress && progress->lastSeason() && progress->lastEpisode()) {
        const auto it = std::find_if(all.begin(), all.end(), [&](const EpisodeDetail& e) {
            return e.season() == *progress->lastSeason() && e.episodeNum() == *progress->lastEpisode();
        });
        // With the last episode at index 1 of five, start is 2: the search goes 2, 3, 4, then 0,
        // 1. The last episode itself thus comes at the very end.
        if (it != all.end())
            start = (it - all.begin()) + 1;
    }
    const auto passes = [&](const EpisodeDetail& e) {
        return !watchedKeys.contains(watchedEpisodeKey(e.season(), e.episodeNum())) && (!skipId || e.id() != *skipId);
    };
    for (qsizetype i = start; i < all.size(); ++i)
        if (passes(all[i]))
            return all[i];
    for (qsizetype i = 0; i < start && i < all.size(); ++i)
        if (passes(all[i]))
            return all[i];
    return std::nullopt;
}

// The flattened list is needed for the empty check and for the first episode, which serves both as
// the last resort and as the source of details the progress lacks.
std::optional<EpisodeTarget> seriesTarget(const EpisodeSeasonList& seasons, const QSet<QString>& watchedKeys,
                                          const std::optional<ChannelProgress>& progress)
{
    const QList<EpisodeDetail> all = flatten(seasons);
    if (all.isEmpty())
        return std::nullopt;
    const auto targetOf = [](const EpisodeDetail& e) {
        return EpisodeTarget{e.streamUrl(), e.title(), e.id(), e.season(), e.episodeNum(), false, 0};
    };
    const EpisodeTarget first = targetOf(all.first());
    if (progress) {
        const auto& p = *progress;
        const bool markedWatched = p.lastSeason() && p.lastEpisode() && watchedKeys.contains(watchedEpisodeKey(*p.lastSeason(), *p.lastEpisode()));
        // A watched mark outweighs the stored seconds, so an episode marked by hand does not
        // resume. Without a stream URL in the progress there is nothing to open, and the choice
        // falls to the first unwatched episode.
        if (p.lastEpisodeId() && p.progressSeconds() > kResumeAfterSeconds && !markedWatched && !nearlyDone(p) && p.lastEpisodeStreamUrl()) {
            // Built from the progress alone, without looking the episode up in the seasons;
            // seriesArguments() therefore has to cope with a target that is not in the list.
            return EpisodeTarget{*p.lastEpisodeStreamUrl(),
                                 p.lastEpisodeTitle().value_or(first.title),
                                 *p.lastEpisodeId(),
                                 p.lastSeason().value_or(first.season),
                                 p.lastEpisode().value_or(first.number),
                                 true,
                                 p.progressSeconds()};
        }
    }
    if (const auto next = findFirstUnwatched(seasons, watchedKeys, progress))
        return targetOf(*next);
    // Every episode is watched or skipped, so the series starts over from its first one, without
    // resuming.
    return first;
}

// Both indices must be valid, as at() does not allow others. One map is made for each episode of
// the series, not just for the one returned.
ArgumentMap* episodeChain(ArgumentStore& store, const EpisodeSeasonList& seasons, const QString& seriesId, int seasonIndex,
                          int episodeIndex)
{
    const EpisodeDetail& current = seasons.at(seasonIndex).episodes().at(episodeIndex);
    const QList<EpisodeDetail> all = flatten(seasons);
    const auto at = std::find_if(all.begin(), all.end(), [&](const EpisodeDetail& e) { return e.id() == current.id(); });
    if (at == all.end())
        return episodeMap(store, seriesId, current.streamUrl(), current.title(), current.id(), current.season(), current.episodeNum());
    QList<ArgumentMap*> maps;
    maps.reserve(all.size());
    for (const auto& e : all)
        maps << episodeMap(store, seriesId, e.streamUrl(), e.title(), e.id(), e.season(), e.episodeNum());
    PlayerArguments::chain(maps);
    // maps was filled in the order of all, so the offset found there points at the map of the same
    // episode.
    return maps.at(at - all.begin());
}

ArgumentMap* seriesArguments(ArgumentStore& store, const EpisodeSeasonList& seasons, const QString& seriesId,
                             const EpisodeTarget& target)
{
    // The id is tried over the whole series before the numbers are tried at all, so a match by id
    // in season 3 beats a match by season and number in season 1.
    for (const auto& match : {
             std::function<bool(const EpisodeDetail&)>([&](const EpisodeDetail& e) { return e.id() == target.id; }),
             std::function<bool(const EpisodeDetail&)>(
                 [&](const EpisodeDetail& e) { return e.season() == target.season && e.episodeNum() == target.number; }),
         }) {
        for (int s = 0; s < seasons.size(); ++s) {
            const auto& episodes = seasons[s].episodes();
            const auto it = std::find_if(episodes.begin(), episodes.end(), match);
            if (it != episodes.end())
                return episodeChain(store, seasons, seriesId, s, int(it - episodes.begin()));
        }
    }
    // Reached when the progress names an episode the seasons no longer hold: it still plays, but
    // without neighbours to go on to.
    return episodeMap(store, seriesId, target.streamUrl, target.title, target.id, target.season, target.number);
}

QList<Channel> orderedEpisodes(const ChannelSeasons& seasons)
{
    // Sorting pointers avoids copying whole seasons; they stay valid because the caller's list is
    // not changed meanwhile. The stable sort keeps seasons with the same number in their given
    // order.
    QList<const ChannelSeason*> sorted;
    for (const auto& s : seasons)
        sorted << &s;
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChannelSeason* a, const ChannelSeason* b) { return a->number < b->number; });
    QList<Channel> out;
    for (const auto* s : sorted)
        out.append(s->episodes);
    return out;
}

PlaylistTarget playlistTarget(const QList<Channel>& episodes, const BatchProgressMap& progress)
{
    if (episodes.isEmpty())
        return {};
    // With several episodes in progress the earliest in the list wins, not the one played last.
    for (int i = 0; i < episodes.size(); ++i) {
        const auto it = progress.constFind(episodes[i].id());
        if (it != progress.constEnd() && it->progressSeconds > kResumeAfterSeconds && !finished(*it))
            return {i, true, it->progressSeconds};
    }
    const auto isFinished = [&](int i) {
        const auto it = progress.constFind(episodes[i].id());
        return it != progress.constEnd() && finished(*it);
    };
    // Searching from the back finds the last finished episode, whatever gaps lie before it. With 0
    // and 2 finished out of five, start is 3 and episode 3 is next, though 1 was not played.
    int start = 0;
    for (int i = int(episodes.size()) - 1; i >= 0; --i) {
        if (isFinished(i)) {
            start = i + 1;
            break;
        }
    }
    for (int i = start; i < episodes.size(); ++i)
        if (!isFinished(i))
            return {i, false, 0};
    // Nothing is left after the last finished episode, so the gaps before it get their turn: with
    // 2, 3 and 4 of five finished, start is 5 and this loop returns 0.
    for (int i = 0; i < start; ++i)
        if (!isFinished(i))
            return {i, false, 0};
    return {0, false, 0};
}

QString playlistLabel(const Channel& episode, const PlaylistTarget& target)
{
    const QString tag = episodeTag(episode.seasonNumber().value_or(1), episode.episodeNumber().value_or(1));
    return target.resumes ? tag + QLatin1Char(' ') + formatResumeTime(target.resumeSeconds) : tag;
}

std::optional<qint64> seasonFromProgress(const ChannelSeasons& seasons, const BatchProgressMap& progress)
{
    if (seasons.isEmpty())
        return std::nullopt;
    const QList<Channel> episodes = orderedEpisodes(seasons);
    // min_element() may be dereferenced only because the empty case has returned above.
    const qint64 lowest = std::min_element(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return a.number < b.number; })->number;
    const auto ratioOf = [&](const BatchProgressEntry& e) { return progressRatio(e.progressSeconds, e.durationSeconds); };
    // Points into episodes, a local list that must stay unchanged until the season number has been
    // read from it.
    const Channel* found = nullptr;
    for (const auto& e : episodes) {
        const auto it = progress.constFind(e.id());
        if (it != progress.constEnd() && it->progressSeconds > kResumeAfterSeconds && ratioOf(*it) < kFinishedRatio) {
            found = &e;
            break;
        }
    }
    if (!found) {
        // Starts at the front, unlike playlistTarget(), which looks after the last finished
        // episode first. With 0 and 2 of four finished, this finds 1 while the play button offers
        // 3.
        for (const auto& e : episodes) {
            const auto it = progress.constFind(e.id());
            if (it == progress.constEnd() || ratioOf(*it) < kFinishedRatio) {
                found = &e;
                break;
            }
        }
    }
    if (!found)
        return std::nullopt;
    // An episode without a season number is counted to the lowest season.
    return found->seasonNumber().value_or(lowest);
}

std::optional<int> initialSeasonIndex(const EpisodeSeasonList& seasons, const std::optional<ChannelProgress>& progress,
                                      const QSet<QString>& watchedKeys)
{
    // An index into seasons, not a season number; -1 means not found, also when the season of the
    // progress is not in the list, and lets the second search run.
    int target = -1;
    if (progress && progress->lastEpisodeId() && progress->progressSeconds() > kResumeAfterSeconds && !progress->isCompleted() &&
        progress->lastSeason()) {
        for (int i = 0; i < seasons.size(); ++i)
            if (seasons.at(i).seasonNumber() == *progress->lastSeason()) {
                target = i;
                break;
            }
    }
    if (target < 0) {
        const std::optional<QString> excluded = progress && progress->isCompleted() ? progress->lastEpisodeId() : std::nullopt;
        // The break below leaves only the inner loop; the test of target in this condition ends
        // the outer one.
        for (int i = 0; i < seasons.size() && target < 0; ++i)
            for (const EpisodeDetail& e : seasons.at(i).episodes())
                if (e.id() != excluded && !watchedKeys.contains(watchedEpisodeKey(e.season(), e.episodeNum()))) {
                    target = i;
                    break;
                }
    }
    return target >= 0 ? std::optional<int>(target) : std::nullopt;
}

QList<EpisodeDetail> earlierUnwatched(const EpisodeSeasonList& seasons, qint64 season, qint64 episode,
                                          const QSet<QString>& watchedKeys)
{
    QList<EpisodeDetail> out;
    for (const EpisodeSeason& s : seasons)
        for (const EpisodeDetail& e : s.episodes()) {
            // For season 2 episode 3 this takes all of season 1 and episodes 1 and 2 of season 2;
            // the given episode itself is left out. The comparison is by number, so the order of
            // the lists does not matter.
            const bool earlier = s.seasonNumber() < season || (s.seasonNumber() == season && e.episodeNum() < episode);
            if (earlier && !watchedKeys.contains(watchedEpisodeKey(e.season(), e.episodeNum())))
                out << e;
        }
    return out;
}

QString episodeCode(qint64 season, qint64 episode)
{
    const auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    return QStringLiteral("S") + twoDigits(season) + QStringLiteral("E") + twoDigits(episode);
}

}  // namespace velto::play
