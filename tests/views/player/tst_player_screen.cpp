// The player page in the real application, with real libmpv playing clips from the media server,
// against the stand-in backend on shortened timers: the registration before the open, the
// heartbeat and the end of the registration, resume, progress reports (periodic, pause, exit),
// the preferred languages, the engine gone with its page, the refusal dialog, a switched source,
// the end of an item and the next episode, the start-failure notice, an address that is no stream
// refused, and a downloaded file played without the backend.
#include "app/AppRouter.h"
#include "features/downloads/DownloadProvider.h"
#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/MpvSession.h"
#include "features/player/engine/UnifiedPlayer.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerController.h"
#include "features/player/StreamConcurrencyService.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "net/HttpClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::MediaServer;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

PlaybackTimings viewTimings()
{
    PlaybackTimings t;
    t.heartbeat = 400ms;
    t.progressSave = 700ms;
    t.startFailureGrace = 600ms;
    return t;
}

}  // namespace

class TestPlayerScreen : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    MediaServer m_media;
    int m_accounts = 0;
    QString m_access;
    QString m_profileId;

    // Signed in with one profile, on the profiles page; the player pages come on top of it.
    std::unique_ptr<AppHarness> openApp(const QString& backend = {})
    {
        const auto tokens = m_backend.registerUser(QStringLiteral("viewer%1@example.com").arg(++m_accounts), QStringLiteral("password1"));
        m_access = tokens.access;
        m_profileId = m_backend.createProfile(m_access, QStringLiteral("Main"));
        // With a source, the profiles page under the player stays (else it goes on to onboarding).
        if (m_backend.addAccountSource(m_access).isEmpty())
            return nullptr;
        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(backend.isEmpty() ? m_backend.apiUrl() : backend)));
        options.overrides.push_back(Override::value(playbackTimingsProvider, viewTimings()));
        auto app = std::make_unique<AppHarness>(options);
        if (!app->startSignedIn(tokens.access, tokens.refresh))
            return nullptr;
        waitIdle(*app);
        m_backend.clearRequests();
        return app;
    }
    bool waitIdle(AppHarness& app)
    {
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    PlayerController* play(AppHarness& app, const QVariantMap& args)
    {
        app.container().read(routerProvider)->push(QString::fromLatin1(routes::kPlayer), args);
        if (!app.waitForItem(QStringLiteral("playerScreen")))
            return nullptr;
        return controllerOf(app);
    }
    static PlayerController* controllerOf(AppHarness& app)
    {
        auto* page = app.find(QStringLiteral("playerScreen"));
        return page ? page->property("controller").value<PlayerController*>() : nullptr;
    }
    QString media(const QString& file) { return m_media.url(QStringLiteral("/") + file).toString(); }
    int mediaRequests(const QString& file) { return int(m_media.requestsFor(QStringLiteral("/") + file).size()); }
    std::vector<StandinBackend::Request> historyPosts(const QString& content)
    {
        std::vector<StandinBackend::Request> out;
        for (auto& r : m_backend.requests(QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content)))
            if (r.method == QLatin1String("POST"))
                out.push_back(std::move(r));
        return out;
    }
    size_t count(const char* path) { return m_backend.requests(QString::fromLatin1(path)).size(); }
    QJsonArray sessions()
    {
        return m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value(QStringLiteral("sessions")).toArray();
    }
    void seed(const QString& content, const QJsonObject& body)
    {
        QCOMPARE(m_backend.send("POST", QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, content), m_access, body).status, 200);
    }
    // Back hides the controls when they show, and leaves when they do not: two presses leave
    // either way (a second one during the exit or on the page under it does nothing).
    static void leave(AppHarness& app)
    {
        app.key(Qt::Key_Escape);
        app.key(Qt::Key_Escape);
    }
    static qint64 positionSeconds(PlayerController* c) { return c && c->player() ? c->player()->positionMs() / 1000 : -1; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_media.start());
    }
    void init()
    {
        m_backend.control("DELETE", QStringLiteral("/__control/streams"));
        m_backend.clearFaults();
    }

    // One visit from the open to the exit: registered first, resumed, with its languages, its
    // heartbeat and its reports, then ended cleanly.
    void aVisitFromStartToExit()
    {
        auto app = openApp();
        QVERIFY(app);
        await(app->container().read(tokenStorageProvider)->saveAudioLanguage(QStringLiteral("fre")));
        await(app->container().read(tokenStorageProvider)->saveSubtitleLanguage(QStringLiteral("eng")));
        seed(QStringLiteral("m1"), {{"progress_seconds", 35}, {"duration_seconds", 60}});
        m_backend.clearRequests();
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 700}, {"times", 1}});
        const int clipRequests = mediaRequests(QStringLiteral("clip.mkv"));
        // What the media server had been asked when the registration's answer reached the client.
        auto clipRequestsAtAnswer = std::make_shared<std::optional<int>>();
        app->container().read(dioProvider)->addInterceptor(std::make_shared<velto::test::AnswerWatch>([this, clipRequestsAtAnswer](const HttpRequest& r) {
            if (r.path.endsWith(QLatin1String(api::kStreamStart)) && !*clipRequestsAtAnswer)
                *clipRequestsAtAnswer = mediaRequests(QStringLiteral("clip.mkv"));
        }));
        auto* c = play(*app, {{"streamUrl", media(QStringLiteral("clip.mkv"))}, {"title", "Colour bars"}, {"channelId", "m1"}});
        QVERIFY(c);
        QVERIFY(waitUntil([&] { return count(api::kStreamStart) == 1; }));
        // While the registration is on the way, nothing is asked of the media server.
        QVERIFY(waitUntil([&] { return clipRequestsAtAnswer->has_value(); }, 10000));
        QCOMPARE(**clipRequestsAtAnswer, clipRequests);
        QVERIFY(waitUntil([&] { return mediaRequests(QStringLiteral("clip.mkv")) > clipRequests; }, 5000));
        QCOMPARE(sessions().size(), 1);

        // Resumed at the saved position, in French with English subtitles.
        QVERIFY(waitUntil([&] { return positionSeconds(c) >= 35; }, 8000));
        QVERIFY(waitUntil([&] { return c->player()->activeTrack().audio().language() == QStringLiteral("fre"); }));
        QCOMPARE(c->player()->activeTrack().subtitle().language(), std::optional<QString>(QStringLiteral("eng")));
        QVERIFY(waitUntil([&] { return c->player()->subtitleText() == QStringLiteral("Second subtitle line"); }));
        QVERIFY(waitUntil([&] { return c->mediaInfo().contains(QStringLiteral("720p")); }));
        const QImage shot = app->screenshot(QStringLiteral("player-playing"));
        QVERIFY(!shot.isNull());

        // Reports every period while playing, heartbeats every period.
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() >= 2; }, 5000));
        QVERIFY(count(api::kStreamHeartbeat) >= 2);
        const int lastPeriodic = historyPosts(QStringLiteral("m1")).back().json().value(QStringLiteral("progress_seconds")).toInt();
        QVERIFY(lastPeriodic >= 35);

        // A pause reports at once.
        const auto beforePause = historyPosts(QStringLiteral("m1")).size();
        app->key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !c->isPlaying(); }));
        QVERIFY(waitUntil([&] { return historyPosts(QStringLiteral("m1")).size() > beforePause; }));
        // The reports begun so far are in; then a report period passes twice over (ticks of a timer
        // of that period) and a marker is answered after anything begun meanwhile.
        QVERIFY(velto::test::settleRequests(m_backend, app->container()));
        const auto paused = historyPosts(QStringLiteral("m1")).size();
        QVERIFY(velto::test::waitForTicks(int(viewTimings().progressSave.count()), 3));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(historyPosts(QStringLiteral("m1")).size(), paused);
        app->key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return c->isPlaying(); }));

        // Back leaves: the report, the end of the registration, and the profiles again.
        const auto beforeExit = historyPosts(QStringLiteral("m1")).size();
        leave(*app);
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
        QVERIFY(historyPosts(QStringLiteral("m1")).size() > beforeExit);
        QVERIFY(waitUntil([&] { return count(api::kStreamStop) == 1; }));
        QCOMPARE(sessions().size(), 0);
        QVERIFY(velto::test::settleRequests(m_backend, app->container()));
        const auto beats = count(api::kStreamHeartbeat);
        // Past the ticks of a timer of the heartbeat's period, and a marker sent after them.
        QVERIFY(velto::test::waitForTicks(int(viewTimings().heartbeat.count()), 3));
        QVERIFY(velto::test::sendMarker(m_backend, app->container()));
        QCOMPARE(count(api::kStreamHeartbeat), beats);
        app->screenshot(QStringLiteral("player-left"));
    }

    // A visit leaves nothing of its engine behind: once its page has closed, the player object
    // and the libmpv engine with its render context are gone, visit after visit.
    void eachVisitsEngineGoesWithItsPage()
    {
        auto app = openApp();
        QVERIFY(app);
        for (int visit = 0; visit < 3; ++visit) {
            auto* c = play(*app, {{"streamUrl", media(QStringLiteral("clip.mkv"))}, {"title", "Colour bars"}, {"channelId", "m1"}});
            QVERIFY(c);
            QVERIFY(waitUntil([&] { return c->player() && c->isPlaying(); }, 8000));
            auto* engine = qobject_cast<MediaKitPlayer*>(c->player());
            QVERIFY(engine);
            const QPointer<UnifiedPlayer> player(c->player());
            const std::weak_ptr<MpvSession> session = engine->session();
            QVERIFY(waitUntil([&] { return !session.expired() && session.lock()->hasRenderContext(); }));
            QVERIFY(waitIdle(*app));

            // The page's own way out, which Back takes.
            c->leave();
            QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
            QVERIFY(waitIdle(*app));
            QVERIFY(!app->find(QStringLiteral("playerScreen")));
            QVERIFY(waitUntil([&] { return player.isNull() && session.expired(); }));
        }
    }

    void anotherEpisodeStartsAtTheBeginning()
    {
        auto app = openApp();
        QVERIFY(app);
        seed(QStringLiteral("show"), {{"progress_seconds", 35}, {"duration_seconds", 60}, {"episode_id", "e12"}, {"episode_season", 1},
                                      {"episode_number", 2}});
        auto* c = play(*app, {{"streamUrl", media(QStringLiteral("clip.mkv"))}, {"title", "Three"}, {"channelId", "show"},
                              {"episodeId", "e13"}, {"episodeSeason", 1}, {"episodeNumber", 3}});
        QVERIFY(c);
        QVERIFY(waitUntil([&] { return positionSeconds(c) >= 2; }, 8000));
        QVERIFY(positionSeconds(c) < 10);
        // The history was asked, and told the position of another episode.
        QVERIFY(!m_backend.requests(QStringLiteral("/profiles/%1/history/show").arg(m_profileId)).empty());
    }

    void aRefusalShowsTheDialogAndOpensNothing()
    {
        auto app = openApp();
        QVERIFY(app);
        QCOMPARE(m_backend.send("POST", QString::fromLatin1(api::kStreamStart), m_access,
                                {{"device_id", "tv-1"}, {"profile_id", m_profileId}, {"device_name", "Living room TV"}})
                     .status,
                 200);
        const int before = mediaRequests(QStringLiteral("short.mp4"));
        QVERIFY(play(*app, {{"streamUrl", media(QStringLiteral("short.mp4"))}, {"title", "Blocked"}, {"channelId", "m9"}}));
        QVERIFY(app->waitForItem(QStringLiteral("playerBlockedOk"), 10000));
        QCOMPARE(app->textOf(QStringLiteral("playerBlockedTitle")), QStringLiteral("Playback unavailable"));
        QCOMPARE(app->textOf(QStringLiteral("playerBlockedMessage")), QString::fromUtf8("Source déjà utilisée par Main sur Living room TV"));
        QVERIFY(velto::test::waitForAnimations(app->window()));
        app->screenshot(QStringLiteral("player-refused"));
        QCOMPARE(mediaRequests(QStringLiteral("short.mp4")), before);
        // "OK" has the focus: Return closes the dialog and the page.
        app->key(Qt::Key_Return);
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
        QCOMPARE(mediaRequests(QStringLiteral("short.mp4")), before);
        // The other device still holds its stream.
        QCOMPARE(sessions().size(), 1);
    }

    void aSwitchedStartPlaysTheAlternative()
    {
        auto app = openApp();
        QVERIFY(app);
        m_backend.control("POST", QStringLiteral("/__control/streams/alternatives"),
                          {{"channel_id", "m2"}, {"alternative", QJsonObject{{"stream_url", media(QStringLiteral("stream.ts"))}, {"channel_id", "m2b"}}}});
        const int clip = mediaRequests(QStringLiteral("clip.mkv"));
        auto* c = play(*app, {{"streamUrl", media(QStringLiteral("clip.mkv"))}, {"title", "Switched"}, {"channelId", "m2"}});
        QVERIFY(c);
        QVERIFY(waitUntil([&] { return mediaRequests(QStringLiteral("stream.ts")) > 0; }, 10000));
        QVERIFY(waitUntil([&] { return c->isPlaying() && positionSeconds(c) >= 1; }, 5000));
        QCOMPARE(mediaRequests(QStringLiteral("clip.mkv")), clip);
        QCOMPARE(c->activeStreamUrl(), media(QStringLiteral("stream.ts")));
        leave(*app);
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
    }

    void theEndOfAFilmClosesItAsWatched()
    {
        auto app = openApp();
        QVERIFY(app);
        QVERIFY(play(*app, {{"streamUrl", media(QStringLiteral("short.mp4"))}, {"title", "Short"}, {"channelId", "m3"}}));
        QVERIFY(waitUntil([&] { return app->routerPath() == QLatin1String("/profiles"); }, 10000));
        const auto posts = historyPosts(QStringLiteral("m3"));
        QVERIFY(!posts.empty());
        const QJsonObject watched = posts.front().json();
        QVERIFY(watched.value(QStringLiteral("duration_seconds")).toInt() >= 1);
        QCOMPARE(watched.value(QStringLiteral("progress_seconds")), watched.value(QStringLiteral("duration_seconds")));
        QVERIFY(waitUntil([&] { return sessions().isEmpty(); }));
    }

    void theNextEpisodeKeepsTheRegistration()
    {
        auto app = openApp();
        QVERIFY(app);
        const QVariantMap next{{"streamUrl", media(QStringLiteral("stream.ts"))}, {"title", "Episode two"}, {"channelId", "show"},
                               {"episodeId", "e2"}, {"episodeSeason", 1}, {"episodeNumber", 2}};
        auto* first = play(*app, {{"streamUrl", media(QStringLiteral("short.mp4"))}, {"title", "Episode one"}, {"channelId", "show"},
                                  {"episodeId", "e1"}, {"episodeSeason", 1}, {"episodeNumber", 1}, {"nextEpisode", next}});
        QVERIFY(first);
        QPointer<PlayerController> firstPage(first);
        QVERIFY(waitUntil([&] { return mediaRequests(QStringLiteral("stream.ts")) > 0; }, 10000));
        QVERIFY(waitUntil([&] {
            auto* c = controllerOf(*app);
            return c && c != firstPage && c->isPlaying() && positionSeconds(c) >= 1;
        }, 8000));
        auto* second = controllerOf(*app);
        QCOMPARE(second->title(), QStringLiteral("Episode two"));
        QCOMPARE(app->container().read(routerProvider)->depth(), 2);
        // The first episode was reported as watched; the stream stayed registered for the second.
        QCOMPARE(historyPosts(QStringLiteral("show")).front().json().value(QStringLiteral("episode_id")).toString(), QStringLiteral("e1"));
        QCOMPARE(sessions().size(), 1);
        const auto starts = m_backend.requests(QString::fromLatin1(api::kStreamStart));
        const auto all = m_backend.requests();
        qsizetype lastStart = -1, lastStop = -1;
        for (qsizetype i = 0; i < qsizetype(all.size()); ++i) {
            if (all[i].path == QLatin1String(api::kStreamStart))
                lastStart = i;
            if (all[i].path == QLatin1String(api::kStreamStop))
                lastStop = i;
        }
        QCOMPARE(starts.size(), size_t(2));
        QVERIFY(lastStart > lastStop);
        const auto beats = count(api::kStreamHeartbeat);
        QVERIFY(waitUntil([&] { return count(api::kStreamHeartbeat) > beats; }, 3000));
        QCOMPARE(sessions().size(), 1);
        app->screenshot(QStringLiteral("player-next-episode"));
        // The second ends and has no next item: the page closes.
        QVERIFY(waitUntil([&] { return app->routerPath() == QLatin1String("/profiles"); }, 10000));
        QVERIFY(waitUntil([&] { return sessions().isEmpty(); }));
    }

    void aStreamThatNeverStartsIsToldOnce()
    {
        auto app = openApp();
        QVERIFY(app);
        auto* c = play(*app, {{"streamUrl", media(QStringLiteral("missing.mkv"))}, {"title", "Missing"}});
        QVERIFY(c);
        QVERIFY(app->waitForItem(QStringLiteral("snackBarText"), 8000));
        QCOMPARE(app->textOf(QStringLiteral("snackBarText")), QStringLiteral("Unable to start replay playback"));
        QVERIFY(!c->isPlaying());
        app->screenshot(QStringLiteral("player-start-failed"));
    }

    // An address that is no stream is refused on the engine's usual road: the start-failure
    // notice, nothing played.
    void aProviderAddressThatIsNoStreamIsNotOpened_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("a local file") << QStringLiteral(VELTO_TEST_MEDIA_DIR) + QStringLiteral("/clip.mkv");
        QTest::newRow("a test picture") << QStringLiteral("av://lavfi:testsrc=size=320x180");
    }
    void aProviderAddressThatIsNoStreamIsNotOpened()
    {
        QFETCH(QString, address);
        auto app = openApp();
        QVERIFY(app);
        auto* c = play(*app, {{"streamUrl", address}, {"title", "Not a stream"}, {"channelId", "m1"}});
        QVERIFY(c);
        QVERIFY(app->waitForItem(QStringLiteral("snackBarText"), 8000));
        QCOMPARE(app->textOf(QStringLiteral("snackBarText")), QStringLiteral("Unable to start replay playback"));
        QVERIFY(!c->isPlaying());
        QCOMPARE(positionSeconds(c), qint64(0));
        QCOMPARE(c->player()->videoWidth(), 0);
    }

    void aDownloadPlaysWithoutTheBackend()
    {
        auto app = openApp(QStringLiteral("http://127.0.0.1:1/api"));
        QVERIFY(app);
        // A completed download: only its own file is a local address the player opens.
        QTemporaryDir folder;
        await(app->container().read(tokenStorageProvider)->saveDownloadLocation(folder.path()));
        await(app->container().notifier(downloadProvider).startDownload(QStringLiteral("d1"), QStringLiteral("Downloaded"), media(QStringLiteral("clip.mkv")),
                                                                        std::nullopt, QStringLiteral("movie")));
        const auto download = app->container().read(downloadItemProvider(QStringLiteral("d1")));
        QVERIFY(download && download->status() == DownloadStatus::Completed);
        const QString file = download->localPath();
        auto* c = play(*app, {{"streamUrl", file}, {"title", "Downloaded"}, {"channelId", "d1"}});
        QVERIFY(c);
        QVERIFY(waitUntil([&] { return c->isPlaying() && positionSeconds(c) >= 2; }, 10000));
        app->screenshot(QStringLiteral("player-offline-download"));
        leave(*app);
        QVERIFY(app->waitForPath(QStringLiteral("/profiles")));
        QVERIFY(m_backend.requests().empty());
    }
};

VELTO_VIEW_TEST_MAIN(TestPlayerScreen)
#include "tst_player_screen.moc"
