// The detail page in the application window against the stand-in backend: a movie with its
// facts, its quality chips over two sources, its resume label and the stream the player gets in
// a narrow and a wide window; the preferred quality carried to the next title; a live channel
// played live; a playlist series opening on the season of its episode in progress; a failed
// pull-down or poll that shows the error with Retry, the polling going on, and the next detail
// opening the page afresh (its season chosen again, its top, the television focus on Play); the
// polling of an unmatched title that a match ends; a title that never loads; the favourite heart;
// the download button through its ring to "Downloaded", and a start that cannot begin; the cast
// row (directors first, nobody twice) leading to the actor page; the videos row handing web
// addresses only to the system; the similar row, from which Up returns to Play in the television
// layout; the episode tiles of an Xtream series under the television keys and the right click,
// with the question about earlier episodes; the watched marks of a movie, a playlist series and
// an Xtream series with their snack bars, each series' sequence re-reading once, and of a series
// without episodes, which writes nothing and says so; the add-to-list sheet that ticks, unticks
// and creates a list once however often Create is pressed, and leaves the page's scroll as it
// closes; a failed request whose shown text names no address. Screenshots at 700, 1000 and 1920
// wide.
#include "features/catalogue/EpisodesProvider.h"
#include "features/detail/ChannelDetailController.h"
#include "features/detail/DetailActionsController.h"
#include "features/detail/EpisodeListController.h"
#include "features/detail/PlayButtonController.h"
#include "features/detail/TitleFacts.h"
#include "features/detail/DetailProviders.h"
#include "features/detail/DetailSectionsController.h"
#include "features/downloads/DownloadProvider.h"
#include "features/library/AddToListController.h"
#include "features/library/WatchHistoryProvider.h"
#include "nav/PlayerArguments.h"
#include "platform/VideoLauncher.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "ui/snackbar/ScaffoldMessenger.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace velto;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::childNamed;
using velto::test::MediaServer;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;
using velto::test::visibleNamed;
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
    // Serves the downloaded film slowly enough to watch its ring.
    MediaServer m_media;
    QTemporaryDir m_downloads;
    QStringList m_launched;
    std::unique_ptr<AppHarness> m_app;
    QString m_access;
    QString m_profile;

    Router& router() { return *m_app->container().read(routerProvider); }
    ChannelDetailController* controller()
    {
        QQuickItem* page = m_app->find(QStringLiteral("channelDetailScreen"));
        return page ? page->property("controller").value<ChannelDetailController*>() : nullptr;
    }
    template <class T>
    T* pageChild()
    {
        QQuickItem* page = m_app->find(QStringLiteral("channelDetailScreen"));
        return page ? page->findChild<T*>() : nullptr;
    }
    DetailActionsController* actions() { return pageChild<DetailActionsController>(); }
    DetailSectionsController* sections() { return pageChild<DetailSectionsController>(); }
    EpisodeListController* episodes() { return pageChild<EpisodeListController>(); }
    // The requests of that method whose path ends so, since the log was cleared.
    int count(const QString& method, const QString& pathEnd, const QString& queryPart = {})
    {
        int n = 0;
        for (const auto& r : m_backend.requests())
            if (r.method == method && r.path.endsWith(pathEnd) && (queryPart.isEmpty() || r.query.contains(queryPart)))
                ++n;
        return n;
    }
    // The snack bar texts raised since the spy started.
    static QStringList snackTexts(const QSignalSpy& spy)
    {
        QStringList out;
        for (const auto& args : spy)
            out << args.at(1).toString();
        return out;
    }
    QQuickItem* tile(int index) { return m_app->find(QStringLiteral("episodeTile_%1").arg(index)); }
    QQuickItem* tilePart(int index, const QString& part)
    {
        QQuickItem* t = tile(index);
        return t ? childNamed(t, part) : nullptr;
    }
    // The page scrolled to its end, where the rows are.
    void scrollToEnd()
    {
        QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
        QVERIFY(scroller);
        QQuickTest::qWaitForPolish(m_app->window());
        scroller->setProperty("contentY", std::max(0.0, scroller->property("contentHeight").toReal() - scroller->height()));
        QTest::qWait(450);
    }
    // The card of a row at that index, among those the row has made.
    QQuickItem* cardAt(const QString& row, const QString& card, int index)
    {
        QQuickItem* host = m_app->find(row);
        if (!host)
            return nullptr;
        for (QQuickItem* c : visibleNamed(host, card))
            if (c->property("rowIndex").toInt() == index)
                return c;
        return nullptr;
    }
    void clickItem(QQuickItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        QVERIFY(item);
        QQuickTest::qWaitForPolish(m_app->window());
        QTest::mouseClick(m_app->window(), button, Qt::NoModifier, item->mapToScene(QPointF(item->width() / 2, item->height() / 3)).toPoint());
    }
    // The people of the cast row as "7d 3 5" ("d" for a director).
    QString castShown()
    {
        QStringList out;
        QAbstractItemModel* model = sections()->cast();
        for (int row = 0; row < model->rowCount(); ++row) {
            const CastMember m = model->data(model->index(row, 0), Qt::UserRole + 1).value<CastMember>();
            out << QString::number(m.id()) + (m.isDirector() ? QStringLiteral("d") : QString());
        }
        return out.join(QLatin1Char(' '));
    }
    // The backend's credits of a title as the row should show them, and how many entries it drops.
    std::pair<QString, int> creditsExpected(const QString& id)
    {
        const QJsonObject raw = m_backend.call("GET", profilePath("/channels/" + id + "/credits"), m_access).toObject();
        QStringList out;
        QSet<int> directors;
        for (const auto& d : raw.value("directors").toArray()) {
            directors.insert(d.toObject().value("id").toInt());
            out << QString::number(d.toObject().value("id").toInt()) + QStringLiteral("d");
        }
        int dropped = 0;
        for (const auto& a : raw.value("cast").toArray()) {
            if (directors.contains(a.toObject().value("id").toInt()))
                ++dropped;
            else
                out << QString::number(a.toObject().value("id").toInt());
        }
        return {out.join(QLatin1Char(' ')), dropped};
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
        controller()->playButton()->play();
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
        QVERIFY(m_media.start({QStringLiteral("--rate"), QString::number(1 << 20), QStringLiteral("--generated-size"), QString::number(3 << 20)}));
        VideoLauncher::setSystemOpener([this](const QUrl& url) {
            m_launched << url.toString();
            return true;
        });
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
                                                         item("quiet-a", "Quiet Field", {{"quality", "1080p"}}),
                                                         item("dl-film", "Deep Harbour", {{"stream_url", m_media.url(QStringLiteral("/generated.bin")).toString()}}),
                                                         item("dl-fail", "Far Harbour", {{"stream_url", m_media.url(QStringLiteral("/short.mp4")).toString()}}),
                                                         item("cast-1", "North Road"), item("cast-2", "South Road"), item("cast-3", "East Road"),
                                                         item("cast-4", "West Road"), item("clips", "Odd Clips")}}},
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
                                                  {"items", QJsonArray{item("xs", "Lantern Coast", {{"stream_url", ""}, {"xtream_id", 42}}),
                                                                       item("xs-empty", "Empty Coast", {{"stream_url", ""}, {"xtream_id", 43}})}}}}}});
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
        await(m_app->container().read(tokenStorageProvider)->saveDownloadLocation(m_downloads.path()));
        showAt(1000, 900);
    }
    void cleanupTestCase() { VideoLauncher::setSystemOpener({}); }
    void init()
    {
        m_backend.clearFaults();
        m_launched.clear();
    }

    // A movie: facts, chips with their sources, the resume time, "Show more" for 151 characters,
    // and its heavy own stream swapped for the most compatible variant in a narrow window only.
    void aMovie()
    {
        open(QStringLiteral("film-a"));
        ChannelDetailController* c = controller();
        QCOMPARE(c->facts()->type(), QStringLiteral("movie"));
        QVERIFY(c->facts()->matched());
        QVERIFY(!c->polling());
        QVERIFY(c->facts()->showSource());
        QCOMPARE(c->facts()->sourceName(), QStringLiteral("Den"));
        QCOMPARE(chipTexts(), (QStringList{"4K · Den", "1080p (H264) · Other", "1080p (Movies) · Other"}));
        QCOMPARE(selectedChip(), 0);
        QVERIFY(waitUntil([&] { return c->playButton()->label() == QLatin1String("1h 00min"); }));
        QVERIFY(c->playButton()->resumes());
        QCOMPARE(c->playButton()->kind(), PlayButtonController::Title);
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
        QCOMPARE(narrow.title, c->facts()->title());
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
        QVERIFY(waitUntil([&] { return await(m_app->container().read(tokenStorageProvider)->getPreferredQuality()) == std::optional<QString>("1080p"); }));
        open(QStringLiteral("quiet-a"));
        QVERIFY(waitUntil([&] { return selectedChip() == 1; }));
        QCOMPARE(chipTexts(), (QStringList{"1080p · Den", "1080p · Other"}));
        controller()->selectQuality(0);
        QVERIFY(waitUntil([&] { return !await(m_app->container().read(tokenStorageProvider)->getPreferredQuality()); }));
        open(QStringLiteral("quiet-a"));
        QTest::qWait(200);
        QCOMPARE(selectedChip(), 0);
    }

    // A synopsis past 150 characters folds behind "Show more" outside the television layout; in
    // it the text stands whole.
    void aLongSynopsisFolds()
    {
        open(QStringLiteral("long"));
        QCOMPARE(controller()->facts()->synopsis().size(), 151);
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
        QCOMPARE(controller()->playButton()->kind(), PlayButtonController::Title);
        QCOMPARE(controller()->playButton()->label(), QStringLiteral("Play"));
        QVERIFY(!controller()->polling());
        // No download, no videos, cast or similar titles, and none asked for.
        QVERIFY(shown(QStringLiteral("detailFavorite")));
        QVERIFY(!shown(QStringLiteral("detailDownload")));
        QVERIFY(!sections()->withCredits() && !sections()->withSimilar());
        QTest::qWait(200);
        QVERIFY(!shown(QStringLiteral("detailVideos")) && !shown(QStringLiteral("detailCast")) && !shown(QStringLiteral("detailSimilar")));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/channels/live-1/similar"))).empty());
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
        QCOMPARE(c->episodesKind(), ChannelDetailController::PlaylistEpisodes);
        QCOMPARE(c->seasons()->seasonNumbers(), (QVariantList{1, 3}));
        QVERIFY(waitUntil([&] { return c->seasons()->selectedSeason() == 3; }));
        QCOMPARE(c->playButton()->kind(), PlayButtonController::Playlist);
        QVERIFY(waitUntil([&] { return c->playButton()->label() == QLatin1String("S03E02 20min 00s"); }));
        QCOMPARE(c->seasons()->episodes().size(), 2);
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            QTest::qWait(450);
            m_app->screenshot(QStringLiteral("series-%1").arg(width));
        }
        showAt(1000, 900);
        // The user's season stands.
        c->seasons()->selectSeason(1);
        QCOMPARE(c->seasons()->selectedSeason(), 1);
        QTest::qWait(100);
        QCOMPARE(c->seasons()->selectedSeason(), 1);
        c->seasons()->playEpisode(0);
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kPlayer)));
        const PlayerArguments episode = PlayerArguments::ofRoute(*router().current());
        QCOMPARE(episode.streamUrl, QStringLiteral("http://127.0.0.1:9/a1.mkv"));
        QCOMPARE(episode.channelId, std::optional<QString>("a1"));
        router().pop();
    }

    // A failed pull-down shows the error with its retry; the retry opens the page afresh, so the
    // season is chosen again from the progress, over the user's earlier choice.
    void aFailedRefreshShowsTheErrorAndTheRetryOpensAfresh()
    {
        open(QStringLiteral("show-m3u"));
        ChannelDetailController* c = controller();
        QVERIFY(waitUntil([&] { return c->seasons()->selectedSeason() == 3; }));
        c->seasons()->selectSeason(1);
        QCOMPARE(c->seasons()->selectedSeason(), 1);
        const QString path = profilePath(QStringLiteral("/channels/show-m3u"));
        m_backend.addFault({{"method", "GET"}, {"path", path}, {"status", 404}, {"body", QJsonObject{{"detail", "gone"}}}, {"times", 1}});
        QSignalSpy opened(c, &ChannelDetailController::opened);
        c->refresh();
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Error; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailError")) && shown(QStringLiteral("errorRetry")); }));
        QVERIFY(!shown(QStringLiteral("detailScroller")));
        QTest::qWait(300);
        m_app->screenshot(QStringLiteral("refresh-failed-1000"));
        QVERIFY(m_app->click(QStringLiteral("errorRetry")));
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Ready; }));
        QCOMPARE(opened.size(), 1);
        QVERIFY(waitUntil([&] { return c->seasons()->selectedSeason() == 3; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailScroller")); }));
    }

    // An Xtream series resumes its episode in progress, and the player's map links every episode
    // of the series both ways, across seasons.
    void anXtreamSeries()
    {
        open(QStringLiteral("xs"));
        ChannelDetailController* c = controller();
        QCOMPARE(c->episodesKind(), ChannelDetailController::XtreamEpisodes);
        QVERIFY(waitUntil([&] { return c->playButton()->kind() == PlayButtonController::Series && c->playButton()->label() == QLatin1String("S02E03 20min 00s"); }, 8000));
        QVERIFY(c->playButton()->resumes());
        m_app->screenshot(QStringLiteral("xtream-1000"));
        c->playButton()->play();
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

    // An unmatched movie is fetched again and again; a failed poll replaces the page by the error
    // with its retry, the polling goes on, and the next reply opens the page afresh, at its top;
    // once a reply carries the match the polling ends.
    void anUnmatchedTitleIsPolledUntilItsMatch()
    {
        open(QStringLiteral("plain"));
        ChannelDetailController* c = controller();
        QVERIFY(c->polling());
        QVERIFY(!c->facts()->matched());
        QVERIFY(!shown(QStringLiteral("detailShowMore")));  // 150 characters exactly
        // Not matched: the similar titles only.
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailSimilar")); }));
        QVERIFY(!shown(QStringLiteral("detailVideos")) && !shown(QStringLiteral("detailCast")));
        QVERIFY(m_backend.requests(profilePath(QStringLiteral("/channels/plain/credits"))).empty());
        const QString path = profilePath(QStringLiteral("/channels/plain"));
        QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
        QQuickTest::qWaitForPolish(m_app->window());
        scroller->setProperty("contentY", 150);
        QCOMPARE(scroller->property("contentY").toReal(), 150.0);
        QSignalSpy opened(c, &ChannelDetailController::opened);
        m_backend.clearRequests();
        m_backend.addFault({{"method", "GET"}, {"path", path}, {"status", 404}, {"body", QJsonObject{{"detail", "gone"}}}});
        c->setPollIntervalMs(150);
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Error; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailError")); }));
        QVERIFY(!shown(QStringLiteral("detailScroller")));
        QVERIFY(shown(QStringLiteral("errorRetry")));
        QVERIFY(!c->channel().isValid());
        // The polling goes on under the error.
        const auto failed = m_backend.requests(path).size();
        QVERIFY(waitUntil([&] { return m_backend.requests(path).size() >= failed + 2; }));
        QCOMPARE(c->status(), ChannelDetailController::Error);
        QVERIFY(c->polling());
        m_app->screenshot(QStringLiteral("poll-failed-1000"));
        m_backend.clearFaults();
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Ready; }));
        QCOMPARE(opened.size(), 1);
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailScroller")); }));
        QVERIFY(!shown(QStringLiteral("detailError")));
        QCOMPARE(scroller->property("contentY").toReal(), 0.0);
        QCOMPARE(c->facts()->title(), QStringLiteral("Plain Story"));
        QVERIFY(c->polling());
        m_backend.control("POST", QStringLiteral("/__control/titles/plain/match"));
        QVERIFY(waitUntil([&] { return c->facts()->matched(); }));
        QVERIFY(!c->polling());
        const auto asked = m_backend.requests(path).size();
        QTest::qWait(500);
        QCOMPARE(m_backend.requests(path).size(), asked);
    }

    // The heart follows the backend's answer; a failed toggle leaves it and says nothing.
    void theHeartToggles()
    {
        open(QStringLiteral("quiet-a"));
        DetailActionsController* a = actions();
        QVERIFY(a);
        QQuickItem* heart = m_app->find(QStringLiteral("detailFavorite"));
        QVERIFY(heart);
        QVERIFY(!a->favorite());
        QCOMPARE(heart->property("label").toString(), QStringLiteral("Add to favorites"));
        QVERIFY(m_app->click(QStringLiteral("detailFavorite")));
        QVERIFY(waitUntil([&] { return a->favorite(); }));
        QCOMPARE(heart->property("label").toString(), QStringLiteral("Remove from favorites"));
        QVERIFY(m_backend.call("GET", profilePath("/favorites/ids"), m_access).toObject().value("ids").toArray().contains(QJsonValue("quiet-a")));
        QTest::qWait(250);
        m_app->screenshot(QStringLiteral("favorite-1000"));

        const QString path = profilePath(QStringLiteral("/favorites/quiet-a"));
        m_backend.addFault({{"method", "POST"}, {"path", path}, {"status", 500}, {"body", QJsonObject{{"error", "down"}}}, {"times", 1}});
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("detailFavorite")));
        QVERIFY(waitUntil([&] { return !m_backend.requests(path).empty(); }));
        QTest::qWait(200);
        QVERIFY(a->favorite());
        QVERIFY(!m_app->find(QStringLiteral("snackBar")));
        QVERIFY(m_app->click(QStringLiteral("detailFavorite")));
        QVERIFY(waitUntil([&] { return !a->favorite(); }));
        QCOMPARE(heart->property("label").toString(), QStringLiteral("Add to favorites"));
    }

    // A start that cannot find its folder shows nothing and the page goes on; then, from the
    // keys of the television layout, the ring (empty until the size is known, then filling)
    // takes the focus to its close button, and runs to "Downloaded", which cannot be pressed.
    void theDownloadRingRunsToDownloaded()
    {
        QTemporaryDir blocked;
        QFile file(blocked.filePath(QStringLiteral("downloads")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        await(m_app->container().read(tokenStorageProvider)->saveDownloadLocation(blocked.path()));
        open(QStringLiteral("dl-fail"));
        DetailActionsController* a = actions();
        QVERIFY(m_app->click(QStringLiteral("detailDownloadButton")));
        QTest::qWait(300);
        QCOMPARE(a->download(), DetailActionsController::NotDownloaded);
        QVERIFY(!m_app->container().read(downloadItemProvider(QStringLiteral("dl-fail"))));
        QVERIFY(!m_app->find(QStringLiteral("snackBar")));
        QCOMPARE(m_app->find(QStringLiteral("detailDownloadButton"))->property("label").toString(), QStringLiteral("Download"));
        await(m_app->container().read(tokenStorageProvider)->saveDownloadLocation(m_downloads.path()));

        showAt(1920, 900);
        open(QStringLiteral("dl-film"));
        a = actions();
        QQuickItem* button = m_app->find(QStringLiteral("detailDownloadButton"));
        QVERIFY(button);
        button->forceActiveFocus();
        QVERIFY(waitUntil([&] { return button->hasActiveFocus(); }));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return a->download() == DetailActionsController::Downloading; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailDownloadRing")); }));
        QQuickItem* cancel = m_app->find(QStringLiteral("detailDownloadCancel"));
        QVERIFY(waitUntil([&] { return cancel && cancel->hasActiveFocus(); }));
        QVERIFY(waitUntil([&] { return a->downloadProgress() > 0.2 && a->downloadProgress() < 1; }, 8000));
        m_app->screenshot(QStringLiteral("download-ring-1920"));
        QVERIFY(waitUntil([&] { return a->download() == DetailActionsController::Downloaded; }, 15000));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailDownloadButton")); }));
        button = m_app->find(QStringLiteral("detailDownloadButton"));
        QCOMPARE(button->property("label").toString(), QStringLiteral("Downloaded"));
        QVERIFY(!button->property("active").toBool());
        QVERIFY(waitUntil([&] { return button->hasActiveFocus(); }));
        const auto item = m_app->container().read(downloadItemProvider(QStringLiteral("dl-film")));
        QVERIFY(item && item->status() == DownloadStatus::Completed);
        QVERIFY(MediaServer::matchesGenerated(item->localPath(), 3 << 20));
        // Pressing the finished button starts nothing.
        const auto asked = m_media.requestsFor(QStringLiteral("/generated.bin")).size();
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->click(QStringLiteral("detailDownloadButton")));
        QTest::qWait(200);
        QCOMPARE(m_media.requestsFor(QStringLiteral("/generated.bin")).size(), asked);
        m_app->screenshot(QStringLiteral("downloaded-1920"));
        showAt(1000, 900);
    }

    // The cast row puts the directors first and lists a person who directs and acts once; a
    // card opens the actor page; the pull-down loads the credits again.
    void theCastRow()
    {
        QString id;
        std::pair<QString, int> expected;
        for (const char* candidate : {"cast-1", "cast-2", "cast-3", "cast-4"}) {
            expected = creditsExpected(QString::fromLatin1(candidate));
            if (expected.second > 0) {
                id = QString::fromLatin1(candidate);
                break;
            }
        }
        QVERIFY2(!id.isEmpty(), "no title whose director also acts in it");
        open(id);
        QVERIFY(waitUntil([&] { return sections()->castCount() > 0 && sections()->videoCount() > 0 && sections()->similarCount() > 0; }));
        QCOMPARE(castShown(), expected.first);
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("detailCast")); }));
        QQuickItem* director = cardAt(QStringLiteral("detailCast"), QStringLiteral("castCard"), 0);
        QVERIFY(director);
        QCOMPARE(childNamed(director, QStringLiteral("castRole"))->property("text").toString(), QStringLiteral("Director"));
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            scrollToEnd();
            m_app->screenshot(QStringLiteral("rows-%1").arg(width));
        }
        showAt(1000, 900);

        const QString path = profilePath("/channels/" + id + "/credits");
        m_backend.clearRequests();
        controller()->refresh();
        QVERIFY(waitUntil([&] { return !m_backend.requests(path).empty(); }));
        QCOMPARE(castShown(), expected.first);

        scrollToEnd();
        const qint64 first = expected.first.section(QLatin1Char(' '), 0, 0).chopped(1).toLongLong();
        clickItem(cardAt(QStringLiteral("detailCast"), QStringLiteral("castCard"), 0));
        QVERIFY(m_app->waitForPath(QStringLiteral("/actor/%1").arg(first)));
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + id));
    }

    // A video card hands its web address to the system; a right click forgets the preferred
    // outside application first; other addresses never leave; a missing type shows an empty label
    // and a thumbnail that fails shows the tile.
    void theVideoCards()
    {
        open(QStringLiteral("cast-1"));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("videoCard")); }));
        scrollToEnd();
        clickItem(cardAt(QStringLiteral("detailVideos"), QStringLiteral("videoCard"), 0));
        QVERIFY(waitUntil([&] { return m_launched.size() == 1; }));
        QVERIFY(m_launched.first().startsWith(QStringLiteral("https://www.youtube.com/watch?v=")));

        m_app->container().read(tokenStorageProvider)->sharedPrefs().setValue(QString::fromLatin1(VideoLauncher::kPreferredVideoApp), QStringLiteral("vlc"));
        clickItem(cardAt(QStringLiteral("detailVideos"), QStringLiteral("videoCard"), 0), Qt::RightButton);
        QVERIFY(waitUntil([&] { return m_launched.size() == 2; }));
        QVERIFY(!m_app->container().read(tokenStorageProvider)->sharedPrefs().contains(QString::fromLatin1(VideoLauncher::kPreferredVideoApp)));

        const QJsonArray odd{
            QJsonObject{{"id", "v1"}, {"name", "Local file"}, {"url", "file:///etc/passwd"}, {"thumbnail_url", m_images.url(QStringLiteral("/broken/v1.png"))}},
            QJsonObject{{"id", "v2"}, {"name", "Script"}, {"type", "Clip"}, {"url", "javascript:alert(1)"}},
            QJsonObject{{"id", "v3"}, {"name", "No host"}, {"type", "Clip"}, {"url", "https:relative/path"}},
            QJsonObject{{"id", "v4"}, {"name", "Not an address"}, {"type", "Clip"}, {"url", "http://[broken"}}};
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/channels/clips/videos"))}, {"status", 200},
                            {"body", QJsonObject{{"videos", odd}}}});
        open(QStringLiteral("clips"));
        QVERIFY(waitUntil([&] { return sections()->videoCount() == 4; }));
        scrollToEnd();
        QQuickItem* first = cardAt(QStringLiteral("detailVideos"), QStringLiteral("videoCard"), 0);
        QVERIFY(first);
        QCOMPARE(childNamed(first, QStringLiteral("videoTypeText"))->property("text").toString(), QString());
        QVERIFY(childNamed(first, QStringLiteral("videoType")));
        QVERIFY(waitUntil([&] { return childNamed(first, QStringLiteral("videoPlaceholder")) && !childNamed(first, QStringLiteral("videoThumbnail")); }));
        for (int row = 0; row < 4; ++row)
            sections()->openVideo(row, row % 2 == 1);
        QTest::qWait(200);
        QCOMPARE(m_launched.size(), 2);
        QCOMPARE(m_app->routerPath(), QStringLiteral("/channel/clips"));
        m_app->screenshot(QStringLiteral("videos-odd-1000"));
    }

    // In the television layout Up from any similar card brings the focus and the page back to
    // Play; Right on the last card keeps the focus there; a card opens its title.
    void upFromASimilarCardReturnsToPlay()
    {
        showAt(1920, 900);
        open(QStringLiteral("cast-2"));
        QQuickItem* play = m_app->find(QStringLiteral("detailPlay"));
        QVERIFY(waitUntil([&] { return play->hasActiveFocus(); }));
        QVERIFY(waitUntil([&] { return sections()->similarCount() >= 3; }));
        scrollToEnd();
        QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
        QVERIFY(scroller->property("contentY").toReal() > 0);
        const auto cards = visibleNamed(m_app->find(QStringLiteral("detailSimilar")), QStringLiteral("channelCard"));
        QVERIFY(cards.size() >= 3);
        cards[2]->forceActiveFocus();
        QVERIFY(waitUntil([&] { return cards[2]->hasActiveFocus(); }));
        m_app->key(Qt::Key_Up);
        QVERIFY(waitUntil([&] { return play->hasActiveFocus(); }));
        QVERIFY(waitUntil([&] { return scroller->property("contentY").toReal() == 0; }));
        QTest::qWait(350);
        QVERIFY(play->hasActiveFocus());

        scrollToEnd();
        QAbstractItemModel* similar = sections()->similar();
        const int last = similar->rowCount() - 1;
        QQuickItem* lastCard = cardAt(QStringLiteral("detailSimilar"), QStringLiteral("channelCard"), last);
        QVERIFY(lastCard);
        lastCard->forceActiveFocus();
        m_app->key(Qt::Key_Right);
        QTest::qWait(100);
        QVERIFY(lastCard->hasActiveFocus());
        m_app->screenshot(QStringLiteral("similar-focus-1920"));
        const QString next = similar->data(similar->index(last, 0), Qt::UserRole + 2).toString();
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/") + next));
        showAt(1000, 900);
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

    // The episodes of an Xtream series open on the season in progress; in the television layout
    // Right and Left join a tile and its toggle, Select on the toggle asks about the earlier
    // episodes and marks them all, Select on the tile plays the chained episode, and the right
    // click opens the episode's sheet, whose row unmarks it.
    void episodeTiles()
    {
        showAt(1920, 900);
        open(QStringLiteral("xs"));
        EpisodeListController* list = episodes();
        QVERIFY(list);
        QVERIFY(waitUntil([&] { return list->status() == EpisodeListController::Ready && list->episodeCount() == 4; }, 8000));
        QCOMPARE(list->seasonNumbers(), (QVariantList{1, 2}));
        QVERIFY(waitUntil([&] { return list->seasonIndex() == 1; }));
        QVERIFY(tile(0));
        QCOMPARE(childNamed(tile(0), QStringLiteral("episodeNumberText"))->property("text").toString(), QStringLiteral("E1"));
        for (const int width : {700, 1000, 1920}) {
            showAt(width, 900);
            QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
            QQuickTest::qWaitForPolish(m_app->window());
            scroller->setProperty("contentY", std::max(0.0, tile(0)->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y() - 200));
            QTest::qWait(300);
            // The actions row stays inside the window, its last button included.
            QQuickItem* lists = m_app->find(QStringLiteral("detailAddToList"));
            QVERIFY(lists->mapToScene(QPointF(lists->width(), 0)).x() <= width);
            m_app->screenshot(QStringLiteral("xtream-episodes-%1").arg(width));
        }

        QQuickItem* target = tilePart(0, QStringLiteral("episodeTileTarget"));
        QQuickItem* toggle = tilePart(0, QStringLiteral("episodeWatchedToggle"));
        target->forceActiveFocus();
        QVERIFY(waitUntil([&] { return target->hasActiveFocus(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return toggle->hasActiveFocus(); }));
        m_app->key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return target->hasActiveFocus(); }));
        m_app->key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return toggle->hasActiveFocus(); }));
        m_app->screenshot(QStringLiteral("episode-toggle-focus-1920"));

        // Season 2 episode 1 with season 1 unwatched: asked first, then one batch of three.
        m_backend.clearRequests();
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("markPreviousDialogMessage")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("markPreviousDialogMessage")), QStringLiteral("Do you also want to mark all episodes before S02E01 as watched?"));
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("markPreviousDialogConfirm"))->hasActiveFocus(); }));
        m_app->screenshot(QStringLiteral("mark-previous-1920"));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/channel/xs"));
        m_app->key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return count("POST", "/episodes/mark-watched-batch") == 1; }));
        const auto batch = m_backend.requests(profilePath("/history/xs/episodes/mark-watched-batch"));
        QCOMPARE(batch.size(), size_t(1));
        QStringList sent;
        for (const auto& e : batch.front().json().value("episodes").toArray())
            sent << e.toObject().value("episode_id").toString();
        QCOMPARE(sent, (QStringList{"101", "102", "201"}));
        QVERIFY(waitUntil([&] { return tile(0)->property("watched").toBool(); }));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/channel/xs"));

        // Select on the second tile plays its episode, chained to the next.
        QQuickItem* second = tilePart(1, QStringLiteral("episodeTileTarget"));
        second->forceActiveFocus();
        QVERIFY(waitUntil([&] { return second->hasActiveFocus(); }));
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QString::fromLatin1(routes::kPlayer)));
        const PlayerArguments arguments = PlayerArguments::ofRoute(*router().current());
        QCOMPARE(arguments.episodeId, std::optional<QString>("202"));
        QCOMPARE(arguments.channelId, std::optional<QString>("xs"));
        QVERIFY(arguments.nextEpisode);
        QCOMPARE(arguments.nextEpisode->value("episodeId").toString(), QStringLiteral("203"));
        router().pop();
        QVERIFY(m_app->waitForPath(QStringLiteral("/channel/xs")));
        QVERIFY(m_app->waitForPageSettled(QStringLiteral("channelDetailScreen")));

        // The right click: the sheet of the episode, whose watched row unmarks it.
        QVERIFY(waitUntil([&] { return tile(0) && tile(0)->isVisible(); }));
        QQuickItem* first = tilePart(0, QStringLiteral("episodeTileTarget"));
        clickItem(first, Qt::RightButton);
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("episodeActionsHeading")); }));
        QCOMPARE(m_app->textOf(QStringLiteral("episodeActionsHeading")), QStringLiteral("E1 - Lantern 2x1"));
        QVERIFY(m_app->find(QStringLiteral("episodeActionsDownload")));
        QTest::qWait(300);
        m_app->screenshot(QStringLiteral("episode-sheet-1920"));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("episodeActionsWatched")));
        QVERIFY(waitUntil([&] { return count("DELETE", "/episodes/201/mark-watched") == 1; }));
        QVERIFY(waitUntil([&] { return !tile(0)->property("watched").toBool(); }));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/channel/xs"));
        showAt(1000, 900);
    }

    // The watched button of a movie, a playlist series and an Xtream series: each press flips the
    // mark and says so; a series' sequence re-reads its marks once, not after every write.
    void watchedMarks()
    {
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        open(QStringLiteral("quiet-a"));
        DetailActionsController* a = actions();
        QQuickItem* button = m_app->find(QStringLiteral("detailWatched"));
        QVERIFY(button);
        QVERIFY(!a->watched());
        QCOMPARE(button->property("label").toString(), QStringLiteral("Mark as watched"));
        // A movie's four buttons fit beside the play button in a narrow window.
        showAt(700, 900);
        QQuickItem* download = m_app->find(QStringLiteral("detailDownloadButton"));
        QVERIFY(waitUntil([&] { return download->mapToScene(QPointF(download->width(), 0)).x() <= 700; }));
        m_app->screenshot(QStringLiteral("actions-700"));
        showAt(1000, 900);
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        QVERIFY(waitUntil([&] { return a->watched(); }));
        QCOMPARE(button->property("label").toString(), QStringLiteral("Mark as unwatched"));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Marked as watched")); }));
        m_app->screenshot(QStringLiteral("watched-movie-1000"));
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        QVERIFY(waitUntil([&] { return !a->watched(); }));
        QVERIFY(waitUntil([&] { return snackTexts(snacks).contains(QStringLiteral("Marked as unwatched")); }));

        // A playlist series: every episode not finished is marked, one request each, and the
        // batch progress of the series is read once at the end.
        snacks.clear();
        open(QStringLiteral("show-m3u"));
        a = actions();
        QVERIFY(waitUntil([&] { return episodes() && episodes()->episodeCount() == 2; }));
        QVERIFY(!a->watched());
        // The page's first reads of the progress (the whole series', then its seasons') are in
        // before the log is cleared, so that only the sequence's own re-reads are counted.
        QVERIFY(waitUntil([&] {
            for (const QStringList& ids : {a->episodeIds(), QStringList{"a1", "a2"}, QStringList{"c1", "c2"}}) {
                const auto progress = m_app->container().read(batchProgressProvider(batchProgressKey(ids)));
                if (ids.isEmpty() || !progress.hasValue() || progress.isLoading())
                    return false;
            }
            return true;
        }));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        QVERIFY(waitUntil([&] { return a->watched(); }));
        QVERIFY(waitUntil([&] { return snackTexts(snacks) == QStringList{"Marked as watched"}; }));
        QCOMPARE(count("POST", "/mark-watched"), 4);
        QCOMPARE(count("GET", "/history/batch", "a1"), 1);
        QAbstractItemModel* rows = episodes()->episodes();
        QVERIFY(waitUntil([&] { return rows->data(rows->index(0, 0), Qt::UserRole + 1).toMap().value("watched").toBool(); }));
        m_app->screenshot(QStringLiteral("watched-playlist-1000"));

        // An Xtream series: one batch of the episodes still unwatched; then one removal per key.
        snacks.clear();
        open(QStringLiteral("xs"));
        a = actions();
        const auto keys = [&] { return m_app->container().read(watchedEpisodesProvider(QStringLiteral("xs"))); };
        QVERIFY(waitUntil([&] { return keys().hasValue() && !keys().isLoading(); }, 8000));
        // The mark compares the keys with the seasons, which come from the provider apart.
        QVERIFY(waitUntil([&] {
            const auto seasons = m_app->container().read(episodesProvider(QStringLiteral("xs")));
            return seasons.hasValue() && !seasons.isLoading();
        }, 8000));
        QVERIFY(!a->watched());
        const int before = int(keys().value().size());
        QVERIFY(before < 6);
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        QVERIFY(waitUntil([&] { return a->watched(); }));
        QVERIFY(waitUntil([&] { return snackTexts(snacks) == QStringList{"Marked as watched"}; }));
        QCOMPARE(count("POST", "/episodes/mark-watched-batch"), 1);
        QCOMPARE(m_backend.requests(profilePath("/history/xs/episodes/mark-watched-batch")).front().json().value("episodes").toArray().size(), 6 - before);
        // The keys are read again once, however long the machine takes to ask.
        QVERIFY(waitUntil([&] { return count("GET", "/history/xs/episodes/watched") >= 1; }));
        QTest::qWait(200);
        QCOMPARE(count("GET", "/history/xs/episodes/watched"), 1);

        m_backend.clearRequests();
        snacks.clear();
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        // Presses while the sequence runs are ignored.
        a->toggleWatched();
        QVERIFY(waitUntil([&] { return !a->watched(); }));
        QVERIFY(waitUntil([&] { return snackTexts(snacks) == QStringList{"Marked as unwatched"}; }));
        QTest::qWait(200);
        QCOMPARE(count("DELETE", "/mark-watched"), 6);
        QCOMPARE(count("GET", "/history/xs/episodes/watched"), 1);
        QCOMPARE(snackTexts(snacks), QStringList{"Marked as unwatched"});
    }

    // The add-to-list sheet: no list yet, then "Weekend" created once although Create is
    // pressed twice, ticked with its one title; an untick and a tick again.
    void addToListSheet()
    {
        open(QStringLiteral("quiet-b"));
        QVERIFY(m_app->click(QStringLiteral("detailAddToList")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("addToListEmpty")); }));
        // The sheet belongs to the window.
        AddToListController* lists = m_app->window()->contentItem()->findChild<AddToListController*>();
        QVERIFY(lists);
        QTest::qWait(300);
        m_app->screenshot(QStringLiteral("lists-empty-1000"));
        QVERIFY(m_app->click(QStringLiteral("addToListCreate")));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("createListDialogName")); }));
        // Spaces alone make nothing.
        QVERIFY(!lists->createList(QStringLiteral("   ")));
        QVERIFY(m_app->replaceText(QStringLiteral("createListDialogName"), QStringLiteral("Weekend")));
        m_backend.clearRequests();
        // A slow creation: the second press lands while the first runs.
        m_backend.addFault({{"method", "POST"}, {"path", profilePath("/lists/")}, {"delay_ms", 400}, {"times", 1}});
        QVERIFY(m_app->click(QStringLiteral("createListDialogConfirm")));
        QVERIFY(lists->creating());
        QVERIFY(!m_app->find(QStringLiteral("createListDialogConfirm"))->isEnabled());
        m_app->click(QStringLiteral("createListDialogConfirm"));
        QVERIFY(!lists->createList(QStringLiteral("Weekend")));
        QVERIFY(waitUntil([&] { return !shown(QStringLiteral("createListDialogName")); }));
        QVERIFY(waitUntil([&] { return lists->status() == AddToListController::Ready && lists->listCount() == 1; }));
        QTest::qWait(200);
        QCOMPARE(count("POST", "/lists/"), 1);
        const auto row = [&] { return lists->lists()->data(lists->lists()->index(0, 0), Qt::UserRole + 1).toMap(); };
        QCOMPARE(row().value("name").toString(), QStringLiteral("Weekend"));
        QVERIFY(waitUntil([&] { return row().value("ticked").toBool(); }));
        QCOMPARE(row().value("itemCount").toLongLong(), 1);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("addToListCount")) == QLatin1String("1 items"); }));
        m_app->screenshot(QStringLiteral("lists-weekend-1000"));

        QVERIFY(m_app->click(QStringLiteral("addToListRow_0")));
        QVERIFY(waitUntil([&] { return lists->status() == AddToListController::Ready && !row().value("ticked").toBool(); }));
        QCOMPARE(count("DELETE", "/items/quiet-b"), 1);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("addToListRow_0")); }));
        QVERIFY(m_app->click(QStringLiteral("addToListRow_0")));
        QVERIFY(waitUntil([&] { return lists->status() == AddToListController::Ready && row().value("ticked").toBool(); }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("addToListSheetContent")); }));
    }

    // The page stays where it was scrolled to while the add-to-list sheet opens and closes, in
    // each layout.
    void theSheetLeavesTheScroll_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("phone 700") << 700;
        QTest::newRow("television 1920") << 1920;
    }
    void theSheetLeavesTheScroll()
    {
        QFETCH(int, width);
        showAt(width, 900);
        open(QStringLiteral("quiet-b"));
        QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
        QQuickItem* button = m_app->find(QStringLiteral("detailAddToList"));
        QVERIFY(scroller && button);
        QQuickTest::qWaitForPolish(m_app->window());
        // The button just under the top bar.
        const qreal y = std::round(button->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y() - 80);
        QVERIFY(y > 100);
        if (width >= 1200) {
            button->forceActiveFocus();
            QVERIFY(waitUntil([&] { return button->hasActiveFocus(); }));
            QTest::qWait(300);
        }
        scroller->setProperty("contentY", y);
        QTest::qWait(100);
        QCOMPARE(scroller->property("contentY").toReal(), y);
        if (width >= 1200)
            m_app->key(Qt::Key_Return);
        else
            clickItem(button);
        QVERIFY(waitUntil([&] { return m_app->find(QStringLiteral("addToListSheetContent")) && m_app->find(QStringLiteral("addToListSheetContent"))->property("inPlace").toBool(); }));
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("addToListSheetContent")); }));
        QTest::qWait(400);
        m_app->screenshot(QStringLiteral("sheet-closed-%1").arg(width));
        QCOMPARE(scroller->property("contentY").toReal(), y);
        if (width >= 1200)
            QVERIFY(waitUntil([&] { return button->hasActiveFocus(); }));
        showAt(1000, 900);
    }

    // In the television layout the page that comes back after a failed fetch takes the focus
    // from the error view's Retry to its play button, so that the remote has somewhere to start.
    void theTelevisionFocusComesBackToPlay()
    {
        showAt(1920, 900);
        open(QStringLiteral("quiet-a"));
        ChannelDetailController* c = controller();
        QQuickItem* play = m_app->find(QStringLiteral("detailPlay"));
        QVERIFY(play);
        m_backend.addFault({{"method", "GET"}, {"path", profilePath(QStringLiteral("/channels/quiet-a"))}, {"status", 404},
                            {"body", QJsonObject{{"detail", "gone"}}}, {"times", 1}});
        c->refresh();
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Error; }));
        QVERIFY(waitUntil([&] { return shown(QStringLiteral("errorRetry")); }));
        QQuickItem* retry = m_app->find(QStringLiteral("errorRetry"));
        retry->forceActiveFocus();
        QVERIFY(waitUntil([&] { return retry->hasActiveFocus(); }));
        c->retry();
        QVERIFY(waitUntil([&] { return c->status() == ChannelDetailController::Ready; }));
        QVERIFY(waitUntil([&] { return play->hasActiveFocus(); }));
        showAt(1000, 900);
    }

    // What a page shows of a failed request names no address: the episodes of a series whose
    // reply never comes whole.
    void anErrorShownNamesNoAddress()
    {
        open(QStringLiteral("xs"));
        EpisodeListController* list = episodes();
        QVERIFY(list);
        QVERIFY(waitUntil([&] { return list->status() == EpisodeListController::Ready; }, 8000));
        m_backend.addFault({{"method", "POST"}, {"path", profilePath(QStringLiteral("/channels/xs/episodes"))}, {"delay_ms", 300}, {"drop", true}});
        controller()->refresh();
        QVERIFY(waitUntil([&] { return list->status() == EpisodeListController::Error; }, 8000));
        QQuickItem* error = m_app->find(QStringLiteral("episodesError"));
        QVERIFY(waitUntil([&] { return error && error->isVisible(); }));
        const QString message = error->property("message").toString();
        QVERIFY2(message.startsWith(QStringLiteral("Failed to load: ")), qPrintable(message));
        for (const QString& part : {QStringLiteral("127.0.0.1"), QStringLiteral("http"), QStringLiteral("/api"), QStringLiteral("episodes"),
                                    QString::number(QUrl(m_backend.apiUrl()).port())})
            QVERIFY2(!message.contains(part), qPrintable(message));
        QQuickItem* scroller = m_app->find(QStringLiteral("detailScroller"));
        QQuickTest::qWaitForPolish(m_app->window());
        scroller->setProperty("contentY", std::max(0.0, error->mapToItem(scroller->property("contentItem").value<QQuickItem*>(), QPointF(0, 0)).y() - 200));
        QTest::qWait(300);
        m_app->screenshot(QStringLiteral("episodes-failed-1000"));
        m_backend.clearFaults();
        controller()->refresh();
        QVERIFY(waitUntil([&] { return list->status() == EpisodeListController::Ready; }, 8000));
    }

    // An Xtream series without episodes shows "Mark as watched"; a press writes nothing and says
    // "Marked as watched" all the same.
    void anEmptySeriesIsMarkedWithoutWrites()
    {
        m_backend.addFault({{"method", "POST"}, {"path", profilePath(QStringLiteral("/channels/xs-empty/episodes"))}, {"status", 200},
                            {"body", QJsonObject{{"seasons", QJsonArray()}}}});
        QSignalSpy snacks(&ScaffoldMessenger::key(), &ScaffoldMessenger::snackBarRequested);
        open(QStringLiteral("xs-empty"));
        DetailActionsController* a = actions();
        QVERIFY(waitUntil([&] {
            const auto seasons = m_app->container().read(episodesProvider(QStringLiteral("xs-empty")));
            const auto keys = m_app->container().read(watchedEpisodesProvider(QStringLiteral("xs-empty")));
            return seasons.hasValue() && !seasons.isLoading() && keys.hasValue() && !keys.isLoading();
        }, 8000));
        QVERIFY(m_app->container().read(episodesProvider(QStringLiteral("xs-empty"))).value().isEmpty());
        QVERIFY(!a->watched());
        QCOMPARE(m_app->find(QStringLiteral("detailWatched"))->property("label").toString(), QStringLiteral("Mark as watched"));
        m_backend.clearRequests();
        QVERIFY(m_app->click(QStringLiteral("detailWatched")));
        QVERIFY(waitUntil([&] { return snackTexts(snacks) == QStringList{"Marked as watched"}; }));
        QTest::qWait(200);
        QCOMPARE(count("POST", "/mark-watched-batch") + count("POST", "/mark-watched") + count("DELETE", "/mark-watched"), 0);
        QVERIFY(!a->watched());
    }
};

VELTO_TEST_MAIN(TestChannelDetailScreen)
#include "tst_channel_detail_screen.moc"
