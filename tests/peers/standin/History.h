// What the watch history keeps that other families read: the statistics are computed from the
// history entries, their episodes and the watch time. The watch time (table watch_time) is, per
// profile, title and local day ("YYYY-MM-DD"), how far the title's position moved on in that
// day's reports; seeking back or marking by hand adds nothing, and removing a title from the
// history removes its time.
#pragma once

#include "Server.h"

namespace standin {

// The episodes of a series that count as watched (a condition over history_episodes).
inline constexpr const char* kWatchedEpisode =
    "(manually_watched = 1 OR (duration_seconds > 0 AND progress_seconds * 10 >= duration_seconds * 9))";

// The local day of a moment on the server's clock, as watch_time keeps it.
std::string localDay(std::int64_t unixSeconds);

}  // namespace standin
