// The memory caches of decoded images. Each image layer registers how to empty its cache; a
// logout empties them all, the images still on screen included, so nothing of one account shows
// for the next.
#pragma once

#include <functional>

namespace velto {

class DecodedImageCache {
public:
    DecodedImageCache() = delete;
    using Clear = std::function<void()>;

    // Returns an id for unregisterCache().
    static int registerCache(Clear clear);
    static void unregisterCache(int id);
    static void clearAll();
};

}  // namespace velto
