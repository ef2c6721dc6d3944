// The smaller records: sources, the result of a synchronisation, the provider account (with its
// loose numbers and unix dates), credits, replayable programmes, trailers, platforms, and the
// labels of a history entry's continue-watching card.
#include "base/JsonReader.h"
#include "records/CastMember.h"
#include "records/CatchupProgram.h"
#include "records/PlatformProvider.h"
#include "records/Source.h"
#include "records/SyncResult.h"
#include "records/TmdbVideo.h"
#include "records/WatchHistoryItem.h"
#include "records/XtreamAccountInfo.h"
#include "support/JsonPatch.h"
#include "support/TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::kRemove;
using velto::test::patched;

namespace {

// Leaves out every key that has a default, so sourceDefaults can read it unpatched. The failure
// rows show that is_active, url and user_id can't be dropped from it.
QJsonObject baseSource()
{
    return QJsonObject{{"id", "s1"}, {"user_id", "u1"}, {"name", "My IPTV"}, {"url", "http://h/get.php"},
                       {"is_active", true}, {"created_at", "2024-05-01T08:00:00Z"}};
}

// Takes two patches because the channel is an object nested in the entry, with keys of its own
// such as type and season_number. The channel is patched first and then placed in the entry.
// Progress and duration start at 0, so a test that says nothing about them has no time remaining.
QJsonObject historyEntry(const QJsonObject& channelPatch, const QJsonObject& entryPatch)
{
    const QJsonObject channel = patched(
        QJsonObject{{"id", "c1"}, {"source_id", "s1"}, {"name", "Title"}, {"type", "series"}, {"created_at", "2025-01-01T00:00:00Z"}},
        channelPatch);
    return patched(QJsonObject{{"channel", channel}, {"progress_seconds", 0}, {"duration_seconds", 0}, {"watched_at", "2025-02-01T10:00:00Z"}},
                   entryPatch);
}

}  // namespace

