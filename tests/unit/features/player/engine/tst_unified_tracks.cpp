// The conversions from what libmpv reports into the player's records, and the filters applied to
// libmpv's log messages.
#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/UnifiedTracks.h"
#include "support/TestMain.h"

#include <QTest>

using namespace velto;

namespace {

QVariantMap track(int id, const char* type, QVariant title = {}, QVariant lang = {})
{
    QVariantMap map{{QStringLiteral("id"), id}, {QStringLiteral("type"), QString::fromLatin1(type)}};
    if (title.isValid())
        map.insert(QStringLiteral("title"), title);
    if (lang.isValid())
        map.insert(QStringLiteral("lang"), lang);
    return map;
}

QVariantMap selected(QVariantMap entry)
{
    entry.insert(QStringLiteral("selected"), true);
    return entry;
}

}  // namespace

class TestUnifiedTracks : public QObject {
    Q_OBJECT

private slots:
    void trackListsStartWithAutoAndNo()
    {
        const QVariantList list = {track(1, "video"),
                                   track(1, "audio", QStringLiteral("English 5.1"), QStringLiteral("eng")),
                                   track(2, "audio", {}, QStringLiteral("fre")),
                                   track(1, "sub", QStringLiteral("English"), QStringLiteral("eng")),
                                   track(3, "audio")};
        const UnifiedTracks tracks = tracksFromTrackList(list);
        QCOMPARE(tracks.audio(), (QList<UnifiedAudioTrack>{
                                     UnifiedAudioTrack::autoTrack(),
                                     UnifiedAudioTrack::noTrack(),
                                     {QStringLiteral("1"), QStringLiteral("English 5.1"), QStringLiteral("eng")},
                                     {QStringLiteral("2"), std::nullopt, QStringLiteral("fre")},
                                     {QStringLiteral("3"), std::nullopt, std::nullopt},
                                 }));
        QCOMPARE(tracks.subtitle(), (QList<UnifiedSubtitleTrack>{
                                        UnifiedSubtitleTrack::autoTrack(),
                                        UnifiedSubtitleTrack::noTrack(),
                                        {QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng")},
                                    }));
        QCOMPARE(tracks.audio().front().id(), QStringLiteral("auto"));
        QCOMPARE(tracks.audio()[1].id(), QStringLiteral("no"));
    }

    void nothingOrMalformedGivesThePseudoTracksOnly()
    {
        const UnifiedTracks pseudo;
        QCOMPARE(tracksFromTrackList(QVariant()), pseudo);
        QCOMPARE(tracksFromTrackList(QVariantList{QStringLiteral("x"), QVariantMap{{QStringLiteral("type"), QStringLiteral("audio")}}}), pseudo);
        QCOMPARE(pseudo.audio().size(), 2);
        QCOMPARE(pseudo.subtitle().size(), 2);
    }

    // The selection libmpv made itself, as its list marks it: a kind with nothing selected is
    // "no", and a list without tracks is the "auto" selection.
    void theSelectionInForce_data()
    {
        QTest::addColumn<QVariant>("list");
        QTest::addColumn<UnifiedActiveTrack>("expected");
        const UnifiedAudioTrack english(QStringLiteral("1"), QStringLiteral("English 5.1"), QStringLiteral("eng"));
        const UnifiedAudioTrack french(QStringLiteral("2"), std::nullopt, QStringLiteral("fre"));
        const UnifiedSubtitleTrack subtitles(QStringLiteral("1"), QStringLiteral("English"), QStringLiteral("eng"));
        const QVariantMap video = selected(track(1, "video"));
        QTest::newRow("first audio, no subtitle")
            << QVariant(QVariantList{video, selected(track(1, "audio", QStringLiteral("English 5.1"), QStringLiteral("eng"))),
                                     track(2, "audio", {}, QStringLiteral("fre")), track(1, "sub", QStringLiteral("English"), QStringLiteral("eng"))})
            << UnifiedActiveTrack(UnifiedVideoTrack::autoTrack(), english, UnifiedSubtitleTrack::noTrack());
        QTest::newRow("second audio, subtitles on")
            << QVariant(QVariantList{video, track(1, "audio", QStringLiteral("English 5.1"), QStringLiteral("eng")),
                                     selected(track(2, "audio", {}, QStringLiteral("fre"))),
                                     selected(track(1, "sub", QStringLiteral("English"), QStringLiteral("eng")))})
            << UnifiedActiveTrack(UnifiedVideoTrack::autoTrack(), french, subtitles);
        QTest::newRow("nothing selected yet")
            << QVariant(QVariantList{track(1, "video"), track(1, "audio", QStringLiteral("English 5.1"), QStringLiteral("eng"))})
            << UnifiedActiveTrack(UnifiedVideoTrack::autoTrack(), UnifiedAudioTrack::noTrack(), UnifiedSubtitleTrack::noTrack());
        QTest::newRow("picture only") << QVariant(QVariantList{video})
                                      << UnifiedActiveTrack(UnifiedVideoTrack::autoTrack(), UnifiedAudioTrack::noTrack(), UnifiedSubtitleTrack::noTrack());
        QTest::newRow("empty list") << QVariant(QVariantList{}) << UnifiedActiveTrack();
        QTest::newRow("not a list") << QVariant(QStringLiteral("x")) << UnifiedActiveTrack();
        QTest::newRow("entries without ids") << QVariant(QVariantList{QVariantMap{{"type", "audio"}, {"selected", true}}}) << UnifiedActiveTrack();
    }
    void theSelectionInForce()
    {
        QFETCH(QVariant, list);
        QFETCH(UnifiedActiveTrack, expected);
        QCOMPARE(activeTrackFromTrackList(list), expected);
    }

    void theOffTrack()
    {
        const auto off = UnifiedSubtitleTrack::off();
        QCOMPARE(off.id(), QStringLiteral("no"));
        QCOMPARE(off.title(), std::optional<QString>(QStringLiteral("Off")));
        QVERIFY(!off.language());
        const UnifiedActiveTrack selection;
        QCOMPARE(selection.video().id(), QStringLiteral("auto"));
        QCOMPARE(selection.audio().id(), QStringLiteral("auto"));
        QCOMPARE(selection.subtitle().id(), QStringLiteral("auto"));
    }

    void audioParams_data()
    {
        QTest::addColumn<QVariant>("node");
        QTest::addColumn<UnifiedAudioParams>("expected");
        QTest::newRow("5.1") << QVariant(QVariantMap{{"channel-count", 6}, {"samplerate", 48000}, {"channels", "5.1"}, {"hr-channels", "5.1"}})
                             << UnifiedAudioParams(QStringLiteral("6"), 6, 48000);
        QTest::newRow("channels unknown") << QVariant(QVariantMap{{"samplerate", 44100}})
                                          << UnifiedAudioParams(std::nullopt, std::nullopt, 44100);
        QTest::newRow("no audio") << QVariant() << UnifiedAudioParams();
    }
    void audioParams()
    {
        QFETCH(QVariant, node);
        QFETCH(UnifiedAudioParams, expected);
        QCOMPARE(audioParamsFromNode(node), expected);
    }

    void videoSize_data()
    {
        QTest::addColumn<QVariant>("node");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("upright") << QVariant(QVariantMap{{"dw", 1280}, {"dh", 720}, {"rotate", 0}}) << 1280 << 720;
        QTest::newRow("rotated 90") << QVariant(QVariantMap{{"dw", 1280}, {"dh", 720}, {"rotate", 90}}) << 720 << 1280;
        QTest::newRow("rotated 180") << QVariant(QVariantMap{{"dw", 1280}, {"dh", 720}, {"rotate", 180}}) << 1280 << 720;
        QTest::newRow("rotated 270") << QVariant(QVariantMap{{"dw", 1920}, {"dh", 1080}, {"rotate", 270}}) << 1080 << 1920;
        QTest::newRow("no picture") << QVariant() << -1 << -1;
    }
    void videoSize()
    {
        QFETCH(QVariant, node);
        QFETCH(int, width);
        QFETCH(int, height);
        const VideoSize size = videoSizeFromNode(node);
        QCOMPARE(size.width.value_or(-1), width);
        QCOMPARE(size.height.value_or(-1), height);
    }

    void secondsTruncateToMicroseconds()
    {
        QCOMPARE(durationFromSeconds(12.3456789).count(), 12345678);
        QCOMPARE(durationFromSeconds(0).count(), 0);
        QCOMPARE(durationFromSeconds(std::numeric_limits<double>::quiet_NaN()).count(), 0);
    }

    void errorMessages_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("error");
        QTest::newRow("stream") << "stream" << "Failed to open http://x/y." << true;
        QTest::newRow("file") << "file" << "Cannot open file" << true;
        QTest::newRow("vd") << "vd" << "Could not open codec." << true;
        QTest::newRow("ad") << "ad" << "Error decoding audio." << true;
        QTest::newRow("cplayer") << "cplayer" << "Failed to recognize file format." << true;
        QTest::newRow("ffmpeg tcp") << "ffmpeg" << "tcp: Connection refused" << true;
        QTest::newRow("ffmpeg other") << "ffmpeg" << "http: HTTP error 404" << false;
        QTest::newRow("audio output") << "ao/alsa" << "Playback open error" << false;
        QTest::newRow("demuxer") << "lavf" << "error reading packet" << false;
    }
    void errorMessages()
    {
        QFETCH(QString, module);
        QFETCH(QString, text);
        QFETCH(bool, error);
        QCOMPARE(isPlayerErrorMessage(module, text), error);
    }

    void addressesInLogTextsHideCredentials_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xtream path") << "Failed to open http://host:8080/live/alice/s3cret/123.ts."
                                     << "Failed to open http://host:8080/…/123.ts.";
        QTest::newRow("query") << "Failed to open https://host/streaming/timeshift.php?username=alice&password=s3cret&stream=1"
                               << "Failed to open https://host/…/timeshift.php?…";
        QTest::newRow("user info") << "tcp: http://alice:s3cret@host/movie.mkv, retrying" << "tcp: http://host/movie.mkv, retrying";
        QTest::newRow("no address") << "Could not open codec." << "Could not open codec.";
        QTest::newRow("bare host") << "Connection to http://127.0.0.1:9 refused" << "Connection to http://127.0.0.1:9 refused";
    }
    void addressesInLogTextsHideCredentials()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(redactUrls(text), expected);
    }
};

VELTO_CORE_TEST_MAIN(TestUnifiedTracks)
#include "tst_unified_tracks.moc"
