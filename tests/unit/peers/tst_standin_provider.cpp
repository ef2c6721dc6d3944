// The stand-in Xtream provider itself: its catalogue is the same for the same seed, written in
// the canonical form, with the malformed items asked for; its playlist, guide file, programme
// table and media answer as a provider does; and its media can live under another address.
#include "Catalogue.h"
#include "net/HttpClient.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QXmlStreamReader>

#include <httplib.h>

using namespace velto;
using velto::test::await;
using velto::test::StandinProvider;
using Kind = standin::Catalogue::Kind;

namespace {

// Each call builds a fresh catalogue, so a comparison of two calls compares two separate builds
// and not one object with itself. The defaults (40 films, 6 series, 10 live channels, nothing
// malformed) are numbers the tests below count on.
standin::Catalogue catalogue(std::uint64_t seed, int movies = 40, int series = 6, int live = 10, int malformedEvery = 0)
{
    standin::CatalogueOptions o;
    o.seed = seed;
    o.movies = movies;
    o.series = series;
    o.live = live;
    o.malformedEvery = malformedEvery;
    return standin::Catalogue(o);
}

// Text that does not parse gives a warning and an empty array, not a failure. Callers therefore
// have to check the size, since a check over the items of an empty array would pass.
QJsonArray parsed(const std::string& json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
    if (error.error != QJsonParseError::NoError)
        qWarning() << error.errorString();
    return doc.array();
}

}  // namespace

class TestStandinProvider : public QObject {
    Q_OBJECT

private slots:
    void theSameSeedGivesTheSameCatalogue()
    {
        for (Kind kind : {Kind::Movie, Kind::Series, Kind::Live}) {
            QCOMPARE(catalogue(3).listJson(kind), catalogue(3).listJson(kind));
            // A different seed has to change each of the three lists, or a catalogue that ignored
            // its seed would pass the line above.
            QVERIFY(catalogue(3).listJson(kind) != catalogue(4).listJson(kind));
        }
        // The result is dereferenced without a check, so the id has to name a series that the
        // default catalogue holds.
        QCOMPARE(standin::canonicalJson(*catalogue(3).seriesInfo(2)), standin::canonicalJson(*catalogue(3).seriesInfo(2)));
    }

    void itemsAreWrittenInTheCanonicalForm()
    {
        const auto c = catalogue(5);
        const std::string list = c.listJson(Kind::Movie);
        // The search covers the whole text, titles included, so a title holding a colon and a
        // blank would fail here too.
        QVERIFY(list.find(": ") == std::string::npos);
        const auto items = standin::Json::parse(list);
        QCOMPARE(int(items.size()), 40);
        std::string joined = "[";
        // The comma goes before each item but the first, which rebuilds the array's text around
        // the rewritten items.
        for (std::size_t i = 0; i < items.size(); ++i)
            joined += (i ? "," : "") + standin::canonicalJson(items[i]);
        QCOMPARE(joined + "]", list);  // parsing and writing again gives the same bytes
        // The order of the keys is part of the form: sorted keys would put "name" before "num", so
        // the Json type has to keep the order in which they were written.
        std::vector<std::string> keys;
        for (auto it = items[0].begin(); it != items[0].end(); ++it)
            keys.push_back(it.key());
        QCOMPARE(keys.front(), std::string("num"));
        QCOMPARE(keys[1], std::string("name"));
        QCOMPARE(keys[2], std::string("stream_type"));
        // Titles in many scripts, written as UTF-8, not escaped.
        const std::string all = list + c.listJson(Kind::Series);
        QVERIFY(all.find("\\u") == std::string::npos);
        // One character outside the range up to U+024F is enough. Accented Latin letters lie
        // inside it, and the curly apostrophe is excluded by name, so neither can pass for another
        // script.
        QVERIFY(QString::fromStdString(all).contains(QRegularExpression(QStringLiteral("[^\\x{0000}-\\x{024F}’]"))));
    }

