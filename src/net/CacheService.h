// The response cache of the shared backend client. Every GET goes to the network; each 2xx reply
// is stored (one per address: path and query); when a GET fails without a reply, or with 304,
// 500, 502, 503 or 504, a stored reply up to 7 days old is delivered instead, as a success. The
// device-code poll and the source credentials are never stored nor served.
//
// The store lives in the cache folder, encrypted (AES-256-GCM) under a random key kept in the
// system keyring; file names are keyed hashes. Without a persistent keyring the replies stay in
// memory for this run only. The store is reachable as soon as init() begins and opens once the key
// is read: replies to keep wait in memory until then, and a failed GET waits for it before it looks
// for a stored reply, so nothing is read or written without the key. Each container has one
// (cacheServiceProvider).
#pragma once

#include "net/HttpClient.h"
#include "state/Container.h"

#include <QFuture>
#include <QString>
#include <chrono>
#include <memory>

namespace velto {

class SecureStore;

// Cache settings carried by one request (CacheService::contentCache()).
struct CacheOptions {
    std::chrono::seconds maxStale{604800};
    void applyTo(HttpRequest& request) const;
};

class CacheService {
public:
    // Closed until init() begins.
    CacheService();
    ~CacheService();
    CacheService(const CacheService&) = delete;
    CacheService& operator=(const CacheService&) = delete;

    static constexpr std::chrono::seconds kMaxStale{604800};
    // The secure-storage entry that holds the store's key.
    static constexpr auto kKeyName = "response_cache_key";
    // The sub-folder of the application cache folder that belongs to this store alone.
    static constexpr auto kFolderName = "backend-responses";

    // The store's folder in the application cache folder.
    static QString defaultFolder();
    // Opens the store in a folder, with its key in that secure storage. Begun at start-up before
    // anything reaches the backend; the key is asked for once `keyAfter` is done (the start lets
    // the first page's reads of the secure storage go first); done once the key is read.
    QCoro::Task<> init(QString folder, std::shared_ptr<SecureStore> secrets, QFuture<void> keyAfter = QtFuture::makeReadyFuture());
    // True once the store is open (its key read).
    bool isInitialised() const;
    // True when replies are kept on disk; false when they live in memory for this run (or the
    // store is not open yet).
    bool isPersistent() const;
    QString folder() const;

    // A new response-cache interceptor over this store; null before init began.
    std::shared_ptr<HttpInterceptor> interceptor() const;
    // The cache settings, to pass explicitly with a GET. Fails before init began.
    CacheOptions contentCache() const;
    // Empties the store (it stays open; one still opening is emptied as it opens and this waits
    // for it); does nothing before init began.
    QCoro::Task<> clear();
    // Returns once the replies kept so far are on disk: the store writes on a thread of its own.
    void waitForWrites();

    // Whether replies to this request path may be stored and served at all.
    static bool isCacheablePath(const QString& path);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The container's response cache, made closed on first read; the application opens it at start.
extern const Provider<std::shared_ptr<CacheService>> cacheServiceProvider;

}  // namespace velto
