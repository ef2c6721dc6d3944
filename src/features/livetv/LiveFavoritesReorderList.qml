// The live favourites in their working order while they are being reordered: each row (logo,
// name) is dragged to a new place by its handle; the row being dragged is drawn raised. The move
// goes to `moved` with the drag's indices (the new one counted before the removal).
import QtQuick
import Velto

ListView {
    id: list
    objectName: "liveFavoritesReorderList"
    signal moved(int from, int to)
    readonly property real rowHeight: 64

    clip: true
    bottomMargin: 86
    boundsBehavior: Flickable.StopAtBounds

    delegate: Item {
        id: row
        required property var channel
        required property string channelId
        required property int index
        objectName: "liveReorderRow_" + channelId
        width: ListView.view ? ListView.view.width : 0
        height: list.rowHeight
        z: handle.active ? 2 : 0

        // Elevation 4 while dragged.
        BoxShadow {
            x: body.x
            y: body.y
            width: body.width
            height: body.height
            visible: handle.active
            radius: body.radius
            blurRadius: 8
            offsetY: 4
            color: Theme.alpha("black", 0.3)
        }
        Rectangle {
            id: body
            width: parent.width
            height: parent.height
            y: handle.translationY
            color: handle.active ? Theme.colors.card : "transparent"
            radius: Theme.radius.s
            Behavior on color { ColorAnimation { duration: 200 } }

            Rectangle {
                id: logoBox
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 6
                color: Theme.colors.card
                clip: true
                NetImage {
                    id: logo
                    anchors.fill: parent
                    url: row.channel && row.channel.logoUrl ? row.channel.logoUrl : ""
                    fillMode: Image.PreserveAspectFit
                    decodeWidth: 80
                }
                Icon {
                    anchors.centerIn: parent
                    visible: logo.status !== Image.Ready
                    name: "tv"
                    size: 24
                    color: Theme.colors.onSurfaceVariant
                }
            }
            StyledText {
                anchors.left: logoBox.right
                anchors.leftMargin: 16
                anchors.right: grip.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: row.channel ? row.channel.localizedTitle(L10n.localeName) : ""
                textStyle: Theme.type.titleMedium
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            Item {
                id: grip
                objectName: "liveReorderHandle_" + row.channelId
                anchors.right: parent.right
                width: 56
                height: parent.height
                Icon {
                    anchors.centerIn: parent
                    name: "drag_handle"
                    size: 24
                    color: Theme.colors.onSurfaceVariant
                }
                HoverHandler {
                    cursorShape: Qt.SizeVerCursor
                }
                // The row follows the pointer up and down; the list never takes the drag over.
                DragHandler {
                    id: handle
                    // The distance dragged so far; the last one stays for the drop.
                    property real translationY: 0
                    target: null
                    xAxis.enabled: false
                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                    onTranslationChanged: if (active) translationY = translation.y
                    onActiveChanged: {
                        if (active)
                            return
                        const steps = Math.round(translationY / list.rowHeight)
                        translationY = 0
                        if (steps !== 0)
                            list.moved(row.index, Math.max(0, Math.min(list.count, row.index + steps + (steps > 0 ? 1 : 0))))
                    }
                }
            }
        }
    }
}
