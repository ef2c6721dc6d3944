// The preferred languages over a scripted engine: applied to the first track list with a real
// audio track, once.
#include "features/player/PreferredTracks.h"
#include "storage/TokenStorage.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using velto::test::await;
using velto::test::FakePlayer;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

UnifiedTracks tracks(bool real)
{
    QList<UnifiedAudioTrack> audio{UnifiedAudioTrack::autoTrack(), UnifiedAudioTrack::noTrack()};
    QList<UnifiedSubtitleTrack> subtitles{UnifiedSubtitleTrack::autoTrack(), UnifiedSubtitleTrack::noTrack()};
    if (real) {
        audio << UnifiedAudioTrack(QStringLiteral("1"), QStringLiteral("English 5.1"), QStringLiteral("eng"))
              << UnifiedAudioTrack(QStringLiteral("2"), QStringLiteral("Français"), QStringLiteral("fre"));
        subtitles << UnifiedSubtitleTrack(QStringLiteral("3"), QStringLiteral("English"), QStringLiteral("eng"));
    }
    return {audio, subtitles};
}

QStringList choices(const FakePlayer& p)
{
    QStringList out;
    for (const QString& c : p.calls)
        if (c.startsWith(QLatin1String("aid")) || c.startsWith(QLatin1String("sid")))
            out << c;
    return out;
}

}  // namespace

class TestPreferredTracks : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    int m_runs = 0;
    std::shared_ptr<TokenStorage> m_storage;

    // The engine's track lists reach the preferences as the page wires them.
    static void follow(FakePlayer& p, PreferredTracks& preferred)
    {
        QObject::connect(&p, &UnifiedPlayer::tracksStream, &preferred, [&preferred](const UnifiedTracks& t) { preferred.apply(t); });
    }

    // Reads the store as the choice does (the audio language, then the subtitles'), then lets
    // the queued work run: a choice begun before has been made by then.
    bool storeRead()
    {
        velto::test::await(m_storage->getAudioLanguage());
        velto::test::await(m_storage->getSubtitleLanguage());
        return velto::test::waitForQueuedWork();
    }

private slots:
    void init()
    {
        const QString prefs = m_dir.filePath(QStringLiteral("tracks-%1.ini").arg(++m_runs));
        m_storage = memoryStorage(prefs);
    }

    void thePreferredLanguagesApplyOnce_data()
    {
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("subtitles");
        QTest::addColumn<QStringList>("applied");
        QTest::newRow("French, subtitles off") << "fre" << "no" << QStringList{"aid 2", "sid no"};
        QTest::newRow("English subtitles") << QString() << "eng" << QStringList{"sid 3"};
        QTest::newRow("nothing matches") << "deu" << "ita" << QStringList{};
    }
    void thePreferredLanguagesApplyOnce()
    {
        QFETCH(QString, audio);
        QFETCH(QString, subtitles);
        QFETCH(QStringList, applied);
        if (!audio.isEmpty())
            await(m_storage->saveAudioLanguage(audio));
        await(m_storage->saveSubtitleLanguage(subtitles));
        FakePlayer p;
        PreferredTracks preferred(p, m_storage);
        follow(p, preferred);
        p.publishTracks(tracks(false));
        QVERIFY(storeRead());
        QVERIFY(choices(p).isEmpty());
        p.publishTracks(tracks(true));
        QVERIFY(waitUntil([&] { return choices(p).size() >= applied.size(); }));
        QVERIFY(storeRead());
        QCOMPARE(choices(p), applied);
        // A later track list changes nothing: the user's own choice stays.
        UnifiedTracks more = tracks(true);
        QList<UnifiedAudioTrack> audioTracks = more.audio();
        audioTracks << UnifiedAudioTrack(QStringLiteral("4"), std::nullopt, QStringLiteral("fre"));
        p.publishTracks(UnifiedTracks(audioTracks, more.subtitle()));
        QVERIFY(storeRead());
        QCOMPARE(choices(p), applied);
    }
};

VELTO_CORE_TEST_MAIN(TestPreferredTracks)
#include "tst_preferred_tracks.moc"
