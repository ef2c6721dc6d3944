/*
 * Parses the statistics reply into plain records and formats its durations and dates for display.
 * Parsing is all or nothing: ProfileStats::fromJson() reads its nested lists through listOf(), and
 * an exception from any element abandons the whole result. The formatters are pure functions; the
 * day label takes the current time as an argument, so its result depends on that and the local
 * time zone.
 */
#include "features/stats/ProfileStats.h"

#include "base/JsonReader.h"

#include <QDate>
#include <QJsonArray>

namespace velto {

namespace {

template <class T>
QList<T> listOf(const JsonReader& r, const char* key, const char* record)
{
    QList<T> out;
    // One element that is not an object, or that its record rejects, throws out of the loop, so no
    // shortened list is returned.
    for (const QJsonValue& item : r.requiredList(key))
        out.append(T::fromJson(JsonReader::of(item, record).object()));
    return out;
}

}  // namespace

GenreCount GenreCount::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "GenreCount");
    return GenreCount{r.requiredText("name"), r.requiredInt("count")};
}

DayWatchTime DayWatchTime::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "DayWatchTime");
    return DayWatchTime{r.requiredText("date"), r.requiredInt("seconds")};
}

WatchedChannel WatchedChannel::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "WatchedChannel");
    WatchedChannel c;
    c.channelId = r.requiredText("channel_id");
    c.name = r.requiredText("name");
    r.requiredText("type");  // required, not kept
    c.posterUrl = r.text("poster_url");
    c.totalTimeSeconds = r.requiredInt("total_time_seconds");
    return c;
}

ProfileStats ProfileStats::fromJson(const QJsonObject& json)
{
    const JsonReader r(json, "ProfileStats");
    ProfileStats s;
    s.m_totalWatchTimeSeconds = r.requiredInt("total_watch_time_seconds");
    s.m_totalItemsWatched = r.requiredInt("total_items_watched");
    s.m_moviesWatched = r.requiredInt("movies_watched");
    s.m_seriesWatched = r.requiredInt("series_watched");
    s.m_liveWatched = r.requiredInt("live_watched");
    // The one count that may be absent; it then reads as 0.
    s.m_episodesWatched = r.integer("episodes_watched", 0);
    s.m_favoriteGenres = listOf<GenreCount>(r, "favorite_genres", "GenreCount");
    s.m_watchTimeByDay = listOf<DayWatchTime>(r, "watch_time_by_day", "DayWatchTime");
    s.m_mostWatchedChannels = listOf<WatchedChannel>(r, "most_watched_channels", "WatchedChannel");
    return s;
}

QString ProfileStats::formattedWatchTime() const
{
    return stats::formatWatchTime(m_totalWatchTimeSeconds);
}

namespace stats {

QString formatWatchTime(qint64 seconds)
{
    // Leftover seconds are dropped, not rounded: 3,599 gives 0 h and 59 min, "59m"; 3,725 gives
    // "1h 2m".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours < 1)
        return QString::number(minutes) + QLatin1Char('m');
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + QLatin1Char('m');
}

QString formatDayTime(qint64 seconds)
{
    // True only below one whole minute: 45 gives "45s", while 60 goes on to formatWatchTime() as
    // "1m".
    if (seconds / 3600 == 0 && (seconds % 3600) / 60 == 0)
        return QString::number(seconds) + QLatin1Char('s');
    return formatWatchTime(seconds);
}

QString formatDayLabel(const QString& date, const QDateTime& now)
{
    QDateTime when;
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // QDate can accept the date part of a longer text, so the length check leaves date-times to
    // the next branch, where their time and zone count before conversion to local time.
    if (day.isValid() && date.size() == 10)
        when = QDateTime(day, QTime(0, 0));
    else if (const auto parsed = parseIsoDateTime(date))
        when = parsed->toLocalTime();
    if (!when.isValid())
        return date;
    // Whole days, cut towards zero.
    const qint64 days = when.secsTo(now) / 86400;
    // With now at 15:00 on 12 July, a bare "12 July" date lies 54,000 s back, 0 days; 11 July lies
    // 140,400 s back, 1 day; 10 July gives 2 and gets a weekday label.
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("yesterday");
    static const char* const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const QDate shown = when.date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, hence the minus 1. The validity check
    // above rules out the 0 of an invalid date. Friday 12 July gives index 4 and "Fri, 12/7".
    return QLatin1String(weekdays[shown.dayOfWeek() - 1]) + QStringLiteral(", ") + QString::number(shown.day()) + QLatin1Char('/') +
           QString::number(shown.month());
}

}  // namespace stats

}  // namespace velto
