// The video view in a real window, drawing real libmpv playback of clips from the media server:
// the picture, the subtitles, the display kept awake, and pages that close in any order.
#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/MpvSession.h"
#include "features/player/PlayerMediaInfo.h"
#include "platform/DisplayWakeLock.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::engineProperty;
using velto::test::MediaServer;
using velto::test::PlayerWindow;
using velto::test::waitUntil;

namespace {

// Compares channel by channel and ignores alpha. The limits are inclusive: an expected 0x55 (85)
// with a tolerance of 12 accepts 73 to 97, and one channel outside its range fails the colour.
bool near(QColor actual, QColor expected, int tolerance = 40)
{
    return std::abs(actual.red() - expected.red()) <= tolerance && std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

// Searches depth first through the visual children, starting with the root itself, which must not
// be null. isVisible() also takes hidden ancestors into account, so null means absent or hidden
// alike; the check after the subtitles are switched off relies on that.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name))
            return found;
    return nullptr;
}

// The cast is unchecked, so this holds only for players that really are a MediaKitPlayer. The
// result is weak on purpose: a shared pointer held by the test would itself keep the engine alive,
// and expired() could not tell when the others have let go.
std::weak_ptr<MpvSession> engineOf(UnifiedPlayer& player)
{
    return static_cast<MediaKitPlayer&>(player).session();
}

}  // namespace

// The desktop's screen saver, as the wake lock sees it on the session bus of the test.
class FakeScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    // The cookies handed out and not yet given back; an empty list means the display may sleep.
    QList<uint> inhibited;
    int uninhibitCalls = 0;

public slots:
    // Q_SCRIPTABLE is what puts this slot on the bus, because the object is registered with
    // ExportScriptableSlots. The first cookie is 1, since the counter is raised before it is used.
    Q_SCRIPTABLE uint Inhibit(const QString&, const QString&)
    {
        inhibited << ++m_next;
        return m_next;
    }
    // A cookie that is not in the list leaves it unchanged.
    Q_SCRIPTABLE void UnInhibit(uint cookie)
    {
        ++uninhibitCalls;
        inhibited.removeAll(cookie);
    }

private:
    uint m_next = 0;
};

// The media server and the screen saver are shared by the whole run, while each test makes its own
// window and player.
class TestVideoView : public QObject {
    Q_OBJECT

    MediaServer m_server;
    // Stays registered from initTestCase onwards, so an inhibition that one test leaves behind
    // still counts in the next, where a size of exactly 1 is expected.
    FakeScreenSaver m_screenSaver;

    QString url(const QString& path) const { return m_server.url(path).toString(); }

