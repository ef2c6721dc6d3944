// The player over real libmpv, playing the generated clips from the media server in a small
// window (libmpv loads nothing before a video view can draw), and the addresses it refuses.
#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/MpvProperties.h"
#include "features/player/PlayerConfig.h"
#include "features/player/PlayerMediaInfo.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::engineProperty;
using velto::test::MediaServer;
using velto::test::PlayerWindow;
using velto::test::waitUntil;

namespace {

// Keeps the tracks' order, so one comparison checks both which tracks exist and where they stand.
// The pseudo tracks "auto" and "no" come first, which is why the tests take a file's first real
// track at index 2.
QStringList ids(const auto& tracks)
{
    QStringList list;
    for (const auto& t : tracks)
        list << t.id();
    return list;
}

// The caller passes the audio format because the tests know it only from the last
// audioParamsStream signal; the rest is read from the player at the moment of the call. After a
// track change, wait for the new format first, or the badges mix old and new. Six channels at
// 48000 with height 720 give "720p • 5.1 • 48kHz".
QString badges(UnifiedPlayer& player, const UnifiedAudioParams& params)
{
    return buildUnifiedPlayerMediaInfo(params, player.activeTrack().audio(), player.height(), player.activeTrack().video(),
                                       player.width())
        .join(QStringLiteral(" • "));
}

}  // namespace

// Runs each test on a fresh window and player made by init() and taken down by cleanup(), while
// one media server serves them all. Most tests go through openAndPlay(), then compare three views
// of the same state: the player's getters, the signals caught by spies, and the properties read
// straight from the engine. Engine changes arrive later than the calls that cause them, so they
// are waited for rather than read at once.
class TestMediaKitPlayer : public QObject {
    Q_OBJECT

    MediaServer m_server;
    // Declared before the player so that even implicit destruction, which runs in reverse order,
    // ends the player before the window it draws in. cleanup() keeps the same order by hand.
    std::unique_ptr<PlayerWindow> m_window;
    std::unique_ptr<UnifiedPlayer> m_player;

    QString url(const QString& path) const { return m_server.url(path).toString(); }

    // The requests whose query carries t=<tag>: each test asks for its files under its own tag.
    QList<MediaServer::Request> tagged(const QString& tag) const
    {
        // One server, with one list of requests, lasts for the whole run. Without the tag, a test
        // that expects no request, or counts its own, would also see those of earlier tests.
        QList<MediaServer::Request> found;
        for (const auto& r : m_server.requests())
            if (r.query.value(QStringLiteral("t")) == tag)
                found << r;
        return found;
    }

    // The engine plays nothing and goes to nothing next: it is told to stay idle (no entry of a
    // list comes after), and it holds no item any more (what it played has ended).
    bool stoppedForGood() const
    {
        // "<unavailable>" is the text engineProperty gives here for a property without a value,
        // and mpv has no path while no item is loaded. Both conditions are needed: the idle state
        // and the release of the item are separate properties.
        return engineProperty(*m_player, "idle-active") == QLatin1String("yes") && engineProperty(*m_player, "path") == QLatin1String("<unavailable>");
    }

    // Opens the item and waits until it plays (its position starts again from zero).
    bool openAndPlay(const QString& path, OpenOptions options = {})
    {
        // The position may still be that of the item before. After a seek to 40s, "position over
        // 200ms" would hold at once, before the new item has started; so this begins false and
        // turns true only when a position under 100ms is reported. On a new player at zero it
        // begins true.
        bool restarted = m_player->position() < 100ms;
        // Ends the connection when the function returns. The lambda writes to a local variable by
        // reference, so it must not outlive this call; being declared after that variable, the
        // context is destroyed before it.
        QObject context;
        // Connected before open(), so that a return to zero reported while the open is still
        // awaited is not missed.
        connect(m_player.get(), &UnifiedPlayer::positionStream, &context, [&](auto position) { restarted |= position < 100ms; });
        await(m_player->open(url(path), std::move(options)));
        // The 200ms lies above the 100ms that marks a restart, so the new item must have moved on
        // by itself and not merely have reset the position.
        return waitUntil([&] { return restarted && m_player->isPlaying() && m_player->position() > 200ms; }, 15000);
    }

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void init()
    {
        m_window = std::make_unique<PlayerWindow>(QSize(320, 180));
        m_player = createPlayer();
        m_window->showVideo(*m_player);
    }