    void malformedItemsComeWhenAskedFor()
    {
        // The size is checked first because all_of below is true for an empty array.
        QVERIFY(parsed(catalogue(1, 30).listJson(Kind::Movie)).size() == 30);
        const QJsonArray clean = parsed(catalogue(1, 30).listJson(Kind::Movie));
        QVERIFY(std::all_of(clean.begin(), clean.end(), [](const QJsonValue& v) {
            return v.isObject() && v.toObject().value("stream_id").isDouble() && v.toObject().value("name").isString();
        }));
        // With every third item malformed, 30 films should hold 30 / 3 = 10 malformed ones. The
        // list keeps its length: such an item takes the place of a good one.
        const QJsonArray dirty = parsed(catalogue(1, 30, 6, 10, 3).listJson(Kind::Movie));
        QCOMPARE(dirty.size(), 30);
        // Five kinds of damage, one tally each; a true condition adds 1. An item that is no object
        // turns into an empty object here, so it counts in the first tally and in none of the
        // others.
        int notObjects = 0, textIds = 0, nullNames = 0, noCategory = 0, bare = 0;
        for (const QJsonValue& v : dirty) {
            const QJsonObject o = v.toObject();
            notObjects += !v.isObject();
            textIds += o.value("stream_id").isString();
            nullNames += o.contains("name") && o.value("name").isNull();
            noCategory += o.contains("category_id") && o.value("category_id").isNull();
            bare += v.isObject() && o.value("added") == QJsonValue("N/A");
        }
        // An item that counted in two tallies, or one damaged in some sixth way, would move the
        // sum away from 10. The next line asks that each kind occurs.
        QCOMPARE(notObjects + textIds + nullNames + noCategory + bare, 10);
        QVERIFY(notObjects > 0 && textIds > 0 && nullNames > 0 && noCategory > 0 && bare > 0);
    }

