// The catalogue records: the reading rules (required, optional, read but not kept, date-times,
// the tolerant guide), the localised getters, the runtime, the programme progress, the badges,
// and what QML sees of them.
#include "base/JsonReader.h"
#include "records/CategoryWithChannels.h"
#include "records/Channel.h"
#include "support/JsonPatch.h"
#include "support/TestMain.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlEngine>
#include <QTest>

using namespace velto;
using velto::test::kRemove;
using velto::test::patched;

namespace {

// The smallest item the reader accepts: five keys, each required. Tests change one thing in it, so
// a failure can be put down to that change.
QJsonObject baseChannel()
{
    return QJsonObject{{"id", "c1"}, {"source_id", "s1"}, {"name", "Film"}, {"type", "movie"},
                       {"created_at", "2024-01-01T10:00:00Z"}};
}

// The times are passed as text so that a row can give one that is no date. created_at is filled in
// here, since a programme needs it as well.
QJsonObject program(const QString& start, const QString& end, const QString& title = QStringLiteral("News"))
{
    return QJsonObject{{"title", title}, {"start_time", start}, {"end_time", end}, {"created_at", "2024-01-01T00:00:00Z"}};
}

// The base item with the given keys set, or removed where the value is "<remove>".
QJsonObject channelWith(const QJsonObject& patch)
{
    return patched(baseChannel(), patch);
}

// Text that does not parse gives an empty object, without a warning.
QJsonObject fromText(const char* json)
{
    return QJsonDocument::fromJson(json).object();
}

}  // namespace

class TestChannel : public QObject {
    Q_OBJECT

private slots:
    // Each row spoils one thing in the base item, and each has to make the whole channel fail,
    // whether the key is required, optional, or read and then dropped.
    void aChannelFailsOnAnyBadKey_data()
    {
        QTest::addColumn<QJsonObject>("patch");
        // For a required key, a missing value and a null are both failures. For an optional one
        // both give the default, as missingOptionalKeysGiveTheirDefaults shows.
        QTest::newRow("id missing") << QJsonObject{{"id", kRemove}};
        QTest::newRow("id null") << QJsonObject{{"id", QJsonValue::Null}};
        QTest::newRow("id a number") << QJsonObject{{"id", 12}};
        QTest::newRow("source_id missing") << QJsonObject{{"source_id", kRemove}};
        QTest::newRow("name missing") << QJsonObject{{"name", kRemove}};
        QTest::newRow("type missing") << QJsonObject{{"type", kRemove}};
        QTest::newRow("created_at missing") << QJsonObject{{"created_at", kRemove}};
        QTest::newRow("created_at not a date") << QJsonObject{{"created_at", "yesterday"}};
        // A number is refused even though it could be a time stamp: date-times are read from text.
        QTest::newRow("created_at a number") << QJsonObject{{"created_at", 1700000000}};
        QTest::newRow("optional text of another type") << QJsonObject{{"tmdb_title", 5}};
        QTest::newRow("stream_url a number") << QJsonObject{{"stream_url", 1}};
        // JSON has one number type, so the reader has to look at the value itself to refuse 1.5
        // where a whole number is wanted.
        QTest::newRow("tmdb_id a real") << QJsonObject{{"tmdb_id", 1.5}};
        QTest::newRow("tmdb_id a text") << QJsonObject{{"tmdb_id", "12"}};
        // Text is not converted to a number, but a whole number is welcome here:
        // presentValuesAreKept reads 7 as 7.0.
        QTest::newRow("tmdb_rating a text") << QJsonObject{{"tmdb_rating", "7.1"}};
        // One wrong element fails the list as a whole; it is not skipped.
        QTest::newRow("tmdb_genres with a text") << QJsonObject{{"tmdb_genres", QJsonArray{28, "12"}}};
        QTest::newRow("tmdb_genres an object") << QJsonObject{{"tmdb_genres", QJsonObject{}}};
        QTest::newRow("tv_archive a number") << QJsonObject{{"tv_archive", 1}};
        QTest::newRow("tv_archive_duration a text") << QJsonObject{{"tv_archive_duration", "3"}};
        // The next three keys have no place in the record, yet their types are checked. Dropping
        // the reads as useless would make these rows fail.
        QTest::newRow("tvg_id, not kept, of another type") << QJsonObject{{"tvg_id", 5}};
        QTest::newRow("tmdb_matched_at, not kept, of another type") << QJsonObject{{"tmdb_matched_at", true}};
        QTest::newRow("series_name, not kept, of another type") << QJsonObject{{"series_name", QJsonArray{}}};
        // The guide skips an entry that is no object, but an object that cannot be read as a
        // programme fails the channel.
        QTest::newRow("past programme without start_time")
            << QJsonObject{{"epg", QJsonObject{{"past_programs", QJsonArray{QJsonObject{{"end_time", "2024-01-01T10:00:00Z"},
                                                                                        {"created_at", "2024-01-01T10:00:00Z"}}}}}}};
        QTest::newRow("future programme with a bad end")
            << QJsonObject{{"epg", QJsonObject{{"future_programs", QJsonArray{program("2024-01-01T10:00:00Z", "later")}}}}};
        // Written out by hand because program() takes its title as text and could not carry the
        // number 3.
        QTest::newRow("current programme with a bad title")
            << QJsonObject{{"epg", QJsonObject{{"current_program", QJsonObject{{"title", 3}, {"start_time", "2024-01-01T10:00:00Z"},
                                                                               {"end_time", "2024-01-01T11:00:00Z"},
                                                                               {"created_at", "2024-01-01T10:00:00Z"}}}}}};
        // Null is accepted for this key and gives an empty list; an object in place of the list is
        // not.
        QTest::newRow("future_programs an object") << QJsonObject{{"epg", QJsonObject{{"future_programs", QJsonObject{}}}}};
    }
    void aChannelFailsOnAnyBadKey()
    {
        QFETCH(QJsonObject, patch);
        QVERIFY_THROWS_EXCEPTION(FormatError, Channel::fromJson(channelWith(patch)));
    }

