/*
 * Keeps one clear callback per image cache under a growing id, and clearAll() runs them in order
 * of registration.
 */
#include "ui/images/DecodedImageCache.h"

#include <map>

namespace velto {

namespace {

struct Registry {
    std::map<int, DecodedImageCache::Clear> caches;
    int nextId = 1;
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

int DecodedImageCache::registerCache(Clear clear)
{
    auto& r = registry();
    const int id = r.nextId++;
    r.caches.emplace(id, std::move(clear));
    return id;
}

void DecodedImageCache::unregisterCache(int id)
{
    registry().caches.erase(id);
}

void DecodedImageCache::clearAll()
{
    // Copied: a cache may unregister itself while it is emptied.
    const auto caches = registry().caches;
    // A callback unregistered during the loop still runs from the copy; one registered meanwhile
    // waits for the next clearAll().
    for (const auto& [id, clear] : caches)
        if (clear)
            clear();
}

}  // namespace velto