    // Runs after a failed test too, and the player may be missing if init() did not get that far.
    // The disposal is awaited while the window still exists. A test that has already disposed of
    // its player may come here as well, since a second dispose does nothing.
    void cleanup()
    {
        if (m_player)
            await(m_player->dispose());
        m_player.reset();
        m_window.reset();
    }

    // The clip's two audio tracks differ in channels and sample rate (six at 48000, stereo at
    // 44100), so a switch shows in the decoded format and not only in the selected id.
    void tracksBadgesAndSwitching()
    {
        QSignalSpy tracksSpy(m_player.get(), &UnifiedPlayer::tracksStream);
        QSignalSpy audioParamsSpy(m_player.get(), &UnifiedPlayer::audioParamsStream);
        QVERIFY(openAndPlay(QStringLiteral("/clip.mkv")));
        // Four is two pseudo tracks plus two real ones. The height is awaited as well, because the
        // width and the badges below are read without a wait of their own.
        QVERIFY(waitUntil([&] { return m_player->tracks().audio().size() == 4 && m_player->height() == 720; }));

        const UnifiedTracks tracks = m_player->tracks();
        QCOMPARE(ids(tracks.audio()), (QStringList{"auto", "no", "1", "2"}));
        QCOMPARE(tracks.audio()[2], UnifiedAudioTrack(QStringLiteral("1"), QStringLiteral("English 5.1"), QStringLiteral("eng")));
        QCOMPARE(tracks.audio()[3], UnifiedAudioTrack(QStringLiteral("2"), QStringLiteral("Français"), QStringLiteral("fre")));
        QCOMPARE(ids(tracks.subtitle()), (QStringList{"auto", "no", "1"}));
        QCOMPARE(tracks.subtitle()[2], UnifiedSubtitleTrack(QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng")));
        QVERIFY(!tracksSpy.isEmpty());
        QCOMPARE(m_player->width(), std::optional<int>(1280));

        QVERIFY(waitUntil([&] { return !audioParamsSpy.isEmpty(); }));
        // Reads the newest signal at each call, so the same expression follows a track change. The
        // spy must not be empty when this is called, hence the isEmpty() checks that come before
        // it.
        const auto params = [&] { return audioParamsSpy.last().first().value<UnifiedAudioParams>(); };
        QCOMPARE(params(), UnifiedAudioParams(QStringLiteral("6"), 6, 48000));
        QCOMPARE(badges(*m_player, params()), QStringLiteral("720p • 5.1 • 48kHz"));

        // The French track: the selection follows and so does the audio format.
        QSignalSpy activeSpy(m_player.get(), &UnifiedPlayer::activeTrackStream);
        await(m_player->setAudioTrack(tracks.audio()[3]));
        // By the time the awaited call returns, the selection has been announced, and once only.
        // The count of 1 is the base against which the refused id below is checked.
        QCOMPARE(activeSpy.size(), 1);
        QCOMPARE(m_player->activeTrack().audio(), tracks.audio()[3]);
        QCOMPARE(engineProperty(*m_player, mpv::kAudioTrack), QStringLiteral("2"));
        // The engine property names the new track at once, but the format follows only when its
        // sound is decoded, so it is waited for. 44100 can come only from the French track.
        QVERIFY(waitUntil([&] { return params().sampleRate() == 44100; }));
        QCOMPARE(badges(*m_player, params()), QStringLiteral("720p • Stereo • 44.1kHz"));

        // An id that is not among the tracks changes nothing.
        await(m_player->setAudioTrack(UnifiedAudioTrack(QStringLiteral("7"), std::nullopt, std::nullopt)));
        QCOMPARE(activeSpy.size(), 1);
        QCOMPARE(engineProperty(*m_player, mpv::kAudioTrack), QStringLiteral("2"));

        // Subtitles on, then off with the constant.
        await(m_player->setSubtitleTrack(tracks.subtitle()[2]));
        QCOMPARE(m_player->activeTrack().subtitle().id(), QStringLiteral("1"));
        // The text depends on the playback position as well as on the selection, so it is waited
        // for and not read straight after the switch.
        QVERIFY(waitUntil([&] { return m_player->subtitleText() == QStringLiteral("Hello from Velto"); }));
        await(m_player->setSubtitleTrack(UnifiedSubtitleTrack::off()));
        QCOMPARE(engineProperty(*m_player, mpv::kSubtitleTrack), QStringLiteral("no"));
        QCOMPARE(m_player->activeTrack().subtitle(), UnifiedSubtitleTrack::off());
        QVERIFY(waitUntil([&] { return m_player->subtitleText().isEmpty(); }));
        await(m_player->setSubtitleTrack(UnifiedSubtitleTrack(QStringLiteral("9"), std::nullopt, std::nullopt)));
        QCOMPARE(engineProperty(*m_player, mpv::kSubtitleTrack), QStringLiteral("no"));

        // Stop: the selection returns to "auto" everywhere.
        await(m_player->stop());
        // The player's own selection is reset by the time stop() has been awaited, so it is
        // compared directly; the engine's properties may follow later and get a wait.
        QCOMPARE(m_player->activeTrack(), UnifiedActiveTrack());
        QVERIFY(waitUntil([&] { return engineProperty(*m_player, mpv::kAudioTrack) == QStringLiteral("auto"); }));
        QCOMPARE(engineProperty(*m_player, mpv::kSubtitleTrack), QStringLiteral("auto"));
        QCOMPARE(engineProperty(*m_player, mpv::kVideoTrack), QStringLiteral("auto"));
        QVERIFY(!m_player->isPlaying());

        // The next item starts on libmpv's own choice again, the English track.
        audioParamsSpy.clear();
        QVERIFY(openAndPlay(QStringLiteral("/clip.mkv")));
        // The spy was emptied before the open, so its first entry belongs to the new item. The
        // emptiness test has to stand first, because params() takes the last entry.
        QVERIFY(waitUntil([&] { return !audioParamsSpy.isEmpty() && params().sampleRate() == 48000; }));
        QCOMPARE(engineProperty(*m_player, mpv::kAudioTrack), QStringLiteral("1"));
    }

    void subtitlesOffWithoutSubtitleTracks()
    {
        QVERIFY(openAndPlay(QStringLiteral("/short.mp4")));
        QVERIFY(waitUntil([&] { return m_player->tracks().audio().size() == 3; }));
        // Only the pseudo tracks "auto" and "no" are there. Turning subtitles off must work all
        // the same and reach the engine, although an id that is not in the list is ignored: "no"
        // is always an allowed choice here.
        QCOMPARE(m_player->tracks().subtitle().size(), 2);
        await(m_player->setSubtitleTrack(UnifiedSubtitleTrack::off()));
        QCOMPARE(engineProperty(*m_player, mpv::kSubtitleTrack), QStringLiteral("no"));
        QCOMPARE(m_player->activeTrack().subtitle().id(), QStringLiteral("no"));
    }

    void seekPauseAndRate()
    {
        // Waiting for the first frame counts as buffering; a pause does not.
        QSignalSpy buffering(m_player.get(), &UnifiedPlayer::bufferingStream);
        QVERIFY(openAndPlay(QStringLiteral("/clip.mkv")));
        // The entries come in pairs, true when a wait begins and false when it ends. Opening gives
        // the first pair; the seek below brings the count to four.
        QVERIFY(waitUntil([&] { return buffering.size() == 2; }));
        QCOMPARE(buffering[0].first().toBool(), true);
        QCOMPARE(buffering[1].first().toBool(), false);
        await(m_player->seek(30s));
        QVERIFY(waitUntil([&] { return buffering.size() == 4; }));  // the seek waits for data too
        // The upper limit leaves room for playing on while the test waits, yet still rules out a
        // jump to a wrong place in the clip, which is about a minute long.
        QVERIFY(waitUntil([&] { return m_player->position() >= 30s && m_player->position() < 35s && !m_player->isBuffering(); }));
        QVERIFY(waitUntil([&] { return m_player->duration() > 60s && m_player->duration() < 61s; }));

        // Pausing and resuming are no waits for data (else each pause would count as a stall).
        buffering.clear();
        QSignalSpy playing(m_player.get(), &UnifiedPlayer::playingStream);
        await(m_player->pause());
        QVERIFY(waitUntil([&] { return !playing.isEmpty() && !m_player->isPlaying(); }));
        await(m_player->playOrPause());
        QVERIFY(waitUntil([&] { return m_player->isPlaying(); }));
        // The spy was made while the item already played, so it holds just the pause and the
        // resume. A third entry would mean that the state flickered in between.
        QCOMPARE(playing.size(), 2);
        // It plays on (the engine's events of the resume have come), and its idle timer, started at
        // the latest by the resume, has had its turn.
        const UnifiedPlayer::Duration resumedAt = m_player->position();
        QVERIFY(waitUntil([&] { return m_player->position() >= resumedAt + 2 * std::chrono::milliseconds(MediaKitPlayer::kIdleIsWaitMs); }));
        QVERIFY(velto::test::waitForTicks(MediaKitPlayer::kIdleIsWaitMs, 2));
        QCOMPARE(buffering.size(), 0);

        await(m_player->setRate(1.5));
        // The engine returns the number in its own spelling, with six decimals, and the comparison
        // is of text: 1.5 reads back as "1.500000".
        QCOMPARE(engineProperty(*m_player, mpv::kSpeed), QStringLiteral("1.500000"));
        // Zero is refused with an exception that comes out of await(), and the check after it
        // shows that the earlier rate stays in force.
        QVERIFY_THROWS_EXCEPTION(PlayerError, await(m_player->setRate(0)));
        QCOMPARE(engineProperty(*m_player, mpv::kSpeed), QStringLiteral("1.500000"));
    }

    void presetsReadBackFromTheEngine_data()
    {
        QTest::addColumn<bool>("live");
        // The values are spelled as the engine returns them, which need not be how the preset
        // writes them. The lists are compared whole, seven entries on demand and nine for live, so
        // a property added to a preset needs its value here at the same place.
        QTest::addColumn<QStringList>("expected");  // in the order of the preset's properties
        QTest::newRow("on demand, desktop high")
            << false << QStringList{"262144000", "104857600", "60.000000", "yes", "30.000000", "yes", "2.000000"};
        QTest::newRow("live, desktop") << true
                                       << QStringList{"83886080", "20971520", "10.000000", "yes", "10.000000", "no", "1.000000",
                                                      "0.500000", "5000000"};
    }
    void presetsReadBackFromTheEngine()
    {
        QFETCH(bool, live);
        QFETCH(QStringList, expected);
        const PlayerPreset& preset = live ? PlayerConfig::livePreset(DeviceType::desktop)
                                          : PlayerConfig::preset(DeviceType::desktop, QualityLevel::high);
        await(PlayerConfig::applyPresetToPlayer(*m_player, preset));
        QStringList actual;
        for (const auto& [name, value] : PlayerConfig::presetProperties(preset))
            actual << engineProperty(*m_player, name.toUtf8().constData());
        QCOMPARE(actual, expected);

        // Written after the preset, so the values read below are those the engine holds when
        // replay settings follow a preset on the same player.
        await(m_player->applyConfiguration(PlayerConfig::replayProbeProperties()));
        QCOMPARE(engineProperty(*m_player, mpv::kDemuxerLavfProbesize), QStringLiteral("50000000"));
        QCOMPARE(engineProperty(*m_player, mpv::kDemuxerLavfAnalyzeduration), QStringLiteral("50.000000"));
    }

    void aRefusedWriteIsLoggedAndTheRestWritten()
    {
        // Must be registered before the write that causes the message. QTest also fails the test
        // if the message never comes, so this checks that the refusal is logged as well as keeping
        // the output quiet.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("libmpv refused %1 = 50M").arg(QLatin1String(mpv::kDemuxerLavfProbesize))));
        await(m_player->applyConfiguration({{QString::fromLatin1(mpv::kDemuxerLavfProbesize), QStringLiteral("50M")},
                                            {QString::fromLatin1(mpv::kCacheSecs), QStringLiteral("12")}}));
        // This entry stands after the refused one in the list, so reading it back shows that the
        // write went on. The empty list below must simply complete without an exception.
        QCOMPARE(engineProperty(*m_player, mpv::kCacheSecs), QStringLiteral("12.000000"));
        await(m_player->applyConfiguration({}));
    }

    void headersGoWithTheirItemOnly()
    {
        const HttpHeaders headers = {{QStringLiteral("User-Agent"), QStringLiteral("TiviMate/5.1.0")},
                                     {QStringLiteral("X-Velto-Test"), QStringLiteral("one, two")}};
        // Small buffers, so that a seek far ahead is another request of the same item.
        await(m_player->applyConfiguration({{QString::fromLatin1(mpv::kDemuxerMaxBytes), QStringLiteral("128KiB")},
                                            {QString::fromLatin1(mpv::kDemuxerReadaheadSecs), QStringLiteral("1")},
                                            {QString::fromLatin1(mpv::kCache), QStringLiteral("no")}}));
        QVERIFY(openAndPlay(QStringLiteral("/clip.mkv?t=with-headers"), {.httpHeaders = headers}));
        // With a buffer of 128KiB, 40s lies far beyond what has been read, so the engine has to
        // ask the server again. That second request shows whether the headers last for the whole
        // item and not just for its first connection.
        await(m_player->seek(40s));
        QVERIFY(waitUntil([&] { return m_player->position() > 40s; }));
        QVERIFY(openAndPlay(QStringLiteral("/clip.mkv?t=without-headers")));

        const auto first = tagged(QStringLiteral("with-headers"));
        QVERIFY(first.size() >= 2);
        for (const auto& r : first) {
            QCOMPARE(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("TiviMate/5.1.0"));
            // mpv takes its header fields as a comma-separated list, so a comma inside a value
            // must be escaped on the way; otherwise the value would arrive cut at "one".
            QCOMPARE(r.headers.value(QStringLiteral("x-velto-test")), QStringLiteral("one, two"));
        }
        const auto second = tagged(QStringLiteral("without-headers"));
        QVERIFY(!second.isEmpty());
        for (const auto& r : second) {
            // With no headers given, the item goes out under libmpv's own name. The same player
            // sent another one a moment ago, so this shows that open() resets the agent and does
            // not merely leave out new headers.
            QCOMPARE(r.headers.value(QStringLiteral("user-agent")), QStringLiteral("libmpv"));
            QVERIFY(!r.headers.contains(QStringLiteral("x-velto-test")));
        }
    }

    void headersThatWouldSplitTheRequestAreLeftOut()
    {
        const HttpHeaders headers = {{QStringLiteral("X-Good"), QStringLiteral("yes")},
                                     {QStringLiteral("X-Bad"), QStringLiteral("a\r\nX-Injected: 1")},
                                     {QStringLiteral("Bad Name"), QStringLiteral("x")}};
        // Unusable headers do not make the open fail: they are dropped and the item plays. A line
        // break inside a value would otherwise begin a header line of its own in the request.
        QVERIFY(openAndPlay(QStringLiteral("/stream.ts?t=bad-headers"), {.httpHeaders = headers}));
        const auto requests = tagged(QStringLiteral("bad-headers"));
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.front().headers.value(QStringLiteral("x-good")), QStringLiteral("yes"));
        QVERIFY(!requests.front().headers.contains(QStringLiteral("x-injected")));
        // The whole header is dropped, not cut at the line break: not even its first part, "a", is
        // sent.
        QVERIFY(!requests.front().headers.contains(QStringLiteral("x-bad")));
    }

    void aMissingAddressYieldsTheErrorText()
    {
        QSignalSpy errors(m_player.get(), &UnifiedPlayer::errorStream);
        await(m_player->open(url(QStringLiteral("/live/alice/s3cret/missing.mkv"))));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }, 10000));
        const QString text = errors.first().first().toString();
        // The message keeps the scheme and the host, which help to find the trouble, while the
        // password in the path must not show up in it.
        QVERIFY2(text.startsWith(QStringLiteral("Failed to open http://127.0.0.1:")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("s3cret")), qPrintable(text));
        QVERIFY(waitUntil([&] { return !m_player->isPlaying(); }));
    }

    // Checks the address rule alone, without playing anything. Network stream schemes pass whether
    // or not the item is marked as downloaded; local files pass only when it is, and then only as
    // an absolute path or a file address without a host. Other schemes are refused in both cases.
    void addresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<bool>("opened");
        const auto row = [](const char* name, const char* address, bool downloaded, bool opened) {
            QTest::newRow(name) << QString::fromUtf8(address) << downloaded << opened;
        };
        row("http", "http://tv.example:8080/live/u/p/1.ts", false, true);
        row("https", "https://tv.example/movie/u/p/7.mkv", false, true);
        row("any case", "HTTPS://TV.EXAMPLE/7.MKV", false, true);
        row("rtmp", "rtmp://tv.example/live/1", false, true);
        row("rtmps", "rtmps://tv.example/live/1", false, true);
        row("rtsp", "rtsp://tv.example:554/1", false, true);
        row("rtsps", "rtsps://tv.example/1", false, true);
        row("rtp", "rtp://239.0.0.1:5004", false, true);
        row("srtp", "srtp://239.0.0.1:5004", false, true);
        row("udp multicast", "udp://@239.0.0.1:1234", false, true);
        row("a stream of a downloaded item", "https://tv.example/7.mkv", true, true);
        row("a file address from a provider", "file:///home/me/Film.mkv", false, false);
        row("a path from a provider", "/home/me/Film.mkv", false, false);
        row("a downloaded file", "/home/me/downloads/7.mkv", true, true);
        row("a downloaded file address", "file:///home/me/downloads/7.mkv", true, true);
        row("a relative path, downloaded", "downloads/7.mkv", true, false);
        row("file: without slashes, downloaded", "file:7.mkv", true, false);
        row("a file address of another host, downloaded", "file://nas/videos/7.mkv", true, false);
        row("a device", "av://v4l2:/dev/video0", false, false);
        row("a filter graph", "av://lavfi:testsrc", false, false);
        row("a filter graph, downloaded", "lavfi://testsrc", true, false);
        row("an edit list", "edl://%30%/home/me/Film.mkv", false, false);
        row("an edit list, downloaded", "edl:///home/me/Film.mkv", true, false);
        row("memory", "memory://hello", false, false);
        // This prefix hands the rest of the address to libavformat, so accepting it would also let
        // in the protocols that are refused by name.
        row("any of libavformat's protocols", "ffmpeg://concat:/etc/hosts", false, false);
        row("libavformat by its other name", "lavf://file:/etc/hosts", false, false);
        row("a descriptor", "fd://0", false, false);
        row("the web page reader", "ytdl://tv.example/watch", false, false);
        row("a shared folder", "smb://nas/videos/7.mkv", false, false);
        row("ftp", "ftp://tv.example/7.mkv", false, false);
        // The scheme must match as a whole: "httpx" begins with "http" and is still refused.
        row("a lookalike scheme", "httpx://tv.example/7.mkv", false, false);
        row("one slash", "http:/tv.example/7.mkv", false, false);
        row("a blank first", " http://tv.example/7.mkv", false, false);
        row("nothing", "", true, false);
    }
    void addresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, downloaded);
        QFETCH(bool, opened);
        QCOMPARE(isOpenableAddress(address, downloaded), opened);
    }

    // A refusal is a load error on the usual road: told on errorStream, nothing opened.
    void refusedAddressesOpenNothing_data()
    {
        // The clip exists and is one the engine can play, so the rows that name it fail because of
        // the rule and not because of a missing file.
        const QString clip = QStringLiteral(VELTO_TEST_MEDIA_DIR) + QStringLiteral("/clip.mkv");
        QTest::addColumn<QString>("address");
        QTest::newRow("a test picture") << QStringLiteral("av://lavfi:testsrc=size=320x180");
        QTest::newRow("a local file from a provider") << clip;
        QTest::newRow("a file address from a provider") << QUrl::fromLocalFile(clip).toString();
        QTest::newRow("an edit list") << QStringLiteral("edl://") + clip;
    }
    void refusedAddressesOpenNothing()
    {
        QFETCH(QString, address);
        // Something has to play first, or the test could not show that a refused open also ends
        // the item before it.
        QVERIFY(openAndPlay(QStringLiteral("/short.mp4?t=before-refusal")));
        QSignalSpy errors(m_player.get(), &UnifiedPlayer::errorStream);
        await(m_player->open(address));
        QVERIFY(errors.isEmpty());  // told later, as the engine tells its own failures
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }));
        QVERIFY2(errors.first().first().toString().startsWith(QStringLiteral("Cannot open ")), qPrintable(errors.first().first().toString()));
        // What played is replaced by nothing; the refused address never plays.
        QVERIFY(!m_player->isPlaying());
        // The engine has stopped what played (it is told to stay idle, and holds no item any more)
        // and its events up to then are read.
        QVERIFY(waitUntil([&] { return stoppedForGood(); }, 10000));
        // Lets signals already on their way be delivered, so that the checks after it would notice
        // a late change back to playing.
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(engineProperty(*m_player, "path"), QStringLiteral("<unavailable>"));
    }

    // Playlists and edit lists hop to nothing local: neither one a server sends nor one saved as
    // a download.
    void playlistsOpenNoLocalFile_data()
    {
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("content");
        const QString clip = QStringLiteral(VELTO_TEST_MEDIA_DIR) + QStringLiteral("/clip.mkv");
        QTest::newRow("a playlist from the network") << false << QStringLiteral("#EXTM3U\n") + clip + QLatin1Char('\n');
        QTest::newRow("a file address in a playlist from the network")
            << false << QStringLiteral("#EXTM3U\n") + QUrl::fromLocalFile(clip).toString() + QLatin1Char('\n');
        QTest::newRow("an edit list from the network") << false << QStringLiteral("# mpv EDL v0\n") + clip + QLatin1Char('\n');
        QTest::newRow("a downloaded playlist") << true << QStringLiteral("#EXTM3U\n") + clip + QLatin1Char('\n');
        QTest::newRow("a downloaded edit list") << true << QStringLiteral("# mpv EDL v0\n") + clip + QLatin1Char('\n');
    }
    void playlistsOpenNoLocalFile()
    {
        QFETCH(bool, downloaded);
        QFETCH(QString, content);
        QTemporaryDir folder;
        // The name claims a video, so the engine can tell that this is a list only from its
        // content.
        QFile list(folder.filePath(QStringLiteral("list.mp4")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(content.toUtf8());
        // Closed before anyone opens it: until then the written text may still sit in the QFile's
        // buffer, and the engine would find an empty or partial list.
        list.close();
        MediaServer lists(folder.path());
        QVERIFY(lists.start());
        QSignalSpy errors(m_player.get(), &UnifiedPlayer::errorStream);
        OpenOptions options;
        options.downloadedFile = downloaded;
        await(m_player->open(downloaded ? list.fileName() : lists.url(QStringLiteral("/list.mp4")).toString(), options));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }, 10000));
        // The clip would have a picture and a length within a moment: the engine, done with the
        // list, holds nothing and stays idle instead, and its events up to then are read.
        QVERIFY(waitUntil([&] { return stoppedForGood(); }, 10000));
        QVERIFY(velto::test::waitForQueuedWork());
        QVERIFY(!m_player->width());
        QCOMPARE(m_player->duration(), UnifiedPlayer::Duration::zero());
        // Shows that the list really was fetched. Without this, the test would also pass if the
        // request had never been made. A downloaded list is read from disk, so the server sees
        // nothing of it.
        if (!downloaded)
            QVERIFY(!lists.requestsFor(QStringLiteral("/list.mp4")).isEmpty());
    }

    void aDownloadedFilePlays()
    {
        OpenOptions options;
        // The same kind of path is refused without this flag, so the test is the counterpart to
        // the refusals above: the rule must not shut out real downloads.
        options.downloadedFile = true;
        await(m_player->open(QStringLiteral(VELTO_TEST_MEDIA_DIR) + QStringLiteral("/short.mp4"), options));
        QVERIFY(waitUntil([&] { return m_player->isPlaying() && m_player->position() > 200ms; }, 15000));
        QCOMPARE(m_player->width(), std::optional<int>(320));
    }

    void theEndOfAnItem()
    {
        QSignalSpy tracks(m_player.get(), &UnifiedPlayer::tracksStream);
        QSignalSpy errors(m_player.get(), &UnifiedPlayer::errorStream);
        QVERIFY(openAndPlay(QStringLiteral("/short.mp4")));
        QVERIFY(waitUntil([&] { return m_player->tracks().audio().size() == 3; }));
        // Selects a real track by hand, so that the return to the default selection at the end is
        // a visible change.
        await(m_player->setAudioTrack(m_player->tracks().audio()[2]));
        QVERIFY(waitUntil([&] { return !m_player->isPlaying(); }, 10000));
        // The position reaches the duration; the tracks and the selection return to the pseudo ones.
        QVERIFY(m_player->duration() > 1900ms);
        // The position stays near the end and does not fall back to zero when the item finishes.
        // The second of slack allows for the last report coming before the very end.
        QVERIFY(m_player->duration() - m_player->position() < 1s);
        QCOMPARE(m_player->tracks(), UnifiedTracks());
        QCOMPARE(tracks.last().first().value<UnifiedTracks>(), UnifiedTracks());
        QCOMPARE(m_player->activeTrack(), UnifiedActiveTrack());
        QVERIFY(!m_player->isBuffering());
        // An item on demand may simply end. Only one opened as live reports its end as an error,
        // as the next test shows.
        QVERIFY(errors.isEmpty());
    }

    void theEndOfALiveItemIsAnError()
    {
        QSignalSpy errors(m_player.get(), &UnifiedPlayer::errorStream);
        // Set before the item is opened, so that the clip runs at four times its speed and the
        // test reaches its end sooner.
        await(m_player->setRate(4));
        QVERIFY(openAndPlay(QStringLiteral("/stream.ts"), {.live = true}));
        QVERIFY(waitUntil([&] { return !errors.isEmpty(); }, 10000));
        QCOMPARE(errors.last().first().toString(), QString::fromLatin1(kLiveStreamEndedError));
        QVERIFY(!m_player->isPlaying());
        // The recovery's restart: stop, then the same address again.
        await(m_player->stop());
        QVERIFY(openAndPlay(QStringLiteral("/stream.ts"), {.live = true}));
    }

    void aLoadWaitsForTheVideoView()
    {
        // A player without a view: nothing is requested until the view draws.
        auto player = createPlayer();
        // Needed for hasPendingLoad(), which is asked of the engine class here. The cast is
        // unchecked and relies on createPlayer() returning a MediaKitPlayer.
        auto* engine = static_cast<MediaKitPlayer*>(player.get());
        await(player->open(url(QStringLiteral("/short.mp4?t=before-view"))));
        // The awaited open has returned although nothing is loaded: it waits for the request to be
        // taken, not for the item to play.
        QVERIFY(engine->hasPendingLoad());
        // The engine was given nothing: it is idle, and the load still waits once the queued work has run.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(engineProperty(*player, "idle-active"), QStringLiteral("yes"));
        QVERIFY(engine->hasPendingLoad());
        QVERIFY(tagged(QStringLiteral("before-view")).isEmpty());
        QVERIFY(!player->isPlaying());

        // A stop forgets it; a later open waits instead.
        await(player->stop());
        QVERIFY(!engine->hasPendingLoad());
        await(player->open(url(QStringLiteral("/short.mp4?t=after-stop"))));

        PlayerWindow second(QSize(320, 180));
        second.showVideo(*player, QStringLiteral("late"));
        // No further open is made. Showing the video is enough to start the waiting load, and the
        // requests below prove that it is the one made after the stop.
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->position() > 200ms; }, 15000));
        QVERIFY(!engine->hasPendingLoad());
        QVERIFY(!tagged(QStringLiteral("after-stop")).isEmpty());
        QVERIFY(tagged(QStringLiteral("before-view")).isEmpty());
        // Done by hand because cleanup() knows only m_player. It has to come before the end of the
        // scope, where the second window, declared last, is destroyed before the player.
        await(player->dispose());
    }

    void afterDisposeEveryOperationFails()
    {
        await(m_player->dispose());
        QVERIFY(m_player->isDisposed());
        QVERIFY(!static_cast<MediaKitPlayer&>(*m_player).nativePlayer());
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->open(url(QStringLiteral("/short.mp4")))));
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->play()));
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->stop()));
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->seek(1s)));
        // Even an empty list, which has nothing to write and succeeds on a live player, fails
        // here: the disposed state is checked whatever the arguments are.
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->applyConfiguration({})));
        QVERIFY_THROWS_EXCEPTION(PlayerDisposedError, await(m_player->setAudioTrack({})));
        await(m_player->dispose());  // a second dispose does nothing
    }
};

VELTO_VIEW_TEST_MAIN(TestMediaKitPlayer)
#include "tst_media_kit_player.moc"
