// What the stand-in backend makes of uploads before it stores them: the Xtream document's members
// and their order, the titles it reads from the grouped lists, playlists sorted by their entries'
// addresses, and guide files. Then what its TMDB matching gives the titles (pure functions of
// their ids, which the application's records read) and the home feeds it serves from them, on a
// running stand-in with its image service: popular titles, recommendations, coming soon, genres
// per language, trailers, their pictures and their faults. Last the profile's library made of the
// same titles: favourites, custom lists and the titles of the watch history.
#include "SyncImport.h"
#include "TmdbFixture.h"
#include "records/Channel.h"
#include "records/TmdbVideo.h"
#include "records/WatchHistoryItem.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cmath>

#include <httplib.h>

using namespace ::standin;
using velto::test::memoryStorage;
using velto::test::modelIds;
using velto::test::StandinBackend;
using velto::test::StandinImages;

namespace {

// Turns single quotes into double quotes, so that JSON can be written in C++ literals without
// escapes. Each apostrophe is replaced, also inside values, so a document passed here must not
// contain one as text.
std::string js(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c == '\'')
            c = '"';
    return s;
}

// The account is awkward on purpose: the address ends in a slash, the user name has a space and
// the password a slash. xtreamDocument can so check that the slash after the host is not doubled
// and that name and password each stay one path segment.
const XtreamAccount kAccount{"http://host:8080/", "us er", "p/w"};

// Makes a catalogue item whose name and address follow from its id: "film06" is named "FILM06" and
// streams from ".../film06". Later tests rely on this. Without a type the member is left out, as
// for the items that initTestCase puts inside a typed category.
QJsonObject title(const QString& id, const QString& type = {})
{
    QJsonObject item{{"id", id}, {"name", id.toUpper()}, {"stream_url", "http://media.example/" + id}};
    if (!type.isEmpty())
        item.insert("type", type);
    return item;
}

// Numbers run from 1 and are padded to two digits, so titles("film", 12) gives film01 to film12.
// The test rows name titles by these ids, such as film03 or show05.
QJsonArray titles(const QString& prefix, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(title(QStringLiteral("%1%2").arg(prefix).arg(i, 2, 10, QLatin1Char('0'))));
    return list;
}

// Goes through compact JSON text, as the two libraries share no value type. A whole number that Qt
// writes without a fraction still equals a floating one in nlohmann, which compares numbers by
// value.
nlohmann::json toNlohmann(const QJsonObject& object)
{
    return nlohmann::json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString());
}

// Reads a JSON array of numbers; an element that is not a number throws and so fails the test.
QList<qint64> integers(const nlohmann::json& list)
{
    QList<qint64> out;
    for (const auto& n : list)
        out << n.get<qint64>();
    return out;
}

}  // namespace

// The tests share one running backend and one profile. Qt runs initTestCase first and then the
// slots in the order they are declared, so a test that changes the profile affects those after it.
// Some counts depend on that order: listsHoldTheirTitles expects exactly two lists and has to stay
// before libraryWritesAreRefused, whose data function creates another.
class TestStandinImport : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    // Its address is given to the backend in initTestCase, and compareWithFixture passes the same
    // one to the fixture, so that the picture addresses on both sides agree.
    StandinImages m_images;
    // Access token of the account that owns m_profile; get() and the other requests made on the
    // account's behalf send it.
    QString m_token;
    // The profile that the path helpers use when none is named.
    QString m_profile;
    // The active source, which holds the matched titles, the unmatched film, the hidden film and
    // the live channel.
    QString m_source;
    // Matched titles the profile sees; beside them an unmatched film, a film of a hidden
    // category, a film of an inactive source and a live channel.
    QStringList m_movies;
    QStringList m_series;

    // The rest is appended as it is, so it has to bring its own leading slash. Both values go into
    // one arg call, which fills the two places in a single pass: a percent sign followed by a
    // digit inside either value is not taken for another place.
    QString profilePath(const QString& rest, const QString& profile = {}) const
    {
        return QStringLiteral("/profiles/%1%2").arg(profile.isEmpty() ? m_profile : profile, rest);
    }

    // Returns the whole reply and checks nothing, so that tests can also ask for paths that are
    // meant to be refused.
    StandinBackend::Reply get(const QString& rest, const QString& profile = {})
    {
        return m_backend.send("GET", profilePath(rest, profile), m_token);
    }

    // The reply's "channels"; empty when it is not a success.
    QJsonArray channels(const QString& rest, const QString& profile = {})
    {
        const auto reply = get(rest, profile);
        return reply.status == 200 ? reply.json.toObject().value("channels").toArray() : QJsonArray();
    }

    // Creates a source and returns its id. A member missing on the way down turns into an empty
    // object and in the end into an empty string, which is what initTestCase checks for.
    QString addSource(const QString& name, const QString& profile = {})
    {
        return m_backend
            .call("POST", profilePath("/sources", profile), m_token, {{"name", name}, {"url", "http://m3u.example/" + name + ".m3u"}})
            .toObject()
            .value("source")
            .toObject()
            .value("id")
            .toString();
    }

    // The keys the matching adds to a title, as the fixture makes them.
    void compareWithFixture(const QJsonObject& channel, const QString& type)
    {
        // The time of the match cannot be known beforehand, so it is taken from the channel itself
        // and handed to the fixture. The remaining inputs are the id, the type and the address of
        // the image service.
        const std::string id = channel.value("id").toString().toStdString();
        const auto expected = tmdb::fieldsJson(id, type.toStdString(), channel.value("tmdb_matched_at").toString().toStdString(),
                                               m_images.url().toStdString());
        const auto actual = toNlohmann(channel);
        // The comparison goes one way: each key of the fixture must be in the channel with an
        // equal value, while members of the channel that the fixture lacks, such as its name, are
        // ignored. A mismatch records the failure and leaves this helper, not the test that called
        // it.
        for (const auto& [key, value] : expected.items())
            QVERIFY2(actual.contains(key) && actual[key] == value, key.c_str());
    }

