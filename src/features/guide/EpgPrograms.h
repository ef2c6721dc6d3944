// What the programme guide makes of a channel's guide data: the two-hour window from the last
// full or half hour, the channel's programmes as the guide lists them (sorted, one per start
// time, runs of one title merged), and the cells of a row's timeline. Every comparison is on
// instants (milliseconds since the epoch); only shown times are local.
#pragma once

#include "records/Channel.h"
#include "records/EpgProgram.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velto::epg {

inline constexpr qint64 kWindowMs = 2 * 60 * 60 * 1000;
inline constexpr qint64 kShiftMs = 30 * 60 * 1000;

// The local date-time of t's hour at minute 0 or 30, seconds 0.
QDateTime floorToHalfHour(const QDateTime& t);

// A run of programmes with exactly the same title becomes its first member with the end of its
// last; gaps and overlaps are not looked at.
QList<EpgProgram> mergeConsecutivePrograms(const QList<EpgProgram>& programs);

// The current programme and the future ones, sorted by start, the first of each start time
// kept, runs of one title merged.
QList<EpgProgram> allProgramsFor(const Channel& channel);

// The programmes that overlap [windowStart, windowEnd) (both strict), one per start time,
// sorted, then merged: a run that begins before the window is merged from its first member
// inside it.
QList<EpgProgram> gatherPrograms(const Channel& channel, qint64 windowStartMs, qint64 windowEndMs);

bool isCurrent(const EpgProgram& program, qint64 nowMs);
// The first programme on at `nowMs` (start and end strict); -1 when none is.
int currentProgramIndex(const QList<EpgProgram>& programs, qint64 nowMs);
// How far `nowMs` is into the programme, 0 … 1; none for a programme that does not last.
std::optional<double> computeProgress(const EpgProgram& program, qint64 nowMs);

// "HH:mm" of t in local time.
QString formatTime(const QDateTime& t);

// One programme's cell in a timeline `width` pixels wide.
struct Cell {
    QString id;
    QString title;  // "..." for an empty one
    qreal x = 0;
    qreal width = 0;
    bool current = false;
    bool focused = false;
    std::optional<double> progress;  // the current cell only
};

// The cells of a channel's row: programmes clamped to the window, those of no width left out;
// the focused one is the programme at `focusedProgramIndex` of allProgramsFor (none for -1).
QList<Cell> layoutCells(const Channel& channel, qint64 windowStartMs, qint64 windowEndMs, qint64 nowMs,
                        int focusedProgramIndex, qreal width);

// The ruler's slot labels: one per 30 minutes of the window, the first "now" text when at the
// live position.
QStringList rulerLabels(const QDateTime& windowStart, const QDateTime& windowEnd, bool atLivePosition, const QString& nowText);
// Where the now marker stands, as a fraction of the axis; none outside the window.
std::optional<double> nowFraction(qint64 windowStartMs, qint64 windowEndMs, qint64 nowMs);

}  // namespace velto::epg
