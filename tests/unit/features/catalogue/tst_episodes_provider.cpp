// The seasons of a series against the stand-in backend and the stand-in provider: the Xtream road
// (credentials, the provider's series information passed on byte for byte with the episode
// addresses in the provider's order), the plain GET of every other title, the failures, and what
// a re-fetch of the title's detail does to the list.
#include "features/catalogue/EpisodesProvider.h"
#include "features/catalogue/ChannelDetailProvider.h"
#include "net/xtream/XtreamClient.h"
#include "support/AccountFixture.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::failureOf;

namespace {

const QByteArray kSeriesInfo = R"({"seasons":[],"info":{"name":"Show"},"episodes":{"2":[{"id":201,"container_extension":"mkv",)"
                               R"("title":"Two","episode_num":1,"season":2}],"1":[{"id":"101","title":"One","episode_num":1,"season":1},)"
                               R"({"id":null,"title":"Null"},{"title":"None"},7],"3":{"id":"301"}}})";

}  // namespace

class TestEpisodesProvider : public QObject {
    Q_OBJECT

    velto::test::AccountFixture m_fx;
    velto::test::StandinProvider m_provider;
    // Belongs to the account of the running test; init() replaces it each time.
    QString m_source;

    Container& c() { return m_fx.container(); }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1%2").arg(m_fx.profile, rest); }
    // The same path serves both roads, so only the method tells the plain GET from the POST with
    // the provider's reply.
    size_t requests(const QByteArray& method, const QString& id)
    {
        size_t n = 0;
        for (const auto& r : m_fx.backend.requests(profilePath("/channels/" + id + "/episodes")))
            n += r.method == QString::fromLatin1(method) ? 1 : 0;
        return n;
    }
    // Drops earlier rules first, so the latest body is the one that answers. It is passed on as
    // text, since a trip through QJsonObject would sort its keys and spoil the byte comparison.
    void seriesInfoReply(const QByteArray& body)
    {
        m_provider.clearRules();
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series_info"}, {"status", 200},
                                       {"body", QString::fromUtf8(body)}, {"content_type", "application/json"}});
    }
    QStringList seasonsOf(const EpisodeSeasonList& seasons)
    {
        QStringList out;
        for (const EpisodeSeason& season : seasons) {
            QStringList ids;
            for (const EpisodeDetail& episode : season.episodes())
                ids << episode.id() + "=" + episode.streamUrl();
            out << QString::number(season.seasonNumber()) + ":" + ids.join(',');
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fx.backend.start());
        QVERIFY(m_provider.start());
    }

    void init()
    {
        QVERIFY(m_fx.setUp());
        m_source = m_fx.backend
                       .call("POST", profilePath(QStringLiteral("/sources")), m_fx.tokens.access,
                             {{"name", "Xtream"}, {"url", "http://xtream.example/"}, {"xtream_host", m_provider.url()}, {"xtream_username", "user"}, {"xtream_password", "pass"}})
                       .toObject()
                       .value("source")
                       .toObject()
                       .value("id")
                       .toString();
        QVERIFY(!m_source.isEmpty());
        // Has no Xtream id but an episode of its own, so the plain GET has something to return.
        QJsonObject playlistSeries{{"id", "m3u"}, {"name", "Playlist show"}, {"stream_url", ""},
                                   {"episodes", QJsonObject{{"1", QJsonArray{QJsonObject{{"id", "m3u-e1"}, {"name", "E1"}, {"stream_url", "http://m/e1"},
                                                                                          {"type", "series"}, {"season_number", 1}, {"episode_number", 1}}}}}}};
        // With matching off the titles start without a TMDB id; the re-fetch test relies on it
        // arriving later.
        m_fx.backend.seedCatalogue(QJsonObject{
            {"source_id", m_source},
            {"match", false},
            {"categories", QJsonArray{QJsonObject{{"id", "shows"}, {"type", "series"}, {"name", "Shows"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "xs"}, {"name", "Show"}, {"stream_url", ""}, {"xtream_id", 42}},
                                                                       playlistSeries}}},
                                      QJsonObject{{"id", "films"}, {"type", "movie"}, {"name", "Films"},
                                                  {"items", QJsonArray{QJsonObject{{"id", "film"}, {"name", "Film"}, {"stream_url", "http://m/f"},
                                                                                   {"xtream_id", 7}}}}}}}});
        // Adding the source and seeding made requests of their own. They are dropped here so that
        // the tests can compare exact counts.
        m_fx.backend.clearRequests();
    }
    void cleanup()
    {
        m_fx.tearDown();
        m_provider.clearRules();
    }

    void anXtreamSeriesPostsTheProvidersReplyWithItsAddresses()
    {
        seriesInfoReply(kSeriesInfo);
        const EpisodeSeasonList seasons = await(c().future(episodesProvider(QStringLiteral("xs"))));
        const QString base = m_provider.url(QStringLiteral("/series/user/pass/"));
        // 201 names its container and gets mkv, 101 names none and gets ts. Season 2 stays ahead
        // of season 1, as in the provider's reply.
        QCOMPARE(seasonsOf(seasons), (QStringList{"2:201=" + base + "201.mkv", "1:101=" + base + "101.ts"}));
        const auto posts = m_fx.backend.requests(profilePath(QStringLiteral("/channels/xs/episodes")));
        QCOMPARE(posts.size(), size_t(1));
        QCOMPARE(posts.front().method, QStringLiteral("POST"));
        QCOMPARE(posts.front().header("content-type"), QStringLiteral("application/json"));
        // Put together as text on purpose: a QJsonObject would sort 101 before 201, and the order
        // of the addresses is part of what is checked.
        const QByteArray expected = "{\"series_info\":" + kSeriesInfo + ",\"stream_urls\":{\"201\":\"" + base.toUtf8() + "201.mkv\",\"101\":\"" +
                                    base.toUtf8() + "101.ts\"}}";
        QCOMPARE(posts.front().body, expected);
        QCOMPARE(m_fx.backend.requests(profilePath("/sources/" + m_source + "/credentials")).size(), size_t(1));
    }

    void aProviderReplyThatIsNoObjectPostsEmptyObjects()
    {
        // Valid JSON, but an array. The POST still goes out, with both parts as empty objects, and
        // the outcome is an empty list, not a failure.
        seriesInfoReply("[1,2]");
        QVERIFY(await(c().future(episodesProvider(QStringLiteral("xs")))).isEmpty());
        QCOMPARE(m_fx.backend.requests(profilePath(QStringLiteral("/channels/xs/episodes"))).front().body,
                 QByteArray(R"({"series_info":{},"stream_urls":{}})"));
    }

    void otherTitlesUseThePlainRequest()
    {
        QCOMPARE(seasonsOf(await(c().future(episodesProvider(QStringLiteral("m3u"))))), QStringList{"1:m3u-e1=http://m/e1"});
        QVERIFY(await(c().future(episodesProvider(QStringLiteral("film")))).isEmpty());  // a movie with an Xtream id
        QCOMPARE(requests("GET", "m3u"), size_t(1));
        QCOMPARE(requests("GET", "film"), size_t(1));
        // The film does carry an Xtream id, 7, so the id alone doesn't choose the POST road; the
        // title must be a series as well.
        QCOMPARE(requests("POST", "film"), size_t(0));
    }

    void failuresFailTheList_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("no password") << "credentials";
        QTest::newRow("bad season") << "seasons";
    }
    void failuresFailTheList()
    {
        QFETCH(QString, what);
        // The provider answers properly in both rows, so the failure can only come from the fault
        // set below.
        seriesInfoReply(kSeriesInfo);
        if (what == QLatin1String("credentials"))
            m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath("/sources/" + m_source + "/credentials")}, {"status", 200},
                                   {"body", QJsonObject{{"xtream_host", "h"}, {"xtream_username", "u"}, {"xtream_password", QJsonValue::Null}}}});
        else
            m_fx.backend.addFault({{"method", "POST"}, {"path", profilePath(QStringLiteral("/channels/xs/episodes"))}, {"status", 200},
                                   {"body", QJsonDocument::fromJson(R"({"seasons":[{"season_number":1,"episodes":[{"id":"a","title":"A","episode_num":1,"season":1,"stream_url":"","duration":45}]}]})").object()}});
        QVERIFY(!failureOf([&] { await(c().future(episodesProvider(QStringLiteral("xs")))); }).isEmpty());
        // Without a password the list fails before anything is posted. In the other row the POST
        // is made and its reply is what fails.
        if (what == QLatin1String("credentials"))
            QCOMPARE(requests("POST", "xs"), size_t(0));
    }

    void aDetailRefetchReloadsOnlyWhenWhatTheListHangsOnChanges()
    {
        seriesInfoReply(kSeriesInfo);
        const auto& detail = channelDetailProvider(QStringLiteral("xs"));
        const auto& episodes = episodesProvider(QStringLiteral("xs"));
        // Two seasons, though the provider's reply has three keys: the third holds an object where
        // a list of episodes belongs.
        QCOMPARE(await(c().future(episodes)).size(), 2);
        QCOMPARE(requests("POST", "xs"), size_t(1));

        // A poll that finds the title unchanged, then one that fails: the list stays.
        c().invalidate(detail);
        // Waits until the re-fetch is done; counting the requests earlier could miss a reload that
        // it sets off.
        await(c().future(detail));
        // Limited to one request, so the re-fetch after the match further down gets a real reply
        // again.
        m_fx.backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/channels/xs"))}, {"status", 404}, {"times", 1}});
        c().invalidate(detail);
        QVERIFY(!failureOf([&] { await(c().future(detail)); }).isEmpty());
        QCOMPARE(await(c().future(episodes)).size(), 2);
        // Still the first POST: neither the re-fetches nor reading the list again has caused
        // another.
        QCOMPARE(requests("POST", "xs"), size_t(1));

        // The TMDB id arrives: one reload.
        m_fx.backend.control("POST", QStringLiteral("/__control/titles/xs/match"));
        c().invalidate(detail);
        // Checks first that the new id has reached the detail, so that the second POST can be put
        // down to it.
        QVERIFY(await(c().future(detail)).channel().tmdbId());
        QCOMPARE(await(c().future(episodes)).size(), 2);
        QCOMPARE(requests("POST", "xs"), size_t(2));

        // Its own invalidation reloads it.
        c().invalidate(episodes);
        await(c().future(episodes));
        // The detail hasn't changed this time; invalidating the list itself is enough for a third
        // POST.
        QCOMPARE(requests("POST", "xs"), size_t(3));
    }
};

VELTO_CORE_TEST_MAIN(TestEpisodesProvider)
#include "tst_episodes_provider.moc"
