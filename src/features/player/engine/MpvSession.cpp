#include "features/player/engine/MpvSession.h"

#include "features/player/engine/MediaEngine.h"
#include "features/player/engine/MpvProperties.h"

#include <QDebug>
#include <QOpenGLContext>
#include <QQuickItem>
#include <QThreadPool>
#include <QVariantList>
#include <QVariantMap>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velto {

namespace {

// The engine's settings before any preset. Scripts and youtube-dl would run outside programs; a
// playlist that a server sends opens no local file and no special address (load-unsafe-playlists,
// libmpv's default, kept whatever a build defaults to); the end of an item must stay observable
// (keep-open); a machine without a working audio device still plays, with its timing and audio
// format (audio-fallback-to-null); the view draws text subtitles itself (sub-visibility, switched
// on for picture subtitles); rendering must never wait for the frame's display time, which would
// stall the scene graph (video-timing-offset).
constexpr std::pair<const char*, const char*> kEngineSettings[] = {
    {mpv::kVideoOutput, "libmpv"},
    {mpv::kYtdl, "no"},
    {mpv::kLoadScripts, "no"},
    {mpv::kLoadUnsafePlaylists, "no"},
    {mpv::kKeepOpen, "yes"},
    {mpv::kAudioFallbackToNull, "yes"},
    {mpv::kAudioClientName, "Velto Player"},
    {mpv::kSubVisibility, "no"},
    {mpv::kVideoTimingOffset, "0"},
};

// The engine's decoders, demuxer and their threads free tens of MB as it ends, most of them in the
// arenas of threads now gone; glibc keeps such freed memory resident until it is trimmed, so each
// playback would leave its share behind.
void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void* getProcAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(QByteArray(name))) : nullptr;
}

}  // namespace

std::shared_ptr<MpvSession> MpvSession::create()
{
    mpv_handle* handle = mpv_create();
    if (!handle)
        throw MediaEngineError(QStringLiteral("mpv_create() failed"));
    for (const auto& [name, value] : kEngineSettings) {
        if (const int status = mpv_set_option_string(handle, name, value); status < 0)
            qDebug().noquote() << "[Player] libmpv refused" << name << "=" << value << ":" << mpv_error_string(status);
    }
    if (const int status = mpv_initialize(handle); status < 0) {
        mpv_terminate_destroy(handle);
        throw MediaEngineError(QStringLiteral("mpv_initialize() failed: %1").arg(QString::fromUtf8(mpv_error_string(status))));
    }
    std::shared_ptr<MpvSession> session(new MpvSession(handle));
    mpv_set_wakeup_callback(handle, &MpvSession::wakeup, session.get());
    return session;
}

MpvSession::MpvSession(mpv_handle* handle) : m_handle(handle) {}

MpvSession::~MpvSession()
{
    if (m_renderContext) {
        // Every renderer frees its context before letting go of the session.
        qWarning() << "[Player] engine released while its render context exists";
        mpv_render_context_free(m_renderContext);
    }
    mpv_set_wakeup_callback(m_handle, nullptr, nullptr);
    // Termination waits for the engine's threads (a network read may be in progress): neither the
    // UI thread nor the render thread waits for it.
    mpv_handle* handle = m_handle;
    const auto terminate = [handle] {
        mpv_terminate_destroy(handle);
        returnFreedMemory();
    };
    if (QThreadPool* pool = QThreadPool::globalInstance())
        pool->start(terminate);
    else
        terminate();
}

void MpvSession::attach(QObject* context, std::function<void()> onWakeup, std::function<void(bool)> onRenderContext)
{
    std::lock_guard lock(m_mutex);
    m_context = context;
    m_onWakeup = std::move(onWakeup);
    m_onRenderContext = std::move(onRenderContext);
    // libmpv calls the wake-up only when its queue was read since the last one: read what came
    // before the attachment, which also re-arms it.
    m_wakeupPending.store(true);
    QMetaObject::invokeMethod(m_context, [fn = m_onWakeup] { fn(); }, Qt::QueuedConnection);
}

void MpvSession::detach()
{
    std::lock_guard lock(m_mutex);
    m_context = nullptr;
    m_onWakeup = nullptr;
    m_onRenderContext = nullptr;
}

