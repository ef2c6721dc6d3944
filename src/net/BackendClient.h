// The shared client of the product's backend (`dioProvider`): the base URL, a 10 s connect and
// 600 s receive time-out, JSON bodies, and two interceptors in this order: the bearer token with
// its renewal on a 401 (AuthInterceptor), then the response cache. Token renewals themselves go
// through short-lived clients without interceptors.
#pragma once

#include "net/HttpClient.h"
#include "state/Container.h"

#include <QUrl>
#include <memory>
#include <optional>

namespace velto {

// The backend's base address (ends in "/api"); a constant of the build, overridden by tests.
extern const Provider<QUrl> backendUrlProvider;
// The shared backend client, built on first read, living as long as the container.
extern const Provider<std::shared_ptr<HttpClient>> dioProvider;

namespace backend {
inline constexpr Milliseconds kConnectTimeout{10'000};
inline constexpr Milliseconds kReceiveTimeout{600'000};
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

}  // namespace velto
