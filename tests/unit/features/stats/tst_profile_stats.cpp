// The statistics reply as a record: every required key, the optional episode count, the lists in
// the reply's order and their elements' keys; and the texts made of durations and dates (the
// total's hours and minutes, a day's seconds, today, yesterday, a weekday with day and month).
#include "base/JsonReader.h"
#include "features/stats/ProfileStats.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;

namespace {

// A complete, valid reply from which the other tests take a copy and spoil one part, so a failure
// points at that part. The plain counts (12, 5, 4, 3, 21) all differ, so a count read from a
// neighbouring key shows up.
QJsonObject fullReply()
{
    // Drama with 7 comes before Comedy with 9: sorting by name or by falling count would both put
    // Comedy first, so the order check cannot pass by chance.
    const QJsonArray genres{QJsonObject{{"name", "Drama"}, {"count", 7}}, QJsonObject{{"name", "Comedy"}, {"count", 9}}};
    // One date alone and one full date-time. Both are kept as the text that arrived; turning them
    // into labels is left to `formatDayLabel`.
    const QJsonArray days{QJsonObject{{"date", "2026-12-17"}, {"seconds", 45}}, QJsonObject{{"date", "2026-12-16T20:00:00Z"}, {"seconds", 3660}}};
    // The second poster is an explicit null, the case that has to read as no value while the rest
    // of the title still loads.
    const QJsonArray titles{
        QJsonObject{{"channel_id", "m1"}, {"name", "One"}, {"type", "movie"}, {"poster_url", "http://img/one.jpg"}, {"total_time_seconds", 7200}},
        QJsonObject{{"channel_id", "s1"}, {"name", "Show"}, {"type", "series"}, {"poster_url", QJsonValue::Null}, {"total_time_seconds", 59}}};
    return QJsonObject{{"total_watch_time_seconds", 90061}, {"total_items_watched", 12}, {"movies_watched", 5},
                       {"series_watched", 4},               {"live_watched", 3},          {"episodes_watched", 21},
                       {"favorite_genres", genres},         {"watch_time_by_day", days},  {"most_watched_channels", titles}};
}

// The object is taken by value, so the removal touches only this copy. A key that is not there
// leaves the reply unchanged, so a misspelt key would make a failure row test a valid reply.
QJsonObject without(QJsonObject o, const QString& key)
{
    o.remove(key);
    return o;
}

// Inserting under an existing key replaces its value; under a new key it adds one.
QJsonObject with(QJsonObject o, const QString& key, const QJsonValue& value)
{
    o.insert(key, value);
    return o;
}

// Swaps element 0 only. The list must hold at least one element, as `replace` needs a valid index.
// The other elements stay valid, so a rejected reply is due to the first one.
QJsonObject withFirstOf(QJsonObject o, const QString& list, const QJsonValue& element)
{
    QJsonArray items = o.value(list).toArray();
    items.replace(0, element);
    // `toArray()` gave a copy, so the changed array has to be put back or the reply would stay as
    // it was.
    o.insert(list, items);
    return o;
}

}  // namespace

class TestProfileStats : public QObject {
    Q_OBJECT

private slots:
    void readsAWholeReply()
    {
        const ProfileStats s = ProfileStats::fromJson(fullReply());
        QCOMPARE(s.totalWatchTimeSeconds(), 90061);
        QCOMPARE(s.totalItemsWatched(), 12);
        QCOMPARE(s.moviesWatched(), 5);
        QCOMPARE(s.seriesWatched(), 4);
        QCOMPARE(s.liveWatched(), 3);
        QCOMPARE(s.episodesWatched(), 21);
        // 25 hours are 90000 s; the remaining 61 s make one minute and the last second is dropped.
        // Hours run past 24 without turning into days.
        QCOMPARE(s.formattedWatchTime(), QStringLiteral("25h 1m"));
        // The reply's order, neither sorted nor summed.
        QCOMPARE(s.favoriteGenres().size(), 2);
        QCOMPARE(s.favoriteGenres()[0].name, QStringLiteral("Drama"));
        QCOMPARE(s.favoriteGenres()[1].count, 9);
        QCOMPARE(s.watchTimeByDay()[1].date, QStringLiteral("2026-12-16T20:00:00Z"));
        QCOMPARE(s.watchTimeByDay()[1].seconds, 3660);
        QCOMPARE(s.mostWatchedChannels()[0].channelId, QStringLiteral("m1"));
        QCOMPARE(s.mostWatchedChannels()[0].posterUrl, std::optional<QString>(QStringLiteral("http://img/one.jpg")));
        // A null poster has to be told apart from an empty text, hence the comparison with
        // `nullopt`.
        QCOMPARE(s.mostWatchedChannels()[1].posterUrl, std::nullopt);
        QCOMPARE(s.mostWatchedChannels()[1].totalTimeSeconds, 59);
    }