private slots:
    // Each step feeds the next: the account gives the token, the token the profile, the profile
    // its sources, and the sources take the seeded titles. The image service starts before its
    // address is read for the backend.
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        m_backend.setImagesUrl(m_images.url());
        m_token = m_backend.registerUser(QStringLiteral("feeds@example.com"), QStringLiteral("password1")).access;
        m_profile = m_backend.createProfile(m_token, QStringLiteral("Main"));
        m_source = addSource("den");
        const QString inactive = addSource("attic");
        QVERIFY(!m_source.isEmpty() && !inactive.isEmpty());

        // The numbers of titles are part of the expectations further down: twelve films and six
        // series, so eighteen in the recommendations. Changing them here means changing those rows
        // and limits too.
        const QJsonArray movies = titles("film", 12);
        const QJsonArray series = titles("show", 6);
        m_movies = modelIds(movies);
        m_series = modelIds(series);
        // The items carry no type of their own here; their category has it. The single titles in
        // "late" and "news" serve as the hidden film and the live channel.
        QVERIFY(m_backend
                    .seedCatalogue({{"source_id", m_source},
                                    {"categories",
                                     QJsonArray{QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"}, {"items", movies}},
                                                QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"}, {"items", series}},
                                                QJsonObject{{"id", "late"}, {"type", "movie"}, {"name", "Late"}, {"items", QJsonArray{title("hidden1")}}},
                                                QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"}, {"items", QJsonArray{title("live1")}}}}}})
                    .toObject()
                    .contains("items"));
        // Without replace the titles seeded just before stay in the source. Without match, raw1
        // keeps no TMDB data, so the tests expect it to have no trailers and to be missing from
        // the feeds.
        QVERIFY(m_backend.seedCatalogue({{"source_id", m_source}, {"replace", false}, {"match", false}, {"items", QJsonArray{title("raw1", "movie")}}})
                    .toObject()
                    .contains("items"));
        // This film is seeded while its source is still active; the source is switched off at the
        // end of this method. Here the item names its type itself, as it stands in no category.
        QVERIFY(m_backend.seedCatalogue({{"source_id", inactive}, {"items", QJsonArray{title("attic1", "movie")}}}).toObject().contains("items"));
        // Hides the category of hidden1 for this profile. The film stays in the catalogue: it can
        // still be marked as a favourite and asked for its trailers, but the feeds and the list of
        // favourites leave it out.
        QCOMPARE(m_backend.send("POST", profilePath("/hidden-categories/late"), m_token).status, 200);
        // The update sends the name and address again beside the flag. From here on attic1 is
        // expected to be unknown to the profile, with 404 for its videos, for favourites and for
        // list items.
        QCOMPARE(m_backend
                     .send("PUT", profilePath("/sources/" + inactive), m_token,
                           {{"name", "attic"}, {"url", "http://m3u.example/attic.m3u"}, {"is_active", false}})
                     .status,
                 200);
    }

    // Runs after each test function and after each data row, so a fault that a failed test did not
    // use up cannot answer a request of the next one.
    void cleanup() { m_backend.clearFaults(); }

    void xtreamDocument()
    {
        // Four streams in three grouped lists: two films under "1", a series under "3" and a
        // channel under "5". The second film has a null name. Only the films have a category entry
        // to go with their group.
        const ImportBatch batch = parseXtreamUpload(
            js("{'vod_categories':[{'category_id':'1','category_name':'Films'}],"
               "'vod_streams':{'1':[{'stream_id':7,'name':'A','container_extension':'mkv','stream_icon':'http://i/a.jpg'},{'name':null}]},"
               "'series_categories':[],'series_list':{'3':[{'series_id':'9','name':'S','cover':'c'}]},"
               "'live_categories':[],'live_streams':{'5':[{'stream_id':2,'name':'L','epg_channel_id':'l.tv','tv_archive':1}]},"
               "'supports_hls':true}"),
            kAccount);
        // All four streams count as entries, but the film without a name becomes no item, which
        // leaves three.
        QCOMPARE(batch.entries, 4);
        QCOMPARE(batch.items.size(), size_t(3));
        QCOMPARE(batch.categories.size(), size_t(1));
        // The base address already ends in a slash, and only one may follow the port. The space
        // becomes %20 and the slash of the password %2F; left as it is, that slash would add a
        // path segment. The ending comes from container_extension.
        QCOMPARE(batch.items[0].item["stream_url"].get<std::string>(), std::string("http://host:8080/movie/us%20er/p%2Fw/7.mkv"));
        // The stream object names no category. The id is the key of the group in which the film
        // was listed.
        QCOMPARE(batch.items[0].categoryProviderId.value(), std::string("1"));
        QCOMPARE(batch.items[1].type, std::string("series"));
        // The channel has no extension of its own; the document sets supports_hls, and the
        // expected address is that of an HLS playlist.
        QCOMPARE(batch.items[2].item["stream_url"].get<std::string>(), std::string("http://host:8080/live/us%20er/p%2Fw/2.m3u8"));
        // The upload gives the number 1, while the item must hold a real boolean: get<bool> throws
        // on a number.
        QCOMPARE(batch.items[2].item["tv_archive"].get<bool>(), true);
    }

    // Each row breaks one thing and keeps the rest in shape: the first two members swapped,
    // supports_hls left out, an array where an object keyed by category belongs, and text that
    // ends too early.
    void xtreamDocumentRefused_data()
    {
        QTest::addColumn<QString>("document");
        QTest::newRow("members out of order")
            << QString::fromStdString(js("{'vod_streams':{},'vod_categories':[],'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{},'supports_hls':false}"));
        QTest::newRow("a member missing")
            << QString::fromStdString(js("{'vod_categories':[],'vod_streams':{},'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{}}"));
        QTest::newRow("a grouped list that is a list")
            << QString::fromStdString(js("{'vod_categories':[],'vod_streams':[],'series_categories':[],'series_list':{},"
                                         "'live_categories':[],'live_streams':{},'supports_hls':false}"));
        QTest::newRow("not JSON") << QStringLiteral("{");
    }
    void xtreamDocumentRefused()
    {
        QFETCH(QString, document);
        // Only an ImportError passes, so an exception of the JSON library that escapes the parser
        // fails the row.
        QVERIFY_THROWS_EXCEPTION(ImportError, parseXtreamUpload(document.toStdString(), kAccount));
    }

    void playlist()
    {
        // The line ends are mixed on purpose: the header and the first entry end in a carriage
        // return and a line feed, the others in a line feed alone. Values and addresses must come
        // out the same way from both.
        const ImportBatch batch = parseM3u(
            "#EXTM3U url-tvg=\"http://g/guide.xml\"\r\n"
            "#EXTINF:-1 tvg-id=\"tf1.tv\" tvg-logo=\"http://l\" group-title=\"FR\",TF1\r\nhttp://p/live/u/p/1.ts\r\n"
            "#EXTINF:-1 group-title=\"Films\",Film\nhttp://p/movie/u/p/2.mp4\n"
            "#EXTINF:-1 group-title=\"Séries\",Show S01 E01\nhttp://p/series/u/p/3.mkv\n"
            "#EXTINF:-1 group-title=\"Séries\",Show S01 E02\nhttp://p/series/u/p/4.mkv\n");
        QCOMPARE(batch.entries, 4);
        QCOMPARE(batch.guideUrls, std::vector<std::string>{"http://g/guide.xml"});
        // Four entries give three items, because the two episodes of "Show" are joined. The series
        // takes the name without "S01 E01" and "S01 E02", and counts two episodes.
        QCOMPARE(batch.items.size(), size_t(3));
        QCOMPARE(batch.items[0].type, std::string("live"));
        QCOMPARE(batch.items[0].item["tvg_id"].get<std::string>(), std::string("tf1.tv"));
        // The extension is read from the end of the address, here "2.mp4".
        QCOMPARE(batch.items[1].item["container_extension"].get<std::string>(), std::string("mp4"));
        QCOMPARE(batch.items[2].item["name"].get<std::string>(), std::string("Show"));
        QCOMPARE(batch.items[2].item["episode_count"].get<int>(), 2);
        QCOMPARE(batch.categories.size(), size_t(3));
        // Text without the playlist header, such as an error page sent in place of a playlist,
        // must be refused and not read as an empty playlist.
        QVERIFY_THROWS_EXCEPTION(ImportError, parseM3u("<html>not a playlist</html>"));
    }

    void guideFile()
    {
        // The first programme has an entity in its channel attribute and another in its title, and
        // both must be decoded. The second has a readable stop and title but a start that is no
        // time, so it is left out without failing the file.
        const auto programmes = parseXmltv(
            "<tv><programme start=\"20240101120000 +0100\" stop=\"20240101130000 +0100\" channel=\"a&amp;b\">"
            "<title lang=\"fr\">Journal &amp; météo</title><desc>Les infos</desc></programme>"
            "<programme start=\"bad\" stop=\"20240101130000 +0000\" channel=\"x\"><title>skip</title></programme></tv>").programmes;
        QCOMPARE(programmes.size(), size_t(1));
        QCOMPARE(programmes[0]["tvg_id"].get<std::string>(), std::string("a&b"));
        QCOMPARE(programmes[0]["title"].get<std::string>(), std::string("Journal & météo"));
        // Noon at +0100 is 11:00 UTC. 1 January 2024 begins at 1704067200, and eleven hours add
        // 39600 seconds, which gives 1704106800. Ignoring the zone would give a value 3600 higher.
        QCOMPARE(programmes[0]["start"].get<std::int64_t>(), std::int64_t(1704106800));
        QCOMPARE(programmes[0]["end"].get<std::int64_t>() - programmes[0]["start"].get<std::int64_t>(), std::int64_t(3600));
    }

    void gzip()
    {
        // Plain text yields no value, so a caller can tell it from a compressed upload that
        // unpacks to nothing. Empty input is too short for the gzip mark and does not count as
        // gzip.
        QVERIFY(!gunzip("plain text").has_value());
        QVERIFY(!isGzip(""));
    }

    void theGenreTableIsTheApplications()
    {
        QList<qint64> ids;
        QStringList english;
        QStringList french;
        for (const auto& genre : tmdb::genres()) {
            ids << genre.id;
            english << QString::fromUtf8(genre.english);
            french << QString::fromUtf8(genre.french);
        }
        QCOMPARE(ids.size(), 27);
        // As many different ids as entries, so no id is listed twice.
        QCOMPARE(QSet<qint64>(ids.begin(), ids.end()).size(), 27);
        QJsonArray list;
        for (qint64 id : ids)
            list.append(id);
        const auto channel = velto::Channel::fromJson(
            {{"id", "g"}, {"source_id", "s"}, {"name", "G"}, {"type", "movie"}, {"created_at", "2025-01-01T00:00:00Z"}, {"tmdb_genres", list}});
        QCOMPARE(channel.localizedGenreNames("en"), english);
        QCOMPARE(channel.localizedGenreNames("fr"), french);
    }

    // The ids differ in form on purpose. The one with a slash, a question mark, a space and an
    // accent matters because picture addresses are built for it as well.
    void theFixtureIsAPureFunctionOfTheId_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("type");
        QTest::newRow("an imported film") << "movie-3f2a9c0d1e4b5a6978695a4b" << "movie";
        QTest::newRow("a seeded film") << "m1" << "movie";
        QTest::newRow("a series") << "series-77aa01" << "series";
        QTest::newRow("an id with reserved characters") << "a/b?c d&é" << "series";
        QTest::newRow("an announced title") << "coming_soon_3" << "movie";
    }
    void theFixtureIsAPureFunctionOfTheId()
    {
        QFETCH(QString, id);
        QFETCH(QString, type);
        const std::string i = id.toStdString();
        const std::string t = type.toStdString();
        const auto fields = tmdb::fieldsJson(i, t, "2025-01-01T00:00:00Z", "http://img.test:1/");
        // Two calls with the same arguments must give the same text, so a random value or a clock
        // reading inside the fixture would show up here.
        QCOMPARE(fields.dump(), tmdb::fieldsJson(i, t, "2025-01-01T00:00:00Z", "http://img.test:1/").dump());
        // One more letter in the id must give another TMDB id.
        QVERIFY(fields["tmdb_id"] != tmdb::fieldsJson(i + "x", t, "2025-01-01T00:00:00Z", "http://img.test:1/")["tmdb_id"]);
        // Title, overview, poster and backdrop each have a French twin that must differ, or a
        // screen showing the wrong language would pass unnoticed.
        for (const std::string key : {"tmdb_title", "tmdb_overview", "tmdb_poster_url", "tmdb_backdrop_url"})
            QVERIFY2(fields[key] != fields[key + "_fr"], key.c_str());
        QVERIFY(fields["tmdb_poster_url"].get<std::string>().rfind("http://img.test:1/tmdb/poster/", 0) == 0);
        QVERIFY(fields["tmdb_backdrop_url"].get<std::string>().rfind("http://img.test:1/tmdb/backdrop/", 0) == 0);

        // The application reads every key with its type.
        QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(fields.dump())).object();
        // The fixture gives the TMDB members; the channel's own are added by hand so that the
        // application's reader gets a full record.
        json.insert("id", id);
        json.insert("source_id", "s");
        json.insert("name", "Name");
        json.insert("type", type);
        json.insert("created_at", "2025-01-01T00:00:00Z");
        const auto channel = velto::Channel::fromJson(json);
        QCOMPARE(channel.localizedTitle("en"), QString::fromStdString(fields["tmdb_title"].get<std::string>()));
        QCOMPARE(channel.localizedTitle("fr"), QString::fromStdString(fields["tmdb_title_fr"].get<std::string>()));
        const double rating = channel.tmdbRating().value();
        QVERIFY(rating >= 0 && rating <= 10);
        // A rating has at most one decimal: 7.3 becomes 73 and returns to 7.3, whereas 7.25 would
        // come back as 7.3 and fail.
        QCOMPARE(std::round(rating * 10) / 10, rating);
        // The years lie in a fixed range that does not follow the clock. Announced titles are
        // tested apart, against the current year.
        QVERIFY(channel.tmdbYear().value() >= 1975 && channel.tmdbYear().value() < 2025);
        QVERIFY(channel.formattedRuntime().has_value());
        QVERIFY(!channel.tmdbCertification().value().isEmpty());
        const auto genres = channel.tmdbGenres().value();
        QVERIFY(genres.size() >= 1 && genres.size() <= 3);
        QCOMPARE(QSet<qint64>(genres.begin(), genres.end()).size(), genres.size());
        // The table marks which genres films can have and which series can have, so each genre
        // must be known and marked for the title's own kind.
        for (qint64 genre : genres) {
            const auto it = std::find_if(tmdb::genres().begin(), tmdb::genres().end(), [&](const auto& g) { return g.id == genre; });
            QVERIFY(it != tmdb::genres().end() && (type == "series" ? it->series : it->movie));
        }

        const auto english = tmdb::videosJson(i, "en", "http://img.test:1");
        const auto french = tmdb::videosJson(i, "fr", "http://img.test:1");
        QCOMPARE(english.dump(), tmdb::videosJson(i, "en", "http://img.test:1").dump());
        QVERIFY(english.size() >= 1 && english.size() <= 2);
        // Both languages offer the same number of videos, which lets the loop compare them by
        // position: the name and the video key have to differ at each place.
        QCOMPARE(french.size(), english.size());
        for (std::size_t n = 0; n < english.size(); ++n) {
            const auto video = velto::TmdbVideo::fromJson(QJsonDocument::fromJson(QByteArray::fromStdString(english[n].dump())).object());
            QVERIFY(video.url().startsWith("https://www.youtube.com/watch?v="));
            QVERIFY(video.thumbnailUrl().value().startsWith("http://img.test:1/tmdb/backdrop/"));
            QVERIFY(english[n]["name"] != french[n]["name"]);
            QVERIFY(english[n]["key"] != french[n]["key"]);
        }
    }

    void theMatchingOfAnImportFillsTheFields()
    {
        // The import goes to a profile and source of its own. In the shared profile its film and
        // series would upset the counts that later tests expect.
        const QString profile = m_backend.createProfile(m_token, QStringLiteral("Uploads"));
        const QString source = addSource("upload", profile);
        // One entry of each kind, so that browsing by type must find exactly one title each time.
        const std::string playlist = "#EXTM3U\n"
                                     "#EXTINF:-1 group-title=\"Films\",Film\nhttp://p/movie/u/p/2.mp4\n"
                                     "#EXTINF:-1 group-title=\"Séries\",Show S01 E01\nhttp://p/series/u/p/3.mkv\n"
                                     "#EXTINF:-1 group-title=\"FR\",TF1\nhttp://p/live/u/p/1.ts\n";
        // The request is made directly because its body is playlist text and not JSON. The "/api"
        // prefix has to be written out here, unlike in the paths given to m_backend.
        httplib::Client client("127.0.0.1", m_backend.port());
        client.set_read_timeout(10);
        const auto reply = client.Post(("/api" + profilePath("/sources/" + source + "/sync/m3u", profile)).toStdString(),
                                       httplib::Headers{{"Authorization", "Bearer " + m_token.toStdString()}}, playlist, "audio/x-mpegurl");
        QVERIFY(reply && reply->status == 200);
        // The reply is a stream of events, so the status alone does not tell how the import ended;
        // the result event does.
        QVERIFY(reply->body.find("event: result") != std::string::npos);
        // The titles are matched apart from the upload's reply, so the source is read again until
        // it reports its first match as done. A source that is not in the list counts as not done.
        const auto matched = [&] {
            for (const QJsonValue& s : m_backend.call("GET", profilePath("/sources", profile), m_token).toObject().value("sources").toArray())
                if (s.toObject().value("id").toString() == source)
                    return s.toObject().value("tmdb_initial_match_done").toBool();
            return false;
        };
        QVERIFY(velto::test::waitUntil(matched));

        for (const QString& type : {QStringLiteral("movie"), QStringLiteral("series"), QStringLiteral("live")}) {
            const QJsonArray imported = channels("/browse?type=" + type, profile);
            QVERIFY2(imported.size() == 1, qPrintable(type));
            const QJsonObject channel = imported.first().toObject();
            // Live channels are not matched, so this one must not have received a TMDB title.
            if (type == "live") {
                QVERIFY(!channel.contains("tmdb_title"));
                continue;
            }
            // compareWithFixture takes the match time from the channel, so its presence is checked
            // here first.
            QVERIFY(channel.value("tmdb_matched_at").isString());
            compareWithFixture(channel, type);
        }
    }

    // The limit is an upper bound: asking for 200 films gives the twelve there are, and asking for
    // one series gives one of the six.
    void popularTitlesAreTheBestRatedOfTheirKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("expected");
        QTest::newRow("films, the home's ten") << "movie" << 10 << 10;
        QTest::newRow("every film") << "movie" << 200 << 12;
        QTest::newRow("one series") << "series" << 1 << 1;
        QTest::newRow("every series") << "series" << 50 << 6;
    }
    void popularTitlesAreTheBestRatedOfTheirKind()
    {
        QFETCH(QString, type);
        QFETCH(int, limit);
        QFETCH(int, expected);
        const QJsonArray list = channels(QStringLiteral("/popular?type=%1&limit=%2").arg(type).arg(limit));
        QCOMPARE(list.size(), expected);
        const QStringList& kind = type == "movie" ? m_movies : m_series;
        // Ratings end at 10, so starting at 11 lets the first title pass whatever its rating is.
        double previous = 11;
        for (const QJsonValue& value : list) {
            const QJsonObject channel = value.toObject();
            QVERIFY2(kind.contains(channel.value("id").toString()), qPrintable(channel.value("id").toString()));
            QCOMPARE(channel.value("type").toString(), type);
            const double rating = channel.value("tmdb_rating").toDouble();
            // Equal ratings may follow each other; only a rise is wrong.
            QVERIFY(rating <= previous);
            previous = rating;
            compareWithFixture(channel, type);
            QCOMPARE(velto::Channel::fromJson(channel).id(), channel.value("id").toString());
        }
        // Asking again must give the same list in the same order, also among titles of equal
        // rating.
        QCOMPARE(channels(QStringLiteral("/popular?type=%1&limit=%2").arg(type).arg(limit)), list);
    }

    void recommendationsMixFilmsAndSeries()
    {
        // The limit lies above the eighteen matched titles, so all of them should come. The
        // unmatched, hidden, inactive and live ones would show up as extra ids in the comparison
        // of the sets.
        const QJsonArray all = channels("/recommendations?limit=40");
        QStringList ids = modelIds(all);
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()), QSet<QString>(m_movies.begin(), m_movies.end()) + QSet<QString>(m_series.begin(), m_series.end()));
        QVERIFY(ids != m_movies + m_series);  // a mix, not the catalogue's order
        QCOMPARE(channels("/recommendations?limit=40"), all);
        // A smaller limit must cut the same order short and not draw a new mix.
        QCOMPARE(modelIds(channels("/recommendations?limit=5")), ids.mid(0, 5));
    }

    void comingSoonTitlesAreAnnouncedOnes()
    {
        const QJsonArray list = channels("/coming-soon?limit=20");
        // Sixteen titles are announced in all, so a limit of 20 does not fill up.
        QCOMPARE(list.size(), 16);
        const int year = QDateTime::currentDateTimeUtc().date().year();
        QSet<QString> types;
        for (const QJsonValue& value : list) {
            const auto channel = velto::Channel::fromJson(value.toObject());
            QVERIFY(channel.id().startsWith("coming_soon_"));
            QVERIFY(channel.isComingSoon());
            QVERIFY(channel.streamUrl().isEmpty());
            // Measured against the current year in UTC and not a fixed one, so that the titles
            // stay in the future however late the test is run.
            QVERIFY(channel.tmdbYear().value() > year);
            // A title that is not out yet has no rating, and above it has no address to play
            // either.
            QVERIFY(!channel.tmdbRating());
            QVERIFY(channel.localizedTitle("fr") != channel.localizedTitle("en"));
            QVERIFY(channel.localizedBackdropImage("en").has_value());
            types << channel.type();
        }
        QCOMPARE(types, (QSet<QString>{"movie", "series"}));
        QCOMPARE(modelIds(channels("/coming-soon?limit=3")), modelIds(list).mid(0, 3));
    }

    void genresAreThoseOfTheKindsTitlesInTheLanguage_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("lang");
        QTest::newRow("films in English") << "movie" << "en";
        QTest::newRow("films in French") << "movie" << "fr";
        QTest::newRow("series in English") << "series" << "en";
        QTest::newRow("series in French") << "series" << "fr";
    }
    void genresAreThoseOfTheKindsTitlesInTheLanguage()
    {
        QFETCH(QString, type);
        QFETCH(QString, lang);
        // The expected names are worked out from the fixture: first the genres of the seeded
        // titles of this kind, then their names in the order of the table. The reply must keep
        // that order, as the lists are compared place by place.
        QSet<qint64> used;
        for (const QString& id : type == "movie" ? m_movies : m_series)
            for (qint64 genre : integers(tmdb::fieldsJson(id.toStdString(), type.toStdString(), "", "")["tmdb_genres"]))
                used << genre;
        QStringList expected;
        for (const auto& genre : tmdb::genres())
            if (used.contains(genre.id))
                expected << QString::fromUtf8(lang == "fr" ? genre.french : genre.english);
        const auto reply = get(QStringLiteral("/genres?type=%1&lang=%2").arg(type, lang));
        QCOMPARE(reply.status, 200);
        QStringList names;
        for (const QJsonValue& name : reply.json.toObject().value("genres").toArray())
            names << name.toString();
        QVERIFY(!names.isEmpty());
        QCOMPARE(names, expected);
    }

    // hidden1 has trailers although the feeds leave it out: hiding a category does not close off
    // its titles. The unmatched film and the live channel are known titles, so they answer 200
    // with an empty list and not 404.
    void videosAreTrailersOfMatchedTitles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("trailers");
        QTest::newRow("a matched film") << "film03" << true;
        QTest::newRow("a matched series") << "show02" << true;
        QTest::newRow("an announced title") << "coming_soon_4" << true;
        QTest::newRow("a film of a hidden category") << "hidden1" << true;
        QTest::newRow("an unmatched film") << "raw1" << false;
        QTest::newRow("a live channel") << "live1" << false;
    }
    void videosAreTrailersOfMatchedTitles()
    {
        QFETCH(QString, id);
        QFETCH(bool, trailers);
        // Gathers the names from both languages, so the check after the loop needs the English and
        // the French official trailer.
        QStringList names;
        for (const QString lang : {"en", "fr"}) {
            const auto reply = get(QStringLiteral("/channels/%1/videos?lang=%2").arg(id, lang));
            QCOMPARE(reply.status, 200);
            const QJsonArray videos = reply.json.toObject().value("videos").toArray();
            QCOMPARE(!videos.isEmpty(), trailers);
            for (const QJsonValue& v : videos)
                names << velto::TmdbVideo::fromJson(v.toObject()).name();
        }
        if (trailers)
            QVERIFY(names.contains("Official Trailer") && names.contains("Bande-annonce officielle"));
    }

    void feedsLeaveOutWhatTheProfileDoesNotSee()
    {
        QStringList seen;
        for (const QString& path : {"/popular?type=movie&limit=200", "/recommendations?limit=200"})
            seen << modelIds(channels(path));
        // channels() gives an empty list when a request fails, and an empty list would pass the
        // checks below. Twelve films and eighteen recommendations make thirty, so more than twelve
        // proves that both requests brought titles.
        QVERIFY(seen.size() > 12);
        for (const QString& id : {"raw1", "hidden1", "attic1", "live1"})
            QVERIFY2(!seen.contains(id), qPrintable(id));
    }

    // 200 is the highest limit accepted, as "every film" shows above, and 201 is refused. Wrong
    // parameters give 400, while a title the profile cannot reach gives 404.
    void badRequestsAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("popular without a type") << "/popular?limit=10" << 400;
        QTest::newRow("popular live channels") << "/popular?type=live" << 400;
        QTest::newRow("a limit of nothing") << "/recommendations?limit=0" << 400;
        QTest::newRow("a limit that is no number") << "/coming-soon?limit=ten" << 400;
        QTest::newRow("a limit too large") << "/popular?type=movie&limit=201" << 400;
        QTest::newRow("genres without a type") << "/genres?lang=en" << 400;
        QTest::newRow("genres in another language") << "/genres?type=movie&lang=de" << 400;
        QTest::newRow("videos of an unknown title") << "/channels/nothing/videos?lang=en" << 404;
        QTest::newRow("videos of an inactive source's film") << "/channels/attic1/videos?lang=en" << 404;
    }
    void badRequestsAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QCOMPARE(get(path).status, status);
    }

    // A valid token of another account gets 404, the same answer as for something that does not
    // exist, so the reply does not confirm that the profile is there. No token at all gives 401.
    void feedsBelongToTheProfilesAccount()
    {
        const QString stranger = m_backend.registerUser(QStringLiteral("stranger@example.com"), QStringLiteral("password1")).access;
        QCOMPARE(m_backend.send("GET", profilePath("/popular?type=movie"), stranger).status, 404);
        QCOMPARE(m_backend.send("GET", profilePath("/coming-soon"), QString()).status, 401);
    }

    void faultSwitchesApplyToTheFeeds()
    {
        // The path is given without a query and still applies to requests that have one. With
        // times set to 1 the fault answers the first request, and the second must work again.
        m_backend.addFault({{"path", profilePath("/popular")}, {"status", 503}, {"times", 1}});
        // The star stands for the rest of the path, here "film01/videos".
        m_backend.addFault({{"path", profilePath("/channels/*")}, {"status", 500}, {"times", 1}});
        QCOMPARE(get("/popular?type=movie&limit=10").status, 503);
        QCOMPARE(get("/popular?type=movie&limit=10").status, 200);
        QCOMPARE(get("/channels/film01/videos?lang=en").status, 500);
        QCOMPARE(get("/channels/film01/videos?lang=en").status, 200);
    }

    void theImageServiceDrawsThePictures()
    {
        const QJsonObject film = channels("/popular?type=movie&limit=1").first().toObject();
        // The last of the best two is the second best film, a title other than the first, whose
        // pictures must therefore look different.
        const QJsonObject other = channels("/popular?type=movie&limit=2").last().toObject();
        // Fetches a picture by its full address, keeping path and query encoded as they came.
        // Anything but a PNG sent with status 200 gives an empty array.
        const auto fetch = [](const QString& url) {
            const QUrl address(url);
            httplib::Client client("127.0.0.1", address.port());
            const auto reply = client.Get(address.path(QUrl::FullyEncoded).toStdString() +
                                          (address.hasQuery() ? "?" + address.query(QUrl::FullyEncoded).toStdString() : ""));
            return reply && reply->status == 200 && reply->get_header_value("Content-Type") == "image/png" ? QByteArray::fromStdString(reply->body) : QByteArray();
        };
        struct Case {
            const char* key;
            QSize size;
        };
        for (const Case& c : {Case{"tmdb_poster_url", {342, 513}}, Case{"tmdb_backdrop_url", {780, 438}}}) {
            const QString url = film.value(c.key).toString();
            QVERIFY2(url.startsWith(m_images.url()), qPrintable(url));
            const QByteArray picture = fetch(url);
            QCOMPARE(QImage::fromData(picture, "PNG").size(), c.size);
            // The same address must give the same bytes, not merely a picture that looks alike.
            QCOMPARE(fetch(url), picture);
            QVERIFY(fetch(other.value(c.key).toString()) != picture);
        }
        QVERIFY(fetch(film.value("tmdb_poster_url_fr").toString()) != fetch(film.value("tmdb_poster_url").toString()));
        // A width alone keeps the proportions: 342 by 513 at a width of 100 gives a height of 150.
        // The parameter is joined with "&" because the poster's address already has a query.
        QCOMPARE(QImage::fromData(fetch(film.value("tmdb_poster_url").toString() + "&w=100"), "PNG").size(), QSize(100, 150));
    }

    void favouritesFollowTheToggles()
    {
        // Returns the state the reply reports after the toggle. A failed request gives a null
        // value, which equals neither true nor false, so it cannot pass for an expected state.
        const auto toggle = [&](const QString& id) {
            const auto reply = m_backend.send("POST", profilePath("/favorites/" + id), m_token);
            return reply.status == 200 ? reply.json.toObject().value("is_favorited") : QJsonValue();
        };
        struct Step {
            const char* id;
            bool favourite;
        };
        // film03 is marked and then unmarked, so four marks remain, in the order they were made:
        // show03, live1, hidden1, film04.
        for (const Step& step : {Step{"film03", true}, Step{"show03", true}, Step{"live1", true}, Step{"hidden1", true},
                                 Step{"film03", false}, Step{"film04", true}})
            QCOMPARE(toggle(step.id), QJsonValue(step.favourite));
        const QStringList expected{"show03", "live1", "hidden1", "film04"};
        QStringList ids;
        for (const QJsonValue& id : get("/favorites/ids").json.toObject().value("ids").toArray())
            ids << id.toString();
        QCOMPARE(ids, expected);

        // The titles leave out the hidden category's, which keeps its mark.
        const QStringList listed{"show03", "live1", "film04"};
        const QJsonArray favourites = channels("/favorites");
        QCOMPARE(modelIds(favourites), listed);
        const velto::Channel show = velto::Channel::fromJson(favourites.first().toObject());
        QCOMPARE(show.name(), QStringLiteral("SHOW03"));
        QCOMPARE(show.streamUrl(), QStringLiteral("http://media.example/show03"));
        QVERIFY(show.tmdbPosterUrl().has_value());
        compareWithFixture(favourites.first().toObject(), "series");
        QCOMPARE(modelIds(channels("/favorites?limit=2")), listed.mid(0, 2));

        // A second toggle takes each mark away, hidden1's included, which leaves the shared
        // profile without favourites as it was before.
        for (const QString& id : expected)
            QCOMPARE(toggle(id), QJsonValue(false));
        QVERIFY(channels("/favorites").isEmpty());
    }

    void listsHoldTheirTitles()
    {
        // A new list must answer 201. Any other status gives an empty object, on which the checks
        // of the name then fail.
        const auto create = [&](const QJsonObject& body) {
            const auto reply = m_backend.send("POST", profilePath("/lists/"), m_token, body);
            return reply.status == 201 ? reply.json.toObject().value("list").toObject() : QJsonObject();
        };
        // With nothing but a name, the icon falls back to "list" and the description is null.
        const QJsonObject later = create({{"name", "Later"}});
        QCOMPARE(later.value("name").toString(), QStringLiteral("Later"));
        QCOMPARE(later.value("icon").toString(), QStringLiteral("list"));
        QVERIFY(later.value("description").isNull());
        // The default of -1 tells a missing count from a real zero.
        QCOMPARE(later.value("item_count").toInt(-1), 0);
        QVERIFY(later.value("preview_image_url").isNull());
        QVERIFY(QDateTime::fromString(later.value("created_at").toString(), Qt::ISODate).isValid());
        const QJsonObject kids = create({{"name", "Kids"}, {"description", "Small ones"}, {"icon", "child"}});
        QCOMPARE(kids.value("description").toString(), QStringLiteral("Small ones"));
        QCOMPARE(kids.value("icon").toString(), QStringLiteral("child"));

        const QString laterId = later.value("id").toString();
        // film05 is sent twice: the repeat is answered with 200 like the first, but the list holds
        // it once, so four requests make three items.
        for (const QString& id : {"film05", "show05", "film05", "live1"})
            QCOMPARE(m_backend.send("POST", profilePath("/lists/" + laterId + "/items/" + id), m_token).status, 200);

        const QJsonArray lists = get("/lists/").json.toObject().value("lists").toArray();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists.at(0).toObject().value("id").toString(), laterId);
        QCOMPARE(lists.at(0).toObject().value("item_count").toInt(), 3);
        // The preview is the English poster of film05, the title that was added first.
        QCOMPARE(lists.at(0).toObject().value("preview_image_url").toString(),
                 QString::fromStdString(tmdb::fieldsJson("film05", "movie", "", m_images.url().toStdString())["tmdb_poster_url"]));
        QCOMPARE(lists.at(1).toObject().value("id").toString(), kids.value("id").toString());
        QCOMPARE(lists.at(1).toObject().value("item_count").toInt(-1), 0);
    }

    // Wrong bodies give 400, and unknown lists or titles give 404.
    void libraryWritesAreRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        // The rows about items need a list that exists, or they would be refused for the list and
        // not for the title. The data function runs once, so the rows share this list.
        const QString list = m_backend.send("POST", profilePath("/lists/"), m_token, {{"name", "Refusals"}}).json["list"]["id"].toString();
        QTest::newRow("a favourite of no title") << "/favorites/nothing" << QJsonObject() << 404;
        QTest::newRow("a favourite of an inactive source's film") << "/favorites/attic1" << QJsonObject() << 404;
        QTest::newRow("a list without a name") << "/lists/" << QJsonObject{{"icon", "star"}} << 400;
        QTest::newRow("a list with an empty name") << "/lists/" << QJsonObject{{"name", ""}} << 400;
        QTest::newRow("a list named by a number") << "/lists/" << QJsonObject{{"name", 5}} << 400;
        QTest::newRow("a list with a numbered icon") << "/lists/" << QJsonObject{{"name", "A"}, {"icon", 3}} << 400;
        QTest::newRow("an item of no list") << "/lists/nothing/items/film01" << QJsonObject() << 404;
        QTest::newRow("an item of no title") << "/lists/" + list + "/items/nothing" << QJsonObject() << 404;
        QTest::newRow("an item of an inactive source's film") << "/lists/" + list + "/items/attic1" << QJsonObject() << 404;
    }
    void libraryWritesAreRefused()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QCOMPARE(m_backend.send("POST", profilePath(path), m_token, body).status, status);
    }

    void libraryBelongsToTheProfilesAccount_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stranger");
        // The folder only has to last while the new account signs in. The rows carry on with the
        // access token alone.
        QTemporaryDir dir;
        const QString stranger =
            m_backend.signInNewAccount(QStringLiteral("library-stranger@example.com"), *memoryStorage(dir.filePath(QStringLiteral("prefs.ini"))))
                .access;
        QTest::newRow("favourite ids") << QByteArray("GET") << "/favorites/ids" << stranger;
        QTest::newRow("favourites") << QByteArray("GET") << "/favorites" << stranger;
        QTest::newRow("a toggle") << QByteArray("POST") << "/favorites/film01" << stranger;
        QTest::newRow("lists") << QByteArray("GET") << "/lists/" << stranger;
        QTest::newRow("a new list") << QByteArray("POST") << "/lists/" << stranger;
    }
    void libraryBelongsToTheProfilesAccount()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, stranger);
        // The same name goes with each request, so the new list would be valid if the profile were
        // the caller's own; the refusal comes from the account.
        QCOMPARE(m_backend.send(method, profilePath(path), stranger, {{"name", "Mine"}}).status, 404);
        QCOMPARE(m_backend.send(method, profilePath(path), QString(), {{"name", "Mine"}}).status, 401);
    }

    void historyEntriesCarryTheirCatalogueTitles()
    {
        // elsewhere1 is in no seeded catalogue. Its progress is accepted all the same, so the
        // history can hold titles that the sources do not have.
        for (const QString& id : {"film06", "elsewhere1"})
            QCOMPARE(m_backend.send("POST", profilePath("/history/" + id), m_token, {{"progress_seconds", 60}, {"duration_seconds", 600}}).status,
                     200);
        // Kept by id, so the test does not depend on the order in which the history lists its
        // entries.
        QHash<QString, velto::Channel> seen;
        for (const QJsonValue& entry : get("/history").json.toObject().value("items").toArray()) {
            const auto item = velto::WatchHistoryItem::fromJson(entry.toObject());
            seen.insert(item.channel().id(), item.channel());
        }
        QCOMPARE(seen.value("film06").name(), QStringLiteral("FILM06"));
        QCOMPARE(seen.value("film06").streamUrl(), QStringLiteral("http://media.example/film06"));
        QVERIFY(seen.value("film06").tmdbPosterUrl().has_value());
        // Without a catalogue title the entry falls back to the id as its name and has no poster,
        // whereas film06 carries its name, address and TMDB data.
        QCOMPARE(seen.value("elsewhere1").name(), QStringLiteral("elsewhere1"));
        QVERIFY(!seen.value("elsewhere1").tmdbPosterUrl().has_value());
    }
};

VELTO_CORE_TEST_MAIN(TestStandinImport)
#include "tst_standin_import.moc"