void MpvSession::wakeup(void* data)
{
    auto* self = static_cast<MpvSession*>(data);
    if (self->m_wakeupPending.exchange(true))
        return;
    std::lock_guard lock(self->m_mutex);
    if (!self->m_context) {
        self->m_wakeupPending.store(false);
        return;
    }
    QMetaObject::invokeMethod(self->m_context, [fn = self->m_onWakeup] { fn(); }, Qt::QueuedConnection);
}

void MpvSession::frameReady(void* data)
{
    auto* self = static_cast<MpvSession*>(data);
    std::lock_guard lock(self->m_mutex);
    if (self->m_frameTarget)
        QMetaObject::invokeMethod(self->m_frameTarget, &QQuickItem::update, Qt::QueuedConnection);
}

bool MpvSession::createRenderContext(const void* owner)
{
    if (m_renderContext)
        return m_renderOwner == owner;
    mpv_opengl_init_params gl{&getProcAddress, nullptr};
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (const int status = mpv_render_context_create(&m_renderContext, m_handle, params); status < 0) {
        qWarning().noquote() << "[Player] the video view cannot draw through libmpv:" << mpv_error_string(status);
        m_renderContext = nullptr;
        return false;
    }
    m_renderOwner = owner;
    mpv_render_context_set_update_callback(m_renderContext, &MpvSession::frameReady, this);
    m_renderReady.store(true);
    std::lock_guard lock(m_mutex);
    if (m_context && m_onRenderContext)
        QMetaObject::invokeMethod(m_context, [fn = m_onRenderContext] { fn(true); }, Qt::QueuedConnection);
    return true;
}

void MpvSession::setFrameTarget(const void* owner, QQuickItem* item)
{
    if (m_renderOwner && m_renderOwner != owner)
        return;
    std::lock_guard lock(m_mutex);
    m_frameTarget = item;
}

bool MpvSession::render(const void* owner, int fbo, int width, int height)
{
    if (!m_renderContext || m_renderOwner != owner)
        return false;
    mpv_opengl_fbo target{fbo, width, height, 0};
    int flipY = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    return mpv_render_context_render(m_renderContext, params) >= 0;
}

void MpvSession::freeRenderContext(const void* owner)
{
    if (!m_renderContext || m_renderOwner != owner)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_frameTarget = nullptr;
    }
    if (!QOpenGLContext::currentContext())
        qWarning() << "[Player] render context freed without a current OpenGL context";
    mpv_render_context_free(m_renderContext);
    m_renderContext = nullptr;
    m_renderOwner = nullptr;
    m_renderReady.store(false);
    std::lock_guard lock(m_mutex);
    if (m_context && m_onRenderContext)
        QMetaObject::invokeMethod(m_context, [fn = m_onRenderContext] { fn(false); }, Qt::QueuedConnection);
}

void MpvSession::forgetFrameTarget(QQuickItem* item)
{
    std::lock_guard lock(m_mutex);
    if (m_frameTarget == item)
        m_frameTarget = nullptr;
}

QVariant mpvNodeToVariant(const mpv_node& node)
{
    switch (node.format) {
    case MPV_FORMAT_STRING:
    case MPV_FORMAT_OSD_STRING:
        return QString::fromUtf8(node.u.string);
    case MPV_FORMAT_FLAG:
        return node.u.flag != 0;
    case MPV_FORMAT_INT64:
        return static_cast<qlonglong>(node.u.int64);
    case MPV_FORMAT_DOUBLE:
        return node.u.double_;
    case MPV_FORMAT_NODE_ARRAY: {
        QVariantList list;
        for (int i = 0; i < node.u.list->num; ++i)
            list.append(mpvNodeToVariant(node.u.list->values[i]));
        return list;
    }
    case MPV_FORMAT_NODE_MAP: {
        QVariantMap map;
        for (int i = 0; i < node.u.list->num; ++i)
            map.insert(QString::fromUtf8(node.u.list->keys[i]), mpvNodeToVariant(node.u.list->values[i]));
        return map;
    }
    default:
        return {};
    }
}

}  // namespace velto