    void missingOptionalKeysGiveTheirDefaults()
    {
        const Channel c = Channel::fromJson(baseChannel());
        QCOMPARE(c.id(), QStringLiteral("c1"));
        // The stream address is a plain text that is empty when absent, whereas the logo and the
        // genres are optionals without a value. Callers test the two kinds differently.
        QCOMPARE(c.streamUrl(), QString());
        QVERIFY(c.streamUrl().isEmpty());
        QCOMPARE(c.tvArchive(), false);
        QCOMPARE(c.tvArchiveDuration(), 0);
        QCOMPARE(c.logoUrl(), std::nullopt);
        QCOMPARE(c.tmdbGenres(), std::nullopt);
        QCOMPARE(c.epg(), std::nullopt);
        QCOMPARE(c.createdAt(), QDateTime(QDate(2024, 1, 1), QTime(10, 0), Qt::UTC));

        // An explicit null counts as a missing key. For tv_archive and tvg_id the check is simply
        // that reading does not throw.
        const Channel nulls = Channel::fromJson(channelWith({{"stream_url", QJsonValue::Null}, {"tv_archive", QJsonValue::Null},
                                                             {"tmdb_title", QJsonValue::Null}, {"tvg_id", QJsonValue::Null}}));
        QVERIFY(nulls.streamUrl().isEmpty());
        QCOMPARE(nulls.tmdbTitle(), std::nullopt);
    }

