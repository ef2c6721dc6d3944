// The player page's registration against the stand-in backend: a start that registers and keeps
// its heartbeat, the end on leaving and on closing, a refusal and its texts, the alternative of a
// switched start, a page closed while its start is on the way, and a later page's registration
// that an earlier page's close leaves alone.
#include "features/catalogue/EpisodesProvider.h"
#include "features/player/PlaybackTimings.h"
#include "features/player/StreamConcurrencyService.h"
#include "features/player/StreamRegistration.h"
#include "net/ApiPaths.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"
#include "support/StandinBackend.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::StandinBackend;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// The address the page is opened with. Tests compare activeStreamUrl() with it to see that a start
// left the stream as it was.
constexpr auto kRegisteredStreamUrl = "http://media.test/film.mkv";

// With episode set, the page plays season 2, episode 5, under the id "e25". The episodes of an
// alternative carry other ids, so only the season and number can lead to the matching one.
PlayerArguments arguments(const QString& channelId, bool episode = false)
{
    PlayerArguments a;
    a.streamUrl = QString::fromLatin1(kRegisteredStreamUrl);
    a.channelId = channelId;
    if (episode) {
        a.episodeId = QStringLiteral("e25");
        a.episodeSeason = 2;
        a.episodeNumber = 5;
    }
    return a;
}

}  // namespace

// Runs StreamRegistration over the real StreamConcurrencyService; only the address, timings,
// storage and episode lists are overridden. Each test builds its registrations on the container
// from init(), drives them with start, stop or close as a page would, and then checks the
// backend's sessions and requests, not just the object's own state.
class TestStreamRegistration : public QObject {
    Q_OBJECT

    StandinBackend m_backend;
    QTemporaryDir m_dir;
    std::unique_ptr<Container> m_container;
    QString m_profileId;
    QString m_access;
    int m_users = 0;
    // What the overridden episodesProvider gives. While it is empty the provider throws a
    // StateError, so a test that needs an episode lookup has to set it before the start.
    std::optional<EpisodeSeasonList> m_episodes;

