// The player's controls in a window of their own over real libmpv playing the test clip, with a
// recording page around them: the overlay hiding after playback starts (delay shortened) and
// staying while paused or buffering, seeking 10 s by buttons and keys, the keys while hidden,
// the speed reaching the engine, the tracks in use marked as the audio and subtitle picker first
// opens, the audio and subtitle choices and the languages they store, the next-episode card and
// its keys, the live layout, and the overlay at the phone, rail and television widths.
#include "app/Application.h"
#include "features/player/controls/PlayerControlsController.h"
#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/MpvProperties.h"
#include "storage/TokenStorage.h"
#include "support/FakeControlsHost.h"
#include "support/MediaServer.h"
#include "support/PlayerWindow.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::engineProperty;
using velto::test::FakeControlsHost;
using velto::test::MediaServer;
using velto::test::PlayerWindow;
using velto::test::useMemoryStorage;
using velto::test::waitUntil;

namespace {

constexpr auto kHide = 400ms;

void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (!root->isVisible())
        return;
    if (root->objectName() == name)
        out << root;
    for (QQuickItem* child : root->childItems())
        collect(child, name, out);
}

// The controls, the picture under them and a recording page, in a window of the given size.
class Stage {
public:
    explicit Stage(QSize size, const QString& url)
        : window(size),
          container({Override::value(playerControlsTimingsProvider, PlayerControlsTimings{kHide}),
                     useMemoryStorage(storage.filePath(QStringLiteral("prefs.ini")))}),
          player(createPlayer()), host(player.get())
    {
        container.attachTo(&window.engine());
        host.title = QStringLiteral("The Expanse — S1E1: Dulcinea, a title long enough to be cut");
        QQmlComponent component(&window.engine());
        component.setData("import QtQuick\nimport Velto\n"
                          "Item {\n"
                          "  anchors.fill: parent\n"
                          "  TvFocus.scope: true\n"
                          "  VideoView { id: video; anchors.fill: parent; player: theHost.player }\n"
                          "  PlayerControls { objectName: 'controlsUnderTest'; anchors.fill: parent; focus: true;"
                          "    host: theHost; backdrop: video }\n"
                          "}\n",
                          QUrl());
        auto* context = new QQmlContext(window.engine().rootContext(), window.content());
        context->setContextProperty(QStringLiteral("theHost"), &host);
        root = qobject_cast<QQuickItem*>(component.create(context));
        if (!root) {
            qWarning() << component.errorString();
            return;
        }
        root->setParent(window.content());
        root->setParentItem(window.content());
        overlay = find(QStringLiteral("controlsUnderTest"));
        controls = overlay->property("controller").value<PlayerControlsController*>();
        // Keys reach the focused item of the active window only.
        window.window()->requestActivate();
        if (!QTest::qWaitForWindowActive(window.window(), 10000))
            qWarning() << "the test window did not become active";
        overlay->forceActiveFocus();
        if (!url.isEmpty())
            player->open(url);
    }
    ~Stage()
    {
        delete root;
        await(player->dispose());
    }

