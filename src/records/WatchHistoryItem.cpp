/*
 * Reads watch progress from JSON and derives from it whether a title is completed, whether it is
 * worth continuing and what its card says. readProgress() fills the part that history entries and
 * single-title progress share, and the rules work on those fields alone plus the channel. Series
 * go by episode counts first, other titles by the ratio of progress to duration.
 */
#include "records/WatchHistoryItem.h"

#include "base/JsonReader.h"
#include "base/Variant.h"

#include <algorithm>

namespace velto {

namespace {

constexpr double kCompletedRatio = 0.9;
// Compared strictly: 10 s watched is not enough to continue a title, 11 s is.
constexpr qint64 kContinueAfterSeconds = 10;

}  // namespace

double progressRatio(qint64 progressSeconds, qint64 durationSeconds)
{
    if (durationSeconds < 1)
        return 0;
    // Not capped at 1: 120 s of a 100 s title gives 1.2, which still counts as completed.
    return double(progressSeconds) / double(durationSeconds);
}

void WatchProgress::readProgress(const JsonReader& r)
{
    // The two times are required; the rest may be missing and then stays unset, 0 or false.
    m_progressSeconds = r.requiredInt("progress_seconds");
    m_durationSeconds = r.requiredInt("duration_seconds");
    m_lastEpisodeId = r.text("last_episode_id");
    m_lastSeason = r.integer("last_season");
    m_lastEpisode = r.integer("last_episode");
    m_lastEpisodeTitle = r.text("last_episode_title");
    m_lastEpisodeStreamUrl = r.text("last_episode_stream_url");
    m_watchedEpisodeCount = r.integer("watched_episode_count", 0);
    m_totalEpisodeCount = r.integer("total_episode_count", 0);
    m_manuallyWatched = r.boolean("manually_watched", false);
}

bool WatchProgress::isSeriesCompleted() const
{
    // A known total outranks the manual mark: 5 of 10 episodes is not completed even when marked
    // by hand.
    if (m_totalEpisodeCount > 0)
        return m_watchedEpisodeCount >= m_totalEpisodeCount;
    if (m_manuallyWatched)
        return true;
    // With an unknown total, one counted episode rules out completion by ratio, since the ratio
    // describes a single position and not the series.
    return m_watchedEpisodeCount < 1 && ratio() >= kCompletedRatio;
}

WatchHistoryItem WatchHistoryItem::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "WatchHistoryItem");
    WatchHistoryItem item;
    const auto channel = r.object("channel");
    // An entry without its channel is rejected before the optional is dereferenced below.
    if (!channel)
        r.fail("channel", "an object");
    item.m_channel = Channel::fromJson(*channel);
    item.readProgress(r);
    item.m_watchedAt = r.requiredDateTime("watched_at");
    return item;
}

bool WatchHistoryItem::isCompleted() const
{
    if (m_channel.type() != QLatin1String("series"))
        return ratio() >= kCompletedRatio;
    return isSeriesCompleted();
}

bool WatchHistoryItem::isSeriesInProgress() const
{
    // One watched episode is enough, even with the position at 0.
    return m_channel.type() == QLatin1String("series") && !isCompleted() &&
           (watchedEpisodeCount() > 0 || progressSeconds() > kContinueAfterSeconds);
}

bool WatchHistoryItem::shouldAppearInContinueWatching() const
{
    if (m_channel.type() == QLatin1String("series"))
        return isSeriesInProgress();
    // A title of 6000 s leaves the list at 5400 s, where the ratio reaches 0.9. With a duration of
    // 0 the ratio is 0, so it stays.
    return progressSeconds() > kContinueAfterSeconds && !isCompleted();
}

qint64 WatchHistoryItem::remainingSeconds() const
{
    // The upper bound is raised to 0 for a negative duration, because std::clamp needs its bounds
    // in order. A progress of -20 s in 100 s gives 100, not 120.
    return std::clamp(durationSeconds() - progressSeconds(), qint64(0), std::max(durationSeconds(), qint64(0)));
}

QString WatchHistoryItem::remainingTimeLabel() const
{
    const qint64 remaining = remainingSeconds();
    if (remaining < 1) {
        if (watchedEpisodeCount() >= 1 && progressSeconds() <= kContinueAfterSeconds)
            return QStringLiteral("%1 ep. watched").arg(watchedEpisodeCount());
        return {};
    }
    // Seconds are cut off, not rounded: 3900 gives 1 h 5 min, 3659 gives "1h left" and 59 gives
    // "<1min left".
    const qint64 hours = remaining / 3600;
    const qint64 minutes = remaining % 3600 / 60;
    if (hours > 0 && minutes > 0)
        return QStringLiteral("%1h %2min left").arg(hours).arg(minutes);
    if (hours > 0)
        return QStringLiteral("%1h left").arg(hours);
    if (minutes == 0)
        return QStringLiteral("<1min left");
    return QStringLiteral("%1min left").arg(minutes);
}

std::optional<QString> WatchHistoryItem::episodeTag() const
{
    // Season and episode fall back to the channel's numbers separately, each when its own last
    // value is unset.
    const std::optional<qint64> season = lastSeason() ? lastSeason() : m_channel.seasonNumber();
    const std::optional<qint64> episode = lastEpisode() ? lastEpisode() : m_channel.episodeNumber();
    if (!episode)
        return std::nullopt;
    const auto twoDigits = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (!season)
        return QLatin1Char('E') + twoDigits(*episode);
    return QLatin1Char('S') + twoDigits(*season) + QLatin1Char('E') + twoDigits(*episode);
}

QVariant WatchHistoryItem::episodeTagValue() const
{
    return toVariant(episodeTag());
}

ChannelProgress ChannelProgress::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "ChannelProgress");
    ChannelProgress p;
    p.readProgress(r);
    return p;
}

BatchProgressEntry BatchProgressEntry::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "BatchProgressEntry");
    // The values follow the order in which the struct declares its fields.
    return {r.requiredInt("progress_seconds"), r.requiredInt("duration_seconds")};
}

QString watchedEpisodeKey(qint64 season, qint64 episode)
{
    // The separator keeps season 1, episode 11 ("1:11") apart from season 11, episode 1 ("11:1").
    return QStringLiteral("%1:%2").arg(season).arg(episode);
}

QString batchProgressKey(const QStringList& ids)
{
    // The order counts: the same ids in another order give another key.
    return ids.join(QLatin1Char(','));
}

}  // namespace velto
