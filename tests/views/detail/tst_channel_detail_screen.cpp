// The detail page in the application window against the stand-in backend: a movie with its
// facts, its quality chips over two sources, its resume label and the stream the player gets in
// a narrow and a wide window; the preferred quality carried to the next title; a live channel
// played live; a playlist series opening on the season of its episode in progress; the polling
// of an unmatched title that a failed poll does not end and a match does; a title that never
// loads. Screenshots at 700, 1000 and 1920 wide.
#include "features/detail/ChannelDetailController.h"
#include "features/player/PlayerArguments.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::childNamed;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;
using velto::test::waitUntil;

namespace {

QJsonObject item(const QString& id, const QString& name, const QJsonObject& extra = {})
{
    QJsonObject json{{"id", id}, {"name", name}, {"stream_url", "http://127.0.0.1:9/" + id + ".mkv"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json[it.key()] = it.value();
    return json;
}

QString text(int length)
{
    QString out;
    while (out.size() < length)
        out += QStringLiteral("A quiet harbour town waits for the light. ");
    return out.left(length);
}

QJsonObject episode(const QString& id, int season, int number)
{
    return item(id, QStringLiteral("Episode %1x%2").arg(season).arg(number), {{"type", "series"}, {"season_number", season}, {"episode_number", number}});
}

}  // namespace

class TestChannelDetailScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    StandinProvider m_provider;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;

    Router& router() { return *m_app->container().read(routerProvider); }
    ChannelDetailController* controller()
    {
        QQuickItem* page = m_app->find(QStringLiteral("channelDetailScreen"));
        return page ? page->property("controller").value<ChannelDetailController*>() : nullptr;
    }
    QString profilePath(const QString& rest) const { return QStringLiteral("/profiles/%1").arg(m_profile) + rest; }
    bool shown(const QString& name)
    {
        QQuickItem* item = m_app->find(name);
        return item && item->isVisible();
    }
    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
        QTest::qWait(50);
    }
    // Opens the page of a title and waits for its body.
    void open(const QString& id)
    {
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        router().push(QStringLiteral("/channel/") + id);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + id));
        QVERIFY(waitUntil([&] { return controller() && controller()->channelId() == id; }));
        QVERIFY(waitUntil([&] { return controller()->status() == ChannelDetailController::Ready; }, 8000));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("channelDetailScreen")));
    }
    QStringList chipTexts()
    {
        QStringList out;
        for (const auto& chip : controller()->qualityChips())
            out << chip.toMap().value("text").toString();
        return out;
    }
    int selectedChip()
    {
        const auto chips = controller()->qualityChips();
        for (int i = 0; i < chips.size(); ++i)
            if (chips[i].toMap().value("selected").toBool())
                return i;
        return -1;
    }
    // Presses the play button and gives the arguments the player opened with.
    PlayerArguments playAndRead()
    {
        controller()->play();
        if (!m_app->waitForPath(QString::fromLatin1(routes::kPlayer)))
            return {};
        const PlayerArguments arguments = PlayerArguments::ofRoute(*router().current());
        router().pop();
        return arguments;
    }
    void history(const QString& id, int progress, int duration)
    {
        QCOMPARE(m_backend.send("POST", profilePath("/history/" + id), m_access, {{"progress_seconds", progress}, {"duration_seconds", duration}})
                     .status,
                 200);
    }
    QString addSource(const QString& name)
    {
        const QString id = m_backend.call("POST", profilePath("/sources"), m_access, {{"name", name}, {"url", "http://127.0.0.1:9/" + name + ".m3u"}})
                               .toObject().value("source").toObject().value("id").toString();
        m_backend.setSourceState(id, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        return id;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        QVERIFY(m_provider.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("detail@example.com"), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profile = m_backend.createProfile(m_access, QStringLiteral("Main"));
        const QString den = addSource(QStringLiteral("Den"));
        const QString other = addSource(QStringLiteral("Other"));
        QVERIFY(!den.isEmpty() && !other.isEmpty());

        m_backend.seedCatalogue(QJsonObject{
            {"source_id", den},
            {"categories",
             QJsonArray{QJsonObject{{"id", "films"},
                                    {"type", "movie"},
                                    {"name", "Films"},
                                    {"items", QJsonArray{item("film-a", "Harbour Light", {{"quality", "4K"}, {"group_title", "|FR| Films"}, {"tmdb_overview", text(151)}}),
                                                         item("quiet-a", "Quiet Field", {{"quality", "1080p"}})}}},
                        QJsonObject{{"id", "tv"}, {"type", "live"}, {"name", "TV"}, {"items", QJsonArray{item("live-1", "News 24")}}},
                        QJsonObject{{"id", "shows"},
                                    {"type", "series"},
                                    {"name", "Shows"},
                                    {"items", QJsonArray{item("show-m3u", "Tidewater",
                                                              {{"episodes", QJsonObject{{"3", QJsonArray{episode("c1", 3, 1), episode("c2", 3, 2)}},
                                                                                        {"1", QJsonArray{episode("a1", 1, 1), episode("a2", 1, 2)}}}}})}}}}}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", other},
            {"categories",
             QJsonArray{QJsonObject{{"id", "films2"},
                                    {"type", "movie"},
                                    {"name", "Films"},
                                    {"items", QJsonArray{item("film-b1", "Harbour Light", {{"quality", "1080p"}, {"group_title", "|EN| H264"}}),
                                                         item("film-b2", "Harbour Light", {{"quality", "1080p"}, {"group_title", "|EN| Movies"}}),
                                                         item("quiet-b", "Quiet Field", {{"quality", "1080p"}})}}}}}});
        // An Xtream series: its episodes come from the provider's series information.
        const QString xtream = m_backend
                                   .call("POST", profilePath("/sources"), m_access,
                                         {{"name", "Xtream"}, {"url", "http://xtream.example/"}, {"xtream_host", m_provider.url()},
                                          {"xtream_username", "user"}, {"xtream_password", "pass"}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!xtream.isEmpty());
        m_backend.setSourceState(xtream, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", xtream},
            {"categories", QJsonArray{QJsonObject{{"id", "xshows"}, {"type", "series"}, {"name", "Shows"},
                                                  {"items", QJsonArray{item("xs", "Lantern Coast", {{"stream_url", ""}, {"xtream_id", 42}})}}}}}});
        QJsonObject seasons;
        for (const auto& [season, count] : {std::pair{1, 2}, std::pair{2, 4}}) {
            QJsonArray list;
            for (int n = 1; n <= count; ++n)
                list.append(QJsonObject{{"id", QString::number(season * 100 + n)}, {"title", QStringLiteral("Lantern %1x%2").arg(season).arg(n)},
                                        {"episode_num", n}, {"season", season}, {"container_extension", "mkv"}});
            seasons[QString::number(season)] = list;
        }
        m_provider.addRule(QJsonObject{{"path", "/player_api.php"}, {"action", "get_series_info"}, {"status", 200},
                                       {"body", QString::fromUtf8(QJsonDocument(QJsonObject{{"seasons", QJsonArray()}, {"info", QJsonObject{{"name", "Lantern Coast"}}},
                                                                                            {"episodes", seasons}})
                                                                      .toJson(QJsonDocument::Compact))},
                                       {"content_type", "application/json"}});
        QCOMPARE(m_backend.send("POST", profilePath("/history/xs"), m_access,
                                {{"progress_seconds", 1200}, {"duration_seconds", 2700}, {"episode_id", "203"}, {"episode_season", 2},
                                 {"episode_number", 3}, {"episode_title", "Lantern 2x3"},
                                 {"episode_stream_url", m_provider.url(QStringLiteral("/series/user/pass/203.mkv"))}})
                     .status,
                 200);
        // Not matched with the movie database yet.
        m_backend.seedCatalogue(QJsonObject{
            {"source_id", den},
            {"replace", false},
            {"match", false},
            {"items", QJsonArray{item("plain", "Plain Story", {{"type", "movie"}, {"plot", text(150)}}),
                                 item("long", "Long Story", {{"type", "movie"}, {"plot", text(151)}})}}});
        history(QStringLiteral("film-a"), 3600, 7200);
        history(QStringLiteral("c2"), 1200, 2700);

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        showAt(1000, 900);
    }
    void init() { m_backend.clearFaults(); }

    // A movie: facts, chips with their sources, the resume time, "Show more" for 151 characters,
    // and its heavy own stream swapped for the most compatible variant in a narrow window only.
    void aMovie()
    {
        open(QStringLiteral("film-a"));
        ChannelDetailController* c = controller();
        QCOMPARE(c->type(), QStringLiteral("movie"));
        QVERIFY(c->matched());
        QVERIFY(!c->polling());
        QVERIFY(c->showSource());
        QCOMPARE(c->sourceName(), QStringLiteral("Den"));
        QCOMPARE(chipTexts(), (QStringList{"4K · Den", "1080p (H264) · Other", "1080p (Movies) · Other"}));
        QCOMPARE(selectedChip(), 0);
        QVERIFY(waitUntil([&] { return c->playLabel() == QLatin1String("1h 00min"); }));
        QVERIFY(c->playResumes());
        QCOMPARE(c->playKind(), QStringLiteral("title"));
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            QTest::qWait(450);
            m_app->screenshot(QStringLiteral("movie-%1").arg(width));
        }
        // Wide: the own stream as it is.
        PlayerArguments wide = playAndRead();
        QCOMPARE(wide.streamUrl, QStringLiteral("http://127.0.0.1:9/film-a.mkv"));
        QCOMPARE(wide.channelId, std::optional<QString>("film-a"));
        QVERIFY(!wide.isLive);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/film-a")));
        // Narrow: the 1080p H264 variant, under the title's own name.
        showAt(1000, 900);
        PlayerArguments narrow = playAndRead();
        QCOMPARE(narrow.streamUrl, QStringLiteral("http://127.0.0.1:9/film-b1.mkv"));
        QCOMPARE(narrow.channelId, std::optional<QString>("film-b1"));
        QCOMPARE(narrow.title, c->title());
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/film-a")));
        // A variant picked plays as picked.
        c->selectQuality(2);
        QCOMPARE(selectedChip(), 2);
        QCOMPARE(playAndRead().channelId, std::optional<QString>("film-b2"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/film-a")));
    }

    // The quality last picked opens the next title on a variant of that quality; the own stream's
    // chip forgets it.
    void thePreferredQualityCarries()
    {
        open(QStringLiteral("film-a"));
        controller()->selectQuality(2);  // 1080p (Movies)
        QVERIFY(waitUntil([&] { return await(TokenStorage::getPreferredQuality()) == std::optional<QString>("1080p"); }));
        open(QStringLiteral("quiet-a"));
        QVERIFY(waitUntil([&] { return selectedChip() == 1; }));
        QCOMPARE(chipTexts(), (QStringList{"1080p · Den", "1080p · Other"}));
        controller()->selectQuality(0);
        QVERIFY(waitUntil([&] { return !await(TokenStorage::getPreferredQuality()); }));
        open(QStringLiteral("quiet-a"));
        QTest::qWait(200);
        QCOMPARE(selectedChip(), 0);
    }

    // A synopsis past 150 characters folds behind "Show more" outside the television layout; in
    // it the text stands whole.
    void aLongSynopsisFolds()
    {
        open(QStringLiteral("long"));
        QCOMPARE(controller()->synopsis().size(), 151);
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailShowMore")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("detailShowMoreText")), QStringLiteral("Show more"));
        QVERIFY(m_app->click(QStringLiteral("detailShowMoreText")));
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("detailShowMoreText")) == QLatin1String("Show less"); }));
        showAt(1920, 900);
        QVERIFY(waitUntil([&] { return !shown(QStringLiteral("detailShowMore")); }));
        QCOMPARE(m_app->find(QStringLiteral("detailSynopsis"))->property("expanded").toBool(), true);
        showAt(1000, 900);
    }

    // A live channel plays live, and never waits for a movie-database match.
    void aLiveChannel()
    {
        open(QStringLiteral("live-1"));
        QCOMPARE(controller()->playKind(), QStringLiteral("title"));
        QCOMPARE(controller()->playLabel(), QStringLiteral("Play"));
        QVERIFY(!controller()->polling());
        const PlayerArguments arguments = playAndRead();
        QVERIFY(arguments.isLive);
        QCOMPARE(arguments.channelId, std::optional<QString>("live-1"));
        QCOMPARE(arguments.title, QStringLiteral("News 24"));
    }

    // A playlist series opens on season 1, then on season 3 where an episode is in progress; its
    // button resumes that episode; an episode of the list plays its own stream and id.
    void aPlaylistSeries()
    {
        open(QStringLiteral("show-m3u"));
        ChannelDetailController* c = controller();
        QCOMPARE(c->episodesKind(), QStringLiteral("playlist"));
        QCOMPARE(c->seasonNumbers(), (QVariantList{1, 3}));
        QVERIFY(waitUntil([&] { return c->selectedSeason() == 3; }));
        QCOMPARE(c->playKind(), QStringLiteral("playlist"));
        QVERIFY(waitUntil([&] { return c->playLabel() == QLatin1String("S03E02 20min 00s"); }));
        QCOMPARE(c->seasonEpisodes().size(), 2);
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            QTest::qWait(450);
            m_app->screenshot(QStringLiteral("series-%1").arg(width));
        }
        showAt(1000, 900);
        // The user's season stands.
        c->selectSeason(1);
        QCOMPARE(c->selectedSeason(), 1);
        QTest::qWait(100);
        QCOMPARE(c->selectedSeason(), 1);
        c->playEpisode(0);
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kPlayer)));
        const PlayerArguments episode = PlayerArguments::ofRoute(*router().current());
        QCOMPARE(episode.streamUrl, QStringLiteral("http://127.0.0.1:9/a1.mkv"));
        QCOMPARE(episode.channelId, std::optional<QString>("a1"));
        router().pop();
    }

    // An Xtream series resumes its episode in progress, and the player's map links every episode
    // of the series both ways, across seasons.
    void anXtreamSeries()
    {
        open(QStringLiteral("xs"));
        ChannelDetailController* c = controller();
        QCOMPARE(c->episodesKind(), QStringLiteral("xtream"));
        QVERIFY(waitUntil([&] { return c->playKind() == QLatin1String("series") && c->playLabel() == QLatin1String("S02E03 20min 00s"); }, 8000));
        QVERIFY(c->playResumes());
        m_app->screenshot(QStringLiteral("xtream-1000"));
        c->play();
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kPlayer)));
        const PlayerArguments arguments = PlayerArguments::ofRoute(*router().current());
        QCOMPARE(arguments.episodeId, std::optional<QString>("203"));
        QCOMPARE(arguments.channelId, std::optional<QString>("xs"));
        QCOMPARE(arguments.streamUrl, m_provider.url(QStringLiteral("/series/user/pass/203.mkv")));
        QVERIFY(arguments.previousEpisode && arguments.nextEpisode);
        QCOMPARE(arguments.nextEpisode->value("episodeId").toString(), QStringLiteral("204"));
        // Back to the first episode, then forward over the end of season 1.
        ArgumentMap* first = arguments.previousEpisode;
        while (first->map("previousEpisode"))
            first = first->map("previousEpisode");
        QCOMPARE(first->value("episodeId").toString(), QStringLiteral("101"));
        QCOMPARE(first->map("nextEpisode")->map("nextEpisode")->value("episodeId").toString(), QStringLiteral("201"));
        QCOMPARE(first->map("nextEpisode")->map("nextEpisode")->value("episodeSeason").toLongLong(), 2);
        router().pop();
    }

    // An unmatched movie is fetched again and again; a failed poll keeps the page; once the
    // reply carries the match the polling ends.
    void anUnmatchedTitleIsPolledUntilItsMatch()
    {
        open(QStringLiteral("plain"));
        ChannelDetailController* c = controller();
        QVERIFY(c->polling());
        QVERIFY(!c->matched());
        QVERIFY(!shown(QStringLiteral("detailShowMore")));  // 150 characters exactly
        const QString path = profilePath(QStringLiteral("/channels/plain"));
        m_backend.clearRequests();
        m_backend.addFault({{"method", "GET"}, {"path", path}, {"status", 404}, {"body", QJsonObject{{"detail", "gone"}}}, {"times", 1}});
        c->setPollIntervalMs(150);
        QVERIFY(waitUntil([&] { return m_backend.requests(path).size() >= 3; }));
        QCOMPARE(c->status(), ChannelDetailController::Ready);
        QVERIFY(shown(QStringLiteral("detailScroller")));
        QVERIFY(!shown(QStringLiteral("detailError")));
        m_backend.control("POST", QStringLiteral("/__control/titles/plain/match"));
        QVERIFY(waitUntil([&] { return c->matched(); }));
        QVERIFY(!c->polling());
        const auto asked = m_backend.requests(path).size();
        QTest::qWait(500);
        QCOMPARE(m_backend.requests(path).size(), asked);
    }

    // A title that never loads shows the error with a retry.
    void aTitleThatNeverLoads()
    {
        router().push(QStringLiteral("/channel/missing"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/missing")));
        QVERIFY(waitUntil([&] { return controller() && controller()->status() == ChannelDetailController::Error; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailError")); }));
        QVERIFY(!shown(QStringLiteral("detailScroller")));
        m_app->screenshot(QStringLiteral("error-1000"));
        router().pop();
    }
};

QTEST_MAIN(TestChannelDetailScreen)
#include "tst_channel_detail_screen.moc"
