// The response cache of the shared backend client. Every GET goes to the network; each 2xx reply
// is stored (one per address: path and query); when a GET fails without a reply, or with 304,
// 500, 502, 503 or 504, a stored reply up to 7 days old is delivered instead, as a success. The
// device-code poll and the source credentials are never stored nor served.
//
// The store lives in the cache folder, encrypted (AES-256-GCM) under a random key kept in the
// system keyring; file names are keyed hashes. Without a persistent keyring the replies stay in
// memory for this run only. The store is reachable as soon as init() begins and opens once the key
// is read: replies to keep wait in memory until then, and a failed GET waits for it before it looks
// for a stored reply, so nothing is read or written without the key. All static: one store per
// process.
#pragma once

#include "net/HttpClient.h"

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
    CacheService() = delete;

    static constexpr std::chrono::seconds kMaxStale{604800};
    // The secure-storage entry that holds the store's key.
    static constexpr auto kKeyName = "response_cache_key";
    // The sub-folder of the application cache folder that belongs to this store alone.
    static constexpr auto kFolderName = "backend-responses";

    // Opens the store in the application cache folder, with its key in TokenStorage's secure
    // storage. Begun at start-up before anything reaches the backend; done once the key is read.
    static QCoro::Task<> init();
    // The same with a given folder and secure storage (tests, or a folder the application chose).
    static QCoro::Task<> init(QString folder, std::shared_ptr<SecureStore> secrets);
    // True once the store is open (its key read).
    static bool isInitialised();
    // True when replies are kept on disk; false when they live in memory for this run (or the
    // store is not open yet).
    static bool isPersistent();
    static QString folder();

    // A new response-cache interceptor over the global settings; null before init began.
    static std::shared_ptr<HttpInterceptor> interceptor();
    // The global cache settings, to pass explicitly with a GET. Fails before init began.
    static CacheOptions contentCache();
    // Empties the store (it stays open; one still opening is emptied as it opens and this waits
    // for it); does nothing before init began.
    static QCoro::Task<> clear();
    // Returns once the replies kept so far are on disk: the store writes on a thread of its own.
    static void waitForWrites();
    // Closes the store: the state before init (tests).
    static void reset();

    // Whether replies to this request path may be stored and served at all.
    static bool isCacheablePath(const QString& path);
};

}  // namespace velto
