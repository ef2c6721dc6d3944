// What the replay-form detection reads from a provider: which programmes of a channel's listings
// it probes, and whether a probe's reply is media. Pure, so that any listing or reply a server
// sends can be tried on them alone.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <vector>

namespace velto {

// One replay to probe: its start (seconds since 1970) and its length in whole minutes.
struct CatchupProbeTarget {
    qint64 start = 0;
    qint64 minutes = 0;
    bool operator==(const CatchupProbeTarget&) const = default;
};

struct CatchupProbePlan {
    // Newest first, at most kMaxProbedListings.
    std::vector<CatchupProbeTarget> targets;
    // The walk stopped at a listing that is no object: the detection fails with this text once
    // the targets before it have been probed without an answer.
    std::optional<QString> fault;
};

inline constexpr int kMaxProbedListings = 3;
// Listings that start later than this after now are not replayable yet.
inline constexpr qint64 kCatchupFutureToleranceSeconds = 300;

// Walks the listings from the newest: a listing without both times, with a time before 1970,
// with its stop not after its start or starting in the future is passed over; a length under one
// minute probes an hour.
CatchupProbePlan planCatchupProbes(const QJsonArray& listings, qint64 nowSeconds);

// Whether a probe's reply (status, lower-case "Content-Type", first bytes) answers with media.
bool probeAnswersWithMedia(int status, const QByteArray& contentType, const QByteArray& body);

}  // namespace velto
