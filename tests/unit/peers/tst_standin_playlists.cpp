// What the stand-in backend keeps of the playlists and guide files people have: every entry of a
// playlist with an address its own title (several on one address too), placeholders left out and
// counted, entries classed by their addresses and names, the guide addresses of the header (the
// first that answers, read when the application asks, before any upload); guide files read as
// XMLTV defines them (each time form and zone, a missing stop, attributes in any order, entities,
// CDATA, languages, white space). Then a large playlist and guide of many countries, generated.
#include "PlaylistCorpus.h"
#include "SyncImport.h"
#include "support/StandinBackend.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <atomic>
#include <map>
#include <mutex>

#include <httplib.h>

using namespace ::standin;
using velto::test::StandinBackend;
using velto::test::TestHttpServer;

namespace {

// The bytes are returned as they are in the file. A missing fixture ends the whole run, so a test
// cannot mistake it for an empty playlist or guide.
std::string importFixture(const char* name)
{
    QFile file(QStringLiteral(VELTO_SOURCE_DIR "/tests/fixtures/imports/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", name);
    return file.readAll().toStdString();
}

// A missing key and a value that is not text both give an empty string. Where absence itself
// matters, the tests ask contains() instead.
std::string jsonText(const nlohmann::json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The items of a batch by name (the first of a name).
const ImportItem* batchItemNamed(const ImportBatch& batch, const std::string& name)
{
    // The pointer leads into the batch, so it holds only while the batch lives and its items are
    // not changed.
    for (const auto& item : batch.items)
        if (jsonText(item.item, "name") == name)
            return &item;
    return nullptr;
}

// The "data" of the stream's "result" event; empty when there is none.
QJsonObject resultEvent(const std::string& events)
{
    const std::size_t at = events.find("event: result\ndata: ");
    if (at == std::string::npos)
        return {};
    // 20 is the length of the searched text: 13 for "event: result", 1 for the line break and 6
    // for "data: ". The data is taken up to the next line break, or to the end when there is none,
    // so it has to be on one line.
    const std::size_t from = at + 20;
    return QJsonDocument::fromJson(QByteArray::fromStdString(events.substr(from, events.find('\n', from) - from))).object();
}

// The smallest guide that reads without error: it serves as the guide that answers, and as the
// good upload that comes before a broken one.
const char* const kSmallGuide = "<?xml version=\"1.0\"?><tv><programme start=\"20240101120000 +0000\" stop=\"20240101130000 +0000\" "
                           "channel=\"a.tv\"><title>Noon</title></programme></tv>";

}  // namespace

namespace playlists_test {

// Files served over HTTP that a test changes as it goes, with how often each was asked for.
class ServedFiles {
public:
    ServedFiles()
    {
        // The handler runs on the server's threads while the test changes the files, so the mutex
        // covers both maps here and in each method that touches them.
        m_server.server().Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(m_mutex);
            // Counted before the lookup, so a request answered with 404 counts too; the test of
            // several guides relies on this for its missing file.
            ++m_asked[req.path];
            const auto it = m_files.find(req.path);
            if (it == m_files.end()) {
                res.status = 404;
                res.set_content("Not Found", "text/plain");
                return;
            }
            res.set_content(it->second, "application/octet-stream");
        });
        m_server.start();
    }
    void put(const std::string& path, std::string content)
    {
        std::lock_guard lock(m_mutex);
        m_files[path] = std::move(content);
    }
    void remove(const std::string& path)
    {
        // From here on a request for the path gets a 404, while its count of requests stays.
        std::lock_guard lock(m_mutex);
        m_files.erase(path);
    }
    int asked(const std::string& path)
    {
        std::lock_guard lock(m_mutex);
        // A path nobody asked for gives 0, as the map makes the entry on first use.
        return m_asked[path];
    }
    std::string url(const std::string& path) const { return m_server.url(QString::fromStdString(path)).toStdString(); }

private:
    TestHttpServer m_server;
    std::mutex m_mutex;
    std::map<std::string, std::string> m_files;
    std::map<std::string, int> m_asked;
};

}  // namespace playlists_test

using playlists_test::ServedFiles;

