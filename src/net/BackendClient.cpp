#include "net/BackendClient.h"

#include "net/ApiPaths.h"
#include "net/AuthInterceptor.h"
#include "net/CacheService.h"

#include <QJsonObject>

namespace velto {

const Provider<QUrl> backendUrlProvider(QStringLiteral("backendUrlProvider"), [](Ref) { return QUrl(QStringLiteral(VELTO_BACKEND_URL)); });

namespace {

HttpClientOptions backendOptions(const QUrl& baseUrl, Milliseconds connect, Milliseconds receive)
{
    HttpClientOptions o;
    o.baseUrl = baseUrl;
    o.connectTimeout = connect;
    o.receiveTimeout = receive;
    o.headers.insert("Content-Type", "application/json");
    return o;
}

}  // namespace

const Provider<std::shared_ptr<HttpClient>> dioProvider(QStringLiteral("dioProvider"), [](Ref ref) {
    auto client = std::make_shared<HttpClient>(backendOptions(ref.watch(backendUrlProvider), backend::kConnectTimeout, backend::kReceiveTimeout));
    client->addInterceptor(std::make_shared<AuthInterceptor>(client.get()));
    // Opened at start-up; a client made before that carries no cache for the rest of the run.
    if (auto cache = CacheService::interceptor())
        client->addInterceptor(std::move(cache));
    return client;
});

std::optional<TokenPair> readTokenPair(const QJsonValue& reply)
{
    const QJsonValue tokens = reply.toObject().value(QStringLiteral("tokens"));
    const QJsonValue access = tokens.toObject().value(QStringLiteral("access_token"));
    const QJsonValue refresh = tokens.toObject().value(QStringLiteral("refresh_token"));
    if (!access.isString() || !refresh.isString() || access.toString().isEmpty() || refresh.toString().isEmpty())
        return std::nullopt;
    return TokenPair{access.toString(), refresh.toString()};
}

QCoro::Task<HttpResponse> requestTokenRefresh(QUrl baseUrl, QString refreshToken)
{
    HttpClient client(backendOptions(baseUrl, backend::kRefreshTimeout, backend::kRefreshTimeout));
    QJsonObject body;  // not a braced list: g++ 12 miscompiles those inside coroutines
    body.insert(QStringLiteral("refresh_token"), refreshToken);
    co_return co_await client.post(QString::fromLatin1(api::kRefresh), body);
}

bool isRefusedRenewal(const HttpException& error)
{
    if (!error.hasResponse())
        return false;
    const int status = error.status();
    return status >= 400 && status <= 499 && status != 408 && status != 429;
}

}  // namespace velto
