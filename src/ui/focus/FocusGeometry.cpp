#include "ui/focus/FocusGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::focus {

namespace {

bool horizontal(Direction d)
{
    return d == Direction::Left || d == Direction::Right;
}

// Whether the two rectangles overlap across the direction (rows for Left/Right, columns for
// Up/Down). Edges that only touch do not count, so neighbouring rows of a grid stay apart.
bool beamsOverlap(Direction d, const QRectF& a, const QRectF& b)
{
    if (horizontal(d))
        return b.bottom() > a.top() && b.top() < a.bottom();
    return b.right() > a.left() && b.left() < a.right();
}

// Whether dest lies entirely beyond the source's leading edge.
bool isToDirectionOf(Direction d, const QRectF& src, const QRectF& dest)
{
    switch (d) {
    case Direction::Left: return src.left() >= dest.right();
    case Direction::Right: return src.right() <= dest.left();
    case Direction::Up: return src.top() >= dest.bottom();
    case Direction::Down: return src.bottom() <= dest.top();
    }
    return false;
}

qreal majorAxisDistanceRaw(Direction d, const QRectF& src, const QRectF& dest)
{
    switch (d) {
    case Direction::Left: return src.left() - dest.right();
    case Direction::Right: return dest.left() - src.right();
    case Direction::Up: return src.top() - dest.bottom();
    case Direction::Down: return dest.top() - src.bottom();
    }
    return 0;
}

qreal majorAxisDistance(Direction d, const QRectF& src, const QRectF& dest)
{
    return std::max<qreal>(0, majorAxisDistanceRaw(d, src, dest));
}

qreal majorAxisDistanceToFarEdge(Direction d, const QRectF& src, const QRectF& dest)
{
    qreal raw = 0;
    switch (d) {
    case Direction::Left: raw = src.left() - dest.left(); break;
    case Direction::Right: raw = dest.right() - src.right(); break;
    case Direction::Up: raw = src.top() - dest.top(); break;
    case Direction::Down: raw = dest.bottom() - src.bottom(); break;
    }
    return std::max<qreal>(1, raw);
}

qreal minorAxisDistance(Direction d, const QRectF& src, const QRectF& dest)
{
    if (horizontal(d))
        return std::abs(src.center().y() - dest.center().y());
    return std::abs(src.center().x() - dest.center().x());
}

// The distance along the direction weighs far more than the offset across it.
qreal weightedDistance(Direction d, const QRectF& src, const QRectF& dest)
{
    const qreal major = majorAxisDistance(d, src, dest);
    const qreal minor = minorAxisDistance(d, src, dest);
    return 13 * major * major + minor * minor;
}

// a in the source's beam beats b outside it, unless b is reached much sooner going up or down.
bool beamBeats(Direction d, const QRectF& src, const QRectF& a, const QRectF& b)
{
    const bool aInBeam = beamsOverlap(d, src, a);
    const bool bInBeam = beamsOverlap(d, src, b);
    if (bInBeam || !aInBeam)
        return false;
    if (!isToDirectionOf(d, src, b))
        return true;
    if (horizontal(d))
        return true;
    return majorAxisDistance(d, src, a) < majorAxisDistanceToFarEdge(d, src, b);
}

}  // namespace

bool isCandidate(Direction d, const QRectF& src, const QRectF& dest)
{
    // Only what lies across from the source, or wholly beyond its leading edge: an item that
    // merely starts a little further that way on another row is not "to the left".
    if (!beamsOverlap(d, src, dest) && !isToDirectionOf(d, src, dest))
        return false;
    switch (d) {
    case Direction::Left:
        return (src.right() > dest.right() || src.left() >= dest.right()) && src.left() > dest.left();
    case Direction::Right:
        return (src.left() < dest.left() || src.right() <= dest.left()) && src.right() < dest.right();
    case Direction::Up:
        return (src.bottom() > dest.bottom() || src.top() >= dest.bottom()) && src.top() > dest.top();
    case Direction::Down:
        return (src.top() < dest.top() || src.bottom() <= dest.top()) && src.bottom() < dest.bottom();
    }
    return false;
}

bool isBetterCandidate(Direction d, const QRectF& src, const QRectF& a, const QRectF& b)
{
    if (!isCandidate(d, src, a))
        return false;
    if (!isCandidate(d, src, b))
        return true;
    if (beamBeats(d, src, a, b))
        return true;
    if (beamBeats(d, src, b, a))
        return false;
    return weightedDistance(d, src, a) < weightedDistance(d, src, b);
}

int findNext(Direction d, const QRectF& source, const QList<QRectF>& candidates)
{
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        if (!isCandidate(d, source, candidates[i]))
            continue;
        if (best < 0 || isBetterCandidate(d, source, candidates[i], candidates[best]))
            best = i;
    }
    return best;
}

int findNearest(const QPointF& point, const QList<QRectF>& candidates)
{
    int best = -1;
    qreal bestDistance = 0;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        const qreal dx = std::max<qreal>({r.left() - point.x(), 0, point.x() - r.right()});
        const qreal dy = std::max<qreal>({r.top() - point.y(), 0, point.y() - r.bottom()});
        const qreal distance = dx * dx + dy * dy;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int findFirst(const QList<QRectF>& candidates)
{
    int best = -1;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (best < 0) {
            best = i;
            continue;
        }
        const QRectF& b = candidates[best];
        // Same row when they overlap vertically: then the leftmost; else the upper one.
        const bool sameRow = r.top() < b.bottom() && b.top() < r.bottom();
        if (sameRow ? r.left() < b.left() : r.top() < b.top())
            best = i;
    }
    return best;
}

int findAcrossRows(Direction d, const QRectF& row, qreal column, const QList<QRectF>& candidates)
{
    if (horizontal(d))
        return -1;
    constexpr qreal kInfinite = std::numeric_limits<qreal>::infinity();
    int best = -1;
    qreal bandGap = kInfinite;
    qreal bestDistance = kInfinite;
    for (int i = 0; i < candidates.size(); ++i) {
        const QRectF& r = candidates[i];
        if (r.right() < row.left() || r.left() > row.right())
            continue;
        qreal gap = 0;
        if (d == Direction::Down) {
            if (r.top() < row.bottom() - 1)
                continue;
            gap = r.top() - row.bottom();
        } else {
            if (r.bottom() > row.top() + 1)
                continue;
            gap = row.top() - r.bottom();
        }
        const qreal distance = std::abs(r.center().x() - column);
        // A clearly nearer row starts a new band; within the band the column decides.
        if (gap < bandGap - kRowBand) {
            best = i;
            bandGap = gap;
            bestDistance = distance;
        } else if (gap < bandGap + kRowBand && distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace velto::focus
