/*
 * Puts the stored access token on outgoing requests and, when one comes back with 401, renews the
 * token pair and sends the request once more. The path decides first whether a request carries a
 * token and whether its 401 may lead to a renewal. A renewal ends in one of three ways: new tokens
 * and a repeated request, a refusal that clears the stored tokens and schedules the logout hook,
 * or no usable reply, which leaves the storage as it was. An empty result from the error handler
 * stands for no replacement response.
 */
#include "net/AuthInterceptor.h"

#include "net/ApiPaths.h"
#include "storage/TokenStorage.h"

#include <QDebug>
#include <QJsonObject>
#include <QTimer>

namespace velto {

namespace {

// The function-local static is built on first use, so the setter and the getter share one hook
// whatever the order of static initialisation.
ForceLogoutHook& hook()
{
    static ForceLogoutHook h;
    return h;
}

QByteArray bearer(const QString& token)
{
    return "Bearer " + token.toUtf8();
}

}  // namespace

// A reply of another shape gives empty objects and undefined values instead of an error, so the
// one check below covers it. Half a pair counts as none.
std::optional<TokenPair> readTokenPair(const QJsonValue& reply)
{
    const QJsonValue tokens = reply.toObject().value(QStringLiteral("tokens"));
    const QJsonValue access = tokens.toObject().value(QStringLiteral("access_token"));
    const QJsonValue refresh = tokens.toObject().value(QStringLiteral("refresh_token"));
    if (!access.isString() || !refresh.isString() || access.toString().isEmpty() || refresh.toString().isEmpty())
        return std::nullopt;
    return TokenPair{access.toString(), refresh.toString()};
}

// The parameters are taken by value because the coroutine's frame must own them across its
// suspension.
QCoro::Task<HttpResponse> requestTokenRefresh(QUrl baseUrl, QString refreshToken)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    options.connectTimeout = backend::kRefreshTimeout;
    options.receiveTimeout = backend::kRefreshTimeout;
    // No client-wide headers: the JSON body brings its own content type.
    HttpClient client(std::move(options));
    QJsonObject body;  // not a braced list: g++ 12 miscompiles those inside coroutines
    body.insert(QStringLiteral("refresh_token"), refreshToken);
    co_return co_await client.post(QString::fromLatin1(api::kRefresh), body);
}

// Only a definite 4xx answer counts: 401 gives true, while 408, 429, 503 or no response at all
// give false, so a passing failure does not sign the user out.
bool isRefusedRenewal(const HttpException& error)
{
    if (!error.hasResponse())
        return false;
    const int status = error.status();
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

void setOnForceLogout(ForceLogoutHook h)
{
    hook() = std::move(h);
}

const ForceLogoutHook& onForceLogout()
{
    return hook();
}

// "/auth/login" and "/auth/device/poll/..." go without a token; "/auth/device/confirm/..." and
// "/auth/logout-all" carry one although they lie below "/auth/".
bool AuthInterceptor::carriesToken(const QString& path)
{
    if (!path.contains(QLatin1String("/auth/")))
        return true;
    return path.contains(QLatin1String("/device/confirm/")) || path.contains(QLatin1String(api::kLogoutAll));
}

// Narrower than carriesToken: "/auth/logout-all" carries a token, yet its 401 starts no renewal.
bool AuthInterceptor::mayRenewOn401(const QString& path)
{
    return !path.contains(QLatin1String("/auth/")) && !path.contains(QLatin1String("/unlock"));
}

QCoro::Task<> AuthInterceptor::onRequest(HttpRequest& request)
{
    if (!carriesToken(request.path))
        co_return;
    // Read at the time of sending; no copy stays in memory.
    std::optional<QString> token;
    try {
        token = co_await m_tokens->getAccessToken();
    } catch (const std::exception& e) {
        // Sent without a token: the backend's 401 then reaches the caller like any other.
        qDebug().noquote() << "[AUTH] the access token could not be read:" << e.what();
    }
    if (token && !token->isEmpty())
        request.headers.insert("Authorization", bearer(*token));
}

QCoro::Task<std::optional<HttpResponse>> AuthInterceptor::onError(const HttpRequest& request, const HttpException& error)
{
    // The mark set on a repeated request stops a second 401 from starting another renewal.
    if (error.status() != 401 || !mayRenewOn401(request.path) || request.extra.contains(QLatin1String(kRepetitionOption)))
        co_return std::nullopt;
    const std::shared_ptr<TokenStorage> tokens = m_tokens;
    std::optional<QString> refresh;
    try {
        refresh = co_await tokens->getRefreshToken();
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] the refresh token could not be read:" << e.what();
    }
    if (!refresh || refresh->isEmpty() || !m_client)
        co_return std::nullopt;
    // Copied before the next suspension; the client is tested again before it is used afterwards.
    const QUrl baseUrl = m_client->options().baseUrl;

    std::optional<TokenPair> renewed;
    bool refused = false;
    try {
        const HttpResponse reply = co_await requestTokenRefresh(baseUrl, *refresh);
        renewed = readTokenPair(reply.json);
        if (!renewed)
            qDebug().noquote() << "[AUTH] the renewal reply carries no tokens; keeping the stored ones";
    } catch (const HttpException& e) {
        refused = isRefusedRenewal(e);
        if (refused)
            qDebug().noquote() << "[AUTH] the backend refused the renewal (" << e.status() << "): signing out";
        else
            qDebug().noquote() << "[AUTH] the renewal got no usable reply:" << e.message();
    }
    if (refused) {
        // A failed deletion is only logged, so the logout hook still gets its turn.
        try {
            co_await tokens->clearAuth();
        } catch (const std::exception& e) {
            qDebug().noquote() << "[AUTH] deleting the tokens failed:" << e.what();
        }
        if (onForceLogout()) {
            // Runs after this failure went on to the caller, as a task of its own.
            QTimer::singleShot(0, [] {
                // The hook is read again because it may have been replaced or emptied before the
                // timer fires.
                if (const auto& logout = onForceLogout())
                    logout();
            });
        }
        co_return std::nullopt;
    }
    if (!renewed)
        co_return std::nullopt;
    try {
        // If two requests renew from R1 and the first stores R2, the second finds R2 here, leaves
        // it in place and repeats with its own new access token.
        const auto current = co_await tokens->getRefreshToken();
        // Signed out while the renewal ran: those tokens belong to no one now.
        if (!current || current->isEmpty())
            co_return std::nullopt;
        // Another renewal may have stored its pair meanwhile; this one still repeats its request.
        if (current == refresh)
            co_await tokens->saveTokens(renewed->access, renewed->refresh);
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] the renewed tokens could not be stored:" << e.what();
        co_return std::nullopt;
    }

    if (!m_client)
        co_return std::nullopt;
    HttpRequest repeated = request;
    repeated.headers.insert("Authorization", bearer(renewed->access));
    repeated.extra.insert(QLatin1String(kRepetitionOption), true);
    // Awaiting inside the try keeps a second failure here, so it ends in the empty result rather
    // than in an exception.
    try {
        co_return co_await m_client->fetch(std::move(repeated));
    } catch (const std::exception& e) {
        qDebug().noquote() << "[AUTH] the repeated request failed too:" << e.what();
    }
    co_return std::nullopt;
}

}  // namespace velto
