// The live favourites in their working order while they are being reordered: each row (logo,
// name) is dragged to a new place by its handle; the row being dragged is drawn raised. The move
// goes to `moved` with the drag's indices (the new one counted before the removal).
import QtQuick
import Velto

ReorderList {
    id: list
    objectName: "liveFavoritesReorderList"
    rowHeight: 64
    bottomMargin: 86

    delegate: ReorderRow {
        id: row
        required property var channel
        required property string channelId
        objectName: "liveReorderRow_" + channelId

        Rectangle {
            id: logoBox
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: Theme.radius.sNudge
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
                size: Theme.sizes.iconMedium
                color: Theme.colors.onSurfaceVariant
            }
        }
        StyledText {
            anchors.left: logoBox.right
            anchors.leftMargin: Theme.spacing.l
            anchors.right: grip.left
            anchors.rightMargin: Theme.spacing.s
            anchors.verticalCenter: parent.verticalCenter
            text: row.channel ? row.channel.localizedTitle(L10n.localeName) : ""
            textStyle: Theme.type.titleMedium
            maximumLineCount: 1
            elide: Text.ElideRight
        }
        ReorderHandle {
            id: grip
            objectName: "liveReorderHandle_" + row.channelId
            reorderRow: row
            anchors.right: parent.right
            height: parent.height
        }
    }
}
