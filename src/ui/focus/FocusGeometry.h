// Which rectangle an arrow key leads to: the nearest candidate in the pressed direction, with
// candidates that overlap the source across the direction (in its "beam") preferred, so that Down
// in a grid goes to the cell below rather than to a closer one diagonally.
#pragma once

#include <QList>
#include <QRectF>

namespace velto::focus {

enum class Direction { Left, Right, Up, Down };

// Whether dest lies in the direction from source at all: across from it (overlapping it across
// the direction) and further that way, or wholly beyond its leading edge.
bool isCandidate(Direction d, const QRectF& source, const QRectF& dest);
// Whether a is a better target than b from source (a must be a candidate).
bool isBetterCandidate(Direction d, const QRectF& source, const QRectF& a, const QRectF& b);
// The index of the best candidate in the direction, or -1 when none lies that way.
int findNext(Direction d, const QRectF& source, const QList<QRectF>& candidates);
// The index of the candidate closest to the point (by the distance of the rectangle's nearest
// edge), or -1 when there are none; for entering a group that holds nothing in the direction.
int findNearest(const QPointF& point, const QList<QRectF>& candidates);
// The first candidate in reading order (top to bottom, then left to right), or -1.
int findFirst(const QList<QRectF>& candidates);

// For Up or Down out of a whole row (Left and Right find nothing): among the candidates that
// overlap the row sideways and lie wholly beyond its edge (1 px of overlap allowed), the one whose
// horizontal centre is nearest to `column`, within the nearest row that way. Gaps within
// kRowBand of the nearest gap seen so far count as that row; equal distances keep the earlier
// candidate. The index, or -1.
constexpr qreal kRowBand = 50;
int findAcrossRows(Direction d, const QRectF& row, qreal column, const QList<QRectF>& candidates);

}  // namespace velto::focus