    void programmesAreStableAndContiguous()
    {
        const auto c = catalogue(9);
        // A fixed moment keeps the table independent of the clock of the machine.
        const std::int64_t now = 1'741'377'900;
        const auto first = standin::canonicalJson(c.simpleDataTable(1, now)["epg_listings"][5]);
        const auto later = c.simpleDataTable(1, now + 1800)["epg_listings"];
        // The table moves with the time, so the listing is looked for at any index. Comparing the
        // first 40 characters lets fields written later in the object differ between the two
        // moments.
        QVERIFY(std::any_of(later.begin(), later.end(), [&](const standin::Json& l) { return standin::canonicalJson(l).substr(0, 40) == first.substr(0, 40); }));
        const auto listings = c.simpleDataTable(1, now)["epg_listings"];
        QVERIFY(listings.size() > 10);
        int nowPlaying = 0;
        // Starting at 1 gives each listing a predecessor whose stop must equal its start, so there
        // are neither gaps nor overlaps. The first listing is not counted in nowPlaying, so the
        // programme on air has to come after it.
        for (std::size_t i = 1; i < listings.size(); ++i) {
            QCOMPARE(listings[i]["start_timestamp"].get<std::string>(), listings[i - 1]["stop_timestamp"].get<std::string>());
            nowPlaying += listings[i]["now_playing"].get<int>();
        }
        QCOMPARE(nowPlaying, 1);
        // Titles travel as Base64, so the text is decoded before it is checked.
        QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(listings[0]["title"].get<std::string>())).isEmpty(), false);
        // An unknown channel gives an empty table, not a failure.
        QCOMPARE(int(c.simpleDataTable(999, now)["epg_listings"].size()), 0);
    }

    void theGuideFileIsXmltv()
    {
        const auto c = catalogue(2, 5, 1, 4);
        QXmlStreamReader xml(QByteArray::fromStdString(c.xmltv(1'741'377'900)));
        int channels = 0, programmes = 0;
        // A parse error also makes atEnd() true, so the loop ends on broken XML; hasError() below
        // tells that from a proper end.
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement) {
                channels += xml.name() == QLatin1String("channel");
                programmes += xml.name() == QLatin1String("programme");
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(channels, 4);
        // At least 32 programmes in all for the 4 channels; how they are shared among the channels
        // is not checked.
        QVERIFY(programmes >= 4 * 8);
    }

    void aProviderProcessAnswersLikeAProvider()
    {
        // The blank, the @ and the & have to be escaped in an address, so a provider or client
        // that joins the raw text would be found out.
        const QString user = QStringLiteral("a b@c");
        const QString password = QStringLiteral("x&y");
        // The values go in by position, so their order must follow the members of Options. The
        // empty eighth value is the media address that mediaCanLiveElsewhere fills in.
        StandinProvider provider(StandinProvider::Options{11, 3, 2, 2, 0, user, password, {}, {}});
        QVERIFY(provider.start());
        QVERIFY(provider.pid() > 0);
        HttpClient http;
        HttpRequest playlist;
        playlist.path = provider.url(QStringLiteral("/get.php"));
        playlist.query = {{"username", user}, {"password", password}, {"type", "m3u_plus"}};
        playlist.responseType = ResponseType::Text;
        const QStringList lines = QString::fromUtf8(await(http.fetch(playlist)).body).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.first(), QStringLiteral("#EXTM3U"));
        const QStringList urls = lines.filter(QRegularExpression(QStringLiteral("^http")));
        // The catalogue holds 2 + 3 + 2 = 7 items, so at least one of them has to give several
        // addresses.
        QVERIFY(urls.size() > 2 + 3 + 2);
        QVERIFY(urls.first().startsWith(provider.url(QStringLiteral("/live/a%20b%40c/x%26y/"))));

        // Every address of the playlist plays: ranges honoured, media types given.
        for (const QString& url : {urls.first(), urls.filter(QStringLiteral("/movie/")).first(), urls.filter(QStringLiteral("/series/")).first()}) {
            HttpRequest media;
            media.path = url;
            // Both ends of a byte range count, so 0-1023 asks for 1024 bytes, and a partial answer
            // carries status 206.
            media.headers.insert("Range", "bytes=0-1023");
            media.responseType = ResponseType::Bytes;
            media.identityEncoding = true;
            const HttpResponse reply = await(http.fetch(media));
            QCOMPARE(reply.status, 206);
            QCOMPARE(reply.body.size(), 1024);
            QCOMPARE(quint8(reply.body.at(0)), quint8(0x47));
            QVERIFY(reply.header("content-type").startsWith("video/"));
        }
        HttpRequest wrong;
        // The password is replaced in its escaped form, as it stands in the address. The copy is
        // needed because replace() changes the string it is called on.
        wrong.path = QString(urls.first()).replace(QStringLiteral("x%26y"), QStringLiteral("nope"));
        // With this set, the 401 comes back as a reply whose status can be compared.
        wrong.acceptAllStatuses = true;
        wrong.responseType = ResponseType::Bytes;
        QCOMPARE(await(http.fetch(wrong)).status, 401);

        HttpRequest guide;
        guide.path = provider.url(QStringLiteral("/xmltv.php"));
        guide.query = {{"username", user}, {"password", password}};
        guide.responseType = ResponseType::Text;
        QVERIFY(await(http.fetch(guide)).body.contains("<programme "));
        // Six requests have been sent by now: the playlist, three media, the wrong password and
        // the guide.
        QVERIFY(provider.requestLog().size() >= 5);
        provider.stop();
        QVERIFY(!provider.isRunning());
    }

    void mediaCanLiveElsewhere()
    {
        // The test follows no redirect, so nothing has to listen at the media address.
        StandinProvider provider(StandinProvider::Options{11, 3, 1, 1, 0, QStringLiteral("u"), QStringLiteral("p"),
                                                          QStringLiteral("http://127.0.0.1:9/media"), {}});
        QVERIFY(provider.start());
        // A client that does not follow redirects sees where the media lives.
        httplib::Client raw("127.0.0.1", provider.port());
        // The extension depends on the catalogue, so the same seed and counts are used here as for
        // the provider. If they differ, the path may name a file the provider does not have.
        const auto reply = raw.Get("/movie/u/p/1000001." + catalogue(11, 3, 1, 1).movieExtension(1));
        // The result is empty when the connection failed, so it is checked before it is
        // dereferenced.
        QVERIFY(reply);
        QCOMPARE(reply->status, 302);
        // The redirect leaves out the user and the password: /movie/u/p/1000001 becomes
        // /media/movie/1000001.
        QVERIFY(QString::fromStdString(reply->get_header_value("Location")).startsWith(QStringLiteral("http://127.0.0.1:9/media/movie/1000001.")));
        HttpClient http;
        HttpRequest list;
        list.path = provider.url(QStringLiteral("/player_api.php"));
        list.query = {{"username", "u"}, {"password", "p"}, {"action", "get_vod_streams"}};
        const QJsonArray movies = await(http.fetch(list)).json.toArray();
        // An empty list gives an undefined value and then an empty text, so it fails this check
        // without a crash.
        QVERIFY(movies.at(0).toObject().value("direct_source").toString().startsWith(QStringLiteral("http://127.0.0.1:9/media/movie/")));
    }
};

VELTO_CORE_TEST_MAIN(TestStandinProvider)
#include "tst_standin_provider.moc"
