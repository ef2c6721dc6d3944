// Replays of past programmes on Xtream servers ("timeshift" addresses). Two forms exist:
//   script form  .../streaming/timeshift.php?...&start=2024-03-09:21-00&duration=90
//                (start in local time, optionally with seconds; length in minutes)
//   path form    .../timeshift/<user>/<password>/<minutes>/<start seconds since 1970>/<stream>.ts
// A server serves a replay only from the start its address names, so seeking rewrites the
// address for a later start and a shorter length and opens it anew; the player then shows the
// programme's own time as the new address's offset plus the engine's position.
#pragma once

#include "features/player/engine/UnifiedPlayer.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace velto {

// Sent with every request of a replay: some servers only serve replays to known players.
inline constexpr auto kReplayUserAgent = "TiviMate/5.1.0";
// (The deeper probe a replay opens with is PlayerConfig::replayProbeProperties.)
HttpHeaders replayHttpHeaders();

bool isXtreamScriptReplay(const QString& url);
bool isXtreamPathReplay(const QString& url);
// A replay in either form; a live stream never is one.
bool isXtreamReplay(const QString& url, bool live);

// How the start of a script-form address is written, so that a rewritten address keeps it.
struct ReplayStartStyle {
    bool seconds = true;
    QChar secondsSeparator = QLatin1Char('-');
    bool operator==(const ReplayStartStyle&) const = default;
};

struct ReplayStart {
    QDateTime start;  // local time
    ReplayStartStyle style;
};

// The programme start the address names, or none (not a replay, or no readable start).
std::optional<ReplayStart> parseXtreamReplayStart(const QString& url);
// The start text of the script form: "2024-03-09:21-05-00", or without seconds ("2024-03-09:21-05").
QString formatXtreamReplayStart(const QDateTime& start, ReplayStartStyle style = {});
// The address rewritten for a new start and length (whole minutes, rounded up, at least 1). The
// script form's start is written with its seconds, whatever the address had. A path form without
// the expected segments comes back unchanged.
QString buildXtreamReplayUrl(const QString& url, const QDateTime& start, std::chrono::seconds length);
// The length as the forms write it: whole minutes rounded up, at least 1.
qint64 replayLengthMinutes(std::chrono::seconds length);

struct ReplaySeek {
    std::chrono::milliseconds offset;  // the programme time at which `url` starts
    QString url;
};

// How to seek a replay of `expectedDuration` to `target` (capped to 0..expectedDuration): the
// address to open and where it starts; none when the address names no readable start (the
// engine seeks then). The offset keeps the target's whole seconds.
std::optional<ReplaySeek> planReplaySeek(const QString& url, std::chrono::milliseconds expectedDuration,
                                         std::chrono::milliseconds target);

}  // namespace velto
