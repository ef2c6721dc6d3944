/*
 * Forwards the libmpv client functions that the program calls to a shared library opened at run
 * time, so libmpv is loaded when it is first needed. Each forwarder looks its function up on its
 * first call and keeps the pointer in a static of its own. The start-up check goes through the
 * same forwarders: it makes sure that the library is loaded, compares API versions, then creates
 * and destroys a trial handle. An empty problem text means success; otherwise the text is logged
 * and thrown.
 */
#include "features/player/engine/MediaEngine.h"

#include <QDebug>
#include <QLibrary>
#include <clocale>
#include <mpv/client.h>
#include <mpv/render.h>

namespace velto {

namespace {

// The library of the client API major version the build was made against; it stays loaded for
// the process.
struct MpvLibrary : QLibrary {
    // The upper 16 bits of the version macro are the major number. With 0x20003, the shift gives
    // 2, so Windows looks for "libmpv-2", while elsewhere QLibrary receives "mpv" and version 2.
    MpvLibrary()
#ifdef Q_OS_WIN
        : QLibrary(QStringLiteral("libmpv-%1").arg(MPV_CLIENT_API_VERSION >> 16))
#else
        : QLibrary(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16))
#endif
    {
        // A failure is not raised here; problemWithEngine() finds it through isLoaded() and
        // errorString().
        load();
    }
};

QLibrary& mpvLibrary()
{
    // Built by whichever call comes first; other threads that arrive meanwhile wait until the load
    // has finished.
    static MpvLibrary library;
    return library;
}

// The library's own definition of a function declared in its headers (null when it is missing).
template <class Function>
Function resolved(Function, const char* name)
{
    // The unnamed argument is there only for its type: callers pass the address of the forwarder
    // itself, and the cast takes the header's signature from it.
    return reinterpret_cast<Function>(mpvLibrary().resolve(name));
}

QString problemWithEngine()
{
    QLibrary& library = mpvLibrary();
    if (!library.isLoaded())
        return QStringLiteral("libmpv could not be loaded: %1").arg(library.errorString());
    // This is the forwarder below, so a library without the symbol reports 0 and fails the next
    // check as version 0.0.
    const unsigned long version = mpv_client_api_version();
    // Only the major number has to agree: a build made for 2.3 accepts 2.1 (both shift to 2) and
    // refuses 1.109.
    if ((version >> 16) != MPV_CLIENT_API_VERSION >> 16)
        return QStringLiteral("libmpv client API %1.%2 does not match the build's %3.%4")
            .arg(version >> 16).arg(version & 0xffff)
            .arg(MPV_CLIENT_API_VERSION >> 16).arg(MPV_CLIENT_API_VERSION & 0xffff);
    // The trial handle is never initialised; creating it is enough to show that libmpv accepts
    // this process.
    if (mpv_handle* probe = mpv_create()) {
        mpv_destroy(probe);
        return {};
    }
    // libmpv refuses to start under a numeric locale other than "C".
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    // setlocale() with a null locale only reads the current setting, so building the message
    // changes nothing.
    return QStringLiteral("mpv_create() failed (LC_NUMERIC is \"%1\")").arg(QString::fromLatin1(numeric ? numeric : "?"));
}

}  // namespace

void initializeMediaEngine()
{
    const QString problem = problemWithEngine();
    if (problem.isEmpty())
        return;
    qCritical().noquote() << "==== Velto Player cannot start ====\n"
                          << "The media engine (libmpv) could not be initialised:" << problem << "\n"
                          << "Reinstall the application or the libmpv library.\n"
                          << "===================================";
    // Carries the same text as the console block, so a handler can show the reason itself.
    throw MediaEngineError(problem);
}

}  // namespace velto

// libmpv's functions, passed on to the library. Those that make no handle need it loaded first:
// callers get a handle from mpv_create() only once it is.
#define VELTO_MPV_REAL(name) static const auto real = velto::resolved(&::name, #name)
// The static lives inside each expanded function, so the lookup runs once per function. Parameters
// and arguments bring their own parentheses: (ctx) turns the last line into "return real (ctx);",
// which is also valid where the result is void.
#define VELTO_MPV_PASS(result, name, parameters, arguments) \
    result name parameters                                  \
    {                                                       \
        VELTO_MPV_REAL(name);                               \
        return real arguments;                              \
    }

