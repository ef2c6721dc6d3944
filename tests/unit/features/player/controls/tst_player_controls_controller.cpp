// The logic of the player's controls over a scripted player and a recording page: when the
// overlay hides by itself and when it stays, relative seeks and their bounds, the page's keys
// while the overlay is hidden, the back request, the next-item actions, the time and rate texts,
// and the speed and the audio and subtitle pickers with the languages they remember.
#include "features/player/controls/PlayerControlsController.h"
#include "l10n/Localization.h"
#include "storage/TokenStorage.h"
#include "support/FakeControlsHost.h"
#include "support/FakePlayer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velto;
using namespace std::chrono_literals;
using velto::test::await;
using velto::test::FakeControlsHost;
using velto::test::FakePlayer;
using velto::test::memoryStorage;
using velto::test::waitUntil;

namespace {

// The hide delay every Rig gives its controls. The timers are real, so it is short: waits for the
// overlay to hide allow up to 2000 ms, while the checks that it stays up are passed this same
// value and follow it when it changes.
constexpr auto kHide = 60ms;

// The controls wired to a scripted player and a recording host. Tests publish player state, call
// the controls, then read the overlay, the picker and the recorded calls. The order of the members
// matters: the host is built from the player's address, and the controls, which get pointers to
// both, are declared last so that they are destroyed first.
struct Rig {
    std::unique_ptr<QQmlEngine> engine;
    FakePlayer player;
    FakeControlsHost host{&player};
    PlayerControlsController controls;

    // In a container, the controls keep the chosen languages in its storage.
    explicit Rig(Container* container = nullptr)
    {
        // An object made in C++ has no QML context. Giving the controls the root context of the
        // engine the container is attached to lets them be traced back to that container; without
        // a container no engine is made at all.
        if (container) {
            engine = std::make_unique<QQmlEngine>();
            container->attachTo(engine.get());
            QQmlEngine::setContextForObject(&controls, engine->rootContext());
        }
        // The order follows QML, where componentComplete comes after the properties are set: here
        // the timings, the host and the player are in place before it. It is called by hand
        // because no QML engine creates this object.
        controls.setTimings({kHide});
        controls.setHost(&host);
        controls.setPlayer(&player);
        controls.componentComplete();
    }
    // Playing at a position of an item of a length.
    void playAt(std::chrono::seconds position, std::chrono::seconds length)
    {
        // The length and the position go out before the playing state, so whatever reacts to the
        // start of playback already finds them. A length of 0 s stands for an unknown one.
        player.publishDuration(length);
        player.publishPosition(position);
        player.publishPlaying(true);
    }
    // Keeps only the seeks of the host's log, in call order and with their targets in
    // milliseconds, such as "seek 20000" for 20 s, so other recorded calls cannot disturb a
    // comparison.
    QStringList seeks() const { return host.calls.filter(QStringLiteral("seek")); }
};

// An empty optional means the track carries no such value, which is what the label fallbacks and
// the remembered languages depend on. A title given as a literal is read as UTF-8, so "Français"
// keeps its accent, while the id is read as Latin-1.
UnifiedAudioTrack audio(const char* id, std::optional<QString> title, std::optional<QString> language)
{
    return {QString::fromLatin1(id), std::move(title), std::move(language)};
}

UnifiedSubtitleTrack subtitle(const char* id, std::optional<QString> title, std::optional<QString> language)
{
    return {QString::fromLatin1(id), std::move(title), std::move(language)};
}

UnifiedTracks tracksOf(QList<UnifiedAudioTrack> audioTracks, QList<UnifiedSubtitleTrack> subtitleTracks)
{
    // Prepending "no" first and "auto" second leaves "auto", "no", then the given tracks. A list
    // with one track thus holds three entries, and an empty one still holds the two special ones.
    // The parameters are copies, so the caller's lists stay as they were.
    audioTracks.prepend(UnifiedAudioTrack::noTrack());
    audioTracks.prepend(UnifiedAudioTrack::autoTrack());
    subtitleTracks.prepend(UnifiedSubtitleTrack::noTrack());
    subtitleTracks.prepend(UnifiedSubtitleTrack::autoTrack());
    return {audioTracks, subtitleTracks};
}

// Puts the selected row in brackets, so one comparison checks the texts, their order and the mark
// together: "[Normal]" is the row in force, "Normal" the same row without the mark.
QStringList labels(const PlayerControlsController& controls)
{
    QStringList out;
    for (const auto& item : controls.pickerItems())
        out << (item.selected ? QStringLiteral("[%1]").arg(item.label) : item.label);
    return out;
}

// Gives one entry per section, in order. A section without a header gives an empty string rather
// than being left out, which is how the speed picker's single untitled section shows up.
QStringList headers(const PlayerControlsController& controls)
{
    QStringList out;
    for (const QVariant& section : controls.pickerSections())
        out << section.toMap().value(QStringLiteral("header")).toString();
    return out;
}

// Returns the first row with exactly this label, or -1 when there is none, as with an empty list.
// When an audio and a subtitle row share a label, the one listed first wins.
int indexOf(const PlayerControlsController& controls, const QString& label)
{
    const auto& items = controls.pickerItems();
    for (int i = 0; i < items.size(); ++i)
        if (items[i].label == label)
            return i;
    return -1;
}

}  // namespace

