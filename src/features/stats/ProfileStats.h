// What the backend counted of a profile's viewing (GET "/profiles/{p}/stats"), and the texts the
// statistics page makes of its durations and dates. The backend computes every number; the lists
// keep the reply's order.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

namespace velto {

struct GenreCount {
    QString name;
    qint64 count = 0;
    static GenreCount fromJson(const QJsonObject& json);
};

struct DayWatchTime {
    // An ISO-8601 date or date-time, as the reply gives it.
    QString date;
    qint64 seconds = 0;
    static DayWatchTime fromJson(const QJsonObject& json);
};

struct WatchedChannel {
    // The title's id, which opens its detail page.
    QString channelId;
    QString name;
    std::optional<QString> posterUrl;
    qint64 totalTimeSeconds = 0;
    static WatchedChannel fromJson(const QJsonObject& json);
};

class ProfileStats {
public:
    ProfileStats() = default;
    // Throws FormatError when a required key is missing, a key has another type, or a list
    // element is not an object of its kind.
    static ProfileStats fromJson(const QJsonObject& json);

    qint64 totalWatchTimeSeconds() const { return m_totalWatchTimeSeconds; }
    qint64 totalItemsWatched() const { return m_totalItemsWatched; }
    qint64 moviesWatched() const { return m_moviesWatched; }
    qint64 seriesWatched() const { return m_seriesWatched; }
    qint64 liveWatched() const { return m_liveWatched; }
    qint64 episodesWatched() const { return m_episodesWatched; }
    const QList<GenreCount>& favoriteGenres() const { return m_favoriteGenres; }
    const QList<DayWatchTime>& watchTimeByDay() const { return m_watchTimeByDay; }
    const QList<WatchedChannel>& mostWatchedChannels() const { return m_mostWatchedChannels; }

    // The total as "59m" or "1h 0m".
    QString formattedWatchTime() const;

private:
    qint64 m_totalWatchTimeSeconds = 0;
    qint64 m_totalItemsWatched = 0;
    qint64 m_moviesWatched = 0;
    qint64 m_seriesWatched = 0;
    qint64 m_liveWatched = 0;
    qint64 m_episodesWatched = 0;
    QList<GenreCount> m_favoriteGenres;
    QList<DayWatchTime> m_watchTimeByDay;
    QList<WatchedChannel> m_mostWatchedChannels;
};

namespace stats {

// Whole hours and minutes: "59m" under an hour, else "1h 0m" (no padding, no separators).
QString formatWatchTime(qint64 seconds);
// A day's time: as formatWatchTime, but "45s" when there is no whole minute.
QString formatDayTime(qint64 seconds);
// A day's label against `now`: "today", "yesterday", else "Mon, 7/12" (weekday, day/month). A
// date alone is local midnight; a text that is no ISO-8601 date or date-time is shown unchanged.
// English only, in every language.
QString formatDayLabel(const QString& date, const QDateTime& now);

}  // namespace stats

}  // namespace velto

Q_DECLARE_METATYPE(velto::ProfileStats)
