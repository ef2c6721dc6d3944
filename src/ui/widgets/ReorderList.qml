// A list whose rows the user puts in a new order by dragging them by a handle: each delegate is a
// ReorderRow holding a ReorderHandle. The drop goes to `moved` with the drag's indices, the new
// one counted before the dragged row is taken out (as a reorderable list reports it); the list
// never moves its rows itself, its model shows the new order.
import QtQuick
import Velto

ListView {
    id: list
    signal moved(int from, int to)
    // Every row is this high; a drag moves by whole rows.
    property real rowHeight: 64
    // Rows as tall as the list: it does not scroll by itself.
    property bool fitsRows: false

    clip: !fitsRows
    interactive: !fitsRows
    implicitHeight: fitsRows ? count * rowHeight + Math.max(0, count - 1) * spacing : 0
    boundsBehavior: Flickable.StopAtBounds
    // The drop of a row dragged by `offset` from `index`.
    function drop(index, offset) {
        const steps = Math.round(offset / (rowHeight + spacing))
        if (steps !== 0)
            moved(index, Math.max(0, Math.min(count, index + steps + (steps > 0 ? 1 : 0))))
    }
}
