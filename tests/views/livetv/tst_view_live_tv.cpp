// The live-TV player in the real application over real libmpv: 40 channels of the stand-in
// provider's endless live stream in the stand-in backend's catalogue (with a programme guide and
// pictures for every other channel), opened as a channel tile opens them. Up and Down zap and
// wrap, a typed "1", "2" opens channel 12 once the number is taken and the switch delay is over,
// the banner shows for its 4 s with the engine's badges, the channel list opens centred on the
// channel playing, a refusal at the opening shows the dialog and closes, one at a switch shows a
// snack bar and keeps the channel, and a stream that ends, stalls or keeps failing is restarted
// (on shortened recovery pauses). Screenshots at 420, 1000 and 1920 px.
#include "Catalogue.h"
#include "features/catalogue/CatalogueProviders.h"
#include "features/livetv/LiveTvPlayerController.h"
#include "features/player/LivePlayback.h"
#include "features/player/LiveRecovery.h"
#include "l10n/Localization.h"
#include "nav/LiveTvNavigation.h"
#include "nav/LiveTvState.h"
#include "nav/Router.h"
#include "nav/Routes.h"
#include "net/BackendClient.h"
#include "support/AppHarness.h"
#include "support/StandinBackend.h"
#include "support/StandinImages.h"
#include "support/StandinProvider.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::AppHarness;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::StandinImages;
using velto::test::StandinProvider;
using velto::test::waitUntil;

namespace {

constexpr int kChannels = 40;

standin::CatalogueOptions providerCatalogue()
{
    standin::CatalogueOptions o;
    o.seed = 1;
    o.movies = 4;
    o.series = 1;
    o.live = kChannels;
    return o;
}

int streamIdOf(int position)
{
    return standin::Catalogue(providerCatalogue()).streamId(standin::Catalogue::Kind::Live, position);
}

QString streamPath(int position)
{
    return QStringLiteral("/live/user/pass/%1.ts").arg(streamIdOf(position));
}

}  // namespace