    // Both conditions must hold in the same poll, within 15 seconds. The position has to be past
    // the limit as well, so that playback has really advanced before a test takes its screenshot
    // or changes the state.
    static bool playing(UnifiedPlayer& player, std::chrono::microseconds past = 500ms)
    {
        return waitUntil([&] { return player.isPlaying() && player.position() > past; }, 15000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The name can have one owner on a bus, so this fails where a real screen saver already
        // holds it; the tests need a session bus of their own.
        QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
        QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_screenSaver, QDBusConnection::ExportScriptableSlots));
    }

    void playsTheClipFromTheMediaServer()
    {
        PlayerWindow window;
        auto player = createPlayer();
        window.showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(waitUntil([&] { return player->isPlaying() && player->position() > 1s && player->width() == 1280; }, 15000));
        const QImage shot = window.screenshot(QStringLiteral("clip"));
        // The colour bars: green in the upper row, cyan at the left of the middle row.
        const QColor upper = shot.pixelColor(shot.width() / 2, shot.height() / 4);
        // Points are taken relative to the size of the shot, so they hold at any window size: 1280
        // by 720 gives (64, 446). The multiplication comes first because 62 / 100 alone is 0 in
        // integers.
        const QColor middleLeft = shot.pixelColor(shot.width() / 20, shot.height() * 62 / 100);
        QVERIFY2(near(upper, QColor(0x0E, 0xDE, 0x04)), qPrintable(upper.name()));
        QVERIFY2(near(middleLeft, QColor(0x0F, 0xFF, 0xFF)), qPrintable(middleLeft.name()));
        await(player->dispose());
    }

    void fitsInsideOnBlack()
    {
        // A square view: the 16:9 picture in the middle, black above and below.
        PlayerWindow window(QSize(360, 360));
        auto player = createPlayer();
        window.showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(playing(*player));
        const QImage shot = window.screenshot(QStringLiteral("fitted"));
        // At 360 wide a 16:9 picture is 202.5 high, which leaves bars of 78.75 above and below.
        // Rows 20 and 340 therefore lie in the bars, and row 120 lies about a fifth of the way
        // down the picture, in the green.
        QVERIFY(near(shot.pixelColor(180, 20), Qt::black, 8));
        QVERIFY(near(shot.pixelColor(180, 340), Qt::black, 8));
        QVERIFY(near(shot.pixelColor(180, 120), QColor(0x0E, 0xDE, 0x04)));
        await(player->dispose());
    }

    void subtitlesInTheFixedStyle()
    {
        PlayerWindow window(QSize(960, 540));
        auto player = createPlayer();
        QQuickItem* view = window.showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(waitUntil([&] { return player->tracks().subtitle().size() == 3; }, 15000));
        // Index 2 is the third track, and exists only because the wait above saw all three.
        await(player->setSubtitleTrack(player->tracks().subtitle()[2]));
        QVERIFY(waitUntil([&] { return findItem(view, QStringLiteral("subtitleLine")) != nullptr; }));
        auto* line = findItem(view, QStringLiteral("subtitleLine"));
        QCOMPARE(line->property("text").toString(), QStringLiteral("Hello from Velto"));
        QCOMPARE(line->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(line->property("font").value<QFont>().pixelSize(), 32);
        QCOMPARE(line->property("lineHeight").toReal(), 1.4);
        const QImage shot = window.screenshot(QStringLiteral("subtitles"));
        // The parent of the text is the box behind it. Its rectangle is mapped to the scene so
        // that it can be compared with window coordinates and used to pick pixels of the shot.
        const QRectF box = line->parentItem()->mapRectToScene(line->parentItem()->boundingRect());
        QCOMPARE(box.bottom(), 540.0 - 24);
        QVERIFY(qAbs(box.center().x() - 480) < 1);
        // Black at alpha 0xAA over the white block of the bars.
        const QColor behind = shot.pixelColor(int(box.left()) + 2, int(box.top()) + 2);
        // Alpha 0xAA is 170 of 255, so white keeps 255 - 170 = 85, which is 0x55.
        QVERIFY2(near(behind, QColor(0x55, 0x55, 0x55), 12), qPrintable(behind.name()));

        await(player->setSubtitleTrack(UnifiedSubtitleTrack::off()));
        QVERIFY(waitUntil([&] { return findItem(view, QStringLiteral("subtitleLine")) == nullptr; }));
        await(player->dispose());
    }

    void aViewDeclaredInQml()
    {
        // The way pages place it: VideoView { player: ... } in their own QML.
        PlayerWindow window;
        auto player = createPlayer();
        QQmlComponent component(&window.engine());
        component.setData("import QtQuick\nimport Velto\nVideoView { anchors.fill: parent; player: thePlayer }\n", QUrl());
        // Owned by the window's content, as the bindings of the view need their context for as
        // long as they live.
        auto* context = new QQmlContext(window.engine().rootContext(), window.content());
        // Set before create(), because the binding to thePlayer is evaluated while the view is
        // made. The context does not take ownership of the player.
        context->setContextProperty(QStringLiteral("thePlayer"), player.get());
        auto* view = qobject_cast<QQuickItem*>(component.create(context));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParent(window.content());
        // setParent only settles who deletes the view. The visual parent is what gets it drawn and
        // gives anchors.fill something to fill.
        view->setParentItem(window.content());
        await(player->open(url(QStringLiteral("/short.mp4"))));
        QVERIFY(playing(*player));
        const QImage shot = window.screenshot(QStringLiteral("declared"));
        // Passes once a channel lies outside 28 to 36, which is 0x20 give or take 4.
        QVERIFY(!near(shot.pixelColor(320, 180), QColor(0x20, 0x20, 0x20), 4));
        await(player->dispose());
        // The player is declared after the window and so is destroyed before it; left to the
        // window, the view would outlast its player.
        delete view;
    }

    // A page may close while its picture is drawn: the view, the player and the window go in any
    // order, and the engine is released once both have let go.
    void pagesCloseInAnyOrder_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("view, then player") << QStringLiteral("view-player");
        QTest::newRow("player, then view") << QStringLiteral("player-view");
        QTest::newRow("window, then player") << QStringLiteral("window-player");
        QTest::newRow("player deleted without dispose") << QStringLiteral("delete-player");
    }
    void pagesCloseInAnyOrder()
    {
        QFETCH(QString, order);
        auto window = std::make_unique<PlayerWindow>();
        auto player = createPlayer();
        QQuickItem* view = window->showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(playing(*player));
        // Taken while the clip plays, so there is an engine to watch; an empty weak pointer would
        // count as expired from the start.
        const std::weak_ptr<MpvSession> engine = engineOf(*player);

        if (order == QLatin1String("view-player")) {
            delete view;
            // What the deletion queued has run and a frame without the view is drawn.
            QVERIFY(velto::test::waitForQueuedWork());
            QVERIFY(velto::test::waitForFrame(window->window()));
            // The player still holds the engine here, so deleting the view alone must not end it.
            QVERIFY(!engine.expired());
            await(player->dispose());
        } else if (order == QLatin1String("player-view")) {
            await(player->dispose());
            // The view draws black from its next frame and lets go of the engine.
            const QImage shot = window->screenshot(QStringLiteral("after-dispose"));
            QVERIFY(near(shot.pixelColor(320, 90), Qt::black, 8));
            delete view;
        } else if (order == QLatin1String("window-player")) {
            window.reset();
            await(player->dispose());
        } else {
            // The window and the view are still there during the wait below, so the view has to
            // let go of the engine although nobody called dispose().
            player.reset();
        }
        // Waited for, since the last owner may let go later than the calls above return.
        QVERIFY(waitUntil([&] { return engine.expired(); }));
        player.reset();
        window.reset();
    }

    void keepsTheDisplayAwakeWhilePlaying()
    {
        PlayerWindow window;
        auto player = createPlayer();
        QQuickItem* view = window.showVideo(*player);
        QVERIFY(!view->property("keepsDisplayAwake").toBool());
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(playing(*player));
        QVERIFY(view->property("keepsDisplayAwake").toBool());
        // The property is already true, but the request travels over the bus and reaches the fake
        // only when events are processed.
        QVERIFY(waitUntil([&] { return m_screenSaver.inhibited.size() == 1; }));

        await(player->pause());
        QVERIFY(waitUntil([&] { return !player->isPlaying(); }));
        QVERIFY(!view->property("keepsDisplayAwake").toBool());
        QVERIFY(waitUntil([&] { return m_screenSaver.inhibited.isEmpty(); }));

        await(player->play());
        QVERIFY(waitUntil([&] { return m_screenSaver.inhibited.size() == 1; }));
        // Disposed while playing, without a pause first, so the disposal itself has to release the
        // display.
        await(player->dispose());
        QVERIFY(waitUntil([&] { return m_screenSaver.inhibited.isEmpty(); }));
        QVERIFY(!DisplayWakeLock::instance().isHeld());
    }

    void aSuspendedApplicationPausesAndStaysPaused()
    {
        PlayerWindow window;
        auto player = createPlayer();
        window.showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(playing(*player));
        // Emitting the signal by hand reaches its listeners but leaves
        // QGuiApplication::applicationState() as it was, so the player is driven by the signal's
        // argument alone.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        // The change has been handled: the engine was not told to pause.
        QVERIFY(velto::test::waitForQueuedWork());
        // Asks the engine itself, as isPlaying() may still be true just after a pause was
        // requested.
        QCOMPARE(engineProperty(*player, "pause"), QStringLiteral("no"));
        QVERIFY(player->isPlaying());  // a window without focus keeps playing
        emit qGuiApp->applicationStateChanged(Qt::ApplicationSuspended);
        QVERIFY(waitUntil([&] { return !player->isPlaying(); }));
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // The change has been handled: the engine was not told to play.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(engineProperty(*player, "pause"), QStringLiteral("yes"));
        QVERIFY(!player->isPlaying());
        await(player->dispose());
    }

    void qmlHearsThePositionAFewTimesASecond()
    {
        PlayerWindow window(QSize(320, 180));
        auto player = createPlayer();
        window.showVideo(*player);
        await(player->open(url(QStringLiteral("/clip.mkv"))));
        QVERIFY(playing(*player, 200ms));
        QSignalSpy everyChange(player.get(), &UnifiedPlayer::positionStream);
        QSignalSpy forQml(player.get(), &UnifiedPlayer::positionChanged);
        QElapsedTimer elapsed;
        elapsed.start();
        // Counted against the time it took, so that a slow machine dropping frames still tells.
        QVERIFY(waitUntil([&] { return everyChange.size() >= 15; }, 15000));
        // One notification may come at once and one more for each full interval. With an interval
        // of 250 ms, for example, 600 ms would allow 600 / 250 + 1 = 3.
        const qint64 allowed = elapsed.elapsed() / MediaKitPlayer::kPositionNotifyIntervalMs + 1;
        const QString counts = QStringLiteral("%1 for QML, %2 in all, %3 ms").arg(forQml.size()).arg(everyChange.size()).arg(elapsed.elapsed());
        // At least two show that QML keeps being told, and fewer than all changes show that some
        // were held back.
        QVERIFY2(forQml.size() >= 2 && forQml.size() <= allowed && forQml.size() < everyChange.size(), qPrintable(counts));
        // The last value reaches QML too.
        await(player->pause());
        // Reads the property through the engine, as a QML binding would. Script numbers are
        // doubles, hence the cast on the other side.
        QVERIFY(waitUntil([&] {
            return window.engine().toScriptValue(player.get()).property(QStringLiteral("position")).toNumber() == double(player->positionMs());
        }));
        QCOMPARE(window.engine().toScriptValue(player.get()).property(QStringLiteral("position")).toNumber(),
                 double(player->positionMs()));
        await(player->dispose());
    }
};

// Both Q_OBJECT classes are defined in this source file, so their meta-object code has to be
// included after them.
VELTO_VIEW_TEST_MAIN(TestVideoView)
#include "tst_video_view.moc"
