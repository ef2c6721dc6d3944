// The grip of a ReorderRow: pressed and moved up or down, it drags its row; the list under it
// never takes the drag over.
import QtQuick
import Velto

Item {
    id: grip
    // The row it drags.
    required property ReorderRow reorderRow
    property string icon: "drag_handle"
    property color iconColor: Theme.colors.onSurfaceVariant
    implicitWidth: 56
    implicitHeight: reorderRow ? reorderRow.height : 56

    Icon {
        anchors.centerIn: parent
        name: grip.icon
        size: Theme.sizes.iconMedium
        color: grip.iconColor
    }
    HoverHandler {
        cursorShape: Qt.SizeVerCursor
    }
    DragHandler {
        target: null
        xAxis.enabled: false
        grabPermissions: PointerHandler.CanTakeOverFromAnything
        onTranslationChanged: if (active && grip.reorderRow) grip.reorderRow.dragOffset = translation.y
        onActiveChanged: {
            if (!grip.reorderRow)
                return
            if (active)
                grip.reorderRow.dragged = true
            else
                grip.reorderRow.release()
        }
    }
}