extern "C" {

unsigned long mpv_client_api_version(void)
{
    VELTO_MPV_REAL(mpv_client_api_version);
    return real ? real() : 0;
}

// Has a text of its own for a missing library, so an error can be worded even then.
const char* mpv_error_string(int error)
{
    VELTO_MPV_REAL(mpv_error_string);
    return real ? real(error) : "libmpv is not loaded";
}

mpv_handle* mpv_create(void)
{
    VELTO_MPV_REAL(mpv_create);
    return real ? real() : nullptr;
}

VELTO_MPV_PASS(void, mpv_free, (void* data), (data))
VELTO_MPV_PASS(int, mpv_initialize, (mpv_handle* ctx), (ctx))
VELTO_MPV_PASS(void, mpv_destroy, (mpv_handle* ctx), (ctx))
VELTO_MPV_PASS(void, mpv_terminate_destroy, (mpv_handle* ctx), (ctx))
VELTO_MPV_PASS(int, mpv_set_option_string, (mpv_handle* ctx, const char* name, const char* data), (ctx, name, data))
VELTO_MPV_PASS(int, mpv_command, (mpv_handle* ctx, const char** args), (ctx, args))
VELTO_MPV_PASS(int, mpv_command_ret, (mpv_handle* ctx, const char** args, mpv_node* result), (ctx, args, result))
VELTO_MPV_PASS(int, mpv_set_property, (mpv_handle* ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
VELTO_MPV_PASS(int, mpv_set_property_string, (mpv_handle* ctx, const char* name, const char* data), (ctx, name, data))
VELTO_MPV_PASS(int, mpv_get_property, (mpv_handle* ctx, const char* name, mpv_format format, void* data), (ctx, name, format, data))
VELTO_MPV_PASS(char*, mpv_get_property_string, (mpv_handle* ctx, const char* name), (ctx, name))
VELTO_MPV_PASS(int, mpv_observe_property, (mpv_handle* mpv, uint64_t reply_userdata, const char* name, mpv_format format),
               (mpv, reply_userdata, name, format))
VELTO_MPV_PASS(int, mpv_unobserve_property, (mpv_handle* mpv, uint64_t registered_reply_userdata), (mpv, registered_reply_userdata))
VELTO_MPV_PASS(int, mpv_request_log_messages, (mpv_handle* ctx, const char* min_level), (ctx, min_level))
VELTO_MPV_PASS(mpv_event*, mpv_wait_event, (mpv_handle* ctx, double timeout), (ctx, timeout))
VELTO_MPV_PASS(void, mpv_set_wakeup_callback, (mpv_handle* ctx, void (*cb)(void* d), void* d), (ctx, cb, d))
VELTO_MPV_PASS(int, mpv_hook_add, (mpv_handle* ctx, uint64_t reply_userdata, const char* name, int priority),
               (ctx, reply_userdata, name, priority))
VELTO_MPV_PASS(int, mpv_hook_continue, (mpv_handle* ctx, uint64_t id), (ctx, id))
VELTO_MPV_PASS(void, mpv_free_node_contents, (mpv_node* node), (node))
VELTO_MPV_PASS(int, mpv_render_context_create, (mpv_render_context** res, mpv_handle* mpv, mpv_render_param* params), (res, mpv, params))
VELTO_MPV_PASS(void, mpv_render_context_set_update_callback,
               (mpv_render_context* ctx, mpv_render_update_fn callback, void* callback_ctx), (ctx, callback, callback_ctx))
VELTO_MPV_PASS(int, mpv_render_context_render, (mpv_render_context* ctx, mpv_render_param* params), (ctx, params))
VELTO_MPV_PASS(void, mpv_render_context_free, (mpv_render_context* ctx), (ctx))

}  // extern "C"

#undef VELTO_MPV_PASS
#undef VELTO_MPV_REAL
