/*
 * Hands a player's session from the UI thread to the render thread and ties the display lock to
 * playback. The item keeps its own reference to the session, and the renderer copies it in
 * synchronize() before render() draws with it. Changing, disposing or destroying the player clears
 * the item's reference first; the renderer's copy goes at the following synchronisation. Playing,
 * disposal and destruction signals all end in updateWakeLock(), which works out the lock afresh
 * from the player's state.
 */
#include "features/player/engine/VideoSurface.h"

#include "features/player/engine/MediaKitPlayer.h"
#include "features/player/engine/MpvSession.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

namespace velto {

namespace {

class VideoSurfaceRenderer final : public QQuickFramebufferObject::Renderer {
public:
    ~VideoSurfaceRenderer() override
    {
        if (m_session)
            m_session->freeRenderContext(this);
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void synchronize(QQuickFramebufferObject* item) override
    {
        auto session = static_cast<VideoSurface*>(item)->session();
        // The renderer's own reference keeps the old session alive until its render context has
        // been freed here, on the render thread.
        if (session != m_session) {
            if (m_session)
                m_session->freeRenderContext(this);
            m_session = std::move(session);
        }
        if (m_session)
            m_session->setFrameTarget(this, item);
    }

    void render() override
    {
        QOpenGLFramebufferObject* fbo = framebufferObject();
        bool drawn = false;
        if (m_session && m_session->createRenderContext(this))
            drawn = m_session->render(this, static_cast<int>(fbo->handle()), fbo->width(), fbo->height());
        // Without a session, or when the context or the drawing fails, the framebuffer is painted
        // opaque black so that no undefined or stale content shows.
        if (!drawn) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        // libmpv leaves its own OpenGL state behind.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    std::shared_ptr<MpvSession> m_session;
};

}  // namespace

VideoSurface::VideoSurface(QQuickItem* parent) : QQuickFramebufferObject(parent)
{
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationSuspended)
            pauseForBackground();
    });
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, &VideoSurface::pauseForBackground);
}

VideoSurface::~VideoSurface()
{
    if (m_session)
        m_session->forgetFrameTarget(this);
}

QQuickFramebufferObject::Renderer* VideoSurface::createRenderer() const
{
    return new VideoSurfaceRenderer;
}

void VideoSurface::setPlayer(UnifiedPlayer* player)
{
    if (player == m_player)
        return;
    // Links to the former player must go first, or its later disposal would drop the new player's
    // session.
    for (const auto& c : std::as_const(m_playerConnections))
        disconnect(c);
    m_playerConnections.clear();
    dropSession();
    m_player = player;
    // Any other kind of player leaves the session null: the surface stays black, yet the display
    // lock still follows its playing state.
    if (auto* engine = qobject_cast<MediaKitPlayer*>(player))
        m_session = engine->session();
    if (player) {
        m_playerConnections << connect(player, &UnifiedPlayer::playingStream, this, &VideoSurface::updateWakeLock)
                            << connect(player, &UnifiedPlayer::disposed, this, [this] {
                                   dropSession();
                                   updateWakeLock();
                               })
                            << connect(player, &QObject::destroyed, this, [this] {
                                   // Qt clears a QPointer before it emits destroyed, so
                                   // updateWakeLock() finds no player here and gives up the lock.
                                   dropSession();
                                   updateWakeLock();
                               });
    }
    updateWakeLock();
    update();
    emit playerChanged();
}

void VideoSurface::dropSession()
{
    if (!m_session)
        return;
    // This needs the session, so it comes before the reset.
    m_session->forgetFrameTarget(this);
    // The renderer frees the render context and lets go of the engine at the next synchronisation.
    m_session.reset();
    update();
}

void VideoSurface::updateWakeLock()
{
    const bool awake = m_player && !m_player->isDisposed() && m_player->isPlaying();
    // Repeated signals with the same outcome stop here and emit no change.
    if (awake == m_wakeLock.isHeld())
        return;
    m_wakeLock.set(awake);
    emit keepsDisplayAwakeChanged();
}

void VideoSurface::pauseForBackground()
{
    if (m_player && !m_player->isDisposed() && m_player->isPlaying())
        m_player->pause();
}

}  // namespace velto
