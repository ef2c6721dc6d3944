// Whether an M3U playlist address answers, before a source is created for it: HEAD, and only
// when HEAD gets no reply at all, a GET of the first 1024 bytes (read, then the transfer is cut,
// even from a server that ignores "Range"). Its own short-lived client with its own time-outs and
// user agent; every status is a reply, and one outside 200..399 fails.
#pragma once

#include "net/HttpClient.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace velto {

struct PlaylistCheckOptions {
    Milliseconds connectTimeout{15'000};
    Milliseconds receiveTimeout{15'000};
};

inline constexpr auto kPlaylistCheckUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";
inline constexpr qint64 kPlaylistCheckBytes = 1024;

// The status of the reply obtained. Fails with providerHttpFailure for a status outside
// 200..399 (a missing status counts as 0), or with the GET's own transport failure.
QCoro::Task<int> checkPlaylistReachable(QString url, PlaylistCheckOptions options = {});

}  // namespace velto
