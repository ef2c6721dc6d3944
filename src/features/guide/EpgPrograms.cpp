/*
 * Turns a channel's guide data into what a row draws: programmes merged and cut to a time window,
 * their cells in pixels, the ruler's labels and the position of now. Lists pass through the same
 * steps, rawPrograms, then sortedUnique, then mergeConsecutivePrograms, and that order matters
 * because each later step relies on neighbours in start order. The functions keep no state; the
 * time and the window come in as arguments, mostly in epoch milliseconds.
 */
#include "features/guide/EpgPrograms.h"

#include <algorithm>
#include <cmath>

namespace velto::epg {

namespace {

qint64 ms(const QDateTime& t)
{
    return t.toMSecsSinceEpoch();
}

// The copy is rebuilt field by field, so a field left out here would be lost whenever programmes
// are merged.
EpgProgram withEnd(const EpgProgram& p, const QDateTime& end)
{
    return EpgProgram(p.id(), p.tvgId(), p.title(), p.description(), p.startTime(), end, p.category(), p.iconUrl(),
                      p.sourceId(), p.createdAt());
}

QList<EpgProgram> sortedUnique(QList<EpgProgram> programs)
{
    // The sort is stable and std::unique keeps the first of equal starts. As rawPrograms puts the
    // current programme first, it wins over a future entry with the same start.
    std::stable_sort(programs.begin(), programs.end(),
                     [](const EpgProgram& a, const EpgProgram& b) { return ms(a.startTime()) < ms(b.startTime()); });
    auto last = std::unique(programs.begin(), programs.end(),
                            [](const EpgProgram& a, const EpgProgram& b) { return ms(a.startTime()) == ms(b.startTime()); });
    programs.erase(last, programs.end());
    return programs;
}

QList<EpgProgram> rawPrograms(const Channel& channel)
{
    QList<EpgProgram> out;
    const auto& epg = channel.epg();
    if (!epg)
        return out;
    out.reserve(epg->futurePrograms().size() + 1);
    if (epg->currentProgram())
        out.append(*epg->currentProgram());
    out.append(epg->futurePrograms());
    return out;
}

}  // namespace

QDateTime floorToHalfHour(const QDateTime& t)
{
    // 14:47:20 becomes 14:30:00 and 14:12 becomes 14:00, in local time.
    const QDateTime local = t.toLocalTime();
    const QTime time = local.time();
    return QDateTime(local.date(), QTime(time.hour(), time.minute() < 30 ? 0 : 30), Qt::LocalTime);
}

QList<EpgProgram> mergeConsecutivePrograms(const QList<EpgProgram>& programs)
{
    if (programs.size() < 2)
        return programs;
    QList<EpgProgram> out;
    EpgProgram pending = programs.first();
    for (qsizetype i = 1; i < programs.size(); ++i) {
        const EpgProgram& next = programs.at(i);
        if (next.title() == pending.title()) {
            // The merged programme keeps the first one's id, start and description and takes the
            // later end: "News" 10:00-10:30 and "News" 10:30-11:00 become one from 10:00 to 11:00.
            pending = withEnd(pending, next.endTime());
        } else {
            out.append(pending);
            pending = next;
        }
    }
    // The last run is still pending when the loop ends.
    out.append(pending);
    return out;
}

QList<EpgProgram> allProgramsFor(const Channel& channel)
{
    return mergeConsecutivePrograms(sortedUnique(rawPrograms(channel)));
}

QList<EpgProgram> gatherPrograms(const Channel& channel, qint64 windowStartMs, qint64 windowEndMs)
{
    QList<EpgProgram> inside;
    for (const EpgProgram& p : rawPrograms(channel))
        if (ms(p.startTime()) < windowEndMs && ms(p.endTime()) > windowStartMs)
            inside.append(p);
    return mergeConsecutivePrograms(sortedUnique(std::move(inside)));
}

bool isCurrent(const EpgProgram& program, qint64 nowMs)
{
    return ms(program.startTime()) < nowMs && ms(program.endTime()) > nowMs;
}

int currentProgramIndex(const QList<EpgProgram>& programs, qint64 nowMs)
{
    for (qsizetype i = 0; i < programs.size(); ++i)
        if (isCurrent(programs.at(i), nowMs))
            return int(i);
    // No programme is on, as in a gap between two; callers must handle -1 before indexing.
    return -1;
}

std::optional<double> computeProgress(const EpgProgram& program, qint64 nowMs)
{
    const qint64 start = ms(program.startTime());
    const qint64 end = ms(program.endTime());
    // Guards the division below against an empty or reversed span. Otherwise 10:00-11:00 at 10:15
    // gives 0.25.
    if (start >= end)
        return std::nullopt;
    return std::clamp(double(nowMs - start) / double(end - start), 0.0, 1.0);
}

QString formatTime(const QDateTime& t)
{
    return t.toLocalTime().toString(QStringLiteral("HH:mm"));
}

QList<Cell> layoutCells(const Channel& channel, qint64 windowStartMs, qint64 windowEndMs, qint64 nowMs,
                        int focusedProgramIndex, qreal width)
{
    QList<Cell> cells;
    const qint64 total = windowEndMs - windowStartMs;
    if (total <= 0)
        return cells;
    std::optional<QString> focusedId;
    // The index counts in the channel's full merged list, not in the window's shorter one, so it
    // is turned into an id before the cells are made.
    if (focusedProgramIndex >= 0 && channel.epg()) {
        const QList<EpgProgram> all = allProgramsFor(channel);
        if (focusedProgramIndex < all.size())
            focusedId = all.at(focusedProgramIndex).id();
    }
    for (const EpgProgram& p : gatherPrograms(channel, windowStartMs, windowEndMs)) {
        // Cutting to the window makes a programme that began earlier start at the row's left edge;
        // its progress below still uses the full times.
        const qint64 s = std::clamp(ms(p.startTime()), windowStartMs, windowEndMs);
        const qint64 e = std::clamp(ms(p.endTime()), windowStartMs, windowEndMs);
        const double widthFraction = double(e - s) / double(total);
        if (widthFraction <= 0)
            continue;
        Cell cell;
        cell.id = p.id();
        cell.title = p.title().isEmpty() ? QStringLiteral("...") : p.title();
        // One pixel is left free on each side. In a 120-minute window 1200 wide, a programme from
        // minute 30 to 60 gets x 301 and width 298, ending at 599, and the next starts at 601.
        // Very short ones end at width 0, not below.
        cell.x = double(s - windowStartMs) / double(total) * width + 1;
        cell.width = std::clamp<qreal>(widthFraction * width - 2, 0, std::max<qreal>(width, 0));
        cell.current = isCurrent(p, nowMs);
        cell.focused = focusedId && *focusedId == p.id();
        if (cell.current)
            cell.progress = computeProgress(p, nowMs);
        cells.append(cell);
    }
    return cells;
}

QStringList rulerLabels(const QDateTime& windowStart, const QDateTime& windowEnd, bool atLivePosition, const QString& nowText)
{
    const qint64 minutes = (ms(windowEnd) - ms(windowStart)) / 60000;
    // A started slot counts as a whole one: 120 minutes give 4 labels, 100 minutes also 4.
    const int slotCount = int(std::ceil(double(minutes) / 30.0));
    QStringList labels;
    for (int i = 0; i < slotCount; ++i)
        labels << (i == 0 && atLivePosition ? nowText : formatTime(windowStart.addSecs(qint64(i) * 1800)));
    return labels;
}

std::optional<double> nowFraction(qint64 windowStartMs, qint64 windowEndMs, qint64 nowMs)
{
    // Both ends of the window count as inside, giving 0 and 1; an empty window is refused before
    // the division.
    if (nowMs < windowStartMs || nowMs > windowEndMs || windowEndMs <= windowStartMs)
        return std::nullopt;
    return double(nowMs - windowStartMs) / double(windowEndMs - windowStartMs);
}

}  // namespace velto::epg