    QQuickItem* find(const QString& name) const
    {
        QList<QQuickItem*> all;
        collect(window.window()->contentItem(), name, all);
        return all.value(0);
    }
    QList<QQuickItem*> findAll(const QString& name) const
    {
        QList<QQuickItem*> all;
        collect(window.window()->contentItem(), name, all);
        return all;
    }
    bool click(QQuickItem* item)
    {
        if (!item)
            return false;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
        return true;
    }
    bool click(const QString& name) { return click(find(name)); }
    // A tap on the picture, half way between its left edge and the centre controls.
    void tapPicture()
    {
        const QQuickItem* centre = find(QStringLiteral("playerCentreControls"));
        const qreal left = centre ? centre->mapToScene(QPointF(0, 0)).x() : window.window()->width() / 2.0;
        QTest::mouseClick(window.window(), Qt::LeftButton, Qt::NoModifier, QPointF(left / 2, window.window()->height() / 2.0).toPoint());
    }
    void key(int key) { QTest::keyClick(window.window(), Qt::Key(key)); }
    // The visible picker row with that label.
    QQuickItem* pickerRow(const QString& label) const
    {
        for (QQuickItem* row : findAll(QStringLiteral("playerPickerRow")))
            if (row->property("label").toString() == label)
                return row;
        return nullptr;
    }
    bool shown() const { return controls->showControls(); }
    bool overlayVisible() const { return find(QStringLiteral("playerOverlayControls")) != nullptr; }
    // Shows the overlay and waits for its fade-in to draw it, so that its controls can be found.
    bool showOverlay()
    {
        controls->showControlsAndResetTimer();
        return waitUntil([&] { return overlayVisible(); });
    }
    qint64 positionMs() const { return player->positionMs(); }
    bool playing(std::chrono::microseconds past = 500ms) const
    {
        return waitUntil([&] { return player->isPlaying() && player->position() > past; }, 15000);
    }
    // Paused at a position, which then stays put for the seeks to be compared.
    bool pausedAt(qint64 ms)
    {
        if (player->isPlaying())
            player->playOrPause();
        if (!waitUntil([&] { return !player->isPlaying(); }))
            return false;
        await(player->seek(std::chrono::milliseconds(ms)));
        return waitUntil([&] { return std::abs(positionMs() - ms) < 300; });
    }

    std::optional<QString> pref(const char* key) { return await(container.read(tokenStorageProvider)->getPref(QString::fromLatin1(key))); }

    PlayerWindow window;
    QTemporaryDir storage;
    Container container;
    std::unique_ptr<UnifiedPlayer> player;
    FakeControlsHost host;
    QQuickItem* root = nullptr;
    QQuickItem* overlay = nullptr;
    PlayerControlsController* controls = nullptr;
};

}  // namespace

class TestPlayerControls : public QObject {
    Q_OBJECT

    MediaServer m_server;

