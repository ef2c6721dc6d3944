// The card-sized tile that ends a row in the television layout and leads to all of it. It keeps
// Right, so the focus does not leave the row at its end; Select, Enter and a click run `tap`.
import QtQuick
import Velto

TvFocusable {
    id: tile
    objectName: "seeAllCard"
    customLook: true
    implicitWidth: 180
    Accessible.role: Accessible.Button
    Accessible.name: L10n.rowSeeAll

    onKeyEvent: (event) => {
        if (event.pressed && event.key === Qt.Key_Right)
            event.accepted = true
    }

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius.m
        color: Theme.alpha("white", tile.isFocused ? 0.15 : 0.08)
        border.width: tile.isFocused ? 3 : 1
        border.color: Theme.alpha("white", tile.isFocused ? 1 : 0.2)
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.width { NumberAnimation { duration: 200 } }

        Column {
            anchors.centerIn: parent
            spacing: Theme.spacing.s
            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "arrow_forward_rounded"
                size: Theme.sizes.iconLarge
                color: Theme.alpha("white", tile.isFocused ? 1 : 0.7)
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.rowSeeAll
                color: Theme.alpha("white", tile.isFocused ? 1 : 0.7)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }
    }
}
