// One live address playing in one engine, as the zapping live-TV player plays a channel: the
// engine from playerFactoryProvider, the live buffer preset written before the address opens,
// the media badges (the channel's own until the engine tells better ones) and a LiveRecovery
// that keeps the stream going. A channel switch makes a new one for the next channel and
// releases the old one once the new one exists; the screen holds the recovery of both while
// the switch runs.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"
#include "features/player/LiveRecovery.h"
#include "features/player/MediaBadges.h"
#include "state/Container.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velto {

class LivePlayback : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the live-TV player")
    Q_PROPERTY(velto::UnifiedPlayer* player READ player CONSTANT)
    Q_PROPERTY(bool playing READ isPlaying NOTIFY playingChanged)
    Q_PROPERTY(QStringList mediaInfo READ mediaInfo NOTIFY mediaInfoChanged)
    Q_PROPERTY(bool streamUnavailable READ streamUnavailable NOTIFY streamUnavailableChanged)

public:
    // A new engine for `url`; `badges` are the channel's own. Throws MediaEngineError when the
    // engine cannot start. Nothing is opened before start().
    LivePlayback(Container& container, QString url, QStringList badges, QObject* parent = nullptr);
    ~LivePlayback() override;

    // Writes the live preset, then opens the address (a preset that fails is logged and the
    // address opens anyway). Nothing opens once released.
    QCoro::Task<> start();
    // Play/Pause: pauses a playing stream (recovery waits for the user) or resumes it.
    void togglePause();
    // The screen switches channels: no restart until it lets go.
    void setHeld(bool held);
    // The screen is leaving: nothing restarts any more.
    void setExiting();
    // Stops following the engine and releases it (the engine goes without being waited for).
    void release();
    // Releases `playback` and deletes it once the engine's release has run.
    static void discard(std::unique_ptr<LivePlayback> playback);

    UnifiedPlayer* player() const { return m_player.get(); }
    const QString& url() const { return m_url; }
    bool isPlaying() const { return m_isPlaying; }
    bool isUserPaused() const { return m_recovery && m_recovery->isUserPaused(); }
    bool isReleased() const { return m_released; }
    QStringList mediaInfo() const { return m_badges ? m_badges->badges() : QStringList(); }
    bool streamUnavailable() const { return m_recovery && m_recovery->streamUnavailable(); }
    LiveRecovery* recovery() const { return m_recovery.get(); }

signals:
    void playingChanged();
    void mediaInfoChanged();
    void streamUnavailableChanged();

private:
    const QString m_url;
    std::unique_ptr<UnifiedPlayer> m_player;
    // Made after the engine and gone before it.
    std::unique_ptr<MediaBadges> m_badges;
    std::unique_ptr<LiveRecovery> m_recovery;
    bool m_isPlaying = false;
    bool m_released = false;
};

}  // namespace velto
