// One libmpv engine and its render context, shared by the player (UI thread) and the renderer of
// the video view (render thread). libmpv wants the render context freed before the engine is
// destroyed, and a page may close its player while its view is still being drawn, so both hold
// the session and the engine is destroyed when the last of them lets go.
//
// The render context is created, used and freed only on the render thread, with the view's
// OpenGL context current. The session tells the player (queued to its thread) when a render
// context comes and goes, and asks the view that owns the context for a new frame when libmpv
// has one.
#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <mpv/client.h>
#include <mpv/render_gl.h>

class QQuickItem;

namespace velto {

class MpvSession {
public:
    // The engine with the app's settings. Throws MediaEngineError when libmpv cannot start.
    static std::shared_ptr<MpvSession> create();
    ~MpvSession();
    MpvSession(const MpvSession&) = delete;
    MpvSession& operator=(const MpvSession&) = delete;

    mpv_handle* handle() const { return m_handle; }

    // UI thread. `onWakeup` runs on `context`'s thread after libmpv queued events (several
    // wake-ups in a row are told once); `onRenderContext` runs there when a render context was
    // created (true) or freed (false). Cleared with detach() before `context` goes.
    void attach(QObject* context, std::function<void()> onWakeup, std::function<void(bool)> onRenderContext);
    void detach();
    // Called by the event handler before it reads the events, so that later wake-ups are told.
    void clearWakeup() { m_wakeupPending.store(false); }
    bool hasRenderContext() const { return m_renderReady.load(); }

    // Render thread, GL context current. `owner` is the renderer; only one renderer at a time
    // holds the context, the others draw nothing. createRenderContext() is true when `owner`
    // holds it afterwards.
    bool createRenderContext(const void* owner);
    // Render thread while the UI thread is blocked (synchronisation): the item that libmpv's frame
    // requests go to, unless another renderer holds the context.
    void setFrameTarget(const void* owner, QQuickItem* item);
    bool render(const void* owner, int fbo, int width, int height);
    void freeRenderContext(const void* owner);
    // UI thread: the item stops receiving frame requests (it is going away).
    void forgetFrameTarget(QQuickItem* item);

private:
    explicit MpvSession(mpv_handle* handle);
    static void wakeup(void* session);
    static void frameReady(void* session);

    mpv_handle* m_handle;
    mpv_render_context* m_renderContext = nullptr;  // render thread only
    const void* m_renderOwner = nullptr;            // render thread only
    std::atomic<bool> m_renderReady{false};
    std::atomic<bool> m_wakeupPending{false};

    std::mutex m_mutex;  // guards what follows
    QObject* m_context = nullptr;
    std::function<void()> m_onWakeup;
    std::function<void(bool)> m_onRenderContext;
    QQuickItem* m_frameTarget = nullptr;
};

// libmpv's node as a QVariant: maps, lists, texts, integers, reals, flags; nothing as invalid.
QVariant mpvNodeToVariant(const mpv_node& node);

}  // namespace velto
