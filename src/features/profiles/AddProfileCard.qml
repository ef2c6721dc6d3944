// The Add card of the profile choice: a grey tile with the add icon and "Add" under it, and the
// focus ring around the tile while it has the focus.
import QtQuick
import Velto

TvFocusable {
    id: card
    objectName: "addProfileCard"
    width: 100
    implicitHeight: column.implicitHeight
    borderRadius: Theme.radius.l
    customLook: true

    Column {
        id: column
        width: parent.width
        spacing: Theme.spacing.s

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 80
            height: 80
            radius: Theme.radius.l
            color: Theme.colors.mutedSurface
            border.width: card.tvLayout && card.isFocused ? 3 : 2
            border.color: card.tvLayout && card.isFocused ? "white" : Theme.colors.mutedDark
            Behavior on border.width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Behavior on border.color { ColorAnimation { duration: 150; easing.type: Easing.OutCubic } }
            Icon {
                anchors.centerIn: parent
                name: "add"
                size: 36
                color: Theme.colors.muted
            }
            FocusRing {
                target: card
                targetRadius: Theme.radius.l
                shown: card.activeFocus
            }
        }
        StyledText {
            width: parent.width
            text: L10n.profilesAdd
            color: Theme.colors.muted
            size: 14
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