    void presentValuesAreKept()
    {
        // The unlisted key shows that unknown keys are passed over without a failure.
        const Channel c = Channel::fromJson(channelWith({{"stream_url", "http://h/movie/1.mkv"},
                                                         {"tmdb_rating", 7},
                                                         {"tmdb_genres", QJsonArray{28, 12, 28}},
                                                         {"tmdb_id", 603},
                                                         {"season_number", 2},
                                                         {"tv_archive", true},
                                                         {"tv_archive_duration", 3},
                                                         {"created_at", "2024-03-07T21:05:00.123456+01:00"},
                                                         {"unlisted", "ignored"}}));
        QCOMPARE(c.streamUrl(), QStringLiteral("http://h/movie/1.mkv"));
        QCOMPARE(c.tmdbRating(), 7.0);
        // The repeated 28 stays, so the list is not treated as a set.
        QCOMPARE(*c.tmdbGenres(), (QList<qint64>{28, 12, 28}));
        QCOMPARE(c.tmdbId(), 603);
        QCOMPARE(c.seasonNumber(), 2);
        QVERIFY(c.tvArchive());
        QCOMPARE(c.tvArchiveDuration(), 3);
        // 21:05 at +01:00 is 20:05 UTC. QDateTime holds milliseconds, so .123456 is kept as 123.
        QCOMPARE(c.createdAt().toUTC(), QDateTime(QDate(2024, 3, 7), QTime(20, 5, 0, 123), Qt::UTC));
    }

    // Three outcomes: a value that is no object gives no guide, an object gives a guide even when
    // it is empty, and unusable entries inside it are left out.
    void theGuideIsTolerant_data()
    {
        QTest::addColumn<QJsonValue>("epg");
        QTest::addColumn<bool>("hasGuide");
        QTest::addColumn<bool>("hasCurrent");
        QTest::addColumn<int>("future");
        const QJsonObject valid = program("2024-01-01T10:00:00Z", "2024-01-01T11:00:00Z");
        // The list holds a valid programme and still gives no guide, because the guide itself has
        // to be an object.
        QTest::newRow("a list") << QJsonValue(QJsonArray{valid}) << false << false << 0;
        QTest::newRow("a text") << QJsonValue("none") << false << false << 0;
        QTest::newRow("empty object") << QJsonValue(QJsonObject{}) << true << false << 0;
        QTest::newRow("current not an object") << QJsonValue(QJsonObject{{"current_program", "x"}}) << true << false << 0;
        QTest::newRow("current and one future") << QJsonValue(QJsonObject{{"current_program", valid}, {"future_programs", QJsonArray{valid}}})
                                                << true << true << 1;
        // 3 and "x" are dropped and the valid programme between them stays, so one future
        // programme is left.
        QTest::newRow("a number among the futures") << QJsonValue(QJsonObject{{"future_programs", QJsonArray{3, valid, "x"}}})
                                                     << true << false << 1;
        QTest::newRow("null futures") << QJsonValue(QJsonObject{{"future_programs", QJsonValue::Null}}) << true << false << 0;
    }
    void theGuideIsTolerant()
    {
        QFETCH(QJsonValue, epg);
        QFETCH(bool, hasGuide);
        QFETCH(bool, hasCurrent);
        QFETCH(int, future);
        const Channel c = Channel::fromJson(channelWith({{"epg", epg}}));
        QCOMPARE(c.epg().has_value(), hasGuide);
        // Without a guide there is nothing to dereference in the checks below.
        if (!hasGuide)
            return;
        QCOMPARE(c.epg()->currentProgram().has_value(), hasCurrent);
        QCOMPARE(c.epg()->futurePrograms().size(), future);
    }

    void programmesDefaultTheirTexts()
    {
        // Absent ids become empty texts, while an absent description has no value at all. For the
        // end time without an offset just the validity is checked, as the moment it names depends
        // on the time zone of the machine.
        const EpgProgram p = EpgProgram::fromJson(program("2024-01-01T10:00:00Z", "2024-01-01T11:00:00", QString()));
        QVERIFY(p.id().isEmpty());
        QVERIFY(p.tvgId().isEmpty());
        QVERIFY(p.sourceId().isEmpty());
        QCOMPARE(p.description(), std::nullopt);
        QVERIFY(p.endTime().isValid());  // no offset: local time
        // The title alone is not enough: the times have no default.
        QVERIFY_THROWS_EXCEPTION(FormatError, EpgProgram::fromJson(QJsonObject{{"title", "x"}}));
    }

