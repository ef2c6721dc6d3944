// What the replay-form detection reads from a provider: which programmes of a channel's listings
// it probes, and whether a probe's reply is media. Pure, so that any listing or reply a server
// sends can be tried on them alone.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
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
    bool operator==(const CatchupProbePlan&) const = default;
};

inline constexpr int kMaxProbedListings = 3;
// Listings that start later than this after now are not replayable yet.
inline constexpr qint64 kCatchupFutureToleranceSeconds = 300;
// The bytes the listing walk may read past a text's end (simdjson's padding, checked where it is
// used).
inline constexpr qsizetype kCatchupListingPadding = 64;

// Walks the listings from the newest: a listing without both times, with a time before 1970,
// with its stop not after its start or starting in the future is passed over; a length under one
// minute probes an hour.
CatchupProbePlan planCatchupProbes(const QJsonArray& listings, qint64 nowSeconds);
// The same over the listings' texts (as catchupListingTexts gives them), reading only the ones
// the walk reaches, each parsed alone and let go.
CatchupProbePlan planCatchupProbes(const std::vector<QByteArrayView>& listings, qint64 nowSeconds);

// The elements of a list's text, each one's text a view into it, when the whole text reads as a
// JSON list (simdjson's scan of it, UTF-8 and no bare control character in a string, then the same
// check as QJsonDocument's over it): simdjson walks the list and QJsonDocument reads each element
// alone, so that no more than one is ever held parsed. kCatchupListingPadding bytes after the
// text's end must be readable.
std::optional<std::vector<QByteArrayView>> catchupListingTexts(QByteArrayView text);

// Whether a probe's reply (status, lower-case "Content-Type", first bytes) answers with media.
bool probeAnswersWithMedia(int status, const QByteArray& contentType, const QByteArray& body);

}  // namespace velto
