// The picture of a player: a Qt Quick item that libmpv draws into through its OpenGL render
// API, fitted inside the item with the aspect kept and black around it. It keeps the display
// awake while its player plays, and pauses a playing player when the application is suspended
// or quits (without resuming it later). VideoView.qml puts the subtitles over it.
//
// The item never holds libmpv state itself: its renderer (on the render thread) holds the
// player's MpvSession, so the item, its page or the player may go in any order.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"
#include "platform/DisplayWakeLock.h"

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velto {

class MpvSession;

class VideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velto::UnifiedPlayer* player READ player WRITE setPlayer NOTIFY playerChanged)
    Q_PROPERTY(bool keepsDisplayAwake READ keepsDisplayAwake NOTIFY keepsDisplayAwakeChanged)

public:
    explicit VideoSurface(QQuickItem* parent = nullptr);
    ~VideoSurface() override;

    Renderer* createRenderer() const override;

    UnifiedPlayer* player() const { return m_player; }
    void setPlayer(UnifiedPlayer* player);
    bool keepsDisplayAwake() const { return m_wakeLock.isHeld(); }

    // Read by the renderer while the scene graph synchronises (UI thread blocked).
    std::shared_ptr<MpvSession> session() const { return m_session; }

signals:
    void playerChanged();
    void keepsDisplayAwakeChanged();

private:
    void dropSession();
    void updateWakeLock();
    void pauseForBackground();

    QPointer<UnifiedPlayer> m_player;
    std::shared_ptr<MpvSession> m_session;
    QList<QMetaObject::Connection> m_playerConnections;
    DisplayWakeLockHolder m_wakeLock;
};

}  // namespace velto
