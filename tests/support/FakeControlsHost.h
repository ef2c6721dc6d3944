// A stand-in for the player page around the controls (PlayerControlsHost) over any player: the
// position and length are the player's, seeks and play/pause go to the player, and the page's
// own operations (leaving, the next item, cancelling the countdown) are recorded as lines:
// "exit", "next", "next completed", "cancel", "toggle", "seek <ms>". The test sets the title, the
// badges, the live flag, the next item and the countdown.
#pragma once

#include "features/player/controls/PlayerControlsHost.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace velto::test {

class FakeControlsHost : public QObject, public PlayerControlsHost {
    Q_OBJECT
    Q_INTERFACES(velto::PlayerControlsHost)
    Q_PROPERTY(velto::UnifiedPlayer* player READ player CONSTANT)
    Q_PROPERTY(QString title MEMBER title NOTIFY changed)
    Q_PROPERTY(bool live MEMBER live NOTIFY changed)
    Q_PROPERTY(bool hasNextEpisode MEMBER hasNext NOTIFY changed)
    Q_PROPERTY(QStringList mediaInfo MEMBER mediaInfo NOTIFY changed)
    Q_PROPERTY(int autoPlayCountdown MEMBER countdown NOTIFY changed)
    Q_PROPERTY(bool nextEpisodePopupVisible MEMBER popupVisible NOTIFY changed)
    Q_PROPERTY(bool playing READ playing NOTIFY playbackChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY playbackChanged)
    Q_PROPERTY(qint64 position READ positionMs NOTIFY playbackChanged)
    Q_PROPERTY(qint64 duration READ durationMs NOTIFY playbackChanged)

public:
    explicit FakeControlsHost(UnifiedPlayer* player, QObject* parent = nullptr);

    QString title;
    bool live = false;
    bool hasNext = false;
    QStringList mediaInfo;
    int countdown = 10;
    bool popupVisible = false;
    bool closed = false;
    QStringList calls;
    // Tell QML after changing the fields above.
    void notify() { emit changed(); }

    UnifiedPlayer* player() const { return m_player; }
    bool playing() const { return m_player && !m_player->isDisposed() && m_player->isPlaying(); }
    bool buffering() const { return m_player && !m_player->isDisposed() && m_player->isBuffering(); }
    qint64 positionMs() const;
    qint64 durationMs() const;

    bool isClosed() const override { return closed; }
    bool isLive() const override { return live; }
    bool hasNextEpisode() const override { return hasNext; }
    bool isNextEpisodePopupVisible() const override { return popupVisible; }
    Duration effectivePosition() const override;
    Duration effectiveDuration() const override;
    QCoro::Task<> seekToPosition(Duration target) override;
    void togglePlayback() override;
    void exit() override { calls << QStringLiteral("exit"); }
    void navigateToNextEpisode(bool completed) override { calls << (completed ? QStringLiteral("next completed") : QStringLiteral("next")); }
    void cancelAutoPlay() override { calls << QStringLiteral("cancel"); }

signals:
    void changed();
    void playbackChanged();

private:
    QPointer<UnifiedPlayer> m_player;
};

}  // namespace velto::test
