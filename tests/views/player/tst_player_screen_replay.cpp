// The full-screen player on replays and live streams of the stand-in provider, in the real
// application over real libmpv: both replay forms open with the replay User-Agent; dragging the
// seek bar only moves the shown time, releasing it reopens the replay from the target (the
// provider's log shows the new start and length) and the shown time jumps there; a click forward
// or back lands on its second in either form and stays there; a live stream
// that keeps failing shows the retry notice until it plays again.
#include "app/AppRouter.h"
#include "features/player/controls/PlayerControlsController.h"
#include "features/player/LiveRecovery.h"
#include "features/player/PlayerController.h"
#include "features/player/replay/XtreamReplay.h"
#include "features/profiles/ProfileProviders.h"
#include "l10n/Localization.h"
#include "net/BackendClient.h"
#include "records/Profile.h"
#include "storage/TokenStorage.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/ProviderCatalogue.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::defaultLiveStreamId;
using velto::test::StandinBackend;
using velto::test::StandinProvider;
using velto::test::waitUntil;

namespace {

constexpr qint64 kProgrammeSeconds = 90 * 60;
constexpr qint64 kPathStart = 1710014400;  // 9 March 2024, 20:00 UTC

QString timeText(qint64 ms)
{
    const qint64 total = ms / 1000;
    const QString mmss = QStringLiteral("%1:%2").arg(total / 60 % 60, 2, 10, QLatin1Char('0')).arg(total % 60, 2, 10, QLatin1Char('0'));
    return total >= 3600 ? QStringLiteral("%1:").arg(total / 3600) + mmss : mmss;
}

}  // namespace