    // The expected values depend on which field wins, and the rules differ. An empty French title
    // and an empty image address are passed over, while an empty English title or overview is
    // taken as it is.
    void localizedTexts_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QVariant>("description");
        QTest::addColumn<QVariant>("poster");
        QTest::addColumn<QVariant>("backdrop");
        // An invalid QVariant stands for "no value". It differs from QVariant(""), which stands
        // for a text that is present and empty.
        const QVariant none;
        // All the sources are filled with different texts, so the result tells which field was
        // chosen and shows that the TMDB fields go before the provider's.
        const QJsonObject full{{"tmdb_title", "Title"}, {"tmdb_title_fr", "Titre"}, {"tmdb_overview", "Story"},
                               {"tmdb_overview_fr", "Histoire"}, {"tmdb_poster_url", "p"}, {"tmdb_poster_url_fr", "p-fr"},
                               {"tmdb_backdrop_url", "b"}, {"tmdb_backdrop_url_fr", "b-fr"}, {"plot", "Plot"},
                               {"cover_url", "cover"}, {"logo_url", "logo"}};
        QTest::newRow("fr takes the French fields") << "fr" << full << "Titre" << QVariant("Histoire") << QVariant("p-fr") << QVariant("b-fr");
        QTest::newRow("en takes the English ones") << "en" << full << "Title" << QVariant("Story") << QVariant("p") << QVariant("b");
        // The code is compared as written, so "FR" takes the path of the other languages.
        QTest::newRow("FR is not French") << "FR" << full << "Title" << QVariant("Story") << QVariant("p") << QVariant("b");
        // The empty French title is passed over, then the English one is taken because it is
        // present, though empty. The name "Film" is therefore not reached.
        QTest::newRow("fr with empty French and English titles")
            << "fr" << QJsonObject{{"tmdb_title", ""}, {"tmdb_title_fr", ""}} << "" << none << none << none;
        // Here the English title is absent, so the search goes on to the name. Had the empty
        // French title been taken, the result would be empty.
        QTest::newRow("fr without a TMDB title gives the name") << "fr" << QJsonObject{{"tmdb_title_fr", ""}} << "Film" << none << none << none;
        // Both images come from the cover although a logo is present, so the cover goes before the
        // logo.
        QTest::newRow("provider fallbacks")
            << "en" << QJsonObject{{"plot", "Plot"}, {"cover_url", "cover"}, {"logo_url", "logo"}} << "Film" << QVariant("Plot")
            << QVariant("cover") << QVariant("cover");
        QTest::newRow("the logo comes last") << "fr" << QJsonObject{{"logo_url", "logo"}} << "Film" << none << QVariant("logo") << QVariant("logo");
        // The poster is "p-fr" but the backdrop is "p": the backdrop falls back to the general
        // poster field even when the language is French.
        QTest::newRow("the backdrop falls back to the poster, never the French one")
            << "fr" << QJsonObject{{"tmdb_poster_url", "p"}, {"tmdb_poster_url_fr", "p-fr"}} << "Film" << none << QVariant("p-fr") << QVariant("p");
        // The three empty addresses are skipped one after the other until the logo gives a usable
        // one.
        QTest::newRow("an empty image address is no image")
            << "en" << QJsonObject{{"tmdb_poster_url", ""}, {"tmdb_backdrop_url", ""}, {"cover_url", ""}, {"logo_url", "logo"}}
            << "Film" << none << QVariant("logo") << QVariant("logo");
        QTest::newRow("without any non-empty address there is no image")
            << "fr" << QJsonObject{{"tmdb_backdrop_url_fr", ""}, {"tmdb_backdrop_url", ""}, {"cover_url", ""}} << "Film" << none
            << none << none;
        // The overview is present though empty, so it is returned and the plot is not used. Images
        // behave differently: there an empty text is skipped.
        QTest::newRow("an empty English overview is kept") << "fr" << QJsonObject{{"tmdb_overview", ""}, {"plot", "Plot"}} << "Film"
                                                           << QVariant("") << none << none;
    }
    void localizedTexts()
    {
        QFETCH(QString, code);
        QFETCH(QJsonObject, fields);
        QFETCH(QString, title);
        QFETCH(QVariant, description);
        QFETCH(QVariant, poster);
        QFETCH(QVariant, backdrop);
        const Channel c = Channel::fromJson(channelWith(fields));
        // Turns an optional into the form used in the rows, so that a missing value and an empty
        // text stay apart in the comparison.
        const auto asVariant = [](const std::optional<QString>& v) { return v ? QVariant(*v) : QVariant(); };
        QCOMPARE(c.localizedTitle(code), title);
        QCOMPARE(asVariant(c.localizedDescription(code)), description);
        QCOMPARE(asVariant(c.localizedPosterImage(code)), poster);
        QCOMPARE(asVariant(c.localizedBackdropImage(code)), backdrop);
    }

    // The names follow the order of the ids, and there can be fewer names than ids, so a position
    // in one list need not match the other.
    void genreNames_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QJsonValue>("genres");
        QTest::addColumn<QStringList>("names");
        // A null list of genres gives no names and no failure, the same as an empty one.
        QTest::newRow("none") << "en" << QJsonValue(QJsonValue::Null) << QStringList{};
        QTest::newRow("empty") << "fr" << QJsonValue(QJsonArray{}) << QStringList{};
        // 999 has no name and leaves no gap: two ids give one name.
        QTest::newRow("unknown ids dropped") << "en" << QJsonValue(QJsonArray{28, 999}) << QStringList{"Action"};
        QTest::newRow("French") << "fr" << QJsonValue(QJsonArray{35, 10765, 10770}) << QStringList{"Comédie", "SF & Fantastique", "Téléfilm"};
        // A language without a table of its own gets the English names, not an empty list.
        QTest::newRow("German falls back to English") << "de" << QJsonValue(QJsonArray{35, 18}) << QStringList{"Comedy", "Drama"};
        QTest::newRow("repeats kept, order kept") << "en" << QJsonValue(QJsonArray{10768, 28, 10768}) << QStringList{"War & Politics", "Action", "War & Politics"};
    }
    void genreNames()
    {
        QFETCH(QString, code);
        QFETCH(QJsonValue, genres);
        QFETCH(QStringList, names);
        QCOMPARE(Channel::fromJson(channelWith({{"tmdb_genres", genres}})).localizedGenreNames(code), names);
    }

    // A part that is zero is left out: 60 gives "1h" and not "1h 0min", and 45 has no hours. 135
    // is 2 * 60 + 15, hence "2h 15min". The minutes are not padded, as 61 shows.
    void formattedRuntime_data()
    {
        QTest::addColumn<QJsonValue>("minutes");
        QTest::addColumn<QVariant>("text");
        QTest::newRow("45") << QJsonValue(45) << QVariant("45min");
        QTest::newRow("60") << QJsonValue(60) << QVariant("1h");
        QTest::newRow("61") << QJsonValue(61) << QVariant("1h 1min");
        QTest::newRow("120") << QJsonValue(120) << QVariant("2h");
        QTest::newRow("135") << QJsonValue(135) << QVariant("2h 15min");
        // Zero and negative lengths give no text at all, just like a missing one, so a caller has
        // to check before showing it.
        QTest::newRow("0") << QJsonValue(0) << QVariant();
        QTest::newRow("-5") << QJsonValue(-5) << QVariant();
        QTest::newRow("none") << QJsonValue(QJsonValue::Null) << QVariant();
    }
    void formattedRuntime()
    {
        QFETCH(QJsonValue, minutes);
        QFETCH(QVariant, text);
        const auto runtime = Channel::fromJson(channelWith({{"tmdb_runtime", minutes}})).formattedRuntime();
        QCOMPARE(runtime ? QVariant(*runtime) : QVariant(), text);
    }

    void currentProgramme_data()
    {
        QTest::addColumn<QJsonValue>("epg");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QVariant>("progress");
        QTest::addColumn<QVariant>("title");
        // The default title has blanks around it, so the rows that use it also check that the
        // title is trimmed.
        const auto guide = [](const QString& start, const QString& end, const QString& title = QStringLiteral("  Le Journal  ")) {
            return QJsonValue(QJsonObject{{"current_program", program(start, end, title)}});
        };
        // One hour before a programme of one hour the plain quotient would be -1; the result is
        // held at 0.
        QTest::newRow("before its start") << guide("2024-01-01T10:00:00Z", "2024-01-01T11:00:00Z") << "2024-01-01T09:00:00Z" << QVariant(0.0)
                                          << QVariant("Le Journal");
        // 15 of 60 minutes have passed, which is 0.25.
        QTest::newRow("a quarter in") << guide("2024-01-01T10:00:00Z", "2024-01-01T11:00:00Z") << "2024-01-01T10:15:00Z" << QVariant(0.25)
                                      << QVariant("Le Journal");
        // 13:00 at +02:00 is 11:00 UTC, so the programme lasts one hour. At 11:30 the quotient is
        // 90 / 60 = 1.5 and is held at 1. If the offset were ignored, the length would be three
        // hours and the result 0.5.
        QTest::newRow("after its end") << guide("2024-01-01T10:00:00Z", "2024-01-01T13:00:00+02:00") << "2024-01-01T11:30:00Z"
                                       << QVariant(1.0) << QVariant("Le Journal");
        // Start and end are equal, so there is no length to divide by and no progress is given.
        // The title does not depend on it and is still there.
        QTest::newRow("no length") << guide("2024-01-01T10:00:00Z", "2024-01-01T10:00:00Z") << "2024-01-01T10:00:00Z" << QVariant()
                                   << QVariant("Le Journal");
        // The title is empty once trimmed and counts as missing, while the progress of 30 / 60 =
        // 0.5 is given all the same.
        QTest::newRow("blank title") << guide("2024-01-01T10:00:00Z", "2024-01-01T11:00:00Z", "   ") << "2024-01-01T10:30:00Z"
                                     << QVariant(0.5) << QVariant();
        QTest::newRow("no current programme") << QJsonValue(QJsonObject{}) << "2024-01-01T10:30:00Z" << QVariant() << QVariant();
        QTest::newRow("no guide") << QJsonValue(QJsonValue::Null) << "2024-01-01T10:30:00Z" << QVariant() << QVariant();
    }
    void currentProgramme()
    {
        QFETCH(QJsonValue, epg);
        QFETCH(QString, now);
        QFETCH(QVariant, progress);
        QFETCH(QVariant, title);
        const Channel c = Channel::fromJson(channelWith({{"epg", epg}}));
        // The moment is handed in as milliseconds since the epoch, so the result does not depend
        // on when the test runs.
        const auto p = c.currentProgramProgress(QDateTime::fromString(now, Qt::ISODate).toMSecsSinceEpoch());
        QCOMPARE(p ? QVariant(*p) : QVariant(), progress);
        const auto t = c.currentProgramTitle();
        QCOMPARE(t ? QVariant(*t) : QVariant(), title);
    }

    // The order of the badges is part of the result: container, quality, video codec, sound
    // layout, sound codec, sample rate. The comparison below is of whole lists, so a changed order
    // fails.
    void playerMediaInfo_data()
    {
        QTest::addColumn<QJsonObject>("fields");
        QTest::addColumn<QStringList>("badges");
        // m3u8 becomes HLS, HEVC becomes H.265 and EAC3 becomes E-AC3, so different spellings end
        // in one form of badge.
        QTest::newRow("HLS, quality, codecs")
            << QJsonObject{{"container_extension", "m3u8"}, {"quality", "FHD"}, {"name", "Film HEVC 5.1 EAC3"}}
            << QStringList{"HLS", "FHD", "H.265", "5.1", "E-AC3"};
        // The extension is trimmed to TS and equals the quality, so the second one is not added
        // again.
        QTest::newRow("one TS badge") << QJsonObject{{"name", "News"}, {"container_extension", "  TS "}, {"quality", "TS"}} << QStringList{"TS"};
        // The name mentions DTS-HD before 7.1, but the result follows the fixed order and not the
        // order of the text.
        QTest::newRow("layout before codec") << QJsonObject{{"name", "Film DTS-HD MA 7.1"}} << QStringList{"7.1", "DTS-HD"};
        QTest::newRow("other extensions upper-cased") << QJsonObject{{"container_extension", "mkv"}} << QStringList{"MKV"};
        // The last two badges can come from nothing but group_title, so that text is searched as
        // well as the name.
        QTest::newRow("DASH and the group's texts")
            << QJsonObject{{"container_extension", "MPD"}, {"group_title", "x264 stereo"}, {"quality", " 4K "}} << QStringList{"DASH", "4K", "H.264", "Stereo"};
        // The blank between the number and the unit is dropped, so "48 kHz" and "48kHz" give the
        // same badge.
        QTest::newRow("sample rate") << QJsonObject{{"name", "Concert AAC 48 kHz"}} << QStringList{"AAC", "48kHz"};
        // Atmos takes the place of the layout: 5.1 stands in the name but gets no badge. The mixed
        // case shows that upper and lower case do not matter in the search.
        QTest::newRow("sample rate without blank, Atmos first")
            << QJsonObject{{"name", "Live ATMOS 5.1 truehd 96khz"}} << QStringList{"Atmos", "TrueHD", "96kHz"};
        // Both texts are empty once trimmed. Without that check they would give empty badges.
        QTest::newRow("blank quality and extension give nothing") << QJsonObject{{"container_extension", " "}, {"quality", "  "}} << QStringList{};
    }
    void playerMediaInfo()
    {
        QFETCH(QJsonObject, fields);
        QFETCH(QStringList, badges);
        QCOMPARE(Channel::fromJson(channelWith(fields)).playerMediaInfo(), badges);
    }

    // The first kind is told from the start of the id, the second from the type, so the rows set
    // both fields and check each getter.
    void kinds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("comingSoon");
        QTest::addColumn<bool>("live");
        QTest::newRow("coming soon") << "coming_soon_123" << "movie" << true << false;
        // The same text further along in the id does not count.
        QTest::newRow("not at the start") << "123coming_soon_" << "movie" << false << false;
        QTest::newRow("live") << "7" << "live" << false << true;
        // The type is compared with its case, so "Live" is not a live channel.
        QTest::newRow("Live is not live") << "7" << "Live" << false << false;
    }
    void kinds()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        QFETCH(bool, comingSoon);
        QFETCH(bool, live);
        const Channel c = Channel::fromJson(channelWith({{"id", id}, {"type", type}}));
        QCOMPARE(c.isComingSoon(), comingSoon);
        QCOMPARE(c.isLive(), live);
    }

    // In contrast to the guide, the list of channels is strict: a single entry that is no object,
    // or that cannot be read, fails the whole category.
    void categories_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        // Made from the same base item as the other tests, so the channels placed in the rows are
        // valid unless a row adds a bad one.
        const QByteArray item = QJsonDocument(baseChannel()).toJson(QJsonDocument::Compact);
        // The same channel stands in the list twice, and both copies are kept. The total of 40 is
        // taken as given and need not agree with the 2 channels present.
        QTest::newRow("valid") << R"({"id":"k","name":"Films","type":"movie","display_order":2,"channels":[)" + item + "," + item +
                                      R"(],"total_count":40})"
                               << true;
        QTest::newRow("no display_order") << QByteArray(R"({"id":"k","name":"Films","type":"movie","channels":[]})") << false;
        QTest::newRow("display_order a text") << QByteArray(R"({"id":"k","name":"Films","type":"movie","display_order":"1","channels":[]})") << false;
        QTest::newRow("no type") << QByteArray(R"({"id":"k","name":"Films","display_order":1,"channels":[]})") << false;
        QTest::newRow("no channels") << QByteArray(R"({"id":"k","name":"Films","type":"movie","display_order":1})") << false;
        QTest::newRow("a channel that is not an object")
            << QByteArray(R"({"id":"k","name":"Films","type":"movie","display_order":1,"channels":[)" + item + R"(,3]})") << false;
        // The second entry is an object but lacks the other required keys, so it fails as a
        // channel would on its own.
        QTest::newRow("one malformed channel")
            << QByteArray(R"({"id":"k","name":"Films","type":"movie","display_order":1,"channels":[)" + item + R"(,{"id":"x"}]})") << false;
        QTest::newRow("total_count a text")
            << QByteArray(R"({"id":"k","name":"Films","type":"movie","display_order":1,"channels":[],"total_count":"4"})") << false;
    }
    void categories()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const QJsonObject object = QJsonDocument::fromJson(json).object();
        // Guards the rows themselves: a typing error in the JSON would give an empty object, which
        // lacks the required keys, and a row expected to fail would then pass for the wrong
        // reason.
        QVERIFY(!object.isEmpty());
        if (!ok) {
            QVERIFY_THROWS_EXCEPTION(FormatError, CategoryWithChannels::fromJson(object));
            return;
        }
        const auto c = CategoryWithChannels::fromJson(object);
        // These values belong to the single valid row. Another valid row with other contents would
        // need columns of its own for them.
        QCOMPARE(c.id(), QStringLiteral("k"));
        QCOMPARE(c.channels().size(), 2);
        QCOMPARE(c.totalCount(), 40);
    }

    void qmlReadsTheFieldsAndCannotChangeThem()
    {
        QQmlEngine engine;
        const Channel c = Channel::fromJson(fromText(R"({"id":"c1","source_id":"s1","name":"Film","type":"live",
            "created_at":"2024-01-01T10:00:00Z","tmdb_genres":[28],"tmdb_runtime":135,
            "epg":{"current_program":{"title":" Le Journal ","start_time":"2024-01-01T10:00:00Z",
                   "end_time":"2024-01-01T11:00:00Z","created_at":"2024-01-01T10:00:00Z"}}})"));
        // The engine gets the record wrapped as a QVariant, and the expressions below reach its
        // fields through the properties it shows to QML.
        engine.globalObject().setProperty(QStringLiteral("channel"), engine.toScriptValue(QVariant::fromValue(c)));
        // The result is turned into a QVariant so that one comparison serves texts and booleans
        // alike.
        const auto eval = [&](const char* code) { return engine.evaluate(QString::fromUtf8(code)).toVariant(); };
        QCOMPARE(eval("channel.name"), QVariant("Film"));
        // An optional without a value shows as null. The strict comparison matters, because
        // undefined would also pass with two equals signs.
        QCOMPARE(eval("channel.tmdbTitle === null"), QVariant(true));
        QCOMPARE(eval("channel.isLive"), QVariant(true));
        QCOMPARE(eval("channel.formattedRuntime"), QVariant("2h 15min"));
        // The programme keeps its title as received, blanks included; the trimming is done by the
        // channel's own getter, which the next line reads.
        QCOMPARE(eval("channel.epg.currentProgram.title"), QVariant(" Le Journal "));
        QCOMPARE(eval("channel.currentProgramTitle"), QVariant("Le Journal"));
        // This one takes a language and is therefore called as a method, whereas the getters above
        // are read as properties.
        QCOMPARE(eval("channel.localizedGenreNames('fr')[0]"), QVariant("Action"));
        // The result is dropped, so it does not matter whether the engine ignores the assignment
        // or reports an error. What counts is that the name reads the same afterwards.
        eval("channel.name = 'Other'");
        QCOMPARE(eval("channel.name"), QVariant("Film"));
        // The C++ value is checked too, as the script could be working on a copy.
        QCOMPARE(c.name(), QStringLiteral("Film"));
    }
};

VELTO_CORE_TEST_MAIN(TestChannel)
#include "tst_channel.moc"
