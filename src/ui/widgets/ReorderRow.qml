// One row of a ReorderList: its children lie on a body that follows the drag of the row's
// ReorderHandle and is drawn raised (elevation 4) while dragged.
import QtQuick
import Velto

Item {
    id: row
    required property int index
    default property alias content: body.data
    // The ground of the row at rest, and while it is dragged.
    property color color: "transparent"
    property color raisedColor: Theme.colors.card
    property real radius: Theme.radius.s
    // Set by the handle while it drags the row.
    property bool dragged: false
    property real dragOffset: 0
    readonly property ReorderList list: ListView.view

    width: list ? list.width : 0
    height: list ? list.rowHeight : 0
    z: dragged ? 2 : 0

    function release() {
        const offset = dragOffset
        dragOffset = 0
        dragged = false
        if (list)
            list.drop(index, offset)
    }

    BoxShadow {
        x: body.x
        y: body.y
        width: body.width
        height: body.height
        visible: row.dragged
        radius: body.radius
        blurRadius: 8
        offsetY: 4
        color: Theme.alpha("black", 0.3)
    }
    Rectangle {
        id: body
        width: parent.width
        height: parent.height
        y: row.dragOffset
        color: row.dragged ? row.raisedColor : row.color
        radius: row.radius
        Behavior on color { ColorAnimation { duration: 200 } }
    }
}
