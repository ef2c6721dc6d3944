// The player page of the real application with its controls, playing the test clip through a
// chain of two episode maps against the stand-in backend: the overlay hiding after playback
// starts, the Back order (hide the overlay, then leave), the next-episode card at the trigger
// percent counting down from 10 and moving on once, Cancel, Play Now by keys, and the Next
// Episode pill, with what each reports to the watch history. Ticks, the countdown step and the
// hiding delay are shortened.
#include "app/AppRouter.h"
#include "features/player/controls/PlayerControlsController.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/PlayerController.h"
#include "nav/ArgumentMap.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/MediaServer.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::MediaServer;
using velto::test::StandinBackend;
using velto::test::waitUntil;

namespace {

constexpr auto kSeriesId = "series-1";
constexpr auto kHidingDelay = 400ms;

PlaybackTimings episodeTimings()
{
    PlaybackTimings t;
    t.tick = 100ms;
    t.countdownStep = 150ms;
    return t;
}

}  // namespace

class TestPlayerScreenNextEpisode : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    MediaServer m_media;
    int m_accounts = 0;
    QString m_profileId;
    std::shared_ptr<ArgumentStore> m_store;
    ArgumentMap* m_first = nullptr;
    ArgumentMap* m_second = nullptr;
    int m_replacements = 0;
    QStringList* m_counted = nullptr;

    // Signed in with one profile, the trigger at 90 %, on the profiles page.
    std::unique_ptr<AppHarness> openApp()
    {
        const auto tokens = m_backend.registerUser(QStringLiteral("viewer%1@example.com").arg(++m_accounts), QStringLiteral("password1"));
        m_profileId = m_backend.createProfile(tokens.access, QStringLiteral("Viewer"));
        // With a source, the profiles page under the player stays (else it goes on to onboarding).
        if (m_profileId.isEmpty() || m_backend.addAccountSource(tokens.access).isEmpty())
            return nullptr;
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.overrides.push_back(Override::value(playbackTimingsProvider, episodeTimings()));
        options.overrides.push_back(Override::value(playerControlsTimingsProvider, PlayerControlsTimings{kHidingDelay}));
        auto app = std::make_unique<AppHarness>(options);
        QSettings prefs(app->options().preferencesFile, QSettings::IniFormat);
        prefs.setValue(QString::fromLatin1(prefs::kDisclaimerAccepted), QStringLiteral("true"));
        prefs.setValue(QString::fromLatin1(prefs::kNextEpisodeTriggerPercent), QStringLiteral("90"));
        prefs.sync();
        if (!app->start())
            return nullptr;
        await(app->container().read(tokenStorageProvider)->saveTokens(tokens.access, tokens.refresh));
        if (!app->restart() || !app->waitForPath(QStringLiteral("/profiles")) || !waitIdle(*app))
            return nullptr;
        m_replacements = 0;
        connect(app->container().read(routerProvider).get(), &Router::stackChanged, this, [this](Router::StackOperation op) {
            if (op == Router::StackOperation::ReplaceTop)
                ++m_replacements;
        });
        return app;
    }
    bool waitIdle(AppHarness& app)
    {
        return waitUntil([&] { return !app.find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }
    QVariantMap episode(int number)
    {
        return {{QStringLiteral("streamUrl"), m_media.url(QStringLiteral("/clip.mkv")).toString() + QStringLiteral("?episode=%1").arg(number)},
                {QStringLiteral("title"), QStringLiteral("Episode %1").arg(number)},
                {QStringLiteral("channelId"), QString::fromLatin1(kSeriesId)},
                {QStringLiteral("episodeId"), QStringLiteral("e%1").arg(number)},
                {QStringLiteral("episodeSeason"), 1},
                {QStringLiteral("episodeNumber"), number}};
    }
    // Pushes the first of two linked episodes (or a single one) and waits for it to play.
    PlayerController* play(AppHarness& app, bool withNext = true)
    {
        m_store = ArgumentStore::create();
        m_first = m_store->createMap(episode(1));
        m_second = m_store->createMap(episode(2));
        if (withNext) {
            m_first->set(QStringLiteral("nextEpisode"), QVariant::fromValue(static_cast<QObject*>(m_second)));
            m_second->set(QStringLiteral("previousEpisode"), QVariant::fromValue(static_cast<QObject*>(m_first)));
        }
        app.container().read(routerProvider)->push(QString::fromLatin1(routes::kPlayer), QVariant::fromValue(static_cast<QObject*>(m_first)));
        if (!app.waitForPath(QStringLiteral("/player")) || !app.waitForItem(QStringLiteral("playerControls")) || !waitIdle(app))
            return nullptr;
        PlayerController* page = pageOf(app);
        if (!page || !waitUntil([&] { return page->isPlaying() && page->positionMs() > 300; }, 15000))
            return nullptr;
        return page;
    }
    static PlayerController* pageOf(AppHarness& app)
    {
        QQuickItem* screen = app.find(QStringLiteral("playerScreen"));
        return screen ? screen->property("controller").value<PlayerController*>() : nullptr;
    }
    static PlayerControlsController* controlsOf(AppHarness& app)
    {
        QQuickItem* controls = app.find(QStringLiteral("playerControls"));
        return controls ? controls->property("controller").value<PlayerControlsController*>() : nullptr;
    }
    // Seeks the page to a position and waits until it plays on from there.
    static bool seekTo(AppHarness& app, qint64 ms)
    {
        PlayerController* page = pageOf(app);
        controlsOf(app)->seekTo(ms);
        return waitUntil([&] { return page->positionMs() >= ms && page->positionMs() < ms + 1500; }, 10000);
    }
    static bool popupShown(AppHarness& app) { return app.find(QStringLiteral("nextEpisodePopup")) != nullptr; }
    // The progress reports of the series, oldest first: {progress, duration, episode id}.
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> out;
        for (const auto& r : m_backend.requests(QStringLiteral("/profiles/%1/history/%2").arg(m_profileId, QString::fromLatin1(kSeriesId))))
            if (r.method == QLatin1String("POST"))
                out << r.json();
        return out;
    }
    // The second episode's page is up and plays from its start.
    bool onSecondEpisode(AppHarness& app)
    {
        PlayerController* page = nullptr;
        if (!waitUntil([&] { return (page = pageOf(app)) && page->title() == QStringLiteral("Episode 2"); }, 10000))
            return false;
        return page && waitUntil([&] { return page->isPlaying() && page->positionMs() > 300; }, 15000) && page->positionMs() < 10'000;
    }

public slots:
    // Each new text of the countdown's counter.
    void noteCount()
    {
        if (m_counted)
            *m_counted << qobject_cast<QQuickItem*>(sender())->property("text").toString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_media.start());
    }
    void init() { m_backend.clearRequests(); }

    // The overlay hides after playback starts; paused it stays; Back hides it, Back again leaves.
    void overlayAndTheBackOrder()
    {
        auto app = openApp();
        QVERIFY(app);
        PlayerController* page = play(*app, false);
        QVERIFY(page);
        PlayerControlsController* controls = controlsOf(*app);
        QVERIFY(waitUntil([&] { return !controls->showControls(); }, 3000));

        // A key brings it back with the focus on play/pause; Space there pauses.
        app->key(Qt::Key_Up);
        QVERIFY(controls->showControls());
        QVERIFY(waitUntil([&] {
            QQuickItem* playPause = app->find(QStringLiteral("playerPlayPause"));
            return playPause && playPause->hasActiveFocus();
        }));
        app->key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !page->isPlaying(); }));
        // Ticks of a timer of the hiding delay: a hiding timer running since before has run out.
        QVERIFY(velto::test::waitForTicks(int(kHidingDelay.count()), 3));
        QVERIFY(controls->showControls());
        QVERIFY(!app->find(QStringLiteral("playerNextEpisodePill")));
        app->screenshot(QStringLiteral("page-paused"));

        app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !controls->showControls(); }));
        // The key has been handled whole: the page stays.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(waitIdle(*app));
        QCOMPARE(app->routerPath(), QStringLiteral("/player"));
        app->key(Qt::Key_Escape);
        QVERIFY(app->waitForPath(QStringLiteral("/profiles"), 10000));
    }

    // At 90 % of the 60 s clip the card shows 10, counts down to 1 and the next episode opens
    // once, from its start; the first is reported as fully watched.
    void countdownMovesOnOnce()
    {
        auto app = openApp();
        QVERIFY(app);
        PlayerController* page = play(*app);
        QVERIFY(page);
        QVERIFY(!popupShown(*app));
        QVERIFY(seekTo(*app, 52'000));
        QVERIFY(!popupShown(*app));
        QVERIFY(waitUntil([&] { return popupShown(*app); }, 5000));
        QVERIFY(page->positionMs() >= 54'000);
        // What the counter reads, from the first value on.
        QQuickItem* counter = app->find(QStringLiteral("nextEpisodeCounter"));
        QStringList counted{counter->property("text").toString()};
        QObject::connect(counter, SIGNAL(textChanged(QString)), this, SLOT(noteCount()));
        m_counted = &counted;
        app->screenshot(QStringLiteral("page-next-episode"));

        QVERIFY(onSecondEpisode(*app));
        m_counted = nullptr;
        QCOMPARE(counted, (QStringList{"10s", "9s", "8s", "7s", "6s", "5s", "4s", "3s", "2s", "1s"}));
        // Ticks of a timer of the countdown's step: a countdown still running would have moved on.
        QVERIFY(velto::test::waitForTicks(int(episodeTimings().countdownStep.count()), 7));
        QCOMPARE(m_replacements, 1);
        QCOMPARE(m_second->value(QStringLiteral("skipResumeRestore")), QVariant(true));
        // The last episode of the chain offers nothing further.
        controlsOf(*app)->showControlsAndResetTimer();
        QVERIFY(app->waitForItem(QStringLiteral("playerOverlayControls")));
        QVERIFY(!app->find(QStringLiteral("playerNextEpisodePill")));
        QVERIFY(!pageOf(*app)->hasNextEpisode());

        const auto sent = reports();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().value(QStringLiteral("episode_id")).toString(), QStringLiteral("e1"));
        QCOMPARE(sent.first().value(QStringLiteral("progress_seconds")).toInt(), sent.first().value(QStringLiteral("duration_seconds")).toInt());
        QCOMPARE(sent.first().value(QStringLiteral("duration_seconds")).toInt(), 60);
    }

    // Cancel removes the card for the rest of the page; the end of the item still moves on.
    void cancelKeepsTheCardAway()
    {
        auto app = openApp();
        QVERIFY(app);
        PlayerController* page = play(*app);
        QVERIFY(page);
        QVERIFY(seekTo(*app, 53'500));
        QVERIFY(waitUntil([&] { return popupShown(*app); }, 5000));
        QVERIFY(app->click(QStringLiteral("nextEpisodeCancel")));
        QVERIFY(waitUntil([&] { return !popupShown(*app); }));
        // The countdown's ten steps and more pass (ticks of a timer of its step): it stays away.
        QVERIFY(velto::test::waitForTicks(int(episodeTimings().countdownStep.count()), 13));
        QVERIFY(!popupShown(*app));
        QCOMPARE(m_replacements, 0);
        QCOMPARE(pageOf(*app)->title(), QStringLiteral("Episode 1"));

        QVERIFY(onSecondEpisode(*app));
        QCOMPARE(m_replacements, 1);
        const auto sent = reports();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().value(QStringLiteral("progress_seconds")).toInt(), 60);
    }

    // In the card, Right reaches Play Now and Enter moves on; a second Enter does not move twice.
    void playNowByKeysMovesOnOnce()
    {
        auto app = openApp();
        QVERIFY(app);
        PlayerController* page = play(*app);
        QVERIFY(page);
        QVERIFY(seekTo(*app, 53'500));
        QVERIFY(waitUntil([&] { return popupShown(*app); }, 5000));
        app->find(QStringLiteral("nextEpisodeCancel"))->forceActiveFocus(Qt::TabFocusReason);
        app->key(Qt::Key_Right);
        QVERIFY(app->find(QStringLiteral("nextEpisodePlayNow"))->hasActiveFocus());
        app->key(Qt::Key_Return);
        app->key(Qt::Key_Return);
        QVERIFY(onSecondEpisode(*app));
        QVERIFY(velto::test::waitForTicks(int(episodeTimings().countdownStep.count()), 7));
        QCOMPARE(m_replacements, 1);
        const auto sent = reports();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(sent.first().value(QStringLiteral("progress_seconds")).toInt(), 60);
    }

    // The Next Episode pill moves on at once and reports the position reached, not the end.
    void nextEpisodePillReportsThePosition()
    {
        auto app = openApp();
        QVERIFY(app);
        PlayerController* page = play(*app);
        QVERIFY(page);
        QVERIFY(seekTo(*app, 35'000));
        controlsOf(*app)->showControlsAndResetTimer();
        QVERIFY(app->waitForItem(QStringLiteral("playerNextEpisodePill")));
        QVERIFY(app->click(QStringLiteral("playerNextEpisodePill")));
        QVERIFY(onSecondEpisode(*app));
        QCOMPARE(m_replacements, 1);
        const auto sent = reports();
        QVERIFY(!sent.isEmpty());
        const int progress = sent.first().value(QStringLiteral("progress_seconds")).toInt();
        QVERIFY2(progress >= 35 && progress < 45, qPrintable(QString::number(progress)));
        QCOMPARE(sent.first().value(QStringLiteral("episode_id")).toString(), QStringLiteral("e1"));
    }
};

VELTO_VIEW_TEST_MAIN(TestPlayerScreenNextEpisode)
#include "tst_player_screen_next_episode.moc"