    void episodesDefaultToNone_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        // The one key that may be absent. An absent key, a null and a real 0 all have to give the
        // same 0.
        QTest::newRow("absent") << without(fullReply(), "episodes_watched");
        QTest::newRow("null") << with(fullReply(), "episodes_watched", QJsonValue::Null);
        QTest::newRow("zero") << with(fullReply(), "episodes_watched", 0);
    }
    void episodesDefaultToNone()
    {
        QFETCH(QJsonObject, reply);
        QCOMPARE(ProfileStats::fromJson(reply).episodesWatched(), 0);
    }

    void failsOnWhatItNeeds_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        for (const char* key : {"total_watch_time_seconds", "total_items_watched", "movies_watched", "series_watched", "live_watched",
                                "favorite_genres", "watch_time_by_day", "most_watched_channels"}) {
            // `addRow` builds the row name from a format, so each of the eight keys gets two
            // distinctly named rows, one for a missing key and one for a null.
            QTest::addRow("%s missing", key) << without(fullReply(), QLatin1String(key));
            QTest::addRow("%s null", key) << with(fullReply(), QLatin1String(key), QJsonValue::Null);
        }
        // Text that looks like a number is not converted.
        QTest::newRow("a count as text") << with(fullReply(), "movies_watched", "5");
        // A JSON number can hold 1.5; it has to be refused rather than cut to 1.
        QTest::newRow("a fractional total") << with(fullReply(), "total_watch_time_seconds", 1.5);
        // Being optional covers only an absent key and null. A value of the wrong type still fails
        // the reply.
        QTest::newRow("episodes as text") << with(fullReply(), "episodes_watched", "3");
        QTest::newRow("genres as an object") << with(fullReply(), "favorite_genres", QJsonObject{});
        // The second genre is still valid here, so this demands that one bad element fails the
        // whole reply instead of being skipped.
        QTest::newRow("a genre that is no object") << withFirstOf(fullReply(), "favorite_genres", "Drama");
        QTest::newRow("a genre without count") << withFirstOf(fullReply(), "favorite_genres", QJsonObject{{"name", "Drama"}});
        QTest::newRow("a day without seconds") << withFirstOf(fullReply(), "watch_time_by_day", QJsonObject{{"date", "2026-12-17"}});
        QTest::newRow("a day whose date is a number") << withFirstOf(fullReply(), "watch_time_by_day", QJsonObject{{"date", 20261217}, {"seconds", 1}});
        QTest::newRow("a title without type")
            << withFirstOf(fullReply(), "most_watched_channels", QJsonObject{{"channel_id", "m1"}, {"name", "One"}, {"total_time_seconds", 1}});
        // A poster may be null, but a value that is neither null nor text is an error, not a title
        // without a poster.
        QTest::newRow("a title whose poster is a number")
            << withFirstOf(fullReply(), "most_watched_channels",
                           QJsonObject{{"channel_id", "m1"}, {"name", "One"}, {"type", "movie"}, {"poster_url", 3}, {"total_time_seconds", 1}});
        QTest::newRow("a title without time")
            << withFirstOf(fullReply(), "most_watched_channels", QJsonObject{{"channel_id", "m1"}, {"name", "One"}, {"type", "movie"}});
    }
    void failsOnWhatItNeeds()
    {
        QFETCH(QJsonObject, reply);
        // Passes only for `FormatError` or a type derived from it; a reply that is accepted, or
        // another exception, fails the row.
        QVERIFY_THROWS_EXCEPTION(FormatError, ProfileStats::fromJson(reply));
    }

    void watchTime_data()
    {
        // The streamed values must have exactly the column's type, which is why every row writes
        // `qint64(...)` instead of a plain int.
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("day");
        // The two formats part only below one minute: the total never shows seconds and says "0m",
        // while a day says "0s" here and "45s" in the next row.
        QTest::newRow("0") << qint64(0) << "0m" << "0s";
        QTest::newRow("45") << qint64(45) << "0m" << "45s";
        QTest::newRow("60") << qint64(60) << "1m" << "1m";
        // 59 minutes are 3540 s and the other 59 s are cut off, not rounded up to an hour.
        QTest::newRow("3599") << qint64(3599) << "59m" << "59m";
        QTest::newRow("3600") << qint64(3600) << "1h 0m" << "1h 0m";
        QTest::newRow("3660") << qint64(3660) << "1h 1m" << "1h 1m";
        QTest::newRow("90061") << qint64(90061) << "25h 1m" << "25h 1m";
        QTest::newRow("a thousand hours") << qint64(3600000) << "1000h 0m" << "1000h 0m";
    }
    void watchTime()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, total);
        QFETCH(QString, day);
        QCOMPARE(stats::formatWatchTime(seconds), total);
        QCOMPARE(stats::formatDayTime(seconds), day);
        // The record's own text has to follow the same rule as the free function, so every row is
        // also sent through a reply.
        QCOMPARE(ProfileStats::fromJson(with(fullReply(), "total_watch_time_seconds", seconds)).formattedWatchTime(), total);
    }

    void dayLabel_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("label");
        // Now is Thursday 17 December 2026, 15:30 local time.
        QTest::newRow("today, a date alone") << "2026-12-17" << "today";
        // A `QDateTime` built without a zone is local time and its ISO text carries no offset, so
        // these rows hold in whatever zone the test runs.
        QTest::newRow("today, earlier the same day") << QDateTime(QDate(2026, 12, 17), QTime(1, 0)).toString(Qt::ISODate) << "today";
        QTest::newRow("yesterday, a date alone") << "2026-12-16" << "yesterday";
        // From 09:00 on the 16th to 15:30 on the 17th are 30.5 hours: one whole day, hence
        // yesterday.
        QTest::newRow("yesterday, a date-time") << QDateTime(QDate(2026, 12, 16), QTime(9, 0)).toString(Qt::ISODate) << "yesterday";
        // Only 19.5 hours back, so no whole day has passed although the calendar date is the one
        // before. The same count fits a date alone taken as midnight: the 16th is then 39.5 hours
        // back, one whole day.
        QTest::newRow("less than a day, the day before") << QDateTime(QDate(2026, 12, 16), QTime(20, 0)).toString(Qt::ISODate) << "today";
        QTest::newRow("two days back") << "2026-12-15" << "Tue, 15/12";
        // Day and month are written without leading zeros.
        QTest::newRow("Monday 7 December") << "2026-12-07" << "Mon, 7/12";
        QTest::newRow("a Sunday months back") << "2026-03-01" << "Sun, 1/3";
        // Noon local time written in UTC. In a zone 13 hours ahead the text would name the 9th, so
        // the label has to come from the local day, not from the first characters of the text.
        QTest::newRow("with fractions and an offset")
            << QDateTime(QDate(2026, 12, 10), QTime(12, 0)).toOffsetFromUtc(0).toString(Qt::ISODateWithMs) << "Thu, 10/12";
        // Text that is no date is shown as it came; the same goes for an empty text and for 30
        // February below.
        QTest::newRow("no date") << "last week" << "last week";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("an impossible date") << "2026-02-30" << "2026-02-30";
    }
    void dayLabel()
    {
        QFETCH(QString, date);
        QFETCH(QString, label);
        // The current time is passed in, so the labels do not depend on the day the test runs.
        const QDateTime now(QDate(2026, 12, 17), QTime(15, 30));
        QCOMPARE(stats::formatDayLabel(date, now), label);
    }
};

VELTO_CORE_TEST_MAIN(TestProfileStats)
#include "tst_profile_stats.moc"