    QString clip() const { return m_server.url(QStringLiteral("/clip.mkv")).toString(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        loadBundledFonts();
    }

    void hidesAfterPlaybackStartsAndStaysWhilePaused()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(stage.root);
        QVERIFY(stage.overlayVisible());
        QVERIFY(stage.playing());
        QVERIFY(waitUntil([&] { return !stage.overlayVisible(); }, 10000));

        // Space while hidden pauses and brings the overlay back, which then stays.
        stage.key(Qt::Key_Space);
        QVERIFY(waitUntil([&] { return !stage.player->isPlaying(); }));
        QVERIFY(stage.shown());
        // Ticks of a timer of the hide delay: a hide timer running since before has run out meanwhile.
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 3));
        QVERIFY(stage.overlayVisible());

        // Play again with the button: hidden again a while later.
        QVERIFY(stage.click(QStringLiteral("playerPlayPause")));
        QVERIFY(stage.shown());
        QVERIFY(waitUntil([&] { return stage.player->isPlaying(); }));
        QVERIFY(waitUntil([&] { return !stage.overlayVisible(); }, 10000));

        // A tap on the picture shows it, a second one hides it. Beside the centre controls: the
        // overlay may already be drawn at the second tap, and at the centre it takes the tap.
        stage.tapPicture();
        QVERIFY(stage.shown());
        QVERIFY(waitUntil([&] { return stage.overlayVisible(); }));
        stage.tapPicture();
        QVERIFY(!stage.shown());
        QVERIFY(stage.player->isPlaying());
    }

    // A server that sends the first seconds of the clip and then far less than its bit rate
    // makes the engine wait for data: the overlay comes back for the wait and does not hide
    // while it lasts.
    void staysWhileBuffering()
    {
        MediaServer slow;
        QVERIFY(slow.start({QStringLiteral("--rate-after"), QString::number(200 << 10), QStringLiteral("--rate"), QStringLiteral("2000")}));
        Stage stage({640, 360}, slow.url(QStringLiteral("/clip.mkv")).toString());
        QVERIFY(waitUntil([&] { return stage.player->isPlaying() && stage.player->position() > 0s; }, 20000));
        QVERIFY(waitUntil([&] { return !stage.shown(); }, 10000));
        QVERIFY(waitUntil([&] { return stage.player->isBuffering(); }, 30000));
        QVERIFY(stage.shown());
        QVERIFY(!stage.controls->hideTimerActive());
        stage.window.screenshot(QStringLiteral("buffering"));
    }

    void tenSecondsByButtonsAndKeys()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(stage.playing());
        QVERIFY(stage.pausedAt(20'000));
        // The overlay may have hidden before the pause; paused, it stays once shown.
        QVERIFY(stage.showOverlay());

        QVERIFY(stage.click(QStringLiteral("playerForward")));
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 30'000) < 300; }));
        QVERIFY(stage.click(QStringLiteral("playerBackward")));
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 20'000) < 300; }));
        QVERIFY(stage.click(QStringLiteral("playerBackward")));
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 10'000) < 300; }));
        // Not below the start.
        QVERIFY(stage.pausedAt(4'000));
        QVERIFY(stage.click(QStringLiteral("playerBackward")));
        QVERIFY(waitUntil([&] { return stage.positionMs() < 300; }));

        // Keys while the overlay is hidden: Right and Left seek without showing it.
        stage.controls->backRequested();
        QVERIFY(!stage.shown());
        QVERIFY(stage.pausedAt(25'000));
        stage.key(Qt::Key_Right);
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 35'000) < 300; }));
        stage.key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 25'000) < 300; }));
        stage.key(Qt::Key_Left);
        QVERIFY(waitUntil([&] { return std::abs(stage.positionMs() - 15'000) < 300; }));
        QVERIFY(!stage.shown());
        // Near the end, forward stops at the end.
        QVERIFY(stage.pausedAt(55'000));
        stage.key(Qt::Key_Right);
        const qint64 length = stage.player->durationMs();
        QVERIFY(length >= 59'500 && length < 61'000);
        QCOMPARE(stage.host.calls.last(), QStringLiteral("seek %1").arg(length));
    }

    // With the overlay up the page keeps no key: the focused control gets them. Hidden, Escape
    // leaves; any other key brings the overlay back with the focus on play/pause.
    void keysAndTheBackOrder()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(stage.playing());
        // Paused, so that the overlay stays up.
        QVERIFY(stage.pausedAt(30'000));
        QVERIFY(stage.showOverlay());
        stage.key(Qt::Key_Escape);
        QVERIFY(stage.host.calls.isEmpty());

        // The first back request hides the overlay, the second leaves.
        stage.controls->backRequested();
        QVERIFY(!stage.shown());
        QVERIFY(stage.host.calls.isEmpty());
        stage.controls->backRequested();
        QCOMPARE(stage.host.calls, QStringList{QStringLiteral("exit")});
        stage.host.calls.clear();

        stage.key(Qt::Key_Escape);
        QCOMPARE(stage.host.calls, QStringList{QStringLiteral("exit")});
        stage.key(Qt::Key_Down);
        QVERIFY(stage.shown());
        // The overlay fades in: its controls are found once it is drawn.
        QQuickItem* playPause = nullptr;
        QVERIFY(waitUntil([&] {
            playPause = stage.find(QStringLiteral("playerPlayPause"));
            return playPause && playPause->hasActiveFocus();
        }));
        QVERIFY(waitUntil([&] {
            const auto rings = stage.findAll(QStringLiteral("playerFocusRing"));
            return std::any_of(rings.begin(), rings.end(), [&](QQuickItem* r) { return r->parentItem() == playPause && r->opacity() == 1; });
        }));
        stage.window.screenshot(QStringLiteral("focus-ring"));
        // The arrows move the focus between the controls; Enter presses the focused one.
        stage.key(Qt::Key_Left);
        QQuickItem* backward = stage.find(QStringLiteral("playerBackward"));
        QVERIFY(waitUntil([&] { return backward->hasActiveFocus(); }));
        const qint64 before = stage.positionMs();
        stage.key(Qt::Key_Return);
        QVERIFY(stage.host.calls.last().startsWith(QStringLiteral("seek ")));
        QVERIFY(stage.host.calls.last().mid(5).toLongLong() < before);
    }

    void speedReachesTheEngine()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(stage.playing());
        // Paused, so that the overlay stays up between the choices.
        QVERIFY(stage.pausedAt(10'000));
        QVERIFY(stage.showOverlay());
        QQuickItem* pill = stage.find(QStringLiteral("playerSpeedPill"));
        QCOMPARE(pill->property("label").toString(), QStringLiteral("Playback speed"));
        QVERIFY(stage.click(pill));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("1.5x")) != nullptr; }));
        QQuickItem* normal = stage.pickerRow(QStringLiteral("Normal"));
        QVERIFY(waitUntil([&] { return normal->hasActiveFocus(); }));
        stage.window.screenshot(QStringLiteral("speed-picker"));

        // A choice restarts the hide timer (checked at once: it runs out while the engine answers).
        QVERIFY(stage.click(stage.pickerRow(QStringLiteral("1.5x"))));
        QVERIFY(stage.controls->hideTimerActive());
        QVERIFY(waitUntil([&] { return engineProperty(*stage.player, mpv::kSpeed) == QStringLiteral("1.500000"); }));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("1.5x")) == nullptr; }));
        QCOMPARE(pill->property("label").toString(), QStringLiteral("1.5x"));

        // Closed without a choice (Escape): the rate stays and the overlay stays up.
        QVERIFY(stage.click(pill));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("1.5x")) != nullptr; }));
        stage.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("1.5x")) == nullptr; }));
        QCOMPARE(stage.controls->picker(), PlayerControlsController::PickerKind::None);
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(stage.shown());
        QCOMPARE(engineProperty(*stage.player, mpv::kSpeed), QStringLiteral("1.500000"));
    }

    // As it first opens, the picker marks the tracks libmpv chose itself, the default English
    // audio and no subtitles, and the focus is on the audio row.
    void thePickerMarksTheTracksInUse()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(waitUntil([&] { return stage.player->tracks().subtitle().size() == 3; }, 15000));
        QVERIFY(stage.playing());
        QVERIFY(stage.click(QStringLiteral("playerTracksPill")));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("English 5.1")) != nullptr; }));
        QStringList marked;
        for (QQuickItem* row : stage.findAll(QStringLiteral("playerPickerRow")))
            if (row->property("selected").toBool())
                marked << row->property("label").toString();
        QCOMPARE(marked, (QStringList{"English 5.1", "Off"}));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("English 5.1"))->hasActiveFocus(); }));
        // The picker's opening has ended.
        QVERIFY(velto::test::waitForAnimations(stage.window.window()));
        stage.window.screenshot(QStringLiteral("tracks-picker-opening"));
        stage.key(Qt::Key_Escape);
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("English 5.1")) == nullptr; }));
    }

    void audioAndSubtitlesRememberTheLanguages()
    {
        Stage stage({960, 540}, clip());
        QVERIFY(waitUntil([&] { return stage.player->tracks().subtitle().size() == 3; }, 15000));
        QVERIFY(stage.click(QStringLiteral("playerTracksPill")));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("Français")) != nullptr; }));
        QStringList rows;
        for (QQuickItem* row : stage.findAll(QStringLiteral("playerPickerRow")))
            rows << row->property("label").toString();
        QCOMPARE(rows, (QStringList{"English 5.1", "Français", "Off", "English"}));
        QStringList heads;
        for (QQuickItem* header : stage.findAll(QStringLiteral("playerPickerHeader")))
            heads << header->property("text").toString();
        QCOMPARE(heads, (QStringList{"Audio", "Subtitles"}));
        stage.window.screenshot(QStringLiteral("tracks-picker"));

        QVERIFY(stage.click(stage.pickerRow(QStringLiteral("Français"))));
        QVERIFY(waitUntil([&] { return engineProperty(*stage.player, mpv::kAudioTrack) == QStringLiteral("2"); }));
        QVERIFY(waitUntil([&] { return stage.pref(prefs::kPreferredAudioLang) == QStringLiteral("fre"); }));

        // The subtitle track, chosen with the keys: the focus starts on the selected audio row.
        QVERIFY(stage.click(QStringLiteral("playerTracksPill")));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("Français")) && stage.pickerRow(QStringLiteral("Français"))->hasActiveFocus(); }));
        stage.key(Qt::Key_Down);
        stage.key(Qt::Key_Down);
        QVERIFY(waitUntil([&] { return stage.findAll(QStringLiteral("playerPickerRow")).value(3)->hasActiveFocus(); }));
        stage.key(Qt::Key_Return);
        QVERIFY(waitUntil([&] { return engineProperty(*stage.player, mpv::kSubtitleTrack) == QStringLiteral("1"); }));
        QVERIFY(waitUntil([&] { return stage.pref(prefs::kPreferredSubtitleLang) == QStringLiteral("eng"); }));

        QVERIFY(stage.click(QStringLiteral("playerTracksPill")));
        QVERIFY(waitUntil([&] { return stage.pickerRow(QStringLiteral("Off")) != nullptr; }));
        QVERIFY(stage.click(stage.pickerRow(QStringLiteral("Off"))));
        QVERIFY(waitUntil([&] { return engineProperty(*stage.player, mpv::kSubtitleTrack) == QStringLiteral("no"); }));
        QVERIFY(waitUntil([&] { return stage.pref(prefs::kPreferredSubtitleLang) == QStringLiteral("no"); }));
    }

    // The card of the page's countdown: its texts, its buttons, and its keys.
    void nextEpisodeCard()
    {
        Stage stage({1280, 720}, clip());
        QVERIFY(stage.playing());
        stage.host.hasNext = true;
        stage.host.countdown = 7;
        stage.host.popupVisible = true;
        stage.host.notify();
        stage.controls->showControlsAndResetTimer();
        QVERIFY(waitUntil([&] { return stage.find(QStringLiteral("nextEpisodePopup")) != nullptr; }));
        QCOMPARE(stage.find(QStringLiteral("nextEpisodePlayingIn"))->property("text").toString(), QStringLiteral("Playing in 7..."));
        QCOMPARE(stage.find(QStringLiteral("nextEpisodeCounter"))->property("text").toString(), QStringLiteral("7s"));
        // Neither the card nor its buttons took the focus.
        QVERIFY(!stage.find(QStringLiteral("nextEpisodeCancel"))->hasActiveFocus());
        QVERIFY(!stage.find(QStringLiteral("nextEpisodePlayNow"))->hasActiveFocus());
        // The card keeps the overlay up: past the ticks of a timer of the hide delay.
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(stage.shown());
        stage.window.screenshot(QStringLiteral("next-episode-card"));

        QVERIFY(stage.click(QStringLiteral("nextEpisodeCancel")));
        QVERIFY(stage.click(QStringLiteral("nextEpisodePlayNow")));
        QVERIFY(stage.click(QStringLiteral("playerNextEpisodePill")));
        QCOMPARE(stage.host.calls, (QStringList{"cancel", "next completed", "next"}));
        stage.host.calls.clear();

        // Keys: Right and Left move between the buttons, Enter presses, Escape cancels; other
        // keys go on to the page.
        stage.find(QStringLiteral("nextEpisodeCancel"))->forceActiveFocus(Qt::TabFocusReason);
        stage.key(Qt::Key_Right);
        QVERIFY(stage.find(QStringLiteral("nextEpisodePlayNow"))->hasActiveFocus());
        stage.key(Qt::Key_Return);
        stage.key(Qt::Key_Left);
        QVERIFY(stage.find(QStringLiteral("nextEpisodeCancel"))->hasActiveFocus());
        stage.key(Qt::Key_Return);
        stage.key(Qt::Key_Escape);
        QCOMPARE(stage.host.calls, (QStringList{"next completed", "cancel", "cancel"}));

        // Hidden by the page: the focus goes to play/pause while the overlay shows, else back
        // to the page, which holds the keys again. Paused, so that the overlay stays up
        // however slowly the focus moves.
        stage.player->playOrPause();
        QVERIFY(waitUntil([&] { return !stage.player->isPlaying(); }));
        stage.controls->showControlsAndResetTimer();
        stage.host.popupVisible = false;
        stage.host.notify();
        QVERIFY(waitUntil([&] { return stage.find(QStringLiteral("nextEpisodePopup")) == nullptr; }));
        QVERIFY(waitUntil([&] {
            QQuickItem* playPause = stage.find(QStringLiteral("playerPlayPause"));
            return playPause && playPause->hasActiveFocus();
        }));
        stage.host.popupVisible = true;
        stage.host.notify();
        QVERIFY(waitUntil([&] { return stage.find(QStringLiteral("nextEpisodePopup")) != nullptr; }));
        stage.find(QStringLiteral("nextEpisodeCancel"))->forceActiveFocus(Qt::TabFocusReason);
        stage.controls->backRequested();
        stage.host.popupVisible = false;
        stage.host.notify();
        QVERIFY(waitUntil([&] { return stage.find(QStringLiteral("playerKeySink")) && stage.find(QStringLiteral("playerKeySink"))->hasActiveFocus(); }));
    }

    void liveLayout()
    {
        Stage stage({1280, 720}, clip());
        stage.host.live = true;
        stage.host.notify();
        QVERIFY(stage.playing());
        stage.player->playOrPause();
        QVERIFY(waitUntil([&] { return !stage.player->isPlaying(); }));
        QVERIFY(stage.showOverlay());
        QVERIFY(stage.find(QStringLiteral("playerLiveBadge")));
        QVERIFY(!stage.find(QStringLiteral("playerBottomBar")));
        QVERIFY(!stage.find(QStringLiteral("playerBackward")));
        QVERIFY(!stage.find(QStringLiteral("playerForward")));
        QVERIFY(stage.find(QStringLiteral("playerPlayPause")));
        stage.window.screenshot(QStringLiteral("live"));
    }

    // The overlay at the three layouts, with badges, a next item and a chosen speed.
    void layouts_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("name");
        QTest::newRow("phone") << QSize(800, 450) << QStringLiteral("overlay-phone-800");
        QTest::newRow("rail") << QSize(1024, 576) << QStringLiteral("overlay-rail-1024");
        QTest::newRow("television") << QSize(1600, 900) << QStringLiteral("overlay-tv-1600");
    }
    void layouts()
    {
        QFETCH(QSize, size);
        QFETCH(QString, name);
        Stage stage(size, clip());
        stage.host.hasNext = true;
        stage.host.mediaInfo = {QStringLiteral("720p"), QStringLiteral("5.1"), QStringLiteral("48kHz")};
        stage.host.notify();
        QVERIFY(stage.playing(2s));
        stage.player->playOrPause();
        QVERIFY(waitUntil([&] { return !stage.player->isPlaying(); }));
        QVERIFY(stage.showOverlay());
        QCOMPARE(stage.find(QStringLiteral("playerMediaBadges"))->property("text").toString(), QStringLiteral("720p • 5.1 • 48kHz"));
        // Everything inside the window.
        for (const char* part : {"playerBackChip", "playerSpeedPill", "playerTracksPill", "playerNextEpisodePill", "playerTimes"}) {
            QQuickItem* item = stage.find(QString::fromLatin1(part));
            QVERIFY2(item, part);
            const QRectF box = item->mapRectToScene(item->boundingRect());
            QVERIFY2(box.left() >= 0 && box.right() <= size.width() && box.bottom() <= size.height(), part);
        }
        stage.window.screenshot(name);
    }
};

VELTO_VIEW_TEST_MAIN(TestPlayerControls)
#include "tst_player_controls.moc"