class TestPlayerScreenReplay : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinProvider m_provider{[] {
        StandinProvider::Options o;
        o.liveClip = QStringLiteral(VELTO_TEST_MEDIA_DIR "/stream.ts");
        return o;
    }()};
    std::unique_ptr<AppHarness> m_app;
    int m_accounts = 0;
    const bool m_french = qEnvironmentVariableIsSet("VELTO_EXPECT_FRENCH");

    PlayerController* controller() const
    {
        QQuickItem* page = m_app->find(QStringLiteral("playerScreen"));
        return page ? page->property("controller").value<PlayerController*>() : nullptr;
    }

    PlayerControlsController* controls() const
    {
        QQuickItem* item = m_app->find(QStringLiteral("playerControls"));
        return item ? item->property("controller").value<PlayerControlsController*>() : nullptr;
    }

    bool waitIdle()
    {
        return waitUntil([&] { return !m_app->find(QStringLiteral("routerStack"))->property("busy").toBool(); });
    }

    // The application signed in, with a profile in use, on the player with these arguments.
    bool openPlayer(const QVariantMap& arguments)
    {
        const auto tokens = m_backend.registerUser(QStringLiteral("replay%1@example.com").arg(++m_accounts), QStringLiteral("password1"));
        // With a source, the profiles page under the player stays (else it goes on to onboarding).
        if (m_backend.addAccountSource(tokens.access).isEmpty())
            return false;
        ApplicationOptions options;
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        options.overrides.push_back(Override::value(
            currentProfileProvider, Profile::fromJson(QJsonObject{{QStringLiteral("id"), QStringLiteral("p1")},
                                                                  {QStringLiteral("name"), QStringLiteral("Ana")},
                                                                  {QStringLiteral("created_at"), QStringLiteral("2024-01-01T00:00:00Z")}})));
        LiveRecoveryTimings timings;
        timings.backoff = {100ms, 200ms, 300ms, 400ms};
        timings.bufferingTimeout = 2000ms;
        timings.watchdogInterval = 250ms;
        timings.stallThreshold = 3000ms;
        options.overrides.push_back(Override::value(liveRecoveryTimingsProvider, timings));
        m_app = std::make_unique<AppHarness>(options);
        QSettings(m_app->options().preferencesFile, QSettings::IniFormat).setValue(QStringLiteral("disclaimer_accepted"), QStringLiteral("true"));
        if (!m_app->start())
            return false;
        await(m_app->container().read(tokenStorageProvider)->saveTokens(tokens.access, tokens.refresh));
        if (!m_app->restart() || !m_app->waitForPath(QStringLiteral("/profiles")))
            return false;
        m_app->resize(960, 540);
        waitIdle();
        m_provider.clearLog();
        m_app->container().read(routerProvider)->push(QStringLiteral("/player"), arguments);
        return m_app->waitForPath(QStringLiteral("/player")) && waitUntil([&] { return controller() != nullptr; }) && waitIdle();
    }

    // The stream plays: the shown position moves on.
    bool playsOn(qint64 byMs = 600, int timeoutMs = 20000)
    {
        std::optional<qint64> from;
        return waitUntil(
            [&] {
                PlayerController* c = controller();
                if (!c || !c->isPlaying() || c->isBuffering() || !c->player() || c->player()->position() <= 0us)
                    return false;
                if (!from)
                    from = c->positionMs();
                return c->positionMs() - *from >= byMs;
            },
            timeoutMs);
    }

    QList<QJsonObject> replayRequests() const
    {
        QList<QJsonObject> out;
        for (const QJsonValue& e : m_provider.requestLog())
            if (e.toObject().contains(QStringLiteral("replay")))
                out << e.toObject();
        return out;
    }

    // Where a press puts the (pressed) handle's centre at that fraction of the bar.
    QPoint onHandleCentre(QQuickItem* slider, double fraction) const
    {
        constexpr qreal kPressedHandle = 18;
        const qreal left = slider->property("leftPadding").toReal();
        const qreal width = slider->property("availableWidth").toReal();
        return slider->mapToScene(QPointF(left + kPressedHandle / 2 + fraction * (width - kPressedHandle), slider->height() / 2)).toPoint();
    }

    QPoint onSlider(QQuickItem* slider, double fraction) const
    {
        const qreal left = slider->property("leftPadding").toReal();
        const qreal width = slider->property("availableWidth").toReal();
        return slider->mapToScene(QPointF(left + fraction * width, slider->height() / 2)).toPoint();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_provider.start());
    }

    void cleanup()
    {
        m_app.reset();
        m_provider.reset();
    }

    void aReplayIsSoughtByReopeningIt_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("path form") << "xtream_path";
        QTest::newRow("script form") << "streaming_php";
    }
    void aReplayIsSoughtByReopeningIt()
    {
        if (m_french)
            QSKIP("the live notice is what the French run checks");
        QFETCH(QString, form);
        const bool path = form == QLatin1String("xtream_path");
        const QString url = path ? m_provider.url(QStringLiteral("/timeshift/user/pass/90/%1/%2.ts").arg(kPathStart).arg(defaultLiveStreamId()))
                                 : m_provider.url(QStringLiteral("/streaming/timeshift.php?username=user&password=pass&stream=%1"
                                                                 "&start=2024-03-09%3A21-00&duration=90")
                                                      .arg(defaultLiveStreamId()));
        QVERIFY(openPlayer({{QStringLiteral("streamUrl"), url},
                            {QStringLiteral("title"), QStringLiteral("The evening news")},
                            {QStringLiteral("isLive"), false},
                            {QStringLiteral("expectedDurationSeconds"), kProgrammeSeconds}}));
        QVERIFY(controller()->isXtreamReplay());
        QVERIFY(playsOn());

        // Opened with the replay's User-Agent; the programme's whole length is shown.
        QList<QJsonObject> requests = replayRequests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].value(QStringLiteral("headers")).toObject().value(QStringLiteral("user-agent")).toString(),
                 QString::fromLatin1(kReplayUserAgent));
        QCOMPARE(requests[0].value(QStringLiteral("replay")).toObject().value(QStringLiteral("form")).toString(), form);
        // The controls' seek bar carries the programme's timeline.
        controls()->showControlsAndResetTimer();
        QVERIFY(m_app->waitForItem(QStringLiteral("playerSeekBar")));
        QVERIFY(m_app->textOf(QStringLiteral("playerTimes")).endsWith(QStringLiteral(" / 1:30:00")));
        m_app->screenshot(form + QStringLiteral("-playing"));

        // Dragging moves the shown time only.
        QQuickItem* slider = m_app->find(QStringLiteral("playerSeekBar"));
        QVERIFY(slider);
        QQuickWindow* window = m_app->window();
        QTest::mousePress(window, Qt::LeftButton, {}, onSlider(slider, 0.2));
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, onSlider(slider, 0.2 + step * 0.03));
            // The moves come at a hand's pace (nothing here is timed by it).
            QTest::qWait(20);
        }
        const qint64 target = qint64(slider->property("value").toDouble());
        QVERIFY2(target > 2'500'000 && target < 2'900'000, qPrintable(QString::number(target)));
        // The player plays on meanwhile: its new positions have come, and the shown time kept to the drag.
        const qint64 engineAt = controller()->player()->positionMs();
        QVERIFY(waitUntil([&] { return controller()->player()->positionMs() >= engineAt + 700; }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(m_app->textOf(QStringLiteral("playerTimes")), timeText(target) + QStringLiteral(" / 1:30:00"));
        QCOMPARE(replayRequests().size(), 1);
        m_app->screenshot(form + QStringLiteral("-dragging"));

        // Releasing reopens the replay once, from the target, for the rest of the programme.
        QTest::mouseRelease(window, Qt::LeftButton, {}, onSlider(slider, 0.5));
        QVERIFY(waitUntil([&] { return replayRequests().size() == 2; }, 10000));
        // The script form here writes no seconds; the new start names its second all the same.
        const qint64 offset = target / 1000;
        const qint64 minutes = (kProgrammeSeconds - offset + 59) / 60;
        requests = replayRequests();
        const QJsonObject replay = requests[1].value(QStringLiteral("replay")).toObject();
        QCOMPARE(requests[1].value(QStringLiteral("headers")).toObject().value(QStringLiteral("user-agent")).toString(),
                 QString::fromLatin1(kReplayUserAgent));
        QCOMPARE(replay.value(QStringLiteral("duration")).toString(), QString::number(minutes));
        if (path)
            QCOMPARE(replay.value(QStringLiteral("start")).toString(), QString::number(kPathStart + offset));
        else
            QCOMPARE(replay.value(QStringLiteral("start")).toString(),
                     formatXtreamReplayStart(QDateTime(QDate(2024, 3, 9), QTime(21, 0), Qt::LocalTime).addSecs(offset)));
        QCOMPARE(controller()->replayOffset(), std::chrono::seconds(offset));
        // The shown time jumped to the target and goes on from there.
        QVERIFY(controller()->positionMs() >= offset * 1000 && controller()->positionMs() < offset * 1000 + 5000);
        QVERIFY(playsOn());
        QVERIFY(controller()->positionMs() >= offset * 1000 + 600);
        m_app->screenshot(form + QStringLiteral("-sought"));
    }

    // A click on the seek bar, forward then back: the shown time lands on the click's time and
    // goes on from there, never back below it, while the replay reopens from that time.
    void aClickOnTheSeekBarLandsThere_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("start");
        QTest::newRow("path form") << "xtream_path" << "";
        QTest::newRow("script form with seconds") << "streaming_php" << "2024-03-09%3A21-00-00";
        QTest::newRow("script form without seconds") << "streaming_php" << "2024-03-09%3A21-00";
    }
    void aClickOnTheSeekBarLandsThere()
    {
        if (m_french)
            QSKIP("the live notice is what the French run checks");
        QFETCH(QString, form);
        QFETCH(QString, start);
        const bool path = form == QLatin1String("xtream_path");
        const QString url = path ? m_provider.url(QStringLiteral("/timeshift/user/pass/90/%1/%2.ts").arg(kPathStart).arg(defaultLiveStreamId()))
                                 : m_provider.url(QStringLiteral("/streaming/timeshift.php?username=user&password=pass&stream=%1"
                                                                 "&start=%2&duration=90")
                                                      .arg(defaultLiveStreamId())
                                                      .arg(start));
        QVERIFY(openPlayer({{QStringLiteral("streamUrl"), url},
                            {QStringLiteral("title"), QStringLiteral("The evening news")},
                            {QStringLiteral("isLive"), false},
                            {QStringLiteral("expectedDurationSeconds"), kProgrammeSeconds}}));
        QVERIFY(playsOn());
        controls()->showControlsAndResetTimer();
        QVERIFY(m_app->waitForItem(QStringLiteral("playerSeekBar")));
        QQuickItem* slider = m_app->find(QStringLiteral("playerSeekBar"));
        QQuickWindow* window = m_app->window();

        // Times off the whole minute, on the bar's 10 s steps.
        for (const qint64 seconds : {19 * 60 + 30, 7 * 60 + 40}) {
            const int before = int(replayRequests().size());
            QSignalSpy waits(controller()->player(), &UnifiedPlayer::bufferingStream);
            controls()->showControlsAndResetTimer();
            // The press shows the time clicked; the release seeks there.
            const QPoint point = onHandleCentre(slider, double(seconds) / double(kProgrammeSeconds));
            QTest::mousePress(window, Qt::LeftButton, {}, point);
            const qint64 clicked = qint64(slider->property("value").toDouble()) / 1000;
            QCOMPARE(clicked, seconds);
            QTest::mouseRelease(window, Qt::LeftButton, {}, point, 80);
            QVERIFY(waitUntil([&] { return int(replayRequests().size()) == before + 1; }, 10000));
            // The shown time stays at the clicked time or after it, at each of its changes, while the
            // replay reopens and until the reopened stream has played on 2 s from there.
            qint64 lowest = controller()->positionMs();
            const QMetaObject::Connection watching =
                connect(controller(), &PlayerController::progressChanged, this, [&] { lowest = std::min(lowest, controller()->positionMs()); });
            const auto reopened = [&] {
                bool waited = false;
                for (const auto& args : waits) {
                    if (args.first().toBool())
                        waited = true;
                    else if (waited)
                        return true;
                }
                return false;
            };
            QVERIFY(waitUntil([&] { return reopened() && controller()->positionMs() >= clicked * 1000 + 2000; }, 20000));
            disconnect(watching);
            lowest = std::min(lowest, controller()->positionMs());
            QVERIFY2(lowest >= clicked * 1000, qPrintable(QStringLiteral("fell to %1 ms below %2 s").arg(lowest).arg(clicked)));
            // The replay reopened from there, and plays on.
            QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(controller()->replayOffset()).count(), clicked);
            const QJsonObject replay = replayRequests().last().value(QStringLiteral("replay")).toObject();
            if (path)
                QCOMPARE(replay.value(QStringLiteral("start")).toString(), QString::number(kPathStart + clicked));
            else
                QCOMPARE(replay.value(QStringLiteral("start")).toString(),
                         formatXtreamReplayStart(QDateTime(QDate(2024, 3, 9), QTime(21, 0), Qt::LocalTime).addSecs(clicked)));
            QVERIFY(playsOn());
            const qint64 last = controller()->positionMs();
            QVERIFY2(last >= clicked * 1000 + 600 && last < clicked * 1000 + 15000, qPrintable(QString::number(last)));
        }
        m_app->screenshot(form + QStringLiteral("-clicked"));
    }

    void aFailingLiveStreamShowsTheRetryNotice()
    {
        QVERIFY(openPlayer({{QStringLiteral("streamUrl"), m_provider.url(QStringLiteral("/live/user/pass/%1.ts").arg(defaultLiveStreamId()))},
                            {QStringLiteral("title"), QStringLiteral("Channel 1")},
                            {QStringLiteral("isLive"), true}}));
        QVERIFY(playsOn());
        QVERIFY(!m_app->find(QStringLiteral("liveRetryNotice")));
        // A live stream has no seek bar.
        controls()->showControlsAndResetTimer();
        QVERIFY(m_app->waitForItem(QStringLiteral("playerOverlayControls")));
        QVERIFY(!m_app->find(QStringLiteral("playerSeekBar")));

        m_provider.setLiveFailure(503);
        m_provider.liveEvent(QStringLiteral("reset"));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveRetryNotice"), 20000));
        const AppLocalizations t{pageLanguage(systemLanguages())};
        QCOMPARE(m_app->textOf(QStringLiteral("liveRetryText")), t.liveStreamRetrying());
        QCOMPARE(t.liveStreamRetrying(), m_french ? QStringLiteral("Flux indisponible, nouvelle tentative…")
                                                  : QStringLiteral("Stream unavailable, retrying…"));
        QVERIFY(controller()->liveRecovery()->attempts() >= LiveRecovery::kUnavailableAfterFailedRestarts);
        m_app->screenshot(QStringLiteral("live-retrying"));

        // The stream is back: it plays and the notice goes.
        m_provider.setLiveFailure(std::nullopt);
        QVERIFY(playsOn(600, 20000));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("liveRetryNotice")); }));
        m_app->screenshot(QStringLiteral("live-back"));
    }
};

VELTO_VIEW_TEST_MAIN(TestPlayerScreenReplay)
#include "tst_player_screen_replay.moc"
