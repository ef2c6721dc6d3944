// The player page's media badges over a scripted engine: the caller's own until the engine has
// told something, then computed once the engine has been quiet for the debounce, and left as
// they are once the picture's size is known or the page closed.
#include "features/player/MediaBadges.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::FakePlayer;
using velto::test::waitUntil;

class TestMediaBadges : public QObject {
    Q_OBJECT

private slots:
    void theBadgesSettleOnceThePictureIsKnown()
    {
        FakePlayer p;
        MediaBadges badges(p, 20ms);
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("6"), 6, 48000));
        QVERIFY(waitUntil([&] { return badges.badges() == QStringList{"5.1", "48kHz"}; }));
        p.publishSize(1280, std::nullopt);
        // The quiet time passes on a half-known picture.
        QVERIFY(velto::test::waitForTicks(20, 3));
        p.publishSize(1280, 720);
        QVERIFY(waitUntil([&] { return badges.badges() == (QStringList{"720p", "5.1", "48kHz"}); }));
        // (The width alone made those badges already.) The quiet time passes on the whole picture.
        QVERIFY(velto::test::waitForTicks(20, 3));
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("2"), 2, 44100));
        p.publishSize(1920, 1080);
        // Three times the quiet time since.
        QVERIFY(velto::test::waitForTicks(20, 3));
        QCOMPARE(badges.badges(), (QStringList{"720p", "5.1", "48kHz"}));
    }

    void aBurstOfChangesIsComputedOnceQuiet()
    {
        FakePlayer p;
        MediaBadges badges(p, 80ms);
        QSignalSpy changes(&badges, &MediaBadges::changed);
        // Changes 30 ms apart, the event loop held between them: the quiet time cannot end there.
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("2"), 2, 44100));
        QThread::msleep(30);
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("6"), 6, 48000));
        QThread::msleep(30);
        QElapsedTimer sinceLast;
        sinceLast.start();
        p.publishSize(1920, std::nullopt);
        QThread::msleep(30);
        // Each change restarts the quiet time: nothing yet, then the badges a quiet time after the
        // last change (timers of Qt may fire up to 5 % early).
        QVERIFY(changes.isEmpty());
        QVERIFY(changes.wait(5000));
        QVERIFY2(sinceLast.elapsed() >= 80 * 95 / 100, qPrintable(QString::number(sinceLast.elapsed())));
        QCOMPARE(badges.badges(), (QStringList{"1080p", "5.1", "48kHz"}));
        QVERIFY(velto::test::waitForTicks(80, 2));
        QCOMPARE(changes.size(), 1);
    }

    void theCallersOwnShowFirstAndFollowTheEngines()
    {
        FakePlayer p;
        MediaBadges badges(p, 20ms, {"HLS", "H.264", "5.1"});
        QCOMPARE(badges.badges(), (QStringList{"HLS", "H.264", "5.1"}));
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("6"), 6, 48000));
        p.publishSize(1920, 1080);
        QVERIFY(waitUntil([&] { return badges.badges() == (QStringList{"1080p", "5.1", "48kHz", "HLS", "H.264"}); }));
    }

    void closedTheyStay()
    {
        FakePlayer p;
        MediaBadges badges(p, 20ms);
        p.publishAudioParams(UnifiedAudioParams(QStringLiteral("6"), 6, 48000));
        QVERIFY(waitUntil([&] { return !badges.badges().isEmpty(); }));
        p.publishSize(1280, std::nullopt);
        badges.close();
        QVERIFY(velto::test::waitForTicks(20, 3));
        QCOMPARE(badges.badges(), (QStringList{"5.1", "48kHz"}));
    }
};

VELTO_CORE_TEST_MAIN(TestMediaBadges)
#include "tst_media_badges.moc"