class TestViewLiveTv : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    StandinImages m_images;
    StandinProvider m_provider{[] {
        StandinProvider::Options o;
        const auto catalogue = providerCatalogue();
        o.seed = catalogue.seed;
        o.movies = catalogue.movies;
        o.series = catalogue.series;
        o.live = catalogue.live;
        o.liveClip = QStringLiteral(VELTO_TEST_MEDIA_DIR "/stream.ts");
        return o;
    }()};
    std::unique_ptr<AppHarness> m_app;
    QList<Channel> m_channels;

    Router& router() { return *m_app->container().read(routerProvider); }
    LiveTvPlayerController* controller() const
    {
        QQuickItem* page = m_app->find(QStringLiteral("liveTvPlayerScreen"));
        return page ? page->property("controller").value<LiveTvPlayerController*>() : nullptr;
    }
    int requestsFor(int position) const { return int(m_provider.requests(streamPath(position)).size()); }

    // The stream plays: its position moves on while the engine neither waits nor pauses.
    bool playsOn(std::chrono::milliseconds by = 600ms, int timeoutMs = 20000)
    {
        std::optional<UnifiedPlayer::Duration> from;
        const UnifiedPlayer* was = nullptr;
        return waitUntil(
            [&] {
                LiveTvPlayerController* c = controller();
                UnifiedPlayer* p = c ? c->player() : nullptr;
                if (!p || !p->isPlaying() || p->isBuffering() || p->position() <= 0us)
                    return false;
                if (p != was) {
                    was = p;
                    from = p->position();
                }
                return p->position() - *from >= by;
            },
            timeoutMs);
    }

    // The live-TV player on channel `position`, as a tile of the list opens it.
    bool openAt(int position)
    {
        navigateToLiveTv(router(), m_app->container(), m_channels[position], m_channels, m_channels[position].name());
        return m_app->waitForPath(QStringLiteral("/live-tv")) && waitUntil([&] { return controller() != nullptr; }) &&
               m_app->waitForPageSettled(QStringLiteral("liveTvPlayerScreen"));
    }
    bool playingAt(int position) { return openAt(position) && playsOn(); }

    // Back until the page has gone (the first press may only hide the banner).
    bool leave()
    {
        for (int i = 0; i < 3 && m_app->routerPath() == QLatin1String("/live-tv"); ++i) {
            m_app->key(Qt::Key_Escape);
            waitUntil([&] { return m_app->routerPath() != QLatin1String("/live-tv"); }, 1500);
        }
        return m_app->waitForPath(QStringLiteral("/home"), 5000);
    }

    bool switchedTo(int position)
    {
        return waitUntil([&] { return controller()->currentIndex() == position && !controller()->isSwitching(); }, 10000) &&
               waitUntil([&] { return requestsFor(position) > 0; }) && playsOn();
    }

    void showAt(int width, int height)
    {
        m_app->resize(width, height);
        QVERIFY(waitUntil([&] { return m_app->window()->width() == width; }));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        QVERIFY(m_images.start());
        QVERIFY(m_provider.start());
        m_backend.setImagesUrl(m_images.url());
        const auto tokens = m_backend.registerUser(QStringLiteral("livetv@example.com"), QStringLiteral("password1"));
        const QString profile = m_backend.createProfile(tokens.access, QStringLiteral("Main"));
        const QString source = m_backend
                                   .call("POST", QStringLiteral("/profiles/%1/sources").arg(profile), tokens.access,
                                         {{"name", "Den"}, {"url", m_provider.url(QStringLiteral("/get.php"))}})
                                   .toObject().value("source").toObject().value("id").toString();
        QVERIFY(!source.isEmpty());
        m_backend.setSourceState(source, {{"tmdb_initial_match_done", true}, {"last_synced_at", "2026-12-01T00:00:00Z"}});

        // Every channel has a programme on now and one after it; every other one a picture.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        QJsonArray items;
        QJsonArray programmes;
        for (int i = 1; i <= kChannels; ++i) {
            QJsonObject item{{"id", QStringLiteral("n%1").arg(i)},
                             {"name", QStringLiteral("News %1").arg(i)},
                             {"tvg_id", QStringLiteral("news%1.tv").arg(i)},
                             {"container_extension", "ts"},
                             {"stream_url", m_provider.url(streamPath(i - 1))}};
            if (i % 2 == 1)
                item.insert("logo_url", m_images.url(QStringLiteral("/tmdb/poster/%1.png?title=N%1").arg(i)));
            items.append(item);
            programmes.append(QJsonObject{{"tvg_id", QStringLiteral("news%1.tv").arg(i)},
                                          {"title", QStringLiteral("Morning bulletin %1").arg(i)},
                                          {"start", now - 20 * 60},
                                          {"end", now + 40 * 60}});
            programmes.append(QJsonObject{{"tvg_id", QStringLiteral("news%1.tv").arg(i)},
                                          {"title", QStringLiteral("Weather %1").arg(i)},
                                          {"start", now + 40 * 60},
                                          {"end", now + 50 * 60}});
        }
        m_backend.seedCatalogue(QJsonObject{{"source_id", source},
                                            {"categories", QJsonArray{QJsonObject{{"id", "news"}, {"type", "live"}, {"name", "News"}, {"items", items}}}},
                                            {"programmes", programmes}});

        ApplicationOptions options;
        options.languages = {QStringLiteral("en-GB")};
        options.overrides.push_back(Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())));
        LiveRecoveryTimings timings;
        timings.backoff = {150ms, 300ms, 450ms, 600ms};
        timings.bufferingTimeout = 1500ms;
        timings.watchdogInterval = 250ms;
        timings.stallThreshold = 2000ms;
        options.overrides.push_back(Override::value(liveRecoveryTimingsProvider, timings));
        m_app = std::make_unique<AppHarness>(options);
        QVERIFY(m_app->startSignedIn(tokens.access, tokens.refresh));
        m_app->resize(1920, 1080);
        router().go(QStringLiteral("/home"));
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        const QList<CategoryWithChannels> live = await(m_app->container().future(liveCatalogueProvider));
        QCOMPARE(live.size(), 1);
        m_channels = live.front().channels();
        QCOMPARE(m_channels.size(), kChannels);
        QVERIFY(m_channels.front().epg().has_value());
    }

    void cleanup()
    {
        if (m_app->routerPath() == QLatin1String("/live-tv"))
            QVERIFY(leave());
        m_provider.setLiveFailure(std::nullopt);
    }

    // The banner for its 4 s, with the engine's badges, and Up and Down wrapping round the list.
    void theBannerAndZapping()
    {
        showAt(1920, 1080);
        QElapsedTimer shown;
        shown.start();
        QVERIFY(openAt(0));
        QVERIFY(controller()->overlays()->isBannerVisible());
        // Shown over the picture once the registry let the channel play.
        QVERIFY(waitUntil([&] { return !controller()->isLoading(); }));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerNumber")), QStringLiteral("1"));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerTitle")), QStringLiteral("News 1"));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerProgramme")), QStringLiteral("Morning bulletin 1"));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerNext")), QStringLiteral("Next: Weather 1"));
        QVERIFY(m_app->find(QStringLiteral("liveTvBannerProgress")));
        QVERIFY(playsOn());
        // The engine's badges in front of the channel's own. The engine reports them when its
        // decoders run, which a loaded machine can put off past the banner's 4 s: the badges are
        // awaited on the playback, and the banner, bound to them, shows them while it is up.
        const QString expected = QString::fromUtf8("360p • Stereo • 48kHz • TS");
        QVERIFY(waitUntil([&] { return controller()->playback() && controller()->playback()->mediaInfo().join(QString::fromUtf8(" • ")) == expected; },
                          15000));
        if (controller()->overlays()->isBannerVisible()) {
            QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerBadges")), expected);
            m_app->screenshot(QStringLiteral("banner-first-1920"));
        }
        QVERIFY(waitUntil([&] { return !controller()->overlays()->isBannerVisible(); }, 8000));
        QVERIFY2(shown.elapsed() >= 3800, qPrintable(QString::number(shown.elapsed())));
        QVERIFY(!m_app->find(QStringLiteral("liveTvChannelBanner")));

        // Up from the first channel goes to the last, Down from there back to the first.
        m_app->key(Qt::Key_Up);
        QVERIFY(switchedTo(kChannels - 1));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerNumber")), QString::number(kChannels));
        const int firstRequests = requestsFor(0);
        m_app->key(Qt::Key_Down);
        QVERIFY(switchedTo(0));
        QVERIFY(requestsFor(0) > firstRequests);
        QCOMPARE(m_app->container().read(liveTvStateProvider).currentIndex(), 0);
    }

    void aTypedNumberOpensItsChannel()
    {
        QVERIFY(playingAt(0));
        m_app->key(Qt::Key_1);
        m_app->key(Qt::Key_2);
        QElapsedTimer typed;
        typed.start();
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvDigitsText")), QStringLiteral("12"));
        m_app->screenshot(QStringLiteral("number-1920"));
        QVERIFY(waitUntil([&] { return controller()->isSwitching(); }, 5000));
        // Taken 900 ms after the last digit; the switch begins 250 ms later (timers may fire a
        // little early).
        QVERIFY2(typed.elapsed() >= (900 + 250) * 95 / 100, qPrintable(QString::number(typed.elapsed())));
        QVERIFY(switchedTo(11));
        QVERIFY(!m_app->find(QStringLiteral("liveTvDigits")));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvBannerNumber")), QStringLiteral("12"));
    }

    void theChannelList_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("420") << 420 << 860;
        QTest::newRow("1000") << 1000 << 700;
        QTest::newRow("1920") << 1920 << 1080;
    }
    void theChannelList()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        showAt(width, height);
        QVERIFY(playingAt(19));
        m_app->screenshot(QStringLiteral("banner-%1").arg(width));

        // Select opens the list: the row of the channel playing has the focus, in the middle.
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForItem(QStringLiteral("liveTvChannelList")));
        QVERIFY(!controller()->overlays()->isBannerVisible());
        QVERIFY(waitUntil([&] {
            QQuickItem* row = m_app->find(QStringLiteral("liveTvChannelRow_20"));
            return row && row->hasActiveFocus();
        }));
        auto* rows = m_app->find(QStringLiteral("liveTvChannelRows"));
        QVERIFY(rows);
        QVERIFY(waitUntil([&] {
            const qreal centred = LiveTvChannelListModel::centredOffset(19, 72, rows->height(), rows->property("contentHeight").toReal());
            return qAbs(rows->property("contentY").toReal() - centred) < 1;
        }));
        QCOMPARE(m_app->textOf(QStringLiteral("liveTvChannelCount")), QString::number(kChannels));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("list-%1").arg(width));

        // Choosing the channel playing does nothing and the list stays.
        m_app->key(Qt::Key_Return);
        // The key has been handled whole: what it queued has run and a frame is drawn.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(velto::test::waitForFrame(m_app->window()));
        QVERIFY(!controller()->isSwitching());
        QVERIFY(controller()->overlays()->isChannelListOpen());

        // Down moves the focus to the next row; choosing it switches and closes the list.
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] {
            QQuickItem* row = m_app->find(QStringLiteral("liveTvChannelRow_21"));
            return row && row->hasActiveFocus();
        }));
        QCOMPARE(controller()->currentIndex(), 19);
        m_app->key(Qt::Key_Return);
        QVERIFY(switchedTo(20));
        QVERIFY(!controller()->overlays()->isChannelListOpen());
        QVERIFY(controller()->overlays()->isBannerVisible());

        // Back with the list open closes only the list.
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForItem(QStringLiteral("liveTvChannelList")));
        m_app->key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return !controller()->overlays()->isChannelListOpen(); }));
        QCOMPARE(m_app->routerPath(), QStringLiteral("/live-tv"));
        // The keys are the page's again.
        m_app->key(Qt::Key_Up);
        QVERIFY(switchedTo(19));
    }

    void aRefusalAtTheOpeningShowsTheDialogAndCloses()
    {
        showAt(1000, 700);
        m_backend.control("POST", QStringLiteral("/__control/streams/config"), {{"max_streams", 0}});
        const int before = requestsFor(5);
        QVERIFY(openAt(5));
        QVERIFY(m_app->waitForItem(QStringLiteral("playerBlockedOk"), 10000));
        QCOMPARE(m_app->textOf(QStringLiteral("playerBlockedTitle")), QStringLiteral("Playback unavailable"));
        QCOMPARE(m_app->textOf(QStringLiteral("playerBlockedMessage")),
                 QStringLiteral("This content is already being played on another device. Please stop playback on the other device and try "
                                "again."));
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("refused-at-opening"));
        QCOMPARE(requestsFor(5), before);
        m_backend.control("POST", QStringLiteral("/__control/streams/config"), {{"max_streams", 1}});
        // "OK" has the focus: Return closes the dialog and the page.
        m_app->key(Qt::Key_Return);
        QVERIFY(m_app->waitForPath(QStringLiteral("/home")));
        QCOMPARE(requestsFor(5), before);
    }

    void aRefusedSwitchKeepsTheChannel()
    {
        showAt(1000, 700);
        QVERIFY(playingAt(30));
        m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", m_channels[31].id()}});
        const int refusedRequests = requestsFor(31);
        m_app->key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return m_app->textOf(QStringLiteral("snackBarText")) == QLatin1String("No stream available. All sources are currently in use."); }, 10000));
        QVERIFY(waitUntil([&] { return !controller()->isSwitching(); }));
        QCOMPARE(controller()->currentIndex(), 30);
        QCOMPARE(requestsFor(31), refusedRequests);
        QVERIFY(playsOn());
        QVERIFY(velto::test::waitForAnimations(m_app->window()));
        m_app->screenshot(QStringLiteral("refused-switch"));
        // Registered again: the registry holds the channel shown.
        const QJsonArray sessions = m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value("sessions").toArray();
        QCOMPARE(sessions.size(), 1);
        QCOMPARE(sessions[0].toObject().value("channel_id").toString(), m_channels[30].id());
    }

    void aStreamThatGoesIsRestarted_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("closed cleanly") << "close";
        QTest::newRow("stalled") << "stall";
    }
    void aStreamThatGoesIsRestarted()
    {
        QFETCH(QString, event);
        showAt(1920, 1080);
        QVERIFY(playingAt(7));
        const int before = requestsFor(7);
        m_provider.liveEvent(event);
        QVERIFY(waitUntil([&] { return requestsFor(7) > before; }, 15000));
        QVERIFY(playsOn());
        QVERIFY(!controller()->playback()->streamUnavailable());
    }

    void aStreamThatKeepsFailingShowsTheNoticeUntilItPlays()
    {
        showAt(1920, 1080);
        QVERIFY(playingAt(8));
        m_provider.setLiveFailure(503);
        m_provider.liveEvent(QStringLiteral("reset"));
        QVERIFY(m_app->waitForItem(QStringLiteral("liveRetryNotice"), 20000));
        QCOMPARE(m_app->textOf(QStringLiteral("liveRetryText")), QString::fromUtf8("Stream unavailable, retrying…"));
        QVERIFY(controller()->playback()->recovery()->attempts() >= LiveRecovery::kUnavailableAfterFailedRestarts);
        m_app->screenshot(QStringLiteral("retrying"));
        m_provider.setLiveFailure(std::nullopt);
        QVERIFY(playsOn(600ms, 20000));
        QVERIFY(waitUntil([&] { return !m_app->find(QStringLiteral("liveRetryNotice")); }));
    }
};

VELTO_VIEW_TEST_MAIN(TestViewLiveTv)
#include "tst_view_live_tv.moc"