// The tests share no members: each builds its JSON, parses it and reads the record back. What they
// do share is the process environment, which the two platform logo tests change. A slot ending in
// _data fills the rows for the slot of the same name, which then runs once per row.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void sourceDefaults()
    {
        const Source s = Source::fromJson(baseSource());
        // Without a source_type the source counts as m3u, which is why isXtream() is false below.
        QCOMPARE(s.sourceType(), QStringLiteral("m3u"));
        QVERIFY(!s.isXtream());
        QVERIFY(!s.contentSyncInProgress());
        QVERIFY(!s.liveSyncInProgress());
        QVERIFY(!s.tmdbSyncInProgress());
        QVERIFY(!s.tmdbInitialMatchDone());
        QCOMPARE(s.profileCount(), 0);
        QCOMPARE(s.autoSyncEveryDays(), std::nullopt);
        QCOMPARE(s.lastSyncedAt(), std::nullopt);
        QCOMPARE(s.catchupUrlMode(), std::nullopt);
    }

    void sourceValues()
    {
        const Source s = Source::fromJson(patched(baseSource(), {{"source_type", "xtream"}, {"profile_count", 2.9},
                                                                 {"last_synced_at", "2024-05-02T08:00:00Z"},
                                                                 {"auto_sync_every_days", 7}, {"xtream_password", "p&ss"},
                                                                 {"catchup_url_mode", "streaming_php"}}));
        QVERIFY(s.isXtream());
        // A fractional count is cut, not rounded: 2.9 reads as 2. Only the fraction is forgiven;
        // the same count as a text fails in sourceFailures.
        QCOMPARE(s.profileCount(), 2);
        QCOMPARE(s.lastSyncedAt()->toUTC(), QDateTime(QDate(2024, 5, 2), QTime(8, 0), Qt::UTC));
        QCOMPARE(s.autoSyncEveryDays(), 7);
        QCOMPARE(s.xtreamPassword(), QStringLiteral("p&ss"));
        QCOMPARE(s.catchupUrlMode(), QStringLiteral("streaming_php"));
        // A null date means the same as no date, whereas a value of another type, such as the
        // number 5 in sourceFailures, throws.
        QCOMPARE(Source::fromJson(patched(baseSource(), {{"last_synced_at", QJsonValue::Null}})).lastSyncedAt(), std::nullopt);
    }

    void sourceFailures_data()
    {
        QTest::addColumn<QJsonObject>("patch");
        // is_active has no default, unlike the sync flags, which read as false when missing. Both
        // its absence and a null have to fail.
        QTest::newRow("no is_active") << QJsonObject{{"is_active", kRemove}};
        QTest::newRow("is_active null") << QJsonObject{{"is_active", QJsonValue::Null}};
        QTest::newRow("no url") << QJsonObject{{"url", kRemove}};
        QTest::newRow("no user_id") << QJsonObject{{"user_id", kRemove}};
        QTest::newRow("last_synced_at a number") << QJsonObject{{"last_synced_at", 5}};
        QTest::newRow("created_at unreadable") << QJsonObject{{"created_at", "soon"}};
        QTest::newRow("profile_count a text") << QJsonObject{{"profile_count", "2"}};
        // Flags take JSON booleans only; 1 isn't read as true.
        QTest::newRow("a flag as a number") << QJsonObject{{"tmdb_sync_in_progress", 1}};
    }
    void sourceFailures()
    {
        QFETCH(QJsonObject, patch);
        QVERIFY_THROWS_EXCEPTION(FormatError, Source::fromJson(patched(baseSource(), patch)));
    }

    void syncResult_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("livePending");
        // An empty reply is valid: every key is optional and the counts read as 0. The text
        // literals stream into the row as QString, which matches the type of the summary column.
        QTest::newRow("empty") << QJsonObject{} << "No changes" << false;
        // A count of 0 drops its part from the summary: 3 inserted, 0 updated and 2 deleted give
        // "3 new, 2 removed", with no "0 updated" in between.
        QTest::newRow("new and removed") << QJsonObject{{"inserted", 3}, {"updated", 0}, {"deleted", 2}} << "3 new, 2 removed" << false;
        // The source, duration and matched count are there to show that they add nothing to the
        // summary, which is built from the three counts alone.
        QTest::newRow("all three") << QJsonObject{{"inserted", 1}, {"updated", 4}, {"deleted", 1}, {"live_sync_pending", true},
                                                  {"source_id", "s1"}, {"duration", "2.1s"}, {"tmdb_matched", 9}}
                                   << "1 new, 4 updated, 1 removed" << true;
    }
    void syncResult()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, summary);
        QFETCH(bool, livePending);
        const SyncResult r = SyncResult::fromJson(json);
        QCOMPARE(r.summaryMessage(), summary);
        QCOMPARE(r.liveSyncPending(), livePending);
    }

    void syncResultTypesItsUnkeptKeys()
    {
        // A key of the wrong type fails the result even when the summary makes no use of it. The
        // two keys go opposite ways: entries_parsed refuses a text, duration refuses a number.
        QVERIFY_THROWS_EXCEPTION(FormatError, SyncResult::fromJson(QJsonObject{{"entries_parsed", "12"}}));
        QVERIFY_THROWS_EXCEPTION(FormatError, SyncResult::fromJson(QJsonObject{{"duration", 3}}));
    }

    void accountWithoutUserInfo()
    {
        // A reply without user_info isn't an error. The account reads as status "unknown", not
        // active, with no dates and no connections.
        const auto a = XtreamAccountInfo::fromJson(QJsonObject{{"server_info", QJsonObject{}}});
        QCOMPARE(a.status(), QStringLiteral("unknown"));
        QCOMPARE(a.expDate(), std::nullopt);
        QCOMPARE(a.createdAt(), std::nullopt);
        QCOMPARE(a.maxConnections(), 0);
        QVERIFY(!a.isTrial());
        QVERIFY(!a.isActive());
    }

    void accountLooseValues_data()
    {
        QTest::addColumn<QJsonObject>("userInfo");
        // Held as a QVariant so that an invalid one can stand for "no expiry date" in the rows.
        QTest::addColumn<QVariant>("expDate");
        QTest::addColumn<int>("maxConnections");
        QTest::addColumn<bool>("trial");
        QTest::addColumn<bool>("active");
        // 1717200000 is 2024-06-01T00:00:00Z; fromSecsSinceEpoch gives it in local time, as the
        // record is expected to.
        const QVariant june = QDateTime::fromSecsSinceEpoch(1717200000);
        QTest::newRow("texts") << QJsonObject{{"exp_date", "1717200000"}, {"max_connections", "2"}, {"is_trial", "1"}, {"status", "Active"}}
                               << june << 2 << true << true;
        // Plain numbers are taken as well as texts, and the status is compared without regard to
        // case: "ACTIVE" counts as active just as "Active" does.
        QTest::newRow("numbers") << QJsonObject{{"exp_date", 1717200000}, {"max_connections", 3}, {"status", "ACTIVE"}} << june << 3 << false << true;
        // Spaces around a number are ignored. With no status in the row the account isn't active,
        // even though its date parsed.
        QTest::newRow("padded text") << QJsonObject{{"exp_date", " 1717200000 "}, {"max_connections", " 4 "}} << june << 4 << false << false;
        // An expiry of 0 means no date rather than 1970, and the negative one in the next row is
        // treated alike. A connection count that isn't a number, such as "two", reads as 0 instead
        // of failing the account.
        QTest::newRow("zero") << QJsonObject{{"exp_date", "0"}, {"max_connections", "two"}} << QVariant() << 0 << false << false;
        // 2.5 connections read as 0, not 2, so this count doesn't follow Source's profile_count,
        // where 2.9 becomes 2.
        QTest::newRow("negative") << QJsonObject{{"exp_date", "-5"}, {"max_connections", 2.5}} << QVariant() << 0 << false << false;
        // An expiry that is no number gives no date, a boolean count gives 0, and the text "0"
        // means not a trial.
        QTest::newRow("never") << QJsonObject{{"exp_date", "never"}, {"max_connections", true}, {"is_trial", "0"}} << QVariant() << 0 << false << false;
        QTest::newRow("nulls") << QJsonObject{{"exp_date", QJsonValue::Null}, {"max_connections", QJsonValue::Null}, {"is_trial", QJsonValue::Null}}
                               << QVariant() << 0 << false << false;
        // "lots" for active_cons must not throw; the row has no column for its value.
        QTest::newRow("expired") << QJsonObject{{"status", "Expired"}, {"active_cons", "lots"}} << QVariant() << 0 << false << false;
    }
    void accountLooseValues()
    {
        QFETCH(QJsonObject, userInfo);
        QFETCH(QVariant, expDate);
        QFETCH(int, maxConnections);
        QFETCH(bool, trial);
        QFETCH(bool, active);
        const auto a = XtreamAccountInfo::fromJson(QJsonObject{{"user_info", userInfo}});
        // Turns the optional into a QVariant, an invalid one when there is no date, so that both
        // cases compare with the column directly.
        QCOMPARE(a.expDate() ? QVariant(*a.expDate()) : QVariant(), expDate);
        // QDateTime equality compares instants, so a UTC date would pass the check above; the time
        // spec has to be tested separately.
        if (a.expDate())
            QCOMPARE(a.expDate()->timeSpec(), Qt::LocalTime);
        QCOMPARE(a.maxConnections(), maxConnections);
        QCOMPARE(a.isTrial(), trial);
        QCOMPARE(a.isActive(), active);
    }

    void accountFailures_data()
    {
        // The limits of the loose reading. user_info may be missing but not a list, and is_trial
        // and status must be texts: the number 1 throws where the text "1" means a trial.
        QTest::addColumn<QJsonObject>("reply");
        QTest::newRow("user_info a list") << QJsonObject{{"user_info", QJsonArray{}}};
        QTest::newRow("is_trial a number") << QJsonObject{{"user_info", QJsonObject{{"is_trial", 1}}}};
        QTest::newRow("status a number") << QJsonObject{{"user_info", QJsonObject{{"status", 1}}}};
    }
    void accountFailures()
    {
        QFETCH(QJsonObject, reply);
        QVERIFY_THROWS_EXCEPTION(FormatError, XtreamAccountInfo::fromJson(reply));
    }

    void castMembers()
    {
        const auto actor = CastMember::fromJson(QJsonObject{{"id", 7}, {"name", "Léa Seydoux"}, {"order", 1}});
        QCOMPARE(actor.character(), QString());
        QVERIFY(!actor.isDirector());
        // director() pays no heed to the acting keys. The "x" given as character is dropped, and
        // the "x" given as order doesn't throw, although fromJson refuses a text order below.
        const auto director = CastMember::director(QJsonObject{{"id", 8}, {"name", "Agnès Varda"}, {"character", "x"}, {"order", "x"},
                                                               {"profile_url", "/p.jpg"}});
        QVERIFY(director.isDirector());
        QCOMPARE(director.character(), QString());
        QCOMPARE(director.profileUrl(), QStringLiteral("/p.jpg"));
        QVERIFY_THROWS_EXCEPTION(FormatError, CastMember::fromJson(QJsonObject{{"id", "7"}, {"name", "x"}}));
        QVERIFY_THROWS_EXCEPTION(FormatError, CastMember::fromJson(QJsonObject{{"id", 7}, {"name", "x"}, {"order", "1"}}));
    }

    void catchupPrograms()
    {
        const QJsonObject base{{"id", "p1"}, {"title", "Le Journal"}, {"start_time", "2024-01-01T20:00:00Z"},
                               {"end_time", "2024-01-01T20:30:00Z"}, {"stream_url", "http://h/timeshift/..."}};
        const auto p = CatchupProgram::fromJson(base);
        // The length isn't worked out from the times: the programme runs from 20:00 to 20:30, yet
        // without a duration of its own it reads as 0 minutes.
        QCOMPARE(p.durationMinutes(), 0);
        QCOMPARE(p.description(), std::nullopt);
        QVERIFY_THROWS_EXCEPTION(FormatError, CatchupProgram::fromJson(patched(base, {{"stream_url", kRemove}})));
        // The icon is optional, since base has none, but a number in its place still fails the
        // programme.
        QVERIFY_THROWS_EXCEPTION(FormatError, CatchupProgram::fromJson(patched(base, {{"icon_url", 3}})));
        // A time of day without its date can't be read as an end time.
        QVERIFY_THROWS_EXCEPTION(FormatError, CatchupProgram::fromJson(patched(base, {{"end_time", "20:30"}})));
    }

    void videos()
    {
        const QJsonObject base{{"id", "v1"}, {"name", "Trailer"}, {"url", "https://v/1"}};
        // A video without a type is accepted and gives an empty text.
        QCOMPARE(TmdbVideo::fromJson(base).type(), QString());
        QCOMPARE(TmdbVideo::fromJson(patched(base, {{"official", true}, {"site", "YouTube"}})).url(), QStringLiteral("https://v/1"));
        // official and key are both missing from base, so they are optional, but a wrong type in
        // either one throws.
        QVERIFY_THROWS_EXCEPTION(FormatError, TmdbVideo::fromJson(patched(base, {{"official", "yes"}})));
        QVERIFY_THROWS_EXCEPTION(FormatError, TmdbVideo::fromJson(patched(base, {{"key", 9}})));
    }

    void platforms_data()
    {
        QTest::addColumn<QJsonValue>("logoPath");
        QTest::addColumn<QString>("logoUrl");
        // A null path and an empty one both have to give an empty URL, not the bare address of the
        // image folder.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << "";
        QTest::newRow("empty") << QJsonValue("") << "";
        QTest::newRow("path") << QJsonValue("/pbpM.jpg") << "https://image.tmdb.org/t/p/w92/pbpM.jpg";
    }
    void platforms()
    {
        QFETCH(QJsonValue, logoPath);
        QFETCH(QString, logoUrl);
        // The rows expect the default image service, so a value set in the shell that runs the
        // tests has to be cleared first.
        qunsetenv("VELTO_TMDB_IMAGE_URL");
        const auto p = PlatformProvider::fromJson(QJsonObject{{"id", 8}, {"name", "Netflix"}, {"logo_path", logoPath}});
        QCOMPARE(p.logoUrl(), logoUrl);
        QCOMPARE(p.count(), 0);
    }
    // The environment moves the image service (a trailing "/" or not).
    void platformLogosAtAnotherImageService()
    {
        // Built once, before the variable is set, and still expected to follow it: logoUrl() must
        // look at the environment when it is called, not when the JSON is parsed. Both bases have
        // to give the same URL, with a single slash before "t".
        const auto p = PlatformProvider::fromJson(QJsonObject{{"id", 8}, {"name", "Netflix"}, {"logo_path", "/n.png"}});
        for (const char* base : {"http://127.0.0.1:9", "http://127.0.0.1:9/"}) {
            qputenv("VELTO_TMDB_IMAGE_URL", base);
            QCOMPARE(p.logoUrl(), QStringLiteral("http://127.0.0.1:9/t/p/w92/n.png"));
        }
        // The variable belongs to the whole process, so it is cleared for the tests that run after
        // this one.
        qunsetenv("VELTO_TMDB_IMAGE_URL");
    }

    void remainingTime_data()
    {
        QTest::addColumn<int>("progress");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("watchedEpisodes");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<QString>("label");
        // 100 - 41 leaves 59 s, which is under a minute and so gets "<1min left" rather than "0min
        // left". The next row, with 60 s, is the first to show a minute.
        QTest::newRow("59 s left") << 41 << 100 << 0 << 59 << "<1min left";
        QTest::newRow("60 s left") << 0 << 60 << 0 << 60 << "1min left";
        QTest::newRow("an hour left") << 0 << 3600 << 0 << 3600 << "1h left";
        QTest::newRow("an hour and a minute left") << 100 << 3760 << 0 << 3660 << "1h 1min left";
        // Spare seconds are dropped: 3659 s is one hour and 59 s, so the minutes come to 0 and
        // that part is left out. The row above, with 3660 s, is the first to read "1h 1min left".
        QTest::newRow("an hour and 59 s left") << 0 << 3659 << 0 << 3659 << "1h left";
        // 3200 - 600 leaves 2600 s, which is 43 minutes and 20 s, cut to 43.
        QTest::newRow("43 min left") << 600 << 3200 << 0 << 2600 << "43min left";
        // With nothing left, the label turns to the count of watched episodes, but only while the
        // progress is at most 10 s. The rows at 10 s and 11 s fix both sides of that limit.
        QTest::newRow("nothing left, 3 episodes, 5 s in") << 5 << 5 << 3 << 0 << "3 ep. watched";
        QTest::newRow("nothing left, 3 episodes, 10 s in") << 10 << 0 << 3 << 0 << "3 ep. watched";
        QTest::newRow("nothing left, 3 episodes, 11 s in") << 11 << 0 << 3 << 0 << "";
        // Without watched episodes there is nothing to fall back on, so the label is empty.
        QTest::newRow("nothing left, 30 s in") << 30 << 30 << 0 << 0 << "";
        QTest::newRow("no length") << 0 << 0 << 0 << 0 << "";
        // Progress beyond the length is held at 0 remaining: 400 - 500 doesn't give -100.
        QTest::newRow("past the end") << 500 << 400 << 0 << 0 << "";
    }
    void remainingTime()
    {
        QFETCH(int, progress);
        QFETCH(int, duration);
        QFETCH(int, watchedEpisodes);
        QFETCH(int, remaining);
        QFETCH(QString, label);
        const auto entry = WatchHistoryItem::fromJson(
            historyEntry({}, {{"progress_seconds", progress}, {"duration_seconds", duration}, {"watched_episode_count", watchedEpisodes}}));
        QCOMPARE(entry.remainingSeconds(), remaining);
        QCOMPARE(entry.remainingTimeLabel(), label);
    }

    void episodeTag_data()
    {
        QTest::addColumn<QJsonObject>("channel");
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QVariant>("tag");  // null: none
        // Season and episode are padded to two digits. That is a minimum width, not a cut: the
        // rows below keep 100 and 123 whole.
        QTest::newRow("season 1, episode 2") << QJsonObject{} << QJsonObject{{"last_season", 1}, {"last_episode", 2}} << QVariant("S01E02");
        QTest::newRow("episode 7 alone") << QJsonObject{} << QJsonObject{{"last_episode", 7}} << QVariant("E07");
        QTest::newRow("episode 100") << QJsonObject{} << QJsonObject{{"last_season", 2}, {"last_episode", 100}} << QVariant("S02E100");
        QTest::newRow("season 123") << QJsonObject{} << QJsonObject{{"last_season", 123}, {"last_episode", 4}} << QVariant("S123E04");
        // A season alone gives no tag, while an episode alone does, as "E07" above: the episode
        // number is what decides.
        QTest::newRow("no episode") << QJsonObject{} << QJsonObject{{"last_season", 3}} << QVariant();
        QTest::newRow("the title's own numbers") << QJsonObject{{"season_number", 4}, {"episode_number", 9}} << QJsonObject{}
                                                 << QVariant("S04E09");
        // The entry's last_season and last_episode win over the numbers of the channel, which
        // serve only as a fallback.
        QTest::newRow("the last episode over the title's")
            << QJsonObject{{"season_number", 4}, {"episode_number", 9}} << QJsonObject{{"last_season", 5}, {"last_episode", 1}} << QVariant("S05E01");
        // The fallback works for each number by itself: season 4 comes from the channel and
        // episode 12 from the entry, giving "S04E12".
        QTest::newRow("the title's season, the last episode") << QJsonObject{{"season_number", 4}} << QJsonObject{{"last_episode", 12}}
                                                              << QVariant("S04E12");
    }
    void episodeTag()
    {
        QFETCH(QJsonObject, channel);
        QFETCH(QJsonObject, entry);
        QFETCH(QVariant, tag);
        const auto item = WatchHistoryItem::fromJson(historyEntry(channel, entry));
        // An invalid QVariant in the row stands for nullopt. An empty text would not do, because
        // the record has to return no tag at all.
        QCOMPARE(item.episodeTag(), tag.isNull() ? std::nullopt : std::optional<QString>(tag.toString()));
    }

    // The continue-watching card binds the labels as gadget properties.
    void historyLabelsAreProperties()
    {
        // 3720 - 60 leaves 3660 s, which is the "1h 1min left" expected below.
        const auto item = WatchHistoryItem::fromJson(
            historyEntry({}, {{"progress_seconds", 60}, {"duration_seconds", 3720}, {"last_season", 1}, {"last_episode", 2}}));
        // Looks the property up by name, as a binding does. A name that isn't registered would
        // give an invalid QVariant, which reads as 0 or an empty text and so fails the three
        // checks that follow.
        const auto property = [&item](const char* name) {
            const QMetaObject& meta = WatchHistoryItem::staticMetaObject;
            return meta.property(meta.indexOfProperty(name)).readOnGadget(&item);
        };
        QCOMPARE(property("remainingSeconds").toLongLong(), 3660);
        QCOMPARE(property("remainingTimeLabel").toString(), QStringLiteral("1h 1min left"));
        QCOMPARE(property("episodeTag").toString(), QStringLiteral("S01E02"));
        const auto movie = WatchHistoryItem::fromJson(historyEntry({{"type", "movie"}}, {}));
        const QMetaObject& meta = WatchHistoryItem::staticMetaObject;
        // A missing tag must reach QML as a null value, not as an empty text. An unregistered
        // property would be null too, but the "S01E02" check above has already shown that this one
        // exists.
        QVERIFY(meta.property(meta.indexOfProperty("episodeTag")).readOnGadget(&movie).isNull());
    }
};

VELTO_CORE_TEST_MAIN(TestRecords)
#include "tst_records.moc"
