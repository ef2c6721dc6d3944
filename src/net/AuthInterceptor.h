// The bearer token on every backend request, and its renewal when the backend answers 401:
// one refresh on a separate client, then one repetition of the request through the shared client.
// A refresh the backend refuses deletes the tokens and forces a logout; a refresh that gets no
// usable reply (time-out, throttling, server error) leaves everything as it was. The renewal's
// parts (the refresh request, its reply's tokens, what counts as a refusal) serve the sign-in
// state's renewal ahead of time too.
#pragma once

#include "net/HttpClient.h"

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace velto {

class TokenStorage;

namespace backend {
// Both time-outs of a token renewal.
inline constexpr Milliseconds kRefreshTimeout{10'000};
}  // namespace backend

struct TokenPair {
    QString access;
    QString refresh;
};

// "tokens"."access_token" and "tokens"."refresh_token" of a reply, both non-empty texts.
std::optional<TokenPair> readTokenPair(const QJsonValue& reply);

// POST "/auth/refresh" on a client made for this one request (same base URL, 10 s connect and
// receive time-outs, JSON, no interceptors).
QCoro::Task<HttpResponse> requestTokenRefresh(QUrl baseUrl, QString refreshToken);

// A renewal the backend refused: a reply with a 4xx status other than 408 and 429. A time-out,
// a throttled request, a server error or no reply at all leave the tokens as they are.
bool isRefusedRenewal(const HttpException& error);

// The process-wide logout that a refused renewal triggers; set by the sign-in state.
using ForceLogoutHook = std::function<void()>;
void setOnForceLogout(ForceLogoutHook hook);
const ForceLogoutHook& onForceLogout();

class AuthInterceptor : public HttpInterceptor {
public:
    // Marks a request as the repetition made after a renewal.
    static constexpr auto kRepetitionOption = "auth.repetition";

    AuthInterceptor(HttpClient* client, std::shared_ptr<TokenStorage> tokens) : m_client(client), m_tokens(std::move(tokens)) {}

    QCoro::Task<> onRequest(HttpRequest& request) override;
    QCoro::Task<std::optional<HttpResponse>> onError(const HttpRequest& request, const HttpException& error) override;

    // Sign-in requests under "/auth/" go without a token, except the two that act for the
    // signed-in user (a device confirmation, the logout of all devices).
    static bool carriesToken(const QString& path);
    // A 401 on these is not a token problem: sign-in requests, and the profile unlock (wrong PIN).
    static bool mayRenewOn401(const QString& path);

private:
    QPointer<HttpClient> m_client;
    std::shared_ptr<TokenStorage> m_tokens;
};

}  // namespace velto
