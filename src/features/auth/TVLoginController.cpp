/*
 * Drives a login by code as a loop of coroutines and a timer. Completing the QML component asks
 * the backend for a code, a received code starts the timer, and each tick sends one poll carrying
 * the code and session number it began with. m_session ties these together: starting or stopping
 * polling raises it, so a reply whose number no longer matches is dropped. A confirmed poll stores
 * the tokens, then marks the user as signed in, then navigates, and the last step needs the page
 * to be still on show.
 */
#include "features/auth/TVLoginController.h"

#include "features/auth/AuthProvider.h"
#include "l10n/Localization.h"
#include "nav/Routes.h"
#include "net/ApiPaths.h"
#include "net/AuthInterceptor.h"
#include "net/BackendClient.h"
#include "storage/TokenStorage.h"

#include <QDebug>

namespace velto {

namespace {

// A function-local static, so the value is shared by every controller. It is read when a timer
// starts, so a change leaves a running timer at its old interval.
std::chrono::milliseconds& pollInterval()
{
    static std::chrono::milliseconds interval = TVLoginController::kPollInterval;
    return interval;
}

}  // namespace

void TVLoginController::setPollInterval(std::chrono::milliseconds interval)
{
    pollInterval() = interval;
}

TVLoginController::TVLoginController(QObject* parent) : QObject(parent)
{
    // Code and session are read at the tick, not at connect time, so one connection serves every
    // later code.
    connect(&m_timer, &QTimer::timeout, this, [this] { poll(m_polledCode, m_session); });
}

TVLoginController::~TVLoginController()
{
    m_timer.stop();
    // Ends the requests still in flight. Coroutines that resume after this find their QPointer
    // null and must not touch members.
    m_cancel->cancel();
}

void TVLoginController::componentComplete()
{
    m_container = Container::of(this);
    generateCode();
}

void TVLoginController::setRoute(RouteEntry* route)
{
    if (m_route == route)
        return;
    m_route = route;
    emit routeChanged();
}

bool TVLoginController::isShown() const
{
    // Without a route the page counts as shown; with one, it must be the router's current entry.
    if (!m_container)
        return false;
    return !m_route || m_container->read(routerProvider)->current() == m_route;
}

void TVLoginController::generateCode()
{
    generateCodeAsync();
}

QCoro::Task<> TVLoginController::generateCodeAsync()
{
    if (!m_container)
        co_return;
    stopPolling();  // the old code is done with, whatever its poll would say
    m_loading = true;
    m_expired = false;
    m_error.clear();
    emit stateChanged();
    QPointer<TVLoginController> self(this);
    // Taken after stopPolling has raised the number. For example, a first call runs as session 1,
    // and a second call before the reply makes it 2, so the first reply is dropped below.
    const int session = m_session;
    std::optional<QString> code;
    std::optional<QString> failure;
    try {
        const auto client = m_container->read(dioProvider);
        HttpRequest request;
        request.method = "POST";
        request.path = QString::fromLatin1(api::kDeviceCode);
        request.cancelToken = m_cancel;
        const HttpResponse reply = co_await client->fetch(request);
        const QJsonValue value = reply.json.toObject().value(QStringLiteral("code"));
        if (value.isString() && !value.toString().isEmpty())
            code = value.toString();
    } catch (const HttpException& e) {
        qDebug().noquote() << "[TV_LOGIN] obtaining a code failed:" << e.message();
        if (const auto text = e.backendError(); text && !text->isEmpty())
            failure = *text;
    } catch (const std::exception& e) {
        qDebug().noquote() << "[TV_LOGIN] obtaining a code failed:" << e.what();
    }
    // self is tested first because m_session may only be read while the object lives.
    if (!self || session != m_session)
        co_return;  // closed, or a newer request took over
    m_loading = false;
    if (code) {
        m_code = *code;
        emit stateChanged();
        startPolling(*code);
        co_return;
    }
    // The backend's own non-empty text wins. A transport failure or a reply without a usable code
    // gets the general message.
    m_error = failure.value_or(contextlessLocalizations().tvLoginCodeFailed());
    emit stateChanged();
}

void TVLoginController::startPolling(const QString& code)
{
    // Raises the session once more, so polls of this code carry a different number from the
    // request that obtained it.
    stopPolling();
    m_polledCode = code;
    // The first poll happens one interval after the start.
    m_timer.start(pollInterval());
    emit stateChanged();
}

void TVLoginController::stopPolling()
{
    m_timer.stop();
    ++m_session;
}

// The code comes by value because the coroutine outlives the call, and m_polledCode may change
// while it waits.
QCoro::Task<> TVLoginController::poll(QString code, int session)
{
    if (!m_container)
        co_return;
    QPointer<TVLoginController> self(this);
    // Held apart from the controller, so that a confirmation already received can still be stored
    // after the page is gone.
    QPointer<Container> container(m_container);
    QString status;
    std::optional<TokenPair> tokens;
    try {
        const auto client = m_container->read(dioProvider);
        HttpRequest request;
        request.path = api::devicePollPath(code);
        request.cancelToken = m_cancel;
        // Ticks do not wait for each other: a slow reply may overlap the next one.
        const HttpResponse reply = co_await client->fetch(request);
        status = reply.json.toObject().value(QStringLiteral("status")).toString();
        tokens = readTokenPair(reply.json);
    } catch (const std::exception&) {
        // Silent: the next tick polls again.
        co_return;
    }
    // Closed, a newer code, or already finished: this reply changes nothing.
    if (!self || session != m_session)
        co_return;
    if (status == QLatin1String("expired")) {
        stopPolling();
        m_expired = true;
        emit stateChanged();
        co_return;
    }
    // Any other status, or a confirmation without readable tokens, leaves the timer running and
    // the next tick asks again.
    if (status != QLatin1String("confirmed") || !tokens)
        co_return;
    // Must come before the tokens are saved: an overlapping poll that also reports the
    // confirmation then fails the session check and cannot save them twice.
    stopPolling();
    emit stateChanged();
    if (!container)
        co_return;
    try {
        co_await container->read(tokenStorageProvider)->saveTokens(tokens->access, tokens->refresh);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[TV_LOGIN] storing the tokens failed:" << e.what();
        if (self) {
            m_error = contextlessLocalizations().tvLoginCodeFailed();
            emit stateChanged();
        }
        co_return;
    }
    // The tokens are stored: the sign-in state follows them even if the page closed meanwhile.
    if (!container)
        co_return;
    container->notifier(authProvider).setAuthenticated();
    // Someone who has moved to another page while the tokens were being stored is signed in but
    // not pulled away.
    if (self && isShown())
        container->read(routerProvider)->go(QString::fromLatin1(routes::kProfiles));
}

void TVLoginController::signInWithEmail()
{
    if (m_container)
        m_container->read(routerProvider)->replace(QString::fromLatin1(routes::kLogin));
}

}  // namespace velto