// One backend, user and profile serve all the tests. Each test adds sources of its own and looks
// at results by source, so what earlier tests left in the profile does not disturb it.
class TestStandinPlaylists : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QString m_token;
    QString m_profile;
    std::unique_ptr<ServedFiles> m_files;
    int m_sources = 0;

    QString addSource(const std::string& url)
    {
        // Numbers the names so that each source gets its own. The id comes back empty if the reply
        // does not hold one.
        return m_backend
            .call("POST", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_token,
                  {{"name", QStringLiteral("Playlist %1").arg(++m_sources)}, {"url", QString::fromStdString(url)}})
            .toObject()
            .value("source")
            .toObject()
            .value("id")
            .toString();
    }
    std::string sourcePath(const QString& source, const char* rest) const
    {
        // Includes the "/api" that the paths given to the backend helper leave out, because the
        // uploads go through a plain HTTP client.
        return QStringLiteral("/api/profiles/%1/sources/%2%3").arg(m_profile, source, QLatin1String(rest)).toStdString();
    }
    httplib::Headers bearer() const { return {{"Authorization", "Bearer " + m_token.toStdString()}}; }
    // The playlist uploaded as the application uploads it; the result event's data.
    QJsonObject upload(const QString& source, const std::string& playlist)
    {
        // The reply is a stream of events read whole before the result is picked out. No reply,
        // another status or no result event all give an empty object, so callers check for a key
        // such as "inserted".
        httplib::Client client("127.0.0.1", m_backend.port());
        client.set_read_timeout(60);
        const auto reply = client.Post(sourcePath(source, "/sync/m3u"), bearer(), playlist, "application/octet-stream");
        return reply && reply->status == 200 ? resultEvent(reply->body) : QJsonObject();
    }
    // The guide file uploaded; the reply's status and body.
    std::pair<int, QJsonObject> uploadGuide(const QString& source, const std::string& xml)
    {
        httplib::Client client("127.0.0.1", m_backend.port());
        client.set_read_timeout(60);
        const auto reply = client.Post(sourcePath(source, "/epg/upload"), bearer(), xml, "application/octet-stream");
        // Status 0 stands for no reply at all, which no HTTP status can be confused with.
        if (!reply)
            return {0, {}};
        return {reply->status, QJsonDocument::fromJson(QByteArray::fromStdString(reply->body)).object()};
    }
    QJsonValue guideUrl(const QString& source)
    {
        // Left as a JSON value so that a test can tell null, no guide to offer, from an address.
        return m_backend.call("GET", QStringLiteral("/profiles/%1/sources/%2/epg/url").arg(m_profile, source), m_token).toObject().value("epg_url");
    }
    // The source's titles of a kind ("movies", "series", "live") as "group/name".
    QStringList titles(const QString& source, const QString& kind)
    {
        // The catalogue is the whole profile's, so channels of other sources are passed over. The
        // result is sorted, which frees the expected lists from the server's order; a title
        // without a group begins with the slash.
        QStringList out;
        const QJsonArray categories = m_backend.call("GET", QStringLiteral("/profiles/%1/catalogue/%2").arg(m_profile, kind), m_token)
                                          .toObject()
                                          .value("categories")
                                          .toArray();
        for (const QJsonValue& c : categories)
            for (const QJsonValue& t : c.toObject().value("channels").toArray())
                if (t.toObject().value("source_id").toString() == source)
                    out << t.toObject().value("group_title").toString() + "/" + t.toObject().value("name").toString();
        out.sort();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The order matters: the token needs a running backend, the profile needs the token, and
        // the other helpers use both.
        QVERIFY(m_backend.start());
        m_token = m_backend.registerUser(QStringLiteral("playlists@example.com"), QStringLiteral("password1")).access;
        m_profile = m_backend.createProfile(m_token, QStringLiteral("Main"));
        QVERIFY(!m_profile.isEmpty());
        m_files = std::make_unique<ServedFiles>();
    }

    void cleanup() { m_backend.clearFaults(); }

    // --- playlists ---

    void entriesOnOneAddressAreChannelsOfTheirOwn()
    {
        const ImportBatch batch = parseM3u(importFixture("shared-address.m3u"));
        QCOMPARE(batch.entries, 6);
        QCOMPARE(batch.items.size(), size_t(6));
        QVERIFY(batch.leftOut.empty());
        // A set drops repeats, so its size of 6 below shows that all six keys differ even where
        // entries share an address.
        QSet<std::string> keys;
        for (const auto& item : batch.items) {
            QCOMPARE(item.type, std::string("live"));
            keys.insert(item.key);
        }
        QCOMPARE(keys.size(), 6);
        // The first on an address is known by the address alone, as before.
        QCOMPARE(batch.items[0].key, std::string("http://streams.example/nova/index.m3u8"));
        QCOMPARE(jsonText(batch.items[1].item, "tvg_id"), std::string("Nova.sk"));
        QCOMPARE(batch.items[1].categoryProviderId.value(), std::string("Slovakia"));

        // The upload supplies the playlist, so the source's own address does not have to lead
        // anywhere.
        const QString source = addSource("http://127.0.0.1:1/shared.m3u");
        const QJsonObject result = upload(source, importFixture("shared-address.m3u"));
        QCOMPARE(result.value("entries_parsed").toInt(), 6);
        QCOMPARE(result.value("entries_stored").toInt(), 6);
        // Two titles are both called Nova; the group is what tells them apart in this list.
        QCOMPARE(titles(source, "live"), (QStringList{"Czechia/Nova", "France/Autre", "Local/Channel 1 Springfield", "Local/Channel 2 Shelbyville",
                                                     "Local/Channel 3 Ogdenville", "Slovakia/Nova"}));
        // Once more: the same titles, nothing new.
        const QJsonObject again = upload(source, importFixture("shared-address.m3u"));
        // Zero for both shows that the keys come out the same on each reading. Keys that changed
        // would show up as old titles deleted and new ones inserted.
        QCOMPARE(again.value("inserted").toInt(), 0);
        QCOMPARE(again.value("deleted").toInt(), 0);
    }

    void placeholdersAreLeftOutAndCounted()
    {
        const ImportBatch batch = parseM3u(importFixture("placeholders.m3u"));
        // The entries include those left out: 2 kept, 5 without an address and 1 without a name
        // make 8.
        QCOMPARE(batch.entries, 8);
        QStringList kept;
        for (const auto& item : batch.items)
            kept << QString::fromStdString(jsonText(item.item, "name"));
        QCOMPARE(kept, (QStringList{"Newsroom", "Sports One"}));
        QCOMPARE(batch.leftOut, (LeftOut{{"no_address", 5}, {"no_name", 1}}));

        const QString source = addSource("http://127.0.0.1:1/placeholders.m3u");
        const QJsonObject result = upload(source, importFixture("placeholders.m3u"));
        // The backend's reply has to agree with the parser called directly: 8 parsed, of which 2
        // stored and 6 left out.
        QCOMPARE(result.value("entries_parsed").toInt(), 8);
        QCOMPARE(result.value("entries_stored").toInt(), 2);
        QCOMPARE(result.value("entries_left_out").toInt(), 6);
        QCOMPARE(result.value("left_out").toObject(), (QJsonObject{{"no_address", 5}, {"no_name", 1}}));
    }

    void entriesWithoutAGroupAreListed()
    {
        const QString source = addSource("http://127.0.0.1:1/ungrouped.m3u");
        // Three entries: two streams, one with a group and one without, and a film file without a
        // group, so the missing group is tried in both the live and the film list.
        QVERIFY(upload(source, "#EXTM3U\n#EXTINF:-1,Alone\nhttp://h/a.ts\n#EXTINF:-1,Lone Film\nhttp://h/f.mp4\n"
                               "#EXTINF:-1 group-title=\"G\",Grouped\nhttp://h/g.ts\n")
                    .contains("inserted"));
        QCOMPARE(titles(source, "live"), (QStringList{"/Alone", "G/Grouped"}));
        QCOMPARE(titles(source, "movies"), (QStringList{"/Lone Film"}));
        QStringList names;
        // The source is read from a category's first channel, so every category in the reply must
        // hold at least one.
        for (const QJsonValue& c : m_backend.call("GET", QStringLiteral("/profiles/%1/catalogue/live").arg(m_profile), m_token)
                                       .toObject()
                                       .value("categories")
                                       .toArray())
            if (c.toObject().value("channels").toArray().first().toObject().value("source_id").toString() == source)
                names << c.toObject().value("name").toString();
        // The category gets a name to show although its titles keep an empty group. This list is
        // not sorted, so the order is checked as well.
        QCOMPARE(names, (QStringList{"Uncategorized", "G"}));
    }

    void addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("address");
        QTest::newRow("http") << "http://host/a.ts" << true;
        // A space within the query is accepted, unlike the control character in the last row.
        QTest::newRow("https with a port and a query") << "https://host:8443/live?token=a b" << true;
        QTest::newRow("rtmp") << "rtmp://host/app/stream" << true;
        // The part before the @ may be empty, as is usual in multicast addresses.
        QTest::newRow("udp multicast") << "udp://@239.0.0.1:1234" << true;
        QTest::newRow("a scheme alone") << "http://" << false;
        // The third slash starts the path, which leaves the host empty.
        QTest::newRow("no host") << "http:///path" << false;
        QTest::newRow("a word") << "Offline" << false;
        QTest::newRow("a local path") << "/home/me/film.mp4" << false;
        QTest::newRow("a scheme that begins with a digit") << "1http://host" << false;
        QTest::newRow("a control character") << "http://host/\x01" << false;
    }
    void addresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, address);
        QCOMPARE(isStreamAddress(text.toStdString()), address);
    }

    void entryLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("tvgId");
        // The name starts after the first comma outside quotes and keeps the commas that follow:
        // "Night, and day" stays whole.
        QTest::newRow("a comma in the name") << "#EXTINF:-1 group-title=\"G\",Night, and day" << "Night, and day" << "G" << "";
        // A comma inside quotes belongs to the value, so the group is "News, Weather" and the name
        // starts at the later comma.
        QTest::newRow("a comma in an attribute")
            << "#EXTINF:-1 tvg-id=\"a.tv\" group-title=\"News, Weather\",Weather" << "Weather" << "News, Weather" << "a.tv";
        // Attribute names match in any case, and the white space around the name and before the
        // comma is dropped.
        QTest::newRow("attributes in another order, in capitals")
            << "#EXTINF:0 GROUP-TITLE=\"G\" tvg-ID=\"b.tv\" ,  Spaced  " << "Spaced" << "G" << "b.tv";
        QTest::newRow("single quotes and a bare value") << "#EXTINF:-1 tvg-id='c.tv' group-title=Music,Tunes" << "Tunes" << "Music" << "c.tv";
        QTest::newRow("no attributes") << "#EXTINF:-1,Plain" << "Plain" << "" << "";
        // Nothing follows the comma, so the name falls back to the attribute. With both empty, the
        // entry would be one without a name.
        QTest::newRow("the name in tvg-name only") << "#EXTINF:-1 tvg-name=\"Only Here\"," << "Only Here" << "" << "";
        // The group may come after the entry's line, as long as it comes before the address.
        QTest::newRow("a group on its own line") << "#EXTINF:-1,Grouped\n#EXTGRP:Later" << "Grouped" << "Later" << "";
        QTest::newRow("non-ASCII") << "#EXTINF:-1 group-title=\"Ελλάδα\",Τηλεόραση ★" << "Τηλεόραση ★" << "Ελλάδα" << "";
    }
    void entryLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, name);
        QFETCH(QString, group);
        QFETCH(QString, tvgId);
        // CRLF line ends show that no carriage return sticks to a value, and the player option in
        // between shows that an unrelated line does not part an entry from its address.
        const ImportBatch batch = parseM3u("#EXTM3U\r\n" + line.toStdString() + "\r\n#EXTVLCOPT:http-user-agent=x\r\nhttp://host/1.ts\r\n");
        QCOMPARE(batch.items.size(), size_t(1));
        const auto& item = batch.items.front().item;
        QCOMPARE(QString::fromStdString(jsonText(item, "name")), name);
        QCOMPARE(QString::fromStdString(jsonText(item, "group_title")), group);
        QCOMPARE(QString::fromStdString(jsonText(item, "tvg_id")), tvgId);
    }

    void entriesAreClassedByAddressAndName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");  // the series' name for an episode
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");  // 0: none
        QTest::newRow("a film file") << "Film" << "http://h/a/film.mp4" << "movie" << "Film" << 0 << 0;
        // The query is cut off before the extension is read; otherwise the dot in "t=a.b" would
        // give the extension "b". Capitals make no difference.
        QTest::newRow("an extension in capitals, a query") << "Film" << "http://h/film.MKV?t=a.b" << "movie" << "Film" << 0 << 0;
        QTest::newRow("avi") << "Film" << "https://h/x.avi#t=10" << "movie" << "Film" << 0 << 0;
        QTest::newRow("a transport stream is live") << "Chan" << "http://h/live.ts" << "live" << "Chan" << 0 << 0;
        QTest::newRow("HLS is live") << "Chan" << "http://h/index.m3u8" << "live" << "Chan" << 0 << 0;
        QTest::newRow("no extension") << "Chan" << "http://h/stream" << "live" << "Chan" << 0 << 0;
        // A dot counts only in the path, so a host ending in ".mp4" does not make a film.
        QTest::newRow("a dot in the host only") << "Chan" << "http://h.mp4/stream" << "live" << "Chan" << 0 << 0;
        // The path decides before the extension: ".ts" alone would make this live, as the
        // transport stream row above shows.
        QTest::newRow("the Xtream film path") << "Film" << "http://h/movie/u/p/1.ts" << "movie" << "Film" << 0 << 0;
        // The live path also goes before an episode mark, and the name then keeps its mark, since
        // it is no longer a series' name.
        QTest::newRow("the Xtream live path wins over a mark") << "Show S01E01" << "http://h/live/u/p/1.ts" << "live" << "Show S01E01" << 0 << 0;
        QTest::newRow("the Xtream series path") << "Show S01 E02" << "http://h/series/u/p/9.mkv" << "series" << "Show" << 1 << 2;
        // The path alone makes it a series. Without a mark the episode goes into season 1 and gets
        // no number.
        QTest::newRow("the series path without a mark") << "Show" << "http://h/series/u/p/9.mkv" << "series" << "Show" << 1 << 0;
        QTest::newRow("S01E02 in a file's name") << "Harbour S01E02" << "http://h/s1e2.mkv" << "series" << "Harbour" << 1 << 2;
        // What follows the mark is dropped from the series' name, and the dot between season and
        // episode is accepted.
        QTest::newRow("s02.e10 and a title") << "Harbour s02.e10 - The Storm" << "http://h/x.mp4" << "series" << "Harbour" << 2 << 10;
        QTest::newRow("1x02") << "Garden 1x02" << "http://h/g.mp4" << "series" << "Garden" << 1 << 2;
        // A mark makes an episode even of an address without an extension. The dash before the
        // mark goes, the year in brackets stays.
        QTest::newRow("a mark on a stream") << "Garden (2019) - S03E04" << "http://h/stream" << "series" << "Garden (2019)" << 3 << 4;
        // Here one digit follows the x, where the "1x02" row has two.
        QTest::newRow("4x4 is no mark") << "Cinema 4x4" << "http://h/stream" << "live" << "Cinema 4x4" << 0 << 0;
        QTest::newRow("a picture size is no mark") << "Film 1920x1080" << "http://h/f.mp4" << "movie" << "Film 1920x1080" << 0 << 0;
        // The mark has to stand apart: letters touching it on either side make it part of a word.
        QTest::newRow("letters around S1E1 are no mark") << "BS1E1X" << "http://h/stream" << "live" << "BS1E1X" << 0 << 0;
    }
    void entriesAreClassedByAddressAndName()
    {
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(int, season);
        QFETCH(int, episode);
        const ImportBatch batch = parseM3u("#EXTM3U\n#EXTINF:-1 group-title=\"G\"," + name.toStdString() + "\n" + address.toStdString() + "\n");
        QCOMPARE(batch.items.size(), size_t(1));
        const ImportItem& item = batch.items.front();
        QCOMPARE(QString::fromStdString(item.type), type);
        QCOMPARE(QString::fromStdString(jsonText(item.item, "name")), title);
        // The other types have no episodes, so their type and title are all there is to check.
        if (type != "series")
            return;
        const auto& seasons = item.item["episodes"];
        QCOMPARE(seasons.size(), size_t(1));
        // Seasons are keyed by their number as text without leading zeros, so S03 is found under
        // "3". Each row makes one season with one episode.
        const auto& e = seasons[std::to_string(season)].at(0);
        // The episode keeps the entry's full name, mark included, while the series above it has
        // the shortened one.
        QCOMPARE(QString::fromStdString(jsonText(e, "name")), name);
        QCOMPARE(QString::fromStdString(jsonText(e, "stream_url")), address);
        // An episode without a mark has no number at all; it is not stored as 0.
        QCOMPARE(e.contains("episode_number"), episode > 0);
        if (episode > 0)
            QCOMPARE(e["episode_number"].get<int>(), episode);
    }

    void aPlaylistOfFilmsLandsAsFilmsAndSeries()
    {
        const ImportBatch batch = parseM3u(importFixture("films.m3u"));
        QCOMPARE(batch.entries, 10);
        // The extension keeps the case it has in the address, although the comparison that classes
        // the entry ignores case.
        QCOMPARE(jsonText(batchItemNamed(batch, "Quiet Harbour")->item, "container_extension"), std::string("MKV"));
        QCOMPARE(jsonText(batchItemNamed(batch, "Night Train, Part Two")->item, "container_extension"), std::string("mov"));
        const ImportItem* harbour = batchItemNamed(batch, "Harbour Lights");
        QVERIFY(harbour);
        // Episodes of one series gather in one item: two in season 1 and one in season 2 make the
        // count of 3.
        QCOMPARE(harbour->item["episode_count"].get<int>(), 3);
        QCOMPARE(harbour->item["episodes"]["1"].size(), size_t(2));
        QCOMPARE(harbour->item["episodes"]["2"].size(), size_t(1));

        const QString source = addSource("http://127.0.0.1:1/films.m3u");
        const QJsonObject result = upload(source, importFixture("films.m3u"));
        // Ten entries become eight titles because the three episodes of Harbour Lights count once:
        // four films, two series and two live channels.
        QCOMPARE(result.value("entries_stored").toInt(), 8);
        QCOMPARE(titles(source, "movies"),
                 (QStringList{"Films/Night Train, Part Two", "Films/Old Reel", "Films/Quiet Harbour", "Films/The Big Picture (1998)"}));
        QCOMPARE(titles(source, "series"), (QStringList{"Séries/Garden Diaries", "Séries/Harbour Lights"}));
        QCOMPARE(titles(source, "live"), (QStringList{"Chaînes/Cinema 4x4", "Chaînes/Info 24"}));
    }

    void theHeaderNamesItsGuides_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("url-tvg") << "#EXTM3U url-tvg=\"http://g/a.xml\"" << QStringList{"http://g/a.xml"};
        // The list is split at its commas and each address is trimmed, and the order is kept,
        // since the first that answers is the one offered.
        QTest::newRow("a list in x-tvg-url")
            << "#EXTM3U x-tvg-url=\"http://g/a.xml.gz,http://g/b.xml , https://g/c.xml\""
            << QStringList{"http://g/a.xml.gz", "http://g/b.xml", "https://g/c.xml"};
        // The addresses of url-tvg come first although it is written second, and the address found
        // in both is listed once.
        QTest::newRow("both, one address twice")
            << "#EXTM3U x-tvg-url=\"http://g/b.xml\" url-tvg=\"http://g/a.xml,http://g/b.xml\"" << QStringList{"http://g/a.xml", "http://g/b.xml"};
        QTest::newRow("tvg-url, single quotes") << "#EXTM3U tvg-url='http://g/a.xml'" << QStringList{"http://g/a.xml"};
        // Only what reads as an address is kept, so the empty items and the word "none" drop out.
        QTest::newRow("empty items and a placeholder") << "#EXTM3U url-tvg=\",none,http://g/a.xml,\"" << QStringList{"http://g/a.xml"};
        QTest::newRow("other attributes only") << "#EXTM3U refresh=\"3600\"" << QStringList{};
        // A byte order mark and blank lines may come before the header without hiding it.
        QTest::newRow("after a mark and blank lines") << "\xEF\xBB\xBF\n\n#EXTM3U url-tvg=\"http://g/a.xml\"" << QStringList{"http://g/a.xml"};
    }
    void theHeaderNamesItsGuides()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, urls);
        std::vector<std::string> expected;
        for (const QString& u : urls)
            expected.push_back(u.toStdString());
        const std::string playlist = header.toStdString() + "\n#EXTINF:-1,A\nhttp://h/a.ts\n";
        // The full parser and the quick reader of the header have to give the same list, as the
        // backend may use either the upload or the playlist's own address.
        QCOMPARE(parseM3u(playlist).guideUrls, expected);
        QCOMPARE(playlistGuideUrls(playlist).value(), expected);
        // The header's line is enough.
        QCOMPARE(playlistGuideUrls(header.toStdString()).value(), expected);
        // No value means that this is not a playlist; an empty list means a playlist that names no
        // guide. The changing header test further down depends on the difference.
        QVERIFY(!playlistGuideUrls("<html>").has_value());
    }

    // --- the guide's address, asked before any upload ---

    void aNewPlaylistNamesItsGuideAtOnce()
    {
        m_files->put("/first.m3u", "#EXTM3U url-tvg=\"" + m_files->url("/first.xml") + "\"\n#EXTINF:-1 tvg-id=\"a.tv\",A\nhttp://h/a.ts\n");
        const QString source = addSource(m_files->url("/first.m3u"));
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/first.xml"));
        // One address: offered without asking it first.
        QCOMPARE(m_files->asked("/first.xml"), 0);
    }

    void ofSeveralGuidesTheFirstThatAnswers()
    {
        m_files->put("/guide.xml", kSmallGuide);
        // In this order: a port where nothing answers, a file that is missing, one that is served,
        // and one that should not be reached.
        const std::string list = "http://127.0.0.1:1/closed.xml," + m_files->url("/missing.xml") + "," + m_files->url("/guide.xml") + "," +
                                 m_files->url("/later.xml");
        m_files->put("/several.m3u", "#EXTM3U x-tvg-url=\"" + list + "\"\n#EXTINF:-1,A\nhttp://h/a.ts\n");
        const QString source = addSource(m_files->url("/several.m3u"));
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/guide.xml"));
        // The counts are checked before the second question below, which goes through the list
        // again.
        QCOMPARE(m_files->asked("/missing.xml"), 1);
        QCOMPARE(m_files->asked("/later.xml"), 0);

        // None answers: the first, whose failure the application meets.
        m_files->remove("/guide.xml");
        // The last address is not served either, so the whole list fails and the first address is
        // offered.
        QCOMPARE(guideUrl(source).toString(), QStringLiteral("http://127.0.0.1:1/closed.xml"));
    }

    void aChangedHeaderIsTaken()
    {
        m_files->put("/changing.m3u", "#EXTM3U url-tvg=\"" + m_files->url("/old.xml") + "\"\n#EXTINF:-1,A\nhttp://h/a.ts\n");
        const QString source = addSource(m_files->url("/changing.m3u"));
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/old.xml"));
        // The upload leaves the old header with the source. The next step can then show that the
        // served header goes before the uploaded one.
        QVERIFY(upload(source, "#EXTM3U url-tvg=\"" + m_files->url("/old.xml") + "\"\n#EXTINF:-1,A\nhttp://h/a.ts\n").contains("inserted"));

        // The provider changes its header: the next sync asks the new guide.
        m_files->put("/changing.m3u", "#EXTM3U url-tvg=\"" + m_files->url("/new.xml") + "\"\n#EXTINF:-1,A\nhttp://h/a.ts\n");
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/new.xml"));
        // A header that names none any more.
        m_files->put("/changing.m3u", "#EXTM3U\n#EXTINF:-1,A\nhttp://h/a.ts\n");
        // A playlist that can be read and names no guide is an answer in itself, so the guide of
        // the last upload is not brought back.
        QVERIFY(guideUrl(source).isNull());

        // A playlist that does not answer now: the header of the last upload.
        QVERIFY(upload(source, "#EXTM3U url-tvg=\"" + m_files->url("/uploaded.xml") + "\"\n#EXTINF:-1,A\nhttp://h/a.ts\n").contains("inserted"));
        m_files->remove("/changing.m3u");
        // The served file is gone, so the header kept from the upload steps in. The new upload
        // replaced the first one's address.
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/uploaded.xml"));
        // Nor a page that is not a playlist.
        m_files->put("/changing.m3u", "<html><body>Maintenance</body></html>");
        QCOMPARE(guideUrl(source).toString().toStdString(), m_files->url("/uploaded.xml"));

        // Another playlist's address forgets this one's guides.
        QCOMPARE(m_backend
                     .send("PUT", QStringLiteral("/profiles/%1/sources/%2").arg(m_profile, source), m_token,
                           {{"name", "Moved"}, {"url", "http://127.0.0.1:1/moved.m3u"}})
                     .status,
                 200);
        // The new address does not give a playlist either, so an address here could only have come
        // from the old uploads.
        QVERIFY(guideUrl(source).isNull());

        // An address a test set stays the one offered.
        m_backend.setSourceState(source, {{"epg_url", "http://set.example/guide.xml"}});
        // Even with the playlist unreadable and the uploads forgotten, the address that was set is
        // what comes back.
        QCOMPARE(guideUrl(source).toString(), QStringLiteral("http://set.example/guide.xml"));
    }

    void theGuideIsAskedOutsideTheStateLock()
    {
        // A playlist server that holds its reply: other requests answer meanwhile.
        TestHttpServer slow;
        // Both flags pass between the test and the server's thread, hence atomic: one says that
        // the request has arrived, the other lets it finish.
        std::atomic<bool> release{false};
        std::atomic<bool> asked{false};
        slow.server().Get("/slow.m3u", [&](const httplib::Request&, httplib::Response& res) {
            // Set before the wait, so the test knows that the backend is in the middle of reading
            // the playlist when it sends the other request.
            asked = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("#EXTM3U url-tvg=\"http://g/slow.xml\"\n", "audio/x-mpegurl");
        });
        slow.start();
        const QString source = addSource(slow.url("/slow.m3u").toStdString());
        QJsonValue offered;
        // The question blocks until the playlist is released, so it needs a thread of its own. Its
        // result is read after the join, which makes a lock unnecessary.
        std::thread asking([&] { offered = guideUrl(source); });
        // Held under the state lock, the other request would wait for the playlist's read to
        // time out, which gives no address.
        const bool held = velto::test::waitUntil([&] { return asked.load(); });
        const int meanwhile = m_backend.send("GET", QStringLiteral("/profiles/%1/sources").arg(m_profile), m_token).status;
        // The release and the join come before any check. A failing check returns from the test at
        // once, and a thread still joinable when destroyed would end the program.
        release = true;
        asking.join();
        QVERIFY(held);
        QCOMPARE(meanwhile, 200);
        QCOMPARE(offered.toString(), QStringLiteral("http://g/slow.xml"));
    }

    // --- guide files ---

    void xmltvTimes_data()
    {
        QTest::addColumn<QString>("time");
        QTest::addColumn<qint64>("seconds");  // -1: not a time
        // Noon at one hour east of UTC is 11:00 UTC: 1709251200 for the start of 1 March plus
        // 39600 seconds gives 1709290800. The next two rows leave out minutes or seconds and mean
        // the same moment.
        QTest::newRow("seconds, an offset") << "20240301120000 +0100" << qint64(1709290800);
        QTest::newRow("minutes") << "202403011200 +0100" << qint64(1709290800);
        QTest::newRow("hours") << "2024030112 +0100" << qint64(1709290800);
        // Parts left out take their lowest value, so a date alone is midnight UTC; a month alone
        // is its first day and a year alone its first of January.
        QTest::newRow("the date alone") << "20240302" << qint64(1709337600);
        QTest::newRow("the month alone") << "202403" << qint64(1709251200);
        QTest::newRow("the year alone") << "2024" << qint64(1704067200);
        QTest::newRow("no zone is UTC") << "20240304120000" << qint64(1709553600);
        // An offset west is added to reach UTC: 14:00 at -0500 is 19:00, which is 1709510400 +
        // 68400.
        QTest::newRow("west of UTC") << "20240304140000 -0500" << qint64(1709578800);
        QTest::newRow("an offset with a colon") << "20240304140000 -05:00" << qint64(1709578800);
        QTest::newRow("an offset in hours") << "20240304150000 +05" << qint64(1709546400);
        // 15:00 less five and a half hours is 09:30 UTC, so the minutes of the offset have to
        // count too.
        QTest::newRow("half an hour, no space") << "20240304150000+0530" << qint64(1709544600);
        QTest::newRow("BST") << "202403011300 BST" << qint64(1709294400);
        QTest::newRow("MST") << "2024030115 MST" << qint64(1709330400);
        QTest::newRow("UTC") << "20240304130000 UTC" << qint64(1709557200);
        QTest::newRow("GMT") << "20240304130000 GMT" << qint64(1709557200);
        QTest::newRow("a name in lower case") << "20240304160000 cest" << qint64(1709560800);
        // Three and a half hours behind UTC, so noon there is 15:30 UTC; the sum is written out to
        // show it.
        QTest::newRow("Newfoundland") << "20240304120000 NST" << qint64(1709553600 + 3 * 3600 + 1800);
        QTest::newRow("white space around") << "  20240304120000  +0000 " << qint64(1709553600);
        // After the four digits of the year the parts come in pairs, so an odd number of digits
        // cannot be a time.
        QTest::newRow("thirteen digits") << "2024030412000" << qint64(-1);
        QTest::newRow("fifteen digits") << "202403041200001" << qint64(-1);
        QTest::newRow("a thirteenth month") << "20241304120000" << qint64(-1);
        QTest::newRow("hour 24") << "20240304240000" << qint64(-1);
        // An unknown zone makes the whole time invalid. Taking it as UTC could put the programme
        // hours off.
        QTest::newRow("an unknown zone") << "20240304120000 XYZ" << qint64(-1);
        QTest::newRow("an offset past 14 hours") << "20240304120000 +1500" << qint64(-1);
        QTest::newRow("an offset of three digits") << "20240304120000 +100" << qint64(-1);
        QTest::newRow("words") << "tomorrow" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void xmltvTimes()
    {
        QFETCH(QString, time);
        QFETCH(qint64, seconds);
        const auto read = xmltvTime(time.toStdString());
        // The -1 in the table stands for no value; it is not compared as a time.
        QCOMPARE(read.has_value(), seconds >= 0);
        if (read)
            QCOMPARE(qint64(*read), seconds);
    }

    void guidesAreReadAsXmltvDefinesThem()
    {
        const GuideRead guide = parseXmltv(importFixture("forms.xml"));
        QVERIFY2(!guide.error, guide.error.value_or("").c_str());
        QCOMPARE(guide.read, 20);
        // The reasons add up to 6, which with the 14 programmes kept makes the 20 read.
        QCOMPARE(guide.leftOut, (LeftOut{{"bad_start", 2}, {"ends_before_start", 1}, {"no_channel", 1}, {"no_title", 1}, {"unknown_zone", 1}}));
        QCOMPARE(guide.programmes.size(), size_t(14));
        // Keyed by title, so the checks do not depend on the order in the file. Looking up a title
        // that was left out throws and fails the test.
        std::map<std::string, nlohmann::json> byTitle;
        for (const auto& p : guide.programmes)
            byTitle[jsonText(p, "title")] = p;
        const auto times = [&](const char* title) {
            const auto& p = byTitle.at(title);
            return std::pair{p["start"].get<qint64>(), p["end"].get<qint64>()};
        };
        QCOMPARE(times("Full with offset"), (std::pair<qint64, qint64>{1709290800, 1709294400}));
        QCOMPARE(times("Minutes in BST"), (std::pair<qint64, qint64>{1709294400, 1709298000}));
        QCOMPARE(times("Hours in MST"), (std::pair<qint64, qint64>{1709330400, 1709334000}));
        // With the date alone at both ends the programme lasts a whole day: 86400 seconds.
        QCOMPARE(times("The date alone"), (std::pair<qint64, qint64>{1709337600, 1709424000}));
        QCOMPARE(times("No zone is UTC"), (std::pair<qint64, qint64>{1709553600, 1709555400}));
        QCOMPARE(times("UTC and GMT"), (std::pair<qint64, qint64>{1709557200, 1709559000}));
        QCOMPARE(times("West of UTC"), (std::pair<qint64, qint64>{1709578800, 1709580600}));
        QCOMPARE(times("No space, and hours only"), (std::pair<qint64, qint64>{1709544600, 1709548200}));
        QCOMPARE(times("A name in lower case"), (std::pair<qint64, qint64>{1709560800, 1709562600}));
        // Without a stop: up to the channel's next programme, whatever the file's order; the last
        // one for the default length.
        QCOMPARE(times("Before it, later in the file"), (std::pair<qint64, qint64>{1709629200, 1709632800}));
        QCOMPARE(times("Opens the day"), (std::pair<qint64, qint64>{1709632800, 1709636400}));
        QCOMPARE(times("Last of the day"), (std::pair<qint64, qint64>{1709636400, 1709636400 + kDefaultProgrammeSeconds}));

        // The text: the first language's, entities and CDATA resolved, white space tidied.
        const auto& news = byTitle.at("Journal & météo du soir");
        QCOMPARE(jsonText(news, "tvg_id"), std::string("text.tv"));
        QCOMPARE(jsonText(news, "description"), std::string("Les <titres> & la météo."));
        QCOMPARE(jsonText(news, "category"), std::string("Information"));
        QCOMPARE(jsonText(news, "icon_url"), std::string("http://icons.example/news.png"));
        QCOMPARE(times("Journal & météo du soir"), (std::pair<qint64, qint64>{1709755200, 1709758800}));
        const auto& late = byTitle.at("Spät am Abend");
        // The line break within the text survives the tidying; white space is not all folded into
        // single spaces.
        QCOMPARE(jsonText(late, "description"), std::string("Eine Zeile.\nNoch eine."));
        // Asked by key, because jsonText would give an empty string for a missing category and for
        // an empty one alike.
        QVERIFY(!late.contains("category"));

        // Through the stand-in: its reply counts them, the channel shows them.
        const QString source = addSource("http://127.0.0.1:1/forms.m3u");
        // The channel carries the guide's channel id, which ties the programmes to it.
        QVERIFY(upload(source, "#EXTM3U\n#EXTINF:-1 tvg-id=\"forms.tv\",Forms\nhttp://h/forms.ts\n").contains("inserted"));
        const auto [status, reply] = uploadGuide(source, importFixture("forms.xml"));
        QCOMPARE(status, 200);
        // The stored count is without those left out, so 14 and 6 add up to the 20 read, as in the
        // direct call above.
        QCOMPARE(reply.value("programmes").toInt(), 14);
        QCOMPARE(reply.value("programmes_read").toInt(), 20);
        QCOMPARE(reply.value("programmes_left_out").toInt(), 6);
        QCOMPARE(reply.value("left_out").toObject().value("unknown_zone").toInt(), 1);
    }

    void undeclaredEntities()
    {
        // Without a document type too; an entity no table knows stays as written.
        const GuideRead guide = parseXmltv(
            "<tv><programme start=\"20240101\" channel=\"a\"><title>Caf&eacute;&nbsp;&hellip; &madeup; &#x263A;</title></programme></tv>");
        QVERIFY(!guide.error);
        QCOMPARE(guide.programmes.size(), size_t(1));
        // The named entities and the hexadecimal reference become characters, while the made-up
        // name keeps its ampersand and semicolon. None of them stops the reading.
        QCOMPARE(jsonText(guide.programmes[0], "title"), std::string("Café … &madeup; ☺"));
    }

    void aGuideThatStopsBeingXml_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("kept");
        // A complete programme to put before the break. Used twice it counts twice, since the
        // reader does not merge equal programmes.
        const QString good = "<programme start=\"20240101120000\" stop=\"20240101130000\" channel=\"a\"><title>Kept</title></programme>\n";
        // The break is inside the second programme, so that one is lost and the first is kept.
        QTest::newRow("an ampersand left bare") << "<tv>\n" + good + "<programme start=\"20240101130000\" channel=\"a\"><title>Tom & Jerry</title></programme></tv>" << 1;
        QTest::newRow("cut short") << "<tv>\n" + good + good + "<programme start=\"2024" << 2;
        // The markup begins well enough but the outer element is never closed and it holds no
        // programmes, so there is an error and nothing to keep.
        QTest::newRow("not XML at all") << "<html><body><h1>502 Bad Gateway</h1></body>" << 0;
        QTest::newRow("empty") << "" << 0;
    }
    void aGuideThatStopsBeingXml()
    {
        QFETCH(QString, xml);
        QFETCH(int, kept);
        const GuideRead guide = parseXmltv(xml.toStdString());
        // The error is set even where programmes were kept, so callers have to look at both.
        QVERIFY(guide.error);
        QCOMPARE(int(guide.programmes.size()), kept);

        // Through the stand-in: what came before is kept; a file that gives nothing changes nothing.
        const QString source = addSource("http://127.0.0.1:1/broken.m3u");
        // A good guide goes in first, so the broken file arrives at a source that already has one.
        QCOMPARE(uploadGuide(source, kSmallGuide).first, 200);
        const auto [status, reply] = uploadGuide(source, xml.toStdString());
        // A partly read file is accepted with 200 and still reports its error; 422 is for a file
        // that gave no programme.
        QCOMPARE(status, kept > 0 ? 200 : 422);
        QVERIFY2(reply.value("error").toString().contains("line "), qPrintable(reply.value("error").toString()));
        const QJsonObject record = m_backend.control("GET", "/__control/sync/guides/" + source).toObject();
        // The record speaks of the latest upload: after a file that gives nothing it says 0, and
        // no longer the 1 of the small guide before it.
        QCOMPARE(record.value("programmes").toInt(), kept);
    }

    // --- a large playlist and guide of many countries ---

    void aLargePlaylistAndGuide()
    {
        // The corpus holds the two texts together with the counts to expect from them, so the
        // checks compare the readers with the generator.
        const velto::test::PlaylistCorpus corpus = velto::test::makePlaylistCorpus(20240301);
        const ImportBatch batch = parseM3u(corpus.playlist);
        const GuideRead guide = parseXmltv(corpus.guide);
        // Printed before the checks, so the figures are in the output even when one of them fails.
        qInfo().noquote() << QString::fromStdString(corpus.describe(batch, guide));
        // Kept beside the test's output, to read or to feed another build.
        for (const auto& [name, content] : {std::pair{"world.m3u", &corpus.playlist}, std::pair{"world.xml", &corpus.guide}}) {
            // The loop carries pointers to the two texts, which spares a copy of each large
            // string.
            QFile file(velto::test::outputDir() + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content->data(), qint64(content->size()));
        }
        QCOMPARE(batch.entries, corpus.entries);
        QCOMPARE(batch.leftOut, corpus.leftOut);
        // There can be fewer titles than entries: some entries are left out, and the episodes of a
        // series share one title.
        QCOMPARE(std::int64_t(batch.items.size()), corpus.titles);
        std::map<std::string, std::int64_t> kinds;
        for (const auto& item : batch.items)
            ++kinds[item.type];
        // Comparing the whole maps also catches a type that the generator does not expect.
        QCOMPARE(kinds, corpus.kinds);
        QCOMPARE(std::int64_t(batch.categories.size()), corpus.categories);
        QVERIFY(!guide.error);
        QCOMPARE(guide.read, corpus.programmes);
        QCOMPARE(guide.leftOut, corpus.programmesLeftOut);
        // The generator knows how many programmes it spoilt, so what remains has to match exactly.
        QCOMPARE(std::int64_t(guide.programmes.size()), corpus.programmes - corpus.programmesLeftOutCount());

        // Through the stand-in, as the application uploads them.
        const QString source = addSource("http://127.0.0.1:1/world.m3u");
        const QJsonObject result = upload(source, corpus.playlist);
        QCOMPARE(result.value("entries_parsed").toInteger(), corpus.entries);
        // The backend has to store as many titles as the parser found in the same text, so none
        // may be lost or merged on the way into the catalogue.
        QCOMPARE(result.value("entries_stored").toInteger(), corpus.titles);
        const auto [status, reply] = uploadGuide(source, corpus.guide);
        QCOMPARE(status, 200);
        QCOMPARE(reply.value("programmes").toInteger(), corpus.programmes - corpus.programmesLeftOutCount());
        // Counts the live titles as the catalogue shows them, which takes the check past the
        // upload's own report to what the application would list.
        QCOMPARE(titles(source, "live").size(), qsizetype(corpus.kinds.at("live")));
    }
};

VELTO_CORE_TEST_MAIN(TestStandinPlaylists)
#include "tst_standin_playlists.moc"
