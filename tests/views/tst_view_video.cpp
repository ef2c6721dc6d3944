// The video view in a real window, drawing real libmpv playback of clips from the media server.
#include "core/PlayerMediaInfo.h"
#include "core/player/MediaKitPlayer.h"
#include "core/player/MpvSession.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::MediaServer;
using velto::test::PlayerWindow;
using velto::test::waitUntil;

namespace {

// Compares each channel on its own, limits included, so one channel too far off is enough to fail.
// With the default tolerance, an expected green of 222 (0xDE) accepts 182 to 255.
bool near(QColor actual, QColor expected, int tolerance = 40)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

}  // namespace

class TestViewVideo : public QObject {
    Q_OBJECT

    MediaServer m_server;

private slots:
    // Qt Test runs this once before the test functions and skips them if it fails, so the clip's
    // URL is only asked of a started server.
    void initTestCase() { QVERIFY(m_server.start()); }

    void playsTheClipFromTheMediaServer()
    {
        PlayerWindow window;
        auto player = createPlayer();
        window.showVideo(*player);
        await(player->open(m_server.url(QStringLiteral("/clip.mkv")).toString()));
        // An opened clip need not have a picture yet: the shot waits until playback has passed one
        // second at the expected width, for up to 15 seconds.
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->position() > 1s && player->width() == 1280; }, 15000));
        const QImage shot = window.screenshot(QStringLiteral("clip"));
        // The colour bars: green in the upper row, cyan at the left of the middle row.
        QVERIFY2(near(shot.pixelColor(shot.width() / 2, shot.height() / 4), QColor(0x0E, 0xDE, 0x04)),
                 qPrintable(shot.pixelColor(shot.width() / 2, shot.height() / 4).name()));
        // Multiplying before dividing matters in integers: a height of 720 gives row 446, while 62
        // / 100 first would give 0.
        QVERIFY2(near(shot.pixelColor(shot.width() / 20, shot.height() * 62 / 100), QColor(0x0F, 0xFF, 0xFF)),
                 qPrintable(shot.pixelColor(shot.width() / 20, shot.height() * 62 / 100).name()));
        // Awaited while the window showing the player still exists, as both locals end with this
        // function.
        await(player->dispose());
    }
};

VELTO_VIEW_TEST_MAIN(TestViewVideo)
#include "tst_view_video.moc"