// Tests that need controls build their own, so no player or overlay state passes from one to the
// next. What they could share, the system languages and the preferences file, is reset around each
// of them by init and cleanup.
class TestPlayerControlsController : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Named after the running test function and placed in the temporary directory, which is
    // deleted along with this object.
    QString m_prefsFile;
    std::shared_ptr<TokenStorage> m_storage;

    // Reads from the storage itself and not through the controls, so a match shows that the choice
    // was really stored.
    std::optional<QString> pref(const char* key) { return await(m_storage->getPref(QString::fromLatin1(key))); }

private slots:
    // The expected texts are English, so the language is fixed here and does not depend on the
    // machine that runs the tests.
    void initTestCase() { setSystemLanguages({QStringLiteral("en-GB")}); }
    void init()
    {
        // Qt Test calls init before each data row too, and the rows of one function share its name
        // and so this path. Removing the file first keeps a row from starting with the preferences
        // of the row before.
        m_prefsFile = m_dir.filePath(QStringLiteral("prefs-%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(m_prefsFile);
        m_storage = memoryStorage(m_prefsFile);
    }
    // Runs after a failed test as well, so a test that switches the language need not restore it.
    void cleanup() { setSystemLanguages({QStringLiteral("en-GB")}); }

    void formatDuration_data()
    {
        // Qt Test wants each value in exactly the type of its column, hence the qint64 around
        // plain numbers in the rows.
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing") << qint64(0) << QStringLiteral("00:00");
        QTest::newRow("fractions dropped") << qint64(999) << QStringLiteral("00:00");
        // 545,000 ms are 545 s, or 9 times 60 plus 5. Below an hour the minutes are padded to two
        // digits; from 3600 s on an unpadded hour field comes first.
        QTest::newRow("9 min 5 s") << qint64(545'000) << QStringLiteral("09:05");
        QTest::newRow("3599 s") << qint64(3'599'000) << QStringLiteral("59:59");
        QTest::newRow("3600 s") << qint64(3'600'000) << QStringLiteral("1:00:00");
        QTest::newRow("1 h 2 min 3 s") << qint64(3'723'000) << QStringLiteral("1:02:03");
        QTest::newRow("hours not padded") << qint64(36'000'000 + 61'000) << QStringLiteral("10:01:01");
        QTest::newRow("below zero") << qint64(-5000) << QStringLiteral("00:00");
    }
    void formatDuration()
    {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(PlayerControlsController::formatDuration(ms), text);
    }

    void formatRate_data()
    {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("text");
        // Trailing zeros are dropped, but one decimal always stays in these rows: 0.5 is not
        // written "0.50", 0.75 keeps both digits and 2.0 does not shrink to "2".
        QTest::newRow("0.5") << 0.5 << QStringLiteral("0.5");
        QTest::newRow("0.75") << 0.75 << QStringLiteral("0.75");
        QTest::newRow("1.25") << 1.25 << QStringLiteral("1.25");
        QTest::newRow("1.5") << 1.5 << QStringLiteral("1.5");
        QTest::newRow("2.0") << 2.0 << QStringLiteral("2.0");
    }
    void formatRate()
    {
        QFETCH(double, rate);
        QFETCH(QString, text);
        QCOMPARE(PlayerControlsController::formatRate(rate), text);
    }

    // Shown at opening; no timer while the media loads; hides a while after playback starts.
    void hidesAfterPlaybackStarts()
    {
        Rig rig;
        QVERIFY(rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
        // Gives a timer started too early the chance to fire, so that the next check would notice
        // the overlay gone.
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(rig.controls.showControls());

        rig.playAt(0s, 60s);
        QVERIFY(rig.controls.hideTimerActive());
        QVERIFY(waitUntil([&] { return !rig.controls.showControls(); }, 2000));
    }

    // When the timer fires while one of these holds, the overlay stays and no new timer starts.
    void staysWhen_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("paused") << QStringLiteral("paused");
        QTest::newRow("buffering") << QStringLiteral("buffering");
        QTest::newRow("next-episode popup") << QStringLiteral("popup");
        QTest::newRow("page closed") << QStringLiteral("closed");
    }
    void staysWhen()
    {
        QFETCH(QString, state);
        Rig rig;
        rig.playAt(10s, 60s);
        QVERIFY(rig.controls.hideTimerActive());
        // The state is changed only once the countdown is running, so each row tests what becomes
        // of a timer already started and not whether one starts. The last branch serves the
        // "closed" row.
        if (state == QLatin1String("paused"))
            rig.player.publishPlaying(false);
        else if (state == QLatin1String("buffering"))
            rig.player.publishBuffering(true);
        else if (state == QLatin1String("popup"))
            rig.host.popupVisible = true;
        else
            rig.host.closed = true;
        // A stopped timer alone proves little, since it also stops when the overlay hides. The
        // overlay must still be up after a further wait, with no new timer running in place of the
        // first.
        QVERIFY(waitUntil([&] { return !rig.controls.hideTimerActive(); }, 2000));
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
    }

    void bufferingShowsTheHiddenOverlay()
    {
        Rig rig;
        rig.playAt(10s, 60s);
        QVERIFY(waitUntil([&] { return !rig.controls.showControls(); }, 2000));
        rig.player.publishBuffering(true);
        QVERIFY(rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
        // The end of the wait while playing starts the countdown to hiding again.
        rig.player.publishBuffering(false);
        QVERIFY(rig.controls.hideTimerActive());
        QVERIFY(waitUntil([&] { return !rig.controls.showControls(); }, 2000));

        // A live item does not show its controls for a wait.
        rig.host.live = true;
        // The wait above has just hidden the overlay again. Without that, this check could not
        // tell an overlay kept hidden from one brought back by the buffering.
        rig.player.publishBuffering(true);
        QVERIFY(!rig.controls.showControls());
    }

    void tapsToggle()
    {
        Rig rig;
        rig.playAt(10s, 60s);
        // The overlay is up from the start, so the first tap hides it and stops the countdown; the
        // second shows it and starts a new one, because the item is playing.
        rig.controls.toggleControls();
        QVERIFY(!rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
        rig.controls.toggleControls();
        QVERIFY(rig.controls.showControls());
        QVERIFY(rig.controls.hideTimerActive());

        // Paused: shown without a timer.
        rig.player.publishPlaying(false);
        // The overlay is visible here, so it takes two taps to hide it and show it anew in the
        // paused state.
        rig.controls.toggleControls();
        rig.controls.toggleControls();
        QVERIFY(rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
    }

    void seekRelative_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("seek");
        // Targets are held within the item: 4 - 10 gives -6 and becomes 0, and 55 + 10 gives 65
        // and becomes 60 s, sent as 60000 ms. With length 0 there is no upper bound, so 20 + 10
        // goes through as 30000.
        QTest::newRow("back from 4 s") << 4 << 60 << -10 << QStringLiteral("seek 0");
        QTest::newRow("back from 30 s") << 30 << 60 << -10 << QStringLiteral("seek 20000");
        QTest::newRow("forward with 5 s left") << 55 << 60 << 10 << QStringLiteral("seek 60000");
        QTest::newRow("forward, unknown length") << 20 << 0 << 10 << QStringLiteral("seek 30000");
    }
    void seekRelative()
    {
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(int, seconds);
        QFETCH(QString, seek);
        Rig rig;
        rig.playAt(std::chrono::seconds(position), std::chrono::seconds(length));
        rig.controls.toggleControls();  // hidden: a centre button shows them again
        rig.controls.seekRelative(seconds);
        QCOMPARE(rig.seeks(), QStringList{seek});
        QVERIFY(rig.controls.showControls());
        QVERIFY(rig.controls.hideTimerActive());
    }

    void seekBarRestartsTheTimer()
    {
        Rig rig;
        rig.player.publishDuration(60s);
        // The position is in milliseconds and reaches the host unchanged. This test publishes no
        // playing state, so the countdown checked below comes from the seek itself.
        rig.controls.seekTo(42'500);
        QCOMPARE(rig.seeks(), QStringList{QStringLiteral("seek 42500")});
        QVERIFY(rig.controls.hideTimerActive());
    }

    void liveItemsDoNotSeek()
    {
        Rig rig;
        rig.host.live = true;
        rig.playAt(100s, 0s);
        // The overlay is still visible for this call and hidden for the two keys after it. The
        // keys are taken, as handleKey returns true, yet they neither seek nor bring the overlay
        // back.
        rig.controls.seekRelative(10);
        rig.controls.toggleControls();
        QVERIFY(rig.controls.handleKey(Qt::Key_Left));
        QVERIFY(rig.controls.handleKey(Qt::Key_Right));
        QVERIFY(rig.seeks().isEmpty());
        QVERIFY(!rig.controls.showControls());
    }

    // The page's keys while the overlay is hidden.
    void keysWhileHidden_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("shown");
        const QStringList toggle{QStringLiteral("toggle")};
        // Four groups of keys: the arrows left and right seek and leave the overlay hidden; the
        // select, enter, space and media keys toggle playback and show it; escape and back leave
        // the page; the remaining keys only show it.
        QTest::newRow("left from 4 s") << int(Qt::Key_Left) << 4 << 60 << QStringList{QStringLiteral("seek 0")} << false;
        QTest::newRow("left from 30 s") << int(Qt::Key_Left) << 30 << 60 << QStringList{QStringLiteral("seek 20000")} << false;
        QTest::newRow("right near the end") << int(Qt::Key_Right) << 55 << 60 << QStringList{QStringLiteral("seek 60000")} << false;
        QTest::newRow("right, unknown length") << int(Qt::Key_Right) << 20 << 0 << QStringList{QStringLiteral("seek 30000")} << false;
        QTest::newRow("select") << int(Qt::Key_Select) << 20 << 60 << toggle << true;
        QTest::newRow("enter") << int(Qt::Key_Return) << 20 << 60 << toggle << true;
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 20 << 60 << toggle << true;
        QTest::newRow("space") << int(Qt::Key_Space) << 20 << 60 << toggle << true;
        QTest::newRow("media play/pause") << int(Qt::Key_MediaTogglePlayPause) << 20 << 60 << toggle << true;
        QTest::newRow("escape") << int(Qt::Key_Escape) << 20 << 60 << QStringList{QStringLiteral("exit")} << false;
        QTest::newRow("back") << int(Qt::Key_Back) << 20 << 60 << QStringList{QStringLiteral("exit")} << false;
        QTest::newRow("up") << int(Qt::Key_Up) << 20 << 60 << QStringList{} << true;
        QTest::newRow("a letter") << int(Qt::Key_I) << 20 << 60 << QStringList{} << true;
    }
    void keysWhileHidden()
    {
        QFETCH(int, key);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QStringList, calls);
        QFETCH(bool, shown);
        Rig rig;
        rig.playAt(std::chrono::seconds(position), std::chrono::seconds(length));
        rig.controls.toggleControls();
        // The spy is created after the overlay was hidden, so it counts only what the key causes:
        // one focus request when the overlay appears and none when it stays hidden.
        QSignalSpy focus(&rig.controls, &PlayerControlsController::focusRequested);
        QVERIFY(rig.controls.handleKey(key));
        QCOMPARE(rig.host.calls, calls);
        QCOMPARE(rig.controls.showControls(), shown);
        QCOMPARE(focus.size(), shown ? 1 : 0);
    }

    void keysPassWhileShownOrRepeated()
    {
        Rig rig;
        rig.playAt(20s, 60s);
        // False means the key was not taken. While the overlay is up the page leaves these keys to
        // others, even escape, which would otherwise leave the page; the last check of this test
        // confirms that no exit was asked for.
        for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Return, Qt::Key_Space, Qt::Key_Escape, Qt::Key_Up})
            QVERIFY(!rig.controls.handleKey(key));
        rig.controls.toggleControls();
        // A held key acts once: its repeats pass on.
        QVERIFY(rig.controls.handleKey(Qt::Key_Left));
        // The second argument marks an automatic repeat. A left key does not show the overlay, so
        // it is still hidden here and the refusal can only come from the repeat.
        QVERIFY(!rig.controls.handleKey(Qt::Key_Left, true));
        QVERIFY(!rig.controls.handleKey(Qt::Key_Left, true));
        QCOMPARE(rig.seeks().size(), 1);
        QVERIFY(rig.host.calls.filter(QStringLiteral("exit")).isEmpty());
    }

    // A back request hides the visible overlay; the next one leaves.
    void backRequests()
    {
        Rig rig;
        rig.playAt(20s, 60s);
        QVERIFY(rig.controls.hideTimerActive());
        rig.controls.backRequested();
        QVERIFY(!rig.controls.showControls());
        QVERIFY(!rig.controls.hideTimerActive());
        QVERIFY(rig.host.calls.isEmpty());
        rig.controls.backRequested();
        QCOMPARE(rig.host.calls, QStringList{QStringLiteral("exit")});
    }

    void nextItemActions()
    {
        Rig rig;
        rig.controls.playNextEpisode();
        rig.controls.playNow();
        rig.controls.cancelAutoPlay();
        // The inner parentheses are needed because the preprocessor splits macro arguments at the
        // commas inside braces. The log also tells the two ways to the next item apart:
        // playNextEpisode gives "next", playNow "next completed".
        QCOMPARE(rig.host.calls, (QStringList{QStringLiteral("next"), QStringLiteral("next completed"), QStringLiteral("cancel")}));

        // Nothing acts on a closed page.
        rig.host.calls.clear();
        rig.host.closed = true;
        rig.controls.playNow();
        rig.controls.togglePlayback();
        rig.controls.seekRelative(10);
        rig.controls.backRequested();
        QVERIFY(rig.host.calls.isEmpty());
    }

    void togglePlaybackShowsTheOverlay()
    {
        Rig rig;
        rig.playAt(20s, 60s);
        rig.controls.toggleControls();
        rig.controls.togglePlayback();
        QCOMPARE(rig.host.calls, QStringList{QStringLiteral("toggle")});
        // The request is recorded by the host and the player also sees it as playOrPause, so the
        // item really goes from playing to paused. The checks below rest on that change.
        QVERIFY(rig.player.calls.contains(QStringLiteral("playOrPause")));
        QVERIFY(rig.controls.showControls());
        // Paused now: the overlay stays.
        QVERIFY(!rig.player.isPlaying());
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(rig.controls.showControls());
    }

    void speedPicker()
    {
        Rig rig;
        rig.playAt(20s, 60s);
        QCOMPARE(rig.controls.speedLabel(), QStringLiteral("Playback speed"));
        rig.controls.showSpeedPicker();
        // An open picker stops the countdown, so the overlay does not vanish while the viewer
        // reads the list.
        QVERIFY(!rig.controls.hideTimerActive());
        QCOMPARE(rig.controls.picker(), PlayerControlsController::PickerKind::Speed);
        QCOMPARE(rig.controls.pickerTitle(), QStringLiteral("Playback speed"));
        QCOMPARE(labels(rig.controls), (QStringList{"0.5x", "0.75x", "[Normal]", "1.25x", "1.5x", "2.0x"}));
        QCOMPARE(headers(rig.controls), QStringList{QString()});
        // The focus starts on the row in force: "Normal" is the third of the six rates, so its
        // index is 2.
        QCOMPARE(rig.controls.pickerFocusIndex(), 2);

        // Index 4 is the fifth row, 1.5x. Choosing sets the rate, closes the picker and starts the
        // countdown again. The button's label then changes from the general title to the rate,
        // since it names a rate only when it is not the normal one.
        rig.controls.choosePickerItem(4);
        QCOMPARE(rig.player.calls.filter(QStringLiteral("rate")), QStringList{QStringLiteral("rate 1.5")});
        QCOMPARE(rig.controls.playbackSpeed(), 1.5);
        QCOMPARE(rig.controls.speedLabel(), QStringLiteral("1.5x"));
        QCOMPARE(rig.controls.picker(), PlayerControlsController::PickerKind::None);
        QVERIFY(rig.controls.hideTimerActive());

        // The chosen rate is the one marked next time.
        rig.controls.showSpeedPicker();
        QCOMPARE(labels(rig.controls), (QStringList{"0.5x", "0.75x", "Normal", "1.25x", "[1.5x]", "2.0x"}));
        QCOMPARE(rig.controls.pickerFocusIndex(), 4);
    }

    void speedPickerInFrench()
    {
        // Set before the Rig is built, so the controls are in French from the beginning. "Normal"
        // is spelled the same in both languages, so the two titles are what shows the translation.
        setSystemLanguages({QStringLiteral("fr-FR")});
        Rig rig;
        QCOMPARE(rig.controls.speedLabel(), QStringLiteral("Vitesse de lecture"));
        rig.controls.showSpeedPicker();
        QCOMPARE(rig.controls.pickerTitle(), QStringLiteral("Vitesse de lecture"));
        QCOMPARE(rig.controls.pickerItems()[2].label, QStringLiteral("Normal"));
    }

    // Closing a picker without a choice leaves the overlay up until the next tap or key.
    void dismissedPickerKeepsTheOverlay()
    {
        Rig rig;
        rig.playAt(20s, 60s);
        rig.controls.showAudioAndSubtitlePicker();
        rig.controls.dismissPicker();
        QCOMPARE(rig.controls.picker(), PlayerControlsController::PickerKind::None);
        // This is where dismissing differs from choosing a row, which does start the countdown.
        QVERIFY(!rig.controls.hideTimerActive());
        QVERIFY(velto::test::waitForTicks(int(kHide.count()), 2));
        QVERIFY(rig.controls.showControls());
    }

    void trackRows_data()
    {
        QTest::addColumn<UnifiedTracks>("tracks");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QStringList>("labels");
        // "Auto" is never a row, and "no" is one only among the subtitles, as "Off". With no real
        // audio track the whole audio section goes, header included.
        QTest::newRow("only auto and no") << tracksOf({}, {}) << QStringList{"Subtitles"} << QStringList{"Off"};
        // The three audio tracks go down the fallbacks one by one: the first has a title, the
        // second only a language and so reads "fre", the third neither and so shows its id "3".
        QTest::newRow("labels: title, language, id")
            << tracksOf({audio("1", "English 5.1", "eng"), audio("2", std::nullopt, "fre"), audio("3", std::nullopt, std::nullopt)},
                        {subtitle("1", std::nullopt, "eng"), subtitle("2", "Commentary", std::nullopt)})
            << QStringList{"Audio", "Subtitles"} << QStringList{"English 5.1", "fre", "3", "Off", "eng", "Commentary"};
        // The title is a single space. Taken as it is, it would give a row that looks empty, so
        // the label falls back to the language "deu".
        QTest::newRow("a blank title counts as none")
            << tracksOf({audio("1", QStringLiteral(" "), "deu")}, {}) << QStringList{"Audio", "Subtitles"} << QStringList{"deu", "Off"};
    }
    void trackRows()
    {
        QFETCH(UnifiedTracks, tracks);
        QFETCH(QStringList, headers);
        QFETCH(QStringList, labels);
        Rig rig;
        rig.player.publishTracks(tracks);
        rig.controls.showAudioAndSubtitlePicker();
        QCOMPARE(rig.controls.picker(), PlayerControlsController::PickerKind::Tracks);
        QCOMPARE(rig.controls.pickerTitle(), QStringLiteral("Audio & Subtitles"));
        // The fetched variable has the same name as the helper and hides it in this scope; the
        // leading colons reach the helper.
        QCOMPARE(::headers(rig.controls), headers);
        QCOMPARE(::labels(rig.controls), labels);
    }

    // The marks follow the selection in force when the picker opens; the focus goes to the
    // selected audio row, or to the selected subtitle row when there is no audio row.
    void marksAndFocus()
    {
        Rig rig;
        const auto english = audio("1", "English", "eng");
        const auto french = audio("2", "Français", "fre");
        const auto subs = subtitle("1", "English", "eng");
        rig.player.publishTracks(tracksOf({english, french}, {subs}));
        // The tracks are selected before the picker opens, because the marks are taken at that
        // moment.
        await(rig.player.setAudioTrack(french));
        await(rig.player.setSubtitleTrack(UnifiedSubtitleTrack::off()));
        rig.controls.showAudioAndSubtitlePicker();
        QCOMPARE(labels(rig.controls), (QStringList{"English", "[Français]", "[Off]", "English"}));
        // The index runs through both sections as one list: the audio rows are 0 and 1, "Off" is 2
        // and the English subtitles are 3.
        QCOMPARE(rig.controls.pickerFocusIndex(), 1);
        rig.controls.dismissPicker();

        // No audio rows: the selected subtitle row takes the focus.
        FakePlayer subtitlesOnly;
        // Declared after the player and before the controls, so that each object outlives those
        // that point to it, as in Rig.
        FakeControlsHost host(&subtitlesOnly);
        PlayerControlsController controls;
        controls.setHost(&host);
        controls.setPlayer(&subtitlesOnly);
        subtitlesOnly.publishTracks(tracksOf({}, {subs, subtitle("2", "Deutsch", "deu")}));
        // The selection carries only the id, without title or language, yet the row "Deutsch" is
        // marked: rows are matched by id, and their labels come from the published list.
        await(subtitlesOnly.setSubtitleTrack(subtitle("2", std::nullopt, std::nullopt)));
        controls.showAudioAndSubtitlePicker();
        QCOMPARE(labels(controls), (QStringList{"Off", "English", "[Deutsch]"}));
        QCOMPARE(controls.pickerFocusIndex(), 2);
    }

    // Choosing applies the track at once and remembers its language; "no" for Off; a track
    // without a language keeps what was remembered.
    void choicesRememberLanguages()
    {
        // The storage is the same object that pref reads, which is how the test sees what the
        // controls wrote. The container is declared before the Rig so that it outlives the
        // controls using it.
        Container container({Override::value(tokenStorageProvider, m_storage),
                             Override::value(playerControlsTimingsProvider, PlayerControlsTimings{kHide})});
        Rig rig(&container);
        rig.playAt(20s, 60s);
        rig.player.publishTracks(tracksOf({audio("1", "English", "eng"), audio("2", "Français", "fre"), audio("3", "Unknown", std::nullopt)},
                                          {subtitle("1", "English", "eng"), subtitle("2", "Signs", std::nullopt)}));
        // Opens the picker anew each time, since every choice closes it. The occurrence counts
        // equal labels from 0 over the whole list; the counter advances only on a matching label,
        // so exactly one row can fit.
        const auto choose = [&](const QString& label, int occurrence = 0) {
            rig.controls.showAudioAndSubtitlePicker();
            int index = -1;
            for (int i = 0, seen = 0; i < rig.controls.pickerItems().size(); ++i)
                if (rig.controls.pickerItems()[i].label == label && seen++ == occurrence)
                    index = i;
            QVERIFY2(index >= 0, qPrintable(label));
            rig.controls.choosePickerItem(index);
            QCOMPARE(rig.controls.picker(), PlayerControlsController::PickerKind::None);
            QVERIFY(rig.controls.hideTimerActive());
        };

        choose(QStringLiteral("Français"));
        QVERIFY(rig.player.calls.contains(QStringLiteral("aid 2")));
        // The track is applied at once, but the language is stored asynchronously, so the test
        // waits for the value to appear.
        QVERIFY(waitUntil([&] { return pref(prefs::kPreferredAudioLang) == QStringLiteral("fre"); }));
        choose(QStringLiteral("Unknown"));
        QVERIFY(rig.player.calls.contains(QStringLiteral("aid 3")));
        // Nothing should change here, so there is no new value to wait for. Letting queued work
        // finish first gives an unwanted write time to land before the comparison.
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(pref(prefs::kPreferredAudioLang), QStringLiteral("fre"));

        // "English" is both the first audio row and a subtitle row; occurrence 1 picks the second,
        // hence "sid 1" and not "aid 1".
        choose(QStringLiteral("English"), 1);
        QVERIFY(rig.player.calls.contains(QStringLiteral("sid 1")));
        QVERIFY(waitUntil([&] { return pref(prefs::kPreferredSubtitleLang) == QStringLiteral("eng"); }));
        choose(QStringLiteral("Off"));
        QVERIFY(rig.player.calls.contains(QStringLiteral("sid no")));
        QVERIFY(waitUntil([&] { return pref(prefs::kPreferredSubtitleLang) == QStringLiteral("no"); }));
        // This track has no language, so the "no" left by the choice of "Off" must remain,
        // although subtitles are now on.
        choose(QStringLiteral("Signs"));
        QVERIFY(rig.player.calls.contains(QStringLiteral("sid 2")));
        QVERIFY(velto::test::waitForQueuedWork());
        QCOMPARE(pref(prefs::kPreferredSubtitleLang), QStringLiteral("no"));
        QCOMPARE(indexOf(rig.controls, QStringLiteral("Signs")), -1);  // the picker is closed
    }
};

// The include after it is needed because a Q_OBJECT class is declared in this source file: it
// brings in the meta-object code through which Qt Test finds and runs the private slots.
VELTO_CORE_TEST_MAIN(TestPlayerControlsController)
#include "tst_player_controls_controller.moc"