    int sessions() { return m_backend.control("GET", QStringLiteral("/__control/streams")).toObject().value(QStringLiteral("sessions")).toArray().size(); }
    std::vector<StandinBackend::Request> requestsTo(const char* path) { return m_backend.requests(QString::fromLatin1(path)); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_backend.start());
        // Fixes the language, because aRefusalIsToldAndRegistersNothing compares the English text
        // and must not depend on the machine's settings.
        setSystemLanguages({QStringLiteral("en-GB")});
    }
    void init()
    {
        // The counter is part of the name because the rows of a data-driven test share one
        // function name; each row thus gets its own file, and below its own account.
        const QString prefs = m_dir.filePath(QStringLiteral("%1-%2.ini").arg(QTest::currentTestFunction(), QString::number(++m_users)));
        const auto storage = memoryStorage(prefs);
        const auto account = m_backend.signInNewAccount(QStringLiteral("registration%1@example.com").arg(m_users), *storage);
        m_access = account.access;
        m_profileId = account.profileId;
        QVERIFY(!m_profileId.isEmpty());
        m_backend.control("DELETE", QStringLiteral("/__control/streams"));
        m_backend.clearFaults();
        m_backend.clearRequests();
        m_episodes.reset();
        PlaybackTimings timings;
        timings.heartbeat = 150ms;
        timings.stopWait = 300ms;
        m_container = std::make_unique<Container>(std::vector<Override>{
            Override::value(backendUrlProvider, QUrl(m_backend.apiUrl())),
            Override::value(tokenStorageProvider, storage),
            Override::value(playbackTimingsProvider, timings),
            Override::withFamily(episodesProvider, [this](Ref, QString) -> QCoro::Task<EpisodeSeasonList> {
                // Looked up when the provider runs, not when the container is built, so a test can
                // still set the list after init(). The id asked for is ignored: any show gets the
                // same episodes.
                if (!m_episodes)
                    throw StateError(QStringLiteral("no episodes"));
                co_return *m_episodes;
            }),
        });
    }
    void cleanup()
    {
        // A registration a test left ends here, not in the next test.
        if (m_container) {
            const auto streams = m_container->read(streamConcurrencyProvider);
            // Disposing ends whatever registration is left without needing its token. The stop it
            // sends is not awaited, so the container stays until pendingStops() is 0; otherwise a
            // late stop could reach the backend during the next test.
            streams->dispose();
            QVERIFY(waitUntil([&] { return streams->pendingStops() == 0; }));
        }
        m_container.reset();
    }

    void aStartRegistersUntilTheStop()
    {
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1")));
        // The token is taken by the constructor, before any start, so a page can be closed at any
        // point after that.
        QVERIFY(registration.token() != 0);
        // start() gives the text of a refusal, or nullopt when the page may play.
        QVERIFY(!await(registration.start(m_profileId)));
        QCOMPARE(sessions(), 1);
        QCOMPARE(requestsTo(api::kStreamStart).front().json().value(QStringLiteral("channel_id")).toString(), QStringLiteral("m1"));
        QCOMPARE(registration.activeStreamUrl(), QString::fromLatin1(kRegisteredStreamUrl));
        QVERIFY(waitUntil([&] { return requestsTo(api::kStreamHeartbeat).size() >= 2; }));
        await(registration.stop());
        QCOMPARE(sessions(), 0);
        QCOMPARE(requestsTo(api::kStreamStop).size(), size_t(1));
    }

    void closingEndsItWithoutWaiting()
    {
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1")));
        await(registration.start(m_profileId));
        QCOMPARE(sessions(), 1);
        // close() hands back nothing to wait for, unlike stop(), so the end of the session is
        // polled.
        registration.close();
        QVERIFY(waitUntil([&] { return sessions() == 0; }));
        QCOMPARE(requestsTo(api::kStreamStop).size(), size_t(1));
    }

    void aRegistryThatFailsLetsItPlay()
    {
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"status", 500}});
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1")));
        // The service turns the 500 into its default result, which is no refusal. The page plays
        // its own stream, only without a session.
        QVERIFY(!await(registration.start(m_profileId)));
        QCOMPARE(sessions(), 0);
        QCOMPARE(registration.activeStreamUrl(), QString::fromLatin1(kRegisteredStreamUrl));
    }

    void aRefusalIsToldAndRegistersNothing()
    {
        m_backend.control("POST", QStringLiteral("/__control/streams/busy"), {{"channel_id", "m1"}});
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1")));
        QCOMPARE(await(registration.start(m_profileId)), std::optional<QString>(QStringLiteral("No stream available. All sources are currently in use.")));
        QCOMPARE(sessions(), 0);
    }

    void refusalTexts_data()
    {
        QTest::addColumn<bool>("french");
        // "-" becomes nullopt, while an empty text stays a name that is present but empty. The
        // "profile, empty device" row needs this difference and expects the same wording as for a
        // missing device.
        QTest::addColumn<QString>("device");  // "-": none
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("noSourceFree");
        QTest::addColumn<QString>("text");
        // Busy sources come first: this row also carries both names, and the text mentions
        // neither. After that the profile decides, so the "no profile" row ignores its device "TV"
        // and gets the general text.
        QTest::newRow("no source free") << false << "TV" << "Kids" << true << "No stream available. All sources are currently in use.";
        QTest::newRow("no source free, French") << true << "-" << "-" << true
                                                << QString::fromUtf8("Aucun flux disponible. Toutes les sources sont actuellement utilisées.");
        QTest::newRow("profile and device") << false << "Living room TV" << "Kids" << false
                                            << QString::fromUtf8("Source déjà utilisée par Kids sur Living room TV");
        QTest::newRow("no profile") << false << "TV" << "-" << false
                                    << "This content is already being played on another device. Please stop playback on the other device and try again.";
        QTest::newRow("no profile, French") << true << "-" << "-" << false
                                            << QString::fromUtf8("Ce contenu est déjà en cours de lecture sur un autre appareil. Veuillez arrêter la "
                                                                 "lecture sur l'autre appareil et réessayer.");
        QTest::newRow("profile, empty device") << false << "" << "Kids" << false
                                               << QString::fromUtf8("Source déjà utilisée par Kids sur un autre appareil");
        QTest::newRow("profile, no device, French") << true << "-" << "Kids" << false
                                                    << QString::fromUtf8("Source déjà utilisée par Kids sur un autre appareil");
    }
    void refusalTexts()
    {
        QFETCH(bool, french);
        QFETCH(QString, device);
        QFETCH(QString, profile);
        QFETCH(bool, noSourceFree);
        QFETCH(QString, text);
        const auto opt = [](const QString& s) { return s == QLatin1String("-") ? std::nullopt : std::optional<QString>(s); };
        const AppLocalizations l10n(french ? Language::French : Language::English);
        StreamStartResult refusal;
        refusal.allowed = false;
        refusal.activeDeviceName = opt(device);
        refusal.activeProfileName = opt(profile);
        refusal.noSourceFree = noSourceFree;
        QCOMPARE(streamBlockedMessage(l10n, refusal), text);
    }

    void aSwitchedStartPlaysTheAlternative_data()
    {
        QTest::addColumn<QJsonObject>("alternative");
        QTest::addColumn<bool>("episode");
        QTest::addColumn<QString>("played");
        // The rows follow the order of choice: the alternative's own stream_url, then for an
        // episode the matching one among the alternative's episodes, and otherwise the address the
        // page was opened with.
        QTest::newRow("with a stream url") << QJsonObject{{"stream_url", "http://media.test/alt.mkv"}, {"channel_id", "m1-alt"}} << false
                                           << "http://media.test/alt.mkv";
        QTest::newRow("episode S2E5 of the alternative") << QJsonObject{{"channel_id", "show-alt"}} << true << "http://media.test/alt-s2e5.mkv";
        QTest::newRow("a film without url keeps the route's") << QJsonObject{{"channel_id", "m1-alt"}} << false << kRegisteredStreamUrl;
        QTest::newRow("no alternative at all") << QJsonObject{} << true << kRegisteredStreamUrl;
    }
    void aSwitchedStartPlaysTheAlternative()
    {
        QFETCH(QJsonObject, alternative);
        QFETCH(bool, episode);
        QFETCH(QString, played);
        QJsonObject control{{"channel_id", "m1"}};
        // The "no alternative at all" row leaves the member out, so the backend switches without
        // naming anything else to play.
        if (!alternative.isEmpty())
            control.insert(QStringLiteral("alternative"), alternative);
        m_backend.control("POST", QStringLiteral("/__control/streams/alternatives"), control);
        const auto parse = [](const char* json) { return EpisodeSeason::fromJson(QJsonDocument::fromJson(json).object()); };
        // Only "a25" may be chosen. "a15" has the right number in season 1, "a24" is the wrong
        // number in season 2, and "a25e" is season 2, episode 5 but with an empty address. It
        // stands before "a25", so a lookup that stops at the first match by number would fail.
        m_episodes = EpisodeSeasonList{
            parse(R"({"season_number":1,"episodes":[{"id":"a15","title":"x","episode_num":5,"season":1,"stream_url":"wrong-season"}]})"),
            parse("{\"season_number\":2,\"episodes\":[{\"id\":\"a24\",\"title\":\"x\",\"episode_num\":4,\"season\":2,\"stream_url\":\"u\"},"
                  "{\"id\":\"a25e\",\"title\":\"x\",\"episode_num\":5,\"season\":2,\"stream_url\":\"\"},"
                  "{\"id\":\"a25\",\"title\":\"x\",\"episode_num\":5,\"season\":2,\"stream_url\":\"http://media.test/alt-s2e5.mkv\"}]}"),
        };
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1"), episode));
        // A switch is no refusal. The episode lookup is part of the start, so activeStreamUrl() is
        // settled once the start has been awaited.
        QVERIFY(!await(registration.start(m_profileId)));
        QCOMPARE(registration.activeStreamUrl(), played);
    }

    void aStartClosedOnTheWayEndsWhatItMade()
    {
        // Holds the reply back for 300 ms, which leaves time to close the page once the request
        // has been seen and before the start finishes.
        m_backend.addFault({{"method", "POST"}, {"path", api::kStreamStart}, {"delay_ms", 300}, {"times", 1}});
        StreamRegistration registration(*m_container, arguments(QStringLiteral("m1")));
        auto starting = registration.start(m_profileId);
        QVERIFY(waitUntil([&] { return !requestsTo(api::kStreamStart).empty(); }));
        registration.close();
        // A start overtaken by the close still runs to its end and reports no refusal; the stop
        // for its late registration is sent without the page.
        QVERIFY(!await(std::move(starting)));
        // The backend registered after the close: that registration is ended.
        QVERIFY(waitUntil([&] { return requestsTo(api::kStreamStop).size() == 1 && sessions() == 0; }));
    }

    void anEarlierPagesCloseLeavesTheNextOneRegistered()
    {
        StreamRegistration first(*m_container, arguments(QStringLiteral("m1")));
        await(first.start(m_profileId));
        // The second page exists, with its token taken, before the first one closes, and starts
        // only afterwards. One session and "m2" in the last start show that the first page's close
        // took nothing from the second.
        StreamRegistration second(*m_container, arguments(QStringLiteral("m2")));
        first.close();
        await(second.start(m_profileId));
        QVERIFY(velto::test::sendMarker(m_backend, *m_container));
        QCOMPARE(sessions(), 1);
        QCOMPARE(requestsTo(api::kStreamStart).back().json().value(QStringLiteral("channel_id")).toString(), QStringLiteral("m2"));
        // The second page's own close still ends the session, so the registration does belong to
        // its token.
        second.close();
        QVERIFY(waitUntil([&] { return sessions() == 0; }));
    }
};

VELTO_CORE_TEST_MAIN(TestStreamRegistration)
#include "tst_stream_registration.moc"
