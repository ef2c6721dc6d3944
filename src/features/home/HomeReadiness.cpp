/*
 * Works out how long the home page waits before each automatic reload, from the settings in
 * HomeTimings.
 */
#include "features/home/HomeReadiness.h"

#include <algorithm>

namespace velto {

const Provider<HomeTimings> homeTimingsProvider(QStringLiteral("homeTimingsProvider"), [](Ref) { return HomeTimings{}; });

std::optional<std::chrono::milliseconds> retryDelay(const HomeTimings& timings, int count)
{
    if (count >= timings.retries)
        return std::nullopt;
    // With the default timings, counts 0 to 4 give 2, 4, 8, 16 and 30 seconds (32 before the cap).
    const std::chrono::milliseconds doubled = timings.retryBase * (qint64(1) << count);
    return std::min(doubled, timings.retryCap);
}

}  // namespace velto
