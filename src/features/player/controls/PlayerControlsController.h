// The logic of the full-screen player's controls overlay: whether it shows and when it hides by
// itself, the keys of the page while it is hidden, relative seeks, the back request, the speed
// pill, and the speed and the audio and subtitle pickers (which drive the player directly and
// remember the chosen languages). Page-level operations go to the host (PlayerControlsHost).
//
// The overlay shows when the page opens and hides a while after playback started (4 s; shorter
// in tests through playerControlsTimingsProvider). Pausing, buffering and the next-episode popup
// keep it; a tap, a key while hidden, a centre button, a seek or a picker choice brings it back.
#pragma once

#include "features/player/controls/PlayerControlsHost.h"
#include "state/Container.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace velto {

struct PlayerControlsTimings {
    // From the last show or restart to the overlay hiding by itself.
    std::chrono::milliseconds hide{4000};
};

extern const Provider<PlayerControlsTimings> playerControlsTimingsProvider;

// One row of a picker: what it shows, whether it is the current choice, and what choosing it does.
struct TrackPickerItem {
    QString icon;
    QString label;
    bool selected = false;
    std::function<void()> onSelect;
};

class PlayerControlsController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QObject* host READ hostObject WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(velto::UnifiedPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)
    Q_PROPERTY(bool hideTimerActive READ hideTimerActive NOTIFY hideTimerActiveChanged)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY playbackSpeedChanged)
    Q_PROPERTY(QString speedLabel READ speedLabel NOTIFY playbackSpeedChanged)
    Q_PROPERTY(PickerKind picker READ picker NOTIFY pickerChanged)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY pickerChanged)
    // [{header: text ("" for none), items: [{icon, label, selected, index}]}], in order.
    Q_PROPERTY(QVariantList pickerSections READ pickerSections NOTIFY pickerChanged)
    // The row that takes the focus when the picker opens (-1: none).
    Q_PROPERTY(int pickerFocusIndex READ pickerFocusIndex NOTIFY pickerChanged)

public:
    using Duration = UnifiedPlayer::Duration;
    enum class PickerKind { None, Speed, Tracks };
    Q_ENUM(PickerKind)

    static inline const QList<double> kSpeeds{0.5, 0.75, 1.0, 1.25, 1.5, 2.0};

    explicit PlayerControlsController(QObject* parent = nullptr);
    ~PlayerControlsController() override;

    QObject* hostObject() const { return m_hostObject; }
    void setHost(QObject* host);
    UnifiedPlayer* player() const { return m_player; }
    void setPlayer(UnifiedPlayer* player);
    // For controllers made outside QML (tests); QML ones read playerControlsTimingsProvider.
    void setTimings(PlayerControlsTimings timings) { m_timings = timings; }

    bool showControls() const { return m_showControls; }
    bool hideTimerActive() const { return m_hideTimer.isActive(); }
    double playbackSpeed() const { return m_playbackSpeed; }
    QString speedLabel() const;
    PickerKind picker() const { return m_picker; }
    QString pickerTitle() const { return m_pickerTitle; }
    QVariantList pickerSections() const;
    int pickerFocusIndex() const { return m_pickerFocusIndex; }
    const QList<TrackPickerItem>& pickerItems() const { return m_pickerItems; }

    Q_INVOKABLE void startHideTimer();
    Q_INVOKABLE void showControlsAndResetTimer();
    Q_INVOKABLE void toggleControls();
    // The centre buttons.
    Q_INVOKABLE void seekRelative(int seconds);
    Q_INVOKABLE void togglePlayback();
    // A change of the seek bar: seek there, then restart the hide timer.
    Q_INVOKABLE void seekTo(qint64 positionMs);
    // The page's key handler: true when the key was handled. Only presses come here; a repeat
    // is never handled, so a held key acts once.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat = false);
    // A back request to the page: hides the visible overlay, else leaves.
    Q_INVOKABLE void backRequested();
    Q_INVOKABLE void exit();
    // The "Next Episode" pill: moves on without reporting the item as watched.
    Q_INVOKABLE void playNextEpisode();
    // The popup's Play Now: moves on and reports the item as watched.
    Q_INVOKABLE void playNow();
    Q_INVOKABLE void cancelAutoPlay();

    Q_INVOKABLE void showSpeedPicker();
    Q_INVOKABLE void showAudioAndSubtitlePicker();
    // Runs the row's action, closes the picker and restarts the hide timer.
    Q_INVOKABLE void choosePickerItem(int index);
    // The picker closed without a choice: the hide timer stays stopped.
    Q_INVOKABLE void dismissPicker();

    // H:MM:SS from one hour on, else MM:SS.
    Q_INVOKABLE static QString formatDuration(qint64 ms);
    // A rate in its shortest decimal form with at least one decimal: 0.5, 0.75, 2.0.
    static QString formatRate(double rate);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void hostChanged();
    void playerChanged();
    void showControlsChanged();
    void hideTimerActiveChanged();
    void playbackSpeedChanged();
    void pickerChanged();
    // A key brought the hidden overlay back: the view puts the focus on play/pause.
    void focusRequested();

private:
    // The host, while its object lives.
    PlayerControlsHost* host() const { return m_hostObject ? m_host : nullptr; }
    bool isOpen() const { return host() && !host()->isClosed(); }
    bool isLive() const { return host() && host()->isLive(); }
    bool isPlaying() const { return m_player && !m_player->isDisposed() && m_player->isPlaying(); }
    bool isBuffering() const { return m_player && !m_player->isDisposed() && m_player->isBuffering(); }
    bool usablePlayer() const { return m_player && !m_player->isDisposed(); }
    void setShowControls(bool show);
    void cancelHideTimer();
    void onHideTimer();
    void onPlaying(bool playing);
    void onBuffering(bool buffering);
    void seekHost(Duration target);
    struct PickerSection {
        QString header;  // empty: none
        QList<TrackPickerItem> items;
    };
    void openPicker(PickerKind kind, QString title, QList<PickerSection> sections, int focusIndex);
    void setPlaybackSpeed(double speed);

    QPointer<QObject> m_hostObject;
    PlayerControlsHost* m_host = nullptr;
    QPointer<UnifiedPlayer> m_player;
    QList<QMetaObject::Connection> m_playerConnections;
    PlayerControlsTimings m_timings;

    bool m_showControls = true;
    QTimer m_hideTimer;
    double m_playbackSpeed = 1.0;

    PickerKind m_picker = PickerKind::None;
    QString m_pickerTitle;
    QList<TrackPickerItem> m_pickerItems;
    // Each section's header and its number of rows, in the order of m_pickerItems.
    QList<std::pair<QString, int>> m_sections;
    int m_pickerFocusIndex = -1;
};

}  // namespace velto
