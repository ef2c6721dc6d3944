// The Add card of the profile choice: a grey tile with the add icon and "Add" under it.
import QtQuick
import Velto

TvFocusable {
    id: card
    objectName: "addProfileCard"
    width: 100
    implicitHeight: column.implicitHeight
    borderRadius: 16
    customLook: true

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.s

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: 16
            color: "#FF424242"
            border.width: card.tvLayout && card.isFocused ? 3 : 2
            border.color: card.tvLayout && card.isFocused ? "white" : "#FF757575"
            Behavior on border.width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Icon {
                anchors.centerIn: parent
                name: "add"
                size: 36
                color: "#FF9E9E9E"
            }
        }
        StyledText {
            width: parent.width
            text: L10n.profilesAdd
            color: "#FF9E9E9E"
            size: 14
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
