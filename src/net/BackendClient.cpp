#include "net/BackendClient.h"

#include "net/ApiPaths.h"
#include "net/AuthInterceptor.h"
#include "net/CacheService.h"
#include "storage/TokenStorage.h"

namespace velto {

const Provider<QUrl> backendUrlProvider(
    QStringLiteral("backendUrlProvider"), [](Ref) { return QUrl(QStringLiteral(VELTO_BACKEND_URL)); });

const Provider<std::shared_ptr<HttpClient>> dioProvider(QStringLiteral("dioProvider"), [](Ref ref) {
    HttpClientOptions options;
    options.baseUrl = ref.watch(backendUrlProvider);
    options.connectTimeout = backend::kConnectTimeout;
    options.receiveTimeout = backend::kReceiveTimeout;
    options.bodyLimit = backend::kBodyLimit;
    options.headers.insert("Content-Type", "application/json");
    auto client = std::make_shared<HttpClient>(std::move(options));
    client->addInterceptor(std::make_shared<AuthInterceptor>(client.get(), ref.watch(tokenStorageProvider)));
    // The cache begins to open at start-up, before any client is made; a client made before that
    // carries no cache for the rest of the run.
    if (auto cache = ref.watch(cacheServiceProvider)->interceptor())
        client->addInterceptor(std::move(cache));
    return client;
});

}  // namespace velto
